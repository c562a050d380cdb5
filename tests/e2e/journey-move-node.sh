#!/usr/bin/env bash
# Nodes moved up past their siblings with Shift + ↑ in the tree keep their new places, their code and the
# selection through a restart.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_begin move-node
seed '.子程序 第一, , , 一\r\n返回 (1)'
seed '.子程序 第二, , , 二\r\n返回 (2)'
seed '.子程序 第三, , , 三\r\n返回 (3)'

e2e_start
focus_tree
select_by Down 第一
select_by Down 第二
select_by Down 第三
keys shift+Up
moved="$(tree_line -1 0 易语言代码)
$(tree_line 0 2 第一)
$(tree_line 0 2 第三)
$(tree_line 0 2 第二)"
wait_tree "the third node moved up past the second" "$moved"
# The moved node is still the one selected: Up from it reaches the first.
select_by Up 第一
shot moved-up
e2e_close
wait_tree "the order after the close" "$moved"

e2e_start
wait_tree "the order after the restart" "$moved"
focus_tree
select_by Down 第三
wait_page "返回 (3)"
select_by Down 第二
wait_page "返回 (2)"
# Shift + ↑ twice brings it to the top.
keys shift+Up shift+Up
top="$(tree_line -1 0 易语言代码)
$(tree_line 0 2 第二)
$(tree_line 0 2 第一)
$(tree_line 0 2 第三)"
wait_tree "the second node moved to the top" "$top"
e2e_close
wait_tree "the order after the second close" "$top"
e2e_start
wait_tree "the order after the second restart" "$top"
[ "$(shown_now 0)" = "第二" ] || fail "after the restart \"$(shown_now 0)\" is selected, not the moved node"
e2e_close
e2e_done
