#pragma once

#include <QStyledItemDelegate>

namespace kv {

// The editors of a statement row: the payee as a line, the category as a menu of the row type's
// categories, the amount in the money field (which refuses text that is not a finite number);
// the "dup" tag is painted as an orange capsule. Before a cell is clicked, the payee and amount
// draw as bordered text fields (with their placeholders while empty) and the category as a menu
// with its chevron, so what can be edited shows as such.
class StatementRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The faint text an empty editable cell shows: "Payee" and "0".
    static QString placeholderFor(int column);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kv
