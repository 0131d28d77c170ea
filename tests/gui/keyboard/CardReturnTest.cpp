// Return on a card or planning row reached with Tab opens that record's editor, on every page
// whose cards and rows offer Edit: one rule for every card, as a double click or the menu's Edit.
#include "ChildByName.h"
#include "FinanceTestUtil.h"
#include "OpenSheet.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/debts/DebtCard.h"
#include "gui/debts/DebtsPage.h"
#include "gui/investments/HoldingCard.h"
#include "gui/investments/InvestmentsPage.h"
#include "gui/planning/budgets/BudgetLimitRow.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/planning/goals/GoalRow.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/planning/recurring/RecurringRow.h"
#include "gui/planning/wishlist/WishCard.h"
#include "gui/planning/wishlist/WishlistPage.h"
#include "gui/wallets/WalletCard.h"
#include "gui/wallets/WalletsPage.h"

#include <QApplication>
#include <QByteArrayList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kv;
using namespace kv::test;

namespace {

// The records every page lists: the second is the one the keyboard goes to.
const QStringList kNames = {QStringLiteral("Dining"), QStringLiteral("Groceries"), QStringLiteral("Transport")};
constexpr int kTarget = 1;

// One page, built over a store holding three of its records, and the card or row of the second.
struct PageCase
{
    const char* name;
    std::function<void(AppData&)> fill;
    std::function<QWidget*(AppStore&, LedgerFigures&)> build;
    std::function<QWidget*(QWidget* page)> target;
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

// The card of `Card` on `page` whose record `named` says is the target's.
template <typename Card>
QWidget* cardNamed(QWidget* page, const QString& objectName, const std::function<QString(const Card*)>& named)
{
    for (Card* card : children<Card>(page, objectName)) {
        if (named(card) == kNames.at(kTarget))
            return card;
    }
    return nullptr;
}

const PageCase kPages[] = {
    {"Accounts",
     [](AppData& d) {
         for (const QString& name : kNames)
             d.accounts.append(wallet(name, AccountType::Checking, 100));
     },
     [](AppStore& s, LedgerFigures& f) { return new WalletsPage(s, f); },
     [](QWidget* page) {
         return cardNamed<WalletCard>(page, QStringLiteral("walletCard"),
                                      [](const WalletCard* c) { return c->account().name; });
     }},
    {"Investments",
     [](AppData& d) {
         for (const QString& name : kNames) {
             Holding h;
             h.name = name;
             h.quantity = 1;
             h.currentPrice = 10;
             h.currency = QStringLiteral("USD");
             d.holdings.append(h);
         }
     },
     [](AppStore& s, LedgerFigures&) { return new InvestmentsPage(s); },
     [](QWidget* page) {
         return cardNamed<HoldingCard>(page, QStringLiteral("holdingCard"),
                                       [](const HoldingCard* c) { return c->holding().name; });
     }},
    {"Debts",
     [](AppData& d) {
         for (const QString& name : kNames) {
             Debt debt;
             debt.title = name;
             debt.counterparty = QStringLiteral("Sam");
             debt.principal = 500;
             d.debts.append(debt);
         }
     },
     [](AppStore& s, LedgerFigures&) { return new DebtsPage(s); },
     [](QWidget* page) {
         return cardNamed<DebtCard>(page, QStringLiteral("debtCard"),
                                    [](const DebtCard* c) { return c->debt().title; });
     }},
    {"Budgets",
     [](AppData& d) {
         for (const QString& name : kNames) {
             Budget b;
             b.category = name;
             b.monthlyLimit = 100;
             d.budgets.append(b);
         }
     },
     [](AppStore& s, LedgerFigures& f) { return new BudgetsPage(s, f); },
     // Nothing spent: the rows keep the stored order.
     [](QWidget* page) { return static_cast<QWidget*>(static_cast<BudgetsPage*>(page)->row(kTarget)); }},
    {"Goals",
     [](AppData& d) {
         for (const QString& name : kNames) {
             SavingsGoal g;
             g.name = name;
             g.target = 100;
             g.currency = QStringLiteral("USD");
             d.goals.append(g);
         }
     },
     [](AppStore& s, LedgerFigures&) { return new GoalsPage(s); },
     [](QWidget* page) { return static_cast<QWidget*>(static_cast<GoalsPage*>(page)->row(kTarget)); }},
    {"Wishlist",
     [](AppData& d) {
         for (const QString& name : kNames) {
             WishlistItem w;
             w.name = name;
             w.price = 300;
             w.currency = QStringLiteral("USD");
             d.wishlist.append(w);
         }
     },
     [](AppStore& s, LedgerFigures&) { return new WishlistPage(s); },
     [](QWidget* page) {
         return cardNamed<WishCard>(page, QStringLiteral("wishCard"), [](const WishCard* c) { return c->item().name; });
     }},
    {"Recurring",
     [](AppData& d) {
         for (const QString& name : kNames) {
             RecurringRule r;
             r.name = name;
             r.amount = 30;
             r.nextDate = QDateTime(QDate(2026, 4, 1), QTime(12, 0), Qt::UTC);
             d.recurring.append(r);
         }
     },
     [](AppStore& s, LedgerFigures& f) { return new RecurringPage(s, f); },
     [](QWidget* page) { return static_cast<QWidget*>(static_cast<RecurringPage*>(page)->row(kTarget)); }},
};

class CardReturnTest : public ::testing::TestWithParam<PageCase>
{
protected:
    // Thursday 5 March 2026, 15:00 UTC (tests run with TZ=UTC).
    ScopedClock clock{QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC)};
    TempStore store;
    LedgerFigures figures{*store};
    std::unique_ptr<QWidget> page;
    QWidget* target = nullptr;

    // The page shown at its share of a 1000 × 640 window beside the sidebar, and the keyboard gone
    // from its top with Tab, as a user goes, until the card holds the focus.
    void tabToTheCard()
    {
        const PageCase& c = GetParam();
        store->edit(DocumentChange::allParts(), c.fill);
        page.reset(c.build(*store, figures));
        page->resize(780, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QApplication::setActiveWindow(page.get());
        QCoreApplication::processEvents();
        target = c.target(page.get());
        ASSERT_NE(target, nullptr);
        for (int presses = 0; QApplication::focusWidget() != target; ++presses) {
            ASSERT_LT(presses, 100) << "Tab never reached the card";
            QWidget* at = QApplication::focusWidget();
            QTest::keyClick(at ? at : page.get(), Qt::Key_Tab);
        }
        ASSERT_TRUE(sheetsOpenOver(page.get()).isEmpty());
    }
};

} // namespace

TEST_P(CardReturnTest, ReturnOnACardReachedWithTabOpensItsEditor)
{
    ASSERT_NO_FATAL_FAILURE(tabToTheCard());
    const AppData document = store->data();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    const QList<QDialog*> sheets = sheetsOpenOver(page.get());
    ASSERT_EQ(sheets.size(), 1) << "Return opened no editor";
    EXPECT_TRUE(sheetEdits(sheets.at(0), kNames.at(kTarget))) << sheets.at(0)->windowTitle().toStdString();
    EXPECT_TRUE(store->data() == document);
    sheets.at(0)->reject();
}

// Return in a control of the card (a field, a switch, a button, a menu's button) is that
// control's: it opens no editor, on any of the card's controls the keyboard reaches.
using CardControlsReturnTest = CardReturnTest;

TEST_P(CardControlsReturnTest, ReturnInTheCardsOwnControlsOpensNoEditor)
{
    ASSERT_NO_FATAL_FAILURE(tabToTheCard());
    QStringList visited;
    for (QTest::keyClick(target, Qt::Key_Tab); target->isAncestorOf(QApplication::focusWidget());
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab)) {
        QWidget* control = QApplication::focusWidget();
        ASSERT_FALSE(visited.contains(control->objectName())) << "Tab went round the card";
        visited.append(control->objectName());
        // A menu its Return opens runs in a loop of its own: closed once it is up.
        QTimer::singleShot(0, page.get(), [] {
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
        });

        QTest::keyClick(control, Qt::Key_Return);

        EXPECT_TRUE(sheetsOpenOver(page.get()).isEmpty()) << control->objectName().toStdString();
        // Back where the keyboard was once a menu closed, for the next Tab.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(page.get());
        if (QApplication::focusWidget() != control)
            control->setFocus(Qt::TabFocusReason);
    }
    EXPECT_FALSE(visited.isEmpty()) << "Tab reached no control of the card";
}

namespace {

std::string pageName(const ::testing::TestParamInfo<PageCase>& info)
{
    return info.param.name;
}

// The pages whose cards or rows hold controls of their own.
std::vector<PageCase> pagesWithControlsOnCards()
{
    std::vector<PageCase> out;
    for (const PageCase& c : kPages) {
        if (QByteArrayList{"Debts", "Wishlist", "Recurring"}.contains(c.name))
            out.push_back(c);
    }
    return out;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EveryPage, CardReturnTest, ::testing::ValuesIn(kPages), pageName);
INSTANTIATE_TEST_SUITE_P(EveryPage, CardControlsReturnTest, ::testing::ValuesIn(pagesWithControlsOnCards()), pageName);
