#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kv::icons {

// Symbol names are the ones the screens use ("magnifyingglass", "tray", ...). Each maps to an
// icon-theme name and to a bundled line icon, so every symbol shows something meaningful.
QString themeName(const QString& symbol);
bool hasBundled(const QString& symbol);
// Resource path of the bundled drawing; unknown symbols get a plain circle.
QString bundledPath(const QString& symbol);
// True when the symbol draws as itself (a bundled drawing, or the desktop theme's icon when a theme
// is set); false when it would fall back to the placeholder circle.
bool hasSymbol(const QString& symbol);
inline bool isPlaceholder(const QString& symbol)
{
    return !hasSymbol(symbol);
}
// The symbol whose drawing stands in for every unknown name.
QString placeholderSymbol();

// The theme icon when the desktop theme has it, else the bundled drawing.
QIcon icon(const QString& symbol);
// A one-colour icon (symbols are drawn as silhouettes in the given colour).
QIcon tinted(const QString& symbol, const QColor& color);
QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio = 1.0);

// While one lives, symbols are made at least at `atLeast` pixels per point, whatever the screen's
// ratio: for widgets drawn into a picture finer than the screen (the report's PDF page), whose
// symbols would otherwise be screen pictures blown up.
class ScopedPixelRatio
{
public:
    explicit ScopedPixelRatio(qreal atLeast);
    ~ScopedPixelRatio();
    ScopedPixelRatio(const ScopedPixelRatio&) = delete;
    ScopedPixelRatio& operator=(const ScopedPixelRatio&) = delete;

private:
    qreal m_previous;
};

} // namespace kv::icons
