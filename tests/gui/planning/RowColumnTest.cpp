// The planning pages' column of rows: rows made lazily for what is shown, kept by id, and every
// row made in the end; the wish card's menu made on its first click.
#include "ChildByName.h"
#include "EventLoop.h"
#include "PlanningTestUtil.h"

#include "core/store/AppStore.h"
#include "gui/planning/PlanningRow.h"
#include "gui/planning/wishlist/WishCard.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// With the 300 px tall area, 300 / 40 = 7 rows fill the view.
constexpr int kRowHeight = 40;

// A scroll area holding a column of fixed-height rows, each a line edit named by its id.
class RowColumnTest : public ::testing::Test
{
protected:
    // The column is reparented into `holder`, and the area takes `holder`, so the area member
    // deletes all rows when the fixture ends.
    QScrollArea area;
    RowColumn* column = new RowColumn;
    QList<QUuid> ids;
    // `made` counts calls to the row factory, so tests can compare it with `builtCount()` and see
    // that no id gets a second row.
    int made = 0;

    // The stretch below the column keeps it at the top of the holder. `follow()` ties the column
    // to the area's scrolling, and 200 fresh ids make up the list.
    void SetUp() override
    {
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(column);
        layout->addStretch(1);
        area.setWidgetResizable(true);
        area.setWidget(holder);
        area.resize(400, 300);
        column->setSpacing(0, 0);
        column->follow(&area);
        for (int i = 0; i < 200; ++i)
            ids.append(QUuid::createUuid());
    }

    // The first lambda makes a new row and counts it. The second binds a row to an index by naming
    // it after that index's id, so a test can read which id a row now shows.
    void arrange()
    {
        column->arrange(
            ids,
            [this](int) {
                ++made;
                auto* row = new QLineEdit;
                row->setFixedHeight(kRowHeight);
                return row;
            },
            [this](QWidget* row, int index) { row->setObjectName(ids.at(index).toString()); });
    }

    // `rowAt` builds the row on demand if it is not made yet.
    QLineEdit* edit(int index) { return static_cast<QLineEdit*>(column->rowAt(index)); }
};

// At least 7 rows and fewer than 40 are made. The column's size hint must still exceed 90% of 200
// × 40 = 8000, which is 7200 px, so the scroll bar covers rows not made yet.
TEST_F(RowColumnTest, MakesOnlyWhatIsShownFirstAndReservesRoomForTheRest)
{
    area.show();
    arrange();
    EXPECT_EQ(column->count(), 200);
    EXPECT_GE(column->builtCount(), 300 / kRowHeight);
    EXPECT_LT(column->builtCount(), 40);
    EXPECT_EQ(made, column->builtCount());
    // The scroll bar already spans the whole list.
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(column->sizeHint().height(), 200 * kRowHeight * 9 / 10);
}

// Asking for index 150 makes rows 0 through 150, which is 151 rows. Indexes 200 and −1 are out of
// range and return null.
TEST_F(RowColumnTest, AskingForARowMakesItAndEveryRowBefore)
{
    arrange();
    QLineEdit* row = edit(150);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), ids.at(150).toString());
    EXPECT_EQ(column->builtCount(), 151);
    EXPECT_EQ(column->rowAt(200), nullptr);
    EXPECT_EQ(column->rowAt(-1), nullptr);
}

// Scrolling to row 100 must make rows through at least 100 + 7 = 107.
TEST_F(RowColumnTest, ScrollingMakesTheRowsComingIntoView)
{
    area.show();
    arrange();
    const int before = column->builtCount();
    QCoreApplication::sendPostedEvents();
    area.verticalScrollBar()->setValue(100 * kRowHeight);
    EXPECT_GT(column->builtCount(), 100 + 300 / kRowHeight);
    EXPECT_GT(column->builtCount(), before);
}

// Left idle while shown, the column makes all 200 rows, each through the factory exactly once.
TEST_F(RowColumnTest, EveryRowIsMadeWhileShownAndIdle)
{
    area.show();
    arrange();
    ASSERT_LT(column->builtCount(), 200);
    EXPECT_TRUE(test::waitUntil([&] { return column->builtCount() == 200; }));
    EXPECT_EQ(made, 200);
    EXPECT_EQ(edit(199)->objectName(), ids.at(199).toString());
}

// A hidden column stays at its count through 300 ms of timers.
TEST_F(RowColumnTest, AHiddenColumnMakesNothingWhenIdle)
{
    arrange();
    const int before = column->builtCount();
    // A shown column starts making rows on a timer far shorter than this one.
    test::runTimersFor(300);
    EXPECT_EQ(column->builtCount(), before);
}

// Before the move, N rows exist for the first N ids. After the move, those N are reused and the
// 200 − N ids without a row get new ones, so `made` is N + 200 − N = 200. Reaching index 199 makes
// every row up to it.
TEST_F(RowColumnTest, ARowMovedPastTheMadeRunKeepsItsStateAndTheRunReachesIt)
{
    arrange();
    ASSERT_LT(column->builtCount(), 200);
    QLineEdit* first = edit(0);
    first->setText("12.5");
    // The first record moves to the end; its row (and half-typed text) stays.
    ids.move(0, 199);
    arrange();
    EXPECT_EQ(column->builtCount(), 200);
    EXPECT_EQ(edit(199), first);
    EXPECT_EQ(first->text(), "12.5");
    EXPECT_EQ(first->objectName(), ids.at(199).toString());
    EXPECT_EQ(made, 200);
}

// The removed id's row is deleted later through a deferred delete, so posted deferred deletes are
// run before the QPointer is checked. The old row 0 shifts to index 1, and the new id at the front
// gets a fresh row.
TEST_F(RowColumnTest, RowsOfRemovedIdsGoAndNewIdsGetRows)
{
    arrange();
    QPointer<QWidget> gone = edit(1);
    QWidget* kept = edit(0);
    ids.removeAt(1);
    ids.insert(0, QUuid::createUuid());
    arrange();
    EXPECT_EQ(column->count(), 200);
    EXPECT_EQ(edit(1), kept);
    EXPECT_EQ(edit(0)->objectName(), ids.at(0).toString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

// Before the first click, the card's menu button has no menu set.
TEST(WishCardMenu, IsMadeOnTheFirstClickAndOffersTheCardsActions)
{
    test::TempStore store;
    WishCard card(*store);
    WishlistItem w;
    w.name = "Bike";
    w.price = 100;
    card.setItem(w);
    EXPECT_EQ(test::child<QToolButton>(card, "wishMenu")->menu(), nullptr);

    QStringList offered;
    bool edited = false;
    QObject::connect(&card, &WishCard::editRequested, [&] { edited = true; });
    // The zero-delay timer runs from the event loop while the clicked menu is open. It reads the
    // entries, triggers the first one and closes the menu, so the click can return.
    QTimer::singleShot(0, [&] {
        auto* menu = test::child<QToolButton>(card, "wishMenu")->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "wishActions");
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator())
                offered << a->text();
        }
        menu->actions().first()->trigger();
        menu->close();
    });
    test::child<QToolButton>(card, "wishMenu")->click();
    // Separators are skipped. Triggering the first entry, Edit, must emit `editRequested`.
    EXPECT_EQ(offered, QStringList({"Edit", "Ask AI: can I afford it?", "Delete"}));
    EXPECT_TRUE(edited);
}

} // namespace
