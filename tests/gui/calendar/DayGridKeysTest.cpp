// The month's days are one Tab stop, as a date grid is: Tab lands on the chosen day (else today),
// the next Tab leaves the grid, and the arrows move a day (Left, Right) or a week (Up, Down),
// choosing the day they reach, over the neighbouring months' days the grid shows, without changing
// the shown month.
#include "ChildByName.h"
#include "EventLoop.h"
#include "MenuDriving.h"
#include "ScopedZone.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/model/DateHelpers.h"
#include "gui/calendar/CalendarPage.h"
#include "gui/calendar/DayCell.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

using namespace kv;

namespace {

// Thursday 5 March 2026 (March 2026 starts on a Sunday, April 2026 on a Wednesday).
const QDateTime kGridNow(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC);

class DayGridKeys : public ::testing::Test
{
protected:
    test::ScopedLocale usEnglish;
    ScopedClock clock{kGridNow};
    test::TempStore store;
    LedgerFigures figures{*store};
    std::unique_ptr<CalendarPage> page;

    void SetUp() override
    {
        page = std::make_unique<CalendarPage>(*store, figures);
        page->resize(1100, 760);
        ASSERT_TRUE(test::showActive(page.get()));
    }

    DayCell* cellFor(const QDate& day) const
    {
        for (DayCell* cell : page->findChildren<DayCell*>()) {
            if (cell->day() == day)
                return cell;
        }
        return nullptr;
    }

    static DayCell* focusedCell() { return qobject_cast<DayCell*>(QApplication::focusWidget()); }

    // The day the month shows as chosen: its highlighted cell.
    std::optional<QDate> chosen() const
    {
        for (DayCell* cell : page->findChildren<DayCell*>()) {
            if (cell->isSelectedDay())
                return cell->day();
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(DayGridKeys, TheMonthIsOneTabStopEnteredAtTheChosenDay)
{
    auto* next = test::child<QToolButton>(page, "calendarNext");
    next->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return next->hasFocus(); }));

    // Nothing chosen yet: Tab lands on today; the next Tab leaves the month, and Shift+Tab comes back.
    test::keyClick(next, Qt::Key_Tab);
    ASSERT_NE(focusedCell(), nullptr);
    EXPECT_EQ(focusedCell()->day(), QDate(2026, 3, 5));
    test::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusedCell(), nullptr) << QApplication::focusWidget()->metaObject()->className();
    EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()));
    test::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_NE(focusedCell(), nullptr);
    EXPECT_EQ(focusedCell()->day(), QDate(2026, 3, 5));

    // A chosen day holds the stop, also once another month is shown and back.
    DayCell* twentieth = cellFor(QDate(2026, 3, 20));
    QTest::mouseClick(twentieth, Qt::LeftButton);
    EXPECT_EQ(chosen(), QDate(2026, 3, 20));
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(test::child<QToolButton>(page, "calendarPrevious"), Qt::LeftButton);
    next->setFocus(Qt::TabFocusReason);
    test::keyClick(next, Qt::Key_Tab);
    ASSERT_NE(focusedCell(), nullptr);
    EXPECT_EQ(focusedCell()->day(), QDate(2026, 3, 20));

    int stops = 0;
    for (DayCell* cell : page->findChildren<DayCell*>())
        stops += (cell->focusPolicy() & Qt::TabFocus) == Qt::TabFocus ? 1 : 0;
    EXPECT_EQ(stops, 1);
}

// Each row: the month shown, the day the keys start from, the key, and the day then chosen (the
// start itself where the key runs off the grid). The month shown never changes.
TEST_F(DayGridKeys, ArrowsMoveByADayOrAWeekAcrossTheMonthsTheGridShows)
{
    struct Step
    {
        int monthsAhead; // from March 2026
        QDate from;
        Qt::Key key;
        QDate to;
    };
    const QList<Step> steps{
        {0, QDate(2026, 3, 5), Qt::Key_Right, QDate(2026, 3, 6)},
        {0, QDate(2026, 3, 5), Qt::Key_Left, QDate(2026, 3, 4)},
        {0, QDate(2026, 3, 5), Qt::Key_Down, QDate(2026, 3, 12)},
        {0, QDate(2026, 3, 12), Qt::Key_Up, QDate(2026, 3, 5)},
        {0, QDate(2026, 3, 5), Qt::Key_Up, QDate(2026, 3, 5)},     // the grid's first week
        {0, QDate(2026, 3, 1), Qt::Key_Left, QDate(2026, 3, 1)},   // the grid's first day
        {0, QDate(2026, 3, 31), Qt::Key_Right, QDate(2026, 4, 1)}, // into April's days shown
        {0, QDate(2026, 3, 28), Qt::Key_Down, QDate(2026, 4, 4)},
        {0, QDate(2026, 4, 11), Qt::Key_Right, QDate(2026, 4, 11)}, // the grid's last day
        {0, QDate(2026, 4, 11), Qt::Key_Down, QDate(2026, 4, 11)},
        {1, QDate(2026, 4, 1), Qt::Key_Left, QDate(2026, 3, 31)}, // back into March's days shown
        {1, QDate(2026, 4, 6), Qt::Key_Up, QDate(2026, 3, 30)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QStringLiteral("%1 from %2")
                         .arg(QKeySequence(step.key).toString(), step.from.toString(Qt::ISODate))
                         .toStdString());
        page->goToToday();
        for (int i = 0; i < step.monthsAhead; ++i)
            QTest::mouseClick(test::child<QToolButton>(page, "calendarNext"), Qt::LeftButton);
        const QString month = test::child<QLabel>(page, "calendarMonthTitle")->text();
        DayCell* start = cellFor(step.from);
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
        ASSERT_EQ(chosen(), step.from);
        ASSERT_EQ(focusedCell(), start);

        test::keyClick(start, step.key);
        EXPECT_EQ(chosen(), step.to);
        ASSERT_NE(focusedCell(), nullptr);
        EXPECT_EQ(focusedCell()->day(), step.to);
        EXPECT_TRUE(focusedCell()->isSelectedDay());
        EXPECT_EQ(test::child<QLabel>(page, "calendarMonthTitle")->text(), month);
    }
}
