/*
 * Presents the hits of a FindAll run as a four-column table and draws the matched part of a name
 * or code line in bold on a highlight. The model reads hits straight from the run and only counts
 * how many rows it has announced. SetFind resets to the run's current size, TakeNewHits announces
 * rows appended since, and RefreshAll repaints rows whose contents changed in place. The delegate
 * takes the mark from MarkRole as a start and a length in QString units and splits the text there.
 */
#include "ui/FoundList.h"

#include <QApplication>
#include <QPainter>
#include <QPoint>
#include <QStyle>

#include "search/FindAll.h"
#include "ui/Icons.h"
#include "ui/QtText.h"

namespace quelmora {
namespace {

constexpr QRgb MarkBackground = qRgb(255, 226, 110);

// The mark of a GBK text in QString positions.
QPoint MarkIn(const std::string& text, std::size_t start, std::size_t length) {
    // An empty mark, or one that runs past the text's end, gives a null point. Its length of 0
    // makes the delegate paint the cell normally.
    if (length == 0 || start + length > text.size()) return {};
    const std::string_view view(text);
    // Byte offsets become QString offsets by decoding the prefix and the mark separately. A prefix
    // of two double-byte GBK characters is 4 bytes and gives a start of 2.
    const auto before = static_cast<int>(ToQString(view.substr(0, start)).size());
    return {before, static_cast<int>(ToQString(view.substr(start, length)).size())};
}

}  // namespace

FoundListModel::FoundListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FoundListModel::SetFind(const FindAll* find) {
    beginResetModel();
    find_ = find;
    // rows_ takes the run's current count, so hits it already has appear at once.
    rows_ = find_ != nullptr ? static_cast<int>(find_->Hits().size()) : 0;
    endResetModel();
}

void FoundListModel::TakeNewHits() {
    if (find_ == nullptr) return;
    const int now = static_cast<int>(find_->Hits().size());
    // A count that has not grown is ignored; rows are only ever added here.
    if (now <= rows_) return;
    beginInsertRows(QModelIndex(), rows_, now - 1);
    rows_ = now;
    endInsertRows();
}

void FoundListModel::RefreshAll() {
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
}

int FoundListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int FoundListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FoundListModel::data(const QModelIndex& index, int role) const {
    // Rows beyond rows_ are not served, even when the run already holds more hits, until
    // TakeNewHits announces them.
    if (find_ == nullptr || !index.isValid() || index.row() >= rows_) return {};
    const FoundNode& hit = find_->Hits()[static_cast<std::size_t>(index.row())];
    const bool gone = hit.item == NoItem;
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case ItemColumn:
                    // Items are shown counting from 1, so item 0 shows as "1". A deleted node
                    // shows "-".
                    return gone ? UiText("-") : QString::number(hit.item + 1);
                case NameColumn:
                    return ToQString(hit.name);
                case LineNumberColumn:
                    // A hit in a name has no line, so both code columns stay empty for it.
                    return hit.inCode ? QVariant(hit.lineNumber) : QVariant();
                case LineColumn:
                    return hit.inCode ? ToQString(hit.line) : QString();
                default:
                    return {};
            }
        case Qt::DecorationRole:
            return index.column() == NameColumn ? QVariant(KindIcon(hit.kind)) : QVariant();
        case Qt::TextAlignmentRole:
            return index.column() == ItemColumn || index.column() == LineNumberColumn
                       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                       : QVariant();
        case Qt::ForegroundRole:
            // A node deleted since it was found stays listed, greyed, and can no longer be selected.
            return gone ? QVariant(QApplication::palette().color(QPalette::Disabled, QPalette::Text)) : QVariant();
        case MarkRole:
            // The mark is served only in the column that holds the matched text: the name for name
            // hits, the line for code hits.
            if (index.column() == NameColumn && !hit.inCode) return MarkIn(hit.name, hit.markStart, hit.markLength);
            if (index.column() == LineColumn && hit.inCode) return MarkIn(hit.line, hit.markStart, hit.markLength);
            return {};
        case ItemRole:
            return hit.item;
        default:
            return {};
    }
}

QVariant FoundListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ItemColumn:
            return UiText("条目");
        case NameColumn:
            return UiText("名称");
        case LineNumberColumn:
            return UiText("行");
        case LineColumn:
            return UiText("代码");
        default:
            return {};
    }
}

void MarkedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QPoint mark = index.data(FoundListModel::MarkRole).toPoint();
    // y is the mark's length, so a null point or a zero-length mark falls back to default
    // painting.
    if (mark.y() <= 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // The background, selection and icon as usual; the text drawn here in three pieces.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // The text rectangle of the style is narrowed by 3 pixels on each side.
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(3, 0, -3, 0);

    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QColor textColor =
        opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                          selected ? QPalette::HighlightedText : QPalette::Text);
    QFont bold = opt.font;
    bold.setBold(true);
    // For the text "abcdef" and the mark (2, 3), the pieces are "ab", "cde" and "f".
    const QString pieces[] = {text.left(mark.x()), text.mid(mark.x(), mark.y()), text.mid(mark.x() + mark.y())};
    painter->save();
    painter->setClipRect(area);
    int x = area.left();
    // Pieces start left to right until x reaches the right edge. The clip rectangle cuts off the
    // piece that crosses it.
    for (int i = 0; i < 3 && x < area.right(); ++i) {
        const QFont& font = i == 1 ? bold : opt.font;
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(pieces[i]);
        const QRect box(x, area.top(), width, area.height());
        // Highlight and black text are used only when the row is not selected. A selected row
        // keeps its selection colours, and the mark shows only as bold.
        if (i == 1 && !selected) painter->fillRect(box, QColor(MarkBackground));
        painter->setFont(font);
        painter->setPen(i == 1 && !selected ? QColor(Qt::black) : textColor);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, pieces[i]);
        x += width;
    }
    painter->restore();
}

}  // namespace quelmora
