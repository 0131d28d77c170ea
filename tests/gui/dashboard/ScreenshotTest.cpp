/*
 * Writes pictures of the dashboard for a person to look at: at each of two window sizes, the real
 * main window as grabbed and the page's whole scroll column. `seed` fills the store with six
 * months of pay and spending over two wallets, seven budgets and four wishes. Then the page
 * registry is cleared and only the dashboard page is registered before any window is built. The
 * test skips unless the environment variable names a folder, and clears the registry again at the
 * end so later tests start with no pages.
 */
#include "ChildByName.h"
#include "CurrentPage.h"
#include "DashboardFixture.h"

#include "gui/dashboard/DashboardPage.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"

#include <QDir>
#include <QScrollArea>

using namespace kv;
using namespace kv::test;

namespace {

// Six months of data: one payroll a month, rising by 150 from 3200 to 3950, and one expense in
// each of the ten categories on days 2 to 11 of that month.
void seed(AppStore& store)
{
    Account checking;
    checking.name = QStringLiteral("Checking");
    checking.openingBalance = 4200;
    Account card;
    card.name = QStringLiteral("Visa");
    card.type = AccountType::CreditCard;
    // The change mask names every part the lambda writes: transactions, budgets, wishlist,
    // accounts and settings.
    store.edit(DocumentChange::Transactions | DocumentChange::Budgets | DocumentChange::Wishlist |
                   DocumentChange::Accounts | DocumentChange::Settings,
               [&](AppData& d) {
                   d.settings.userName = QStringLiteral("Ama");
                   d.accounts = {checking, card};
                   const QStringList cats = {"Groceries",     "Dining", "Rent",          "Transport", "Shopping",
                                             "Entertainment", "Health", "Subscriptions", "Travel",    "Pets"};
                   for (int m = 0; m < 6; ++m) {
                       // m runs 0 to 5, so addMonths(m - 5) puts the first month five months back
                       // and the last in the seeded month itself.
                       Transaction pay = makeTx(QStringLiteral("Acme Payroll"), 3200 + 150 * m, TxType::Income,
                                                utc(2026, 3, 1).addMonths(m - 5), QStringLiteral("Salary"));
                       pay.accountID = checking.id;
                       d.transactions.append(pay);
                       for (int i = 0; i < cats.size(); ++i) {
                           // Amount 20 + 37i + 11m: category 0 in the first month costs 20,
                           // category 9 in the last costs 20 + 333 + 55 = 408.
                           Transaction t = makeTx(QStringLiteral("Shop %1").arg(i), 20 + 37 * i + 11 * m,
                                                  TxType::Expense, utc(2026, 3, 2 + i).addMonths(m - 5), cats[i]);
                           // Categories 0, 3, 6 and 9 (Groceries, Transport, Health, Pets) go on
                           // the credit card; the rest go on checking.
                           t.accountID = i % 3 == 0 ? card.id : checking.id;
                           d.transactions.append(t);
                       }
                   }
                   // Newest first; within a month payroll is on day 1 and each expense on its own
                   // later day, so no two dates tie.
                   std::stable_sort(d.transactions.begin(), d.transactions.end(),
                                    [](const Transaction& a, const Transaction& b) { return a.date > b.date; });
                   // Budgets for the first seven categories, limits 120 to 480 in steps of 60;
                   // only Rent (i == 2) rolls over and only Dining (i == 1) has a note.
                   for (int i = 0; i < 7; ++i) {
                       Budget b;
                       b.category = cats[i];
                       b.monthlyLimit = 120 + 60 * i;
                       b.rollover = i == 2;
                       b.note = i == 1 ? QStringLiteral("Weekends only, and not too often") : QString();
                       d.budgets.append(b);
                   }
                   // One wish per priority; the headphones are fully saved (350 of 350), the
                   // others only in part.
                   const QList<std::tuple<QString, double, double, WishPriority>> wishes{
                       {QStringLiteral("Road bike"), 1200, 450, WishPriority::High},
                       {QStringLiteral("Noise-cancelling headphones"), 350, 350, WishPriority::Medium},
                       {QStringLiteral("Trip to Zanzibar"), 2800, 600, WishPriority::Dream},
                       {QStringLiteral("Houseplants"), 80, 10, WishPriority::Low}};
                   for (const auto& [name, price, saved, priority] : wishes) {
                       WishlistItem w;
                       w.name = name;
                       w.price = price;
                       w.saved = saved;
                       w.priority = priority;
                       d.wishlist.append(w);
                   }
               });
}

} // namespace

// Writes pictures of the dashboard at the two window sizes for a person to look at; runs only when
// KV_DASHBOARD_SCREENSHOT_DIR names a folder.
TEST_F(DashboardTest, PicturesAtBothSizes)
{
    const QString dir = qEnvironmentVariable("KV_DASHBOARD_SCREENSHOT_DIR");
    // Skipped rather than failed, so a normal run writes nothing to disk.
    if (dir.isEmpty())
        GTEST_SKIP() << "set KV_DASHBOARD_SCREENSHOT_DIR to write the pictures";
    seed(*store);
    PageRegistry::clearForTesting();
    registerDashboardPage();
    for (const QSize size : {QSize(1000, 640), QSize(1440, 900)}) {
        MainWindow window(*store, figures, MainWindow::Options{true, {}});
        window.select(Section::Dashboard);
        window.resize(size);
        window.show();
        // Five passes of the loop run the layout and show events already queued before the grab.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        auto* view = test::currentPage<DashboardPage>(window);
        ASSERT_NE(view, nullptr);
        // At 1000x640 this gives files named dashboard-1000x640.png and
        // dashboard-column-1000x640.png.
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        EXPECT_TRUE(
            window.grab().save(QDir(dir).filePath(QStringLiteral("dashboard") + suffix + QStringLiteral(".png"))));
        // The whole column, as far as it scrolls.
        QWidget* column = test::child<QScrollArea>(view, "dashboardScroll")->widget();
        // Grabbing the scroll area's inner widget paints it at its own full height, not only the
        // part the viewport shows.
        EXPECT_TRUE(column->grab().save(
            QDir(dir).filePath(QStringLiteral("dashboard-column") + suffix + QStringLiteral(".png"))));
    }
    PageRegistry::clearForTesting();
}
