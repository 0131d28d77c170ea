#include "LedgerRows.h"
#include "ScopedZone.h"
#include "TestStore.h"

#include "core/finance/LedgerDays.h"
#include "core/model/ExactSum.h"
#include "gui/transactions/ChangeWalk.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/LedgerRebuild.h"
#include "gui/transactions/LedgerVocabulary.h"
#include "gui/transactions/TransactionsPage.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QMap>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

namespace {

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
// stored order inside a day, a day's net summed in row order and the total exactly.
QStringList expectedRows(const AppData& data, const LedgerFilter& filter, double* total)
{
    QMap<qint64, QList<qsizetype>> byDay;
    for (qsizetype i = 0; i < data.transactions.size(); ++i) {
        if (ledger::passes(data.transactions.at(i), filter))
            byDay[data.transactions.at(i).date.toLocalTime().date().toJulianDay()].append(i);
    }
    QStringList out;
    ExactSum exact;
    for (auto it = byDay.cend(); it != byDay.cbegin();) {
        --it;
        double net = 0;
        for (qsizetype i : it.value()) {
            const double value = ledger::netValue(data, data.transactions.at(i));
            net += value;
            exact.add(value);
        }
        out.append(QStringLiteral("day %1 %2").arg(it.key()).arg(net, 0, 'g', 17));
        for (qsizetype i : it.value())
            out.append(QStringLiteral("tx ") + data.transactions.at(i).id.toString());
    }
    *total = exact.value();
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
    test::ScopedZone scope("Europe/Berlin");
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
        store->edit(DocumentChange::Transactions | DocumentChange::FxRates, [&](AppData& d) {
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
            const TransactionList& txs = store->data().transactions;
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
                store->edit(DocumentChange::Transactions, [&](AppData& d) {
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
            ASSERT_EQ(test::ledgerIds(model), test::ledgerIds(fresh));
            ASSERT_EQ(model.filteredCount(), fresh.filteredCount());
        }
    }
}

// Ledgers opened one after another, each under another time zone (and the first one's again), the
// same transactions kept: each puts every transaction on its day in the zone it was opened in,
// whatever an earlier ledger worked out.
TEST_F(LedgerModelTest, ALedgerOpenedUnderAnotherZonePutsTransactionsOnThatZonesDays)
{
    store->edit(DocumentChange::Transactions, [&](AppData& d) {
        d.transactions.clear();
        // Around midnight UTC, where zones fourteen hours apart and UTC see three different days.
        for (int hour : {-11, -6, -1, 0, 1, 6, 11})
            d.transactions.append(tx(QStringLiteral("Alpha"), 10 + hour, TxType::Expense,
                                     utc(2026, 6, 15, 0).addSecs(qint64(hour) * 3600), QStringLiteral("Dining")));
    });
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "UTC"}) {
        SCOPED_TRACE(zone);
        test::ScopedZone scope(zone);
        const LedgerModel model(*store);
        double total = 0;
        EXPECT_EQ(rowsOf(model), expectedRows(store->data(), LedgerFilter{}, &total));
        EXPECT_EQ(model.filteredNet(), total);
    }
}

TEST_F(LedgerModelTest, AnExactChangeMovesOnlyTheRowsItTouched)
{
    store->edit(DocumentChange::Transactions, [](AppData& d) {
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
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions = {tx(QStringLiteral("A"), 1, TxType::Expense, utc(2026, 3, 7)),
                          tx(QStringLiteral("B"), 2, TxType::Expense, utc(2026, 3, 5)),
                          tx(QStringLiteral("C"), 3, TxType::Expense, utc(2026, 3, 5))};
    });
    TransactionsPage view(*store);
    LedgerModel& model = *test::ledgerModel(view);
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
    EXPECT_TRUE(test::ledgerList(view)->selectionModel()->isSelected(model.index(1)));
    EXPECT_EQ(test::ledgerList(view)->selectionModel()->selectedIndexes().size(), 1);

    // Another day: the rows move, as before.
    c.date = utc(2026, 3, 9);
    store->update(c);
    EXPECT_GT(structural, 0);
    EXPECT_EQ(test::ledgerRowOf(model, c.id), 1);
}

// The rows' nets come from the base currency and the rates: a change of another setting (a key
// moved in from the secret store, a name) works no row out again and tells the views of none,
// while a change of a rate or of the base currency gives every row its new net.
TEST_F(LedgerModelTest, OnlyARateOrTheBaseCurrencyWorksTheNetsOutAgain)
{
    store->edit(DocumentChange::Transactions | DocumentChange::FxRates, [](AppData& d) {
        Transaction euros = tx(QStringLiteral("A"), 10, TxType::Expense, utc(2026, 3, 7));
        euros.currency = QStringLiteral("EUR");
        d.transactions = {euros, tx(QStringLiteral("B"), 2, TxType::Expense, utc(2026, 3, 5))};
        d.fxRates.insert(QStringLiteral("EUR"), 1.5);
    });
    LedgerModel model(*store);
    ASSERT_EQ(model.filteredNet(), -17.0);
    struct Case
    {
        const char* what;
        DocumentChange::Parts parts;
        std::function<void(AppData&)> edit;
        bool rowsTold;
        double net;
    };
    const Case cases[] = {
        {"a key", DocumentChange::Settings, [](AppData& d) { d.settings.apiKey = QStringLiteral("sk-1"); }, false,
         -17.0},
        {"a name", DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Me"); }, false,
         -17.0},
        {"the rates, unchanged", DocumentChange::FxRates, [](AppData&) {}, false, -17.0},
        {"a rate", DocumentChange::FxRates, [](AppData& d) { d.fxRates.insert(QStringLiteral("EUR"), 2.0); }, true,
         -22.0},
        {"the base currency", DocumentChange::Settings,
         [](AppData& d) { d.settings.baseCurrency = QStringLiteral("EUR"); }, true, -12.0},
    };
    for (const Case& c : cases) {
        int told = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &model, &QAbstractItemModel::dataChanged, &model,
            [&](const QModelIndex& from, const QModelIndex& to) { told += to.row() - from.row() + 1; });
        store->edit(c.parts, c.edit);
        QObject::disconnect(counting);
        EXPECT_EQ(told > 0, c.rowsTold) << c.what;
        EXPECT_EQ(model.filteredNet(), c.net) << c.what;
    }
}

TEST_F(LedgerModelTest, TheSelectionFollowsItsTransactionsThroughChanges)
{
    store->edit(DocumentChange::Transactions, [](AppData& d) {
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
    EXPECT_EQ(test::ledgerSelection(view), (QSet<QUuid>{a, b})) << "a row hidden by the filter stays selected";
    QItemSelectionModel* selection = test::ledgerList(view)->selectionModel();
    EXPECT_TRUE(selection->isSelected(test::ledgerModel(view)->index(test::ledgerRowOf(view, a))));
    EXPECT_EQ(selection->selectedIndexes().size(), 1);

    view.setFilter(LedgerFilter{});
    EXPECT_TRUE(selection->isSelected(test::ledgerModel(view)->index(test::ledgerRowOf(view, b))));
    EXPECT_EQ(selection->selectedIndexes().size(), 2);
}

// A long ledger and a table of edits at its top, deep inside and at its end: after each one the
// rows (and the row signals that led there) equal a new ledger's, and the categories and tags
// followed from the change equal the ones counted from every transaction, also after a reload and a
// change read back from the data file.
TEST_F(LedgerModelTest, RowsAndPickersFollowedFromChangesEqualTheFullWorkForATableOfEdits)
{
    const QStringList categories{QStringLiteral("Dining"), QStringLiteral("Groceries"), QStringLiteral("Salary")};
    store->edit(DocumentChange::Transactions, [&](AppData& d) {
        d.transactions.clear();
        for (int i = 0; i < 300; ++i) {
            Transaction t = tx(QStringLiteral("P%1").arg(i), 1 + i % 17, static_cast<TxType>(i % 3),
                               utc(2026, 6, 30).addSecs(-qint64(i) * 7 * 3600), categories.at(i % 3));
            if (i % 5 == 0)
                t.tags = {QStringLiteral("t%1").arg(i % 4)};
            d.transactions.append(t);
        }
    });
    const auto at = [&](qsizetype i) { return store->data().transactions.at(i); };
    const auto newTx = [&](const QDateTime& date, const QString& category, const QString& tag) {
        Transaction t = tx(QStringLiteral("New"), 4.5, TxType::Expense, date, category);
        if (!tag.isEmpty())
            t.tags = {tag};
        return t;
    };
    const auto moved = [&](qsizetype i, const QDateTime& date) {
        Transaction t = at(i);
        t.date = date;
        return t;
    };
    const auto recategorised = [&](qsizetype i, const QString& category) {
        Transaction t = at(i);
        t.category = category;
        t.tags = {QStringLiteral("edited")};
        return t;
    };
    struct Edit
    {
        const char* what;
        std::function<void()> run;
    };
    const QList<Edit> edits{
        {"add at the top", [&] { store->add(newTx(utc(2026, 7, 2), QStringLiteral("Kites"), QStringLiteral("new"))); }},
        {"add to the top day", [&] { store->add(newTx(at(0).date.addSecs(-60), QStringLiteral("Dining"), {})); }},
        {"add deep inside", [&] { store->add(newTx(at(150).date.addSecs(1), QStringLiteral("Zoo"), {})); }},
        {"add at the end", [&] { store->add(newTx(utc(2025, 1, 1), QStringLiteral("Old"), QStringLiteral("old"))); }},
        {"delete the top one", [&] { store->notices().deleteWithUndo({at(0).id}); }},
        {"undo", [&] { store->notices().undoDelete(); }},
        {"delete near the top", [&] { store->notices().deleteWithUndo({at(3).id}); }},
        {"undo again", [&] { store->notices().undoDelete(); }},
        {"delete far apart",
         [&] {
             store->deleteTransactions({at(2).id, at(120).id, at(250).id});
         }},
        {"delete the last", [&] { store->deleteTransactions({store->data().transactions.constLast().id}); }},
        {"edit in place", [&] { store->update(recategorised(5, QStringLiteral("Groceries"))); }},
        {"edit out of its day", [&] { store->update(moved(7, at(7).date.addDays(-3))); }},
        {"edit to the top", [&] { store->update(moved(200, utc(2026, 7, 5))); }},
        {"recategorise many",
         [&] {
             store->bulkRecategorize({at(1).id, at(40).id, at(90).id}, QStringLiteral("Rent"));
         }},
        {"add a batch",
         [&] {
             store->addTransactions({newTx(utc(2026, 7, 9), QStringLiteral("A"), {}),
                                     newTx(at(60).date, QStringLiteral("B"), QStringLiteral("b")),
                                     newTx(utc(2024, 2, 2), QStringLiteral("C"), {})});
         }},
        {"reload",
         [&] {
             AppData d = store->data();
             d.transactions = QList<Transaction>(d.transactions.cbegin(), d.transactions.cend());
             store->setData(d);
         }},
        {"a change read back from the data file",
         [&] {
             store->editTracked([&](AppData& d) -> std::optional<DocumentChange> {
                 const AppData before = d;
                 d.transactions.removeAt(10);
                 d.transactions[100].category = QStringLiteral("Merged");
                 d.transactions.insert(0, newTx(utc(2026, 7, 20), QStringLiteral("Disk"), QStringLiteral("disk")));
                 return DocumentChange::between(before, d);
             });
         }},
        {"delete the newest two",
         [&] {
             store->deleteTransactions({at(0).id, at(1).id});
         }},
        {"delete every one",
         [&] {
             QSet<QUuid> all;
             for (const Transaction& t : store->data().transactions)
                 all.insert(t.id);
             store->notices().deleteWithUndo(all);
         }},
        {"undo of every one", [&] { store->notices().undoDelete(); }},
    };

    // Laid out at once, and on a worker as a large ledger is (each step read once the worker is done).
    const auto restore = qScopeGuard([] { LedgerModel::setInlineRowsForTesting(-1); });
    for (const bool onWorker : {false, true})
        for (const LedgerFilter& filter : {LedgerFilter{}, [] {
                                               LedgerFilter f;
                                               f.category = QStringLiteral("Dining");
                                               return f;
                                           }()}) {
            SCOPED_TRACE(onWorker ? "on a worker" : "at once");
            LedgerModel::setInlineRowsForTesting(onWorker ? 0 : -1);
            const auto built = [](const LedgerModel& m) { return test::waitUntil([&] { return !m.isBuilding(); }); };
            LedgerModel model(*store);
            model.setFilter(filter);
            ASSERT_TRUE(built(model));
            Mirror mirror(model);
            LedgerVocabulary vocabulary;
            vocabulary.reset(store->data().transactions);
            quint64 vocabularyRevision = store->revision();
            for (const Edit& edit : edits) {
                SCOPED_TRACE(edit.what);
                edit.run();
                ASSERT_TRUE(built(model));
                const DocumentChange& change = store->lastChange();
                if (change.fromRevision() != vocabularyRevision ||
                    !vocabulary.apply(change, store->data().transactions))
                    vocabulary.reset(store->data().transactions);
                vocabularyRevision = store->revision();
                ASSERT_EQ(vocabulary.categories(store->data()), ledger::allCategories(store->data()));
                ASSERT_EQ(vocabulary.tags(), ledger::allTags(store->data()));
                ASSERT_EQ(model.vocabulary().categories(store->data()), ledger::allCategories(store->data()));
                ASSERT_EQ(model.vocabulary().tags(), ledger::allTags(store->data()));

                double total = 0;
                const QStringList expected = expectedRows(store->data(), filter, &total);
                LedgerModel fresh(*store);
                fresh.setFilter(filter);
                ASSERT_TRUE(built(fresh));
                ASSERT_EQ(rowsOf(model), expected);
                ASSERT_EQ(rowsOf(fresh), expected);
                ASSERT_EQ(mirror.rows(), expected);
                ASSERT_EQ(model.filteredNet(), total);
                ASSERT_EQ(model.filteredNet(), fresh.filteredNet());
                ASSERT_EQ(model.filteredCount(), fresh.filteredCount());
                ASSERT_EQ(test::ledgerIds(model), test::ledgerIds(fresh));
            }
        }
}

// Changes naming thousands of transactions (every row deleted, its undo, a large selection
// re-categorised, a file's rows imported) lay the rows out anew rather than follow each one, at
// once or on a worker, and a selection of a thousand re-categorised changes its rows in place: the rows equal the ones
// worked out from scratch and a model built fresh, the row signals turn the old rows into the new, and the undo brings
// back the same document.
TEST_F(LedgerModelTest, ChangesOfThousandsOfRowsEqualAFreshLayout)
{
    const auto make = [](int i, const QString& payee) {
        return tx(payee + QString::number(i), 1 + i % 23, static_cast<TxType>(i % 3),
                  utc(2026, 6, 30).addSecs(-qint64(i) * 5 * 3600),
                  i % 2 ? QStringLiteral("Dining") : QStringLiteral("Rent"));
    };
    const int count = int(LedgerModel::kFollowedIds) + 900;
    store->edit(DocumentChange::Transactions, [&](AppData& d) {
        d.transactions.clear();
        for (int i = 0; i < count; ++i)
            d.transactions.append(make(i, QStringLiteral("P")));
    });
    const TransactionList original = store->data().transactions;
    const auto ids = [&](qsizetype from, qsizetype to) {
        QSet<QUuid> out;
        for (qsizetype i = from; i < to; ++i)
            out.insert(store->data().transactions.at(i).id);
        return out;
    };
    struct Edit
    {
        const char* what;
        std::function<void()> run;
    };
    const QList<Edit> edits{
        {"every row deleted", [&] { store->notices().deleteWithUndo(ids(0, count)); }},
        {"its undo",
         [&] {
             store->notices().undoDelete();
             ASSERT_EQ(store->data().transactions, original);
         }},
        {"about 1,100 rows re-categorised in place",
         [&] { store->bulkRecategorize(ids(40, 1140), QStringLiteral("Groceries")); }},
        {"most rows re-categorised", [&] { store->bulkRecategorize(ids(100, count), QStringLiteral("Travel")); }},
        {"a file's rows imported",
         [&] {
             QList<Transaction> rows;
             for (int i = 0; i < int(LedgerModel::kFollowedIds) + 10; ++i)
                 rows.append(make(i * 3 + 1, QStringLiteral("Imported")));
             store->addTransactions(rows);
         }},
    };
    const auto restore = qScopeGuard([] { LedgerModel::setInlineRowsForTesting(-1); });
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "on a worker" : "at once");
        LedgerModel::setInlineRowsForTesting(onWorker ? 0 : -1);
        const auto built = [](const LedgerModel& m) { return test::waitUntil([&] { return !m.isBuilding(); }); };
        store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = original; });
        LedgerModel model(*store);
        ASSERT_TRUE(built(model));
        Mirror mirror(model);
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.what);
            edit.run();
            ASSERT_TRUE(built(model));
            double total = 0;
            const QStringList expected = expectedRows(store->data(), LedgerFilter{}, &total);
            LedgerModel fresh(*store);
            ASSERT_TRUE(built(fresh));
            ASSERT_EQ(rowsOf(model), expected);
            ASSERT_EQ(mirror.rows(), expected);
            ASSERT_EQ(rowsOf(fresh), expected);
            ASSERT_EQ(model.filteredNet(), total);
            ASSERT_EQ(model.vocabulary().categories(store->data()), ledger::allCategories(store->data()));
            ASSERT_EQ(model.vocabulary().tags(), ledger::allTags(store->data()));
        }
    }
}

// A change at the top of a long list is paired by reading the top only: what follows the last
// named transaction pairs one to one.
TEST_F(LedgerModelTest, AChangeAtTheTopIsPairedWithoutReadingTheRest)
{
    QList<Transaction> before;
    for (int i = 0; i < 1000; ++i)
        before.append(tx(QStringLiteral("P"), 1, TxType::Expense, utc(2026, 6, 1).addSecs(-qint64(i) * 3600)));
    QList<Transaction> after = before;
    const Transaction arrival = tx(QStringLiteral("New"), 2, TxType::Expense, utc(2026, 6, 2));
    after.insert(0, arrival);
    after.removeAt(3); // before.at(2)
    qsizetype reads = 0;
    const auto oldId = [&](qsizetype i) {
        ++reads;
        return before.at(i).id;
    };
    const auto steps = ChangeWalk::walk(DocumentChange::transactions({arrival.id}, {before.at(2).id}, {}),
                                        before.size(), oldId, after);
    ASSERT_TRUE(steps.has_value());
    ASSERT_EQ(steps->size(), 2);
    EXPECT_EQ(steps->at(0).to, 0);
    EXPECT_EQ(steps->at(0).from, -1);
    EXPECT_EQ(steps->at(1).from, 2);
    EXPECT_EQ(steps->at(1).to, -1);
    EXPECT_LT(reads, 20);

    // The same lists with an id named in two sets: the walk goes to the end.
    reads = 0;
    const auto full = ChangeWalk::walk(DocumentChange::transactions({arrival.id}, {before.at(2).id, arrival.id}, {}),
                                       before.size(), oldId, after);
    ASSERT_TRUE(full.has_value());
    EXPECT_GE(reads, before.size());
}

// A change the store says where it began (one deleted, added or edited deep in a long list) is
// paired by reading around it only, whatever lies above it.
TEST_F(LedgerModelTest, AChangeDeepInTheListIsPairedFromWhereItBegan)
{
    QList<Transaction> before;
    for (int i = 0; i < 1000; ++i)
        before.append(tx(QStringLiteral("P"), 1, TxType::Expense, utc(2026, 6, 1).addSecs(-qint64(i) * 3600)));
    qsizetype reads = 0;
    const auto oldId = [&](qsizetype i) {
        ++reads;
        return before.at(i).id;
    };
    struct Case
    {
        const char* what;
        std::function<DocumentChange(QList<Transaction>&)> change;
    };
    const QList<Case> cases = {
        {"one deleted",
         [&](QList<Transaction>& after) {
             after.removeAt(600);
             return DocumentChange::transactions({}, {before.at(600).id}, {});
         }},
        {"one added",
         [&](QList<Transaction>& after) {
             const Transaction arrival = tx(QStringLiteral("New"), 2, TxType::Expense, after.at(600).date.addSecs(60));
             after.insert(600, arrival);
             return DocumentChange::transactions({arrival.id}, {}, {});
         }},
        {"one moved up",
         [&](QList<Transaction>& after) {
             Transaction moved = after.takeAt(700);
             moved.date = after.at(600).date.addSecs(60);
             after.insert(600, moved);
             return DocumentChange::transactions({}, {}, {moved.id});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<Transaction> after = before;
        DocumentChange change = c.change(after);
        change.setTransactionsKeptAbove(600);
        reads = 0;
        const auto steps = ChangeWalk::walk(change, before.size(), oldId, after);
        ASSERT_TRUE(steps.has_value());
        ASSERT_FALSE(steps->isEmpty());
        EXPECT_EQ(steps->constFirst().oldAt, 600);
        EXPECT_LT(reads, 250);
    }
}

// A ledger laid out anew (on a worker, after a bulk change or at start-up) takes the next
// transaction at the top in place: an entry or row deep in the ledger stays where it lies in memory
// (the first add after a layout must not move them all on the GUI thread).
TEST(LedgerRebuild, ALaidOutLedgerTakesATransactionAtTheTopWithoutMovingItsRows)
{
    AppData doc;
    for (int i = 0; i < 5000; ++i) {
        Transaction t = test::tx(QStringLiteral("Shop %1").arg(i), 1 + i % 40);
        t.id = QUuid::createUuid();
        t.date = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC).addSecs(-3600 * qint64(i));
        doc.transactions.append(t);
    }
    LedgerDays days;
    LedgerRebuilt built = rebuildLedger(doc, LedgerFilter{}, false, days, {});
    ASSERT_EQ(built.table.info.size(), 5000);
    ASSERT_GT(built.table.rows.size(), 5000);
    const qsizetype deepRow = built.table.rows.size() / 2;
    const LedgerTxInfo* info = &std::as_const(built.table.info).at(2500);
    built.table.info.insert(0, LedgerTxInfo{});
    EXPECT_EQ(&std::as_const(built.table.info).at(2501), info) << "the entries moved";
    const void* rows = built.table.rows.placeOf(deepRow);
    built.table.rows.insert(0, LedgerRow{});
    EXPECT_EQ(built.table.rows.placeOf(deepRow + 1), rows) << "the rows moved";
}
