/*
 * Paints a wish card's progress bar from the card's own paint pass, with no child widget. addTo
 * puts a Slot layout item into the card's column, and the geometry the layout gives that slot
 * becomes the bar's rect. setFraction stores the fraction, sends a value-change event to an active
 * screen reader when the percent moves, and retargets a spring animation. Each animation step
 * repaints only the bar's rect, and paint draws the track and the animated fill there. of finds
 * the bar among the card's direct children so the reader can reach it.
 */
#include "gui/planning/wishlist/WishCardBar.h"

#include "gui/widgets/Motion.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace kv {

// The bar's place in the card's column, sized as the bar widget was: its own height, any width.
class WishCardBar::Slot : public QLayoutItem
{
public:
    explicit Slot(QWidget* card)
        : m_card(card)
    {
    }

    // Every size has the fixed height kHeight (7). 120 is only the preferred width; the slot may
    // shrink to 0 or stretch without limit across.
    QSize sizeHint() const override { return QSize(120, kHeight); }
    QSize minimumSize() const override { return QSize(0, kHeight); }
    QSize maximumSize() const override { return QSize(QLAYOUTSIZE_MAX, kHeight); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool isEmpty() const override { return false; }
    QRect geometry() const override { return m_rect; }

    void setGeometry(const QRect& rect) override
    {
        // The same rect again causes no repaint. Otherwise the old area is repainted to clear the
        // bar, and the new one to draw it.
        if (rect == m_rect)
            return;
        m_card->update(m_rect);
        m_rect = rect;
        m_card->update(m_rect);
    }

private:
    QWidget* m_card;
    QRect m_rect;
};

WishCardBar::WishCardBar(QWidget* card)
    : QObject(card)
    , m_card(card)
    , m_color(Theme::violet())
    , m_animation(new motion::SpringAnimation(motion::springs::fill, this))
{
    // The bar starts empty, with no motion pending.
    m_animation->jumpTo(0);
    // Each animation step repaints the bar's rect only, not the whole card.
    connect(m_animation, &motion::SpringAnimation::valueChanged, this, [this] { m_card->update(rect()); });
}

void WishCardBar::addTo(QBoxLayout* column)
{
    // The layout owns the slot once it is added. rect() stays empty until the layout has placed
    // it.
    m_slot = new Slot(m_card);
    column->addItem(m_slot);
}

double WishCardBar::percent() const
{
    // Uses the stored fraction, not the animated value, so a reader gets the value the bar is
    // heading to.
    return ProgressBar::clampedFraction(m_fraction) * 100;
}

void WishCardBar::setFraction(double fraction)
{
    // The old percent is taken before storing, so a fraction that clamps to the same value
    // announces nothing.
    const double before = percent();
    m_fraction = fraction;
    if (QAccessible::isActive() && before != percent()) {
        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(m_card);
        // The bar has no QObject of its own. It is found among the card's accessible children as a
        // ProgressBar part with no object.
        for (int i = 0; card && i < card->childCount(); ++i) {
            QAccessibleInterface* part = card->child(i);
            if (part && part->role() == QAccessible::ProgressBar && !part->object()) {
                QAccessibleValueChangeEvent event(part, percent());
                QAccessible::updateAccessibility(&event);
            }
        }
    }
    // The target is clamped the same way as the read value, so the drawn fill and the announced
    // value agree.
    m_animation->setTarget(ProgressBar::clampedFraction(fraction));
}

QRect WishCardBar::rect() const
{
    return m_slot ? m_slot->geometry() : QRect();
}

void WishCardBar::paint(QPainter& painter) const
{
    const QRect box = rect();
    // Nothing is drawn before the layout has placed the slot, or while the slot has no size.
    if (box.isEmpty())
        return;
    // As the kit's bar paints itself.
    painter.save();
    painter.translate(box.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, box.width(), kHeight);
    // A radius of half the height gives capsule ends: 3.5 for the 7-pixel bar.
    const qreal r = kHeight / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::label(0.08));
    painter.drawRoundedRect(track, r, r);
    // The width follows the animated value, so the fill eases between fractions. For example, a
    // 200-pixel bar at 0.25 fills 50 pixels.
    const qreal fillWidth = box.width() * ProgressBar::clampedFraction(m_animation->value());
    if (fillWidth > 0) {
        // The gradient runs over the fill, so a short bar still ends in its full colour.
        QLinearGradient gradient(QPointF(0, 0), QPointF(fillWidth, 0));
        gradient.setColorAt(0, Theme::withAlpha(m_color, 0.85));
        gradient.setColorAt(1, m_color);
        painter.setBrush(gradient);
        // The horizontal radius is capped at half the fill width, so a fill narrower than the
        // bar's height stays within its width. For example, a 4-pixel fill uses a radius of 2
        // across.
        painter.drawRoundedRect(QRectF(0, 0, fillWidth, kHeight), qMin(r, fillWidth / 2), r);
    }
    painter.restore();
}

const WishCardBar* WishCardBar::of(const QWidget* card)
{
    // Searches direct children only. Returns null for a null card or for a card that paints no
    // bar.
    return card ? card->findChild<WishCardBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace kv
