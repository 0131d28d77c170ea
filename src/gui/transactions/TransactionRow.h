#pragma once

#include "core/model/Transaction.h"
#include "gui/widgets/TransactionRowPainter.h"

namespace kv {

class AppStore;

// Paints the ledger's rows: day headers and transaction rows (the kit's full row, with its pending
// tip), at one fixed height so the list can lay out any number of rows without measuring them.
class TransactionRowDelegate : public TransactionListDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = TransactionRowPainter::kRowHeight;
    static constexpr int kLeadingSize = TransactionRowPainter::kLeadingSize;

    explicit TransactionRowDelegate(AppStore& store, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

} // namespace kv
