// The motion kit: the spring's maths, the spring driver, the counting figure, the hover spring,
// the grid's comings and goings, and the reduce-motion switch that makes every change immediate.
#include "gui/widgets/Motion.h"
#include "ChildByName.h"
#include "ReduceMotion.h"
#include "gui/widgets/AdaptiveGridLayout.h"
#include "gui/widgets/BandedSurface.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/GridMotion.h"
#include "gui/widgets/NumericTransition.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Ring.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

using namespace kv;
using kv::test::ReduceMotion;
using motion::Spring;

namespace {

// Runs a running animation frame by frame (60 per second) until it stops; false when it never does.
bool runToEnd(QAbstractAnimation* animation, int frameMs = 16, int limitMs = 10000)
{
    // Stepping starts one frame past the animation's current time, so a spring already moved to
    // 120 ms resumes at 136 ms rather than replaying. With the defaults, at most 625 frames are
    // tried before the 10000 ms limit.
    for (int t = animation->currentTime() + frameMs; t <= limitMs; t += frameMs) {
        // The state is checked before each step, so an animation that has already stopped reports
        // success without being touched.
        if (animation->state() != QAbstractAnimation::Running)
            return true;
        // Setting the time by hand drives the animation with no event loop, so each step emits
        // whatever one frame would emit.
        animation->setCurrentTime(t);
    }
    // This also covers the case where the last step inside the loop is the one that stopped the
    // animation.
    return animation->state() != QAbstractAnimation::Running;
}

QString dollars(double v)
{
    // The figure has two fixed decimals and no grouping, so 5000 gives "$5000.00"; the tile tests
    // compare against exactly this form.
    return QStringLiteral("$") + QString::number(v, 'f', 2);
}

} // namespace

// Expected values are stiffness (2π/response)² and damping 4π·fraction/response. For example,
// response 0.5 with fraction 0.85 gives (4π)² ≈ 157.9 and 4π·0.85/0.5 ≈ 21.4.
TEST(SpringMaths, StiffnessAndDampingFollowResponseAndFraction)
{
    struct Case
    {
        Spring spring;
        double stiffness;
        double damping;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {{0.3, 0.7}, std::pow(2 * pi / 0.3, 2), 4 * pi * 0.7 / 0.3},
        {{0.5, 0.85}, std::pow(2 * pi / 0.5, 2), 4 * pi * 0.85 / 0.5},
        {{0.35, 1.0}, std::pow(2 * pi / 0.35, 2), 4 * pi * 1.0 / 0.35},
        {{1.0, 0.0}, 4 * pi * pi, 0.0},
    };
    for (const Case& c : cases) {
        // The tolerance is relative because stiffness grows as 1/response²; response 0.3 already
        // gives about 438.7.
        EXPECT_NEAR(c.spring.stiffness(), c.stiffness, 1e-9 * c.stiffness) << c.spring.response;
        // The tolerance is absolute so that the fraction-0 case must come out as exactly zero
        // damping.
        EXPECT_NEAR(c.spring.damping(), c.damping, 1e-9) << c.spring.response;
    }
}

TEST(SpringMaths, SolvesTheOscillatorEquation)
{
    // x'' = -k x - c v, checked by finite differences at points along three kinds of motion.
    for (const Spring spring : {Spring{0.3, 0.7}, Spring{0.4, 1.0}, Spring{0.5, 1.6}}) {
        // The start state is displacement 1 and velocity -2; evolve is given a state and an
        // elapsed time in seconds.
        const Spring::State start{1.0, -2.0};
        for (double t : {0.01, 0.05, 0.12, 0.3}) {
            const double h = 1e-5;
            const Spring::State a = spring.evolve(start, t - h);
            const Spring::State b = spring.evolve(start, t);
            const Spring::State c = spring.evolve(start, t + h);
            // A central difference over ±h has error of order h², which is small enough for the
            // stiffness-scaled tolerance below.
            const double acceleration = (c.velocity - a.velocity) / (2 * h);
            EXPECT_NEAR(acceleration, -spring.stiffness() * b.displacement - spring.damping() * b.velocity,
                        1e-3 * spring.stiffness())
                << spring.dampingFraction << " at " << t;
            // The velocity that evolve reports must also be the derivative of its displacement.
            EXPECT_NEAR((c.displacement - a.displacement) / (2 * h), b.velocity, 1e-4 * spring.stiffness());
        }
        // Frame rate does not change the motion: two steps land where one long step does.
        const Spring::State whole = spring.evolve(start, 0.2);
        // Evolving 0.07 s and then 0.13 s must equal evolving 0.2 s at once; that is what makes
        // the motion independent of frame timing.
        const Spring::State split = spring.evolve(spring.evolve(start, 0.07), 0.13);
        EXPECT_NEAR(whole.displacement, split.displacement, 1e-12);
        EXPECT_NEAR(whole.velocity, split.velocity, 1e-9);
    }
}

TEST(SpringMaths, SettleTimeGrowsWithResponse)
{
    // For each fraction, settle time must rise strictly with response and stay under 10 seconds.
    for (double fraction : {0.7, 0.85, 1.0}) {
        // Starting from 0 also requires the first settle time to be positive.
        double previous = 0;
        for (double response : {0.2, 0.3, 0.35, 0.5, 0.8}) {
            const double settle = Spring{response, fraction}.settleTime();
            EXPECT_GT(settle, previous) << "response " << response << " damping " << fraction;
            EXPECT_LT(settle, 10.0);
            previous = settle;
        }
    }
}

TEST(SpringMaths, OvershootOnlyBelowCriticalDamping)
{
    struct Case
    {
        double fraction;
        bool overshoots;
    };
    const Case cases[] = {{0.5, true}, {0.7, true}, {0.85, true}, {0.9, true}, {1.0, false}, {1.3, false}};
    for (const Case& c : cases) {
        // The overshoot is taken as a fraction of the distance travelled, for a spring released
        // from rest.
        const double overshoot = Spring{0.4, c.fraction}.overshoot();
        if (!c.overshoots) {
            EXPECT_LT(overshoot, 1e-9) << c.fraction;
            continue;
        }
        // The textbook peak of a damped oscillator released from rest.
        const double expected = std::exp(-std::numbers::pi * c.fraction / std::sqrt(1 - c.fraction * c.fraction));
        // The allowance is 1e-3 plus 2%. For fraction 0.9 the expected value is only about 0.0015,
        // so this check alone would also pass a zero.
        EXPECT_NEAR(overshoot, expected, 1e-3 + 0.02 * expected) << c.fraction;
        // This is the check that separates 0.9 from the critically damped cases, since the
        // tolerance above is wider than its overshoot.
        EXPECT_GT(overshoot, 0) << c.fraction;
    }
}

TEST(SpringAnimationTest, ReachesItsTargetExactlyAndStops)
{
    // Motion stays on for this scope, so the spring really animates.
    ReduceMotion on("0");
    // The message below treats walletGrid as critically damped, so values must never pass 1.
    motion::SpringAnimation spring(motion::springs::walletGrid);
    spring.setTarget(1.0);
    // setTarget starts the animation by itself; no separate start call is made.
    ASSERT_EQ(spring.state(), QAbstractAnimation::Running);
    // The baseline is read before connecting, so the first emitted value is compared with the
    // starting value.
    double last = spring.value();
    bool monotonic = true;
    QObject::connect(&spring, &motion::SpringAnimation::valueChanged, [&](double v) {
        monotonic = monotonic && v >= last;
        last = v;
    });
    // Jumping 50 ms in must leave the value strictly between start and target.
    spring.setCurrentTime(50);
    EXPECT_GT(spring.value(), 0.0);
    EXPECT_LT(spring.value(), 1.0);
    ASSERT_TRUE(runToEnd(&spring));
    // The comparison is exact: the spring ends on its target, not merely near it.
    EXPECT_EQ(spring.value(), 1.0);
    EXPECT_TRUE(monotonic) << "a critically damped spring never passes its target";
}

TEST(SpringAnimationTest, UnderdampedSpringSwingsPastAndSettles)
{
    ReduceMotion on("0");
    motion::SpringAnimation spring(motion::springs::hover);
    double highest = 0;
    // Only the highest emitted value is kept, which is the peak of the swing.
    QObject::connect(&spring, &motion::SpringAnimation::valueChanged,
                     [&](double v) { highest = std::max(highest, v); });
    spring.setTarget(1.0);
    // Frames of 4 ms sample the peak closely; 16 ms frames could step over the top and miss the
    // 0.005 tolerance.
    ASSERT_TRUE(runToEnd(&spring, 4));
    // The spring goes from rest at 0 to 1, so how far the peak passes 1 equals the spring's
    // computed overshoot.
    EXPECT_NEAR(highest - 1.0, motion::springs::hover.overshoot(), 0.005);
    EXPECT_GT(highest, 1.04);
    EXPECT_EQ(spring.value(), 1.0);
}

TEST(SpringAnimationTest, ReducedMotionReachesEveryTargetAtOnce)
{
    // The first pass sets the switch to "1"; the second removes the variable so the platform alone
    // decides.
    for (const char* value : std::initializer_list<const char*>{"1", nullptr}) {
        // Without the variable, the offscreen platform has its widget animation effects off.
        std::optional<ReduceMotion> env;
        // The optional holds a switch only in the first pass, and each pass's switch is released
        // when that pass ends.
        if (value)
            env.emplace(value);
        else
            qunsetenv("QUORB_REDUCE_MOTION");
        // The message names which source made motion reduced.
        ASSERT_TRUE(motion::reduced()) << (value ? value : "platform");
        motion::SpringAnimation spring(motion::springs::fill);
        spring.setTarget(0.6);
        // Under reduced motion the value lands on the target inside setTarget, and no animation is
        // left running.
        EXPECT_EQ(spring.value(), 0.6);
        EXPECT_NE(spring.state(), QAbstractAnimation::Running);

        ProgressBar bar(0.1, Theme::violet());
        bar.setFraction(0.8);
        // The bar and the ring jump straight to their new values rather than animating towards
        // them.
        EXPECT_EQ(bar.drawnFraction(), 0.8);
        Ring ring(0.1, Theme::violet(), 4);
        ring.setProgress(0.5);
        EXPECT_EQ(ring.drawnProgress(), 0.5);
    }
}

TEST(SpringAnimationTest, PlatformEffectsTurnMotionOn)
{
    qunsetenv("QUORB_REDUCE_MOTION");
    // With the environment variable gone and the platform's general UI effects on, motion is not
    // reduced.
    QApplication::setEffectEnabled(Qt::UI_General, true);
    EXPECT_FALSE(motion::reduced());
    {
        // Setting the switch to "1" overrides the enabled platform effects for this inner scope.
        ReduceMotion off("1");
        EXPECT_TRUE(motion::reduced()) << "the user's switch wins over the platform";
    }
    // Turning the effect back off restores the platform state that the platform-only case above
    // expects.
    QApplication::setEffectEnabled(Qt::UI_General, false);
    EXPECT_TRUE(motion::reduced());
}

TEST(NumericTransitionTest, CountsThroughNumbersAndEndsOnTheExactText)
{
    ReduceMotion on("0");
    FitLabel label;
    NumericTransition transition(&label);
    // The arguments are the number, the exact final text and a formatter used for the in-between
    // figures.
    transition.setValue(100, QStringLiteral("$100.00"), dollars);
    // A first value has nothing to count from, so it is shown at once.
    EXPECT_FALSE(transition.isRunning()) << "the first value is shown at once";
    EXPECT_EQ(label.shownText(), QStringLiteral("$100.00"));

    // The final text is a rounding the formatter would not give: the end shows it, not format(250).
    transition.setValue(250, QStringLiteral("US$ 250"), dollars);
    // A second value starts the count.
    ASSERT_TRUE(transition.isRunning());
    EXPECT_EQ(label.shownText(), QStringLiteral("$100.00")) << "the count starts from the figure shown";
    // Only frames whose on-screen text differs from the final text are collected, so the finished
    // text is left out.
    QStringList seen;
    QObject::connect(test::child<motion::SpringAnimation>(transition, "countSpring"),
                     &motion::SpringAnimation::valueChanged, [&] {
                         // The label's text, which is the final text, stays fixed throughout; only
                         // its shown text counts.
                         if (label.shownText() != label.text())
                             seen << label.shownText();
                         // What the label says is the final figure on every frame.
                         EXPECT_EQ(label.text(), QStringLiteral("US$ 250"));
                         EXPECT_EQ(label.accessibleName(), QStringLiteral("US$ 250"));
                     });
    ASSERT_TRUE(runToEnd(test::child<motion::SpringAnimation>(transition, "countSpring")));
    // At least three in-between figures must appear, so the change is visibly a count rather than
    // a jump.
    ASSERT_GE(seen.size(), 3);
    double previous = 100;
    for (const QString& text : std::as_const(seen)) {
        // mid(1) drops the "$", so "$173.40" reads as 173.4. The figures must never fall and never
        // pass 250.
        const double shown = text.mid(1).toDouble();
        EXPECT_GE(shown, previous) << text.toStdString();
        EXPECT_LE(shown, 250.0) << text.toStdString();
        previous = shown;
    }
    // The count ends on the caller's own text "US$ 250", not on the formatter's "$250.00".
    EXPECT_EQ(label.shownText(), QStringLiteral("US$ 250"));
    EXPECT_EQ(transition.shownValue(), 250.0);
}

TEST(NumericTransitionTest, ScreenReadersOnlyEverReadTheFinalValue)
{
    ReduceMotion on("0");
    StatTile tile(QStringLiteral("Income"), QString(), QStringLiteral("arrow.down"), Theme::green());
    // A first value, then a much larger one, starts a count inside the tile.
    tile.setValue(10, dollars(10), dollars);
    tile.setValue(5000, dollars(5000), dollars);
    ASSERT_TRUE(test::child<NumericTransition>(tile, "tileCount")->isRunning());
    // The count is frozen 120 ms in, so the figure on screen is partway between the two values.
    test::child<motion::SpringAnimation>(tile, "countSpring")->setCurrentTime(120);
    EXPECT_NE(test::child<FitLabel>(tile, "tileValue")->shownText(), QStringLiteral("$5000.00"))
        << "mid-count on screen";

    QAccessibleInterface* value = QAccessible::queryAccessibleInterface(test::child<FitLabel>(tile, "tileValue"));
    ASSERT_NE(value, nullptr);
    // The screen reader gets the final text even mid-count.
    EXPECT_EQ(value->text(QAccessible::Name), QStringLiteral("$5000.00"));
    EXPECT_EQ(tile.value(), QStringLiteral("$5000.00"));
    // The tile's own name joins its title and value with a comma.
    EXPECT_EQ(tile.accessibleName(), QStringLiteral("Income, $5000.00"));

    // A change in mid-count counts on from the number on screen to the newest figure.
    const double midway = *test::child<NumericTransition>(tile, "tileCount")->shownValue();
    tile.setValue(20, dollars(20), dollars);
    // A new value mid-count restarts from the figure on screen, not from the old target.
    EXPECT_EQ(test::child<FitLabel>(tile, "tileValue")->shownText(), dollars(midway));
    // The reader's name switches to the newest text at once.
    EXPECT_EQ(value->text(QAccessible::Name), QStringLiteral("$20.00"));
    ASSERT_TRUE(runToEnd(test::child<motion::SpringAnimation>(tile, "countSpring")));
    EXPECT_EQ(test::child<FitLabel>(tile, "tileValue")->shownText(), QStringLiteral("$20.00"));
}

TEST(NumericTransitionTest, ImmediateWhenMotionIsReducedOrThereIsNoNumber)
{
    struct Case
    {
        const char* reduce;
        double to;
        bool textOnly;
    };
    // The cases are: motion reduced; the same value 100 again; a NaN target; and a text-only value
    // with no number to count.
    const Case cases[] = {{"1", 900, false}, {"0", 100, false}, {"0", NAN, false}, {"0", 900, true}};
    for (const Case& c : cases) {
        ReduceMotion env(c.reduce);
        StatTile tile(QStringLiteral("Net"), QString(), QStringLiteral("scalemass"), Theme::green());
        tile.setValue(100, dollars(100), dollars);
        if (c.textOnly)
            tile.setValue(QStringLiteral("—"));
        else
            tile.setValue(c.to, QStringLiteral("final"), dollars);
        // In every case the final text is on screen at once and no count runs.
        EXPECT_FALSE(test::child<NumericTransition>(tile, "tileCount")->isRunning()) << c.reduce << ' ' << c.to;
        EXPECT_EQ(test::child<FitLabel>(tile, "tileValue")->shownText(),
                  c.textOnly ? QStringLiteral("—") : QStringLiteral("final"));
    }
}

TEST(HoverSpringTest, EnterAndLeaveDriveOneSpring)
{
    for (const char* reduce : {"0", "1"}) {
        ReduceMotion env(reduce);
        BandedSurface card(Theme::violet(), 56);
        // Lifting must be switched on before hover moves the card.
        card.setLiftsOnHover(true);
        card.resize(300, 160);
        // The local, scene and global positions are all the same point.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(&card, &enter);
        EXPECT_TRUE(card.isHovered());
        auto* spring = test::child<motion::SpringAnimation>(card, "hoverSpring");
        // With motion reduced, entering lifts the card fully at once.
        if (QByteArray(reduce) == "1") {
            EXPECT_EQ(card.liftProgress(), 1.0);
        } else {
            // With motion on, the lift is still 0 right after entering, because the spring has not
            // yet been stepped.
            EXPECT_EQ(card.liftProgress(), 0.0) << "the spring does the moving";
            ASSERT_TRUE(runToEnd(spring, 4));
            EXPECT_EQ(card.liftProgress(), 1.0);
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&card, &leave);
        EXPECT_FALSE(card.isHovered());
        // The result is not checked, since under reduced motion nothing may be running; either way
        // the lift must end at 0.
        runToEnd(spring);
        EXPECT_EQ(card.liftProgress(), 0.0);
    }
}

namespace {

// The fixture is a shown host that owns a grid layout, the cards in it and a GridMotion driven by
// the holdingGrid spring.
struct Grid
{
    QWidget host;
    AdaptiveGridLayout* layout;
    // QPointer entries become null if a card is deleted behind the fixture's back.
    QList<QPointer<QWidget>> cards;
    GridMotion* motion;

    explicit Grid(int count)
        : layout(new AdaptiveGridLayout(100, 10, &host))
        , motion(new GridMotion(&host, motion::springs::holdingGrid))
    {
        // At this width three cards fit in a row, so with five cards card3 starts the second row.
        host.resize(330, 400);
        for (int i = 0; i < count; ++i)
            add(i);
        host.show();
        // Activating the layout gives every card its place before any capture is taken.
        layout->activate();
    }
    void add(int i)
    {
        auto* card = new QWidget(&host);
        card->setObjectName(QStringLiteral("card%1").arg(i));
        card->setMinimumHeight(60);
        layout->addWidget(card);
        cards << card;
    }
    void remove(int i)
    {
        // GridMotion is told about the card while it still exists. The card is then deleted and
        // taken out of the list, which shifts later indices down by one.
        motion->depart(cards.at(i));
        delete cards.takeAt(i);
    }
    QStringList names() const
    {
        // Names are read from the layout, not from the cards list, so they show what the layout
        // actually holds.
        QStringList out;
        for (int i = 0; i < layout->count(); ++i)
            out << layout->itemAt(i)->widget()->objectName();
        return out;
    }
};

} // namespace

TEST(GridMotionTest, RemovalLeavesTheRightCardsWhichSlideToTheirPlaces)
{
    for (const char* reduce : {"0", "1"}) {
        ReduceMotion env(reduce);
        Grid grid(5);
        // This is card3's place before the removal: the first card of the second row.
        const QRect secondRowFirst = grid.cards.at(3)->geometry();
        // Each change is bracketed the same way: capture the places, change the grid, then play.
        grid.motion->capture();
        grid.remove(1);
        grid.motion->play();
        EXPECT_EQ(grid.names(), (QStringList{"card0", "card2", "card3", "card4"})) << reduce;
        if (QByteArray(reduce) == "0") {
            ASSERT_TRUE(grid.motion->isRunning());
            EXPECT_EQ(grid.motion->departingCount(), 1);
            // card3 starts where it was and slides up into the first row.
            EXPECT_EQ(grid.cards.at(2)->geometry(), secondRowFirst);
            ASSERT_TRUE(runToEnd(test::child<motion::SpringAnimation>(grid.motion, "gridSpring")));
        }
        // The grid's own relayout, due on the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_FALSE(grid.motion->isRunning());
        EXPECT_EQ(grid.motion->departingCount(), 0);
        // Places are recorded, then a fresh layout pass is forced; matching places show that the
        // motion left each card where the layout puts it.
        QList<QRect> placed;
        for (const auto& card : grid.cards)
            placed << card->geometry();
        grid.layout->invalidate();
        grid.layout->activate();
        for (int i = 0; i < grid.cards.size(); ++i)
            EXPECT_EQ(grid.cards.at(i)->geometry(), placed.at(i)) << "card ends on its laid-out place";
    }
}

TEST(GridMotionTest, NewCardFadesInAndAnEditInPlaceDoesNotMove)
{
    ReduceMotion on("0");
    Grid grid(2);
    grid.motion->capture();
    // The card is added after the capture, so GridMotion treats it as new.
    grid.add(2);
    grid.motion->play();
    ASSERT_TRUE(grid.motion->isRunning());
    // A new card gets an opacity effect that starts almost fully transparent.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(grid.cards.at(2)->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_LT(fade->opacity(), 0.01);
    // A new card also starts narrower than its neighbours and grows to full width.
    EXPECT_LT(grid.cards.at(2)->width(), grid.cards.at(0)->width());
    ASSERT_TRUE(runToEnd(test::child<motion::SpringAnimation>(grid.motion, "gridSpring")));
    // Once the spring ends, the effect is removed and the card has its full width.
    EXPECT_EQ(grid.cards.at(2)->graphicsEffect(), nullptr);
    EXPECT_EQ(grid.cards.at(2)->width(), grid.cards.at(0)->width());

    grid.motion->capture();
    // A capture followed by a play with nothing changed starts no motion.
    grid.motion->play();
    EXPECT_FALSE(grid.motion->isRunning());
}
