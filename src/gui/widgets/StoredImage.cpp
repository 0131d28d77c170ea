#include "gui/widgets/StoredImage.h"

#include "core/store/AppStore.h"
#include "core/store/StoredFiles.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/Thumbnails.h"

#include <QImage>
#include <QPainter>

namespace kv {
namespace {

// Photos are drawn at most this many device pixels wide or high, whatever the widget's size.
constexpr int kLargestDrawn = 2048;

} // namespace

StoredImage::StoredImage(AppStore& store, const QString& filename, int size, qreal cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_filename(filename)
    , m_size(size)
    , m_cornerRadius(cornerRadius)
{
    if (size > 0)
        setFixedSize(size, size);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A picture; whoever shows it names it (the row's label, say).
    a11y::setRole(this, QAccessible::Graphic);
}

void StoredImage::setFilename(const QString& filename)
{
    m_filename = filename;
    if (m_shownName != filename)
        m_shown = QImage();
    update();
}

thumbnails::Thumbnail StoredImage::picture() const
{
    // An unreadable or missing file draws the placeholder.
    const auto path = m_store.files().attachmentPath(m_filename);
    if (!path)
        return {};
    const QSize device = (QSizeF(size()) * devicePixelRatioF()).toSize().expandedTo(QSize(1, 1));
    return thumbnails::request(*path, QSize(kLargestDrawn, kLargestDrawn).boundedTo(device * 3),
                               const_cast<StoredImage*>(this));
}

QSize StoredImage::sizeHint() const
{
    return m_size > 0 ? QSize(m_size, m_size) : QSize(120, 90);
}

void StoredImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect());
    // Looked up on every paint (the file may be replaced while the view is up); decoded, off this
    // thread, only when it changed. Meanwhile a picture drawn before at another size stays.
    const thumbnails::Thumbnail picture = this->picture();
    if (picture.ready()) {
        m_shown = picture.image;
        m_shownName = m_filename;
    } else if (picture.state == thumbnails::Thumbnail::State::Unusable || m_shownName != m_filename) {
        m_shown = QImage();
    }
    const QImage& image = m_shown;
    if (!image.isNull()) {
        // Fill the box keeping the aspect ratio; what overflows is cropped.
        const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        if (m_size > 0)
            p.setClipPath(paint::roundedRect(box, m_cornerRadius));
        p.drawImage(target, image);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::quaternaryFill());
    p.drawPath(paint::roundedRect(box, m_cornerRadius));
    const int glyph = qMax(12, int(qMin(box.width(), box.height()) * 0.4));
    const QPixmap symbol = icons::pixmap(QStringLiteral("photo"), glyph, Theme::secondaryLabel(), devicePixelRatioF());
    p.drawPixmap(QPointF(box.center().x() - glyph / 2.0, box.center().y() - glyph / 2.0), symbol);
}

} // namespace kv
