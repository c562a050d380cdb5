#include "ui/TreeBranchStyle.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QTreeView>

namespace quelmora {
namespace {

// Dots on every other pixel, counted from the view's origin so that the pieces of one line drawn for different
// rows join up.
void DottedVertical(QPainter* painter, int x, int top, int bottom) {
    for (int y = top + ((x + top) & 1); y <= bottom; y += 2) painter->drawPoint(x, y);
}

void DottedHorizontal(QPainter* painter, int y, int left, int right) {
    for (int x = left + ((left + y) & 1); x <= right; x += 2) painter->drawPoint(x, y);
}

}  // namespace

TreeBranchStyle::TreeBranchStyle(QObject* parent) : QProxyStyle(QApplication::style()->name()) {
    setParent(parent);
}

void TreeBranchStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    if (element != PE_IndicatorBranch) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect r = option->rect;
    const int x = r.left() + r.width() / 2;
    const int y = r.top() + r.height() / 2;
    painter->save();
    painter->setPen(LineColour());
    // State_Item: this column belongs to the item itself; State_Sibling: a sibling follows further down, so the
    // line goes on; an ancestor's column shows only that ancestor's line.
    // The top level's column holds the root item alone: nothing above it to join, so its line starts at the box.
    bool topLevel = false;
    if (const auto* view = qobject_cast<const QTreeView*>(widget)) {
        const int content = r.left() + view->horizontalScrollBar()->value();
        topLevel = content < view->indentation();
    }
    if (option->state & State_Item) {
        if (!topLevel) DottedVertical(painter, x, r.top(), y);
        DottedHorizontal(painter, y, x, r.right());
    }
    if (option->state & State_Sibling)
        DottedVertical(painter, x, (option->state & State_Item) ? y : r.top(), r.bottom());
    if (option->state & State_Children) {
        constexpr int half = 4;
        const QRect box(x - half, y - half, 2 * half, 2 * half);
        painter->fillRect(box, option->palette.base());
        painter->drawRect(box);
        painter->setPen(option->palette.text().color());
        painter->drawLine(x - 2, y, x + 2, y);
        if (!(option->state & State_Open)) painter->drawLine(x, y - 2, x, y + 2);
    }
    painter->restore();
}

}  // namespace quelmora
