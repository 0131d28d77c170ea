// The planning lists and editors with the longest texts a user types (70-character names of goals,
// recurring items and categories) and nine-digit amounts, in the place each has in a window of
// 1000 × 640 and of 1440 × 900: names end in "…", amounts show every digit, and nothing is wider
// than its window or sheet.
#include "ChildByName.h"
#include "EventLoop.h"
#include "PlanningTestUtil.h"

#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "gui/planning/PlanningPage.h"
#include "gui/planning/PlanningRow.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/widgets/Labels.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace kv;

namespace {

// Nine integer digits plus cents. It is used as the goal targets, as recurring item 1's amount and
// as budget 1's limit, and the sum spent in June is five less, so every amounts label must hold
// figures of this length.
constexpr double kNineDigits = 987654321.99;

const QString kCategory = QStringLiteral("Household Staff Wages, School Fees and Upcountry Family Support Paymen");

// Cuts the head to 68 characters and adds a space and the index. For a head of at least 68
// characters and an index from 0 to 9, every name is 70 characters long, and the three names still
// differ.
QString longName(const char* head, int index)
{
    return QString::fromUtf8(head).left(68) + QStringLiteral(" %1").arg(index);
}

// Builds three goals, three recurring items and three budgets. The ones at index 1 carry the long
// category and the nine-digit amounts, and the others keep short values, so each list mixes both.
// The long category is also put among the custom expense categories in the settings.
void fill(AppData& d)
{
    d.settings.customExpenseCategories = {kCategory};
    for (int i = 0; i < 3; ++i) {
        SavingsGoal g;
        g.name = longName("Deposit for a Three-Bedroom Maisonette in Kileleshwa Near the Arboretum", i);
        g.target = kNineDigits;
        // Goal 1 has also saved a nine-digit sum, so both sides of its amounts text are long.
        g.saved = i == 1 ? 123456789.5 : 250;
        g.currency = i == 2 ? QStringLiteral("AED") : QStringLiteral("MXN");
        g.targetDate = test::at(2027, 5, 18);
        d.goals.append(g);
        RecurringRule r;
        r.name = longName("Kenya Power and Lighting Company Prepaid Electricity Tokens for Kileleshwa", i);
        r.category = i == 1 ? kCategory : QStringLiteral("Bills");
        r.amount = i == 1 ? kNineDigits : 1500;
        // The next dates fall on June 18, 19 and 20, a few days after the fixed clock's June 15.
        r.nextDate = test::at(2026, 6, 18 + i);
        d.recurring.append(r);
        Budget b;
        b.category = i == 1 ? kCategory : QStringLiteral("Groceries");
        b.monthlyLimit = i == 1 ? kNineDigits : 500;
        b.note = QStringLiteral("Keep this under control until the school fees for the second term are paid");
        d.budgets.append(b);
    }
    d.transactions.append(test::spend(kNineDigits - 5, test::at(2026, 6, 3), kCategory));
    // 650 spent on groceries in June is more than that budget's 500 limit.
    d.transactions.append(test::spend(650, test::at(2026, 6, 4), QStringLiteral("Groceries")));
}

// Describes one planning page under test: how to build it, the object name of its add button, and
// the object names of the labels to measure on it.
struct Screen
{
    const char* name;
    // Returns a page that the caller owns; both tests hold it in a unique_ptr.
    std::function<PlanningPage*(AppStore&, LedgerFigures&)> make;
    const char* addButton;
    // One-line texts that give way, and amounts that never do.
    QStringList names;
    QStringList amounts;
};

// Budgets lists no names, so on that page only the amounts and the page's own width are checked.
const Screen kScreens[] = {
    {"Goals",
     [](AppStore& s, LedgerFigures&) { return new GoalsPage(s); },
     "addGoalButton",
     {"goalName"},
     {"goalAmounts"}},
    {"Recurring",
     [](AppStore& s, LedgerFigures& f) { return new RecurringPage(s, f); },
     "addRecurringButton",
     {"recurringName", "recurringDetail"},
     {"recurringAmount", "statItems", "statBillsMonth", "statIncomeMonth", "statNetMonth", "statBillsYear"}},
    {"Budgets",
     [](AppStore& s, LedgerFigures& f) { return new BudgetsPage(s, f); },
     "addBudgetButton",
     {},
     {"budgetAmounts"}},
};

class LongTexts : public ::testing::TestWithParam<Screen>
{
protected:
    test::TempStore store;
    LedgerFigures figures{*store};
    ScopedClock clock{test::at(2026, 6, 15)};
};

// Names the screen in failures (the default prints its bytes).
void PrintTo(const Screen& screen, std::ostream* out)
{
    *out << screen.name;
}

std::string screenName(const ::testing::TestParamInfo<Screen>& info)
{
    // Gives each instantiation its screen's name as the test name's suffix, such as Goals.
    return info.param.name;
}

// The place a page has in the window, less the sidebar.
const QSize kPlaces[] = {QSize(786, 590), QSize(1226, 850)};

} // namespace

TEST_P(LongTexts, NamesEndInAnEllipsisAmountsShowWholeAndThePageFitsItsWindow)
{
    const Screen& screen = GetParam();
    store->edit(DocumentChange::Settings | DocumentChange::Goals | DocumentChange::Recurring | DocumentChange::Budgets |
                    DocumentChange::Transactions,
                fill);
    std::unique_ptr<PlanningPage> page(screen.make(*store, figures));
    for (const QSize place : kPlaces) {
        page->resize(place);
        page->show();
        // Handles the posted events and then sends any pending layout requests before measuring,
        // so the widths read belong to the page laid out at this size and not at the previous one.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The window width labels each failure, because the same checks run once for each place.
        const std::string at = std::to_string(place.width());
        auto* scroll = test::child<QScrollArea>(page.get(), "planningScroll");
        // The scrolled content must be no wider than the viewport, so nothing forces horizontal
        // scrolling.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << at;
        for (const QString& name : screen.names) {
            const QList<QLabel*> labels = test::children<QLabel>(page.get(), name);
            // With an empty list the loop would pass without checking anything, as would happen if
            // a label's object name changed.
            ASSERT_FALSE(labels.isEmpty()) << qPrintable(name);
            for (const QLabel* label : labels) {
                EXPECT_TRUE(Labels::elides(label)) << qPrintable(name);
                // The label's right edge, mapped into the viewport, must fall within the
                // viewport's width.
                EXPECT_LE(label->mapTo(scroll->viewport(), QPoint(label->width(), 0)).x(), scroll->viewport()->width())
                    << at << " " << qPrintable(name);
            }
        }
        for (const QString& name : screen.amounts) {
            const QList<QLabel*> labels = test::children<QLabel>(page.get(), name);
            ASSERT_FALSE(labels.isEmpty()) << qPrintable(name);
            for (const QLabel* label : labels) {
                // The width inside the label's margins must be at least the advance of its whole
                // text, so no digit is cut off or elided.
                EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << at << " " << qPrintable(name) << " " << qPrintable(label->text());
                EXPECT_LE(label->mapTo(scroll->viewport(), QPoint(label->width(), 0)).x(), scroll->viewport()->width())
                    << at << " " << qPrintable(name);
            }
        }
    }
}

// The editors a page opens, new and for its longest record, hold every field inside the sheet: a
// category picker ends a long name in "…" instead of widening the form.
TEST_P(LongTexts, ItsEditorsKeepEveryFieldInsideTheSheet)
{
    const Screen& screen = GetParam();
    store->edit(DocumentChange::Settings | DocumentChange::Goals | DocumentChange::Recurring | DocumentChange::Budgets |
                    DocumentChange::Transactions,
                fill);
    std::unique_ptr<PlanningPage> page(screen.make(*store, figures));
    page->resize(kPlaces[0]);
    page->show();
    QCoreApplication::processEvents();
    // The first opener clicks the add button for a new record. The second double-clicks the second
    // row, 40 pixels in and 10 down, to edit a stored record.
    const std::function<void()> openers[] = {
        [&] { QTest::mouseClick(test::child<QPushButton>(page.get(), screen.addButton), Qt::LeftButton); },
        [&] { QTest::mouseDClick(page->rows()->rowAt(1), Qt::LeftButton, {}, QPoint(40, 10)); },
    };
    for (const auto& open : openers) {
        open();
        QDialog* sheet = nullptr;
        // Polls until some child dialog of the page is visible. If several are visible, the last
        // one found is kept.
        ASSERT_TRUE(test::waitUntil([&] {
            const QList<QDialog*> sheets = page->findChildren<QDialog*>();
            for (QDialog* d : sheets) {
                if (d->isVisible())
                    sheet = d;
            }
            return sheet != nullptr;
        }));
        // Measured once the sheet is laid out, however soon it was seen to show.
        test::settle();
        auto* scroll = test::child<QScrollArea>(sheet, "editorScroll");
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << qPrintable(sheet->windowTitle());
        for (const QComboBox* picker : sheet->findChildren<QComboBox*>()) {
            // Pickers that are hidden in this sheet are skipped, because their geometry says
            // nothing about the form the user sees.
            if (!picker->isVisibleTo(sheet))
                continue;
            // Each picker's right edge, in the sheet's coordinates, must not pass the sheet's
            // width.
            EXPECT_LE(picker->mapTo(sheet, QPoint(picker->width(), 0)).x(), sheet->width())
                << qPrintable(sheet->windowTitle()) << " " << qPrintable(picker->objectName());
        }
        sheet->reject();
        // Waits until the sheet is hidden, because the dialog can still be among the page's
        // children. Otherwise the next opener's search could find this sheet again instead of the
        // new one.
        ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); }));
    }
}

// Runs both tests once for each entry in kScreens.
INSTANTIATE_TEST_SUITE_P(Planning, LongTexts, ::testing::ValuesIn(kScreens), screenName);
