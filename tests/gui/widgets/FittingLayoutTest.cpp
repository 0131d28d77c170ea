// The kit's answers to long figures: a figure label that keeps every digit, and a row of widgets
// that steps down to fewer columns rather than growing wider than its place.
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/StepGridLayout.h"
#include "gui/widgets/Theme.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace kv;

namespace {

// A box that needs `minimum` pixels and prefers `preferred`, `height` high.
class Box : public QWidget
{
public:
    Box(int minimum, int preferred, int height, QWidget* parent)
        : QWidget(parent)
        , m_minimum(minimum)
        , m_preferred(preferred)
        , m_height(height)
    {
    }
    QSize sizeHint() const override { return {m_preferred, m_height}; }
    QSize minimumSizeHint() const override { return {m_minimum, m_height}; }

private:
    int m_minimum;
    int m_preferred;
    int m_height;
};

struct Placed
{
    std::unique_ptr<QWidget> host;
    StepGridLayout* layout;
    QList<Box*> boxes;
};

// Boxes of {minimum, preferred, height, stretch} in a layout of `steps`, 10 apart both ways.
Placed place(const QList<int>& steps, const QList<std::array<int, 4>>& boxes)
{
    Placed p;
    p.host = std::make_unique<QWidget>();
    p.layout = new StepGridLayout(steps, p.host.get(), 10, 10);
    for (const auto& [minimum, preferred, height, stretch] : boxes) {
        auto* box = new Box(minimum, preferred, height, p.host.get());
        p.layout->addWidget(box, stretch);
        p.boxes.append(box);
    }
    return p;
}

void layOut(Placed& p, int width)
{
    const int height = p.layout->heightForWidth(width);
    p.layout->setGeometry(QRect(0, 0, width, height));
}

} // namespace

// Four tiles stand in a row while four of the widest fit, then two by two, then one under another;
// the columns are of one width and the order reads left to right, then down.
TEST(StepGridLayout, AGridStepsDownWhereItsWidestTileNoLongerFits)
{
    struct Case
    {
        int width;
        int columns;
        int height;
    };
    // Heights 40, 40, 50, 40: a line is as high as its tallest box.
    const Case cases[] = {{430, 4, 50}, {429, 2, 100}, {300, 2, 100}, {210, 2, 100}, {209, 1, 200}, {100, 1, 200}};
    for (const Case& c : cases) {
        Placed p = place({4, 2, 1}, {{100, 90, 40, 1}, {60, 60, 40, 1}, {80, 80, 50, 1}, {100, 120, 40, 1}});
        layOut(p, c.width);
        EXPECT_EQ(p.layout->columnsFor(c.width), c.columns) << c.width;
        EXPECT_EQ(p.layout->heightForWidth(c.width), c.height) << c.width;
        const int cell = (c.width - (c.columns - 1) * 10) / c.columns;
        for (int i = 0; i < 4; ++i) {
            const QRect g = p.boxes[i]->geometry();
            EXPECT_EQ(g.width(), cell) << c.width << " box " << i;
            EXPECT_EQ(g.x(), (i % c.columns) * (cell + 10)) << c.width << " box " << i;
            // A box lower in the order sits on the same line or starts the next one.
            if (i > 0) {
                EXPECT_EQ(g.y() > p.boxes[i - 1]->y(), i % c.columns == 0) << c.width << " box " << i;
            }
        }
    }
    EXPECT_EQ(place({4, 2, 1}, {{100, 90, 40, 1}, {60, 60, 40, 1}}).layout->minimumSize().width(), 100);
}

// A card of fixed width and a grid that stretches beside it while both fit; under it, at the
// leading edge, once they do not. The layout is never narrower than the wider of the two.
TEST(StepGridLayout, AFixedCardAndAStretchingNeighbourStackWhenTheyNoLongerFit)
{
    Placed p = place({2, 1}, {{340, 340, 200, 0}, {200, 400, 100, 1}});
    layOut(p, 550);
    EXPECT_EQ(p.boxes[0]->geometry(), QRect(0, 0, 340, 200));
    EXPECT_EQ(p.boxes[1]->geometry(), QRect(350, 0, 200, 100));
    layOut(p, 900);
    EXPECT_EQ(p.boxes[1]->geometry(), QRect(350, 0, 550, 100));
    layOut(p, 549);
    EXPECT_EQ(p.boxes[0]->geometry(), QRect(0, 0, 340, 200));
    EXPECT_EQ(p.boxes[1]->geometry(), QRect(0, 210, 549, 100));
    EXPECT_EQ(p.layout->heightForWidth(549), 310);
    EXPECT_EQ(p.layout->minimumSize().width(), 340);
    // The least height is the one-line form's: a parent that knows the width asks heightForWidth,
    // and one that goes by the least height alone does not stretch a row that fits.
    EXPECT_EQ(p.layout->minimumSize().height(), 200);
    // Without the card, the grid has the line to itself.
    p.boxes[0]->hide();
    layOut(p, 549);
    EXPECT_EQ(p.boxes[1]->geometry(), QRect(0, 0, 549, 100));
}

// Widgets without a stretch spread over the line: the first at the leading edge, the last at the
// trailing one, the room shared between the gaps.
TEST(StepGridLayout, WithoutAStretchALineSpreadsItsWidgets)
{
    Placed p = place({3, 1}, {{40, 50, 20, 0}, {40, 50, 20, 0}, {40, 50, 20, 0}});
    layOut(p, 300);
    EXPECT_EQ(p.boxes[0]->geometry(), QRect(0, 0, 50, 20));
    EXPECT_EQ(p.boxes[1]->geometry(), QRect(125, 0, 50, 20));
    EXPECT_EQ(p.boxes[2]->geometry(), QRect(250, 0, 50, 20));
    // Too narrow for the preferred widths, the widgets give up to their minimums first.
    layOut(p, 140);
    EXPECT_EQ(p.layout->columnsFor(140), 3);
    EXPECT_EQ(p.boxes[2]->geometry().right() + 1, 140);
    layOut(p, 139);
    EXPECT_EQ(p.layout->columnsFor(139), 1);
    EXPECT_EQ(p.boxes[2]->geometry(), QRect(0, 60, 50, 20));
}

// A figure that keeps its text whole asks for the room the text takes at its smallest scale, and at
// that width and any wider one shows every character; one that may elide asks for nothing.
TEST(FitLabel, AFigureThatKeepsItsTextWholeNeverLosesADigit)
{
    Theme::applyToApplication(*qApp);
    for (const char* text : {"KSh2,302,222,230.83", "-Mex$987,654,321.99", "\u2212NZ$987,654,318.99", "0"}) {
        for (const qreal scale : {1.0, 0.7, 0.6, 0.5}) {
            FitLabel label(QString::fromUtf8(text));
            label.setFont(Theme::font(22, QFont::Bold));
            label.setMinimumScale(scale);
            EXPECT_EQ(label.minimumSizeHint().width(), 0);
            label.setKeepsWhole(true);
            const int needed = label.minimumSizeHint().width();
            EXPECT_GT(needed, 0) << text;
            EXPECT_LE(needed, label.sizeHint().width()) << text << " " << scale;
            for (int width = needed; width <= label.sizeHint().width() + 4; ++width) {
                label.resize(width, label.sizeHint().height());
                EXPECT_EQ(label.shownText(), label.text()) << text << " " << scale << " at " << width;
            }
        }
    }
}
