/*
 * Seeds a temporary store with one wallet and four debts, then, for each of two window sizes,
 * builds a main window on the debts section and saves PNG grabs of the page and of the editor,
 * payment and history sheets opened on the first debt. A last picture shows the debts section over
 * a second, empty store at the smaller size. The clock is pinned for the whole run, so every run
 * draws from the same moment. The page registry is cleared and the debts page registered before
 * any window is built, and it is cleared again at the end.
 */
#include "CurrentPage.h"
#include "DebtsTestUtil.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "gui/debts/DebtColumn.h"
#include "gui/debts/DebtsPage.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kv;
using test::debt;
using test::payment;
using test::utc;

// Writes pictures of the page and its sheets at the two window sizes for a person to look at; runs
// only when KV_DEBTS_SCREENSHOT_DIR names a folder.
TEST(DebtsScreenshotTest, PageAndSheetsAtBothSizes)
{
    const QString dir = qEnvironmentVariable("KV_DEBTS_SCREENSHOT_DIR");
    // An unset or empty variable skips the test, so nothing is written.
    if (dir.isEmpty())
        GTEST_SKIP() << "set KV_DEBTS_SCREENSHOT_DIR to write the pictures";
    // The car loan's due date falls before this pinned moment and the rent share's after it, so
    // the seeded debts cover both sides of 'now'.
    ScopedClock clock(utc(2026, 6, 10, 15));
    test::TempStore store;
    LedgerFigures figures{*store};
    store->edit(DocumentChange::Accounts | DocumentChange::Debts, [](AppData& d) {
        Account wallet;
        wallet.name = QStringLiteral("Checking");
        wallet.openingBalance = 2400;
        d.accounts = {wallet};
        Debt car = debt("Car loan", DebtKind::IOwe, 3000, {250, 250, 250});
        car.isInstallment = true;
        car.installmentAmount = 250;
        car.dueDate = utc(2026, 5, 1);
        car.interestNote = QStringLiteral("4.9% APR, fixed for the whole term of the agreement with the dealer");
        car.payments[2].note = QStringLiteral("Online transfer");
        // The debt helper sets the counterparty to "Bank"; it is overwritten next because this
        // debt has no title.
        Debt mara = debt("", DebtKind::IOwe, 120, {20});
        mara.counterparty = QStringLiteral("Mara");
        // The fifth argument marks this debt settled.
        Debt old = debt("Laptop", DebtKind::IOwe, 900, {900}, true);
        Debt lent = debt("Rent share", DebtKind::OwedToMe, 450, {150});
        lent.counterparty = QStringLiteral("Tevanne");
        lent.dueDate = utc(2026, 12, 1);
        d.debts = {car, mara, old, lent};
    });
    PageRegistry::clearForTesting();
    registerDebtsPage();
    for (const QSize size : {QSize(1000, 640), QSize(1440, 900)}) {
        // For example, the 1000 by 640 size gives "-1000x640.png", which is appended to each base
        // name.
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        auto save = [&](QWidget* widget, const QString& name) {
            test::settle();
            // EXPECT rather than ASSERT, so one failed save does not stop the other pictures.
            EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + suffix)));
        };
        MainWindow window(*store, figures, MainWindow::Options{true, {}});
        window.select(Section::Debts);
        window.resize(size);
        window.show();
        auto* view = test::currentPage<DebtsPage>(window);
        ASSERT_NE(view, nullptr);
        save(&window, QStringLiteral("debts"));

        // This is a copy of the first seeded debt, the car loan, so it does not depend on the
        // store's list while the sheets change things.
        const Debt car = store->data().debts.at(0);
        QWidget* sheet = view->openEditor(car);
        save(sheet, QStringLiteral("debt-editor"));
        // Each sheet is closed before the next opens, so each grab shows one sheet.
        sheet->close();
        sheet = view->openPayment(car);
        save(sheet, QStringLiteral("debt-payment"));
        sheet->close();
        sheet = view->openHistory(car);
        save(sheet, QStringLiteral("debt-history"));
        sheet->close();
        test::settle();
    }
    {
        // The block scope destroys this store and its window before the registry is cleared.
        test::TempStore empty;
        LedgerFigures emptyFigures{*empty};
        MainWindow window(*empty, emptyFigures, MainWindow::Options{true, {}});
        window.select(Section::Debts);
        window.resize(1000, 640);
        window.show();
        test::settle();
        EXPECT_TRUE(window.grab().save(QDir(dir).filePath(QStringLiteral("debts-empty.png"))));
    }
    PageRegistry::clearForTesting();
}
