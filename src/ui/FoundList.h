#pragma once
// The list of the find window's "全部(&A)": one row per hit of a FindAll, with the item number, the kind icon and
// name, and for a hit in the code its line number and line; the matched text is drawn bold on a highlight.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace quelmora {

class FindAll;

class FoundListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ItemColumn, NameColumn, LineNumberColumn, LineColumn, ColumnCount };
    // The marked part of a cell's text, as a QPoint (start, length) in QString positions; none when nothing.
    static constexpr int MarkRole = Qt::UserRole + 1;
    // The listed node's item index now, NoItem once it has left the tree.
    static constexpr int ItemRole = Qt::UserRole + 2;

    explicit FoundListModel(QObject* parent = nullptr);

    // Shows the hits of `find` (null: none); the model only reads it, and must be given null before it goes.
    void SetFind(const FindAll* find);
    // Adds the rows of the hits found since the last call.
    void TakeNewHits();
    // The listed nodes were renumbered or renamed: every row is drawn again.
    void RefreshAll();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const FindAll* find_ = nullptr;
    int rows_ = 0;
};

// Draws a cell's text with its MarkRole part bold on a highlight.
class MarkedTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quelmora
