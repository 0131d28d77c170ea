/*
 * Gives the application's fixed colours, each built once on first call and returned by reference.
 * Text and fill colours are read from the application palette on every call, so they follow any
 * palette change. Categories map to tints through a stable hash, and the file also holds the
 * spacing and type-scale tables and the palette roles set at start.
 */
#include "gui/widgets/Theme.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace kv {
namespace {

// Components run from 0 to 1; the result is always opaque.
QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

} // namespace

// clang-format off
const QColor& Theme::brand()    { static const QColor c = rgb(0.07, 0.66, 0.50); return c; }
// Each function-local static is built on first use and lives to program end, so the returned
// reference stays valid.
const QColor& Theme::teal()     { static const QColor c = rgb(0.02, 0.70, 0.66); return c; }
const QColor& Theme::indigo()   { static const QColor c = rgb(0.36, 0.40, 0.93); return c; }
const QColor& Theme::violet()   { static const QColor c = rgb(0.56, 0.36, 0.95); return c; }
const QColor& Theme::warm()     { static const QColor c = rgb(0.98, 0.58, 0.18); return c; }
const QColor& Theme::pink()     { static const QColor c = rgb(0.97, 0.36, 0.56); return c; }
const QColor& Theme::positive() { static const QColor c = rgb(0.10, 0.70, 0.50); return c; }
const QColor& Theme::negative() { static const QColor c = rgb(0.96, 0.36, 0.42); return c; }
// Darker than the platform's own green, red and orange (about 2.2, 3.6 and 2.2:1 on white), in the
// same hues, so that text in them reads; see the contrast table in the widget tests.
const QColor& Theme::green()    { static const QColor c = rgb(0.10, 0.40, 0.18); return c; }
const QColor& Theme::red()      { static const QColor c = rgb(0.66, 0.14, 0.12); return c; }
const QColor& Theme::orange()   { static const QColor c = rgb(0.55, 0.31, 0.00); return c; }
const QColor& Theme::onBrand()  { static const QColor c = rgb(0.00, 0.05, 0.04); return c; }
const QColor& Theme::link()     { static const QColor c = rgb(0.04, 0.42, 0.32); return c; }
const QColor& Theme::blue()     { static const QColor c = rgb(0.00, 0.48, 1.00); return c; }
// clang-format on

QColor Theme::onHero(qreal opacity)
{
    // Opacity is clamped to 0..1 before use.
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, float(qBound(0.0, opacity, 1.0)));
}

const QList<QColor>& Theme::palette()
{
    // The order is part of the mapping: categoryTintIndex picks by position, so reordering, adding
    // or removing an entry changes the colour of every category.
    static const QList<QColor> colours{
        rgb(0.26, 0.52, 0.96),
        rgb(0.98, 0.55, 0.20),
        violet(),
        teal(),
        pink(),
        rgb(0.18, 0.74, 0.42),
        rgb(0.96, 0.74, 0.18),
        indigo(),
        rgb(0.95, 0.43, 0.32),
        rgb(0.10, 0.66, 0.80),
    };
    return colours;
}

QLinearGradient Theme::heroGradient(const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    // Starts darker than the brand, passes through it at the middle and ends bluer.
    gradient.setColorAt(0.0, rgb(0.06, 0.48, 0.45));
    gradient.setColorAt(0.5, brand());
    gradient.setColorAt(1.0, rgb(0.10, 0.62, 0.70));
    return gradient;
}

int Theme::categoryTintIndex(const QString& category)
{
    const QString lower = category.toLower();
    // The 64-bit FNV-1a offset basis and prime, fed the UTF-16 units of the lower-cased name, so
    // "Food" and "food" get the same tint.
    quint64 hash = 14695981039346656037ull;
    for (QChar ch : lower) {
        hash ^= ch.unicode();
        hash *= 1099511628211ull;
    }
    // Magnitude of the signed value without overflow, also for the most negative one.
    const auto asSigned = static_cast<qint64>(hash);
    // A negative signed value is negated in unsigned arithmetic; the most negative one gives 2^63,
    // which still fits. The modulo by the ten palette entries then yields 0..9.
    const quint64 magnitude = asSigned < 0 ? 0ull - hash : hash;
    return static_cast<int>(magnitude % static_cast<quint64>(palette().size()));
}

QColor Theme::categoryTint(const QString& category)
{
    return palette().at(categoryTintIndex(category));
}

QColor Theme::controlBackground()
{
    return QApplication::palette().color(QPalette::Base);
}

QColor Theme::shadow(qreal opacity)
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, float(qBound(0.0, opacity, 1.0)));
}

QColor Theme::withAlpha(QColor color, qreal opacity)
{
    // Multiplies the alpha the colour already has: a colour at alpha 0.5 given opacity 0.5 ends at
    // 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor Theme::label(qreal opacity)
{
    return withAlpha(QApplication::palette().color(QPalette::WindowText), opacity);
}

// The platform's 0.55 and 0.32 read at 4.6:1 and 2.2:1 on a light window, and lower still as small
// text is drawn; these keep secondary above 7:1 and tertiary above 5:1 on every surface.
QColor Theme::secondaryLabel()
{
    return label(0.70);
}

QColor Theme::tertiaryLabel()
{
    return label(0.60);
}

QColor Theme::quaternaryFill()
{
    return label(0.10);
}

QColor Theme::separator()
{
    return label(0.10);
}

void Theme::setTextColor(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    // The Disabled group is left untouched, so disabled text keeps the style's grey.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            pal.setColor(group, role, color);
    }
    widget->setPalette(pal);
}

void Theme::setFillColor(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
    // Without auto-fill, the Window colour set above would not be painted behind the widget.
    widget->setAutoFillBackground(true);
}

int Theme::spacing(Spacing step)
{
    switch (step) {
    case Spacing::XXS:
        return 2;
    case Spacing::XS:
        return 4;
    case Spacing::S:
        return 8;
    case Spacing::M:
        return 12;
    case Spacing::L:
        return 16;
    case Spacing::XL:
        return 20;
    case Spacing::XXL:
        return 24;
    }
    // Reached only for a value outside the enum.
    return 8;
}

QMargins Theme::margins(Spacing step)
{
    const int px = spacing(step);
    return QMargins(px, px, px, px);
}

QFont Theme::font(qreal pixelSize, QFont::Weight weight)
{
    QFont f = QApplication::font();
    // Fractional sizes are rounded to whole pixels, at least 1: Headline's 13.5 becomes 14,
    // Callout's 12.5 becomes 13 and Subheadline's 11.5 becomes 12.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    return f;
}

qreal Theme::textSize(TextStyle style)
{
    switch (style) {
    case TextStyle::LargeTitle:
        return 26;
    case TextStyle::Title:
        return 22;
    case TextStyle::Title2:
        return 17;
    case TextStyle::Headline:
        return 13.5;
    case TextStyle::Body:
        return 13;
    case TextStyle::Callout:
        return 12.5;
    case TextStyle::Subheadline:
        return 11.5;
    case TextStyle::Caption:
        return 11;
    case TextStyle::Caption2:
        return 10;
    }
    // Falls back to the Body size for a value outside the enum.
    return 13;
}

QFont Theme::font(TextStyle style)
{
    switch (style) {
    case TextStyle::LargeTitle:
    case TextStyle::Title:
        // Both title sizes are bold, Title2 and Headline are demi-bold, and every other style
        // keeps the normal weight.
        return font(textSize(style), QFont::Bold);
    case TextStyle::Title2:
    case TextStyle::Headline:
        return font(textSize(style), QFont::DemiBold);
    default:
        return font(textSize(style));
    }
}

void Theme::applyToApplication(QApplication& app)
{
    // Starts from the current palette, so every role other than these four keeps its platform
    // colour.
    QPalette pal = app.palette();
    pal.setColor(QPalette::Highlight, brand());
    pal.setColor(QPalette::HighlightedText, onBrand());
    pal.setColor(QPalette::Link, link());
    pal.setColor(QPalette::LinkVisited, link());
    app.setPalette(pal);
}

} // namespace kv
