#pragma once

#include <QStyledItemDelegate>

namespace kv {

// The editors of a statement row: the payee as a line, the category as a menu of the row type's
// categories, the amount in the money field (which refuses text that is not a finite number);
// the "dup" tag is painted as an orange capsule.
class StatementRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kv
