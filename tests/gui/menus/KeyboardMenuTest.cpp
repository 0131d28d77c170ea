// Every card and row menu opens from the keyboard as well as with the mouse: the Menu key and
// Shift+F10 on the focused card or row open its menu at the card or row, and Tab reaches every card,
// row and list.
#include "ChildByName.h"
#include "EventLoop.h"
#include "FinanceTestUtil.h"
#include "MenuDriving.h"
#include "NewPage.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/calendar/DayDetail.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/debts/DebtCard.h"
#include "gui/debts/DebtColumn.h"
#include "gui/debts/DebtPaymentsSheet.h"
#include "gui/debts/DebtsPage.h"
#include "gui/investments/HoldingCard.h"
#include "gui/investments/InvestmentsPage.h"
#include "gui/planning/goals/GoalRow.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/planning/recurring/RecurringRow.h"
#include "gui/planning/wishlist/WishCard.h"
#include "gui/planning/wishlist/WishlistPage.h"
#include "gui/transactions/TransactionsPage.h"
#include "gui/wallets/WalletCard.h"
#include "gui/wallets/WalletsPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QListView>
#include <QListWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// The category given to every expense in the ledger and day-detail cases, so both transactions of
// a case share it.
const QString kMenuCategory = QStringLiteral("Dining");

// Builds a UTC date-time at 12:00 on the given day, twelve hours from either midnight.
QDateTime noon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC);
}

// One screen with a card or row menu, built over a store with records.
struct Screen
{
    // Owns the whole widget tree of the case; target points into that tree and is only valid while
    // page holds it.
    std::unique_ptr<QWidget> page;
    // The card or row whose menu opens, or the list whose current row's menu opens.
    QWidget* target = nullptr;
    // For a list: the row made current before the key.
    int row = -1;
};

// One entry of the case table: name becomes part of the test names, menu is the objectName the
// opened QMenu must have, and build fills the store and returns the screen.
struct MenuCase
{
    const char* name;
    const char* menu;
    std::function<Screen(AppStore&, LedgerFigures&)> build;
};

// A contact with only its name and a "manual" source set.
Contact person(const QString& name)
{
    Contact c;
    c.name = name;
    c.source = QStringLiteral("manual");
    return c;
}

// Creates the page with test::newPage, gives ownership to screen.page and returns the raw pointer,
// which stays valid as long as the screen holds the page.
template <typename Page>
Page* place(Screen& screen, AppStore& store, LedgerFigures& figures)
{
    auto* page = test::newPage<Page>(store, figures);
    screen.page.reset(page);
    return page;
}

// Each entry is addressed by its index in the parameterised tests, and every suite sizes its range
// with std::size(kCases), so a new entry gets the keyboard, right-click and Tab tests without
// further changes.
const MenuCase kCases[] = {
    {"LedgerRow", "rowMenu",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Transactions, [](AppData& d) {
             d.transactions = {expenseAt(QStringLiteral("Cafe"), 4, noon(2026, 3, 4), kMenuCategory),
                               expenseAt(QStringLiteral("Market"), 30, noon(2026, 3, 2), kMenuCategory)};
         });
         Screen s;
         auto* view = place<TransactionsPage>(s, store, figures);
         auto* list = test::child<QListView>(view, QStringLiteral("ledgerList"));
         s.target = list;
         // The second transaction's row, wherever the day headers put it.
         for (int r = list->model()->rowCount() - 1; r >= 0 && s.row < 0; --r) {
             if (list->model()->index(r, 0).data().toString().contains(QStringLiteral("Market")))
                 s.row = r;
         }
         return s;
     }},
    {"WalletCard", "walletMenu",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Accounts, [](AppData& d) {
             d.accounts = {wallet(QStringLiteral("Checking"), AccountType::Checking, 100),
                           wallet(QStringLiteral("Cash"), AccountType::Cash, 20)};
         });
         Screen s;
         // Takes the second of the children named walletCard rather than the first.
         s.target =
             test::children<WalletCard>(place<WalletsPage>(s, store, figures), QStringLiteral("walletCard")).at(1);
         return s;
     }},
    {"HoldingCard", "holdingMenu",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Holdings, [](AppData& d) {
             Holding h;
             h.name = QStringLiteral("Apple");
             h.quantity = 1;
             h.currentPrice = 10;
             h.currency = QStringLiteral("USD");
             d.holdings = {h};
         });
         Screen s;
         s.target =
             test::children<HoldingCard>(place<InvestmentsPage>(s, store, figures), QStringLiteral("holdingCard"))
                 .at(0);
         return s;
     }},
    {"DebtCard", "debtMenu",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Debts, [](AppData& d) {
             Debt debt;
             debt.title = QStringLiteral("Car");
             debt.principal = 900;
             debt.currency = QStringLiteral("USD");
             d.debts = {debt};
         });
         Screen s;
         // The card is looked for inside the column named iOweColumn, so the debt as filled in
         // here must show there.
         s.target = test::children<DebtCard>(test::child<DebtColumn>(place<DebtsPage>(s, store, figures), "iOweColumn"),
                                             QStringLiteral("debtCard"))
                        .at(0);
         return s;
     }},
    {"PaymentRow", "paymentRowMenu",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Debts, [](AppData& d) {
             Debt debt;
             debt.title = QStringLiteral("Car");
             debt.principal = 900;
             debt.currency = QStringLiteral("USD");
             DebtPayment first;
             first.amount = 100;
             first.date = noon(2026, 2, 1);
             DebtPayment second;
             second.amount = 50;
             second.date = noon(2026, 3, 1);
             debt.payments = {first, second};
             d.debts = {debt};
         });
         Screen s;
         // The sheet is not a page made by place; it is built over the store with the id of the
         // only debt, read back from the store after the edit, and handed to s.page for ownership.
         auto* sheet = new DebtPaymentsSheet(store, store.data().debts.at(0).id);
         s.page.reset(sheet);
         // The second of the buttons named paymentRow, one for each of the two payments.
         s.target = test::children<QAbstractButton>(sheet, QStringLiteral("paymentRow")).at(1);
         return s;
     }},
    {"GoalRow", "rowMenu",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Goals, [](AppData& d) {
             SavingsGoal g;
             g.name = QStringLiteral("House");
             g.target = 100;
             g.currency = QStringLiteral("USD");
             d.goals = {g};
         });
         Screen s;
         // Row 0 is the row of the only goal.
         s.target = place<GoalsPage>(s, store, figures)->row(0);
         return s;
     }},
    {"RecurringRow", "rowMenu",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Recurring, [](AppData& d) {
             RecurringRule r;
             r.name = QStringLiteral("Rent");
             r.amount = 900;
             r.nextDate = noon(2026, 4, 1);
             d.recurring = {r};
         });
         Screen s;
         s.target = place<RecurringPage>(s, store, figures)->row(0);
         return s;
     }},
    {"WishCard", "wishActions",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Wishlist,
                    [](AppData& d) { d.wishlist = {test::wishFor(QStringLiteral("Bike"), 300)}; });
         Screen s;
         s.target = place<WishlistPage>(s, store, figures)->card(0);
         return s;
     }},
    {"ContactRow", "contactRowMenu",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Contacts, [](AppData& d) {
             d.contacts = {person(QStringLiteral("Ann")), person(QStringLiteral("Bob"))};
         });
         Screen s;
         // For a list target, row names the row made current before the key is sent: here the
         // second contact row.
         s.target = place<ContactsPage>(s, store, figures)->findChild<QListView*>(QStringLiteral("contactsList"));
         s.row = 1;
         return s;
     }},
    {"DayDetailRow", "dayDetailRowMenu",
     [](AppStore& store, LedgerFigures& figures) {
         store.edit(DocumentChange::Transactions, [](AppData& d) {
             d.transactions = {expenseAt(QStringLiteral("Cafe"), 4, noon(2026, 3, 4), kMenuCategory),
                               expenseAt(QStringLiteral("Bakery"), 3, noon(2026, 3, 4), kMenuCategory)};
         });
         Screen s;
         auto* detail = place<DayDetail>(s, store, figures);
         // setDay runs before the list is looked up and before show, so the list already holds the
         // day's two transactions when row 1 is made current.
         detail->setDay(noon(2026, 3, 4));
         s.target = detail->findChild<QListWidget*>(QStringLiteral("dayDetailList"));
         s.row = 1;
         return s;
     }},
};

// A key with its modifiers that should open the menu of the focused card or row.
struct MenuKey
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// KeyboardMenu's second parameter is instantiated as Range(0, 2), which has to match the number of
// entries here.
const MenuKey kKeys[] = {
    {"MenuKey", Qt::Key_Menu, Qt::NoModifier},
    {"ShiftF10", Qt::Key_F10, Qt::ShiftModifier},
};

class ScreenTest
{
protected:
    // A fixed size gives every case the same layout. The ASSERT_TRUE ends only this helper when it
    // fails, not the calling test.
    static void show(Screen& screen)
    {
        screen.page->setGeometry(0, 0, 780, 580);
        ASSERT_TRUE(showActive(screen.page.get()));
    }

    // Where the menu should open, in global coordinates.
    static QRect anchor(const Screen& screen)
    {
        // For a list, the anchor is the target row's visualRect, which is in viewport coordinates
        // and is therefore mapped through the viewport. Other targets use their whole rectangle.
        if (auto* view = qobject_cast<QAbstractItemView*>(screen.target)) {
            const QRect row = view->visualRect(view->model()->index(screen.row, 0));
            return QRect(view->viewport()->mapToGlobal(row.topLeft()), row.size());
        }
        return QRect(screen.target->mapToGlobal(QPoint(0, 0)), screen.target->size());
    }

    // Members are built in declaration order: the clock is fixed to noon on 10 March 2026 before
    // the store exists, and figures is built over the store, so it has to come after it.
    ScopedClock clock{noon(2026, 3, 10)};
    TempStore store;
    LedgerFigures figures{*store};
};

// The parameter is a case index and a key index; Combine pairs each of the 10 cases with both
// keys, giving 20 tests.
class KeyboardMenu : public ScreenTest, public ::testing::TestWithParam<std::tuple<int, int>>
{
protected:
    const MenuCase& menuCase() const { return kCases[std::get<0>(GetParam())]; }
    const MenuKey& menuKey() const { return kKeys[std::get<1>(GetParam())]; }
};

// MouseMenu is an alias for this fixture, so both take a single case index.
class TabToCard : public ScreenTest, public ::testing::TestWithParam<int>
{
protected:
    const MenuCase& menuCase() const { return kCases[GetParam()]; }
};

using MouseMenu = TabToCard;

// The item a keyboard menu starts on: its first that can be chosen.
QAction* firstItem(QMenu* menu)
{
    // Skips hidden, disabled and separator actions. It returns nullptr when no action qualifies,
    // which the test asserts against before comparing.
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            return action;
    }
    return nullptr;
}

} // namespace

TEST_P(KeyboardMenu, TheKeyOpensTheMenuAtTheFocusedCardOrRow)
{
    Screen screen = menuCase().build(*store, figures);
    ASSERT_NE(screen.target, nullptr);
    show(screen);
    // A list opens the menu of its current row, so the row is made current before focusing and
    // sending the key.
    if (auto* view = qobject_cast<QAbstractItemView*>(screen.target)) {
        ASSERT_GE(screen.row, 0);
        view->setCurrentIndex(view->model()->index(screen.row, 0));
    }
    // Focus arrives through the event loop after the window is shown, so the test waits for it
    // instead of checking at once.
    screen.target->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return screen.target->hasFocus(); }));

    // The key goes to the focused target itself, not to the page.
    keyClick(screen.target, menuKey().key, menuKey().modifiers);
    ASSERT_TRUE(waitUntil([&] { return openMenu() != nullptr; }));
    QMenu* menu = openMenu();
    EXPECT_EQ(menu->objectName(), QString::fromLatin1(menuCase().menu));
    // Opened at the card or row (the pointer rests elsewhere).
    EXPECT_TRUE(menu->geometry().intersects(anchor(screen)))
        << "menu at " << menu->x() << "," << menu->y() << "; target at " << anchor(screen).x() << ","
        << anchor(screen).y();
    // It starts on its first item, as keyboard menus do, so a screen reader reads that item at once.
    ASSERT_NE(firstItem(menu), nullptr);
    // A menu opened by keyboard must have its first choosable item active.
    EXPECT_EQ(menu->activeAction(), firstItem(menu));
    // Escape closes the menu, and the wait makes sure no menu is still open when the next test
    // starts.
    keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return openMenu() == nullptr; }));
}

// The same menu opened by a right click starts on no item.
TEST_P(MouseMenu, ARightClickOpensTheMenuOnNoItem)
{
    Screen screen = menuCase().build(*store, figures);
    show(screen);
    QWidget* target = screen.target;
    QPoint at = target->rect().center();
    // For a list, the click goes to the viewport at the centre of the row's visualRect, since that
    // rectangle is in viewport coordinates.
    if (auto* view = qobject_cast<QAbstractItemView*>(screen.target)) {
        target = view->viewport();
        at = view->visualRect(view->model()->index(screen.row, 0)).center();
    }
    rightClick(target, at);
    ASSERT_TRUE(waitUntil([&] { return openMenu() != nullptr; }));
    QMenu* menu = openMenu();
    EXPECT_EQ(menu->objectName(), QString::fromLatin1(menuCase().menu));
    // A menu opened by the mouse must have no active action, in contrast to the keyboard test.
    EXPECT_EQ(menu->activeAction(), nullptr);
    keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return openMenu() == nullptr; }));
}

// A list is reached as a whole; its rows then follow the arrows.
TEST_P(TabToCard, TabReachesTheCardOrRow)
{
    Screen screen = menuCase().build(*store, figures);
    show(screen);
    // Starts from the page and presses Tab up to 60 times. Each press goes to the widget that has
    // focus, or to the page when none does. If the target has not gained focus after 60 presses,
    // the check below fails.
    screen.page->setFocus();
    for (int i = 0; i < 60 && !screen.target->hasFocus(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        keyClick(focused ? focused : screen.page.get(), Qt::Key_Tab);
    }
    EXPECT_TRUE(screen.target->hasFocus());
}

// Test names join the case name and the key name, for example LedgerRow_MenuKey.
INSTANTIATE_TEST_SUITE_P(EveryMenu, KeyboardMenu,
                         ::testing::Combine(::testing::Range(0, int(std::size(kCases))), ::testing::Range(0, 2)),
                         [](const auto& info) {
                             return std::string(kCases[std::get<0>(info.param)].name) + "_" +
                                    kKeys[std::get<1>(info.param)].name;
                         });

// Named after the case alone, since this suite has one parameter.
INSTANTIATE_TEST_SUITE_P(EveryCard, TabToCard, ::testing::Range(0, int(std::size(kCases))),
                         [](const auto& info) { return std::string(kCases[info.param].name); });

// Shares the EveryMenu prefix with the keyboard suite; the fixture names MouseMenu and
// KeyboardMenu keep the generated test names apart.
INSTANTIATE_TEST_SUITE_P(EveryMenu, MouseMenu, ::testing::Range(0, int(std::size(kCases))),
                         [](const auto& info) { return std::string(kCases[info.param].name); });
