#!/usr/bin/env bash
# First start on an empty run directory: a folder and three nodes made by the keys 1 to 4 and named as they are
# made, code typed into two of them, a switch between nodes; then the window is closed and the program started
# again: the tree, the code and the selected node are as they were left.
# shellcheck source=lib.sh
source "$(dirname "$0")/lib.sh"
E2E_SCREEN=1280x800x24
e2e_begin first-start 常用代码子程序整数型
e2e_start
[ "$(shown_now 0)" = "易语言代码" ] || fail "the first start shows \"$(shown_now 0)\", not the root item"

# Without a stored place the window takes about two thirds of the 1280 × 800 screen, centred, and the picture of it
# is kept as build/screenshots/first-start.png.
read -r left top width height < <(xwininfo -id "$window" | awk '
  /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
  END { print x, y, w, h }')
[ "$width" -ge 800 ] && [ "$width" -le 860 ] && [ "$height" -ge 480 ] && [ "$height" -le 540 ] ||
  fail "the first window is ${width}x$height, not about two thirds of 1280x800"
centre_x=$((left + width / 2))
[ "$centre_x" -ge 620 ] && [ "$centre_x" -le 660 ] || fail "the first window is not centred: its middle is at x $centre_x"
sleep 1  # the toolbar's icons and the tree paint once the window is mapped
shot first-start
cp "$shots/e2e-$journey-first-start.png" "$shots/first-start.png"

# Key 1 with the root selected: a folder under the root, selected, its label open for the name.
shown_mark
keys 1
wait_shown 0 "新父夹"
type_text "常用代码"
keys Return
wait_tree "a new folder named 常用代码" "$(tree_line -1 0 易语言代码)
$(tree_line 0 0 常用代码)"
# Keys 2, 3 and 4 with the folder selected: a code, a command and an interface node inside it, each named at once;
# the folder stays selected.
for step in "2 新代码 Alpha" "3 新命令 Beta" "4 新接口 Gamma"; do
  read -r key default name <<<"$step"
  keys "$key"
  wait_for 30 "a node named $default" last_item_is "$default"
  type_text "$name"
  keys Return
  wait_for 30 "the node $default to be named $name" last_item_is "$name"
done
tree="$(tree_line -1 0 易语言代码)
$(tree_line 0 0 常用代码)
$(tree_line 1 1 Alpha)
$(tree_line 1 2 Beta)
$(tree_line 1 3 Gamma)"
wait_tree "three nodes named in the folder" "$tree"
# Panel 0 follows the rename of the selected folder.
[ "$(shown_now 0)" = "常用代码" ] || fail "the folder is no longer the node shown, or panel 0 kept its old name: \"$(shown_now 0)\""

# Code typed into Alpha is stored when Beta is selected; Beta's code once the program ends.
focus_tree
select_by Down Alpha
focus_right_pane
type_text ".子程序 Alpha_Sub, 整数型"
keys Return
type_text "Alpha first line"
keys Return
type_text "Alpha second line"
wait_page "Alpha second line"
focus_tree
select_by Down Beta
wait_code "Alpha second line" "$(printf '2\tAlpha')"
focus_right_pane
type_text ".子程序 Beta_Sub"
keys Return
type_text "Beta only line"
wait_page "Beta only line"
focus_tree
select_by Up Alpha
wait_page "Alpha second line"
select_by Down Beta
wait_page "Beta only line"
shot before-close
e2e_close
wait_tree "the tree after the close" "$tree"
wait_code "Beta only line" "$(printf '3\tBeta')"
expect_setting 树型框 现行选中项 3

# The second start: the same tree, Beta selected with its code on the page, Alpha's code in place.
e2e_start
[ "$(shown_now 0)" = "Beta" ] || fail "the restart shows \"$(shown_now 0)\", not Beta, the node selected at the close"
wait_page "Beta only line"
shot restarted
focus_tree
select_by Up Alpha
wait_page "Alpha first line"
page_has "Alpha second line" || fail "the page of Alpha lost its second line"
e2e_close
wait_tree "the tree after the second close" "$tree"
wait_code "Alpha first line" "$(printf '2\tAlpha')"
e2e_done
