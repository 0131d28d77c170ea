/*
 * Resolves symbol names to an icon-theme icon when a theme is active and holds the mapped name,
 * else to a bundled SVG resource, with a placeholder for symbols that have no file. baseIcon
 * caches each resolved QIcon per theme; pixmap paints that icon into a square image, recolours it
 * by luminance into one colour and caches the result in QPixmapCache. tinted wraps the same pixmap
 * path in a QIconEngine so the colour follows the icon mode, and ScopedPixelRatio raises the ratio
 * every pixmap is rendered at while it lives.
 */
#include "gui/widgets/Icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>

#include <algorithm>

namespace kv::icons {
namespace {

// Maps symbol names to icon-theme names; a symbol absent here can only come from the bundled
// resources, and several symbols share one theme name.
const QHash<QString, QString>& themeNames()
{
    static const QHash<QString, QString> map{
        {QStringLiteral("rectangle.3.group"), QStringLiteral("view-grid-symbolic")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-grid-symbolic")},
        {QStringLiteral("list.bullet.rectangle"), QStringLiteral("view-list-symbolic")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar-symbolic")},
        {QStringLiteral("wallet.pass"), QStringLiteral("wallet-symbolic")},
        {QStringLiteral("building.columns"), QStringLiteral("bank-symbolic")},
        {QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("utilities-system-monitor-symbolic")},
        {QStringLiteral("chart.pie"), QStringLiteral("chart-pie-symbolic")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("view-refresh-symbolic")},
        {QStringLiteral("creditcard"), QStringLiteral("credit-card-symbolic")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("x-office-document-symbolic")},
        {QStringLiteral("chart.bar.xaxis"), QStringLiteral("chart-bar-symbolic")},
        {QStringLiteral("sparkles"), QStringLiteral("starred-symbolic")},
        {QStringLiteral("gift"), QStringLiteral("gift-symbolic")},
        {QStringLiteral("target"), QStringLiteral("find-location-symbolic")},
        {QStringLiteral("person.2"), QStringLiteral("system-users-symbolic")},
        {QStringLiteral("person.2.fill"), QStringLiteral("system-users-symbolic")},
        {QStringLiteral("person.fill"), QStringLiteral("avatar-default-symbolic")},
        {QStringLiteral("rectangle.split.3x1"), QStringLiteral("view-column-symbolic")},
        {QStringLiteral("brain"), QStringLiteral("brain-symbolic")},
        {QStringLiteral("gearshape"), QStringLiteral("emblem-system-symbolic")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("system-search-symbolic")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next-symbolic")},
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous-symbolic")},
        {QStringLiteral("chevron.down"), QStringLiteral("pan-down-symbolic")},
        {QStringLiteral("tray"), QStringLiteral("mail-inbox-symbolic")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic-symbolic")},
        {QStringLiteral("photo.badge.plus"), QStringLiteral("insert-image-symbolic")},
        {QStringLiteral("trash"), QStringLiteral("user-trash-symbolic")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("avatar-default-symbolic")},
        {QStringLiteral("person.crop.circle.badge.checkmark"), QStringLiteral("contact-new-symbolic")},
        {QStringLiteral("mic"), QStringLiteral("audio-input-microphone-symbolic")},
        {QStringLiteral("mic.fill"), QStringLiteral("audio-input-microphone-symbolic")},
        {QStringLiteral("arrow.up.right"), QStringLiteral("go-up-symbolic")},
        {QStringLiteral("arrow.down.right"), QStringLiteral("go-down-symbolic")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select-symbolic")},
        {QStringLiteral("dollarsign.circle"), QStringLiteral("money-symbolic")},
        {QStringLiteral("tag"), QStringLiteral("tag-symbolic")},
        {QStringLiteral("plus"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("plus.circle.fill"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("minus"), QStringLiteral("list-remove-symbolic")},
        {QStringLiteral("square.and.arrow.up.on.square"), QStringLiteral("document-send-symbolic")},
        {QStringLiteral("wand.and.stars"), QStringLiteral("tools-wizard-symbolic")},
        {QStringLiteral("checkmark.icloud"), QStringLiteral("emblem-synchronizing-symbolic")},
        {QStringLiteral("minus.circle"), QStringLiteral("list-remove-symbolic")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit-symbolic")},
        {QStringLiteral("xmark"), QStringLiteral("window-close-symbolic")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("edit-clear-symbolic")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-send-symbolic")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save-symbolic")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo-symbolic")},
        {QStringLiteral("arrow.left.arrow.right"), QStringLiteral("media-playlist-repeat-symbolic")},
        {QStringLiteral("paperclip"), QStringLiteral("mail-attachment-symbolic")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic-symbolic")},
        {QStringLiteral("bell"), QStringLiteral("preferences-system-notifications-symbolic")},
        {QStringLiteral("lock"), QStringLiteral("changes-prevent-symbolic")},
        {QStringLiteral("lock.fill"), QStringLiteral("system-lock-screen-symbolic")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning-symbolic")},
        {QStringLiteral("info.circle"), QStringLiteral("dialog-information-symbolic")},
        {QStringLiteral("ellipsis"), QStringLiteral("view-more-horizontal-symbolic")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("view-more-symbolic")},
        {QStringLiteral("envelope"), QStringLiteral("mail-unread-symbolic")},
        {QStringLiteral("clock"), QStringLiteral("alarm-symbolic")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("help-about-symbolic")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh-symbolic")},
        {QStringLiteral("link"), QStringLiteral("insert-link-symbolic")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy-symbolic")},
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("globe"), QStringLiteral("web-browser-symbolic")},
        {QStringLiteral("eye"), QStringLiteral("view-reveal-symbolic")},
        {QStringLiteral("eye.slash"), QStringLiteral("view-conceal-symbolic")},
        {QStringLiteral("house"), QStringLiteral("go-home-symbolic")},
        {QStringLiteral("star"), QStringLiteral("non-starred-symbolic")},
        {QStringLiteral("paperplane.fill"), QStringLiteral("mail-send-symbolic")},
        {QStringLiteral("stop.circle.fill"), QStringLiteral("media-playback-stop-symbolic")},
    };
    return map;
}

// Shared floor for the device pixel ratio, read by pixmap and changed only through
// ScopedPixelRatio; a function-local static, so it exists before its first use.
qreal& minimumPixelRatio()
{
    static qreal ratio = 1.0;
    return ratio;
}

QString resourcePath(const QString& symbol)
{
    return QStringLiteral(":/kv/icons/") + symbol + QStringLiteral(".svg");
}

// The theme icon is used only if a theme is active and contains the mapped name; otherwise the
// bundled file is used, which bundledPath swaps for the placeholder when it is missing.
QIcon loadIcon(const QString& symbol)
{
    const QString theme = themeName(symbol);
    if (!theme.isEmpty() && !QIcon::themeName().isEmpty() && QIcon::hasThemeIcon(theme))
        return QIcon::fromTheme(theme);
    return QIcon(bundledPath(symbol));
}

// Each symbol is looked up and read once per icon theme: a page asks for dozens each time it is
// built, and finding the icon and reading its file cost more than the rest of a button.
QIcon baseIcon(const QString& symbol)
{
    static QHash<QString, QIcon> loaded;
    // The theme name is part of the key, so after a theme change the symbol is loaded afresh
    // instead of returning the old theme's icon; entries for the old theme stay in the hash.
    const QString key = QIcon::themeName() + QLatin1Char('/') + symbol;
    const auto found = loaded.constFind(key);
    if (found != loaded.constEnd())
        return *found;
    return *loaded.insert(key, loadIcon(symbol));
}

// Draws the symbol as a silhouette in one colour at whatever size is asked for.
class TintedEngine : public QIconEngine
{
public:
    TintedEngine(QString symbol, QColor color)
        : m_symbol(std::move(symbol))
        , m_color(color)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Painting onto a high-ratio device asks pixmap for the sharper size; without a device a
        // ratio of 1 is assumed.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // On a selected row the symbol takes the highlighted-text colour, so it stays visible.
        QColor color = mode == QIcon::Selected ? QGuiApplication::palette().color(QPalette::HighlightedText) : m_color;
        // A disabled icon keeps its hue but drops to 40 % of its alpha, so a fully opaque colour
        // ends at alpha 0.4.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        // The smaller side sets the square size, and drawPixmap stretches that square pixmap to
        // fill a non-square rect.
        painter->drawPixmap(rect, icons::pixmap(m_symbol, qMin(rect.width(), rect.height()), color, dpr));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap keeps its default ratio of 1, so paint treats size as device pixels here.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    // The copy carries the symbol and colour, which is all the engine holds.
    QIconEngine* clone() const override { return new TintedEngine(m_symbol, m_color); }

private:
    QString m_symbol;
    QColor m_color;
};

} // namespace

QString themeName(const QString& symbol)
{
    return themeNames().value(symbol);
}

bool hasBundled(const QString& symbol)
{
    return QFile::exists(resourcePath(symbol));
}

QString bundledPath(const QString& symbol)
{
    const QString path = resourcePath(symbol);
    // A symbol with no file draws as the placeholder rather than nothing.
    return QFile::exists(path) ? path : resourcePath(placeholderSymbol());
}

bool hasSymbol(const QString& symbol)
{
    // Unlike bundledPath, this reports false for an unknown symbol instead of falling back to the
    // placeholder.
    if (symbol.isEmpty())
        return false;
    if (hasBundled(symbol))
        return true;
    const QString theme = themeName(symbol);
    return !theme.isEmpty() && !QIcon::themeName().isEmpty() && QIcon::hasThemeIcon(theme);
}

QString placeholderSymbol()
{
    return QStringLiteral("circle");
}

QIcon icon(const QString& symbol)
{
    return baseIcon(symbol);
}

QIcon tinted(const QString& symbol, const QColor& color)
{
    return QIcon(new TintedEngine(symbol, color));
}

ScopedPixelRatio::ScopedPixelRatio(qreal atLeast)
    : m_previous(minimumPixelRatio())
{
    // std::max keeps a higher outer floor in force under a nested scope that asks for less: outer
    // 2 and inner 1.5 leave 2. Each destructor restores the value it found, so scopes must end in
    // reverse order of creation.
    minimumPixelRatio() = std::max(m_previous, atLeast);
}

ScopedPixelRatio::~ScopedPixelRatio()
{
    minimumPixelRatio() = m_previous;
}

QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio)
{
    devicePixelRatio = std::max(devicePixelRatio, minimumPixelRatio());
    // Example: size 16 at ratio 1 inside a ScopedPixelRatio(2) renders 32 px and marks the pixmap
    // with ratio 2, so it still lays out as 16 logical pixels.
    const int px = qMax(1, qRound(size * devicePixelRatio));
    // The key holds the device size and the full ARGB of the colour, so one symbol in two colours
    // or at two ratios is cached twice; entries the cache evicts are simply drawn again.
    const QString key = QStringLiteral("kvicon:%1:%2:%3").arg(symbol).arg(px).arg(color.rgba(), 0, 16);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QImage image(px, px, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter lives only in this block, so painting ends before the pixels are read back.
        QPainter p(&image);
        baseIcon(symbol).paint(&p, QRect(0, 0, px, px));
    }
    // Dark strokes become the colour, light knock-outs (the tick inside a filled circle)
    // become transparent, so filled symbols keep their inner drawing.
    const QRgb rgb = color.rgb();
    const int colorAlpha = color.alpha();
    for (int y = 0; y < px; ++y) {
        // Format_ARGB32 stores one unpremultiplied QRgb per pixel, so each scan line can be
        // rewritten in place as plain RGBA.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < px; ++x) {
            const QColor c = QColor::fromRgba(line[x]);
            const int a = c.alpha();
            if (a == 0)
                continue;
            const int lum = qGray(c.rgb());
            // Alpha scales with darkness and with the colour's own alpha: an opaque black pixel
            // gets the colour's alpha, an opaque pixel of luminance 128 with an opaque colour gets
            // 255*127/255 = 127, and white gets 0.
            const int alpha = a * (255 - lum) / 255 * colorAlpha / 255;
            line[x] = qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha);
        }
    }
    QPixmap out = QPixmap::fromImage(image);
    // The raised ratio is stored on the pixmap, so callers size by the logical size, not by px.
    out.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, out);
    return out;
}

} // namespace kv::icons
