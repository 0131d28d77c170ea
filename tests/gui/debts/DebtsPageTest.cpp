/*
 * Tests the debts page on its own and inside the main window. The checks cover the empty state,
 * the two columns and their order, the three total tiles and the card menu actions. The page is
 * built on a temporary store, and each change goes through store edits or the cards' menus, after
 * which the columns, the card objects and the totals are read back. Page registration is cleared
 * before and after the window tests so the registry does not carry over into other tests. The last
 * test uses the window's LedgerFigures counter to show that the payment sheet gets wallet balances
 * from those figures.
 */
#include "AccessibleTree.h"
#include "ChildByName.h"
#include "CurrentPage.h"
#include "DebtsTestUtil.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "gui/debts/DebtCard.h"
#include "gui/debts/DebtColumn.h"
#include "gui/debts/DebtsPage.h"
#include "gui/debts/PaymentSheet.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/StartUp.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/StatTile.h"

#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;
using test::debt;
using test::utc;

namespace {

// Reads the titles of a column's cards, found by the object name "debtCard", in the order the
// column holds them.
QStringList titles(DebtColumn* column)
{
    QStringList out;
    for (DebtCard* card : test::children<DebtCard>(column, QStringLiteral("debtCard")))
        out << card->titleText();
    return out;
}

// Returns the card menu action whose text matches exactly, or nullptr when there is none, so a
// test can check the action exists before triggering it.
QAction* menuAction(DebtCard* card, const QString& text)
{
    for (QAction* a : card->menu()->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

class DebtsPageTest : public ::testing::Test
{
protected:
    ScopedClock clock{utc(2026, 6, 10, 15)};
    test::TempStore store;
    // Built on the same store; the window tests pass it to MainWindow, and the last test reads its
    // months-computed counter.
    LedgerFigures figures{*store};
};

TEST_F(DebtsPageTest, NoDebtsShowsTheTwoLineHintAndZeroTotalsWithAGreenNet)
{
    DebtsPage view(*store);
    EXPECT_FALSE(test::child<EmptyHint>(view, "debtsEmpty")->isHidden());
    // With no debts, the hint is shown and the scroll area holding the columns is hidden.
    EXPECT_TRUE(test::child<QScrollArea>(view, "debtColumns")->isHidden());
    EXPECT_EQ(test::child<EmptyHint>(view, "debtsEmpty")->text(),
              QStringLiteral("No debts tracked.\nAdd a car loan or money you borrowed under \"I Owe\", and money "
                             "you've lent under \"Owed To Me\"."));
    for (StatCard* card : {test::child<StatCard>(view, "iOweTotal"), test::child<StatCard>(view, "owedToMeTotal"),
                           test::child<StatCard>(view, "netPosition")})
        EXPECT_EQ(card->value(), QStringLiteral("$0.00"));
    // A zero net position still counts as positive and is shown in the positive colour.
    EXPECT_TRUE(test::netIsPositive(view));
}

TEST_F(DebtsPageTest, TotalsAndColumnsUnsettledFirstInStoredOrder)
{
    store->edit(DocumentChange::Debts, [](AppData& d) {
        d.debts = {debt("A", DebtKind::IOwe, 100, {}, true), debt("B", DebtKind::IOwe, 100, {30}),
                   debt("C", DebtKind::OwedToMe, 40), debt("D", DebtKind::IOwe, 50)};
    });
    DebtsPage view(*store);
    EXPECT_TRUE(test::child<EmptyHint>(view, "debtsEmpty")->isHidden());
    // Open debts come first in stored order (B before D), then the settled A; C goes to the other
    // column.
    EXPECT_EQ(titles(test::child<DebtColumn>(view, "iOweColumn")), QStringList({"B", "D", "A"}));
    EXPECT_EQ(titles(test::child<DebtColumn>(view, "owedToMeColumn")), QStringList({"C"}));
    EXPECT_EQ(test::columnCount(view, "iOweColumn"), QStringLiteral("3"));
    EXPECT_EQ(test::child<StatCard>(view, "iOweTotal")->value(), QStringLiteral("$120.00"));
    EXPECT_EQ(test::child<StatCard>(view, "owedToMeTotal")->value(), QStringLiteral("$40.00"));
    EXPECT_EQ(test::child<StatCard>(view, "netPosition")->value(), QStringLiteral("-$80.00"));
    EXPECT_FALSE(test::netIsPositive(view));

    // Settling from the card's menu moves the card to the bottom and out of the totals.
    DebtCard* b = test::columnCards(view, QStringLiteral("iOweColumn")).at(0);
    ASSERT_NE(menuAction(b, QStringLiteral("Mark settled")), nullptr);
    // The action is triggered directly, without opening the menu.
    menuAction(b, QStringLiteral("Mark settled"))->trigger();
    // B, now settled, drops below A and leaves the total, which becomes D's 50.
    EXPECT_EQ(titles(test::child<DebtColumn>(view, "iOweColumn")), QStringList({"D", "A", "B"}));
    EXPECT_EQ(test::child<StatCard>(view, "iOweTotal")->value(), QStringLiteral("$50.00"));
    EXPECT_TRUE(store->data().debts.at(1).settled);

    // Delete removes the card and its share at once; equal totals give a green zero.
    DebtCard* d = test::columnCards(view, QStringLiteral("iOweColumn")).at(0);
    menuAction(d, QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(titles(test::child<DebtColumn>(view, "iOweColumn")), QStringList({"A", "B"}));
    // Deleting D leaves A, B and C in the store, so index 2 in the next edit is C.
    EXPECT_EQ(store->data().debts.size(), 3);
    store->edit(DocumentChange::Debts, [](AppData& data) { data.debts[2].principal = 0; });
    // With C's principal set to 0, both totals are zero, since A and B are settled, and the net is
    // a green zero.
    EXPECT_EQ(test::child<StatCard>(view, "netPosition")->value(), QStringLiteral("$0.00"));
    EXPECT_TRUE(test::netIsPositive(view));
}

TEST_F(DebtsPageTest, OneDirectionOnlyShowsTheOtherColumnsEmptyTextWithoutACount)
{
    store->edit(DocumentChange::Debts, [](AppData& d) { d.debts = {debt("Lent", DebtKind::OwedToMe, 10)}; });
    DebtsPage view(*store);
    EXPECT_TRUE(test::columnShowsEmpty(view, "iOweColumn"));
    // An empty column shows its empty text and no count at all, rather than "0".
    EXPECT_EQ(test::columnCount(view, "iOweColumn"), QString());
    EXPECT_FALSE(test::columnShowsEmpty(view, "owedToMeColumn"));
    EXPECT_EQ(test::columnCount(view, "owedToMeColumn"), QStringLiteral("1"));

    // Changing the kind moves the debt from one column to the other.
    store->edit(DocumentChange::Debts, [](AppData& d) { d.debts[0].kind = DebtKind::IOwe; });
    EXPECT_TRUE(test::columnShowsEmpty(view, "owedToMeColumn"));
    EXPECT_EQ(titles(test::child<DebtColumn>(view, "iOweColumn")), QStringList({"Lent"}));
}

TEST_F(DebtsPageTest, ActionsOnADebtDeletedMeanwhileWriteNothing)
{
    store->edit(DocumentChange::Debts, [](AppData& d) { d.debts = {debt("A", DebtKind::IOwe, 10)}; });
    DebtsPage view(*store);
    // This debt was never stored, so it stands for one that was deleted while the card was on
    // screen.
    const Debt gone = debt("Gone", DebtKind::IOwe, 10);
    const quint64 revision = store->revision();
    view.toggleSettled(gone);
    view.deleteDebt(gone);
    // Both settling and deleting a debt that is not in the store leave the revision unchanged.
    EXPECT_EQ(store->revision(), revision);
}

TEST_F(DebtsPageTest, ATransactionChangeDoesNotRedrawTheCards)
{
    store->edit(DocumentChange::Debts, [](AppData& d) { d.debts = {debt("A", DebtKind::IOwe, 10)}; });
    DebtsPage view(*store);
    DebtCard* card = test::columnCards(view, QStringLiteral("iOweColumn")).at(0);
    Transaction t;
    t.amount = 5;
    store->add(t);
    // Adding a transaction does not replace the card, and neither does editing the debt: the same
    // card object is filled with the new title.
    EXPECT_EQ(test::columnCards(view, QStringLiteral("iOweColumn")).at(0), card);
    store->edit(DocumentChange::Debts, [](AppData& d) { d.debts[0].title = QStringLiteral("Renamed"); });
    EXPECT_EQ(test::columnCards(view, QStringLiteral("iOweColumn")).at(0), card) << "cards are refilled, not rebuilt";
    EXPECT_EQ(card->titleText(), QStringLiteral("Renamed"));
}

TEST_F(DebtsPageTest, RegisteredForTheDebtsSectionAndEveryControlHasAName)
{
    store->edit(DocumentChange::Debts, [](AppData& d) {
        Debt plan = debt("Car", DebtKind::IOwe, 1000, {100});
        plan.isInstallment = true;
        plan.installmentAmount = 100;
        plan.dueDate = utc(2026, 1, 1);
        d.debts = {plan, debt("Lent", DebtKind::OwedToMe, 20, {}, true)};
    });
    // The registry is cleared first so only the debts page is registered, and again at the end so
    // this test's registration does not affect later ones.
    PageRegistry::clearForTesting();
    registerDebtsPage();
    {
        MainWindow window(*store, figures, MainWindow::Options{});
        StartUp::showPageNow(window);
        window.select(Section::Debts);
        auto* view = test::currentPage<DebtsPage>(window);
        ASSERT_NE(view, nullptr);
        window.show();
        test::settle();
        // An empty joined list means every control in the window has an accessible name.
        EXPECT_EQ(test::unnamedControls(&window).join(QStringLiteral("; ")).toStdString(), "");
        for (QWidget* sheet :
             std::initializer_list<QWidget*>{view->openAdd(), view->openPayment(store->data().debts.at(0)),
                                             view->openHistory(store->data().debts.at(0))}) {
            test::settle();
            EXPECT_EQ(test::unnamedControls(sheet).join(QStringLiteral("; ")).toStdString(), "")
                << sheet->objectName().toStdString();
            sheet->close();
        }
    }
    PageRegistry::clearForTesting();
}

// Record payment, clicked on a card of the page the window shows, lists each wallet with its
// balance from the figures the window keeps: worked out from the document, it was a pass over every
// transaction each time the sheet opened.
TEST_F(DebtsPageTest, RecordPaymentTakesTheWalletsBalancesFromTheKeptFigures)
{
    Account cash;
    cash.name = QStringLiteral("Cash");
    cash.openingBalance = 500;
    store->edit(DocumentChange::Debts | DocumentChange::Accounts, [&cash](AppData& d) {
        d.accounts = {cash};
        d.debts = {debt("Car", DebtKind::IOwe, 1000)};
    });
    // Six 20.00 expenses from the wallet, one each month from January to June 2025, give months
    // for the figures to sum.
    for (int month = 1; month <= 6; ++month) {
        Transaction fuel;
        fuel.amount = 20;
        fuel.accountID = cash.id;
        fuel.date = utc(2025, month, 3);
        store->add(fuel);
    }
    PageRegistry::clearForTesting();
    registerDebtsPage();
    {
        MainWindow window(*store, figures, MainWindow::Options{});
        StartUp::showPageNow(window);
        window.select(Section::Debts);
        window.show();
        test::settle();
        auto* view = test::currentPage<DebtsPage>(window);
        ASSERT_NE(view, nullptr);
        // The counter is read just before the click; it has to grow while the sheet opens.
        const int summed = figures.monthsComputed();
        DebtCard* card = test::columnCards(*view, QStringLiteral("iOweColumn")).at(0);
        test::child<QPushButton>(card, "recordPayment")->click();
        test::settle();
        auto* sheet = window.findChild<QDialog*>(QStringLiteral("paymentSheet"));
        ASSERT_NE(sheet, nullptr);
        EXPECT_GT(figures.monthsComputed(), summed) << "the balances come from the kept figures";
        // Worked example: opening balance 500 minus 6 × 20 = 380, formatted the same way the sheet
        // formats its wallet entries.
        const QString expected = PaymentSheet::walletEntryText(cash, 500 - 6 * 20);
        // Index 1, because index 0 is the "Select wallet…" placeholder.
        EXPECT_EQ(test::child<QComboBox>(sheet, "paymentWallet")->itemText(1), expected);
        sheet->close();
    }
    PageRegistry::clearForTesting();
}
