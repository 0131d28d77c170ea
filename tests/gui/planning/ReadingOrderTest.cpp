// A page that keeps its rows and cards and moves them after an edit is read by a screen reader in the
// order it shows them: the budgets after a limit change, the wishlist after a priority change.
#include "AccessibleOrder.h"
#include "ChildByName.h"
#include "EventLoop.h"
#include "MenuDriving.h"
#include "PlanningTestUtil.h"

#include "core/figures/LedgerFigures.h"
#include "core/finance/WishFigures.h"
#include "core/store/AppStore.h"
#include "gui/planning/PlanningRow.h"
#include "gui/planning/budgets/BudgetEditorSheet.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/planning/wishlist/WishCard.h"
#include "gui/planning/wishlist/WishEditorSheet.h"
#include "gui/planning/wishlist/WishlistPage.h"
#include "gui/widgets/MoneyField.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// What the page shows, top to bottom and left to right, and what a screen reader lists, each by
// the accessible name of the row or card.
struct Orders
{
    QStringList shown;
    QStringList read;
};

template <typename Row>
Orders ordersOf(const PlanningPage& page)
{
    Orders orders;
    for (Row* row : test::children<Row>(page.rows(), QString()))
        orders.shown << row->accessibleName();
    for (Row* row : test::readingOrder<Row>(page.rows()))
        orders.read << row->accessibleName();
    return orders;
}

// Chooses `entry` in a closed picker with the arrow keys, as a keyboard user does.
void pickWithKeys(QComboBox* picker, const QString& entry)
{
    const int wanted = picker->findText(entry);
    ASSERT_GE(wanted, 0) << entry.toStdString();
    while (picker->currentIndex() != wanted)
        test::press(picker, picker->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
}

class PlanningReadingOrder : public ::testing::Test
{
protected:
    test::TempStore store;
    LedgerFigures figures{*store};
    ScopedClock clock{test::at(2026, 6, 15)};
};

} // namespace

TEST_F(PlanningReadingOrder, BudgetsAfterAnEditThatChangesTheUsageOrder)
{
    const QDateTime now = test::at(2026, 6, 15);
    store->edit(DocumentChange::Budgets | DocumentChange::Transactions, [&](AppData& d) {
        for (const QString& category : {QStringLiteral("Rent"), QStringLiteral("Dining"), QStringLiteral("Fuel")}) {
            Budget b;
            b.category = category;
            b.monthlyLimit = 100;
            d.budgets << b;
        }
        d.transactions = {test::spend(50, now, QStringLiteral("Rent")), test::spend(20, now, QStringLiteral("Dining")),
                          test::spend(10, now, QStringLiteral("Fuel"))};
    });
    BudgetsPage page(*store, figures);
    page.resize(900, 700);
    ASSERT_TRUE(test::showActive(&page));
    ASSERT_EQ(ordersOf<PlanningRow>(page).shown, (QStringList{"Rent", "Dining", "Fuel"}));

    // Fuel's limit cut to 5: it is now the most used, and its kept row moves to the top.
    PlanningRow* fuel = test::children<PlanningRow>(page.rows(), QString()).value(2);
    ASSERT_EQ(fuel->accessibleName(), QStringLiteral("Fuel"));
    QTest::mouseDClick(fuel, Qt::LeftButton, Qt::NoModifier, fuel->rect().center());
    auto* editor = test::shownChild<BudgetEditorSheet>(page, "budgetEditor");
    test::typeText(test::child<MoneyField>(editor, "limitField"), QStringLiteral("5"));
    QTest::mouseClick(editor->primaryButton(), Qt::LeftButton);
    test::backInTheLoop();

    const Orders after = ordersOf<PlanningRow>(page);
    EXPECT_EQ(after.shown, (QStringList{"Fuel", "Rent", "Dining"}));
    EXPECT_EQ(after.read, after.shown);
}

TEST_F(PlanningReadingOrder, WishlistAfterAPriorityChange)
{
    store->edit(DocumentChange::Wishlist, [](AppData& d) {
        for (const auto& [name, priority] : {std::pair{QStringLiteral("Bike"), WishPriority::Medium},
                                             std::pair{QStringLiteral("Desk"), WishPriority::Medium},
                                             std::pair{QStringLiteral("Lamp"), WishPriority::Low}}) {
            WishlistItem w;
            w.name = name;
            w.price = 100;
            w.priority = priority;
            d.wishlist << w;
        }
    });
    WishlistPage page(*store);
    page.resize(1100, 800);
    ASSERT_TRUE(test::showActive(&page));
    WishCard* lamp = page.card(2);
    ASSERT_EQ(lamp->item().name, QStringLiteral("Lamp"));
    const QString lampTitle = wishes::title(lamp->item());

    // The card's menu, Edit, then the priority picker with the keys and Save.
    auto* menuButton = test::child<QToolButton>(lamp, "wishMenu");
    ASSERT_TRUE(
        test::withOpenMenu([&] { QTest::mouseClick(menuButton, Qt::LeftButton); },
                           [](QMenu* menu) { test::choose(menu, test::menuAction(menu, "Edit"), test::Pick::Keys); }));
    auto* editor = test::shownChild<WishEditorSheet>(page, "wishEditor");
    pickWithKeys(test::child<QComboBox>(editor, "priorityPicker"), wishes::priorityLabel(WishPriority::High));
    QTest::mouseClick(editor->primaryButton(), Qt::LeftButton);
    test::backInTheLoop();

    const Orders after = ordersOf<WishCard>(page);
    ASSERT_EQ(after.shown.size(), 3);
    EXPECT_EQ(after.shown.first(), wishes::title(page.card(0)->item()));
    EXPECT_EQ(page.card(0)->item().name, QStringLiteral("Lamp"));
    EXPECT_NE(after.shown.first(), lampTitle); // its mark changed with its priority
    EXPECT_EQ(after.read, after.shown);
}
