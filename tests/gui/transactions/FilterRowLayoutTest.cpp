#include "gui/transactions/FilterRowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// A control that asks for `hint` pixels and can be narrowed to `least`.
class SizedControl : public QWidget
{
public:
    SizedControl(int hint, int least, QWidget* parent)
        : QWidget(parent)
        , m_hint(hint)
    {
        setMinimumWidth(least);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {m_hint, 20}; }

private:
    int m_hint;
};

using Yield = FilterRowLayout::Yield;

// A line of five controls, no margins and a 10 px gap: two that give first (100 → 40, 80 → 40),
// two that give last (60 → 20, 50 → 30), a stretch, and one that is never cut (70, asking for
// `netHint` with the room it keeps beyond that).
struct Line
{
    QWidget holder;
    FilterRowLayout* row = new FilterRowLayout(&holder);
    QList<SizedControl*> controls;

    explicit Line(int netHint = 70)
    {
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        const struct
        {
            int hint;
            int least;
            Yield yield;
        } parts[] = {{100, 40, Yield::First}, {60, 20, Yield::Last}, {80, 40, Yield::First}, {50, 30, Yield::Last}};
        for (const auto& p : parts) {
            controls.append(new SizedControl(p.hint, p.least, &holder));
            row->addControl(controls.last(), p.yield);
        }
        row->addStretch();
        controls.append(new SizedControl(netHint, 70, &holder));
        row->addControl(controls.last(), Yield::Never);
    }

    QList<int> widthsAt(int width)
    {
        row->setGeometry(QRect(0, 0, width, 20));
        QList<int> widths;
        for (SizedControl* control : std::as_const(controls))
            widths.append(control->geometry().width());
        return widths;
    }
};

} // namespace

// Room for every control: each takes what it asks for, the stretch the rest, and the last control
// sits at the end. Short of room, the ones that give first share the shortfall evenly down to
// their least; only then do the ones that give last, the one with the most room above its least
// first, so neither is down to its least while the other keeps more; the one never cut keeps its
// width even where the line cannot fit.
TEST(FilterRowLayoutTest, ControlsGiveRoomInTurnsAndTheLastNeverDoes)
{
    Line line;
    line.holder.resize(600, 20);
    EXPECT_EQ(line.row->sizeHint().width(), 100 + 60 + 80 + 50 + 70 + 4 * 10);
    EXPECT_EQ(line.row->minimumSize().width(), 40 + 20 + 40 + 30 + 70 + 4 * 10);

    const struct
    {
        int width;
        QList<int> widths;
    } cases[] = {
        {500, {100, 60, 80, 50, 70}}, // room to spare
        {400, {100, 60, 80, 50, 70}}, // just enough
        {380, {90, 60, 70, 50, 70}},  // the first turn shares 20
        {340, {70, 60, 50, 50, 70}},  //
        {310, {50, 60, 40, 50, 70}},  // one of the first turn at its least, the other gives the rest
        {300, {40, 60, 40, 50, 70}},  // the first turn has given all it has
        {280, {40, 40, 40, 50, 70}},  // the last turn: 20 from the one with 40 above its least
        {250, {40, 25, 40, 35, 70}},  // then both, 15 each, from 20 above their least
        {240, {40, 20, 40, 30, 70}},  // every control at its least but the one that never gives
        {200, {40, 20, 40, 30, 70}},  // below that, nothing gives more
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line.widthsAt(c.width), c.widths) << c.width;
        // The last control ends at the line's end while the line fits.
        if (c.width >= line.row->minimumSize().width()) {
            EXPECT_EQ(line.controls.last()->geometry().right(), c.width - 1) << c.width;
        }
    }
}

// The net asks for room beyond its own text, for larger totals, so that nothing moves when the
// total changes: that room goes once the first turn has given all it has, before anything chosen
// is cut, and the net is never narrower than its own text.
TEST(FilterRowLayoutTest, TheRoomKeptBeyondWhatIsNeverCutGoesBeforeWhatIsChosen)
{
    Line line(110);
    const struct
    {
        int width;
        QList<int> widths;
    } cases[] = {
        {440, {100, 60, 80, 50, 110}}, // room for all
        {400, {80, 60, 60, 50, 110}},  // the first turn gives first
        {340, {40, 60, 40, 50, 110}},  // and all it has
        {320, {40, 60, 40, 50, 90}},   // then the room kept beyond the net's own width
        {300, {40, 60, 40, 50, 70}},   // all of it
        {280, {40, 40, 40, 50, 70}},   // only then what is chosen
        {200, {40, 20, 40, 30, 70}},   // every control at its least
    };
    for (const auto& c : cases)
        EXPECT_EQ(line.widthsAt(c.width), c.widths) << c.width;
}

// Changing which controls give last lays the line out again: a control that now gives last keeps
// its width while the others give theirs.
TEST(FilterRowLayoutTest, AControlMarkedToGiveLastKeepsItsWidth)
{
    Line line;
    line.row->setYield(line.controls.at(2), Yield::Last);
    EXPECT_EQ(line.row->yield(line.controls.at(2)), Yield::Last);
    EXPECT_EQ(line.widthsAt(340), (QList<int>{40, 60, 80, 50, 70}));
    line.row->setYield(line.controls.at(2), Yield::First);
    EXPECT_EQ(line.widthsAt(340), (QList<int>{70, 60, 50, 50, 70}));
}

// A hidden control takes no room and no gap.
TEST(FilterRowLayoutTest, AHiddenControlTakesNoRoom)
{
    Line line;
    line.controls.at(1)->hide();
    EXPECT_EQ(line.row->sizeHint().width(), 100 + 80 + 50 + 70 + 3 * 10);
    const QList<int> widths = line.widthsAt(330);
    EXPECT_EQ(widths.at(0), 100);
    EXPECT_EQ(line.controls.at(2)->geometry().left(), 110);
}
