// A screen reader acts on a card or a row as a keyboard user does: its "Edit" opens the editor the
// menu's Edit opens, and its "ShowMenu" opens the menu the Menu key opens, at the card.
#include "ChildByName.h"
#include "EventLoop.h"
#include "MenuDriving.h"
#include "NewPage.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/contacts/ContactEditorSheet.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/debts/DebtsPage.h"
#include "gui/investments/InvestmentsPage.h"
#include "gui/planning/PlanningRow.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/planning/wishlist/WishlistPage.h"
#include "gui/wallets/WalletsPage.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/ContextMenuKeys.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace kv;

namespace {

// One kind of card or row on its page: the document it needs, the page, where the card is, and the
// editor and menu it opens.
struct CardKind
{
    // Used by PrintTo and by the suite's name generator, so each kind's name must be unique and
    // fit gtest's name rules, e.g. the "Debt" case runs as
    // EveryCard/CardActions.EditAndShowMenuDoWhatTheMenuAndTheMenuKeyDo/Debt.
    const char* name;
    // The part of the document that fill changes; the test passes it to store->edit together with
    // fill.
    DocumentChange::Parts parts;
    std::function<void(AppData&)> fill;
    // The test wraps the result in a unique_ptr, so the factory must return a page that nothing
    // else owns.
    std::function<QWidget*(AppStore&, LedgerFigures&)> page;
    // The card or row a user reaches (a list for the rows of a list).
    std::function<QWidget*(QWidget* page)> card;
    // Object name of the QDialog that Edit must show under the page; the accessible Edit and the
    // menu's Edit are both looked up by it.
    const char* editor;
    // Prefix the read menu must start with; readAndCloseMenu puts the menu's objectName first, so
    // this is that object name.
    const char* menu;
};

// gtest finds this by argument-dependent lookup and prints the kind's name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const CardKind& kind, std::ostream* out)
{
    *out << kind.name;
}

template <typename Page>
std::function<QWidget*(AppStore&, LedgerFigures&)> pageOf()
{
    // Captures nothing, so one factory per page type serves every kind that shows that page.
    return [](AppStore& store, LedgerFigures& figures) -> QWidget* { return test::newPage<Page>(store, figures); };
}

std::function<QWidget*(QWidget*)> first(const char* objectName)
{
    // Capturing the pointer is enough because every caller passes a string literal; value(0)
    // yields nullptr when no child has that name, which the test's ASSERT_NE on the card then
    // reports.
    return [objectName](QWidget* page) -> QWidget* {
        return test::children<QWidget>(page, QString::fromLatin1(objectName)).value(0);
    };
}

QWidget* firstPlanningRow(QWidget* page)
{
    // Planning rows are looked up by type and not by object name, so the first row of any name is
    // taken.
    return test::children<PlanningRow>(page, QString()).value(0);
}

const QList<CardKind>& cardKinds()
{
    // Built once and kept for the process; the three planning kinds share the menu name "rowMenu"
    // and differ only in page and editor.
    static const QList<CardKind> kinds{
        {"Debt", DocumentChange::Debts,
         [](AppData& d) {
             Debt debt;
             debt.title = QStringLiteral("Car loan");
             debt.principal = 900;
             d.debts << debt;
         },
         pageOf<DebtsPage>(), first("debtCard"), "debtEditor", "debtMenu"},
        {"Wallet", DocumentChange::Accounts,
         [](AppData& d) {
             Account a;
             a.name = QStringLiteral("Everyday");
             d.accounts << a;
         },
         pageOf<WalletsPage>(), first("walletCard"), "walletEditor", "walletMenu"},
        {"Holding", DocumentChange::Holdings,
         [](AppData& d) {
             Holding h;
             h.name = QStringLiteral("Index fund");
             h.symbol = QStringLiteral("IDX");
             h.quantity = 3;
             d.holdings << h;
         },
         pageOf<InvestmentsPage>(), first("holdingCard"), "holdingEditor", "holdingMenu"},
        {"Wish", DocumentChange::Wishlist,
         [](AppData& d) {
             WishlistItem w;
             w.name = QStringLiteral("Bike");
             w.price = 400;
             d.wishlist << w;
         },
         pageOf<WishlistPage>(), first("wishCard"), "wishEditor", "wishActions"},
        {"Budget", DocumentChange::Budgets,
         [](AppData& d) {
             Budget b;
             b.category = QStringLiteral("Dining");
             b.monthlyLimit = 100;
             d.budgets << b;
         },
         pageOf<BudgetsPage>(), firstPlanningRow, "budgetEditor", "rowMenu"},
        {"Recurring", DocumentChange::Recurring,
         [](AppData& d) {
             RecurringRule r;
             r.name = QStringLiteral("Rent");
             r.amount = 800;
             d.recurring << r;
         },
         pageOf<RecurringPage>(), firstPlanningRow, "recurringEditor", "rowMenu"},
        {"Goal", DocumentChange::Goals,
         [](AppData& d) {
             SavingsGoal g;
             g.name = QStringLiteral("Holiday");
             g.target = 2000;
             d.goals << g;
         },
         pageOf<GoalsPage>(), firstPlanningRow, "goalEditor", "rowMenu"},
    };
    return kinds;
}

// The sheet of that name now up under `page`, if any.
QDialog* shownSheet(QWidget* page, const char* name)
{
    return test::shownOrNull<QDialog>(page, QString::fromLatin1(name));
}

// The menu that is up, by its name and items; closed once read.
QString readAndCloseMenu()
{
    // When no menu is up, the placeholder returned below still compares, so a missing menu
    // surfaces as a text mismatch instead of a crash.
    QMenu* menu = test::openMenu();
    if (!menu)
        return QStringLiteral("(no menu)");
    QStringList items;
    // Separators are skipped so they do not add empty entries; a menu named debtMenu with Edit, a
    // separator and Delete reads "debtMenu: Edit, Delete".
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            items << action->text();
    }
    QString read = menu->objectName() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    // Closing it and returning to the loop keeps this menu from being the one read by the next
    // call.
    menu->close();
    test::backInTheLoop();
    return read;
}

class CardActions : public ::testing::TestWithParam<CardKind>
{
protected:
    // The clock is pinned so that any date-dependent figures the pages show come out the same on
    // every run.
    ScopedClock clock{QDateTime(QDate(2026, 5, 12), QTime(10, 0), Qt::UTC)};
    test::TempStore store;
    // Declared after store because it is built from *store; member order makes it constructed
    // after the store and destroyed before it.
    LedgerFigures figures{*store};
};

} // namespace

TEST_P(CardActions, EditAndShowMenuDoWhatTheMenuAndTheMenuKeyDo)
{
    const CardKind& kind = GetParam();
    store->edit(kind.parts, kind.fill);
    // The page owns any sheets shown under it, so they are deleted with it when the test ends.
    std::unique_ptr<QWidget> page(kind.page(*store, figures));
    page->resize(1100, 800);
    ASSERT_TRUE(test::showActive(page.get()));
    QWidget* card = kind.card(page.get());
    ASSERT_NE(card, nullptr);
    // The interface belongs to Qt's accessibility cache; the test must not delete it.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(face, nullptr);
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QStringList offered = actions->actionNames();
    EXPECT_TRUE(offered.contains(a11y::editAction())) << offered.join(u',').toStdString();
    EXPECT_TRUE(offered.contains(QAccessibleActionInterface::showMenuAction())) << offered.join(u',').toStdString();
    EXPECT_EQ(actions->localizedActionName(a11y::editAction()), QStringLiteral("Edit"));

    // The Menu key on the focused card, then the screen reader's ShowMenu: the same menu.
    card->setFocus();
    // Focus can arrive only after events are processed, so the Menu key is sent once the card
    // really has it.
    ASSERT_TRUE(test::waitUntil([&] { return card->hasFocus(); }));
    test::keyClick(card, Qt::Key_Menu);
    const QString byKey = readAndCloseMenu();
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    const QString byReader = readAndCloseMenu();
    // Without this check, two "(no menu)" reads would be equal and the comparison below would pass
    // with no menu at all.
    EXPECT_NE(byKey, QStringLiteral("(no menu)"));
    EXPECT_EQ(byReader, byKey);
    EXPECT_TRUE(byReader.startsWith(QString::fromLatin1(kind.menu))) << byReader.toStdString();

    // Edit opens the card's editor, as the menu's Edit does, and writes nothing by itself.
    const quint64 revision = store->revision();
    actions->doAction(a11y::editAction());
    QDialog* sheet = shownSheet(page.get(), kind.editor);
    ASSERT_NE(sheet, nullptr) << kind.editor;
    // Rejecting works as Cancel, and returning to the loop lets the sheet go before the Menu key
    // reaches the card again.
    sheet->reject();
    test::backInTheLoop();
    // The first lambda opens the card's menu with the Menu key; the second chooses its Edit item
    // by keyboard.
    ASSERT_TRUE(
        test::withOpenMenu([&] { test::keyClick(card, Qt::Key_Menu); },
                           [](QMenu* menu) { test::choose(menu, test::menuAction(menu, "Edit"), test::Pick::Keys); }));
    QDialog* byMenu = shownSheet(page.get(), kind.editor);
    ASSERT_NE(byMenu, nullptr);
    byMenu->reject();
    EXPECT_EQ(store->revision(), revision);
}

// The lambda turns each kind's name into the test's suffix; ValuesIn copies the seven kinds when
// the suite is instantiated.
INSTANTIATE_TEST_SUITE_P(EveryCard, CardActions, ::testing::ValuesIn(cardKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// A contact row is a row of a list: pressed as a click presses it, edited as its menu's Edit edits
// it, its menu opened as the Menu key opens it; never "toggled".
TEST(ContactRowActions, EditAndShowMenuDoWhatTheMenuAndTheMenuKeyDo)
{
    test::TempStore store;
    store->edit(DocumentChange::Contacts, [](AppData& d) {
        for (const QString& name : {QStringLiteral("Ama Mensah"), QStringLiteral("Kofi Boateng")}) {
            Contact c;
            c.name = name;
            // The address is built from the first word of the name in lower case, e.g. a name
            // "First Last" gives "first" plus the domain.
            c.email = name.section(u' ', 0, 0).toLower() + QStringLiteral("@example.com");
            d.contacts << c;
        }
    });
    // This page is built from the store alone, without figures, and lives on the stack.
    ContactsPage page(*store);
    page.resize(1000, 700);
    ASSERT_TRUE(test::showActive(&page));
    auto* list = test::child<QAbstractItemView>(page, "contactsList");
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
    // The list must expose its rows as accessible children, so child(1) below is the second
    // contact in the order it was added.
    ASSERT_EQ(rows->role(), QAccessible::List);
    ASSERT_EQ(rows->childCount(), 2);
    QAccessibleInterface* second = rows->child(1);
    // startsWith and not equality, since the row's name may go on past the contact's name.
    ASSERT_TRUE(second->text(QAccessible::Name).startsWith(QStringLiteral("Kofi Boateng")));
    QAccessibleActionInterface* actions = second->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The exact list, in this order: press, edit, show menu, and no toggle action.
    EXPECT_EQ(actions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(), a11y::editAction(),
                                                   QAccessibleActionInterface::showMenuAction()}));

    actions->doAction(QAccessibleActionInterface::showMenuAction());
    // The menu is opened by the reader alone, with no Menu key first, and carries just Edit and
    // Delete.
    EXPECT_EQ(readAndCloseMenu(), QStringLiteral("contactRowMenu: Edit, Delete"));

    actions->doAction(a11y::editAction());
    auto* sheet = test::shownOrNull<ContactEditorSheet>(page, QStringLiteral("contactEditorSheet"));
    ASSERT_NE(sheet, nullptr);
    // The name field holds the second contact, so Edit acted on the row it was called on.
    EXPECT_EQ(test::child<QLineEdit>(sheet, "contactName")->text(), QStringLiteral("Kofi Boateng"));
    sheet->reject();
}
