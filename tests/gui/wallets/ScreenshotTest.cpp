// Writes pictures of the Accounts and Investments pages and their sheets at the two window sizes
// for a person to look at; runs only when KV_WALLETS_SCREENSHOT_DIR names a folder.
#include "CurrentPage.h"
#include "WalletsFixture.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/wallets/TransferSheet.h"
#include "gui/wallets/WalletEditorSheet.h"
#include "gui/wallets/WalletsPage.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Fills the store with five wallets, six months of activity and two holdings, so that the pages
// and sheets have content to draw.
void seed(AppStore& store)
{
    Account checking = wallet(QStringLiteral("Chase Checking"), AccountType::Checking, 2400);
    Account savings = wallet(QStringLiteral("Rainy Day"), AccountType::Savings, 8000);
    Account visa = wallet(QStringLiteral("Visa Platinum"), AccountType::CreditCard, 0);
    visa.creditLimit = 1500;
    Account momo = wallet(QStringLiteral("MTN MoMo"), AccountType::MobileMoney, 120000, QStringLiteral("KES"));
    Account loan = wallet(QStringLiteral("Car loan"), AccountType::Loan, 9200);
    store.edit(DocumentChange::Transactions | DocumentChange::Accounts | DocumentChange::Holdings |
                   DocumentChange::FxRates,
               [&](AppData& d) {
                   // At this rate, MoMo's 120,000 KES would be 924 in the base currency.
                   d.fxRates[QStringLiteral("KES")] = 0.0077;
                   d.accounts = {checking, savings, visa, momo, loan};
                   for (int m = 0; m < 6; ++m) {
                       // For m = 0 to 2 the dates are 3 Oct, 3 Nov and 3 Dec 2025. For m = 3 to 5
                       // they are 3 Jan, 3 Feb and 3 Mar 2026.
                       const QDateTime day = at(m < 3 ? 2025 : 2026, m < 3 ? 10 + m : m - 2, 3);
                       d.transactions.append(moved(TxType::Income, 3200, checking, {}, day));
                       // Card spending grows by 40 each month, from 1280 up to 1480.
                       d.transactions.append(moved(TxType::Expense, 1280 + m * 40, visa, {}, day));
                       // Each month also moves 400 from checking into savings.
                       d.transactions.append(moved(TxType::Transfer, 400, checking, savings.id, day));
                   }
                   Holding apple;
                   apple.name = QStringLiteral("Apple");
                   apple.symbol = QStringLiteral("AAPL");
                   apple.quantity = 12;
                   apple.currentPrice = 189.5;
                   apple.costBasis = 1900;
                   Holding btc;
                   btc.name = QStringLiteral("Bitcoin");
                   btc.symbol = QStringLiteral("bitcoin");
                   btc.kind = HoldingKind::Crypto;
                   btc.quantity = 0.15;
                   btc.currentPrice = 61000;
                   btc.costBasis = 10250;
                   d.holdings = {apple, btc};
               });
}

// Several passes of the event loop give posted work, including work that earlier passes post, a
// chance to run before a grab.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(WalletsScreenshotTest, PagesAndSheetsAtBothSizes)
{
    const QString dir = qEnvironmentVariable("KV_WALLETS_SCREENSHOT_DIR");
    // Without a target folder the test is skipped instead of writing into some default place.
    if (dir.isEmpty())
        GTEST_SKIP() << "set KV_WALLETS_SCREENSHOT_DIR to write the pictures";
    PinnedWorld world;
    TempStore store;
    LedgerFigures figures{*store};
    seed(*store);
    // The registry is emptied and holds only the wallets page while the window is built. It is
    // emptied again at the end so that the registration does not carry over.
    PageRegistry::clearForTesting();
    registerWalletsPage();
    for (const QSize size : {QSize(1000, 640), QSize(1440, 900)}) {
        // For example, "-1000x640.png".
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        auto save = [&](QWidget* widget, const QString& name) {
            settle();
            EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + suffix)));
        };
        MainWindow window(*store, figures, MainWindow::Options{true, {}});
        window.select(Section::Accounts);
        window.resize(size);
        window.show();
        auto* page = test::currentPage<WalletsPage>(window);
        ASSERT_NE(page, nullptr);
        save(&window, QStringLiteral("accounts"));
        // Index 2 is the Visa credit card from seed's account order.
        QDialog* editor = page->openEditor(store->data().accounts.at(2));
        save(editor, QStringLiteral("wallet-editor"));
        // Each sheet is closed and the events settled before the next one opens, so every picture
        // shows a single sheet.
        editor->reject();
        settle();
        QDialog* transfer = page->openTransfer();
        save(transfer, QStringLiteral("transfer"));
        transfer->reject();
        settle();
    }
    PageRegistry::clearForTesting();
}
