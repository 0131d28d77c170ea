// The wallets screen: totals, summary, chart, the card grid, archiving and what a change redraws.
#include "CardGridFixture.h"
#include "ChildByName.h"
#include "KitShown.h"
#include "MenuDriving.h"
#include "OpenSheet.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "gui/wallets/AccountSummaryCard.h"
#include "gui/wallets/NetWorthChartCard.h"
#include "gui/wallets/WalletCard.h"
#include "gui/wallets/WalletEditorSheet.h"
#include "gui/wallets/WalletsPage.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

// The texts of the labels of `card` named `name`, in creation order.
QStringList summaryTexts(const QObject& card, const char* name)
{
    QStringList out;
    // findChildren searches the whole subtree of the card for labels with this object name.
    for (const QLabel* label : card.findChildren<QLabel*>(QString::fromLatin1(name)))
        out.append(label->text());
    return out;
}

// The summary's insight line as shown; empty while its row is hidden.
QString summaryInsight(const QObject& card)
{
    const QLabel* insight = child<QLabel>(card, "walletInsight");
    // The parent row, not the label, is what gets hidden, so its state decides; isHidden also
    // works before the page has been shown.
    return insight->parentWidget()->isHidden() ? QString() : insight->text();
}

// The month names under the net worth chart, oldest first.
QStringList chartMonths(const QObject& page)
{
    const QList<QAbstractAxis*> axes = child<QChartView>(page, "netWorthChart")->chart()->axes(Qt::Horizontal);
    // Without a horizontal axis, or when it is not a category axis, the result is an empty list
    // rather than a null dereference.
    auto* months = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
    return months ? months->categoriesLabels() : QStringList();
}

bool netWorthIsGreen(const QObject& page)
{
    // Green is the tint a non-negative net worth gets; any other tint, such as the negative one,
    // counts as not green.
    return tileTint(child<StatCard>(page, "netWorthTile")) == Theme::green();
}

// The tiles' titles in the order a screen reader meets them (the accessible tree, depth first); a
// tile is read as its title with its figures ("Net worth, $10.00").
void accessibleTiles(QAccessibleInterface* node, QStringList& names)
{
    if (!node)
        return;
    // A tile's name reads like "Net worth, $10.00", so the part before the first ", " is its
    // title.
    if (qobject_cast<StatTile*>(node->object()))
        names << node->text(QAccessible::Name).section(QStringLiteral(", "), 0, 0);
    // The row of totals is read as one label, each tile's reading in turn, joined by "; ".
    if (node->object() && node->object()->objectName() == QLatin1String("totalsRow")) {
        // A name such as "Net worth, $0.00; Assets, $0.00" yields the titles "Net worth" and
        // "Assets".
        for (const QString& tile : node->text(QAccessible::Name).split(QStringLiteral("; ")))
            names << tile.section(QStringLiteral(", "), 0, 0);
    }
    // Children are visited after their parent, giving a depth-first order.
    for (int i = 0; i < node->childCount(); ++i)
        accessibleTiles(node->child(i), names);
}

// The tiles in the order Tab walks the widgets.
QList<StatTile*> tilesInFocusChain(QWidget& page)
{
    QList<StatTile*> tiles;
    // The walk starts after the page and stops on wrapping back to it or on a null link, so each
    // widget in the chain is seen once.
    for (QWidget* w = page.nextInFocusChain(); w && w != &page; w = w->nextInFocusChain()) {
        if (auto* tile = qobject_cast<StatTile*>(w))
            tiles << tile;
    }
    return tiles;
}

WalletCard* cardNamed(kv::WalletsPage& page, const QString& name)
{
    // Returns the first card showing that wallet name, or nullptr when none does; the seeded names
    // are distinct.
    for (WalletCard* c : walletCards(page)) {
        if (c->account().name == name)
            return c;
    }
    return nullptr;
}

} // namespace

namespace kv::test {

// What every case of the page starts from: US English money texts and the clock in March 2026, a
// store with its figures cache, and four wallets (with money moved between them, a holding and a
// debt) for the cases that read them.
class WalletsPage : public ::testing::Test
{
protected:
    PinnedWorld world;
    TempStore store;
    // The figures cache reads this store, and both outlive any page the fixture opens.
    LedgerFigures figures{*store};
    Account checking = wallet(QStringLiteral("Checking"), AccountType::Checking, 1000);
    Account euro = wallet(QStringLiteral("Euro"), AccountType::Savings, 300, QStringLiteral("EUR"));
    Account visa = wallet(QStringLiteral("Visa"), AccountType::CreditCard, 0);
    // These wallets are built when the fixture is constructed; seed writes copies into a store.
    Account loan = wallet(QStringLiteral("Car loan"), AccountType::Loan, 4000);

    // The overload that takes a store lets a test fill a separate store with the same data.
    void seed() { seed(*store); }
    void seed(AppStore& into)
    {
        // The card's limit is set here, so the visa member carries it only once seed has run.
        visa.creditLimit = 1000;
        into.edit(DocumentChange::Transactions | DocumentChange::Accounts | DocumentChange::Debts |
                      DocumentChange::Holdings | DocumentChange::FxRates,
                  [&](AppData& d) {
                      // At 2.0 per EUR, 350 EUR reads as 700 and the 300 EUR holding as 600.
                      d.fxRates[QStringLiteral("EUR")] = 2.0;
                      d.accounts = {checking, euro, visa, loan};
                      // Checking ends at 1000 + 500 - 100 = 1400, Euro at 300 + 100 = 350 EUR, and
                      // Visa owes the 950 spent on it.
                      d.transactions = {moved(TxType::Expense, 950, visa), moved(TxType::Income, 500, checking),
                                        moved(TxType::Transfer, 100, checking, euro.id)};
                      d.transactions.append(moved(TxType::Expense, 5, checking));
                      // Clearing the account makes this the unlinked transaction the insight line
                      // counts; its 5 leaves every wallet's balance as traced above.
                      d.transactions.last().accountID.reset(); // one not linked to a wallet
                      Holding h;
                      // 2 × 150 = 300 EUR, read as 600 at the rate above.
                      h.quantity = 2;
                      h.currentPrice = 150;
                      h.currency = QStringLiteral("EUR");
                      d.holdings = {h};
                      Debt owe;
                      // This debt of 80 is part of the 5,030 liabilities.
                      owe.principal = 80;
                      owe.currency = QStringLiteral("USD");
                      d.debts = {owe};
                  });
    }
    // The page as its section opens it, over the store as it is now.
    kv::WalletsPage& opened()
    {
        // The page is built on the first call only; later calls return the same page, which must
        // follow later store edits on its own.
        if (!m_page)
            m_page = std::make_unique<kv::WalletsPage>(*store, figures);
        return *m_page;
    }

private:
    std::unique_ptr<kv::WalletsPage> m_page;
};

TEST_F(WalletsPage, TotalsSummaryAndChartOfAFixture)
{
    seed();
    kv::WalletsPage& page = opened();

    // Checking 1400, Euro 350 EUR = 700, holdings 300 EUR = 600; the card owes 950, the loan 4000,
    // and a debt of 80 is owed.
    EXPECT_EQ(test::child<StatCard>(page, "netWorthTile")->value(), QStringLiteral("-$2,250.00"));
    EXPECT_EQ(test::child<StatCard>(page, "assetsTile")->value(), QStringLiteral("$2,700.00"));
    EXPECT_EQ(test::child<StatCard>(page, "liabilitiesTile")->value(), QStringLiteral("$5,030.00"));
    EXPECT_FALSE(netWorthIsGreen(page));

    ASSERT_TRUE(test::child<AccountSummaryCard>(page, "accountSummaryCard")->isVisibleTo(&page));
    EXPECT_EQ(summaryTexts(*test::child<AccountSummaryCard>(page, "accountSummaryCard"), "walletSummaryTitle"),
              (QStringList{QStringLiteral("Wallets"), QStringLiteral("Biggest"), QStringLiteral("Most active")}));
    // Checking is the most active with two transactions, the income and the transfer it sent; the
    // unlinked expense is not counted.
    EXPECT_EQ(summaryTexts(*test::child<AccountSummaryCard>(page, "accountSummaryCard"), "walletSummaryValue"),
              (QStringList{QStringLiteral("4"), QStringLiteral("Checking \u00b7 $1,400.00"),
                           QStringLiteral("Checking \u00b7 2 txns")}));
    // The expected chips run from the largest amount to the smallest by size, the card's -$950.00
    // between $1,400.00 and $700.00.
    EXPECT_EQ(summaryTexts(*test::child<AccountSummaryCard>(page, "accountSummaryCard"), "walletTypeChip"),
              (QStringList{QStringLiteral("Loan: $4,000.00"), QStringLiteral("Checking: $1,400.00"),
                           QStringLiteral("Credit Card: -$950.00"), QStringLiteral("Savings: $700.00")}));
    EXPECT_EQ(summaryInsight(*test::child<AccountSummaryCard>(page, "accountSummaryCard")),
              QStringLiteral("Most of your activity (2 transactions) runs through Checking. 1 transaction aren't "
                             "linked to a wallet \u2014 assign them for accurate balances."));

    ASSERT_TRUE(test::child<NetWorthChartCard>(page, "netWorthChartCard")->isVisibleTo(&page));
    // Six month labels, oldest first, ending at the pinned clock's month.
    EXPECT_EQ(chartMonths(page), (QStringList{"Oct", "Nov", "Dec", "Jan", "Feb", "Mar"}));
    EXPECT_TRUE(test::child<QChartView>(page, "netWorthChart")
                    ->accessibleDescription()
                    .startsWith(QStringLiteral("Net worth by month: Oct -$2,400.00, Nov -$2,400.00")));

    EXPECT_FALSE(test::child<EmptyHint>(page, "walletsEmpty")->isVisibleTo(&page));
    ASSERT_EQ(walletCards(page).size(), 4);
    // Four active wallets are enough for a transfer.
    EXPECT_TRUE(test::child<QPushButton>(page, "transferButton")->isEnabled());
}

// An archived wallet counts as no wallet: the empty hint shows, its 500 is left out, and the
// totals come from the holding alone.
TEST_F(WalletsPage, WithoutWalletsShowsTheHintAndTotalsOfHoldingsAndDebts)
{
    store->edit(DocumentChange::Accounts | DocumentChange::Holdings, [](AppData& d) {
        Holding h;
        h.quantity = 1;
        h.currentPrice = 10;
        // One unit at 10 gives the $10.00 net worth.
        d.holdings = {h};
        Account gone = wallet(QStringLiteral("Gone"), AccountType::Checking, 500);
        gone.archived = true;
        d.accounts = {gone};
    });
    kv::WalletsPage& page = opened();
    EXPECT_EQ(test::child<StatCard>(page, "netWorthTile")->value(), QStringLiteral("$10.00"));
    EXPECT_TRUE(netWorthIsGreen(page));
    EXPECT_TRUE(test::child<EmptyHint>(page, "walletsEmpty")->isVisibleTo(&page));
    EXPECT_EQ(test::child<EmptyHint>(page, "walletsEmpty")->text(),
              QStringLiteral("No wallets yet.\nAdd your bank accounts, credit cards, cash, mobile money, and "
                             "investments to see balances and net worth."));
    EXPECT_FALSE(test::child<AccountSummaryCard>(page, "accountSummaryCard")->isVisibleTo(&page));
    EXPECT_FALSE(test::child<NetWorthChartCard>(page, "netWorthChartCard")->isVisibleTo(&page));
    EXPECT_TRUE(walletCards(page).isEmpty());
    EXPECT_FALSE(test::child<QPushButton>(page, "transferButton")->isEnabled());
}

// Zero is green, the chart stays hidden while all six months are zero, and transfer needs two
// wallets; all three follow a later edit without reopening the page.
TEST_F(WalletsPage, NetWorthOfExactlyZeroIsGreenAndTransferNeedsTwoWallets)
{
    store->edit(DocumentChange::Accounts,
                [](AppData& d) { d.accounts = {wallet(QStringLiteral("A"), AccountType::Cash, 0)}; });
    kv::WalletsPage& page = opened();
    EXPECT_EQ(test::child<StatCard>(page, "netWorthTile")->value(), QStringLiteral("$0.00"));
    EXPECT_TRUE(netWorthIsGreen(page));
    EXPECT_FALSE(test::child<QPushButton>(page, "transferButton")->isEnabled());
    EXPECT_FALSE(test::child<NetWorthChartCard>(page, "netWorthChartCard")->isVisibleTo(&page)); // six zeros

    store->edit(DocumentChange::Accounts,
                [](AppData& d) { d.accounts.append(wallet(QStringLiteral("B"), AccountType::Loan, 1)); });
    EXPECT_TRUE(test::child<QPushButton>(page, "transferButton")->isEnabled());
    EXPECT_FALSE(netWorthIsGreen(page));
    EXPECT_EQ(test::child<StatCard>(page, "netWorthTile")->value(), QStringLiteral("-$1.00"));
    EXPECT_TRUE(test::child<NetWorthChartCard>(page, "netWorthChartCard")->isVisibleTo(&page));
}

// Reads the texts and colours of a card for a credit card near its limit, a loan and a wallet in a
// foreign currency.
TEST_F(WalletsPage, CardTextsForALiabilityACardNearItsLimitAndAForeignWallet)
{
    seed();
    kv::WalletsPage& page = opened();

    WalletCard* visa = cardNamed(page, QStringLiteral("Visa"));
    ASSERT_NE(visa, nullptr);
    EXPECT_EQ(test::child<FitLabel>(visa, "walletBalance")->text(), QStringLiteral("-$950.00"));
    // The owed balance is drawn in the negative colour.
    EXPECT_EQ(test::child<FitLabel>(visa, "walletBalance")->palette().color(QPalette::WindowText), Theme::negative());
    EXPECT_EQ(test::child<QLabel>(visa, "walletType")->text(), QStringLiteral("Credit Card"));
    EXPECT_TRUE(test::child<ProgressBar>(visa, "walletLimitBar")->isVisibleTo(visa));
    // 950 owed on a 1,000 limit fills the bar to 0.95.
    EXPECT_DOUBLE_EQ(test::child<ProgressBar>(visa, "walletLimitBar")->fraction(), 0.95);
    EXPECT_EQ(test::child<QLabel>(visa, "walletLimit")->text(), QStringLiteral("$950.00 of $1,000.00 limit"));
    // Visa is in the base currency, so it has no converted line.
    EXPECT_FALSE(test::child<QLabel>(visa, "walletBaseValue")->isVisibleTo(visa));
    EXPECT_EQ(visa->tint(), Theme::pink());

    WalletCard* loan = cardNamed(page, QStringLiteral("Car loan"));
    ASSERT_NE(loan, nullptr);
    EXPECT_EQ(test::child<FitLabel>(loan, "walletBalance")->text(), QStringLiteral("$4,000.00"));
    // The loan's balance is written without a minus sign yet drawn in the negative colour.
    EXPECT_EQ(test::child<FitLabel>(loan, "walletBalance")->palette().color(QPalette::WindowText), Theme::negative());
    EXPECT_FALSE(test::child<ProgressBar>(loan, "walletLimitBar")->isVisibleTo(loan));
    EXPECT_FALSE(test::child<QLabel>(loan, "walletLimit")->isVisibleTo(loan));

    WalletCard* euro = cardNamed(page, QStringLiteral("Euro"));
    ASSERT_NE(euro, nullptr);
    EXPECT_EQ(test::child<FitLabel>(euro, "walletBalance")->text(), QStringLiteral("\u20ac350.00"));
    EXPECT_TRUE(test::child<QLabel>(euro, "walletBaseValue")->isVisibleTo(euro));
    // 350 EUR at 2.0 reads as ≈ $700.00.
    EXPECT_EQ(test::child<QLabel>(euro, "walletBaseValue")->text(), QStringLiteral("\u2248 $700.00"));
    EXPECT_EQ(euro->accessibleName(), QStringLiteral("Euro"));
    // Each figure is read with what it is, once: the description says the type alone.
    EXPECT_EQ(euro->accessibleDescription(), QStringLiteral("Savings"));
    // The balance label's name carries its own caption, "Balance owed" for the card and "Current
    // balance" here.
    EXPECT_EQ(test::child<FitLabel>(euro, "walletBalance")->accessibleName(),
              QStringLiteral("Current balance, \u20ac350.00"));
    EXPECT_EQ(test::child<QLabel>(euro, "walletBaseValue")->accessibleName(),
              QStringLiteral("In your base currency, \u2248 $700.00"));
    EXPECT_EQ(visa->accessibleDescription(), QStringLiteral("Credit Card"));
    EXPECT_EQ(test::child<FitLabel>(visa, "walletBalance")->accessibleName(), QStringLiteral("Balance owed, -$950.00"));
}

// Archiving Euro removes its card, changes nothing else about the wallet, and lowers assets to
// 1400 + 600 = 2000.
TEST_F(WalletsPage, ArchiveRemovesTheCardAndKeepsTheWallet)
{
    seed();
    kv::WalletsPage& page = opened();
    page.archive(euro.id);
    ASSERT_EQ(walletCards(page).size(), 3);
    EXPECT_EQ(cardNamed(page, QStringLiteral("Euro")), nullptr);
    const Account& stored = store->data().accounts.at(1);
    EXPECT_TRUE(stored.archived);
    Account expected = euro;
    expected.archived = true;
    EXPECT_EQ(stored, expected); // nothing else changed
    EXPECT_EQ(test::child<StatCard>(page, "assetsTile")->value(), QStringLiteral("$2,000.00"));

    // A wallet that is gone: nothing is written.
    const quint64 revision = store->revision();
    // A fresh id matches no wallet, so the archive writes nothing and the revision holds.
    page.archive(QUuid::createUuid());
    EXPECT_EQ(store->revision(), revision);
}

// Balances are computed once per document change, not per card; changes the screen does not read
// cost it nothing.
TEST_F(WalletsPage, RedrawsOncePerChangeAndOnlyForWhatItReads)
{
    seed();
    kv::WalletsPage& page = opened();
    // The count is taken after the page is built, so only refreshes caused by later edits are
    // counted.
    const int before = page.refreshCount();
    QList<WalletCard*> cards = walletCards(page);

    store->add(moved(TxType::Expense, 50, checking));
    // One added transaction costs exactly one refresh, however many cards there are.
    EXPECT_EQ(page.refreshCount(), before + 1);
    // The same card objects remain, so the refresh updated them rather than rebuilding the grid.
    EXPECT_EQ(walletCards(page), cards); // updated in place
    // Checking drops from 1400 by the 50 expense to 1350.
    EXPECT_EQ(test::child<FitLabel>(cardNamed(page, QStringLiteral("Checking")), "walletBalance")->text(),
              QStringLiteral("$1,350.00"));

    store->edit(DocumentChange::Budgets, [](AppData& d) { d.budgets.append(Budget{}); });
    store->edit(DocumentChange::Goals, [](AppData& d) { d.goals.append(SavingsGoal{}); });
    // Budgets and goals are not read by this page, so these two edits leave the count where it
    // was.
    EXPECT_EQ(page.refreshCount(), before + 1);
}

// Opens each sheet the page offers: adding, transferring, and editing a card by double-click or by
// Return.
TEST_F(WalletsPage, SheetsOpenFromTheActionsAndTheCards)
{
    seed();
    kv::WalletsPage& page = opened();
    page.show();

    test::child<QPushButton>(page, "addWalletButton")->click();
    ASSERT_NE(test::openSheet<QDialog>(page), nullptr);
    EXPECT_EQ(test::openSheet<QDialog>(page)->objectName(), QStringLiteral("walletEditor"));
    test::openSheet<QDialog>(page)->reject();
    // The test waits for the sheet to close so the next openSheet call cannot find this one.
    waitUntil([&] { return test::openSheet<QDialog>(page) == nullptr; });

    test::child<QPushButton>(page, "transferButton")->click();
    ASSERT_NE(test::openSheet<QDialog>(page), nullptr);
    EXPECT_EQ(test::openSheet<QDialog>(page)->objectName(), QStringLiteral("transferSheet"));
    test::openSheet<QDialog>(page)->reject();
    waitUntil([&] { return test::openSheet<QDialog>(page) == nullptr; });

    WalletCard* euro = cardNamed(page, QStringLiteral("Euro"));
    // The double-click is sent with both the card-local point and its global position.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(20, 20), euro->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(euro, &dbl);
    ASSERT_NE(test::openSheet<QDialog>(page), nullptr);
    EXPECT_EQ(test::openSheet<QDialog>(page)->windowTitle(), QStringLiteral("Edit Wallet"));
    test::openSheet<QDialog>(page)->reject();
    waitUntil([&] { return test::openSheet<QDialog>(page) == nullptr; });

    // From the keyboard: Return on a focused card opens it too.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(euro, &enter);
    auto* editor = qobject_cast<WalletEditorSheet*>(test::openSheet<QDialog>(page));
    ASSERT_NE(editor, nullptr);
    // The editor opens on the Euro wallet as seeded, since no edit has touched it.
    EXPECT_EQ(editor->account(), this->euro);
    editor->reject();

    EXPECT_FALSE(
        test::child<QPushButton>(page, "importStatementButton")->isEnabled()); // no statement import plugged in
    EXPECT_EQ(test::child<QPushButton>(page, "importStatementButton")->toolTip(),
              QStringLiteral("Import a bank/mobile-money statement; AI sorts it into the right wallet"));
}

// Cards follow their wallet: archiving one takes out that wallet's own card, the others stay the
// same cards in the same order, with the grid's motion on or off.
TEST_F(WalletsPage, ArchivingTakesOutThatWalletsOwnCard)
{
    // The same steps run with reduced motion on, then off.
    for (const char* reduce : {"1", "0"}) {
        qputenv("QUORB_REDUCE_MOTION", reduce);
        // A store and page of their own each time: the grid takes the motion setting as it is built.
        TempStore fresh;
        LedgerFigures freshFigures{*fresh};
        // Each pass seeds its own store and builds its own page, so the first pass's archive does
        // not leak into the second.
        seed(*fresh);
        kv::WalletsPage page(*fresh, freshFigures);
        page.resize(1000, 800);
        page.show();
        const QList<WalletCard*> before = walletCards(page);
        ASSERT_EQ(before.size(), 4);
        // The tracked card is the Euro card, second in the seeded order.
        QPointer<WalletCard> euroCard = before.at(1);

        page.archive(euro.id);
        // The new list is the old one with Euro's card taken out, the others kept as the same
        // objects in the same order.
        EXPECT_EQ(walletCards(page), (QList<WalletCard*>{before.at(0), before.at(2), before.at(3)})) << reduce;
        // Out of sight at once, and destroyed once control is back in the event loop (the change may
        // come from the card's own menu).
        ASSERT_FALSE(euroCard.isNull());
        EXPECT_TRUE(euroCard->isHidden());
        // Running the posted deferred deletions performs the card's pending deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(euroCard.isNull()) << "the archived wallet's card itself is gone";
        QStringList names;
        for (WalletCard* c : walletCards(page))
            names << c->account().name;
        EXPECT_EQ(names, (QStringList{"Checking", "Visa", "Car loan"}));
        // Index 1 is now the Visa card, and it still shows its own balance.
        EXPECT_EQ(test::child<FitLabel>(walletCards(page).at(1), "walletBalance")->text(), QStringLiteral("-$950.00"));
    }
    // The variable is unset so later tests build their grids without it.
    qunsetenv("QUORB_REDUCE_MOTION");
}

// When net worth changes sign its tile keeps its object, its place in the Tab order and its place
// in the screen reader's reading; only its tint changes.
TEST_F(WalletsPage, ATileWhoseSignFlipsKeepsItsPlaceForTabAndTheScreenReader)
{
    store->edit(DocumentChange::Accounts,
                [](AppData& d) { d.accounts = {wallet(QStringLiteral("A"), AccountType::Cash, 0)}; });
    kv::WalletsPage& page = opened();
    page.resize(1000, 800);
    page.show();
    StatCard* netWorth = test::child<StatCard>(page, "netWorthTile");
    QStringList spoken;
    // The first reading and the first Tab order are taken with net worth at 0, the baseline each
    // step is compared to.
    accessibleTiles(QAccessible::queryAccessibleInterface(&page), spoken);
    const QList<StatTile*> tabbed = tilesInFocusChain(page);
    // There are three tiles in the Tab order, net worth among them.
    ASSERT_EQ(tabbed.size(), 3);
    ASSERT_TRUE(spoken.contains(QStringLiteral("Net worth")));

    // A positive step adds a loan of that size, making net worth -1 and not green; the negative
    // step has no loan, leaving it at 0 and green.
    for (double balance : {1.0, -1.0, 1.0}) {
        // A loan of 1 sends the net worth below zero; its removal brings it back.
        store->edit(DocumentChange::Accounts, [&](AppData& d) {
            d.accounts = {wallet(QStringLiteral("A"), AccountType::Cash, 0)};
            if (balance > 0)
                d.accounts.append(wallet(QStringLiteral("B"), AccountType::Loan, balance));
        });
        // One event pass lets the page apply the change before its tiles are read.
        QCoreApplication::processEvents();
        const bool green = balance < 0;
        EXPECT_EQ(netWorthIsGreen(page), green);
        QStringList spokenNow;
        accessibleTiles(QAccessible::queryAccessibleInterface(&page), spokenNow);
        EXPECT_EQ(spokenNow, spoken);
        EXPECT_EQ(tilesInFocusChain(page), tabbed);
        ASSERT_EQ(test::child<StatCard>(page, "netWorthTile"), netWorth);
        EXPECT_EQ(test::tileTint(netWorth), green ? Theme::green() : Theme::negative());
    }
}

// A summary card shown one summary after another says what a card built for the last one says,
// whether the next summary only moves amounts (its items and chips then keep their widgets) or adds
// and drops items and chips.
TEST_F(WalletsPage, ASummaryShownAfterAnotherReadsAsOneBuiltForIt)
{
    // Builds a summary by hand: the biggest and most active entries are set only when asked for,
    // the most active count is three times the wallet count, and each type amount gets the next of
    // three account types in turn.
    const auto summary = [](int count, std::optional<double> biggest, bool active, QList<double> types,
                            const QString& insight) {
        AccountSummary s;
        s.count = count;
        if (biggest) {
            s.biggest = wallet(QStringLiteral("Checking"), AccountType::Checking, *biggest);
            s.biggestValue = *biggest;
        }
        if (active) {
            s.mostActive = wallet(QStringLiteral("Visa"), AccountType::CreditCard, 0);
            s.mostActiveCount = count * 3;
        }
        const AccountType kinds[] = {AccountType::Checking, AccountType::Savings, AccountType::CreditCard};
        for (qsizetype i = 0; i < types.size(); ++i)
            s.byType.append(AccountTypeTotal{kinds[i % 3], types.at(i)});
        s.insight = insight;
        return s;
    };
    // Step to step, the summary first changes amounts only, then drops most active and gains a
    // chip, changes amounts and insight, loses biggest and all chips, and finally brings both
    // entries back.
    const AccountSummary steps[] = {
        summary(3, 1000, true, {1000, 300}, QStringLiteral("Most of it is in Checking.")),
        summary(3, 1001.5, true, {1001.5, 300}, QStringLiteral("Most of it is in Checking.")),
        summary(4, 2500, false, {2500, 300, -80}, QString()),
        summary(4, 2400, false, {2400, 310, -80}, QStringLiteral("A card is near its limit.")),
        summary(1, std::nullopt, false, {}, QString()),
        summary(2, 50, true, {50}, QStringLiteral("Only one type.")),
    };
    AccountSummaryCard shown;
    for (qsizetype i = 0; i < qsizetype(std::size(steps)); ++i) {
        SCOPED_TRACE(i);
        const QList<QLabel*> before = shown.findChildren<QLabel*>(QStringLiteral("walletSummaryValue"));
        // Items match when biggest and most active are present or absent in both this step and the
        // one before; steps 1 and 3 are such steps.
        const bool sameItems = i > 0 && steps[i].biggest.has_value() == steps[i - 1].biggest.has_value() &&
                               steps[i].mostActive.has_value() == steps[i - 1].mostActive.has_value();
        shown.setSummary(steps[i], QStringLiteral("$"));
        // A new card given only this step is the reference each reused card must read like.
        AccountSummaryCard fresh;
        fresh.setSummary(steps[i], QStringLiteral("$"));
        EXPECT_EQ(summaryTexts(shown, "walletSummaryTitle"), summaryTexts(fresh, "walletSummaryTitle"));
        EXPECT_EQ(summaryTexts(shown, "walletSummaryValue"), summaryTexts(fresh, "walletSummaryValue"));
        EXPECT_EQ(summaryTexts(shown, "walletTypeChip"), summaryTexts(fresh, "walletTypeChip"));
        EXPECT_EQ(summaryInsight(shown), summaryInsight(fresh));
        if (sameItems) {
            // When only amounts moved, the value labels must be the very same widgets as before.
            EXPECT_EQ(shown.findChildren<QLabel*>(QStringLiteral("walletSummaryValue")), before);
        }
    }
}

// The wallet editor's pickers and fields share one column: the currency picker starts and ends
// where the type picker and the balance field do, in the new-wallet sheet and in a credit card's
// editor (which adds the limit row), whatever the currency's entry.
TEST_F(WalletsPage, TheEditorsCurrencyPickerLinesUpWithTheOtherFields)
{
    store->edit(DocumentChange::Accounts, [](AppData& d) {
        // A long name, a very large negative balance and a non-base currency stress the editor's
        // column widths.
        d.accounts = {wallet(QStringLiteral("Kenya Commercial Bank Westlands Branch Premier Visa"),
                             AccountType::CreditCard, -987654321.99, QStringLiteral("NZD"))};
    });
    kv::WalletsPage& page = opened();
    page.resize(1000, 640);
    ASSERT_TRUE(showActive(&page));

    // The first opener shows the new-wallet sheet; the second double-clicks the credit card, whose
    // editor adds the limit row.
    const std::function<void()> openers[] = {
        [&] { QTest::mouseClick(test::child<QPushButton>(page, "addWalletButton"), Qt::LeftButton); },
        [&] {
            WalletCard* card = walletCards(page).at(0);
            QTest::mouseDClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        },
    };
    for (const auto& open : openers) {
        open();
        auto* sheet = qobject_cast<WalletEditorSheet*>(test::openSheet<QDialog>(page));
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
        // Returns a widget's left and right edges in sheet coordinates.
        auto edges = [&](const QWidget* w) {
            const QPoint at = w->mapTo(sheet, QPoint(0, 0));
            return std::pair{at.x(), at.x() + w->width()};
        };
        const auto type = edges(test::child<QComboBox>(sheet, "walletTypeField"));
        // The currency picker is compared through its inner combo box, the part drawn in the
        // column.
        EXPECT_EQ(edges(test::child<CurrencyPicker>(sheet, "walletCurrencyField")->comboBox()), type)
            << qPrintable(sheet->heading());
        EXPECT_EQ(edges(test::child<QWidget>(sheet, "walletBalanceField")), type) << qPrintable(sheet->heading());
        sheet->reject();
        // The test waits for the sheet to close before the next opener runs, so openSheet finds
        // only the new sheet.
        ASSERT_TRUE(waitUntil([&] { return test::openSheet<QDialog>(page) == nullptr; }));
    }
}

// The summary's "Biggest" and "Most active" shorten a wallet's long name and keep the figure after
// it whole, in the place the page has in a window of either size; the captions above stay whole.
TEST_F(WalletsPage, TheSummaryShortensAWalletsNameAndKeepsItsFigure)
{
    // The long name forces the summary to shorten it.
    const QString name = QStringLiteral("Kenya Commercial Bank Westlands Branch Premier Savings and Current Ac 1");
    store->edit(DocumentChange::Accounts, [&](AppData& d) {
        d.accounts = {wallet(name, AccountType::Checking, 987654321.99),
                      wallet(QStringLiteral("M-Pesa"), AccountType::MobileMoney, 20)};
        // Two expenses of 5 and 6 make the first wallet the most active with "2 txns" and leave
        // its balance at 987,654,321.99 - 11 = 987,654,310.99.
        d.transactions = {moved(TxType::Expense, 5, d.accounts[0]), moved(TxType::Expense, 6, d.accounts[0])};
    });
    kv::WalletsPage& page = opened();
    // The check runs at a smaller and a larger window size.
    for (const QSize place : {QSize(786, 590), QSize(1226, 850)}) {
        page.resize(place);
        ASSERT_TRUE(showActive(&page));
        QCoreApplication::processEvents();
        const QList<QLabel*> values = page.findChildren<QLabel*>(QStringLiteral("walletSummaryValue"));
        ASSERT_EQ(values.size(), 3);
        // The wallet count, the biggest wallet's figure and the most active count must appear
        // whole at the end of each value.
        const QStringList tails = {QStringLiteral("2"), QStringLiteral(" \u00b7 $987,654,310.99"),
                                   QStringLiteral(" \u00b7 2 txns")};
        for (int i = 0; i < 3; ++i) {
            const QString shown = Labels::shownText(values[i]);
            EXPECT_TRUE(shown.endsWith(tails[i])) << place.width() << " " << qPrintable(shown);
            // The shown text must fit inside the label, so the shortening happened in the name,
            // not by clipping.
            EXPECT_LE(values[i]->fontMetrics().horizontalAdvance(shown), values[i]->contentsRect().width())
                << place.width() << " " << qPrintable(shown);
            if (i > 0) {
                // The biggest and most active values keep at least the name's first ten characters
                // before the figure.
                EXPECT_TRUE(shown.startsWith(name.left(10))) << qPrintable(shown);
            }
        }
        for (const QLabel* title : page.findChildren<QLabel*>(QStringLiteral("walletSummaryTitle"))) {
            // Each caption must fit its label without being shortened.
            EXPECT_GE(title->contentsRect().width(), title->fontMetrics().horizontalAdvance(title->text()))
                << place.width() << " " << qPrintable(title->text());
        }
    }
}

} // namespace kv::test
