#pragma once
// The program's own pictures, painted once on first use: the shared image list of 34 icons of 16 × 16 pixels
// that the tree, the menus, the toolbar and the status bar all refer to by index (0 to 7 the node kinds, 9
// unused), and the window icon.
#include <QIcon>
#include <QList>

namespace quelmora {

inline constexpr int KindIconCount = 8;
inline constexpr int ImageListSize = 34;

const QList<QIcon>& ImageList();
QIcon ImageListIcon(int index);  // a null icon outside the list and for the unused index 9
QIcon KindIcon(int kind);        // a null icon outside 0 .. 7
QIcon WindowIcon();

}  // namespace quelmora
