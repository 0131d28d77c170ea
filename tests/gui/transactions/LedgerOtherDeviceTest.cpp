// Another device's 1,000 changes spread over years of the ledger, brought in by each road the
// program takes in another program's writes: the ledger's rows, its categories and tags and the
// figures then say exactly what ones built afresh over the same document say, and the figures of
// those years are summed on a worker while the pages that redraw after the change sum none of
// them on the GUI thread.
#include "StoreTestSupport.h"
#include "TestStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/model/DataFile.h"
#include "core/store/FileOps.h"
#include "core/store/SaveQueue.h"
#include "core/store/SyncFolderService.h"
#include "core/store/TransactionOrder.h"
#include "gui/transactions/LedgerModel.h"

#include <QFile>
#include <QLockFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kNow = utc(2026, 6, 10, 15);
constexpr int kLedgerSize = 12000;
constexpr int kChangedElsewhere = 1000;

AppData fourYearsOfLedger()
{
    static const QStringList categories{QStringLiteral("Groceries"), QStringLiteral("Rent"), QStringLiteral("Fun"),
                                        QStringLiteral("Travel")};
    static const QStringList payees{QStringLiteral("Streamly"), QStringLiteral("Corner shop"), QStringLiteral("Gym"),
                                    QStringLiteral("Landlord")};
    QRandomGenerator g(11);
    AppData d;
    Account wallet;
    wallet.name = QStringLiteral("Cash");
    wallet.openingBalance = 900;
    d.accounts = {wallet};
    for (int i = 0; i < kLedgerSize; ++i) {
        Transaction t = tx(payees.at(i % 4), i % 4 == 0 ? 9.99 : double(g.bounded(1, 40000)) / 100,
                           g.bounded(5) == 0 ? TxType::Income : TxType::Expense,
                           kNow.addSecs(-qint64(g.bounded(4 * 365 * 24)) * 3600), categories.at(g.bounded(4)));
        t.accountID = wallet.id;
        if (i % 9 == 0)
            t.tags = {QStringLiteral("work")};
        d.transactions.append(t);
    }
    d.fxRates.insert(QStringLiteral("USD"), 1);
    txorder::sort(d.transactions); // newest first, as the store keeps a ledger it read
    return d;
}

// The other device's save: 1,000 transactions spread over the ledger edited (a category and a tag
// nobody used yet, another amount), three added and three deleted.
void changeAsAnotherDevice(AppData& disk)
{
    const qsizetype n = disk.transactions.size();
    for (int k = 0; k < kChangedElsewhere; ++k) {
        Transaction& t = disk.transactions[(n / kChangedElsewhere) * k + 5];
        t.category = k % 2 ? QStringLiteral("Set elsewhere") : t.category;
        t.tags = {QStringLiteral("elsewhere")};
        t.amount += 1.25;
        t.note = QStringLiteral("changed on the other device");
    }
    for (int k = 0; k < 3; ++k)
        disk.transactions.removeAt((n / 3) * k + 1);
    for (int k = 0; k < 3; ++k) {
        Transaction t = tx(QStringLiteral("Elsewhere %1").arg(k), 20 + k, TxType::Expense, kNow.addDays(-200 * k - 3),
                           QStringLiteral("Set elsewhere"));
        t.accountID = disk.accounts.at(0).id;
        disk.transactions.append(t);
    }
}

enum class Road
{
    ReloadFromSync,
    SaveMergingAnotherDevice,
    QuorbMcpWriteMergedBySave,
};

const char* nameOf(Road road)
{
    switch (road) {
    case Road::ReloadFromSync:
        return "reload from sync";
    case Road::SaveMergingAnotherDevice:
        return "a save merging another device's file";
    case Road::QuorbMcpWriteMergedBySave:
        return "a QuorbMCP write under the lock, merged by the next save";
    }
    return "";
}

// What the rows show, row by row: the header or the transaction, its day and the day's net.
QList<QVariantList> shownRows(const LedgerModel& model)
{
    QList<QVariantList> out;
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex i = model.index(r);
        out.append({model.isHeader(r), model.idAt(r), i.data(LedgerModel::DayRole), i.data(LedgerModel::DayNetRole)});
    }
    return out;
}

struct FiguresRead
{
    QList<double> balances;
    QList<MonthlyHistoryEntry> months;
    QList<CategoryTotal> categories;
    QList<reports::DetectedSub> subscriptions;

    bool operator==(const FiguresRead&) const = default;
};

FiguresRead figuresRead(LedgerFigures& figures)
{
    return FiguresRead{figures.currentBalances(), figures.monthlyHistory(60, kNow),
                       figures.spendByCategory(kNow.addYears(-5), kNow), figures.detectSubscriptions()};
}

bool laidOut(const LedgerModel& model)
{
    return !model.isBuilding() && model.hasRows();
}

class LedgerOtherDevice : public ::testing::TestWithParam<Road>
{
protected:
    ScopedClock clock{kNow};
    TempStore store;
};

} // namespace

TEST_P(LedgerOtherDevice, RowsVocabularyAndFiguresEqualOnesBuiltAfresh)
{
    const Road road = GetParam();
    store->setData(fourYearsOfLedger());
    store->saves().saveNow();
    ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving() && !store->saves().hasUnsavedChanges(); }));
    const QString file = store->saves().dataFilePath();
    ASSERT_TRUE(store->transactionsInOrder());

    LedgerModel kept(*store);
    LedgerFigures keptFigures(*store);
    keptFigures.sumInBackground();
    ASSERT_TRUE(waitUntil([&] { return laidOut(kept) && !keptFigures.isRebuilding(); }));
    (void)figuresRead(keptFigures);

    // A page redrawing after each change reads the figures at once, as the Quick Add form's net
    // worth and a kept Reports page do: what it sums there is summed on the GUI thread.
    int summedOnThisThread = 0;
    QObject::connect(store.operator->(), &AppStore::documentChanged, &keptFigures, [&](const DocumentChange& change) {
        if (change.changedTransactions().size() < kChangedElsewhere)
            return; // the Quick Add here: its one month is summed as after any addition
        const int before = keptFigures.monthsComputed();
        (void)keptFigures.currentBalances();
        (void)keptFigures.detectSubscriptions();
        summedOnThisThread += keptFigures.monthsComputed() - before;
    });

    AppData disk = decodeFile(file);
    changeAsAnotherDevice(disk);
    switch (road) {
    case Road::ReloadFromSync: {
        writeFile(file, DataFile::encode(disk).value());
        bool done = false;
        QObject::connect(&store->syncFolder(), &SyncFolderService::operationFinished, [&] { done = true; });
        store->syncFolder().reloadFromDisk();
        ASSERT_TRUE(waitUntil([&] { return done; }));
        break;
    }
    case Road::SaveMergingAnotherDevice:
    case Road::QuorbMcpWriteMergedBySave: {
        if (road == Road::QuorbMcpWriteMergedBySave) {
            QLockFile lock(file + QStringLiteral(".lock"));
            ASSERT_TRUE(lock.tryLock(5000));
            ASSERT_TRUE(fileops::writeAtomically(file, DataFile::encode(disk).value()).ok());
        } else {
            writeFile(file, DataFile::encode(disk).value());
        }
        // A Quick Add here, whose save merges the file.
        Transaction here = tx(QStringLiteral("Kiosk"), 4.1, TxType::Expense, kNow.addSecs(-60));
        here.accountID = store->data().accounts.at(0).id;
        store->add(here);
        store->saves().saveNow();
        break;
    }
    }
    ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving() && !store->syncFolder().busy(); }));
    ASSERT_TRUE(waitUntil([&] { return laidOut(kept) && !keptFigures.isRebuilding(); }));
    ASSERT_EQ(store->data().transactions.size(),
              kLedgerSize + (road == Road::ReloadFromSync ? 0 : 1)); // three came, three went
    // Named one by one, as each road names another program's changes.
    ASSERT_TRUE(store->lastChange().transactionsExact());
    EXPECT_GE(store->lastChange().changedTransactions().size(), kChangedElsewhere);

    // Nothing of those years was summed for the pages' reads: the worker summed them, and its
    // months are the ones read now.
    EXPECT_EQ(summedOnThisThread, 0);
    const int afterWorker = keptFigures.monthsComputed();
    (void)keptFigures.currentBalances();
    EXPECT_EQ(keptFigures.monthsComputed(), afterWorker);

    LedgerModel fresh(*store);
    LedgerFigures freshFigures(*store);
    ASSERT_TRUE(waitUntil([&] { return laidOut(fresh); }));
    EXPECT_EQ(shownRows(kept), shownRows(fresh));
    EXPECT_EQ(kept.filteredNet(), fresh.filteredNet());
    EXPECT_EQ(kept.filteredCount(), fresh.filteredCount());
    EXPECT_EQ(kept.vocabulary().categories(store->data()), fresh.vocabulary().categories(store->data()));
    EXPECT_EQ(kept.vocabulary().tags(), fresh.vocabulary().tags());
    EXPECT_TRUE(kept.vocabulary().tags().contains(QStringLiteral("elsewhere")));
    EXPECT_TRUE(figuresRead(keptFigures) == figuresRead(freshFigures));
}

INSTANTIATE_TEST_SUITE_P(Roads, LedgerOtherDevice,
                         ::testing::Values(Road::ReloadFromSync, Road::SaveMergingAnotherDevice,
                                           Road::QuorbMcpWriteMergedBySave),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             std::string name = nameOf(info.param);
                             std::string out;
                             bool up = true;
                             for (char c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     up = true;
                                     continue;
                                 }
                                 out += up ? char(std::toupper(static_cast<unsigned char>(c))) : c;
                                 up = false;
                             }
                             return out;
                         });
