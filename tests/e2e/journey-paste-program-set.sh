#!/usr/bin/env bash
# A program set copied from the IDE (CR LF line ends, on the clipboard as another program puts it there) comes in
# twice: pasted as a new node, named and typed by its first declaration line (Alt + 0), and batch-pasted through
# the tree's menu "&F.批量粘贴" → "子程序", one node per subroutine holding its own lines and no header.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_begin paste-program-set
printf -v program_set '%s\r\n' \
  '.版本 2' \
  '.支持库 iext' \
  '' \
  '.程序集 窗口程序集_启动窗口' \
  '.程序集变量 计数, 整数型' \
  '' \
  '.子程序 _按钮1_被单击' \
  '' \
  '计数 ＝ 计数 ＋ 1' \
  '信息框 (“你好，” ＋ 到文本 (计数), 0, )' \
  '' \
  '.子程序 取平方, 整数型, , 数值的平方' \
  '.参数 数值, 整数型' \
  '.局部变量 结果, 整数型' \
  '' \
  '结果 ＝ 数值 × 数值' \
  '返回 (结果)'

e2e_start
shown_mark
keys 1
wait_for 30 "a new folder" last_item_is 新父夹
type_text "Imported"
keys Return
wait_for 30 "the folder to be named Imported" last_item_is Imported

# Alt + 0 with the folder selected: the new node goes into it and is selected; its code is the whole text.
set_clipboard "$program_set"
shown_mark
keys alt+0
wait_shown 0 "窗口程序集_启动窗口"
wait_tree "the program set pasted as a new node" "$(tree_line -1 0 易语言代码)
$(tree_line 0 0 Imported)
$(tree_line 1 1 窗口程序集_启动窗口)"
wait_code "计数 ＝ 计数 ＋ 1" "$(printf '2\t窗口程序集_启动窗口')"
wait_code ".版本 2" "$(printf '2\t窗口程序集_启动窗口')"
# The page shows the program set's table and the subroutines' names.
wait_page "窗口程序集_启动窗口"
wait_page "取平方"
shot pasted-as-new
show_tab 1
wait_for 60 "the page pane to show the page" page_painted page
show_tab 0

# Batch paste with the code node selected: the subroutines go beside it, into its folder; the selection stays.
focus_tree
tree_menu
shown_mark
keys f Return
wait_shown 2 "批量添加子程序完毕。"
tree="$(tree_line -1 0 易语言代码)
$(tree_line 0 0 Imported)
$(tree_line 1 1 窗口程序集_启动窗口)
$(tree_line 1 2 _按钮1_被单击)
$(tree_line 1 2 取平方)"
wait_tree "two subroutines batch-pasted" "$tree"
[ "$(shown_now 0)" = "窗口程序集_启动窗口" ] || fail "batch paste changed the selection to \"$(shown_now 0)\""
# Each subroutine's node holds its own body; the header and the program set's variables are in none of them.
wait_code "信息框 (“你好，” ＋ 到文本 (计数), 0, )" "$(printf '2\t窗口程序集_启动窗口\n3\t_按钮1_被单击')"
wait_code "结果 ＝ 数值 × 数值" "$(printf '2\t窗口程序集_启动窗口\n4\t取平方')"
wait_code ".程序集变量" "$(printf '2\t窗口程序集_启动窗口')"
wait_code ".子程序 取平方, 整数型, , 数值的平方" "$(printf '2\t窗口程序集_启动窗口\n4\t取平方')"
# Selecting a pasted subroutine shows its own page.
select_by Down _按钮1_被单击
wait_for 30 "the page of _按钮1_被单击 alone" page_instead "_按钮1_被单击" "窗口程序集_启动窗口"
page_has "取平方" && fail "the page of _按钮1_被单击 shows the other subroutine"
shot batch-pasted

# The second entry of the submenu cuts DLL commands: kind 3 (接口), beside the others.
printf -v dll_commands '%s\r\n' \
  '.版本 2' \
  '' \
  '.DLL命令 MessageBoxA, 整数型, "user32", "MessageBoxA"' \
  '    .参数 hWnd, 整数型' \
  '    .参数 lpText, 文本型' \
  '.DLL命令 GetTickCount, 整数型, "kernel32", "GetTickCount"'
set_clipboard "$dll_commands"
focus_tree
tree_menu
shown_mark
keys f Down Return
wait_shown 2 "批量添加DLL命令完毕。"
tree="$tree
$(tree_line 1 3 MessageBoxA)
$(tree_line 1 3 GetTickCount)"
wait_tree "two DLL commands batch-pasted" "$tree"
wait_code "lpText" "$(printf '5\tMessageBoxA')"

# An empty clipboard pastes nothing and says so.
set_clipboard ""
shown_mark
keys alt+0
wait_shown 2 "剪辑板为空，不能粘贴为新建项目！"
e2e_close
wait_tree "the tree after the close" "$tree"
e2e_done
