// Every segmented control in the program answers the keyboard the same way: Tab enters the row at
// the chosen segment, Tab leaves it from wherever the arrows took the focus and Shift+Tab comes back
// to the chosen one, the arrows choose nothing, and Return chooses the focused segment without the
// sheet's primary action running behind it.
#include "ChildByName.h"
#include "EventLoop.h"
#include "FinanceTestUtil.h"
#include "TempStore.h"

#include "core/ai/AIMode.h"
#include "core/ai/AssistantSession.h"
#include "core/figures/LedgerFigures.h"
#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/assistant/AssistantPage.h"
#include "gui/debts/DebtEditorSheet.h"
#include "gui/imports/ImportAssistantSheet.h"
#include "gui/investments/HoldingEditorSheet.h"
#include "gui/planning/recurring/RecurringEditorSheet.h"
#include "gui/reports/ReportsPage.h"
#include "gui/shell/QuickAddForm.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/widgets/SegmentedControl.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

struct Host
{
    std::unique_ptr<QWidget> window;
    SegmentedControl* control = nullptr;
};

struct SegmentCase
{
    const char* name;
    // Builds the control's screen over the store and the figures cache made beside it.
    std::function<Host(AppStore&, LedgerFigures&)> build;
    // The segment the record or the screen chooses at the start; -1: the test chooses the last one
    // the way a screen reader does, which leaves the focus where it was.
    int chosenByData;
};

void PrintTo(const SegmentCase& c, std::ostream* os)
{
    *os << c.name;
}

template <typename W>
Host host(W* window, const char* control)
{
    Host h;
    h.window.reset(window);
    h.control = child<SegmentedControl>(window, QString::fromLatin1(control));
    return h;
}

const SegmentCase kSegmentCases[] = {
    {"TransactionEditorSheet",
     [](AppStore& store, LedgerFigures&) {
         return host(new TransactionEditorSheet(store, income(2500, local(2026, 3, 1)), false), "typeControl");
     },
     1},
    {"QuickAddForm",
     [](AppStore& store, LedgerFigures& figures) { return host(new QuickAddForm(store, figures), "typeControl"); }, -1},
    {"RecurringEditor",
     [](AppStore& store, LedgerFigures&) {
         RecurringRule rule;
         rule.name = QStringLiteral("Salary");
         rule.type = TxType::Income;
         return host(new RecurringEditorSheet(store, rule, false), "typeControl");
     },
     1},
    {"DebtEditor",
     [](AppStore& store, LedgerFigures&) {
         Debt debt;
         debt.title = QStringLiteral("Lent to Oru");
         debt.kind = DebtKind::OwedToMe;
         return host(new DebtEditorSheet(store, debt, false), "debtType");
     },
     1},
    {"HoldingEditor",
     [](AppStore& store, LedgerFigures&) {
         Holding holding;
         holding.name = QStringLiteral("Bitcoin");
         holding.kind = HoldingKind::Other;
         return host(new HoldingEditorSheet(store, holding, false), "holdingKindField");
     },
     2},
    {"ImportAssistantSource",
     [](AppStore& store, LedgerFigures&) {
         // Without a key the sheet shows how to add one in place of the source picker.
         store.secrets().setAIKey(AIProvider::Anthropic, QStringLiteral("sk-ant"));
         return host(new ImportAssistantSheet(store), "assistantSource");
     },
     -1},
    // The range the page opens with is the last but one: 12 months.
    {"ReportsRange",
     [](AppStore& store, LedgerFigures& figures) { return host(new ReportsPage(store, figures), "reportsRange"); }, -2},
    {"AssistantMode",
     [](AppStore& store, LedgerFigures&) { return host(new AssistantPage(store, nullptr), "assistantModes"); }, -1},
};

class SegmentedControlsTest : public ::testing::TestWithParam<SegmentCase>
{
protected:
    static int rowIndex(const SegmentedControl* control, const QWidget* widget)
    {
        for (int i = 0; i < control->count(); ++i) {
            if (control->segment(i) == widget)
                return i;
        }
        return -1;
    }

    static std::string focusName()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? std::string(focus->metaObject()->className()) + '#' + focus->objectName().toStdString()
                     : std::string("nothing");
    }

    static void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }

    // Tab (or Shift+Tab) until the focus is in the row; a neighbour may take several presses (a
    // label with links).
    static void tabInto(const SegmentedControl* row, bool backwards)
    {
        for (int presses = 0; presses < 60 && rowIndex(row, QApplication::focusWidget()) < 0; ++presses) {
            if (backwards)
                key(Qt::Key_Backtab, Qt::ShiftModifier);
            else
                key(Qt::Key_Tab);
        }
    }

    TempStore store;
    LedgerFigures figures{*store};
};

TEST_P(SegmentedControlsTest, TabEntersAtTheChosenSegmentAndTheArrowsChooseNothing)
{
    const SegmentCase& param = GetParam();
    Host h = param.build(*store, figures);
    SegmentedControl* row = h.control;
    ASSERT_GE(row->count(), 2);
    int activations = 0;
    QObject::connect(row, &SegmentedControl::activated, [&] { ++activations; });
    h.window->show();
    h.window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return h.window->isActiveWindow(); }));

    const int chosen = param.chosenByData >= 0 ? param.chosenByData : row->count() + param.chosenByData;
    if (param.chosenByData == -1) {
        // A screen reader's press: chosen, while the keyboard stays where it was.
        QAccessibleInterface* segment = QAccessible::queryAccessibleInterface(row->segment(chosen));
        ASSERT_TRUE(segment && segment->actionInterface());
        segment->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(activations, 1);
        activations = 0;
    }
    ASSERT_EQ(row->currentIndex(), chosen);
    // A host may disable the row for a while (a sheet at work) and show its value again meanwhile;
    // it is entered at the chosen segment all the same once it is back.
    row->setEnabled(false);
    row->setCurrentIndex(row->currentIndex());
    row->setEnabled(true);

    // Tab from wherever the window put the keyboard (out of the row first, where it opened on
    // it) until it reaches the row.
    if (!QApplication::focusWidget())
        h.window->setFocus(Qt::OtherFocusReason);
    if (rowIndex(row, QApplication::focusWidget()) >= 0)
        key(Qt::Key_Tab);
    ASSERT_LT(rowIndex(row, QApplication::focusWidget()), 0) << focusName();
    tabInto(row, false);
    ASSERT_EQ(rowIndex(row, QApplication::focusWidget()), chosen) << focusName();
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().checked);

    // Out and back.
    key(Qt::Key_Tab);
    EXPECT_LT(rowIndex(row, QApplication::focusWidget()), 0) << focusName();
    tabInto(row, true);
    ASSERT_EQ(rowIndex(row, QApplication::focusWidget()), chosen) << focusName();

    // The arrows move along the row and choose nothing; Tab leaves from where they stopped, and
    // Shift+Tab comes back to the chosen segment, not to the one passed over.
    key(Qt::Key_Left);
    const int passed = (chosen - 1 + row->count()) % row->count();
    EXPECT_EQ(rowIndex(row, QApplication::focusWidget()), passed) << focusName();
    EXPECT_EQ(row->currentIndex(), chosen);
    EXPECT_EQ(activations, 0);
    key(Qt::Key_Tab);
    EXPECT_LT(rowIndex(row, QApplication::focusWidget()), 0) << focusName();
    tabInto(row, true);
    ASSERT_EQ(rowIndex(row, QApplication::focusWidget()), chosen) << focusName();

    // Return chooses the focused segment, and only that: a sheet stays open.
    key(Qt::Key_Left);
    key(Qt::Key_Return);
    EXPECT_EQ(row->currentIndex(), passed);
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(h.window->isVisible());
    if (auto* dialog = qobject_cast<QDialog*>(h.window.get())) {
        EXPECT_EQ(dialog->result(), 0);
    }
    h.window->hide();
}

INSTANTIATE_TEST_SUITE_P(EveryControl, SegmentedControlsTest, ::testing::ValuesIn(kSegmentCases),
                         [](const ::testing::TestParamInfo<SegmentCase>& info) { return info.param.name; });

} // namespace
