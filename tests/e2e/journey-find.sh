#!/usr/bin/env bash
# The find window searches the code in each mode, plain, wildcard and regular expression, from below the selected
# node; F3 in the tree goes on to the next hit, and past the last one the program says so and selects the root.
# "全部(&A)" lists all hits at once. The options are in the settings file once the window closes.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_begin find "调试输出“”"
# Items 2 to 5 (counting the root as 1): four subroutines, two of them calling with "abc.txt".
seed '.子程序 甲\r\n调试输出 (“abc.txt”)\r\n'
seed '.子程序 乙\r\n调试输出 (“abcXtxt”)\r\n'
seed '.子程序 丙\r\nCount = 42\r\n'
seed '.子程序 丁\r\n调试输出 (“abc.txt”)\r\n'

find_box=
find_window_id() { find_box=$(xdotool search --onlyvisible --name '^查找$' 2>/dev/null | tail -n 1); [ -n "$find_box" ]; }
# set_search MODE_KEY TEXT: the find window's mode and text.
set_search() {
  wmctrl -a '查找' 2>/dev/null || true
  wait_window 查找
  find_window_id || fail "the find window has gone"
  keys "$1"
  xdotool mousemove --window "$find_box" 160 70 click 1  # into the text box "编辑框内容"
  keys ctrl+a BackSpace
  type_text "$2"
}
# search_for MODE_KEY TEXT: Enter in the text box runs the search.
search_for() {
  set_search "$1" "$2"
  shown_mark
  keys Return
}
# expect_hit NUMBER NAME: the status bar reports the hit at item NUMBER and the node NAME is selected.
expect_hit() {
  wait_shown 2 "在第 $1 条找到：$2"
  wait_shown 0 "$2"
}
# find_next: F3 in the tree of the main window.
find_next() {
  activate_main
  focus_tree
  shown_mark
  keys F3
}
expect_no_more() {
  wait_box "查找完毕，没有发现目标！程序将返回顶级父节点。"
  answer_box Return
  wait_shown 0 "易语言代码"
}

e2e_start
keys ctrl+f
wait_window 查找
find_window_id || fail "no find window"
# Code only: the names box off, the code box on.
keys alt+x alt+d

# Plain text: the dot is a dot.
search_for alt+c "调试输出 (“abc.txt”)"
expect_hit 2 甲
find_next
expect_hit 5 丁
shot plain-found-next
find_next
expect_no_more

# Wildcard: the star stands for any run of characters, the dot is still a dot.
search_for alt+t "abc*txt"
expect_hit 2 甲
find_next
expect_hit 3 乙
find_next
expect_hit 5 丁
search_for alt+t "abc.txt"
expect_no_more
search_for alt+t "abc.txt"
expect_hit 2 甲
find_next
expect_hit 5 丁

# Regular expression, searched from the root.
find_next
expect_no_more
search_for alt+z "Count = [0-9]+"
expect_hit 4 丙
shot regex-found
# Below the hit there is only a dot between "abc" and "txt"; from the root the search finds the other one.
search_for alt+z "abc[^.]txt"
expect_no_more
search_for alt+z "abc[^.]txt"
expect_hit 3 乙

# "全部(&A)" lists every hit of the whole tree, whatever is selected.
set_search alt+t "abc*txt"
shown_mark
keys alt+a
wait_shown found "共 3 处。"
shot find-all

wmctrl -c '查找'
wait_window_gone 查找
expect_setting 查找 查找对象 1
expect_setting 查找 查找模式 1
expect_setting 查找 查找内容 'abc*txt'
e2e_close
e2e_done
