// A debt card's actions menu stays open while the document may change and the card be refilled with
// another debt: what it does falls on the debt it was opened for.
#include "AccessibleOrder.h"
#include "ChildByName.h"
#include "DebtsTestUtil.h"
#include "MenuDriving.h"

#include "gui/debts/DebtCard.h"
#include "gui/debts/DebtColumn.h"
#include "gui/debts/DebtsPage.h"

#include <QDialog>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

QStringList storedTitles(AppStore& store)
{
    QStringList titles;
    for (const Debt& d : store.data().debts)
        titles << d.title;
    return titles;
}

struct StaleCase
{
    const char* name;
    const char* item;
};

class DebtMenuStale : public ::testing::TestWithParam<StaleCase>
{
};

} // namespace

TEST_P(DebtMenuStale, AnItemChosenAfterTheDebtLeftTouchesNoOtherDebt)
{
    ScopedClock clock{utc(2026, 6, 10, 15)};
    TempStore store;
    store->edit(DocumentChange::Debts, [](AppData& d) {
        d.debts = {debt(QStringLiteral("Phone"), DebtKind::IOwe, 300),
                   debt(QStringLiteral("Car"), DebtKind::IOwe, 900)};
    });
    DebtsPage view(*store);
    view.resize(900, 700);
    ASSERT_TRUE(showActive(&view));
    DebtCard* first = test::columnCards(view, QStringLiteral("iOweColumn")).at(0);
    const QString opened = first->titleText();
    const QString other = test::columnCards(view, QStringLiteral("iOweColumn")).at(1)->titleText();

    ASSERT_TRUE(withOpenMenu(
        [&] {
            click(test::child<QToolButton>(first, "debtActions"),
                  test::child<QToolButton>(first, "debtActions")->rect().center());
        },
        [&](QMenu* menu) {
            // Meanwhile the debt goes and another comes (another window, a
            // sync): the card that showed it now shows the newcomer.
            store->edit(DocumentChange::Debts, [&](AppData& d) {
                d.debts.removeIf([&](const Debt& x) { return x.title == opened; });
                d.debts.append(debt(QStringLiteral("Tablet"), DebtKind::IOwe, 200));
            });
            ASSERT_EQ(first->titleText(), QStringLiteral("Tablet"));
            choose(menu, menuAction(menu, QString::fromUtf8(GetParam().item)), Pick::Mouse);
        }));
    settle();
    EXPECT_EQ(storedTitles(*store), QStringList({other, QStringLiteral("Tablet")}));
    for (const Debt& d : store->data().debts)
        EXPECT_FALSE(d.settled) << d.title.toStdString();
    EXPECT_EQ(view.findChildren<QDialog*>().size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Items, DebtMenuStale,
                         ::testing::Values(StaleCase{"Delete", "Delete"}, StaleCase{"Settle", "Mark settled"},
                                           StaleCase{"Edit", "Edit"}, StaleCase{"Pay", "Add payment"}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct MoveCase
{
    const char* name;
    const char* title; // the debt whose card's menu is used
    const char* item;
    QStringList after; // the column's titles afterwards
};

class DebtCardFollowsItsDebt : public ::testing::TestWithParam<MoveCase>
{
};

} // namespace

// A debt that moves or leaves takes its own card along: every other card keeps the debt it
// showed, so a change of one debt redraws one card rather than every card below it.
TEST_P(DebtCardFollowsItsDebt, WhenTheMenuMovesOrRemovesADebt)
{
    ScopedClock clock{utc(2026, 6, 10, 15)};
    TempStore store;
    store->edit(DocumentChange::Debts, [](AppData& d) {
        d.debts = {debt(QStringLiteral("A"), DebtKind::IOwe, 100), debt(QStringLiteral("B"), DebtKind::IOwe, 200),
                   debt(QStringLiteral("C"), DebtKind::IOwe, 300),
                   debt(QStringLiteral("D"), DebtKind::IOwe, 400, {}, true)};
    });
    DebtsPage view(*store);
    view.resize(900, 900);
    ASSERT_TRUE(showActive(&view));
    QHash<QString, DebtCard*> before;
    for (DebtCard* card : test::columnCards(view, QStringLiteral("iOweColumn")))
        before.insert(card->titleText(), card);
    ASSERT_EQ(before.size(), 4);

    DebtCard* used = before.value(QString::fromUtf8(GetParam().title));
    const quint64 revision = store->revision();
    ASSERT_TRUE(withOpenMenu(
        [&] {
            click(test::child<QToolButton>(used, "debtActions"),
                  test::child<QToolButton>(used, "debtActions")->rect().center());
        },
        [&](QMenu* menu) { choose(menu, menuAction(menu, QString::fromUtf8(GetParam().item)), Pick::Mouse); }));
    ASSERT_TRUE(waitUntil([&] { return store->revision() != revision; }, 10000));
    QStringList shown;
    for (DebtCard* card : test::columnCards(view, QStringLiteral("iOweColumn"))) {
        shown << card->titleText();
        EXPECT_EQ(card, before.value(card->titleText())) << card->titleText().toStdString();
        EXPECT_FALSE(card->isHidden()) << card->titleText().toStdString();
    }
    EXPECT_EQ(shown, GetParam().after);
    EXPECT_EQ(test::columnCount(view, "iOweColumn"), QString::number(GetParam().after.size()));
    // A screen reader lists the cards in the order they now show, not the order they were made in.
    QStringList read;
    for (DebtCard* card : test::readingOrder<DebtCard>(test::child<DebtColumn>(view, "iOweColumn")))
        read << card->accessibleName();
    EXPECT_EQ(read, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Moves, DebtCardFollowsItsDebt,
                         ::testing::Values(MoveCase{"SettleFirst", "A", "Mark settled", {"B", "C", "A", "D"}},
                                           MoveCase{"SettleMiddle", "B", "Mark settled", {"A", "C", "B", "D"}},
                                           MoveCase{"Unsettle", "D", "Mark unsettled", {"A", "B", "C", "D"}},
                                           MoveCase{"DeleteFirst", "A", "Delete", {"B", "C", "D"}},
                                           MoveCase{"DeleteMiddle", "B", "Delete", {"A", "C", "D"}}),
                         [](const auto& info) { return std::string(info.param.name); });
