#pragma once

#include <QStyledItemDelegate>

namespace kv {

// One suggested budget: its check symbol, the category's emoji and label over the note, and the
// monthly limit at the trailing edge.
class SuggestedBudgetDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kv
