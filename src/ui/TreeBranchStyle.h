#pragma once
// The tree's branches drawn as a classic tree control draws them: dotted connecting lines from each item to its
// parent's line, and a small box with + or − on items that have children.
#include <QColor>
#include <QProxyStyle>

namespace quelmora {

class TreeBranchStyle : public QProxyStyle {
public:
    // The lines' colour; tests look for it.
    static QColor LineColour() { return {0x80, 0x80, 0x80}; }

    explicit TreeBranchStyle(QObject* parent = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace quelmora
