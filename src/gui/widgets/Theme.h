#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QList>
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
    static QColor withAlpha(QColor color, qreal opacity);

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
    static QFont font(TextStyle style);
    static QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);

    // Brand accent for highlights, links and focus; called once at start.
    static void applyToApplication(QApplication& app);
};

} // namespace kv
