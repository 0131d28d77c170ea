// A planning row's right-click menu: the row may leave the page while its menu is open (a sync, the
// other window) or through the menu's own Delete, and nothing is pulled from under the menu.
#include "MenuDriving.h"
#include "PlanningTestUtil.h"

#include "core/store/AppStore.h"
#include "gui/planning/goals/GoalRow.h"
#include "gui/planning/goals/GoalsPage.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

SavingsGoal goal(const QString& name)
{
    SavingsGoal g;
    g.name = name;
    g.target = 100;
    g.currency = QStringLiteral("USD");
    return g;
}

QStringList storedNames(AppStore& store)
{
    QStringList names;
    for (const SavingsGoal& g : store.data().goals)
        names << g.name;
    return names;
}

class GoalRowPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store->edit(DocumentChange::Goals, [](AppData& d) { d.goals = {goal("House"), goal("Car"), goal("Trip")}; });
        page = std::make_unique<GoalsPage>(*store);
        page->resize(800, 700);
        ASSERT_TRUE(showActive(page.get()));
    }

    ScopedClock clock{at(2026, 3, 10, 9)};
    TempStore store;
    std::unique_ptr<GoalsPage> page;
};

class GoalRowMenu : public GoalRowPage, public ::testing::WithParamInterface<Pick>
{
};

} // namespace

TEST_P(GoalRowMenu, DeleteRemovesThatGoal)
{
    GoalRow* car = page->row(1);
    ASSERT_TRUE(
        withOpenMenu([&] { rightClick(car); },
                     [&](QMenu* menu) { choose(menu, menuAction(menu, QStringLiteral("Delete")), GetParam()); }));
    ASSERT_TRUE(waitUntil([&] { return storedNames(*store) == QStringList{"House", "Trip"}; }));
    settle();
    EXPECT_NE(page->row(1), nullptr);
    EXPECT_EQ(page->row(2), nullptr);
}

TEST_F(GoalRowPage, TheRowLeavingWhileItsMenuIsOpenClosesTheMenuAndNothingElse)
{
    GoalRow* car = page->row(1);
    ASSERT_TRUE(withOpenMenu([&] { rightClick(car); },
                             [&](QMenu*) {
                                 store->edit(DocumentChange::Goals, [](AppData& d) { d.goals.removeAt(1); });
                                 // The page lets the row go once control is back in the loop.
                                 backInTheLoop();
                             }));
    backInTheLoop();
    ASSERT_TRUE(waitUntil([&] { return openMenu() == nullptr; }));
    settle();
    EXPECT_EQ(storedNames(*store), (QStringList{"House", "Trip"}));
}

INSTANTIATE_TEST_SUITE_P(ByMouseAndKeys, GoalRowMenu, ::testing::Values(Pick::Mouse, Pick::Keys),
                         [](const auto& info) { return std::string(pickName(info.param)); });
