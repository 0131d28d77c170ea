// The bulk bar's re-categorise of a selection, made while another device deleted some of the
// selected transactions in the data file: the save that merges the two keeps them deleted.
#include "ChildByName.h"
#include "LedgerRows.h"
#include "MenuDriving.h"
#include "TestStore.h"

#include "core/model/Clock.h"
#include "core/model/DataFile.h"
#include "core/store/FileOps.h"
#include "core/store/SaveQueue.h"
#include "gui/transactions/BulkBar.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionsPage.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QLockFile>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;
using namespace kv::test;

namespace {

// Transactions in the ledger; the deletions below reach index 2000, so this must stay above that.
constexpr int kBulkLedgerSize = 3000;

// Gives an empty AppData when the file will not open or decode, so a failed read shows up as a
// wrong transaction count rather than a crash.
AppData readDataFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return AppData();
    auto decoded = DataFile::decode(f.readAll());
    return decoded ? decoded.value().data : AppData();
}

bool holdsTransaction(const AppData& d, const QUuid& id)
{
    return std::any_of(d.transactions.cbegin(), d.transactions.cend(),
                       [&](const Transaction& t) { return t.id == id; });
}

class LedgerBulkMerge : public ::testing::Test
{
protected:
    // Fixed at 15:00, after every seeded transaction, which start at 12:00 and go back one hour
    // each.
    ScopedClock clock{utc(2026, 6, 10, 15)};
    TempStore store;

    // A click on the row of `id` as the pointer makes it, with `modifiers` held.
    void clickRow(TransactionsPage& view, const QUuid& id, Qt::KeyboardModifiers modifiers = {})
    {
        QListView* list = ledgerList(view);
        const QModelIndex index = ledgerModel(view)->index(ledgerRowOf(view, id));
        ASSERT_TRUE(index.isValid());
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(index).center());
    }

    // Polls until no save is running, none is scheduled and nothing is unsaved.
    bool saved()
    {
        return waitUntil([&] {
            return !store->saves().isSaving() && !store->saves().hasUnsavedChanges() && !store->saves().isScheduled();
        });
    }
};

} // namespace

TEST_F(LedgerBulkMerge, ARecategoriseBringsBackNoneOfTheSelectionDeletedElsewhere)
{
    // Amounts run 5 to 54 (i % 50) and all start as Dining, so after the edit only the selected
    // rows may differ.
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        for (int i = 0; i < kBulkLedgerSize; ++i)
            d.transactions.append(tx(QStringLiteral("Shop %1").arg(i), 5 + i % 50, TxType::Expense,
                                     utc(2026, 6, 10, 12).addSecs(-3600LL * i), QStringLiteral("Dining")));
    });
    // Saving first puts all 3000 rows on disk before the other device's edit changes that file.
    store->saves().saveNow();
    ASSERT_TRUE(saved());
    const QString file = store->saves().dataFilePath();

    TransactionsPage view(*store);
    view.resize(1000, 700);
    ASSERT_TRUE(showActive(&view));
    const TransactionList all = store->data().transactions;
    clickRow(view, all.at(0).id);
    // A shift-click from row 0 to row 11 selects the twelve rows between them in ledger order.
    clickRow(view, all.at(11).id, Qt::ShiftModifier);
    const QSet<QUuid> selected = ledgerSelection(view);
    ASSERT_EQ(selected.size(), 12);

    // Meanwhile another device deletes three of the selected rows and one other.
    const QSet<QUuid> deleted = {all.at(0).id, all.at(5).id, all.at(11).id, all.at(2000).id};
    {
        // Takes the lock beside the data file, waiting up to 5000 ms, so this write does not
        // overlap the app's own save.
        QLockFile lock(QFileInfo(file).absolutePath() + QStringLiteral("/data.json.lock"));
        ASSERT_TRUE(lock.tryLock(5000));
        AppData elsewhere = readDataFile(file);
        elsewhere.transactions.removeIf([&](const Transaction& t) { return deleted.contains(t.id); });
        // 3000 - 4 = 2996 rows are left on disk.
        ASSERT_EQ(elsewhere.transactions.size(), kBulkLedgerSize - deleted.size());
        ASSERT_TRUE(fileops::writeAtomically(file, DataFile::encode(elsewhere).value()).ok());
    }

    // The bar's picker, chosen from the keyboard: the first category after its placeholder.
    auto* picker = child<QComboBox>(child<BulkBar>(view, "bulkBar"), "bulkRecategorize");
    ASSERT_TRUE(waitUntil([&] { return picker->isVisible(); })) << "the bulk bar did not come";
    // Item 0 is the placeholder; the chosen category must differ from Dining, or the check below
    // could not tell edited rows from others.
    const QString category = picker->itemText(1);
    ASSERT_NE(category, QStringLiteral("Dining"));
    picker->setFocus(Qt::TabFocusReason);
    // Down moves the picker from its placeholder to item 1, which re-categorises the selection as
    // one change naming exactly the twelve ids.
    keyClick(picker, Qt::Key_Down);
    ASSERT_EQ(store->lastChange().changedTransactions(), selected);

    store->saves().saveNow();
    ASSERT_TRUE(saved());
    // The file and the in-memory data both hold 2996 rows: the nine surviving selected rows carry
    // the new category and every other row stays Dining.
    for (const AppData& d : {readDataFile(file), store->data()}) {
        EXPECT_EQ(d.transactions.size(), kBulkLedgerSize - deleted.size());
        for (const QUuid& id : deleted)
            EXPECT_FALSE(holdsTransaction(d, id)) << "a transaction deleted elsewhere came back";
        for (const Transaction& t : d.transactions)
            EXPECT_EQ(t.category, selected.contains(t.id) ? category : QStringLiteral("Dining"));
    }
    EXPECT_EQ(ledgerIds(*ledgerModel(view)).size(), kBulkLedgerSize - deleted.size()) << "the ledger shows them";
}
