#pragma once

#include <QStyledItemDelegate>

namespace kv {

// One contact row: the person icon (secondary for a contact added here, blue with a checkmark for
// one from elsewhere), the name in medium weight with e-mail · phone under it, each ending in "…"
// where the row is too narrow, and the source badge at the right.
class ContactRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static int rowHeight();

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kv
