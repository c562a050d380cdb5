#!/usr/bin/env bash
# The library exported to a folder through "&W.文件" → "&Q.扩展" → "&E.导出到文件夹..." (the folder chosen in the
# dialog), the same as quelmora-cli export writes; that folder imported with quelmora-cli import-tree into an
# empty library gives the same tree, code and remarks, and the program opens it.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
if ! grep -q 'ExportTreeFolder' "$e2e_root/src/app/CommandTable.cpp"; then
  echo "export-import: skipped: export not built"
  exit 77
fi
e2e_begin export-import 导出前的备注
seed '.程序集 网络, , , 一个父夹\r\n' --kind 0
seed '.子程序 取网页源码, 文本型, 公开, 读网页\r\n.参数 网址, 文本型\r\n返回 (到文本 (HTTP读文件 (网址)))' --under 1
seed '.DLL命令 MessageBoxA, 整数型, "user32", "MessageBoxA"\r\n.参数 hWnd, 整数型\r\n' --under 1
seed '.子程序 根下的节点\r\n返回 ()'
tree="$(tree_line -1 0 易语言代码)
$(tree_line 0 0 网络)
$(tree_line 1 2 取网页源码)
$(tree_line 1 3 MessageBoxA)
$(tree_line 0 2 根下的节点)"
wait_tree "the library made for the journey" "$tree"
exported=$e2e_root/build/e2e-runs/export-import-folder
imported=$e2e_root/build/e2e-runs/export-import-library
rm -rf "$exported" "$imported" "$exported-cli"
mkdir -p "$exported"

e2e_start
# A remark, which the export keeps beside the code.
focus_tree
select_by Down 网络
select_by Down 取网页源码
keys ctrl+b
wait_window "输入："
type_text "导出前的备注"
keys ctrl+Return
wait_window_gone "输入："

activate_main
tree_menu
keys q q e
wait_window "导出到文件夹（请选择一个空文件夹）"
shown_mark
keys ctrl+a
type_text "$exported"
keys Return
exported_message() { shown_since_mark | grep -q "^2	已导出 4 个节点"; }
wait_for 30 "the status bar to report the export" exported_message
shot exported
e2e_close

"$cli" export "$run" "$exported-cli" >/dev/null || fail "quelmora-cli export failed"
diff -r "$exported" "$exported-cli" >/dev/null || fail "the menu's export and quelmora-cli export wrote different folders"
mkdir -p "$imported"
"$cli" import-tree "$exported" "$imported" >/dev/null || fail "quelmora-cli import-tree failed"
original=$(stored_tree)
run=$imported
[ "$(stored_tree)" = "$original" ] || fail "the imported library's tree differs from the original's"
wait_code "HTTP读文件 (网址)" "$(printf '2\t取网页源码')"

# The program opens the imported library: the node shows its code and the remark.
e2e_start
focus_tree
select_by Down 网络
select_by Down 取网页源码
wait_shown 1 "导出前的备注"
wait_page "HTTP读文件 (网址)"
e2e_close
e2e_done
