/*
 * Checks the theme's fixed colours, shadow opacities, category tints and hero gradient, then the
 * widgets that draw with them. The widgets covered are the stat tile's delta badge and height, the
 * fitting label's shrink-then-elide, the progress bar's and ring's clamping and fill, card
 * headers, category badges, the accessible names of painted text, and bundled symbols that
 * actually draw ink. Each widget test builds the widget, resizes it so its layout runs, and reads
 * its state through the widget's accessors or through named children fetched with test::child.
 */
#include "ChildByName.h"
#include "gui/widgets/Card.h"
#include "gui/widgets/CategoryBadge.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Pill.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Ring.h"
#include "gui/widgets/SectionHeader.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kv;

// The palette must hold exactly ten colours, and slots 2, 3, 4 and 7 must be the named tints, so
// reordering the palette fails here.
TEST(Theme, ColoursAndPaletteMatchTheirDefinitions)
{
    EXPECT_EQ(Theme::brand(), QColor::fromRgbF(0.07f, 0.66f, 0.50f));
    EXPECT_EQ(Theme::negative(), QColor::fromRgbF(0.96f, 0.36f, 0.42f));
    ASSERT_EQ(Theme::palette().size(), 10);
    EXPECT_EQ(Theme::palette().at(2), Theme::violet());
    EXPECT_EQ(Theme::palette().at(3), Theme::teal());
    EXPECT_EQ(Theme::palette().at(4), Theme::pink());
    EXPECT_EQ(Theme::palette().at(7), Theme::indigo());
}

TEST(Theme, ShadowsAreBlackAtTheirOpacityWithinRange)
{
    const struct
    {
        qreal opacity;
        int alpha;
    } cases[] = {{0.0, 0}, {0.2, 51}, {1.0, 255}, {-0.5, 0}, {3.0, 255}};
    for (const auto& c : cases) {
        const QColor shadow = Theme::shadow(c.opacity);
        EXPECT_EQ(shadow.rgb(), QColor(Qt::black).rgb()) << c.opacity;
        EXPECT_EQ(shadow.alpha(), c.alpha) << c.opacity;
    }
    EXPECT_EQ(Theme::onHero().rgb(), QColor(Qt::white).rgb());
}

TEST(Theme, CategoryTintIgnoresLetterCaseAndStaysInThePalette)
{
    EXPECT_EQ(Theme::categoryTint(QStringLiteral("Groceries")), Theme::categoryTint(QStringLiteral("GROCERIES")));
    // Case is ignored beyond ASCII too, so "Café" and "CAFÉ" share a tint.
    EXPECT_EQ(Theme::categoryTint(QStringLiteral("Café")), Theme::categoryTint(QStringLiteral("CAFÉ")));
    // An empty name, an emoji and a 500-character name must all map to an index from 0 to 9 that
    // picks a palette colour.
    for (const QString& name :
         {QString(), QStringLiteral("Rent"), QStringLiteral("🍕"), QString(500, QLatin1Char('x'))}) {
        const int index = Theme::categoryTintIndex(name);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 10);
        EXPECT_TRUE(Theme::palette().contains(Theme::categoryTint(name)));
    }
}

TEST(Theme, HeroGradientRunsCornerToCornerThroughTheBrand)
{
    // The gradient runs from the rectangle's top-left to its bottom-right corner, and its middle
    // stop of three is the brand colour.
    const QLinearGradient g = Theme::heroGradient(QRectF(0, 0, 200, 100));
    EXPECT_EQ(g.start(), QPointF(0, 0));
    EXPECT_EQ(g.finalStop(), QPointF(200, 100));
    ASSERT_EQ(g.stops().size(), 3);
    EXPECT_EQ(g.stops().at(1).second, Theme::brand());
}

struct DeltaCase
{
    double delta;
    const char* symbol;
    const char* text;
    bool positive;
};

TEST(StatTile, DeltaBadgeCutsTowardZeroAndTellsTheSignByArrowAndColour)
{
    // The text carries only the magnitude, cut toward zero, while the arrow and the positive flag
    // carry the sign. For example, -0.057 shows "5%" with a down arrow, -0.004 shows "0%" but
    // still counts as negative, and -0.0 counts as positive.
    const DeltaCase cases[] = {
        {0.123, "arrow.up.right", "12%", true}, {-0.057, "arrow.down.right", "5%", false},
        {0.0, "arrow.up.right", "0%", true},    {-0.004, "arrow.down.right", "0%", false},
        {1.5, "arrow.up.right", "150%", true},  {0.29, "arrow.up.right", "28%", true},
        {-0.0, "arrow.up.right", "0%", true},   {-2.5, "arrow.down.right", "250%", false},
    };
    for (const auto& c : cases) {
        const auto badge = StatTile::badgeFor(c.delta);
        ASSERT_TRUE(badge) << c.delta;
        EXPECT_EQ(badge->symbol, QString::fromLatin1(c.symbol)) << c.delta;
        EXPECT_EQ(badge->text, QString::fromLatin1(c.text)) << c.delta;
        EXPECT_EQ(badge->positive, c.positive) << c.delta;
    }
    // A non-finite or huge delta yields no badge at all.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300})
        EXPECT_FALSE(StatTile::badgeFor(bad)) << bad;
}

TEST(StatTile, ShowsBadgeOnlyWithDeltaAndKeepsItsHeightWithoutSubtitle)
{
    StatTile plain(QStringLiteral("Spent"), QStringLiteral("$1.00"), QStringLiteral("cart"), Theme::warm());
    StatTile full(QStringLiteral("Spent"), QStringLiteral("$1.00"), QStringLiteral("cart"), Theme::warm(),
                  QStringLiteral("this month"), -0.057);
    // Resizing to the size hint lays the tile out before its children are inspected.
    plain.resize(220, plain.sizeHint().height());
    full.resize(220, full.sizeHint().height());
    EXPECT_TRUE(test::child<QWidget>(plain, "deltaBadge")->isHidden());
    EXPECT_FALSE(test::child<QWidget>(full, "deltaBadge")->isHidden());
    EXPECT_EQ(test::child<QLabel>(full, "deltaText")->text(), QStringLiteral("5%"));
    EXPECT_EQ(test::child<QLabel>(full, "deltaArrow")->property("symbol").toString(),
              QStringLiteral("arrow.down.right"));
    EXPECT_EQ(test::child<QLabel>(full, "deltaText")->palette().color(QPalette::WindowText), Theme::negative());
    // The title is shown upper-cased.
    EXPECT_EQ(test::child<QLabel>(plain, "tileTitle")->text(), QStringLiteral("SPENT"));
    // The subtitle and badge must not add to the height hint, so tiles with and without them are
    // equally tall.
    EXPECT_EQ(plain.sizeHint().height(), full.sizeHint().height());
    EXPECT_GE(plain.minimumHeight(), 104);
    // The drawn panel, not only the widget around its shadow, keeps the minimum height.
    plain.resize(220, plain.minimumHeight());
    EXPECT_GE(plain.panelRect().height(), 104);

    StatCard card(QStringLiteral("Net"), QStringLiteral("$5.00"), QStringLiteral("banknote"), Theme::brand());
    // A StatCard made without a delta hides its badge as well.
    EXPECT_TRUE(test::child<QWidget>(card, "deltaBadge")->isHidden());
}

TEST(StatTile, LongValueShrinksToSixTenthsBeforeEliding)
{
    FitLabel label(QStringLiteral("$123,456,789.00"));
    label.setFont(Theme::font(22, QFont::Bold));
    const int natural = label.sizeHint().width();
    // At its natural width the label keeps full scale. At 80 % it scales to about 0.8 and keeps
    // the whole text. At 30 % the scale stops at 0.6 and the text is elided instead.
    label.resize(natural, 30);
    EXPECT_DOUBLE_EQ(label.shownScale(), 1.0);
    label.resize(int(natural * 0.8), 30);
    EXPECT_NEAR(label.shownScale(), 0.8, 0.03);
    EXPECT_EQ(label.shownText(), label.text());
    label.resize(int(natural * 0.3), 30);
    EXPECT_DOUBLE_EQ(label.shownScale(), 0.6);
    EXPECT_NE(label.shownText(), label.text());
}

TEST(ProgressAndRing, ClampAsDrawn)
{
    // The fraction is clamped to 0..1, and NaN is drawn as a full bar.
    EXPECT_EQ(ProgressBar::clampedFraction(1.7), 1.0);
    EXPECT_EQ(ProgressBar::clampedFraction(-0.2), 0.0);
    EXPECT_EQ(ProgressBar::clampedFraction(0.5), 0.5);
    EXPECT_EQ(ProgressBar::clampedFraction(std::nan("")), 1.0);
    EXPECT_EQ(ProgressBar::clampedFraction(-std::numeric_limits<double>::infinity()), 0.0);

    // The ring never shows less than 0.001, even for zero, negative or NaN progress, and never
    // more than 1.
    EXPECT_EQ(Ring::shownProgress(0), 0.001);
    EXPECT_EQ(Ring::shownProgress(2), 1.0);
    EXPECT_EQ(Ring::shownProgress(-3), 0.001);
    EXPECT_EQ(Ring::shownProgress(std::nan("")), 0.001);
    EXPECT_EQ(Ring::shownProgress(0.25), 0.25);

    ProgressBar bar(0.5, Theme::brand(), 8);
    bar.resize(300, 8);
    // The fill width is the clamped fraction times the bar width: 0.5 × 300 = 150, and 1.7 clamps
    // to 1, giving 300. The height stays as constructed.
    EXPECT_DOUBLE_EQ(bar.targetFillWidth(), 150.0);
    bar.setFraction(1.7);
    EXPECT_DOUBLE_EQ(bar.targetFillWidth(), 300.0);
    EXPECT_EQ(bar.height(), 8);
}

TEST(ProgressAndRing, TheFillsGradientRunsOverTheFillAndEndsInTheFullColour)
{
    // Alpha of the bar as drawn on nothing, at x along its middle line.
    auto alphaAt = [](ProgressBar& bar, int x) {
        QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Rendering onto a transparent image leaves only the bar's own alpha to sample.
        bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(x, bar.height() / 2).alphaF();
    };
    for (const double fraction : {0.25, 0.5, 1.0}) {
        SCOPED_TRACE(fraction);
        ProgressBar bar(fraction, Theme::brand(), 20);
        bar.resize(400, 20);
        // Sampling 12 pixels in from each end of the fill keeps clear of the rounded caps of a
        // 20-pixel-high bar.
        const int fill = int(bar.targetFillWidth());
        // Clear of the round caps: the start is light, the end is the colour itself.
        EXPECT_NEAR(alphaAt(bar, 12), 0.86, 0.03);
        EXPECT_GE(alphaAt(bar, fill - 12), 0.97);
    }
}

TEST(Surfaces, CardShowsHeaderOnlyWithTitle)
{
    // Without a title no header is built, even when a subtitle is given.
    Card subtitleOnly(std::nullopt, QStringLiteral("sub"));
    EXPECT_EQ(subtitleOnly.header(), nullptr);
    EXPECT_TRUE(subtitleOnly.findChildren<SectionHeader*>().isEmpty());

    Card titled(QStringLiteral("Budgets"), QStringLiteral("This month"));
    ASSERT_NE(titled.header(), nullptr);
    EXPECT_EQ(titled.header()->title(), QStringLiteral("Budgets"));
    EXPECT_EQ(test::child<QLabel>(titled, "sectionSubtitle")->text(), QStringLiteral("This month"));
}

TEST(Surfaces, ACardsHeaderTakesANewTitleInPlace)
{
    Card card(QStringLiteral("Income vs spending"), QStringLiteral("12 months"));
    auto* label = test::child<QLabel>(card, "sectionTitle");
    ASSERT_NE(label, nullptr);
    // The existing title label is updated in place, and no second "sectionTitle" label appears.
    card.header()->setTitle(QStringLiteral("Income vs spending — 30 days"));
    EXPECT_EQ(card.header()->title(), QStringLiteral("Income vs spending — 30 days"));
    EXPECT_EQ(label->text(), QStringLiteral("Income vs spending — 30 days"));
    EXPECT_EQ(card.findChildren<QLabel*>(QStringLiteral("sectionTitle")).size(), 1);
    EXPECT_EQ(test::child<QLabel>(card, "sectionSubtitle")->text(), QStringLiteral("12 months"));
}

TEST(Surfaces, CategoryBadgeGeometryAndEmoji)
{
    CategoryBadge badge(QStringLiteral("Groceries"), 36);
    // The badge is square at the given size. For 36, the corner radius is 36 × 0.3 = 10.8 and the
    // emoji is 36 / 2 = 18 pixels.
    EXPECT_EQ(badge.size(), QSize(36, 36));
    EXPECT_DOUBLE_EQ(badge.cornerRadius(), 10.8);
    EXPECT_DOUBLE_EQ(badge.emojiPixelSize(), 18.0);
    EXPECT_FALSE(badge.emoji().isEmpty());
    CategoryBadge unknown(QStringLiteral("Something else"), 20);
    // A category with no emoji of its own falls back to 💰.
    EXPECT_EQ(unknown.emoji(), QStringLiteral("💰"));
}

TEST(Surfaces, PaintedTextReachesScreenReaders)
{
    FitLabel value(QStringLiteral("$1,234.00"));
    Pill pill(QStringLiteral("Overdue"), Theme::warm());
    CategoryBadge badge(QStringLiteral("Groceries"), 28);
    StatTile tile(QStringLiteral("Spent"), QStringLiteral("$9.00"), QStringLiteral("cart"), Theme::warm());
    const struct
    {
        QWidget* widget;
        QString name;
    } cases[] = {
        {&value, QStringLiteral("$1,234.00")},
        {&pill, QStringLiteral("Overdue")},
        {&badge, QStringLiteral("Groceries")},
        {test::child<FitLabel>(tile, "tileValue"), QStringLiteral("$9.00")},
    };
    for (const auto& c : cases) {
        // Each painted widget must expose its text as its accessible Name.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name), c.name) << c.widget->metaObject()->className();
    }
    // A new text is read out, not the first one.
    value.setText(QStringLiteral("$2.00"));
    pill.setText(QStringLiteral("Paid"));
    badge.setCategory(QStringLiteral("Rent"));
    tile.setValue(QStringLiteral("$10.00"));
    // cases[3].widget reaches the tile's value label again, so the new value is checked on that
    // label.
    for (const auto& [widget, name] : {std::pair<QWidget*, QString>{&value, QStringLiteral("$2.00")},
                                       {&pill, QStringLiteral("Paid")},
                                       {&badge, QStringLiteral("Rent")},
                                       {cases[3].widget, QStringLiteral("$10.00")}})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name), name);
}

TEST(Icons, EverySymbolTheScreensUseHasADrawing)
{
    for (const char* s : {"magnifyingglass",
                          "tray",
                          "sparkles",
                          "photo",
                          "photo.badge.plus",
                          "trash",
                          "mic",
                          "mic.fill",
                          "arrow.up.right",
                          "arrow.down.right",
                          "checkmark.circle.fill",
                          "dollarsign.circle",
                          "person.crop.circle",
                          "person.crop.circle.badge.checkmark",
                          "chevron.right",
                          "calendar",
                          "rectangle.3.group",
                          "wallet.pass",
                          "doc.text.magnifyingglass",
                          "brain",
                          "gearshape",
                          "target",
                          "person.2"}) {
        // Each name must have a bundled drawing, and rendered at 24 pixels in black it must leave
        // at least one pixel with nonzero alpha. A blank drawing fails the inked check.
        EXPECT_TRUE(icons::hasBundled(QString::fromLatin1(s))) << s;
        const QImage img = icons::pixmap(QString::fromLatin1(s), 24, Qt::black).toImage();
        bool inked = false;
        for (int y = 0; y < img.height() && !inked; ++y)
            for (int x = 0; x < img.width() && !inked; ++x)
                inked = qAlpha(img.pixel(x, y)) > 0;
        EXPECT_TRUE(inked) << s;
    }
    // An unknown name resolves to the bundled circle drawing.
    EXPECT_EQ(icons::bundledPath(QStringLiteral("no.such.symbol")), QStringLiteral(":/kv/icons/circle.svg"));
}
