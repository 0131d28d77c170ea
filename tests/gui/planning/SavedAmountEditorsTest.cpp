// The wish and goal editors, opened from their pages, on a record whose saved amount is below zero.
#include "ChildByName.h"
#include "PlanningTestUtil.h"

#include "core/store/AppStore.h"
#include "gui/planning/goals/GoalEditorSheet.h"
#include "gui/planning/goals/GoalRow.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/wishlist/WishCard.h"
#include "gui/planning/wishlist/WishEditorSheet.h"
#include "gui/planning/wishlist/WishlistPage.h"
#include "gui/widgets/MoneyField.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace kv;

namespace {

// The time limit, in milliseconds, for waiting on windows and editors.
constexpr int kTimeout = 5000;

// Clicks the entry of the menu that opens next, once it is up.
void clickMenuEntryWhenShown(const QString& text)
{
    // Queued ahead of the click, this runs once the popup is active. It clicks the center of the
    // entry whose text matches; if none matches, it closes the menu so the opening click can
    // return.
    QTimer::singleShot(0, [text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu opened";
            return;
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        menu->close();
    });
}

// One editor as the user reaches it: the page shown, the record opened from its row or card.
struct EditorCase
{
    // Used both as the test-name suffix and by PrintTo.
    const char* name;
    // Stores the record with this saved amount, opens its editor from the page and returns it.
    std::function<QDialog*(AppStore&, std::unique_ptr<QWidget>&, double)> open;
    // Reads back the first record's saved amount; `value(0)` gives a default record if the list is
    // empty.
    std::function<double(const AppData&)> storedSaved;
};

// Replaces the wishlist with one item and opens Edit from the card's menu. The page goes into
// `holder`, whose reset deletes any page opened before. Returns null if no editor shows within the
// time limit.
QDialog* openWish(AppStore& store, std::unique_ptr<QWidget>& holder, double saved)
{
    WishlistItem w = WishEditorSheet::newWish();
    w.name = QStringLiteral("Bike");
    w.price = 400;
    w.saved = saved;
    store.edit(DocumentChange::Wishlist, [&](AppData& d) { d.wishlist = {w}; });
    auto* page = new WishlistPage(store);
    holder.reset(page);
    page->resize(900, 700);
    page->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page));
    auto* more = test::child<QToolButton>(page->card(0), "wishMenu");
    clickMenuEntryWhenShown(QStringLiteral("Edit"));
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return test::shownOrNull<WishEditorSheet>(page, "wishEditor") != nullptr; }, kTimeout));
    return test::shownOrNull<WishEditorSheet>(page, "wishEditor");
}

// Replaces the goals with one goal and opens its editor by double-clicking at (20, 10) in the
// first row.
QDialog* openGoal(AppStore& store, std::unique_ptr<QWidget>& holder, double saved)
{
    SavingsGoal g = GoalEditorSheet::newGoal();
    g.name = QStringLiteral("Trip");
    g.target = 1000;
    g.saved = saved;
    store.edit(DocumentChange::Goals, [&](AppData& d) { d.goals = {g}; });
    auto* page = new GoalsPage(store);
    holder.reset(page);
    page->resize(900, 700);
    page->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page));
    QTest::mouseDClick(page->row(0), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return test::shownOrNull<GoalEditorSheet>(page, "goalEditor") != nullptr; }, kTimeout));
    return test::shownOrNull<GoalEditorSheet>(page, "goalEditor");
}

// Lets gtest print a case by its name instead of by its raw bytes.
void PrintTo(const EditorCase& c, std::ostream* os)
{
    *os << c.name;
}

const EditorCase kCases[] = {
    {"wish", openWish, [](const AppData& d) { return d.wishlist.value(0).saved; }},
    {"goal", openGoal, [](const AppData& d) { return d.goals.value(0).saved; }},
};

// `page` is declared after `store`, so it is destroyed first and the page never outlives the store
// it reads.
class SavedAmountEditors : public ::testing::TestWithParam<EditorCase>
{
protected:
    test::TempStore store;
    ScopedClock clock{test::at(2026, 3, 10, 9)};
    std::unique_ptr<QWidget> page;
};

// A stored −25.5 shows as "-25.50". Saving unchanged keeps −25.5, and the editor is deleted once
// it closes, which nulls the QPointer.
TEST_P(SavedAmountEditors, AStoredNegativeAmountIsShownAsItIsAndSaveWritesWhatIsShown)
{
    const EditorCase& c = GetParam();
    QPointer<QDialog> editor = c.open(*store, page, -25.5);
    ASSERT_FALSE(editor.isNull());
    auto* saved = test::child<MoneyField>(editor.data(), "savedField");
    EXPECT_EQ(saved->text(), QStringLiteral("-25.50"));

    // Save unchanged keeps what the field showed.
    QTest::mouseClick(test::child<QPushButton>(editor.data(), "saveButton"), Qt::LeftButton);
    EXPECT_EQ(c.storedSaved(store->data()), -25.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, kTimeout));

    // A new amount below zero typed into the field is what Save writes.
    editor = c.open(*store, page, -25.5);
    ASSERT_FALSE(editor.isNull());
    saved = test::child<MoneyField>(editor.data(), "savedField");
    // The line edit inside the spin box is selected whole, so the typed "-10" replaces the old
    // text. It shows as typed, not reformatted, and Save writes −10.
    QLineEdit* text = test::child<QLineEdit>(saved, "qt_spinbox_lineedit");
    QTest::mouseClick(text, Qt::LeftButton);
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("-10"));
    EXPECT_EQ(saved->text(), QStringLiteral("-10"));
    QTest::mouseClick(test::child<QPushButton>(editor.data(), "saveButton"), Qt::LeftButton);
    EXPECT_EQ(c.storedSaved(store->data()), -10);
}

// Names the two instances "wish" and "goal" after their cases.
INSTANTIATE_TEST_SUITE_P(PlanningEditors, SavedAmountEditors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return std::string(info.param.name); });

} // namespace
