// The Budgets page and its editor against a store in a temporary folder.
#include "AccessibleReading.h"
#include "ChildByName.h"
#include "EventLoop.h"
#include "PlanningTestUtil.h"
#include "ReduceMotion.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "gui/planning/PlanningRow.h"
#include "gui/planning/budgets/BudgetEditorSheet.h"
#include "gui/planning/budgets/BudgetLimitRow.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/widgets/BudgetRow.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Builds a Budget with only its category, monthly limit and rollover flag set. Every other field
// keeps the default the Budget type gives it.
Budget budget(const QString& category, double limit, bool rollover = false)
{
    Budget b;
    b.category = category;
    b.monthlyLimit = limit;
    b.rollover = rollover;
    return b;
}

// Each test gets its own temporary store. The figures are built after the store because they read
// from it, so the member order matters. The clock is held at 15 June 2026, so "this month" in
// every caption is June 2026.
class BudgetsPageTest : public ::testing::Test
{
protected:
    test::TempStore store;
    LedgerFigures figures{*store};
    ScopedClock clock{test::at(2026, 6, 15)};

    // Replaces the budgets and the transactions in one edit that carries both change flags.
    // Leaving txs at its default also wipes any spend set earlier, so each call starts from a
    // known state.
    void setBudgets(QList<Budget> budgets, QList<Transaction> txs = {})
    {
        store->edit(DocumentChange::Transactions | DocumentChange::Budgets, [&](AppData& d) {
            d.budgets = budgets;
            d.transactions = txs;
        });
    }

    // Reads the name label of each row in the order the page lays the rows out. This is how the
    // tests check sorting.
    QStringList shownNames(const BudgetsPage& page)
    {
        QStringList out;
        for (int i = 0; i < page.rows()->count(); ++i)
            out << test::child<QLabel>(page.row(i), "budgetName")->text();
        return out;
    }
};

TEST_F(BudgetsPageTest, EmptyHintUntilTheFirstBudgetAndAfterTheLastIsDeleted)
{
    BudgetsPage page(*store, figures);
    EXPECT_TRUE(test::showsEmptyHint(page));
    EXPECT_EQ(test::child<EmptyHint>(page, "emptyHint")->text(), BudgetsPage::emptyText());
    EXPECT_TRUE(test::child<QPushButton>(page, "addBudgetButton")->isEnabled());
    EXPECT_TRUE(test::child<QPushButton>(page, "aiImportButton")->isEnabled());

    // Budgets are added after the page exists, so this checks that the page follows store edits
    // live, not only what was there at construction.
    setBudgets({budget("Groceries", 100)});
    EXPECT_FALSE(test::showsEmptyHint(page));
    emit page.row(0)->deleteRequested();
    EXPECT_TRUE(store->data().budgets.isEmpty());
    EXPECT_TRUE(test::showsEmptyHint(page));
}

TEST_F(BudgetsPageTest, RowsInUsageOrderWithCaptionsAgainstTheEffectiveLimit)
{
    const QDateTime now = test::at(2026, 6, 15);
    // A budget with a subcategory is shown under the subcategory's name ("Books"), not under its
    // category ("Shopping").
    Budget sub = budget("Shopping", 50);
    sub.subcategory = "Books";
    setBudgets({budget("Rent", 1000), budget("Dining", 100), budget("Fuel", 100, true), budget("Zero", 0), sub},
               {test::spend(600, now, "Rent"), test::spend(120, now, "Dining"), test::spend(150, now, "Fuel")});
    BudgetsPage page(*store, figures);
    // Dining and Fuel both use 1.2 and 1.5 of their plain limit; Rent 0.6; the rest 0.
    EXPECT_EQ(shownNames(page), (QStringList{"Fuel", "Dining", "Rent", "Zero", "Books"}));

    struct Expect
    {
        QString caption;
        bool red;
        bool warning;
    };
    // The entries are in display order. Fuel: 700 effective limit minus 150 spent gives 550 left.
    // Dining: 120 against 100 gives 20 over. Rent: 1000 minus 600 gives 400. Zero has a limit of 0
    // and no spend. Books has 50 and no spend.
    const Expect expected[] = {
        {"$550.00 left this month", false, false}, // Fuel rolls over six unspent months of 100
        {"$20.00 over budget", true, true},        {"$400.00 left this month", false, false},
        {"$0.00 left this month", false, false},   {"$50.00 left this month", false, false},
    };
    for (int i = 0; i < 5; ++i) {
        BudgetLimitRow* row = page.row(i);
        EXPECT_EQ(test::child<QLabel>(row, "budgetCaption")->text(), expected[i].caption) << i;
        const QColor colour = test::child<QLabel>(row, "budgetCaption")->palette().color(QPalette::WindowText);
        // Only the caption of a row past its limit is drawn red. Every other row's caption uses a
        // different colour.
        EXPECT_EQ(colour == Theme::red(), expected[i].red) << i;
        EXPECT_EQ(row->showsWarning(), expected[i].warning) << i;
    }
    // Fuel's amounts use the rolled-over limit of 700, not the plain 100. That is why its bar and
    // caption read as under budget even though its plain usage is 1.5.
    EXPECT_EQ(test::child<QLabel>(page.row(0), "budgetAmounts")->text(), "$150.00 / $700.00");
    EXPECT_TRUE(page.row(0)->showsRolloverMark());
    // The bar is negative-coloured for Dining, which is over its limit, and positive-coloured for
    // Rent, which is under.
    EXPECT_EQ(test::child<ProgressBar>(page.row(1), "budgetBar")->color(), Theme::negative());
    EXPECT_EQ(test::child<ProgressBar>(page.row(2), "budgetBar")->color(), Theme::positive());
}

TEST_F(BudgetsPageTest, EachRowIsTheSharedBudgetRowWithItsNoteElidedAndSubcategoriesToldApart)
{
    const QDateTime now = test::at(2026, 6, 15);
    const QString note = QStringLiteral("Weekly groceries for the whole family including the big monthly shop");
    QList<Budget> budgets;
    // All three budgets share the subcategory name "Sub 1" and differ only in category. The
    // visible name is therefore the same on every row, and only the tooltip and the accessible
    // description can tell them apart.
    for (const char* category : {"Dining", "Groceries", "Transport"}) {
        Budget b = budget(QString::fromLatin1(category), 100);
        b.subcategory = QStringLiteral("Sub 1");
        b.note = note;
        budgets.append(b);
    }
    setBudgets(budgets, {test::spend(10, now, "Dining")});
    BudgetsPage page(*store, figures);
    // The page is given a real size and shown, so the note label has an actual width to elide
    // against.
    page.resize(1000, 640);
    page.show();
    QStringList fullNames;
    for (int i = 0; i < 3; ++i) {
        BudgetLimitRow* row = page.row(i);
        // The same row the dashboard shows, not a copy of it.
        EXPECT_EQ(test::child<BudgetRow>(row, "budgetRow")->parentWidget(), row);
        EXPECT_EQ(test::child<QLabel>(row, "budgetName")->text(), QStringLiteral("Sub 1"));
        auto* noteLabel = test::child<QLabel>(row, "budgetNote");
        // Cut to its column with an ellipsis, never mid-word by the label's edge.
        EXPECT_TRUE(noteLabel->text().endsWith(QChar(0x2026))) << noteLabel->text().toStdString();
        EXPECT_LE(noteLabel->fontMetrics().horizontalAdvance(noteLabel->text()), noteLabel->width());
        // chopped(1) drops the trailing ellipsis. What is left must be an exact prefix of the full
        // note, so the eliding cut only from the end.
        EXPECT_TRUE(note.startsWith(noteLabel->text().chopped(1)));
        EXPECT_EQ(noteLabel->toolTip(), note);
        // The category the badge shows is named in words too.
        fullNames << test::child<QLabel>(row, "budgetName")->toolTip();
        EXPECT_TRUE(test::child<BudgetRow>(row, "budgetRow")
                        ->accessibleDescription()
                        .startsWith(budgets.at(i).category + QStringLiteral(", ")))
            << test::child<BudgetRow>(row, "budgetRow")->accessibleDescription().toStdString();
    }
    // Sorted before comparing, so the check does not depend on which row carries which category.
    fullNames.sort();
    EXPECT_EQ(fullNames, (QStringList{QStringLiteral("Sub 1 (Dining)"), QStringLiteral("Sub 1 (Groceries)"),
                                      QStringLiteral("Sub 1 (Transport)")}));
}

TEST_F(BudgetsPageTest, ABudgetExactlyAtItsLimitShowsTheMarkAsReachedNotOver)
{
    const QDateTime now = test::at(2026, 6, 15);
    // Dining spends exactly its 100. Fuel spends 130, a usage of 1.3, so Fuel sorts first, ahead
    // of Dining at 1.0.
    setBudgets({budget("Dining", 100), budget("Fuel", 100)},
               {test::spend(100, now, "Dining"), test::spend(130, now, "Fuel")});
    BudgetsPage page(*store, figures);
    struct Case
    {
        QString name;
        QString caption;
        bool red;
        QString mark;
        QString state;
    };
    const QList<Case> cases{
        {"Fuel", "$30.00 over budget", true, "Over budget", "over budget"},
        {"Dining", "$0.00 left this month", false, "Limit reached", "limit reached"},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        BudgetLimitRow* row = page.row(i);
        EXPECT_EQ(test::child<QLabel>(row, "budgetName")->text(), c.name);
        EXPECT_EQ(test::child<QLabel>(row, "budgetCaption")->text(), c.caption);
        EXPECT_EQ(test::child<QLabel>(row, "budgetCaption")->palette().color(QPalette::WindowText) == Theme::red(),
                  c.red);
        // Both rows show the warning mark. Only the mark's accessible name and the caption
        // separate "reached" from "over".
        ASSERT_TRUE(row->showsWarning()) << i;
        EXPECT_EQ(test::child<QLabel>(row, "budgetWarning")->accessibleName(), c.mark);
        EXPECT_TRUE(row->accessibleDescription().contains(c.state)) << row->accessibleDescription().toStdString();
        // Each row's description must name its own state and not the other one.
        EXPECT_FALSE(row->accessibleDescription().contains(c.name == "Dining" ? "over budget" : "limit reached"));
    }
}

// A row that gains its rollover mark, note or warning mark later looks and reads exactly as a row
// made for the budget from the start, and one that loses them as a row that never had them.
TEST_F(BudgetsPageTest, PartsARowGainsOrLosesLaterLookAndReadAsInARowMadeForTheBudget)
{
    const QDateTime now = test::at(2026, 6, 15);
    struct Case
    {
        const char* name;
        bool rollover;
        QString note;
        double spent;
    };
    // Each case is applied to the same row in turn, so every step adds or drops parts relative to
    // the case before it. "plain again" takes everything back off.
    const Case cases[] = {
        {"plain", false, {}, 0},
        {"note", false, QStringLiteral("Keep it low"), 0},
        {"rollover", true, {}, 0},
        {"over", false, {}, 130},
        {"everything", true, QStringLiteral("Weekly groceries for the whole family including the big shop"), 130},
        {"at the limit", true, {}, 100},
        {"plain again", false, {}, 0},
    };
    setBudgets({budget("Dining", 100)});
    BudgetsPage page(*store, figures);
    page.resize(1000, 640);
    page.show();
    BudgetLimitRow* row = page.row(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Edits the existing budget in place instead of replacing the list, so the page redraws
        // its current row rather than making a new one.
        store->edit(DocumentChange::Transactions | DocumentChange::Budgets, [&](AppData& d) {
            d.budgets[0].rollover = c.rollover;
            d.budgets[0].note = c.note;
            d.transactions.clear();
            if (c.spent > 0)
                d.transactions.append(test::spend(c.spent, now, "Dining"));
        });
        ASSERT_EQ(page.row(0), row); // the same row, redrawn
        auto* shown = test::child<BudgetRow>(row, "budgetRow");
        // The reference row is built from the figures the page itself uses, at the fixed clock
        // time. With rollover on, line.limit can differ from the plain 100.
        const planning::BudgetLine line = figures.budgetLines(now).at(0);
        BudgetRow fresh(line.budget, line.spent, line.limit, QStringLiteral("$"));
        fresh.resize(shown->size());
        fresh.show();
        // Both laid out for what they now show, at the size the page gives the row.
        for (int settle = 0; settle < 3; ++settle) {
            QCoreApplication::processEvents();
            fresh.resize(shown->size());
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(shown->showsRolloverMark(), c.rollover);
        // The warning is expected only when spend reaches the effective limit. For "at the limit"
        // with rollover on, that depends on line.limit rather than on 100.
        EXPECT_EQ(shown->showsWarning(), c.spent > 0 && line.spent >= line.limit);
        // Both lists are turned into joined strings, so a failure prints every part's name and
        // geometry side by side.
        EXPECT_EQ(test::placesOfShownParts(shown).join('\n').toStdString(),
                  test::placesOfShownParts(&fresh).join('\n').toStdString());
        EXPECT_EQ(test::readAloud(shown).join('\n').toStdString(), test::readAloud(&fresh).join('\n').toStdString());
    }
}

TEST_F(BudgetsPageTest, RowsAreKeptAcrossChangesAndFollowTheData)
{
    setBudgets({budget("A", 100), budget("B", 100)});
    BudgetsPage page(*store, figures);
    // Holds the first row's widget pointer. After the edit the page must still hold the same
    // object at position 0 rather than a rebuilt one.
    QWidget* first = page.rows()->rowAt(0);
    store->edit(DocumentChange::Budgets, [](AppData& d) { d.budgets[1].monthlyLimit = 50; });
    EXPECT_EQ(page.rows()->rowAt(0), first);
    EXPECT_EQ(test::child<QLabel>(page.row(1), "budgetCaption")->text(), "$50.00 left this month");
}

// With motion on, a row's bar is drawn at its figure from the start (a new row is not a change);
// a later change of that figure moves the fill toward it.
TEST_F(BudgetsPageTest, ABarStartsAtItsFigureAndMovesOnlyWhenItChanges)
{
    // The value "0" turns motion on for this test, so the bar animates instead of jumping.
    test::ReduceMotion motionOn("0");
    setBudgets({budget("Food", 200)}, {test::spend(150, test::at(2026, 6, 10), "Food")});
    BudgetsPage page(*store, figures);
    auto* bar = test::child<ProgressBar>(page.row(0), "budgetBar");
    // 150 spent of 200 gives 0.75. That value is drawn at once, with no animation from zero.
    EXPECT_EQ(bar->drawnFraction(), 0.75);

    // Raising the limit to 600 makes the target fraction 150/600 = 0.25. The drawn fill starts at
    // 0.75 and waitUntil spins the event loop until it arrives.
    store->edit(DocumentChange::Budgets, [](AppData& d) { d.budgets[0].monthlyLimit = 600; });
    EXPECT_EQ(test::child<ProgressBar>(page.row(0), "budgetBar"), bar);
    EXPECT_EQ(bar->fraction(), 0.25);
    EXPECT_EQ(bar->drawnFraction(), 0.75) << "the fill moves from where it was";
    ASSERT_TRUE(test::waitUntil([&] { return bar->drawnFraction() == 0.25; }));
}

TEST_F(BudgetsPageTest, DoubleClickOpensTheEditorForThatBudget)
{
    setBudgets({budget("A", 100), budget("B", 70)});
    BudgetsPage page(*store, figures);
    // The row's edit signal is emitted directly, standing in for the double click.
    emit page.row(1)->editRequested();
    ASSERT_NE(test::shownOrNull<BudgetEditorSheet>(page, "budgetEditor"), nullptr);
    EXPECT_EQ(test::shownChild<BudgetEditorSheet>(page, "budgetEditor")->heading(), "Edit Budget");
    EXPECT_EQ(test::shownChild<BudgetEditorSheet>(page, "budgetEditor")->primaryButton()->text(), "Save");
    // The editor holds B's limit of 70, which shows it opened for row 1 and not row 0.
    EXPECT_EQ(test::shownChild<BudgetEditorSheet>(page, "budgetEditor")->budget().monthlyLimit, 70);
    // Closes the editor without saving, so nothing is written to the store.
    test::shownChild<BudgetEditorSheet>(page, "budgetEditor")->reject();
}

TEST_F(BudgetsPageTest, NewBudgetDefaultsAndTheConfirmRule)
{
    BudgetsPage page(*store, figures);
    test::child<QPushButton>(page, "addBudgetButton")->click();
    BudgetEditorSheet* editor = test::shownOrNull<BudgetEditorSheet>(page, "budgetEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->heading(), "Add Budget");
    EXPECT_EQ(editor->primaryButton()->text(), "Add");
    // The Add sheet opens at a fixed 420 by 360.
    EXPECT_EQ(editor->size(), QSize(420, 360));
    const Budget& b = editor->budget();
    EXPECT_EQ(b.category, "Other");
    EXPECT_EQ(b.subcategory, "");
    EXPECT_EQ(b.monthlyLimit, 0);
    EXPECT_FALSE(b.rollover);
    // A new budget starts at a limit of 0, and the confirm button stays disabled until the limit
    // is above 0.
    EXPECT_FALSE(editor->primaryButton()->isEnabled());

    // Return with the limit at 0 writes nothing.
    test::press(test::child<MoneyField>(editor, "limitField"), Qt::Key_Return);
    EXPECT_TRUE(store->data().budgets.isEmpty());

    // One cent, the smallest positive amount, is enough to enable confirming.
    test::child<MoneyField>(editor, "limitField")->setValue(0.01);
    EXPECT_TRUE(editor->primaryButton()->isEnabled());
    test::child<QCheckBox>(editor, "rolloverToggle")->setChecked(true);
    editor->primaryButton()->click();
    ASSERT_EQ(store->data().budgets.size(), 1);
    EXPECT_EQ(store->data().budgets[0].monthlyLimit, 0.01);
    EXPECT_TRUE(store->data().budgets[0].rollover);
    // The default category "Other" is stored unchanged when the user does not pick another.
    EXPECT_EQ(store->data().budgets[0].category, "Other");
}

TEST_F(BudgetsPageTest, NumberFieldRefusesNonFiniteText)
{
    BudgetEditorSheet editor(*store, BudgetEditorSheet::newBudget(), true);
    // Each string parses to a non-finite double: infinity, not-a-number, and an exponent that
    // overflows to infinity. Neither the field nor the budget may take it on.
    for (const QString& text : {QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("1e999")}) {
        test::typeText(test::child<MoneyField>(editor, "limitField"), text);
        EXPECT_TRUE(std::isfinite(editor.budget().monthlyLimit)) << text.toStdString();
        EXPECT_TRUE(std::isfinite(test::child<MoneyField>(editor, "limitField")->value())) << text.toStdString();
    }
    // After the refused input, an ordinary value still goes through to the budget.
    test::typeText(test::child<MoneyField>(editor, "limitField"), "12.5");
    EXPECT_EQ(editor.budget().monthlyLimit, 12.5);
}

TEST_F(BudgetsPageTest, SaveReplacesInPlaceCancelAndAGoneBudgetWriteNothing)
{
    setBudgets({budget("A", 10), budget("B", 20), budget("C", 30)});
    const QList<Budget> before = store->data().budgets;
    {
        // Cancel after editing the limit must leave the stored list equal to what it was before.
        BudgetEditorSheet editor(*store, before[1], false);
        test::child<MoneyField>(editor, "limitField")->setValue(99);
        editor.reject();
        EXPECT_EQ(store->data().budgets, before);
    }
    {
        BudgetEditorSheet editor(*store, before[1], false);
        test::child<MoneyField>(editor, "limitField")->setValue(99);
        editor.primaryButton()->click();
        ASSERT_EQ(store->data().budgets.size(), 3);
        // Saving keeps the budget's id and its index 1 in the list, so a save replaces in place
        // and does not append.
        EXPECT_EQ(store->data().budgets[1].id, before[1].id);
        EXPECT_EQ(store->data().budgets[1].monthlyLimit, 99);
    }
    {
        BudgetEditorSheet editor(*store, before[0], false);
        test::child<MoneyField>(editor, "limitField")->setValue(5);
        // The budget being edited is removed from the store while its editor is still open.
        // Confirming afterwards must write nothing and still close the sheet.
        store->edit(DocumentChange::Budgets, [&](AppData& d) { d.budgets.removeFirst(); });
        const QList<Budget> now = store->data().budgets;
        editor.primaryButton()->click();
        EXPECT_EQ(store->data().budgets, now);
        EXPECT_FALSE(editor.isVisible());
    }
}

TEST_F(BudgetsPageTest, SubcategoryRowFollowsTheCategory)
{
    store->edit(DocumentChange::Settings, [](AppData& d) {
        // "Snacks" exists under both Groceries and Dining, "Organic" only under Groceries.
        // Transport has an empty list.
        d.settings.subcategories["Groceries"] = {"Organic", "Snacks"};
        d.settings.subcategories["Dining"] = {"Snacks", "Coffee"};
        d.settings.subcategories["Transport"] = {};
    });
    Budget b = budget("Groceries", 10);
    b.subcategory = "Snacks";
    BudgetEditorSheet editor(*store, b, false);
    QComboBox* sub = test::child<QComboBox>(editor, "subcategoryPicker");
    EXPECT_TRUE(editor.form()->isRowVisible(sub));
    // Index 0 is "Whole category", which stands for an empty subcategory. Named subcategories
    // start at index 1.
    EXPECT_EQ(sub->itemText(0), "Whole category");
    EXPECT_EQ(sub->currentText(), "Snacks");

    // setCurrentIndex alone does not emit activated in Qt, so the test emits it by hand to act as
    // the user's choice.
    auto choose = [&](const QString& category) {
        const int index = test::child<QComboBox>(editor, "categoryPicker")->findData(category);
        ASSERT_GE(index, 0) << category.toStdString();
        test::child<QComboBox>(editor, "categoryPicker")->setCurrentIndex(index);
        emit test::child<QComboBox>(editor, "categoryPicker")->activated(index);
    };
    choose("Dining");
    EXPECT_EQ(editor.budget().subcategory, "Snacks"); // the same name under the new category stays
    choose("Groceries");
    // Under Groceries, index 1 is "Organic", the first name after "Whole category".
    sub->setCurrentIndex(1);
    emit sub->activated(1);
    EXPECT_EQ(editor.budget().subcategory, "Organic");
    // "Organic" has no match under Dining, so the subcategory falls back to empty, "Whole
    // category".
    choose("Dining");
    EXPECT_EQ(editor.budget().subcategory, "");
    EXPECT_EQ(sub->currentText(), "Whole category");
    choose("Transport");
    // With no subcategories for Transport, the whole picker row is hidden.
    EXPECT_FALSE(editor.form()->isRowVisible(sub));
    // The category picker's display text puts an icon before the name, while the item data that
    // findData looked up is the plain name.
    EXPECT_EQ(test::child<QComboBox>(editor, "categoryPicker")->currentText(), "\U0001F697 Transport");
}

} // namespace

// A nine-digit budget's bar is as long as its neighbours': every row of the page keeps the room of
// the widest amounts (and of the warning mark, shown or not), so the bars start and end alike
// while every amount shows whole.
TEST_F(BudgetsPageTest, ANineDigitBudgetsBarIsAsLongAsItsNeighbours)
{
    // Dining's nine-digit limit and spend give far wider amount text than the other rows. Health
    // has no spend at all.
    setBudgets(
        {budget("Groceries", 500), budget("Dining", 987654321.99), budget("Transport", 1000), budget("Health", 250)},
        {test::spend(650, test::at(2026, 6, 3), "Groceries"), test::spend(123456789.5, test::at(2026, 6, 4), "Dining"),
         test::spend(20, test::at(2026, 6, 5), "Transport")});
    BudgetsPage page(*store, figures);
    page.resize(1000, 640);
    page.show();
    // Lets the shown page finish its layout before any widths are measured.
    QCoreApplication::processEvents();
    ASSERT_EQ(page.rows()->count(), 4);
    QList<const ProgressBar*> bars;
    for (int i = 0; i < 4; ++i) {
        QWidget* row = page.rows()->rowAt(i);
        bars.append(test::child<ProgressBar>(row, "budgetBar"));
        const auto* amounts = test::child<QLabel>(row, "budgetAmounts");
        // The amounts label must be at least as wide as its text, so no amount is cut off.
        EXPECT_GE(amounts->contentsRect().width(), amounts->fontMetrics().horizontalAdvance(amounts->text()))
            << qPrintable(amounts->text());
    }
    for (const ProgressBar* bar : bars) {
        const QWidget* row = bar->parentWidget();
        // Every bar must have the same width and start at the same x on the page as the first
        // row's bar.
        EXPECT_EQ(bar->width(), bars.first()->width()) << qPrintable(row->accessibleName());
        EXPECT_EQ(bar->mapTo(&page, QPoint(0, 0)).x(), bars.first()->mapTo(&page, QPoint(0, 0)).x())
            << qPrintable(row->accessibleName());
    }
}
