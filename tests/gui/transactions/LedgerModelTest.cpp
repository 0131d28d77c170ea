#include "TestStore.h"

#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionsPage.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QMap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <ctime>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

namespace {

// Runs a test body under another time zone and puts the old one back.
class ZoneScope
{
public:
    explicit ZoneScope(const char* zone)
        : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

// One row as a text: "day <julian day> <net>" for a header, "tx <id>" for a transaction.
QStringList rowsOf(const LedgerModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex i = model.index(r);
        if (i.data(LedgerModel::IsHeaderRole).toBool()) {
            out.append(QStringLiteral("day %1 %2")
                           .arg(i.data(LedgerModel::DayRole).toDate().toJulianDay())
                           .arg(i.data(LedgerModel::DayNetRole).toDouble(), 0, 'g', 17));
        } else {
            out.append(QStringLiteral("tx ") + i.data(LedgerModel::TransactionIdRole).toUuid().toString());
        }
    }
    return out;
}

// The rows worked out from the definition: local days (through Qt's own conversion) newest first,
// stored order inside a day, nets summed in row order.
QStringList expectedRows(const AppData& data, const LedgerFilter& filter, double* total)
{
    QMap<qint64, QList<qsizetype>> byDay;
    for (qsizetype i = 0; i < data.transactions.size(); ++i) {
        if (ledger::passes(data.transactions.at(i), filter))
            byDay[data.transactions.at(i).date.toLocalTime().date().toJulianDay()].append(i);
    }
    QStringList out;
    *total = 0;
    for (auto it = byDay.cend(); it != byDay.cbegin();) {
        --it;
        double net = 0;
        for (qsizetype i : it.value()) {
            const double value = ledger::netValue(data, data.transactions.at(i));
            net += value;
            *total += value;
        }
        out.append(QStringLiteral("day %1 %2").arg(it.key()).arg(net, 0, 'g', 17));
        for (qsizetype i : it.value())
            out.append(QStringLiteral("tx ") + data.transactions.at(i).id.toString());
    }
    return out;
}

// Replays the model's row signals on a list of its own; it must always equal the model's rows.
class Mirror : public QObject
{
public:
    explicit Mirror(LedgerModel& model)
        : m_model(model)
    {
        connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            for (int r = first; r <= last; ++r)
                m_rows.insert(r, keyAt(r));
        });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { m_rows.remove(first, last - first + 1); });
        connect(&model, &QAbstractItemModel::modelReset, this, &Mirror::reload);
        connect(&model, &QAbstractItemModel::layoutChanged, this, &Mirror::reload);
        connect(&model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            for (int r = from.row(); r <= to.row(); ++r)
                m_rows[r] = keyAt(r);
        });
        reload();
    }

    const QStringList& rows() const { return m_rows; }

private:
    QString keyAt(int row) const { return rowsOfOne(row); }
    QString rowsOfOne(int row) const
    {
        const QModelIndex i = m_model.index(row);
        if (i.data(LedgerModel::IsHeaderRole).toBool())
            return QStringLiteral("day %1 %2")
                .arg(i.data(LedgerModel::DayRole).toDate().toJulianDay())
                .arg(i.data(LedgerModel::DayNetRole).toDouble(), 0, 'g', 17);
        return QStringLiteral("tx ") + i.data(LedgerModel::TransactionIdRole).toUuid().toString();
    }
    void reload() { m_rows = rowsOf(m_model); }

    LedgerModel& m_model;
    QStringList m_rows;
};

class LedgerModelTest : public ::testing::Test
{
protected:
    test::TempStore store;
};

} // namespace

// Random changes through the store's operations, under a zone with daylight-saving time and with
// filters active: after each one the model's rows equal the rows worked out from scratch, and the
// row signals it sent turn the old rows into the new ones.
TEST_F(LedgerModelTest, IncrementalRowsEqualAFullRebuildForRandomChanges)
{
    ZoneScope scope("Europe/Berlin");
    QList<LedgerFilter> filters(5);
    filters[1].category = QStringLiteral("Dining");
    filters[2].type = QStringLiteral("Income");
    filters[3].search = QStringLiteral("a");
    filters[4].start = utc(2026, 3, 28, 12);
    filters[4].end = utc(2026, 10, 25, 12);

    const QStringList payees{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Echo"),
                             QStringLiteral("Kilo")};
    const QStringList categories{QStringLiteral("Dining"), QStringLiteral("Groceries"), QStringLiteral("Salary")};
    for (const LedgerFilter& filter : filters) {
        SCOPED_TRACE(filter.category.toStdString() + "/" + filter.type.toStdString() + "/" +
                     filter.search.toStdString());
        QRandomGenerator rng(11);
        // Around both changes of daylight-saving time, where local days and UTC days part.
        const auto anyDate = [&] {
            const QDateTime around = rng.bounded(2) ? utc(2026, 3, 29, 1) : utc(2026, 10, 25, 1);
            return around.addSecs(qint64(rng.bounded(-3 * 86400, 3 * 86400)) / 600 * 600);
        };
        const auto anyTx = [&] {
            Transaction t =
                tx(payees.at(rng.bounded(int(payees.size()))), rng.bounded(1, 500) / 4.0,
                   static_cast<TxType>(rng.bounded(3)), anyDate(), categories.at(rng.bounded(int(categories.size()))));
            t.currency = rng.bounded(3) == 0 ? QStringLiteral("EUR") : QStringLiteral("USD");
            return t;
        };
        store->edit([&](AppData& d) {
            d.fxRates.insert(QStringLiteral("EUR"), 1.1);
            d.transactions.clear();
            for (int i = 0; i < 40; ++i)
                d.transactions.append(anyTx());
        });
        LedgerModel model(*store);
        model.setFilter(filter);
        Mirror mirror(model);

        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            const QList<Transaction>& txs = store->data().transactions;
            const auto anyId = [&] { return txs.at(rng.bounded(int(txs.size()))).id; };
            switch (txs.isEmpty() ? 0 : rng.bounded(10)) {
            case 0:
                store->add(anyTx());
                break;
            case 1:
            case 2: {
                Transaction t = txs.at(rng.bounded(int(txs.size())));
                if (rng.bounded(2))
                    t.date = rng.bounded(3) ? t.date.addSecs(qint64(rng.bounded(-7200, 7200))) : anyDate();
                if (rng.bounded(2))
                    t.category = categories.at(rng.bounded(int(categories.size())));
                if (rng.bounded(2))
                    t.amount += 1.25;
                store->update(t);
                break;
            }
            case 3:
                store->notices().deleteWithUndo({anyId(), anyId()});
                break;
            case 4:
                store->notices().undoDelete();
                break;
            case 5: {
                QSet<QUuid> ids;
                for (int k = 0; k < 6; ++k)
                    ids.insert(anyId());
                store->bulkRecategorize(ids, categories.at(rng.bounded(int(categories.size()))));
                break;
            }
            case 6:
                store->addTransactions({anyTx(), anyTx(), anyTx()});
                break;
            case 7:
                store->deleteTransactions({anyId()});
                break;
            case 8: // a change the store cannot describe
                store->edit([&](AppData& d) {
                    d.transactions[rng.bounded(int(d.transactions.size()))].note = QStringLiteral("n");
                });
                break;
            case 9:
                store->edit(DocumentChange::FxRates, [&](AppData& d) {
                    d.fxRates.insert(QStringLiteral("EUR"), 1.0 + rng.bounded(100) / 100.0);
                });
                break;
            }
            double total = 0;
            const QStringList expected = expectedRows(store->data(), filter, &total);
            ASSERT_EQ(rowsOf(model), expected);
            ASSERT_EQ(mirror.rows(), expected);
            ASSERT_EQ(model.filteredNet(), total);
            LedgerModel fresh(*store);
            fresh.setFilter(filter);
            ASSERT_EQ(model.filteredIds(), fresh.filteredIds());
            ASSERT_EQ(model.filteredCount(), fresh.filteredCount());
        }
    }
}

// Ledgers opened one after another, each under another time zone (and the first one's again), the
// same transactions kept: each puts every transaction on its day in the zone it was opened in,
// whatever an earlier ledger worked out.
TEST_F(LedgerModelTest, ALedgerOpenedUnderAnotherZonePutsTransactionsOnThatZonesDays)
{
    store->edit([&](AppData& d) {
        d.transactions.clear();
        // Around midnight UTC, where zones fourteen hours apart and UTC see three different days.
        for (int hour : {-11, -6, -1, 0, 1, 6, 11})
            d.transactions.append(tx(QStringLiteral("Alpha"), 10 + hour, TxType::Expense,
                                     utc(2026, 6, 15, 0).addSecs(qint64(hour) * 3600), QStringLiteral("Dining")));
    });
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "UTC"}) {
        SCOPED_TRACE(zone);
        ZoneScope scope(zone);
        const LedgerModel model(*store);
        double total = 0;
        EXPECT_EQ(rowsOf(model), expectedRows(store->data(), LedgerFilter{}, &total));
        EXPECT_EQ(model.filteredNet(), total);
    }
}

TEST_F(LedgerModelTest, AnExactChangeMovesOnlyTheRowsItTouched)
{
    store->edit([](AppData& d) {
        d.transactions = {tx(QStringLiteral("A"), 1, TxType::Expense, utc(2026, 3, 7)),
                          tx(QStringLiteral("B"), 2, TxType::Expense, utc(2026, 3, 5)),
                          tx(QStringLiteral("C"), 3, TxType::Expense, utc(2026, 3, 3))};
    });
    LedgerModel model(*store);
    int resets = 0;
    QList<std::pair<int, int>> inserted;
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [&](const QModelIndex&, int first, int last) {
        inserted.append({first, last});
    });

    // A new day between A and B: its header and row go in at row 2, nothing else moves.
    store->add(tx(QStringLiteral("New"), 5, TxType::Expense, utc(2026, 3, 6)));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserted, (QList<std::pair<int, int>>{{2, 3}}));
    EXPECT_EQ(model.rowCount(), 8);
}

// Edits that keep each transaction in its place, day and filter result change only the edited
// rows and the headers whose figures moved; the list keeps its selection.
TEST_F(LedgerModelTest, AnEditInPlaceChangesOnlyItsRowAndItsHeader)
{
    store->edit([](AppData& d) {
        d.transactions = {tx(QStringLiteral("A"), 1, TxType::Expense, utc(2026, 3, 7)),
                          tx(QStringLiteral("B"), 2, TxType::Expense, utc(2026, 3, 5)),
                          tx(QStringLiteral("C"), 3, TxType::Expense, utc(2026, 3, 5))};
    });
    TransactionsPage view(*store);
    LedgerModel& model = *view.model();
    const QUuid a = store->data().transactions.at(0).id;
    view.setSelection({a});
    int structural = 0;
    QList<int> changed;
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++structural; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &model, [&] { ++structural; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [&] { ++structural; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, [&] { ++structural; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         for (int r = from.row(); r <= to.row(); ++r)
                             changed.append(r);
                     });

    // Rows: 0 header 7th, 1 A, 2 header 5th, 3 B, 4 C.
    Transaction c = store->data().transactions.at(2);
    c.amount = 10;
    c.date = utc(2026, 3, 5, 6); // earlier the same day: still last
    store->update(c);
    EXPECT_EQ(structural, 0);
    EXPECT_EQ(changed, (QList<int>{4, 2}));
    EXPECT_EQ(model.index(2).data(LedgerModel::DayNetRole).toDouble(), -12.0);
    EXPECT_EQ(model.filteredNet(), -13.0);

    changed.clear();
    Transaction b = store->data().transactions.at(1);
    b.note = QStringLiteral("only the note");
    store->update(b);
    EXPECT_EQ(structural, 0);
    EXPECT_EQ(changed, QList<int>{3}) << "the day's figures did not move";
    EXPECT_TRUE(view.listView()->selectionModel()->isSelected(model.index(1)));
    EXPECT_EQ(view.listView()->selectionModel()->selectedIndexes().size(), 1);

    // Another day: the rows move, as before.
    c.date = utc(2026, 3, 9);
    store->update(c);
    EXPECT_GT(structural, 0);
    EXPECT_EQ(model.rowOf(c.id), 1);
}

TEST_F(LedgerModelTest, TheSelectionFollowsItsTransactionsThroughChanges)
{
    store->edit([](AppData& d) {
        d.transactions = {tx(QStringLiteral("A"), 1, TxType::Expense, utc(2026, 3, 5), QStringLiteral("Dining")),
                          tx(QStringLiteral("B"), 2, TxType::Expense, utc(2026, 3, 4), QStringLiteral("Dining"))};
    });
    TransactionsPage view(*store);
    const QUuid a = store->data().transactions.at(0).id;
    const QUuid b = store->data().transactions.at(1).id;
    view.setSelection({a, b});
    LedgerFilter dining;
    dining.category = QStringLiteral("Dining");
    view.setFilter(dining);

    // A newer row above both, then one of them recategorised out of the filter.
    store->add(tx(QStringLiteral("Newest"), 3, TxType::Expense, utc(2026, 3, 6), QStringLiteral("Dining")));
    store->bulkRecategorize({b}, QStringLiteral("Travel"));
    EXPECT_EQ(view.selection(), (QSet<QUuid>{a, b})) << "a row hidden by the filter stays selected";
    QItemSelectionModel* selection = view.listView()->selectionModel();
    EXPECT_TRUE(selection->isSelected(view.model()->index(view.model()->rowOf(a))));
    EXPECT_EQ(selection->selectedIndexes().size(), 1);

    view.setFilter(LedgerFilter{});
    EXPECT_TRUE(selection->isSelected(view.model()->index(view.model()->rowOf(b))));
    EXPECT_EQ(selection->selectedIndexes().size(), 2);
}
