#include "TestStore.h"

#include "model/Clock.h"
#include "shell/GlobalSearchView.h"
#include "shell/MainWindow.h"
#include "shell/Pages.h"
#include "transactions/LedgerModel.h"
#include "transactions/TransactionsPage.h"
#include "transactions/TransactionsView.h"

#include <QDir>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

TEST(LedgerInWindowTest, ADrilldownFromAnotherSectionOpensTheFilteredLedger)
{
    ScopedClock clock(utc(2026, 3, 5, 15));
    test::TempStore store;
    store->edit([](AppData& d) {
        d.transactions = {tx(QStringLiteral("Pay"), 100, TxType::Income, utc(2026, 3, 2)),
                          tx(QStringLiteral("Shop"), 5, TxType::Expense, utc(2026, 3, 3))};
    });
    PageRegistry::clearForTesting();
    registerTransactionsPage();
    {
        MainWindow window(*store, MainWindow::Options{});
        window.select(Section::Budgets);
        store->setTxDrilldown(TxDrilldown{QStringLiteral("Income"), utc(2026, 3, 1, 0, 0), utc(2026, 4, 1, 0, 0),
                                          QStringLiteral("March 2026")});
        auto* view = qobject_cast<TransactionsView*>(window.currentPage());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->filter().type, QStringLiteral("Income"));
        EXPECT_EQ(view->filter().periodLabel, QStringLiteral("March 2026"));
        EXPECT_EQ(view->model()->filteredCount(), 1);
        EXPECT_FALSE(store->txDrilldown().has_value());
    }
    PageRegistry::clearForTesting();
}

// Writes pictures of the page and the editor for a person to look at; runs only when
// KV_LEDGER_SCREENSHOT_DIR names a folder.
TEST(LedgerScreenshotTest, PageAndEditorAt1000x640)
{
    const QString dir = qEnvironmentVariable("KV_LEDGER_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KV_LEDGER_SCREENSHOT_DIR to write the pictures";
    ScopedClock clock(utc(2026, 3, 5, 15));
    test::TempStore store;
    Account checking;
    checking.name = QStringLiteral("Checking");
    Account savings;
    savings.name = QStringLiteral("Savings");
    store->edit([&](AppData& d) {
        d.accounts = {checking, savings};
        d.fxRates.insert(QStringLiteral("EUR"), 1.1);
        const QStringList payees = {QStringLiteral("Fresh Market"), QStringLiteral("Blue Bottle Coffee"),
                                    QStringLiteral("City Transit"), QStringLiteral("Acme Corp"),
                                    QStringLiteral("Le Petit Bistro with a rather long name for eliding")};
        for (int i = 0; i < 30; ++i) {
            Transaction t =
                tx(payees.at(i % payees.size()), 4.5 + i * 7.25, i % 5 == 3 ? TxType::Income : TxType::Expense,
                   utc(2026, 3, 5, 14).addSecs(-qint64(i) * 9 * 3600),
                   i % 5 == 3 ? QStringLiteral("Salary") : QStringLiteral("Groceries"));
            if (i % 4 == 1) {
                t.category = QStringLiteral("Dining");
                t.subcategory = QStringLiteral("Coffee");
                t.tags = {QStringLiteral("coffee-run"), QStringLiteral("work"), QStringLiteral("q1"),
                          QStringLiteral("extra")};
                t.companions = {QStringLiteral("Mara"), QStringLiteral("Tevanne")};
            }
            if (i % 3 == 0)
                t.accountID = checking.id;
            if (i % 7 == 2) {
                t.currency = QStringLiteral("EUR");
            }
            t.cleared = i % 2 == 0;
            if (i == 6) {
                t.type = TxType::Transfer;
                t.accountID = checking.id;
                t.transferAccountID = savings.id;
            }
            d.transactions.append(t);
        }
    });
    PageRegistry::clearForTesting();
    registerTransactionsPage();
    MainWindow window(*store, MainWindow::Options{});
    window.select(Section::Transactions);
    window.resize(1000, 640);
    window.show();
    QCoreApplication::processEvents();
    auto* view = qobject_cast<TransactionsView*>(window.currentPage());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(window.grab().save(QDir(dir).filePath(QStringLiteral("ledger-page.png"))));

    // The crowded bar: wallet and tag pickers and a period chip.
    store->setTxDrilldown(TxDrilldown{QStringLiteral("Expense"), utc(2026, 3, 1, 0, 0), utc(2026, 4, 1, 0, 0),
                                      QStringLiteral("March 2026")});
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QDir(dir).filePath(QStringLiteral("ledger-page-period.png"))));

    TransactionEditor* editor = view->openEditor(store->data().transactions.at(1), false);
    editor->setUseSplits(true);
    editor->addSplit();
    editor->addSplit();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(editor->grab().save(QDir(dir).filePath(QStringLiteral("ledger-editor.png"))));
    editor->reject();
    PageRegistry::clearForTesting();
}
