# shellcheck shell=bash
# Shared steps of the end-to-end journeys (tests/e2e/journey-*.sh), sourced by each of them.
#
# A journey drives the real program as a person would: on an X screen of its own (Xvfb) with openbox, on a fresh
# run directory build/e2e-runs/<journey>/, with keys and clicks through xdotool and the clipboard through xclip.
# It checks what the program shows: window titles, screenshots kept as build/screenshots/e2e-<journey>-*.png,
# and the texts of the status bar and of message boxes, which the program appends to $run/shown.log because the
# journey starts it with QUELMORA_SHOWN_TEXT_LOG set (one line each, "WHERE<TAB>TEXT": WHERE is the status panel
# 0, 1 or 2, "box", or "found" for the find window's line under its list of all hits). And what it stores:
# quelmora-cli tree and find, the page file, the settings file.
#
# Every wait is on a condition, with a generous limit for a loaded machine (E2E_TIME_SCALE=N multiplies the
# limits); a wait that runs out fails the journey with what it waited for, a screenshot of the screen
# (e2e-<journey>-failure.png) and the tails of the program's output and of the shown texts.

set -euo pipefail

e2e_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# E2E_BIN_DIR=/path/to/bin runs the journeys on the programs of another build (build-asan/bin, say).
program=${E2E_BIN_DIR:-$e2e_root/build/bin}/quelmora
cli=${E2E_BIN_DIR:-$e2e_root/build/bin}/quelmora-cli
shots=$e2e_root/build/screenshots
journey=
run=
app=
window=
xvfb=
wm=
e2e_scale=${E2E_TIME_SCALE:-1}

e2e_say() { echo "$journey: $*"; }

# fail MESSAGE: ends the journey as failed.
fail() {
  echo "$journey: FAILED: $*" >&2
  if [ -n "$xvfb" ] && [ -n "${DISPLAY:-}" ]; then
    import -window root "$shots/e2e-$journey-failure.png" 2>/dev/null &&
      echo "$journey: the screen then: $shots/e2e-$journey-failure.png" >&2
    echo "$journey: windows on the screen:" >&2
    wmctrl -l 2>/dev/null | sed 's/^/    /' >&2 || true
  fi
  if [ -n "$run" ]; then
    echo "$journey: last lines of the program's output ($run/quelmora.log):" >&2
    tail -n 30 "$run/quelmora.log" 2>/dev/null | sed 's/^/    /' >&2 || true
    echo "$journey: last texts shown ($run/shown.log):" >&2
    tail -n 15 "$run/shown.log" 2>/dev/null | sed 's/^/    /' >&2 || true
  fi
  exit 1
}

# poll SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds (status 0) or SECONDS have passed (1).
poll() {
  local deadline=$((SECONDS + $1 * e2e_scale))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# wait_for SECONDS WHAT COMMAND...: as poll, and a journey that waited in vain fails naming WHAT.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  poll "$seconds" "$@" || fail "waited $((seconds * e2e_scale)) s in vain for $what"
}

e2e_cleanup() {
  local pid
  for pid in "$app" "$wm" "$xvfb"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  for pid in "$app" "$wm" "$xvfb"; do
    if [ -n "$pid" ]; then wait "$pid" 2>/dev/null || true; fi
  done
}

# e2e_begin NAME [CHARS]: checks the tools, makes a fresh run directory and starts an X screen of its own with
# openbox, whose keyboard has keys for the characters CHARS (the Chinese that the journey types).
e2e_begin() {
  journey=$1
  local tool
  for tool in "$program" "$cli"; do
    [ -x "$tool" ] || { echo "$journey: $tool is not built"; exit 1; }
  done
  for tool in Xvfb openbox xdotool xclip xprop xwininfo xkbcomp wmctrl import convert iconv; do
    command -v "$tool" >/dev/null || { echo "$journey: $tool is missing (scripts/install-deps installs it)"; exit 1; }
  done
  run=$e2e_root/build/e2e-runs/$journey
  rm -rf "$run"
  mkdir -p "$run" "$shots"
  rm -f "$shots/e2e-$journey-"*.png
  trap e2e_cleanup EXIT

  # Xvfb takes a free display number and writes it to file descriptor 3. E2E_SCREEN=WxHxD gives another screen.
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp 3>"$run/display" >"$run/xvfb.log" 2>&1 &
  xvfb=$!
  wait_for 30 "Xvfb to start" grep -qs '[0-9]' "$run/display"
  DISPLAY=:$(tr -dc '0-9' <"$run/display")
  export DISPLAY
  wait_for 30 "the X screen to answer" screen_answers
  # A window that maps before the window manager runs is never managed, and then no close reaches it.
  openbox >"$run/openbox.log" 2>&1 &
  wm=$!
  wait_for 60 "openbox to start" wm_running
  keyboard "${2:-}"

  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-gpu"
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  e2e_say "run directory $run, display $DISPLAY"
}

screen_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }
# openbox is started again should it have given up on a screen that was not yet answering.
wm_running() {
  wmctrl -m >/dev/null 2>&1 && return 0
  if ! kill -0 "$wm" 2>/dev/null; then
    openbox >>"$run/openbox.log" 2>&1 &
    wm=$!
  fi
  return 1
}

e2e_done() {
  e2e_say "passed"
}

# --- the program ---

# The main window as the window manager lists it (xdotool's search by name also finds other X windows of the
# program, some of them not the top-level one).
find_window() {
  window=$(wmctrl -l 2>/dev/null | awk '$4 == "Quelmora" { print $1; exit }')
  [ -n "$window" ]
}
window_framed() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
program_ended() { ! kill -0 "$app" 2>/dev/null; }
# Start-up ends by showing the selected node in the status bar.
node_shown() { grep -q '^0	' "$run/shown.log" 2>/dev/null; }

# e2e_start: starts the program on the run directory and waits until its window is framed, start-up has shown
# the selected node, and the window is active.
e2e_start() {
  export QUELMORA_SHOWN_TEXT_LOG=$run/shown.log
  : >"$run/shown.log"
  shown_from=0
  "$program" --dir "$run" >>"$run/quelmora.log" 2>&1 &
  app=$!
  wait_for 60 "the main window to appear" find_window
  wait_for 30 "the window manager to frame the main window" window_framed
  wait_for 30 "start-up to show the selected node in the status bar" node_shown
  activate_main
}

main_active() { [[ "$(xdotool getactivewindow getwindowname 2>/dev/null || true)" == Quelmora* ]]; }
activate_main() {
  wmctrl -a 'Quelmora' 2>/dev/null || true
  wait_for 20 "the main window to become active" main_active
}

# e2e_close: closes the main window as the close button of its title bar does, and waits for a clean end: exit
# status 0 and the page file deleted.
e2e_close() {
  note_helpers
  wmctrl -c 'Quelmora' || fail "the window manager could not close the main window"
  wait_for 60 "the program to end after its window was closed" program_ended
  local status=0
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  [ ! -e "$run/\$ide.Html" ] || fail "the page file is still there after shutdown"
  wait_for 10 "the page pane's helper processes to end with the program" helpers_gone
}

# The program's child processes and theirs (the page pane's engine): the program ends without tearing the engine
# down, and they must end with it all the same.
note_helpers() {
  helpers=$(pgrep -P "$app" || true)
  local child
  for child in $helpers; do helpers="$helpers $(pgrep -P "$child" || true)"; done
}
helpers_gone() {
  local pid state
  for pid in $helpers; do
    state=$(ps -o stat= -p "$pid" 2>/dev/null || true)
    [ -z "$state" ] || [[ "$state" == Z* ]] || return 1
  done
}

# e2e_end_by SIGNAL: ends the program from outside, as a desktop session's end or a terminal does, and waits for the
# same clean end as e2e_close.
e2e_end_by() {
  note_helpers
  kill -"$1" "$app" || fail "the program was not running"
  wait_for 60 "the program to end after $1" program_ended
  local status=0
  wait "$app" || status=$?
  app=
  [ "$status" -eq 0 ] || fail "the program ended with status $status after $1"
  [ ! -e "$run/\$ide.Html" ] || fail "the page file is still there after $1"
  wait_for 10 "the page pane's helper processes to end with the program" helpers_gone
}

# shot NAME: a screenshot of the whole screen, kept as build/screenshots/e2e-<journey>-NAME.png.
shot() {
  import -window root "$shots/e2e-$journey-$1.png"
}

# --- keys and clicks ---

# keys KEY...: keys as xdotool names them, one after another, to the focused control.
keys() {
  xdotool key --clearmodifiers --delay 80 "$@"
}
# type_text TEXT: types TEXT into the focused control. Characters beyond ASCII must be among those that
# e2e_begin put on the keyboard.
type_text() {
  local i c
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    [[ $c == [\ -~] ]] || [[ $keyboard_chars == *"$c"* ]] || fail "\"$c\" is not on the keyboard: add it to e2e_begin"
  done
  xdotool type --clearmodifiers --delay 40 -- "$1"
}

# keyboard CHARS: puts the characters (Chinese) on keys of the X keyboard that make only multimedia symbols, one
# character a key. xdotool would otherwise map each such character to a spare key just before pressing it, and
# the program, which reads the new map only when it hears of the change, may take the key for the one before.
keyboard_chars=
keyboard() {
  local chars=$1 codes='' i
  for ((i = 0; i < ${#chars}; i++)); do
    [[ $keyboard_chars == *"${chars:i:1}"* ]] && continue
    keyboard_chars+=${chars:i:1}
  done
  for ((i = 0; i < ${#keyboard_chars}; i++)); do
    codes+=$(printf 'U%04X ' "'${keyboard_chars:i:1}")
  done
  xkbcomp -xkb "$DISPLAY" "$run/keyboard.xkb" 2>/dev/null || fail "xkbcomp could not read the keyboard map"
  awk -v codes="$codes" '
    BEGIN { n = split(codes, code, " "); next_code = 1 }
    /^xkb_symbols/ { symbols = 1 }
    symbols && next_code <= n && /^[ \t]*key <[A-Z0-9]+> *\{ *\[ *XF86[A-Za-z0-9_]* *\] *\};$/ {
      sub(/XF86[A-Za-z0-9_]*/, code[next_code++])
    }
    { print }
    END { if (next_code <= n) exit 1 }' "$run/keyboard.xkb" >"$run/keyboard-chars.xkb" ||
    fail "the keyboard has too few spare keys for ${#keyboard_chars} characters"
  xkbcomp "$run/keyboard-chars.xkb" "$DISPLAY" 2>/dev/null || fail "xkbcomp could not load the keyboard map"
}

# click X Y [BUTTON]: a click at X, Y of the main window's client area. Two clicks at one place in quick
# succession would make a double click (in the tree, that adds the node to the clip area): a click that follows
# another there within a second lands 20 pixels to the right instead.
last_click=
click() {
  local x=$1 now last_x last_y last_time
  now=$(date +%s%N)
  if [ -n "$last_click" ]; then
    read -r last_x last_y last_time <<<"$last_click"
    if [ "$last_x" = "$x" ] && [ "$last_y" = "$2" ] && [ $((now - last_time)) -lt 1000000000 ]; then x=$((x + 20)); fi
  fi
  last_click="$x $2 $now"
  xdotool mousemove --window "$window" "$x" "$2" click "${3:-1}"
}
window_height() { xwininfo -id "$window" | sed -n 's/.*Height: *//p'; }
# The tree fills the left of the client area; the tab control with the text pane and the clip area the right.
# A click low in the tree, below its items, gives it the keyboard focus and keeps the selection.
focus_tree() {
  click 60 "$(($(window_height) - 45))"
}
# tree_menu: the tree's menu "&W.文件", opened by a right click below the items (the selection stays).
tree_menu() {
  click 60 "$(($(window_height) - 45))" 3
  wait_for 20 "the tree's menu to open" menu_shown
}
# A menu is a window of the program that the window manager does not manage (override-redirect).
menu_shown() {
  local id
  for id in $(xdotool search --onlyvisible --classname quelmora 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
  done
  return 1
}
# A click into the right-hand pane (the text pane on its tab, the clip area on its own).
focus_right_pane() {
  click 380 "$(($(window_height) / 2))"
}

# show_tab INDEX: a click on the tab "文本显示" (0), "网页显示" (1) or "剪辑区" (2) of the tab control above the
# right-hand pane, where the window of a first start (the designed size, the splitter at its designed place)
# shows it; the settings file keeps the tab clicked.
show_tab() {
  click $((235 + 72 * $1)) 44
  expect_setting 选择夹 现行选中项 "$1"
}
# page_painted NAME: a screenshot (e2e-<journey>-NAME.png) shows a page: the colour of the page's table headers
# covers more than 500 pixels.
page_painted() {
  local pixels
  shot "$1"
  pixels=$(convert "$shots/e2e-$journey-$1.png" -fill black +opaque '#E6EDE4' -fill white -opaque '#E6EDE4' \
    -format '%[fx:round(mean*w*h)]' info:)
  [ "$pixels" -gt 500 ]
}

# --- other windows ---

window_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
window_gone() { ! window_shown "$1"; }
active_title_is() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null || true)" = "$1" ]; }
# wait_window TITLE: waits until a window with exactly this title shows and is the active one.
wait_window() {
  wait_for 30 "a window titled \"$1\"" window_shown "$1"
  if ! poll 5 active_title_is "$1"; then
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^$1\$" | tail -n 1)" >/dev/null 2>&1 || true
    wait_for 20 "the window \"$1\" to become active" active_title_is "$1"
  fi
}
wait_window_gone() {
  wait_for 30 "the window \"$1\" to close" window_gone "$1"
}

# --- texts shown: status panels and message boxes ---

# shown_mark notes how far the log of shown texts has come; the waits below look only at what came after it.
shown_from=0
shown_mark() { shown_from=$(wc -l <"$run/shown.log"); }
shown_since_mark() { tail -n +"$((shown_from + 1))" "$run/shown.log"; }
shown_since_mark_is() { shown_since_mark | grep -qxF "$(printf '%s\t%s' "$1" "$2")"; }
# wait_shown WHERE TEXT: waits until status panel WHERE (0 node, 1 remark, 2 messages) or "box" shows exactly TEXT.
wait_shown() {
  wait_for 30 "$(describe_where "$1") to show \"$2\"" shown_since_mark_is "$1" "$2"
}
describe_where() {
  case $1 in
    box) echo "a message box" ;;
    found) echo "the find window's line under the list of all hits" ;;
    *) echo "status panel $1" ;;
  esac
}
# wait_box TEXT: a message box with the caption "信息：" and the text TEXT, active and waiting for an answer.
box=
wait_box() {
  wait_shown box "$1"
  wait_window "信息："
  box=$(xdotool getactivewindow)
}
box_gone() { ! xwininfo -id "$box" 2>/dev/null | grep -q 'IsViewable'; }
# answer_box KEY...: answers the message box of the last wait_box with the keys and waits until it has closed
# (another box may follow it at once).
answer_box() {
  keys "$@"
  wait_for 30 "the message box to close" box_gone
}
# The text panel WHERE holds now.
shown_now() { grep "^$1	" "$run/shown.log" | tail -n 1 | cut -f 2-; }
# select_by KEY NAME: a key in the tree that selects the node NAME (panel 0 then shows it).
select_by() {
  shown_mark
  keys "$1"
  wait_shown 0 "$2"
}

# --- what is stored ---

# The tree of the library, one item a line: "parent index<TAB>kind<TAB>name" (quelmora-cli tree without its index
# and record number columns).
stored_tree() { "$cli" tree "$run" --utf8 | cut -f 2,4,6; }
tree_is() { [ "$(stored_tree 2>/dev/null)" = "$1" ]; }
# wait_tree WHAT EXPECTED: waits until the stored tree is EXPECTED.
wait_tree() {
  local what=$1 expected=$2
  if ! poll 30 tree_is "$expected"; then
    {
      echo "$journey: the stored tree:"
      stored_tree 2>&1 | sed 's/^/    /' || true
      echo "$journey: the tree wanted:"
      sed 's/^/    /' <<<"$expected"
    } >&2
    fail "the stored tree is not as wanted ($what)"
  fi
}
# last_item_is NAME: the last item of the stored tree is named NAME.
last_item_is() { [ "$(stored_tree 2>/dev/null | tail -n 1 | cut -f 3)" = "$1" ]; }
# Lines of the wanted tree: tree_line PARENT KIND NAME.
tree_line() { printf '%s\t%s\t%s' "$1" "$2" "$3"; }

# The items whose code holds TEXT (a plain, case-sensitive search of the stored library), as
# "item index<TAB>name" lines, the tree's indexes (the root is 0).
code_hits() { "$cli" find "$run" --code --plain --case --utf8 -- "$1" || true; }
code_hits_are() { [ "$(code_hits "$1")" = "$2" ]; }
# wait_code TEXT HITS: waits until the items whose code holds TEXT are HITS.
wait_code() {
  poll 30 code_hits_are "$1" "$2" ||
    fail "the code \"$1\" is stored in $(code_hits "$1" | cut -f 2 | paste -sd, || true), wanted in $(cut -f 2 <<<"$2" | paste -sd,)"
}

# setting SECTION KEY: the value that Quelmora.ini (GBK) holds for KEY in SECTION, in UTF-8.
setting() {
  iconv -f GBK -t UTF-8 "$run/Quelmora.ini" | tr -d '\r' |
    awk -v section="[$1]" -v key="$2" '/^\[/ { in_section = ($0 == section); next }
      in_section && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }'
}
setting_is() { [ "$(setting "$1" "$2" 2>/dev/null)" = "$3" ]; }
# expect_setting SECTION KEY VALUE: waits until the settings file holds KEY=VALUE in SECTION.
expect_setting() {
  poll 30 setting_is "$1" "$2" "$3" ||
    fail "the settings file holds $2=$(setting "$1" "$2" 2>/dev/null || true) in [$1], wanted $3"
}

# page_has TEXT: the page file (GBK) holds TEXT.
page_has() {
  [ -f "$run/\$ide.Html" ] && iconv -f GBK -t UTF-8 "$run/\$ide.Html" 2>/dev/null | grep -qF -- "$1"
}
# page_instead TEXT OLD: the page file holds TEXT and no longer OLD (a page of another node has replaced it).
page_instead() { page_has "$1" && ! page_has "$2"; }
wait_page() {
  wait_for 30 "the page file to show \"$1\"" page_has "$1"
}

# --- the clipboard ---

# set_clipboard TEXT: TEXT (UTF-8) on the clipboard, as another program puts it there; xclip serves it until
# another program takes the clipboard.
set_clipboard() {
  printf "%s" "$1" | xclip -selection clipboard -i 2>/dev/null
}
clipboard_text() { xclip -selection clipboard -o 2>/dev/null; }

# --- a library made beforehand ---

# seed FORMAT [import options...]: adds a node to the library through quelmora-cli import, as a paste would, with
# the code that printf makes of FORMAT (so \r\n is a line end).
seed() {
  local format=$1
  shift
  # shellcheck disable=SC2059
  printf -- "$format" >"$run/seed.txt"
  "$cli" import "$run" --utf8 "$@" "$run/seed.txt" >/dev/null || fail "quelmora-cli import could not seed the library"
  rm -f "$run/seed.txt"
}
