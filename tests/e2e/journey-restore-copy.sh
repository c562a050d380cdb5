#!/usr/bin/env bash
# The start-up copy put back: a node made during the run is gone after "&W.文件" →
# "&Q.扩展" → "&S.数据库" → "&Z.自动恢复备份" and OK; the program goes on with the library as it was at the
# start, and says so. Cancel in the question changes nothing.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_begin restore-copy
seed '.子程序 原有节点, , , 启动前就在\r\n返回 ()'
before="$(tree_line -1 0 易语言代码)
$(tree_line 0 2 原有节点)"

# restore_from_menu: the menu path by its access keys; Q twice, since "&Q.添加到剪辑区" comes first.
restore_from_menu() {
  activate_main
  tree_menu
  keys q q s z
  wait_box "您确定要恢复程序在启动时自动创建的副本吗？有关更多信息，请单击菜单命令“关于自动恢复”查阅。"
}

e2e_start
# The copy is made on a worker once the window shows; the companion comes into place before the main file.
copies_made() { [ -f "$run/Quelmora.edb.bak" ] && [ -f "$run/Quelmora.edt.bak" ]; }
wait_for 30 "the start-up copies of the library" copies_made
# A change of this run: a new node.
focus_tree
keys 2
wait_for 30 "a new node" last_item_is 新代码
type_text "Temporary"
keys Return
changed="$(tree_line -1 0 易语言代码)
$(tree_line 0 2 原有节点)
$(tree_line 0 1 Temporary)"
wait_tree "the node made in this run" "$changed"

# Cancel: nothing happens, the library stays open and takes further changes.
shown_mark
restore_from_menu
answer_box Escape
wait_tree "the library after the restore was cancelled" "$changed"

# OK: the library as it was at the start, and the message of success. Cancel is the question's default button,
# so the keyboard moves to OK first (the box has only the two buttons).
shown_mark
restore_from_menu
answer_box Tab space
wait_box "恭喜您！数据库已恢复成功，并已成功读取数据到程序，您可继续操作当前恢复的数据库。"
shot restored
answer_box Return
wait_tree "the library after the restore" "$before"
# The restored library is the one in use: a node made now is stored in it.
activate_main
focus_tree
keys 2
wait_for 30 "a node made after the restore" last_item_is 新代码
keys Return
e2e_close
wait_tree "the library after the close" "$before
$(tree_line 0 1 新代码)"
e2e_done
