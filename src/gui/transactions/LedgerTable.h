#pragma once

#include "core/model/ExactSum.h"
#include "core/model/TieredList.h"
#include "gui/transactions/LedgerRowList.h"

#include <QDate>
#include <QList>
#include <QUuid>

namespace kv {

// One day's header in the ledger and the figures of the transactions under it.
struct LedgerDayGroup
{
    QDate day;
    int firstRow = 0; // the header row
    int count = 0;    // transactions under it
    double net = 0;
};

// What the ledger remembers of each stored transaction, index for index with the store's list.
struct LedgerTxInfo
{
    QUuid id;
    qint64 day = 0;
    double net = 0;
    bool passes = false;
};

// Runs as long as the ledger: a transaction coming or going in the middle moves one block of
// entries, not every one below.
using LedgerInfoList = TieredList<LedgerTxInfo>;

// Rows, day headers and totals laid out from an order of stored positions.
struct LedgerLayout
{
    LedgerRowList rows;
    QList<LedgerDayGroup> groups;
    ExactSum net;        // of every row shown
    double plainNet = 0; // the same in row order, read only where the exact sum does not hold
    int count = 0;
};

// The ledger's row table: one header row per day (newest day first) followed by that day's
// filtered transactions, the day headers' bookkeeping and the totals. Rows point into `info`, which
// runs index for index with the store's list.
struct LedgerTable
{
    LedgerInfoList info;
    QList<qsizetype> order;     // every stored position, newest day first, stored order inside a day
    bool inStoredOrder = false; // `order` is every stored position in turn
    QList<LedgerDayGroup> groups;
    LedgerRowList rows;
    // The net of every shown row, kept by each row that comes or goes rather than summed over all
    // of them per change; summed exactly, so it reads as a layout's sum does whatever the order.
    ExactSum netSum;
    double net = 0;
    int count = 0; // transactions shown

    static bool isEveryPosition(const QList<qsizetype>& order);
    static LedgerDayGroup newGroup(qint64 day, int firstRow);
    static LedgerLayout layOut(const QList<qsizetype>& order, const LedgerInfoList& info);

    // Sorts every stored position newest day first, keeping the stored order inside a day.
    void orderByDay();
    void install(LedgerLayout layout);
    // Where the group of `day` is or would go; groups run newest day first.
    int groupOfDay(qint64 day) const;
    // Whether group `g` exists and shows `day`.
    bool showsDay(int g, qint64 day) const { return g < groups.size() && groups.at(g).day.toJulianDay() == day; }
    // The first row showing a stored position at or past `position` (rows in stored order).
    int firstRowFrom(qsizetype position) const;
    // The net of group `g`'s rows, summed in row order as a layout sums it, so the figures equal a
    // rebuild's to the last bit.
    double sumOfGroup(int g) const;
    // A shown row's net came (`counted`) or went.
    void countNet(double value, bool counted);
    // The net of every shown row, summed afresh.
    void sumNet();
};

} // namespace kv
