#include "gui/transactions/LedgerRowList.h"

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Blocks of four rows: every change crosses blocks and carries rows from one block's shift to
// another's within a few steps.
using Small = BasicLedgerRowList<2>;

::testing::AssertionResult sameAs(const Small& rows, const QList<LedgerRow>& reference)
{
    if (rows.size() != reference.size())
        return ::testing::AssertionFailure() << "size " << rows.size() << " vs " << reference.size();
    qsizetype walked = 0;
    for (const LedgerRow& row : rows) {
        const LedgerRow& want = reference.at(walked);
        if (!(row == want) || !(rows.at(walked) == want))
            return ::testing::AssertionFailure() << "row " << walked << ": {" << row.group << ", " << row.tx << "} vs {"
                                                 << want.group << ", " << want.tx << "}";
        ++walked;
    }
    return ::testing::AssertionSuccess();
}

LedgerRow randomRow(QRandomGenerator& random)
{
    // A header now and then; positions and days from small to past what a shift of every block
    // below reaches.
    const int group = int(random.bounded(1000));
    return LedgerRow{group, random.bounded(5) == 0 ? -1 : qsizetype(random.bounded(1 << 24))};
}

// Every operation the ledger makes on its rows, in random runs against a plain list: rows put in
// and taken out one and many at a time anywhere (carried between blocks shifted by different
// figures), rows replaced, and shifts of everything below a row, headers keeping no position.
TEST(LedgerRowList, EveryOperationReadsAsAPlainListDoes)
{
    for (quint32 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        Small rows;
        QList<LedgerRow> reference;
        const int start = int(random.bounded(40));
        for (int i = 0; i < start; ++i) {
            const LedgerRow row = randomRow(random);
            rows.append(row);
            reference.append(row);
        }
        for (int step = 0; step < 400; ++step) {
            const qsizetype n = reference.size();
            const qsizetype at = random.bounded(int(n + 1));
            switch (random.bounded(6)) {
            case 0: {
                const LedgerRow row = randomRow(random);
                rows.insert(at, row);
                reference.insert(at, row);
                break;
            }
            case 1: {
                QList<LedgerRow> batch;
                for (int k = int(random.bounded(20)); k > 0; --k)
                    batch.append(randomRow(random));
                rows.insert(at, batch.cbegin(), batch.cend());
                for (qsizetype k = 0; k < batch.size(); ++k)
                    reference.insert(at + k, batch.at(k));
                break;
            }
            case 2: {
                const qsizetype count = std::min<qsizetype>(n - at, random.bounded(12));
                rows.remove(at, count);
                reference.remove(at, count);
                break;
            }
            case 3:
                if (at < n) {
                    const LedgerRow row = randomRow(random);
                    rows.set(at, row);
                    reference[at] = row;
                }
                break;
            case 4:
            case 5: {
                const int positions = int(random.bounded(7)) - 3;
                const int groups = int(random.bounded(3)) - 1;
                rows.shift(at, positions, groups);
                for (qsizetype k = at; k < n; ++k) {
                    reference[k].tx += reference.at(k).tx >= 0 ? positions : 0;
                    reference[k].group += groups;
                }
                break;
            }
            }
            ASSERT_TRUE(sameAs(rows, reference)) << "after step " << step;
        }
    }
}

// A shift from a row deep in a long ledger leaves every row above it as it was and moves each one
// below, wherever the row falls in its block, and a header stays a header.
TEST(LedgerRowList, AShiftMovesEveryRowBelowAndNoneAbove)
{
    for (const qsizetype from :
         {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(4), qsizetype(50), qsizetype(99)}) {
        SCOPED_TRACE(from);
        Small rows;
        QList<LedgerRow> reference;
        for (int r = 0; r < 100; ++r) {
            const LedgerRow row{r / 5, r % 5 == 0 ? -1 : qsizetype(r)};
            rows.append(row);
            reference.append(row);
        }
        rows.shift(from, -1, 1);
        rows.shift(from, 3, 0);
        for (qsizetype k = from; k < reference.size(); ++k) {
            reference[k].tx += reference.at(k).tx >= 0 ? 2 : 0;
            reference[k].group += 1;
        }
        EXPECT_TRUE(sameAs(rows, reference));
    }
}

} // namespace
