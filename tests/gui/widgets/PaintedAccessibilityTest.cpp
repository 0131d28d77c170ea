// Custom-painted widgets tell a screen reader what they paint.
#include "TempStore.h"

#include "gui/widgets/CategoryBadge.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/Pill.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Ring.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QAccessibleValueInterface>

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;

namespace {

QAccessibleInterface* reader(QWidget* widget)
{
    // A null interface is reported as a failure, but it is still returned; callers then
    // dereference it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(iface, nullptr);
    return iface;
}

} // namespace

TEST(PaintedAccessibility, BarsAndRingsAreProgressBarsWithTheirValue)
{
    struct Case
    {
        double fraction;
        double percent;
    };
    // Fractions are clamped: 1.7 reads as 100 and -0.2 as 0.
    const Case cases[] = {{0.45, 45}, {1.7, 100}, {-0.2, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        ProgressBar bar(c.fraction, Theme::brand());
        bar.setAccessibleName(QStringLiteral("Groceries budget"));
        Ring ring(c.fraction, Theme::indigo(), 6);
        for (QWidget* widget : {static_cast<QWidget*>(&bar), static_cast<QWidget*>(&ring)}) {
            QAccessibleInterface* iface = reader(widget);
            // Bar and ring are both read as progress bars whose value is a percent out of 100.
            EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
            ASSERT_NE(iface->valueInterface(), nullptr);
            EXPECT_DOUBLE_EQ(iface->valueInterface()->currentValue().toDouble(), c.percent);
            EXPECT_EQ(iface->valueInterface()->maximumValue().toDouble(), 100.0);
            // The value text is the rounded percent with a sign, so 0.45 reads "45%".
            EXPECT_EQ(iface->text(QAccessible::Value), QString::number(qRound(c.percent)) + QLatin1Char('%'));
        }
        EXPECT_EQ(reader(&bar)->text(QAccessible::Name), QStringLiteral("Groceries budget"));
    }
    // A bar whose fraction is not a number is drawn full, and read so.
    ProgressBar full(std::nan(""), Theme::brand());
    EXPECT_DOUBLE_EQ(reader(&full)->valueInterface()->currentValue().toDouble(), 100.0);
    ProgressBar moving(0.1, Theme::brand());
    moving.setFraction(0.8);
    // After setFraction the reader reports the new target, 80.
    EXPECT_DOUBLE_EQ(reader(&moving)->valueInterface()->currentValue().toDouble(), 80.0);
}

TEST(PaintedAccessibility, PaintedTextsAreReadWhole)
{
    Pill pill(QStringLiteral("Over budget"), Theme::negative());
    // The pill's name follows its text after setText.
    EXPECT_EQ(reader(&pill)->role(), QAccessible::StaticText);
    EXPECT_EQ(reader(&pill)->text(QAccessible::Name), QStringLiteral("Over budget"));
    pill.setText(QStringLiteral("On track"));
    EXPECT_EQ(reader(&pill)->text(QAccessible::Name), QStringLiteral("On track"));

    // Elided on screen, whole for the reader.
    FitLabel label(QStringLiteral("$123,456,789,012.00"));
    label.setFont(Theme::font(22));
    // At 20 pixels wide the 22-point figure is elided on screen, yet the reader gets the whole
    // text.
    label.resize(20, 30);
    EXPECT_NE(label.shownText(), label.text());
    EXPECT_EQ(reader(&label)->text(QAccessible::Name), QStringLiteral("$123,456,789,012.00"));

    CategoryBadge badge(QStringLiteral("Groceries"), 28);
    // The badge is read as a graphic named by its category.
    EXPECT_EQ(reader(&badge)->role(), QAccessible::Graphic);
    EXPECT_EQ(reader(&badge)->text(QAccessible::Name), QStringLiteral("Groceries"));

    test::TempStore store;
    // The merchant name is read trimmed, so " Blue Bottle " becomes "Blue Bottle".
    MerchantLogo logo(*store, LogoTarget::merchant(QStringLiteral(" Blue Bottle ")));
    EXPECT_EQ(reader(&logo)->role(), QAccessible::Graphic);
    EXPECT_EQ(reader(&logo)->text(QAccessible::Name), QStringLiteral("Blue Bottle"));
}

TEST(PaintedAccessibility, StatTilesSayTheirValueAndTheSignOfTheirChangeInWords)
{
    struct Case
    {
        std::optional<QString> subtitle;
        std::optional<double> delta;
        QString name;
    };
    // One label, its title with its figures: read as parts, the bare figure was a short label a
    // screen reader reading a panel's loose labels passes over.
    const Case cases[] = {
        {QStringLiteral("across 4 wallets"), 0.123, QStringLiteral("Net worth, $48,210.55, across 4 wallets, Up 12%")},
        {std::nullopt, -0.057, QStringLiteral("Net worth, $48,210.55, Down 5%")},
        {std::nullopt, std::nullopt, QStringLiteral("Net worth, $48,210.55")},
    };
    for (const Case& c : cases) {
        StatTile tile(QStringLiteral("Net worth"), QStringLiteral("$48,210.55"), QStringLiteral("banknote"),
                      Theme::brand(), c.subtitle, c.delta);
        EXPECT_EQ(reader(&tile)->role(), QAccessible::StaticText);
        // Title, value, optional subtitle and change are joined with ", " into one name.
        EXPECT_EQ(reader(&tile)->text(QAccessible::Name), c.name);
        EXPECT_EQ(reader(&tile)->text(QAccessible::Description), QString());
        // There is no description and there are no children, so the whole tile is read as that
        // single name.
        EXPECT_EQ(reader(&tile)->childCount(), 0);
    }
    StatTile tile(QStringLiteral("Spent"), QStringLiteral("$1.00"), QStringLiteral("cart"), Theme::negative());
    // Setting the value and then the delta rebuilds the name from the new parts.
    tile.setValue(QStringLiteral("$2.00"));
    tile.setDelta(0.5);
    EXPECT_EQ(reader(&tile)->text(QAccessible::Name), QStringLiteral("Spent, $2.00, Up 50%"));
    // Renaming the title changes the start of the name and leaves the rest as it was.
    tile.setTitle(QStringLiteral("Spent this week"));
    EXPECT_EQ(reader(&tile)->text(QAccessible::Name), QStringLiteral("Spent this week, $2.00, Up 50%"));
}
