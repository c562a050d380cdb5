#!/usr/bin/env bash
# A node's remark edited with Ctrl + B in the text input window "输入：": confirmed with Ctrl + Enter it is stored
# and shown in the status bar at once and the next time the node is selected, also after a restart; cancelled, closed by the
# window's frame after a change and the question answered Yes, or left open when the session ends (SIGTERM), the
# old remark stays.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_begin remark 读取系统启动以来的毫秒数用于计时。不要这个也
seed '.子程序 取时间戳, 长整数型\r\n返回 (取启动时间 ())'
seed '.子程序 延时, , , 等待\r\n'

# edit_remark: Ctrl + B in the tree; the text input window opens, its text area focused.
edit_remark() {
  activate_main
  focus_tree
  keys ctrl+b
  wait_window "输入："
}
# reselect: away to the other node and back, so that the status bar shows the stored remark.
reselect() {
  select_by Down 延时
  shown_mark
  keys Up
  wait_shown 0 取时间戳
}

e2e_start
focus_tree
select_by Down 取时间戳
wait_shown 1 ""

# Confirmed: stored, and shown in panel 1 at once and when the node is selected again.
edit_remark
type_text "读取系统启动以来的毫秒数"
keys Return
type_text "用于计时。"
shot remark-window
keys ctrl+Return
wait_window_gone "输入："
wait_shown 1 "读取系统启动以来的毫秒数 用于计时。"
activate_main
focus_tree
reselect
wait_shown 1 "读取系统启动以来的毫秒数 用于计时。"

# Cancelled with the button "取消(&2)": the remark is kept.
edit_remark
keys ctrl+a
type_text "不要这个"
keys alt+2
wait_window_gone "输入："
activate_main
focus_tree
reselect
wait_shown 1 "读取系统启动以来的毫秒数 用于计时。"

# Closed by its frame after a change: the question "您已经对文档做了修改，请问真的要放弃吗？"; Yes closes, the
# remark is kept.
edit_remark
keys ctrl+End
type_text "也不要"
shown_mark
wmctrl -c "输入："
wait_box "您已经对文档做了修改，请问真的要放弃吗？"
answer_box alt+y
wait_window_gone "输入："
activate_main
focus_tree
reselect
wait_shown 1 "读取系统启动以来的毫秒数 用于计时。"
e2e_close

# After a restart the node selected at the close is shown again, with its remark.
e2e_start
wait_shown 0 取时间戳
wait_shown 1 "读取系统启动以来的毫秒数 用于计时。"
shot restarted

# The end of the session while the window is open with a changed text: the program ends without asking, and the
# remark stays as it was.
edit_remark
keys ctrl+End
type_text "也不要"
e2e_end_by TERM
grep -q '^box' "$run/shown.log" && fail "the end of the session asked: $(grep '^box' "$run/shown.log")"
e2e_start
wait_shown 0 取时间戳
wait_shown 1 "读取系统启动以来的毫秒数 用于计时。"
e2e_close
e2e_done
