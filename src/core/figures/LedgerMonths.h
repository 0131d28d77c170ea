#pragma once

#include "core/figures/IdMap.h"
#include "core/finance/FinanceDetail.h"
#include "core/model/AppData.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kv {

// A newest-first list of transactions summed per local month: income and spending, spending by
// category and subcategory, each wallet's movements and how often each wallet is named. A month is summed again
// only when a change touched it, the first time it is read after that.
//
// Every read takes the document the months belong to; its owner makes sure it is always the same
// one and that its list is newest first.
class LedgerMonths
{
public:
    struct Month
    {
        qint64 end = 0;
        bool dirty = true; // to be summed again from its transactions
        Totals totals;
        finance_detail::CategorySums categories;
        // Spending per named subcategory, at the index of its category in `categories`: what a
        // budget for one subcategory counts. Shares without a subcategory are only in `categories`.
        std::vector<finance_detail::CategorySums> subcategories;
        std::vector<double> moves; // per wallet (index in the document), in the wallet's currency
        std::unordered_map<QUuid, int, finance_detail::UuidHash> named; // how often each wallet id is named
        int unlinked = 0;                                               // income and expenses naming no wallet

        void clear();
        // As PeriodFigures, Balances and WalletSummary meet the transaction.
        void add(const Transaction& tx, const finance_detail::RateTable& rates,
                 const finance_detail::WalletIndex& wallets);
        // Spending of `category` in the month, only of `subcategory` unless it is empty; 0 when none.
        double spent(const QString& category, const QString& subcategory) const;
    };

    // A part of a window: a whole month (read from its sums) or a stretch summed from its transactions.
    struct Piece
    {
        bool wholeMonth = false;
        qint64 start = 0;
        qint64 end = 0;
    };

    // Every month is summed again when next read (the set of months with transactions is unchanged).
    void forgetSums();
    // Nothing is known any more, not even which month each transaction is in.
    void forgetEverything();
    // Whether the month of every transaction is known.
    bool indexed() const { return m_indexed; }
    // Learns the month of every transaction of `data` and sums every month, starting over.
    void indexAll(const AppData& data);
    // Moves the changed transactions to the months they are in now; `gone` were removed or changed,
    // `arrived` were added or changed.
    void apply(const QSet<QUuid>& gone, const QList<const Transaction*>& arrived);

    // The month starting at `startMs`, summed if it is not yet.
    const Month& month(const AppData& data, qint64 startMs);
    // Every month with transactions summed; false where the ids repeat (the months cannot be followed).
    bool allMonths(const AppData& data);
    // Every month met, oldest first.
    const std::map<qint64, std::unique_ptr<Month>>& months() const { return m_months; }
    // How many months are to be summed again when next read.
    qsizetype dirtyCount() const;

    // The month start (ms) of an instant `t`.
    qint64 monthOf(qint64 t);
    qint64 monthEnd(qint64 startMs);
    // [a, b) as whole months and the parts before and after them.
    std::vector<Piece> piecesOf(qint64 a, qint64 b);
    // Whether ascending boundaries b0 < b1 < ... mark whole consecutive months.
    bool wholeMonths(const std::vector<qint64>& boundaries);

    // How many months were summed from their transactions (for tests: a change must not recompute
    // every month).
    int computed() const { return m_computed; }

private:
    Month& slot(qint64 startMs);
    void startSumming(Month& month, const AppData& data);
    void markDirty(qint64 startMs);

    bool m_indexed = false; // m_monthOfId holds every transaction
    IdMap<qint64> m_monthOfId;
    std::map<qint64, std::unique_ptr<Month>> m_months;
    std::vector<std::pair<qint64, qint64>> m_monthBounds; // [start, end) of months met, for monthOf
    int m_computed = 0;
};

} // namespace kv
