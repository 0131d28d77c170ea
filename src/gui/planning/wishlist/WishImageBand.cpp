/*
 * Shows a wish's stored picture as a fixed-height band that reports a left click, Return, Enter or
 * Space as clicked(). The picture, an enlarge mark in the top right corner, and a focus ring share
 * one grid cell. They are added in that order, so the mark and the ring paint over the picture.
 * All three let mouse events through, so the band itself receives every click and key press.
 */
#include "gui/planning/wishlist/WishImageBand.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/StoredImage.h"
#include "gui/widgets/Theme.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kv {

namespace {

// The band's enlarge mark: the expand symbol on a small translucent disc, set in from the band's
// top trailing corner, so it reads on any picture.
class ExpandMark : public QWidget
{
public:
    static constexpr int kGlyph = 11;
    static constexpr int kPadding = 5;
    static constexpr int kInset = 6;

    explicit ExpandMark(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("expandMark"));
        // The disc is 11 + 2×5 = 21 px across, and the widget adds the 6 px inset on each side,
        // making it 27×27. The disc sits at the left and bottom, which leaves the gap at the top
        // and right.
        const int side = kGlyph + 2 * kPadding;
        setFixedSize(side + kInset, side + kInset);
        // Mouse events pass through, so a click on the mark counts as a click on the band.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(0, kInset, width() - kInset, height() - kInset);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withAlpha(Theme::controlBackground(), 0.72));
        p.drawEllipse(disc);
        // Steps back half the 11 px glyph from the disc's centre, so the glyph is centred on the
        // disc.
        const QPointF corner = disc.center() - QPointF(kGlyph / 2.0, kGlyph / 2.0);
        p.drawPixmap(corner, icons::pixmap(QStringLiteral("arrow.up.left.and.arrow.down.right"), kGlyph, Theme::label(),
                                           devicePixelRatioF()));
    }
};

// The focus ring over the picture, drawn while the band holds the keyboard: the picture covers
// the band itself.
class BandRing : public QWidget
{
public:
    explicit BandRing(QWidget* band)
        : QWidget(band)
    {
        setObjectName(QStringLiteral("bandRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        a11y::setDecorative(this);
        // The ring never gets focus itself. Filtering the band's events is how it learns when to
        // repaint.
        band->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        // Nothing is drawn unless the band has focus, so the ring appears and disappears with the
        // band's focus.
        if (!parentWidget()->hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paint::focusRing(p, QRectF(rect()), 10);
    }
};

} // namespace

WishImageBand::WishImageBand(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_image(new StoredImage(store, QString(), 0, 10, this))
{
    setObjectName(QStringLiteral("imageBand"));
    setFixedHeight(120);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Tap to enlarge"));
    setAccessibleName(QStringLiteral("Tap to enlarge"));
    setFocusPolicy(Qt::StrongFocus);
    a11y::actAsClick(this, QAccessible::Button);
    // The picture lets clicks through, so they reach the band's mouseReleaseEvent.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_image, 0, 0);
    layout->addWidget(new ExpandMark(this), 0, 0, Qt::AlignTop | Qt::AlignRight);
    layout->addWidget(new BandRing(this), 0, 0);
}

void WishImageBand::setFilename(const QString& filename)
{
    m_image->setFilename(filename);
}

void WishImageBand::mouseReleaseEvent(QMouseEvent* event)
{
    // Buttons other than the left go to QWidget's handling, so a right click never emits
    // clicked().
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    emit clicked();
}

void WishImageBand::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Any modifier other than the keypad one lets the key pass on. Keypad Enter counts, but
        // Shift+Space does not.
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        event->accept();
        emit clicked();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kv
