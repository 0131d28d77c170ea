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

QImage load(const AppStore& store, const QString& filename, const QSize& box)
{
    // An unreadable or missing file loads as a null image and draws the placeholder.
    const auto path = store.files().attachmentPath(filename);
    return path ? thumbnails::load(*path, box) : QImage();
}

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
    update();
}

bool StoredImage::showsImage() const
{
    return !load(m_store, m_filename, QSize(kLargestDrawn, kLargestDrawn)).isNull();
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
    // Looked up on every paint (the file may be replaced while the view is up); decoded only when
    // it changed. Filling the box crops, so the picture is decoded to cover the box.
    const QSize device = (box.size() * devicePixelRatioF()).toSize();
    const QImage image =
        load(m_store, m_filename, QSize(kLargestDrawn, kLargestDrawn).boundedTo(device.expandedTo(QSize(1, 1)) * 3));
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
