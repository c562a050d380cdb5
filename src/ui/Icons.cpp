#include "ui/Icons.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace quelmora {
namespace {

QIcon Draw(int size, const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    paint(painter);
    painter.end();
    return QIcon(pixmap);
}

// A rounded tile with a letter: every kind but the folder.
QIcon Tile(const QColor& fill, const QString& letter) {
    return Draw(16, [&](QPainter& p) {
        p.setPen(QPen(fill.darker(160), 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        QFont font = p.font();
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, letter);
    });
}

QIcon Folder() {
    return Draw(16, [](QPainter& p) {
        const QColor body(0xE8, 0xB8, 0x3A);
        p.setPen(QPen(body.darker(150), 1));
        p.setBrush(body.lighter(115));
        QPainterPath tab;
        tab.moveTo(1.5, 4.5);
        tab.lineTo(1.5, 2.5);
        tab.lineTo(6.5, 2.5);
        tab.lineTo(8.0, 4.5);
        p.drawPath(tab);
        p.setBrush(body);
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
    });
}

}  // namespace

const QList<QIcon>& KindIcons() {
    static const QList<QIcon> icons = {
        Folder(),                             // 父夹
        Tile(QColor(0x3A, 0x7B, 0xD5), "C"),  // 代码
        Tile(QColor(0x2E, 0x9E, 0x5B), "F"),  // 命令
        Tile(QColor(0x8E, 0x5B, 0xC8), "I"),  // 接口
        Tile(QColor(0xC8, 0x5B, 0x3A), "M"),  // 类模
        Tile(QColor(0x1F, 0x9A, 0xA8), "m"),  // 方法
        Tile(QColor(0x9A, 0x86, 0x1F), "K"),  // 常量
        Tile(QColor(0x6B, 0x6B, 0x6B), "T"),  // 类型
    };
    return icons;
}

QIcon KindIcon(int kind) {
    return kind >= 0 && kind < KindIconCount ? KindIcons()[kind] : QIcon();
}

QIcon WindowIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        icon.addPixmap(Draw(size, [size](QPainter& p) {
                           const qreal s = size;
                           p.setPen(Qt::NoPen);
                           p.setBrush(QColor(0x2B, 0x5C, 0xA8));
                           p.drawRoundedRect(QRectF(0, 0, s, s), s / 5, s / 5);
                           p.setPen(QPen(Qt::white, s / 8));
                           p.setBrush(Qt::NoBrush);
                           p.drawEllipse(QRectF(s * 0.22, s * 0.2, s * 0.52, s * 0.52));
                           p.drawLine(QPointF(s * 0.58, s * 0.6), QPointF(s * 0.82, s * 0.84));
                       }).pixmap(size, size));
    }
    return icon;
}

}  // namespace quelmora
