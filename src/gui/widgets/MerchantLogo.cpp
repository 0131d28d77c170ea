/*
 * Draws a fixed square for a logo target. It shows the logo file from the store's logo service
 * when a thumbnail of it is ready, else the fallback symbol tinted in the brand colour, else the
 * fallback emoji. Each paint asks for the thumbnail again at the device-pixel size, so the choice
 * between logo and fallback is made on every frame, and shows() makes the same choice. The
 * accessible name follows the target and is set again whenever setTarget changes it.
 */
#include "gui/widgets/MerchantLogo.h"

#include "core/finance/Balances.h"
#include "core/store/AppStore.h"
#include "core/store/LogoService.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/Thumbnails.h"

#include <QImage>
#include <QPainter>
#include <QtMath>

namespace kv {

MerchantLogo::MerchantLogo(AppStore& store, const LogoTarget& target, const std::optional<QString>& fallbackEmoji,
                           const std::optional<QString>& fallbackSymbol, int size, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_target(target)
    , m_fallbackEmoji(fallbackEmoji)
    , m_fallbackSymbol(fallbackSymbol)
    , m_size(size)
{
    setFixedSize(size, size);
    a11y::setRole(this, QAccessible::Graphic);
    nameAfterTarget();
    // A logo set elsewhere (settings, logo sheet) shows at once.
    connect(&store, &AppStore::documentChanged, this, qOverload<>(&QWidget::update));
}

void MerchantLogo::setTarget(const LogoTarget& target)
{
    m_target = target;
    nameAfterTarget();
    update();
}

void MerchantLogo::nameAfterTarget()
{
    // A screen reader names the picture after whose logo it is.
    if (m_target.isMerchant()) {
        setAccessibleName(m_target.merchantName().trimmed());
    } else {
        const auto account = Balances::account(m_store.data(), m_target.accountId());
        // An account id the balances do not know leaves the picture unnamed.
        setAccessibleName(account ? account->name : QString());
    }
}

thumbnails::Thumbnail MerchantLogo::logo() const
{
    const auto path = m_store.logos().url(m_target);
    // With no logo path the empty thumbnail is never ready, so the fallback draws.
    if (!path)
        return {};
    // The side in device pixels, never below 1: a size of 28 at a ratio of 1.5 asks for 42 × 42.
    const int side = qMax(1, qCeil(m_size * devicePixelRatioF()));
    return thumbnails::request(*path, QSize(side, side), const_cast<MerchantLogo*>(this));
}

MerchantLogo::Shows MerchantLogo::shows() const
{
    if (logo().ready())
        return Shows::Logo;
    // The symbol is chosen over the emoji whenever one is given, even an empty one.
    return m_fallbackSymbol ? Shows::Symbol : Shows::Emoji;
}

void MerchantLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_size, m_size);

    const thumbnails::Thumbnail picture = this->logo();
    if (picture.ready()) {
        const QImage& logo = picture.image;
        // The whole logo inside the square, clipped to its rounded corners.
        const QSizeF scaled = QSizeF(logo.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        p.setClipPath(paint::roundedRect(box, 0.22 * m_size));
        p.drawImage(target, logo);
        return;
    }
    if (m_fallbackSymbol) {
        // An empty symbol draws nothing; the emoji is not used in its place.
        if (m_fallbackSymbol->isEmpty())
            return;
        // The glyph is about two thirds of the side: 0.66 × 28 = 18.48 rounds to 18, drawn 5 in
        // from each edge.
        const int glyph = qMax(1, qRound(0.66 * m_size));
        p.drawPixmap(QPointF((m_size - glyph) / 2.0, (m_size - glyph) / 2.0),
                     icons::pixmap(*m_fallbackSymbol, glyph, Theme::brand(), devicePixelRatioF()));
        return;
    }
    paint::emoji(p, box, emojiText(), Theme::font(0.8 * m_size), palette().color(QPalette::WindowText));
}

} // namespace kv
