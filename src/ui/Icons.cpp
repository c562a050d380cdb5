/*
 * Paints every icon the program uses with QPainter at run time, so no image files are read. Each
 * picture is a function drawing on a 16-unit grid. Draw renders it at 16 and 32 pixels into one
 * QIcon. PaintImageList arranges the pictures in a table whose positions are the image-list
 * indices. ImageList builds that table once and keeps it. ImageListIcon and KindIcon look up
 * entries with a range check. WindowIcon is painted apart, directly at three pixel sizes.
 */
#include "ui/Icons.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <utility>

namespace quelmora {
namespace {

using Painting = std::function<void(QPainter&)>;

// Pictures are painted at 16 px and again at twice the size for high-density screens, on a 16-unit grid.
QIcon Draw(const Painting& paint) {
    // Both pixmaps go into one QIcon, which picks the one that suits the size and device pixel
    // ratio it is drawn at.
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        // QPixmap starts uninitialised, so it is cleared to transparent to leave only the picture
        // visible.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Scaling lets each picture use the same 16-unit coordinates at both sizes. At scale 2 a
        // point at (1.5, 1.5) lands at (3, 3).
        painter.scale(scale, scale);
        paint(painter);
        // Painting must be finished before the pixmap is copied into the icon, otherwise the
        // painter would still be active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Round joins and caps soften the ends of the short strokes these small pictures are made of.
QPen Outline(const QColor& color, qreal width = 1.0) {
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The palette: one colour per node kind, so the tree reads by colour as well as by shape.
const QColor folderYellow(0xE8, 0xB0, 0x30);
const QColor codeBlue(0x2F, 0x6F, 0xD0);
const QColor commandGreen(0x2E, 0x9A, 0x4E);
const QColor interfaceTeal(0x14, 0x8F, 0x9E);
const QColor classOrange(0xD9, 0x6A, 0x1E);
const QColor methodPurple(0x84, 0x4C, 0xC2);
const QColor constantSlate(0x4F, 0x63, 0x7A);
const QColor typeRed(0xC0, 0x39, 0x4A);
const QColor ink(0x3A, 0x3A, 0x3A);
const QColor paper(0xFF, 0xFF, 0xFF);
const QColor removeRed(0xD0, 0x30, 0x30);
const QColor addGreen(0x2E, 0xA0, 0x40);

void FolderShape(QPainter& p) {
    // Coordinates ending in .5 centre a 1-unit pen on a pixel row, so the outline covers whole
    // pixels at 16 px (x = 1.5 covers 1 to 2).
    p.setPen(Outline(folderYellow.darker(150)));
    // lighter(125) raises the colour's value by a quarter, and darker(150) divides it by 1.5. The
    // back of the folder is paler than its front.
    p.setBrush(folderYellow.lighter(125));
    QPainterPath back;
    back.moveTo(1.5, 13.5);
    back.lineTo(1.5, 3.5);
    back.lineTo(6.0, 3.5);
    back.lineTo(7.5, 5.0);
    back.lineTo(14.5, 5.0);
    back.lineTo(14.5, 13.5);
    back.closeSubpath();
    // The back path steps up from 3.5 to 5.0 between x = 6 and 7.5 to form the tab.
    p.drawPath(back);
    p.setBrush(folderYellow);
    // The front is drawn after the back, so it covers the back's lower part.
    p.drawRect(QRectF(1.5, 6.5, 13, 7));
}

// A sheet of paper with a folded corner.
void Page(QPainter& p, const QRectF& r, const QColor& edge) {
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    // The top edge stops 3 units short of the right edge, and the diagonal cuts off the folded
    // corner.
    sheet.lineTo(r.right() - 3, r.top());
    sheet.lineTo(r.right(), r.top() + 3);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.setPen(Outline(edge));
    p.setBrush(paper);
    p.drawPath(sheet);
    p.setBrush(Qt::NoBrush);
    // These two strokes draw the crease of the fold as an L inside the cut-off corner.
    p.drawLine(QPointF(r.right() - 3, r.top()), QPointF(r.right() - 3, r.top() + 3));
    p.drawLine(QPointF(r.right() - 3, r.top() + 3), QPointF(r.right(), r.top() + 3));
}

void TextLines(QPainter& p, const QColor& color, qreal left, qreal top, std::initializer_list<qreal> widths) {
    p.setPen(Outline(color, 1.2));
    // Each line lies 2.5 units below the one before. For Code, top 5.5 with four widths gives rows
    // at 5.5, 8, 10.5 and 13, all above the page's bottom at 14.5.
    qreal y = top;
    for (qreal w : widths) {
        p.drawLine(QPointF(left, y), QPointF(left + w, y));
        y += 2.5;
    }
}

void Code(QPainter& p) {
    Page(p, QRectF(2.5, 1.5, 11, 13), codeBlue.darker(130));
    TextLines(p, codeBlue, 4.5, 5.5, {5, 6.5, 4, 6});
}

// 命令: a subroutine, a green disc with a "run" triangle.
void CommandShape(QPainter& p) {
    p.setPen(Outline(commandGreen.darker(140)));
    p.setBrush(commandGreen);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    // The triangle is centred vertically on y = 8 and points right, like a play mark.
    p.drawPolygon(QPolygonF({QPointF(6.2, 4.6), QPointF(11.6, 8.0), QPointF(6.2, 11.4)}));
}

// 接口: a DLL command, a plug on a teal tile.
void InterfaceShape(QPainter& p) {
    p.setPen(Outline(interfaceTeal.darker(140)));
    p.setBrush(interfaceTeal);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    p.setPen(Outline(paper, 1.6));
    // The two prongs are drawn as strokes before the pen is removed; the plug body and its cord
    // are filled without an outline.
    p.drawLine(QPointF(6.0, 3.5), QPointF(6.0, 6.5));
    p.drawLine(QPointF(10.0, 3.5), QPointF(10.0, 6.5));
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(4.0, 6.5, 8, 4), 1.5, 1.5);
    p.drawRect(QRectF(7.2, 10.0, 1.6, 3.5));
}

// 类模: a class module, a box with a title band and members.
void ClassShape(QPainter& p) {
    p.setPen(Outline(classOrange.darker(150)));
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(classOrange);
    // The title band is drawn over the top 4 units of the box, sharing its outline.
    p.drawRect(QRectF(1.5, 2.5, 13, 4));
    TextLines(p, classOrange.darker(120), 3.5, 8.8, {7, 5});
}

// 方法: a method, a purple cube.
void MethodShape(QPainter& p) {
    const QPointF top(8, 1.5), left(2, 4.8), right(14, 4.8), mid(8, 8.1), bottomLeft(2, 11.5), bottom(8, 14.8),
        bottomRight(14, 11.5);
    p.setPen(Outline(methodPurple.darker(160)));
    p.setBrush(methodPurple.lighter(150));
    // The top face is lighter, the left face is the base colour and the right face is darker, so
    // the three faces read as a solid block.
    p.drawPolygon(QPolygonF({top, right, mid, left}));
    p.setBrush(methodPurple);
    p.drawPolygon(QPolygonF({left, mid, bottom, bottomLeft}));
    p.setBrush(methodPurple.darker(130));
    p.drawPolygon(QPolygonF({mid, right, bottomRight, bottom}));
}

// 常量: a constant, an equals sign on a slate tile.
void ConstantShape(QPainter& p) {
    p.setPen(Outline(constantSlate.darker(140)));
    p.setBrush(constantSlate);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawRect(QRectF(4, 5, 8, 2));
    p.drawRect(QRectF(4, 9, 8, 2));
}

// 类型: a data type, a record of three fields in braces.
void TypeShape(QPainter& p) {
    p.setPen(Outline(typeRed.darker(140)));
    p.setBrush(typeRed);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    p.setPen(Outline(paper, 1.3));
    p.setBrush(Qt::NoBrush);
    QPainterPath open;
    open.moveTo(6, 3.5);
    // Each brace is two cubic curves that meet at a point on y = 8, the left one at x = 3.5 and
    // the right one at x = 12.5.
    open.cubicTo(4, 3.5, 5.2, 8, 3.5, 8);
    open.cubicTo(5.2, 8, 4, 12.5, 6, 12.5);
    p.drawPath(open);
    QPainterPath close;
    close.moveTo(10, 3.5);
    close.cubicTo(12, 3.5, 10.8, 8, 12.5, 8);
    close.cubicTo(10.8, 8, 12, 12.5, 10, 12.5);
    p.drawPath(close);
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    // Three small bars stacked at 2.1-unit steps between the braces stand for the fields.
    for (qreal y : {5.2, 7.3, 9.4}) p.drawRect(QRectF(7.0, y, 2.0, 1.4));
}

// A yellow note with lines: the remark.
void Remark(QPainter& p) {
    const QColor note(0xF7, 0xD8, 0x4A);
    QPainterPath sheet;
    sheet.moveTo(2.5, 2.5);
    sheet.lineTo(13.5, 2.5);
    sheet.lineTo(13.5, 10.5);
    sheet.lineTo(9.5, 13.5);
    sheet.lineTo(2.5, 13.5);
    sheet.closeSubpath();
    p.setPen(Outline(note.darker(170)));
    p.setBrush(note);
    p.drawPath(sheet);
    p.setBrush(note.darker(120));
    // The darker triangle over the cut corner shows the page folded up.
    p.drawPolygon(QPolygonF({QPointF(13.5, 10.5), QPointF(9.5, 10.5), QPointF(9.5, 13.5)}));
    TextLines(p, note.darker(250), 4.5, 5.5, {7, 7, 4});
}

void ArrowHead(QPainter& p, QPointF tip, qreal dx, qreal dy, const QColor& color) {
    // dx, dy: the direction the arrow points in, unit length
    const QPointF back(tip.x() - dx * 3.5, tip.y() - dy * 3.5);
    const QPointF side(-dy * 3.0, dx * 3.0);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(QPolygonF({tip, back + side, back - side}));
}

// Two turning arrows: convert.
void Convert(QPainter& p) {
    const QColor c(0x1F, 0x8A, 0x70);
    p.setPen(Outline(c, 1.8));
    p.setBrush(Qt::NoBrush);
    // QPainter::drawArc takes angles in sixteenths of a degree. These arcs span 30° to 180° and
    // 210° to 360°, leaving gaps at the right and left where the heads go.
    p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 150 * 16);
    p.drawArc(QRectF(3, 3, 10, 10), 210 * 16, 150 * 16);
    // One head points down on the right and the other up on the left, so both arrows turn the same
    // way round.
    ArrowHead(p, QPointF(13.8, 7.2), 0.2, 1.0, c);
    ArrowHead(p, QPointF(2.2, 8.8), -0.2, -1.0, c);
}

void CopyCode(QPainter& p) {
    Page(p, QRectF(1.5, 1.5, 8, 10), ink);
    // The code page is drawn second, so it overlaps the plain page behind it.
    Page(p, QRectF(6.5, 4.5, 8, 10), codeBlue.darker(130));
    TextLines(p, codeBlue, 8.3, 8.5, {4, 3});
}

void Clipboard(QPainter& p) {
    const QColor board(0xB0, 0x7A, 0x3C);
    p.setPen(Outline(board.darker(150)));
    p.setBrush(board);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 12), 1.5, 1.5);
    p.setBrush(paper);
    p.setPen(Outline(board.darker(130)));
    p.drawRect(QRectF(4.5, 4.5, 7, 8.5));
    p.setPen(Outline(QColor(0x70, 0x70, 0x70)));
    p.setBrush(QColor(0xC8, 0xC8, 0xC8));
    // The clip is drawn last so it sits over the board's top edge.
    p.drawRoundedRect(QRectF(5.5, 1.0, 5, 3), 1, 1);
}

void PasteCode(QPainter& p) {
    Clipboard(p);
    TextLines(p, codeBlue, 6.0, 7.0, {4, 3, 4});
}

// A small green plus in the lower right corner: "new".
void PlusBadge(QPainter& p) {
    // A wide white stroke is drawn first as a halo, so the green plus stays readable over whatever
    // lies beneath it.
    p.setPen(Outline(paper, 4.2));
    p.drawLine(QPointF(12, 9.2), QPointF(12, 14.8));
    p.drawLine(QPointF(9.2, 12), QPointF(14.8, 12));
    p.setPen(Outline(addGreen, 2.0));
    p.drawLine(QPointF(12, 9.2), QPointF(12, 14.8));
    p.drawLine(QPointF(9.2, 12), QPointF(14.8, 12));
}

void PasteAsNew(QPainter& p) {
    Clipboard(p);
    TextLines(p, codeBlue, 6.0, 7.0, {4, 2});
    PlusBadge(p);
}

void DeleteNode(QPainter& p) {
    p.setPen(Outline(removeRed, 2.6));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

// A clipboard with a spark: paste as new, kind detected.
void AutoPaste(QPainter& p) {
    Clipboard(p);
    const QColor spark(0xF0, 0xA0, 0x10);
    QPolygonF star;
    // The ten points alternate between outer radius 4.2 and inner radius 1.8 at 36° steps, making
    // a five-pointed star. Starting at -90° puts point 0 straight up, at (11.3, 11.5 - 4.2) =
    // (11.3, 7.3).
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? 4.2 : 1.8;
        const qreal angle = (i * 36 - 90) * 3.14159265 / 180.0;
        star << QPointF(11.3 + radius * std::cos(angle), 11.5 + radius * std::sin(angle));
    }
    p.setPen(Outline(spark.darker(160), 0.8));
    p.setBrush(spark);
    p.drawPolygon(star);
}

void StraightArrow(QPainter& p, QPointF from, QPointF to, const QColor& color, qreal width = 2.2) {
    const qreal dx = to.x() - from.x(), dy = to.y() - from.y();
    const qreal length = std::hypot(dx, dy);
    // The direction is divided by the length to get a unit vector for ArrowHead. For GoToNode,
    // from (1.5, 8) to (9, 8) gives a length of 7.5 and (ux, uy) = (1, 0).
    const qreal ux = dx / length, uy = dy / length;
    p.setPen(Outline(color, width));
    // The shaft stops 3 units short of the tip, so its round cap stays inside the 3.5-unit head.
    // In the GoToNode case it ends at x = 6.
    p.drawLine(from, QPointF(to.x() - ux * 3, to.y() - uy * 3));
    ArrowHead(p, to, ux, uy, color);
}

const QColor navigationBlue(0x25, 0x6C, 0xC8);

// A node with an arrow into it: go to node.
void GoToNode(QPainter& p) {
    p.setPen(Outline(folderYellow.darker(150)));
    p.setBrush(folderYellow);
    p.drawRect(QRectF(9.5, 5.5, 5, 5));
    StraightArrow(p, QPointF(1.5, 8), QPointF(9.0, 8), navigationBlue);
}

void MoveNode(QPainter& p) {
    const QPointF c(8, 8);
    // Four arrows leave the centre, each 7 units long, one towards each side.
    for (auto [dx, dy] : {std::pair{1.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0}})
        StraightArrow(p, c, QPointF(8 + dx * 7, 8 + dy * 7), navigationBlue, 1.8);
}

Painting MoveArrow(qreal dx, qreal dy) {
    // The lambda keeps its own copy of the direction, so one function serves all four table
    // entries.
    return [dx, dy](QPainter& p) {
        // For (0, -1) the arrow runs from (8, 14) up to (8, 1.5), nearly the full height of the
        // grid.
        StraightArrow(p, QPointF(8 - dx * 6, 8 - dy * 6), QPointF(8 + dx * 6.5, 8 + dy * 6.5), navigationBlue, 2.6);
    };
}

// A list with a plus: add to the clip area.
void AddToClipArea(QPainter& p) {
    p.setPen(Outline(ink.lighter(140)));
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 1.5, 10, 12));
    TextLines(p, ink, 3.5, 4.5, {6, 6, 4});
    PlusBadge(p);
}

// A pushpin: keep on top.
void KeepOnTop(QPainter& p) {
    const QColor pin(0xD0, 0x3A, 0x3A);
    p.setPen(Outline(QColor(0x60, 0x60, 0x60), 1.4));
    // The needle is drawn before the head, so the head covers its upper end.
    p.drawLine(QPointF(8, 10), QPointF(8, 15));
    p.setPen(Outline(pin.darker(150)));
    p.setBrush(pin);
    p.drawRoundedRect(QRectF(5.5, 1.5, 5, 6), 1, 1);
    p.drawRoundedRect(QRectF(3.5, 7.5, 9, 2.5), 1, 1);
}

// A window frame with one band marked: the toolbar (top) or the status bar (bottom).
void WindowWithBand(QPainter& p, bool top) {
    p.setPen(Outline(ink));
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(navigationBlue);
    p.drawRect(top ? QRectF(2, 3, 12, 3) : QRectF(2, 10, 12, 3));
    p.setBrush(QColor(0xA0, 0xA0, 0xA0));
    // The grey lines fill the part the band leaves free: below a top band (y = 7.5) or above a
    // bottom band (y = 4.5).
    const qreal y = top ? 7.5 : 4.5;
    p.drawRect(QRectF(3.5, y, 9, 1));
    p.drawRect(QRectF(3.5, y + 2, 6, 1));
}

// A magnifying glass, optionally with an arrow: find, find next.
void Magnifier(QPainter& p, bool next) {
    p.setPen(Outline(QColor(0x50, 0x50, 0x50), 2.4));
    // The handle is drawn first, so the lens covers its inner end.
    p.drawLine(QPointF(9.8, 9.8), QPointF(13.8, 13.8));
    p.setPen(Outline(QColor(0x40, 0x40, 0x40), 1.6));
    p.setBrush(QColor(0xCF, 0xE6, 0xFA));
    p.drawEllipse(QRectF(2, 2, 9, 9));
    if (next) StraightArrow(p, QPointF(9.5, 3.0), QPointF(15.5, 3.0), addGreen, 1.8);
}

// An "i" in a blue disc: about.
void About(QPainter& p) {
    p.setPen(Outline(navigationBlue.darker(140)));
    p.setBrush(navigationBlue);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawEllipse(QRectF(7, 3.6, 2, 2));
    p.drawRect(QRectF(7, 6.6, 2, 6));
}

// A power sign on red: exit the program.
void Exit(QPainter& p) {
    p.setPen(Outline(removeRed.darker(140)));
    p.setBrush(removeRed);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Outline(paper, 1.6));
    p.setBrush(Qt::NoBrush);
    // The arc runs from 125° through 290°, ending at 55°, so its 70° gap is centred at the top,
    // where the stroke at x = 8 stands.
    p.drawArc(QRectF(4.5, 4.8, 7, 7), 125 * 16, 290 * 16);
    p.drawLine(QPointF(8, 3.6), QPointF(8, 8));
}

// A window split in panes: component display.
void Components(QPainter& p) {
    p.setPen(Outline(ink));
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(QColor(0xCF, 0xE6, 0xFA));
    // The left pane is drawn over the window's left 5 units, and the blue title band is then laid
    // across the top of both panes.
    p.drawRect(QRectF(1.5, 2.5, 5, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(navigationBlue);
    p.drawRect(QRectF(2, 3, 12, 2));
}

// Three pages fanned out: batch paste.
void BatchPaste(QPainter& p) {
    Page(p, QRectF(1.5, 1.5, 8, 9), ink.lighter(150));
    Page(p, QRectF(3.5, 3.5, 8, 9), commandGreen.darker(130));
    // The pages are drawn back to front, so the code page is whole and the text lines sit on it.
    Page(p, QRectF(5.5, 5.5, 8, 9), codeBlue.darker(130));
    TextLines(p, codeBlue, 7.3, 9.5, {4, 3});
}

// Four tiles, one lifted out: extensions.
void Extension(QPainter& p) {
    p.setPen(Outline(navigationBlue.darker(140)));
    p.setBrush(navigationBlue.lighter(130));
    p.drawRoundedRect(QRectF(1.5, 8.5, 5, 5), 1, 1);
    p.drawRoundedRect(QRectF(8.5, 8.5, 5, 5), 1, 1);
    p.drawRoundedRect(QRectF(1.5, 1.5, 5, 5), 1, 1);
    p.setPen(Outline(addGreen.darker(140)));
    p.setBrush(addGreen);
    // The lifted tile sits one unit up and right of the empty fourth slot and is green to stand
    // apart from the other three.
    p.drawRoundedRect(QRectF(9.5, 0.5, 5, 5), 1, 1);
}

// A cylinder: the database.
void Database(QPainter& p) {
    const QColor drum(0x5A, 0x8C, 0xC8);
    p.setPen(Outline(drum.darker(160)));
    p.setBrush(drum);
    QPainterPath body;
    body.moveTo(2.5, 4);
    body.lineTo(2.5, 12);
    // QPainterPath::arcTo takes whole degrees, unlike drawArc below: 180 to 360 traces the lower
    // half of the bottom ellipse.
    body.arcTo(QRectF(2.5, 10, 11, 4), 180, 180);
    body.lineTo(13.5, 4);
    p.drawPath(body);
    p.setBrush(drum.lighter(140));
    // The lighter top ellipse is drawn after the body, so it covers the body's open upper end.
    p.drawEllipse(QRectF(2.5, 2, 11, 4));
    p.setBrush(Qt::NoBrush);
    // This half ellipse in the middle of the drum marks a seam between layers.
    p.drawArc(QRectF(2.5, 6.5, 11, 4), 180 * 16, 180 * 16);
}

QList<QIcon> PaintImageList() {
    // Each entry's position in this array is its image-list index, which the tree, menus, toolbar
    // and status bar use, so entries must not move. Any index without an initializer would hold an
    // empty function.
    const Painting pictures[ImageListSize] = {
        FolderShape,                                    // 0 父夹
        Code,                                           // 1 代码
        CommandShape,                                   // 2 命令
        InterfaceShape,                                 // 3 接口
        ClassShape,                                     // 4 类模
        MethodShape,                                    // 5 方法
        ConstantShape,                                  // 6 常量
        TypeShape,                                      // 7 类型
        Remark,                                         // 8 remark
        nullptr,                                        // 9 unused
        Convert,                                        // 10
        CopyCode,                                       // 11
        PasteCode,                                      // 12
        PasteAsNew,                                     // 13
        DeleteNode,                                     // 14
        AutoPaste,                                      // 15
        GoToNode,                                       // 16
        MoveNode,                                       // 17
        MoveArrow(0, -1),                               // 18 up
        MoveArrow(0, 1),                                // 19 down
        MoveArrow(-1, 0),                               // 20 left
        MoveArrow(1, 0),                                // 21 right
        AddToClipArea,                                  // 22
        KeepOnTop,                                      // 23
        [](QPainter& p) { WindowWithBand(p, true); },   // 24 toolbar shown
        [](QPainter& p) { WindowWithBand(p, false); },  // 25 status bar shown
        [](QPainter& p) { Magnifier(p, false); },       // 26 find
        [](QPainter& p) { Magnifier(p, true); },        // 27 find next
        About,                                          // 28
        Exit,                                           // 29
        Components,                                     // 30
        BatchPaste,                                     // 31
        Extension,                                      // 32
        Database,                                       // 33
    };
    QList<QIcon> icons;
    // A null entry yields a null QIcon, so the list always has ImageListSize elements and indices
    // past it still line up.
    for (const Painting& paint : pictures) icons.append(paint ? Draw(paint) : QIcon());
    return icons;
}

}  // namespace

const QList<QIcon>& ImageList() {
    // A function-local static is built on the first call only, and later calls return the same
    // list. QPixmap needs a QGuiApplication, so that first call must come after one exists.
    static const QList<QIcon> icons = PaintImageList();
    return icons;
}

QIcon ImageListIcon(int index) {
    // Out-of-range indices give a null icon instead of reading past the list.
    return index >= 0 && index < ImageListSize ? ImageList()[index] : QIcon();
}

QIcon KindIcon(int kind) {
    // Only the first KindIconCount entries are node kinds. Any other value gives a null icon even
    // when it lies inside the list.
    return kind >= 0 && kind < KindIconCount ? ImageList()[kind] : QIcon();
}

QIcon WindowIcon() {
    QIcon icon;
    // Unlike Draw, these sizes are drawn directly, with every measure a fraction of the size s. At
    // 32 px the corner radius is 6.4 and the pen is 4 wide.
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, true);
        const qreal s = size;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2B, 0x5C, 0xA8));
        p.drawRoundedRect(QRectF(0, 0, s, s), s / 5, s / 5);
        p.setPen(QPen(Qt::white, s / 8));
        p.setBrush(Qt::NoBrush);
        // The white ring is the lens, placed towards the upper left. The line from (0.58s, 0.6s)
        // to (0.82s, 0.84s) is its handle.
        p.drawEllipse(QRectF(s * 0.22, s * 0.2, s * 0.52, s * 0.52));
        p.drawLine(QPointF(s * 0.58, s * 0.6), QPointF(s * 0.82, s * 0.84));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace quelmora
