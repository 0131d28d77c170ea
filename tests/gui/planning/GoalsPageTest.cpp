// The Savings Goals page and its editor against a store in a temporary folder.
#include "AccessibleReading.h"
#include "ChildByName.h"
#include "PlanningTestUtil.h"

#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "gui/planning/PlanningRow.h"
#include "gui/planning/goals/GoalEditorSheet.h"
#include "gui/planning/goals/GoalRow.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/Pill.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <utility>

using namespace kv;

namespace {

// Builds a goal with name, target, saved, optional target date and currency. The currency defaults
// to "USD" and the date to none.
SavingsGoal goal(const QString& name, double target, double saved, std::optional<QDateTime> date = {},
                 const QString& currency = "USD")
{
    SavingsGoal g;
    g.name = name;
    g.target = target;
    g.saved = saved;
    g.targetDate = std::move(date);
    g.currency = currency;
    return g;
}

// The status pill a goal row shows, if it shows one.
std::optional<QString> shownPill(const GoalRow& row)
{
    // Looks the pill up by object name. A row that never made one and a row whose pill is hidden
    // both count as showing none.
    const auto* pill = row.findChild<Pill*>(QStringLiteral("goalStatus"));
    if (!pill || pill->isHidden())
        return std::nullopt;
    return pill->text();
}

class GoalsPageTest : public ::testing::Test
{
protected:
    test::TempStore store;
    // The clock is held at 10 March 2026, 09:00, which decides overdue dates and months-left
    // figures.
    ScopedClock clock{test::at(2026, 3, 10, 9)};

    void setGoals(QList<SavingsGoal> goals)
    {
        store->edit(DocumentChange::Goals, [&](AppData& d) { d.goals = goals; });
    }
};

TEST_F(GoalsPageTest, RowsInStoredOrderWithPillsInTheGoalsCurrency)
{
    SavingsGoal described = goal("Trip", 1200, 300, test::at(2026, 6, 20), "EUR");
    described.desc = "Lisbon in June";
    described.recurring = true;
    // House is past its date but its 1500 covers its 1000 target. Car's 1 March date is before
    // today with only 100 of 1000 saved.
    setGoals({goal("House", 1000, 1500, test::at(2025, 1, 1)), goal("Car", 1000, 100, test::at(2026, 3, 1)), described,
              goal("Rainy day", 1000, 1500), goal("Zero", 0, 0, test::at(2026, 8, 1))});
    GoalsPage page(*store);
    struct Expect
    {
        QString name;
        QString amounts;
        std::optional<QString> pill;
        QColor tint;
    };
    // Trip has 900 left to save. At 225 a month that is four months, shown in euros. Rainy day is
    // past its target with no date and shows no pill at all. Zero has a date and a 0 target and
    // shows a zero monthly pill.
    const Expect expected[] = {
        {"House", "$1,500.00 / $1,000.00", "Reached", Theme::positive()},
        {"Car", "$100.00 / $1,000.00", "Overdue", Theme::negative()},
        {"Trip", "\u20AC300.00 / \u20AC1,200.00", "\u20AC225.00/mo", Theme::indigo()},
        {"Rainy day", "$1,500.00 / $1,000.00", std::nullopt, {}},
        {"Zero", "$0.00 / $0.00", "$0.00/mo", Theme::indigo()},
    };
    for (int i = 0; i < 5; ++i) {
        GoalRow* row = page.row(i);
        EXPECT_EQ(test::child<QLabel>(row, "goalName")->text(), expected[i].name);
        EXPECT_EQ(test::child<QLabel>(row, "goalAmounts")->text(), expected[i].amounts) << i;
        EXPECT_EQ(shownPill(*row), expected[i].pill) << i;
        if (expected[i].pill) {
            EXPECT_EQ(test::child<Pill>(row, "goalStatus")->tint(), expected[i].tint) << i;
        }
    }
    EXPECT_EQ(test::child<QLabel>(page.row(2), "goalDate")->text(), "by Jun 20, 2026");
    EXPECT_EQ(test::child<QLabel>(page.row(2), "goalDescription")->text(), "Lisbon in June");
    const auto* mark = test::child<IconLabel>(page.row(2), "goalRecurringMark");
    EXPECT_FALSE(mark->isHidden());
    EXPECT_EQ(mark->accessibleName(), "Recurring goal");
    // A goal without a date or description shows neither part (a row may not have made them).
    for (const char* part : {"goalDate", "goalDescription"}) {
        const auto* shown = page.row(3)->findChild<QLabel*>(QString::fromLatin1(part));
        EXPECT_TRUE(!shown || shown->isHidden()) << part;
    }
}

// A row that gains its date, status pill or description later looks and reads exactly as a row made
// for the goal from the start, and one that loses them as a row that never had them.
TEST_F(GoalsPageTest, PartsARowGainsOrLosesLaterLookAndReadAsInARowMadeForTheGoal)
{
    struct Case
    {
        const char* name;
        std::optional<QDateTime> date;
        QString desc;
        bool recurring;
    };
    // Each case is applied in turn to the same stored goal. "overdue" uses a January date, before
    // the fixed 10 March.
    const Case cases[] = {
        {"plain", std::nullopt, {}, false},
        {"described", std::nullopt, QStringLiteral("Lisbon in June"), false},
        {"dated", test::at(2026, 6, 20), {}, false},
        {"everything", test::at(2026, 6, 20), QStringLiteral("A long description that takes two lines in a row"), true},
        {"overdue", test::at(2026, 1, 20), {}, false},
        {"plain again", std::nullopt, {}, false},
    };
    setGoals({goal("Trip", 1200, 300)});
    GoalsPage page(*store);
    page.resize(1000, 640);
    page.show();
    GoalRow* row = page.row(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->edit(DocumentChange::Goals, [&](AppData& d) {
            d.goals[0].targetDate = c.date;
            d.goals[0].desc = c.desc;
            d.goals[0].recurring = c.recurring;
        });
        ASSERT_EQ(page.row(0), row); // the same row, redrawn
        // The reference row is given the same goal and the local date of the fixed clock, as the
        // page's row would be.
        GoalRow fresh;
        fresh.setGoal(store->data().goals.at(0), dates::localDate(Clock::now()));
        fresh.resize(row->size());
        fresh.show();
        // Both laid out for what they now show, at the size the page gives the row.
        for (int settle = 0; settle < 3; ++settle) {
            QCoreApplication::processEvents();
            fresh.resize(row->size());
        }
        QCoreApplication::processEvents();
        // The pill is expected exactly when the goal has a date, whether it then reads as a
        // monthly amount or as overdue.
        EXPECT_EQ(shownPill(*row).has_value(), c.date.has_value());
        EXPECT_EQ(test::placesOfShownParts(row).join('\n').toStdString(),
                  test::placesOfShownParts(&fresh).join('\n').toStdString());
        EXPECT_EQ(test::readAloud(row).join('\n').toStdString(), test::readAloud(&fresh).join('\n').toStdString());
    }
}

TEST_F(GoalsPageTest, DeleteIsImmediateAndLeavesTheRoundUpSetting)
{
    setGoals({goal("Only", 100, 0)});
    const QUuid id = store->data().goals[0].id;
    // The round-up setting points at the goal about to be deleted.
    store->edit(DocumentChange::Settings, [&](AppData& d) { d.settings.roundUpGoalID = id; });
    GoalsPage page(*store);
    emit page.row(0)->deleteRequested();
    EXPECT_TRUE(store->data().goals.isEmpty());
    // After the delete, the setting still holds the removed goal's id.
    EXPECT_EQ(store->data().settings.roundUpGoalID, id);
    EXPECT_TRUE(test::showsEmptyHint(page));
}

TEST_F(GoalsPageTest, NewGoalDefaultsConfirmRuleAndSuggestion)
{
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.baseCurrency = "EUR"; });
    GoalsPage page(*store);
    test::child<QPushButton>(page, "addGoalButton")->click();
    GoalEditorSheet* editor = test::shownOrNull<GoalEditorSheet>(page, "goalEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->heading(), "Add Goal");
    EXPECT_EQ(editor->primaryButton()->text(), "Add");
    EXPECT_EQ(editor->size(), QSize(420, 520));
    EXPECT_EQ(editor->goal().name, "Emergency Fund");
    // The base currency is set to EUR, yet a new goal still starts in USD.
    EXPECT_EQ(editor->goal().currency, "USD"); // not the base currency
    EXPECT_FALSE(test::child<QCheckBox>(editor, "targetDateToggle")->isChecked());
    // The reach-by date defaults to six months after the fixed clock time, even while the date
    // toggle is off.
    EXPECT_EQ(test::child<CalendarPickerField>(editor, "reachByField")->date(),
              dates::addMonths(test::at(2026, 3, 10, 9), 6));
    EXPECT_FALSE(editor->primaryButton()->isEnabled());
    EXPECT_FALSE(editor->form()->isRowVisible(test::child<CalendarPickerField>(editor, "reachByField")));
    EXPECT_FALSE(editor->form()->isRowVisible(test::child<QCheckBox>(editor, "recurringToggle")));

    test::child<MoneyField>(editor, "targetField")->setValue(1200);
    EXPECT_TRUE(editor->primaryButton()->isEnabled());
    // Clearing the name disables confirming even with a valid target.
    test::child<QLineEdit>(editor, "nameField")->setText("");
    EXPECT_FALSE(editor->primaryButton()->isEnabled());
    test::child<QLineEdit>(editor, "nameField")->setText("Trip");

    test::child<MoneyField>(editor, "savedField")->setValue(200);
    test::child<QCheckBox>(editor, "targetDateToggle")->setChecked(true);
    editor->setReachBy(test::at(2027, 1, 10, 0));
    // 1200 target minus 200 saved leaves 1000. To 10 January 2027 that is 10 months, so $100.00 a
    // month. Moving to the 15th makes it 11 months and 1000/11 = 90.909…, shown as $90.91.
    EXPECT_EQ(test::child<QLabel>(editor, "suggestion")->text(), "Save $100.00/mo for 10 months to hit this.");
    editor->setReachBy(test::at(2027, 1, 15, 0));
    EXPECT_EQ(test::child<QLabel>(editor, "suggestion")->text(), "Save $90.91/mo for 11 months to hit this.");
    editor->setReachBy(test::at(2026, 3, 10, 0));
    // With a reach-by date equal to today, the suggestion's row is hidden. The check uses the
    // label's parent, because the parent is the widget the form row holds.
    EXPECT_FALSE(editor->form()->isRowVisible(test::child<QLabel>(editor, "suggestion")->parentWidget()));

    // Turning the date off drops the date and the recurring flag on confirm.
    editor->setReachBy(test::at(2026, 9, 1));
    test::child<QCheckBox>(editor, "recurringToggle")->setChecked(true);
    test::child<QCheckBox>(editor, "targetDateToggle")->setChecked(false);
    editor->primaryButton()->click();
    ASSERT_EQ(store->data().goals.size(), 1);
    const SavingsGoal& stored = store->data().goals[0];
    EXPECT_EQ(stored.name, "Trip");
    EXPECT_EQ(stored.target, 1200);
    EXPECT_EQ(stored.saved, 200);
    EXPECT_FALSE(stored.targetDate.has_value());
    EXPECT_FALSE(stored.recurring);
}

TEST_F(GoalsPageTest, EditingShowsTheStoredDateAndSaveKeepsThePlace)
{
    SavingsGoal dated = goal("Trip", 1000, 0, test::at(2026, 12, 1));
    dated.recurring = true;
    setGoals({goal("A", 1, 0), dated, goal("C", 1, 0)});
    GoalsPage page(*store);
    // The row's edit signal is emitted directly, opening the editor for the second goal.
    emit page.row(1)->editRequested();
    GoalEditorSheet* editor = test::shownOrNull<GoalEditorSheet>(page, "goalEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->heading(), "Edit Goal");
    EXPECT_TRUE(test::child<QCheckBox>(editor, "targetDateToggle")->isChecked());
    EXPECT_TRUE(editor->form()->isRowVisible(test::child<CalendarPickerField>(editor, "reachByField")));
    EXPECT_EQ(test::child<CalendarPickerField>(editor, "reachByField")->date(), test::at(2026, 12, 1));
    EXPECT_TRUE(test::child<QCheckBox>(editor, "recurringToggle")->isChecked());
    test::child<MoneyField>(editor, "savedField")->setValue(400);
    // Saving changes only saved. The stored date and recurring flag carry through untouched, at
    // index 1 of three.
    editor->primaryButton()->click();
    EXPECT_EQ(store->data().goals[1].saved, 400);
    EXPECT_EQ(store->data().goals[1].targetDate, test::at(2026, 12, 1));
    EXPECT_TRUE(store->data().goals[1].recurring);
    EXPECT_EQ(store->data().goals.size(), 3);
}

TEST_F(GoalsPageTest, CancelAndAGoneGoalWriteNothingAndEmptyCurrencyTakesTheBase)
{
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.baseCurrency = "GBP"; });
    SavingsGoal g = goal("A", 10, 0);
    // An empty currency is stored, and the editor fills in the base currency GBP for it.
    g.currency.clear();
    setGoals({g});
    const QList<SavingsGoal> before = store->data().goals;
    {
        GoalEditorSheet editor(*store, before[0], false);
        EXPECT_EQ(editor.goal().currency, "GBP");
        test::child<QLineEdit>(editor, "nameField")->setText("Changed");
        editor.reject();
        EXPECT_EQ(store->data().goals, before);
    }
    {
        GoalEditorSheet editor(*store, before[0], false);
        test::child<QLineEdit>(editor, "nameField")->setText("Changed");
        // The goal is removed while the editor is open. Confirming afterwards must not bring it
        // back.
        setGoals({});
        editor.primaryButton()->click();
        EXPECT_TRUE(store->data().goals.isEmpty());
    }
}

TEST_F(GoalsPageTest, DescriptionButtonNeedsAKeyAndAName)
{
    GoalEditorSheet editor(*store, GoalEditorSheet::newGoal(), true);
    // The editor is shown so that isVisible reflects the hint's real state.
    editor.show();
    EXPECT_FALSE(test::child<BusyButton>(editor, "generateDescription")->isEnabled());
    EXPECT_TRUE(test::child<QLabel>(editor, "aiKeyHint")->isVisible());
    // Adding an API key in the store enables the button and hides the hint while the editor is
    // open.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey = "sk-test"; });
    EXPECT_TRUE(test::child<BusyButton>(editor, "generateDescription")->isEnabled());
    EXPECT_FALSE(test::child<QLabel>(editor, "aiKeyHint")->isVisible());
    test::child<QLineEdit>(editor, "nameField")->setText("");
    EXPECT_FALSE(test::child<BusyButton>(editor, "generateDescription")->isEnabled());
    // A single space counts as a name, so the button is enabled again.
    test::child<QLineEdit>(editor, "nameField")->setText(" ");
    EXPECT_TRUE(test::child<BusyButton>(editor, "generateDescription")->isEnabled());
}

TEST_F(GoalsPageTest, AmountFieldsRefuseNonFiniteText)
{
    GoalEditorSheet editor(*store, GoalEditorSheet::newGoal(), true);
    for (MoneyField* field :
         {test::child<MoneyField>(editor, "targetField"), test::child<MoneyField>(editor, "savedField")}) {
        // Each non-finite string is typed into each amount field in turn. Both stored amounts must
        // stay finite after every attempt.
        for (const QString& text : {QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("1e999")}) {
            test::typeText(field, text);
            EXPECT_TRUE(std::isfinite(editor.goal().target));
            EXPECT_TRUE(std::isfinite(editor.goal().saved));
        }
    }
}

} // namespace
