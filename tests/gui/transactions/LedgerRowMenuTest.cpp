// A ledger row's menu left open while the transaction goes (another window, a sync): its items leave
// everything else as it was, the last delete's Undo included.
#include "EventLoop.h"
#include "LedgerRows.h"
#include "MenuDriving.h"
#include "OpenSheet.h"
#include "TestStore.h"

#include "core/model/Clock.h"
#include "gui/transactions/TransactionsPage.h"

#include <QListView>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

struct StaleRowCase
{
    const char* name;
    const char* action;
};

class LedgerStaleRowMenu : public ::testing::TestWithParam<StaleRowCase>
{
protected:
    ScopedClock clock{utc(2026, 3, 5, 15)};
    TempStore store;
};

QStringList payees(AppStore& store)
{
    QStringList out;
    for (const Transaction& t : store.data().transactions)
        out.append(t.payee);
    return out;
}

} // namespace

TEST_P(LedgerStaleRowMenu, AnItemChosenAfterItsTransactionWentChangesNothing)
{
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions = {tx(QStringLiteral("Cafe"), 4.5, TxType::Expense, utc(2026, 3, 4)),
                          tx(QStringLiteral("Market"), 30, TxType::Expense, utc(2026, 3, 2)),
                          tx(QStringLiteral("Rent"), 900, TxType::Expense, utc(2026, 2, 27))};
    });
    // An earlier delete the user may still undo.
    const QUuid rent = store->data().transactions.at(2).id;
    store->notices().deleteWithUndo({rent});
    ASSERT_EQ(store->notices().undoBanner(), QStringLiteral("Deleted 1 transaction"));

    TransactionsPage view(*store);
    view.resize(900, 700);
    ASSERT_TRUE(showActive(&view));
    QListView* list = test::ledgerList(view);
    QModelIndex market;
    for (int r = 0; r < list->model()->rowCount() && !market.isValid(); ++r) {
        const QModelIndex i = list->model()->index(r, 0);
        if (list->visualRect(i).isValid() && i.data().toString().contains(QStringLiteral("Market")))
            market = i;
    }
    ASSERT_TRUE(market.isValid());
    const QUuid marketId = store->data().transactions.at(1).id;

    ASSERT_TRUE(withOpenMenu([&] { rightClick(list->viewport(), list->visualRect(market).center()); },
                             [&](QMenu* menu) {
                                 store->deleteTransactions({marketId});
                                 choose(menu, menuAction(menu, QString::fromLatin1(GetParam().action)), Pick::Mouse);
                             }));
    settle();
    EXPECT_EQ(payees(*store), QStringList{QStringLiteral("Cafe")});
    EXPECT_EQ(test::openSheet<TransactionEditorSheet>(view, "transactionEditor"), nullptr);
    EXPECT_EQ(store->notices().undoBanner(), QStringLiteral("Deleted 1 transaction"));
    store->notices().undoDelete();
    EXPECT_EQ(payees(*store), (QStringList{QStringLiteral("Cafe"), QStringLiteral("Rent")}));
}

INSTANTIATE_TEST_SUITE_P(Items, LedgerStaleRowMenu,
                         ::testing::Values(StaleRowCase{"Edit", "rowEditAction"},
                                           StaleRowCase{"Duplicate", "rowDuplicateAction"},
                                           StaleRowCase{"Delete", "rowDeleteAction"}),
                         [](const auto& info) { return std::string(info.param.name); });
