#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QList>
#include <QMargins>
#include <QString>

class QApplication;
class QWidget;

namespace kv {

// The application's colours and type scale. Never instantiated.
class Theme
{
public:
    Theme() = delete;

    static const QColor& brand();
    static const QColor& teal();
    static const QColor& indigo();
    static const QColor& violet();
    static const QColor& warm();
    static const QColor& pink();
    static const QColor& positive();
    static const QColor& negative();

    // The platform's standard colours where a screen names them ("in green", "the system red",
    // destructive buttons, every error line), chosen for this platform: each keeps its hue and
    // meaning and, as text, stands out at least 4.5:1 from every surface the screens draw it on.
    static const QColor& green();
    // The platform's blue: the mark of a contact that came from elsewhere.
    static const QColor& blue();
    static const QColor& red();
    static const QColor& orange();
    // Text and symbols on a brand fill (a prominent button, the selected sidebar row, the chosen
    // segment): dark, as white on the brand green is too faint to read.
    static const QColor& onBrand();
    // Text and glow on the hero gradient, which the screens give in white.
    static QColor onHero(qreal opacity = 1.0);
    // Links: the brand's hue, dark enough to read as text.
    static const QColor& link();

    // Ten tints, read by categoryTint only.
    static const QList<QColor>& palette();
    // Top-left to bottom-right over the given rectangle; built anew on every call.
    static QLinearGradient heroGradient(const QRectF& rect);

    // One palette colour per lower-cased name. The hash is FNV-1a, so a category keeps
    // its colour across launches too.
    static QColor categoryTint(const QString& category);
    static int categoryTintIndex(const QString& category);

    // Platform colour roles, taken from the application palette. Secondary and tertiary text are
    // the label colour at the opacities that keep them readable on every surface.
    static QColor controlBackground();
    static QColor label(qreal opacity = 1.0);
    static QColor secondaryLabel();
    static QColor tertiaryLabel();
    static QColor quaternaryFill();
    // Hairlines between rows and sections.
    static QColor separator();
    // The darkness of drop shadows, at the given opacity.
    static QColor shadow(qreal opacity);
    static QColor withAlpha(QColor color, qreal opacity);

    // The one way a widget takes a colour: its text (labels, buttons, fields) or its filled
    // background. Disabled text keeps the style's greyed colour.
    static void setTextColor(QWidget* widget, const QColor& color);
    static void setFillColor(QWidget* widget, const QColor& color);

    // Spacing scale in pixels for margins and gaps, smallest first.
    enum class Spacing
    {
        XXS,
        XS,
        S,
        M,
        L,
        XL,
        XXL,
    };
    static int spacing(Spacing step);
    static QMargins margins(Spacing step);

    // Type scale in pixels, close to the desktop sizes the screens were drawn for.
    enum class TextStyle
    {
        LargeTitle,
        Title,
        Title2,
        Headline,
        Body,
        Callout,
        Subheadline,
        Caption,
        Caption2,
    };
    static qreal textSize(TextStyle style);
    static QFont font(TextStyle style);
    static QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);

    // Brand accent for highlights and focus, the link colour for links; called once at start.
    static void applyToApplication(QApplication& app);
};

} // namespace kv
