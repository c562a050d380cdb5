#!/usr/bin/env bash
# Deletions taken back with Ctrl + Z in the tree: a leaf deleted with Del, then a folder with its subtree deleted
# after its question, come back in reverse order at their old places with their code, and stay through a restart.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
if ! grep -q '撤销删除' "$e2e_root/src/app/CommandTable.cpp"; then
  echo "undo-delete: skipped: undo not built"
  exit 77
fi
e2e_begin undo-delete
seed '.程序集 仓库, , , 一个父夹\r\n' --kind 0
seed '.子程序 甲, , , 甲的备注\r\n返回 (甲的值)' --under 1
seed '.子程序 乙\r\n返回 (乙的值)' --under 1
seed '.子程序 丙, , , 根下\r\n返回 (丙的值)'
tree="$(tree_line -1 0 易语言代码)
$(tree_line 0 0 仓库)
$(tree_line 1 2 甲)
$(tree_line 1 2 乙)
$(tree_line 0 2 丙)"
wait_tree "the library made for the journey" "$tree"

e2e_start
focus_tree
select_by Down 仓库
select_by Down 甲
# A leaf goes without a question.
keys Delete
wait_tree "甲 deleted" "$(tree_line -1 0 易语言代码)
$(tree_line 0 0 仓库)
$(tree_line 1 2 乙)
$(tree_line 0 2 丙)"
# A folder with children asks first.
focus_tree
keys Home
select_by Down 仓库
shown_mark
keys Delete
wait_box "该节点下存在子节点，确定要删除吗？"
answer_box alt+y
wait_tree "the folder deleted with its subtree" "$(tree_line -1 0 易语言代码)
$(tree_line 0 2 丙)"
shot deleted

# Ctrl + Z brings back the folder with 乙 first, and selects it; once more brings back 甲 inside it.
activate_main
focus_tree
shown_mark
keys ctrl+z
wait_shown 0 仓库
wait_tree "the folder back" "$(tree_line -1 0 易语言代码)
$(tree_line 0 0 仓库)
$(tree_line 1 2 乙)
$(tree_line 0 2 丙)"
shown_mark
keys ctrl+z
wait_shown 0 甲
wait_tree "甲 back in its place" "$tree"
wait_page "返回 (甲的值)"
shot undone
e2e_close
wait_tree "the tree after the close" "$tree"
wait_code "返回 (甲的值)" "$(printf '2\t甲')"

e2e_start
wait_tree "the tree after the restart" "$tree"
focus_tree
select_by Down 乙
wait_page "返回 (乙的值)"
e2e_close
e2e_done
