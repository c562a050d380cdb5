#pragma once
// The program's own pictures, drawn at start-up: the eight node kind icons (image list indices 0 to 7) and the
// window icon.
#include <QIcon>
#include <QList>

namespace quelmora {

inline constexpr int KindIconCount = 8;

const QList<QIcon>& KindIcons();
QIcon KindIcon(int kind);  // a null icon outside 0 .. 7
QIcon WindowIcon();

}  // namespace quelmora
