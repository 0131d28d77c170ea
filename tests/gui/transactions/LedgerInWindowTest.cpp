/*
 * Checks that a transactions drill-down set while the window shows Budgets opens the ledger page
 * with that drill-down's type and period applied. The page registry is cleared before and after,
 * so only the transactions page is registered while the window exists.
 */
#include "CurrentPage.h"
#include "LedgerRows.h"
#include "TestStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/StartUp.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionsPage.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

TEST(LedgerInWindowTest, ADrilldownFromAnotherSectionOpensTheFilteredLedger)
{
    ScopedClock clock(utc(2026, 3, 5, 15));
    test::TempStore store;
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions = {tx(QStringLiteral("Pay"), 100, TxType::Income, utc(2026, 3, 2)),
                          tx(QStringLiteral("Shop"), 5, TxType::Expense, utc(2026, 3, 3))};
    });
    PageRegistry::clearForTesting();
    registerTransactionsPage();
    {
        LedgerFigures figures{*store};
        MainWindow window(*store, figures, MainWindow::Options{});
        StartUp::showPageNow(window);
        window.select(Section::Budgets);
        // The March range keeps both transactions by date, but only Pay is Income, so the filtered
        // count below is 1.
        store->navigation().setTxDrilldown(TxDrilldown{QStringLiteral("Income"), utc(2026, 3, 1, 0, 0),
                                                       utc(2026, 4, 1, 0, 0), QStringLiteral("March 2026")});
        auto* view = test::currentPage<TransactionsPage>(window);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->filter().type, QStringLiteral("Income"));
        EXPECT_EQ(view->filter().periodLabel, QStringLiteral("March 2026"));
        EXPECT_EQ(test::ledgerModel(*view)->filteredCount(), 1);
        // Once the page has applied the drill-down, the store no longer holds it.
        EXPECT_FALSE(store->navigation().txDrilldown().has_value());
    }
    // This runs after the inner scope has destroyed the window, so later tests start with an empty
    // registry.
    PageRegistry::clearForTesting();
}
