// Every text colour the theme chooses for this platform (the label levels, the platform's green,
// red and orange, text on the brand fill, links) against every surface the screens draw it on,
// computed from the theme's own colours as WCAG 2.1 does: text below 18 pt (14 pt bold) needs
// 4.5:1. The colours the screens give as fixed values (the brand, positive, negative, warm,
// indigo … tints) are not chosen here and are not in the table.
#include "gui/widgets/Theme.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>

using namespace kv;

namespace {

constexpr double kSmallText = 4.5;

// `top` (with its own opacity) over the opaque `below`.
QColor over(const QColor& top, const QColor& below)
{
    const double a = top.alphaF();
    auto mix = [a](double t, double b) { return float(t * a + b * (1.0 - a)); };
    return QColor::fromRgbF(mix(top.redF(), below.redF()), mix(top.greenF(), below.greenF()),
                            mix(top.blueF(), below.blueF()));
}

double relativeLuminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& text, const QColor& surface)
{
    const QColor shown = over(text, surface);
    const double a = relativeLuminance(shown);
    const double b = relativeLuminance(surface);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The surfaces text lies on, each built the way its widget paints it.
QColor window()
{
    return QApplication::palette().color(QPalette::Window);
}
QColor card()
{
    return Theme::controlBackground();
}
QColor selectedLedgerRow()
{
    return over(Theme::withAlpha(QApplication::palette().color(QPalette::Highlight), 0.18), card());
}
QColor bulkBar()
{
    return over(Theme::withAlpha(Theme::brand(), 0.1), window());
}
QColor undoBanner()
{
    return over(Theme::withAlpha(Theme::warm(), 0.14), window());
}
QColor calendarFigureBox()
{
    return over(Theme::withAlpha(Theme::quaternaryFill(), 0.4), window());
}
QColor calendarDay()
{
    return over(Theme::label(0.08), window());
}
QColor calendarOtherMonthDay()
{
    return over(Theme::label(0.026), window());
}
// A capsule filled with its own text colour at 15 % ("Settled", the "dup" tag).
QColor ownCapsule(const QColor& text)
{
    return over(Theme::withAlpha(text, 0.15), card());
}

struct Pair
{
    const char* text;
    const char* surface;
    std::function<QColor()> foreground;
    std::function<QColor()> background;
    double bound = kSmallText;
};

const Pair kPairs[] = {
    // Primary, secondary and tertiary text, and the charts' axis labels (secondary).
    {"primary text", "page", [] { return Theme::label(); }, window},
    {"primary text", "card", [] { return Theme::label(); }, card},
    {"secondary text", "page", Theme::secondaryLabel, window},
    {"secondary text", "card", Theme::secondaryLabel, card},
    {"secondary text", "selected ledger row", Theme::secondaryLabel, selectedLedgerRow},
    {"secondary text", "bulk bar", Theme::secondaryLabel, bulkBar},
    {"secondary text", "undo banner", Theme::secondaryLabel, undoBanner},
    {"secondary caption (In, Out, Net)", "calendar figure box", Theme::secondaryLabel, calendarFigureBox},
    {"tertiary text", "page", Theme::tertiaryLabel, window},
    {"tertiary text (tile subtitles)", "card", Theme::tertiaryLabel, card},
    {"tertiary text (wallet name)", "selected ledger row", Theme::tertiaryLabel, selectedLedgerRow},
    {"tertiary day number", "another month's calendar day", Theme::tertiaryLabel, calendarOtherMonthDay},
    // The platform's green.
    {"green", "page", [] { return Theme::green(); }, window},
    {"green", "card", [] { return Theme::green(); }, card},
    {"green (people)", "selected ledger row", [] { return Theme::green(); }, selectedLedgerRow},
    {"green (In, Net)", "calendar figure box", [] { return Theme::green(); }, calendarFigureBox},
    {"green (day net)", "calendar day", [] { return Theme::green(); }, calendarDay},
    {"green (Settled)", "its capsule", [] { return Theme::green(); }, [] { return ownCapsule(Theme::green()); }},
    // The platform's red: error lines, destructive buttons, overdue dates, red figures.
    {"red", "page", [] { return Theme::red(); }, window},
    {"red", "card", [] { return Theme::red(); }, card},
    {"red (Out, Net)", "calendar figure box", [] { return Theme::red(); }, calendarFigureBox},
    {"red (day net)", "calendar day", [] { return Theme::red(); }, calendarDay},
    // The platform's orange.
    {"orange", "page", [] { return Theme::orange(); }, window},
    {"orange (Bills / yr)", "card", [] { return Theme::orange(); }, card},
    {"orange (dup)", "its capsule", [] { return Theme::orange(); }, [] { return ownCapsule(Theme::orange()); }},
    // Text on the brand fill, and links.
    {"text on brand", "prominent button", [] { return Theme::onBrand(); }, [] { return Theme::brand(); }},
    {"text on brand", "hovered prominent button", [] { return Theme::onBrand(); },
     [] { return Theme::brand().lighter(108); }},
    {"text on brand", "pressed prominent button", [] { return Theme::onBrand(); },
     [] { return Theme::brand().darker(115); }},
    {"selected sidebar text", "selection", [] { return QApplication::palette().color(QPalette::HighlightedText); },
     [] { return QApplication::palette().color(QPalette::Highlight); }},
    {"link", "page", [] { return QApplication::palette().color(QPalette::Link); }, window},
    {"link", "card", [] { return QApplication::palette().color(QPalette::Link); }, card},
};

class ThemeContrast : public ::testing::TestWithParam<int>
{
protected:
    // The palette the program runs with: the style's, with the theme's accent and link colours.
    static void SetUpTestSuite()
    {
        s_before = QApplication::palette();
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            Theme::applyToApplication(*app);
    }
    static void TearDownTestSuite() { QApplication::setPalette(s_before); }

    static inline QPalette s_before;
};

} // namespace

TEST_P(ThemeContrast, TextStandsOutFromItsSurface)
{
    const Pair& pair = kPairs[GetParam()];
    const double ratio = contrast(pair.foreground(), pair.background());
    EXPECT_GE(ratio, pair.bound) << pair.text << " on " << pair.surface << ": " << ratio << ":1, needs " << pair.bound
                                 << ":1";
    RecordProperty("ratio", std::to_string(ratio));
}

INSTANTIATE_TEST_SUITE_P(EveryPair, ThemeContrast, ::testing::Range(0, int(std::size(kPairs))), [](const auto& info) {
    std::string name = std::string(kPairs[info.param].text) + "_on_" + kPairs[info.param].surface;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
});
