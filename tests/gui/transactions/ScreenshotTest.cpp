/*
 * Drives the transactions page inside a real MainWindow. One test sets a drilldown on the
 * navigation state while another section is shown and checks that the ledger opens with that
 * filter, period label and count, and that the drilldown is consumed. The other, run only when an
 * environment variable names a folder, seeds a varied month and, at two window sizes, steps the
 * page through selection, a failed search, the editor, split parts, a new transaction and both
 * quick adds, grabbing each widget to a PNG for a person to look at. Both tests clear the global
 * page registry before and after, so the registrations made here do not reach other tests.
 */
#include "ChildByName.h"
#include "CurrentPage.h"
#include "TestStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/transactions/LedgerFilterBar.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/QuickAddSheet.h"
#include "gui/transactions/TransactionEditor.h"
#include "gui/transactions/TransactionsPage.h"

#include <QDir>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

TEST(LedgerInWindowTest, ADrilldownFromAnotherSectionOpensTheFilteredLedger)
{
    // The clock is fixed at 5 March 15:00 so both seeded transactions fall inside the March period
    // the drilldown names.
    ScopedClock clock(utc(2026, 3, 5, 15));
    test::TempStore store;
    LedgerFigures figures{*store};
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions = {tx(QStringLiteral("Pay"), 100, TxType::Income, utc(2026, 3, 2)),
                          tx(QStringLiteral("Shop"), 5, TxType::Expense, utc(2026, 3, 3))};
    });
    // The registry is global, so it is emptied and only the transactions page is registered for
    // this window.
    PageRegistry::clearForTesting();
    registerTransactionsPage();
    {
        MainWindow window(*store, figures, MainWindow::Options{});
        // Starting on Budgets shows that setting the drilldown alone switches the window to the
        // ledger.
        window.select(Section::Budgets);
        store->navigation().setTxDrilldown(TxDrilldown{QStringLiteral("Income"), utc(2026, 3, 1, 0, 0),
                                                       utc(2026, 4, 1, 0, 0), QStringLiteral("March 2026")});
        auto* view = test::currentPage<TransactionsPage>(window);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->filter().type, QStringLiteral("Income"));
        EXPECT_EQ(view->filter().periodLabel, QStringLiteral("March 2026"));
        // Only "Pay" is Income within [1 March, 1 April), so one transaction passes the filter.
        EXPECT_EQ(view->model()->filteredCount(), 1);
        // The page takes the drilldown and clears it, so it applies only once.
        EXPECT_FALSE(store->navigation().txDrilldown().has_value());
    }
    PageRegistry::clearForTesting();
}

namespace {

// A month of varied transactions: wallets, tags, people, foreign money, a transfer, splits.
void seedForPictures(AppStore& store)
{
    Account checking;
    checking.name = QStringLiteral("Checking");
    Account savings;
    savings.name = QStringLiteral("Savings");
    store.edit(DocumentChange::Transactions | DocumentChange::Contacts | DocumentChange::Accounts |
                   DocumentChange::FxRates,
               [&](AppData& d) {
                   d.accounts = {checking, savings};
                   d.fxRates.insert(QStringLiteral("EUR"), 1.1);
                   const QStringList payees = {QStringLiteral("Fresh Market"), QStringLiteral("Blue Bottle Coffee"),
                                               QStringLiteral("City Transit"), QStringLiteral("Acme Corp"),
                                               QStringLiteral("Le Petit Bistro with a rather long name for eliding")};
                   // Thirty transactions: the amount is 4.5 + i × 7.25 (i = 29 gives 214.75); i =
                   // 3, 8, 13 and so on are Salary income; dates step back nine hours from 5 March
                   // 14:00, so i = 29 lands on 22 February at 17:00.
                   for (int i = 0; i < 30; ++i) {
                       Transaction t = tx(payees.at(i % payees.size()), 4.5 + i * 7.25,
                                          i % 5 == 3 ? TxType::Income : TxType::Expense,
                                          utc(2026, 3, 5, 14).addSecs(-qint64(i) * 9 * 3600),
                                          i % 5 == 3 ? QStringLiteral("Salary") : QStringLiteral("Groceries"));
                       // i = 1, 5, 9 and so on become Dining/Coffee with four tags and two people,
                       // more than a row has room for.
                       if (i % 4 == 1) {
                           t.category = QStringLiteral("Dining");
                           t.subcategory = QStringLiteral("Coffee");
                           t.tags = {QStringLiteral("coffee-run"), QStringLiteral("work"), QStringLiteral("q1"),
                                     QStringLiteral("extra")};
                           t.companions = {QStringLiteral("Mara"), QStringLiteral("Tevanne")};
                       }
                       // Every third transaction is on Checking; the rest have no wallet.
                       if (i % 3 == 0)
                           t.accountID = checking.id;
                       // i = 2, 9, 16 and 23 are in EUR, so their rows show a conversion at the
                       // rate of 1.1.
                       if (i % 7 == 2)
                           t.currency = QStringLiteral("EUR");
                       // Even-numbered transactions are cleared and odd ones stay pending, so the
                       // pending dot appears on about half the rows.
                       t.cleared = i % 2 == 0;
                       // i = 6 is already on Checking from the every-third rule and becomes the
                       // only transfer, into Savings.
                       if (i == 6) {
                           t.type = TxType::Transfer;
                           t.accountID = checking.id;
                           t.transferAccountID = savings.id;
                       }
                       d.transactions.append(t);
                   }
                   // Only Mara is a saved contact, so Tevanne appears as a name with no contact
                   // behind it.
                   Contact mara;
                   mara.name = QStringLiteral("Mara");
                   d.contacts = {mara};
               });
}

// Five passes let events queued while earlier ones are being handled also run before a grab.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Writes pictures of the page, the editor and both quick adds at the two window sizes for a person
// to look at; runs only when KV_LEDGER_SCREENSHOT_DIR names a folder.
TEST(LedgerScreenshotTest, PageEditorAndQuickAddAtBothSizes)
{
    // Without the variable the test is skipped, so normal runs write no files.
    const QString dir = qEnvironmentVariable("KV_LEDGER_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KV_LEDGER_SCREENSHOT_DIR to write the pictures";
    ScopedClock clock(utc(2026, 3, 5, 15));
    test::TempStore store;
    LedgerFigures figures{*store};
    seedForPictures(*store);
    PageRegistry::clearForTesting();
    registerTransactionsPage();
    // Each size adds a suffix such as "-1000x640.png", so pictures of the two sizes sit side by
    // side without overwriting each other.
    for (const QSize size : {QSize(1000, 640), QSize(1440, 900)}) {
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        // Settles first so the grab shows the widget after its pending events have run.
        auto save = [&](QWidget* widget, const QString& name) {
            settle();
            EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + suffix)));
        };
        // A fresh window for each size, so nothing left open at one size carries into the next.
        MainWindow window(*store, figures, MainWindow::Options{true, {}});
        window.select(Section::Transactions);
        window.resize(size);
        window.show();
        auto* view = test::currentPage<TransactionsPage>(window);
        ASSERT_NE(view, nullptr);
        save(&window, QStringLiteral("ledger"));

        // The crowded bar: wallet and tag pickers and a period chip; rows selected and a banner.
        store->navigation().setTxDrilldown(TxDrilldown{QStringLiteral("Expense"), utc(2026, 3, 1, 0, 0),
                                                       utc(2026, 4, 1, 0, 0), QStringLiteral("March 2026")});
        // Selects the first and third stored transactions.
        view->setSelection({store->data().transactions.at(0).id, store->data().transactions.at(2).id});
        store->notices().setUndoBanner(QStringLiteral("Deleted 1 transaction"));
        save(&window, QStringLiteral("ledger-selected"));
        // Selection, banner and period are cleared so the next pictures start from the plain
        // ledger.
        view->clearSelection();
        store->notices().setUndoBanner(std::nullopt);
        view->clearPeriod();

        // A search that matches nothing.
        test::child<QLineEdit>(view, "ledgerSearch")->setText(QStringLiteral("zzz"));
        save(&window, QStringLiteral("ledger-nomatch"));
        // Clearing the search brings back every row before the editors are opened.
        test::child<QLineEdit>(view, "ledgerSearch")->clear();

        TransactionEditor* editor = view->openEditor(store->data().transactions.at(1), false);
        save(editor, QStringLiteral("editor"));
        // Turning splits on and adding two parts shows the split list in the editor.
        editor->setUseSplits(true);
        editor->addSplit();
        editor->addSplit();
        save(editor, QStringLiteral("editor-splits"));
        // Each dialog is rejected and the queue settled before the next one opens, so grabs never
        // overlap.
        editor->reject();
        settle();

        TransactionEditor* fresh = view->openNewTransaction();
        save(fresh, QStringLiteral("editor-new"));
        fresh->reject();
        settle();

        QuickAddSheet* sheet = view->openQuickAdd();
        save(sheet, QStringLiteral("ai-quick-add"));
        sheet->reject();
        settle();

        // The window's own quick add, separate from the page's sheet above, is looked up by the
        // object name "quickAddWindow".
        window.openQuickAdd();
        settle();
        QWidget* quick = test::child<QWidget>(window, "quickAddWindow");
        ASSERT_NE(quick, nullptr);
        save(quick, QStringLiteral("quick-add"));
        quick->close();
        settle();
    }
    PageRegistry::clearForTesting();
}
