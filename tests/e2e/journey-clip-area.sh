#!/usr/bin/env bash
# A folder collected into the clip area with Ctrl + T (answering Yes takes its whole subtree), then the clip
# area's keys 1 (select all) and C (copy): the clipboard holds the codes in the area's order, one empty line
# between them. Copied with nothing picked (the list's C, the tree's Ctrl + C), the clipboard keeps what another
# program put there and the status panel says that nothing was copied.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_begin clip-area
# Item 1 a folder "工具箱" holding two subroutines and a folder with one more; item 5 a node outside it.
seed '.程序集 工具箱\r\n' --kind 0
seed '.子程序 取最大值, 整数型\r\n返回 (选择 (a > b, a, b))' --under 1
seed '.子程序 取最小值, 整数型\r\n返回 (选择 (a < b, a, b))' --under 1
seed '.程序集 字符串\r\n' --kind 0 --under 1
seed '.子程序 倒序文本, 文本型\r\n返回 (倒序 (文本))' --under 4
seed '.子程序 无关\r\n不复制'
tree="$(tree_line -1 0 易语言代码)
$(tree_line 0 0 工具箱)
$(tree_line 1 2 取最大值)
$(tree_line 1 2 取最小值)
$(tree_line 1 0 字符串)
$(tree_line 4 2 倒序文本)
$(tree_line 0 2 无关)"
wait_tree "the library made for the journey" "$tree"

e2e_start
focus_tree
select_by Down 工具箱
shown_mark
keys ctrl+t
wait_box "您确定要将该父节点下的全部子节点添加到剪辑区吗？ 点【是】则将其下全部子节点加入到剪辑区，点【否】则仅加入该父节点，点【取消】放弃操作"
answer_box alt+y
# The clip area's tab is current now; a click into its empty part gives the list the focus.
activate_main
click 500 "$(($(window_height) - 60))"
shown_mark
keys 1 c
wait_shown 2 "已复制。"
printf -v expected '%b\r\n\r\n' '.子程序 取最大值, 整数型\r\n返回 (选择 (a > b, a, b))' \
  '.子程序 取最小值, 整数型\r\n返回 (选择 (a < b, a, b))' '.程序集 字符串\r\n'
expected+=$'.子程序 倒序文本, 文本型\r\n返回 (倒序 (文本))'

clipboard_is() { [ "$(clipboard_text; printf x)" = "${expected}x" ]; }
if ! poll 20 clipboard_is; then
  echo "$journey: the clipboard holds:" >&2
  clipboard_text | od -c | head -n 20 >&2 || true
  fail "the copied text is not the codes of the folder's subtree in order"
fi
shot copied

# With nothing picked (2 selects none) the copy leaves the clipboard as another program set it.
set_clipboard '别的程序复制的'
shown_mark
keys 2 c
wait_shown 2 "剪辑区中没有选中的条目，没有复制。"
clipboard_kept() { [ "$(clipboard_text)" = '别的程序复制的' ]; }
wait_for 20 "the clipboard to keep what was copied elsewhere" clipboard_kept
focus_tree
shown_mark
keys ctrl+c
wait_shown 2 "剪辑区中没有选中的条目，没有复制。"
wait_for 20 "the clipboard to keep what was copied elsewhere" clipboard_kept
e2e_close
wait_tree "the tree after the close" "$tree"
e2e_done
