#!/usr/bin/env bash
# quelmora-cli's reading commands (check, tree, find, export) again and again while the window batch-pastes a
# program set of 40 subroutines into the library, one commit each time: every reader takes one state of the
# files, so none may crash, trip a sanitizer or report damage. Not one of the journeys the e2e step runs (it
# takes minutes); run it by hand, with READER_BIN_DIR=build-asan/bin for the sanitizer build of the readers and
# RUNS=N rounds of the four commands (default 50).
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_begin readers-during-batch-paste
reader=${READER_BIN_DIR:-$e2e_root/build/bin}/quelmora-cli
runs=${RUNS:-50}
program_set=$(printf '.版本 2\r\n\r\n.程序集 窗口程序集_启动窗口\r\n')
for i in $(seq 1 40); do program_set+=$(printf '\r\n.子程序 子程序%d\r\n\r\n计数 ＝ 计数 ＋ %d\r\n' "$i" "$i"); done

e2e_start
keys 1
wait_for 30 "a new folder" last_item_is 新父夹
set_clipboard "$program_set"
focus_tree

# The window pastes until the readers are done.
(
  while [ ! -e "$run/readers-done" ]; do
    tree_menu
    shown_mark
    keys f Return
    wait_shown 2 "批量添加子程序完毕。"
  done
) >"$run/paster.log" 2>&1 &
paster=$!

failed=0
for ((i = 0; i < runs; i++)); do
  for command in check tree find export; do
    case $command in
      find) args=(find "$run" --both --utf8 计数) ;;
      export) args=(export "$run" "$run/out$i") ;;
      *) args=("$command" "$run") ;;
    esac
    status=0
    out=$("$reader" "${args[@]}" 2>"$run/reader.err") || status=$?
    if [ "$status" -gt 1 ] || grep -qE 'Sanitizer|runtime error|malloc\(\)' "$run/reader.err" ||
      grep -q $'^damaged\t' <<<"$out"; then
      failed=$((failed + 1))
      echo "readers-during-batch-paste: $command: exit $status: $(head -c 400 "$run/reader.err")"
    fi
  done
  rm -rf "$run/out$i"
done
touch "$run/readers-done"
wait "$paster" || fail "the batch paste stopped: $(tail -n 5 "$run/paster.log")"
pasted=$("$cli" tree "$run" --utf8 | grep -c '子程序')
echo "readers-during-batch-paste: $((runs * 4)) reader runs, $failed failed, $pasted subroutines pasted meanwhile"
[ "$failed" -eq 0 ] || fail "$failed reader runs failed"
e2e_close
e2e_done
