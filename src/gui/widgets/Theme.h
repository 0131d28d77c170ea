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
    // Also the colour of every error text.
    static const QColor& negative();
    // The platform's green: people and "done" marks.
    static const QColor& green();
    // The platform's blue: the mark of a contact that came from elsewhere.
    static const QColor& blue();
    // Text and symbols on the brand colour and the hero gradient.
    static const QColor& onBrand();

    // Ten tints, read by categoryTint only.
    static const QList<QColor>& palette();
    // Top-left to bottom-right over the given rectangle; built anew on every call.
    static QLinearGradient heroGradient(const QRectF& rect);

    // One palette colour per lower-cased name. The hash is FNV-1a, so a category keeps
    // its colour across launches too.
    static QColor categoryTint(const QString& category);
    static int categoryTintIndex(const QString& category);

    // Platform colour roles, taken from the application palette.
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

    // Brand accent for highlights, links and focus; called once at start.
    static void applyToApplication(QApplication& app);
};

} // namespace kv
