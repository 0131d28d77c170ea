/*
 * Paints a card's static lines and progress bars directly, instead of using a child widget for
 * each. Each part gets a Slot, a layout item placed in the card's box layout where the widget
 * would have stood. When the layout sets a slot's geometry, a bar repaints its old and new areas.
 * A line that is cut to its room is elided again, and the row may be queued for another layout
 * pass. The card's paint event calls paint(), which walks m_parts in order, and the event filter
 * follows the card's font changes and shows the full text of a cut line in a tool tip. A screen
 * reader reaches each part through the card's accessible children, matched by the part's key.
 */
#include "gui/widgets/PaintedParts.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Motion.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QHelpEvent>
#include <QLayoutItem>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

namespace kv {

// The place of one part in the card's layout, sized as the widget it stands for: a line as a
// plain label of its text, a bar as the kit's bar (its own height, any width). Unlike a spacer it
// counts as content, so the layout's spacing falls around it as it fell around the widget.
class PaintedParts::Slot : public QLayoutItem
{
public:
    // `part` is the part's index in m_parts, which add() hands out before appending, so the owner
    // can find the part again from its slot.
    Slot(PaintedParts* owner, int part, Qt::Orientations expanding)
        : m_owner(owner)
        , m_part(part)
        , m_expanding(expanding)
    {
    }

    void setHint(QSize hint) { m_hint = hint; }
    QSize hint() const { return m_hint; }
    void setMaximumHeight(int height) { m_maximumHeight = height; }
    void setEmpty(bool empty) { m_empty = empty; }

    QSize sizeHint() const override { return m_hint; }
    // A bar, which expands sideways, may shrink to no width but keeps its height; a line never
    // gets less than its hint, so a Text line is never squeezed below its text.
    QSize minimumSize() const override { return m_expanding & Qt::Horizontal ? QSize(0, m_hint.height()) : m_hint; }
    // Only a bar has a height cap (its own height); a line's cap stays at QLAYOUTSIZE_MAX.
    QSize maximumSize() const override { return QSize(QLAYOUTSIZE_MAX, m_maximumHeight); }
    Qt::Orientations expandingDirections() const override { return m_expanding; }
    // Slots start empty, so a line whose text was never set, or is empty, takes no room and gets
    // no spacing around it.
    bool isEmpty() const override { return m_empty; }
    QRect geometry() const override { return m_rect; }

    void setGeometry(const QRect& rect) override
    {
        // Layouts often set the same geometry again; returning early keeps them from re-eliding
        // the line and repainting the card.
        if (rect == m_rect)
            return;
        const QRect before = m_rect;
        m_rect = rect;
        QWidget* card = m_owner->m_card;
        // A bar only needs its old and new tracks repainted. A line's text may now be cut
        // differently, so the whole card is repainted after roomChanged().
        if (m_owner->isBar(m_part)) {
            card->update(before);
            card->update(rect);
            return;
        }
        m_owner->roomChanged(m_part);
        card->update();
    }

private:
    PaintedParts* m_owner;
    int m_part;
    Qt::Orientations m_expanding;
    QSize m_hint;
    int m_maximumHeight = QLAYOUTSIZE_MAX;
    bool m_empty = true;
    QRect m_rect;
};

PaintedParts::PaintedParts(QWidget* card)
    : QObject(card)
    , m_card(card)
{
    card->installEventFilter(this);
    a11y::readPaintedParts(card);
}

int PaintedParts::addLine(QBoxLayout* layout, int index, const QString& key, const QFont& font, Tone tone, Width width)
{
    Part part;
    part.key = key;
    part.font = font;
    part.tone = tone;
    part.width = width;
    // Resolving against the card's font lets the properties this font leaves unset follow the
    // card; refreshFonts() repeats this when the card's font changes.
    part.line.setFont(font.resolve(m_card->font()));
    return add(layout, index, std::move(part));
}

int PaintedParts::addBar(QBoxLayout* layout, const QString& key, const QColor& color, int height)
{
    Part part;
    part.key = key;
    part.bar = true;
    part.color = color;
    part.height = height;
    part.animation = new motion::SpringAnimation(motion::springs::fill, this);
    part.animation->jumpTo(0);
    const int index = add(layout, -1, std::move(part));
    // The index is known only once the part is added. Each animation step then repaints just that
    // bar's rect.
    connect(m_parts.at(index).animation, &motion::SpringAnimation::valueChanged, this,
            [this, index] { m_card->update(rect(index)); });
    return index;
}

int PaintedParts::add(QBoxLayout* layout, int index, Part part)
{
    const int at = int(m_parts.size());
    // A bar takes any width it is offered.
    part.slot = new Slot(this, at, part.bar ? Qt::Horizontal : Qt::Orientations());
    if (part.bar) {
        // A bar's preferred width is 120. Its minimum width is 0 and its maximum is unbounded, so
        // it takes whatever width the row gives it.
        part.slot->setHint(QSize(120, part.height));
        part.slot->setMaximumHeight(part.height);
        part.slot->setEmpty(false);
    }
    const bool room = !part.bar && part.width == Width::Room;
    Slot* slot = part.slot;
    m_parts.append(std::move(part));
    // An index of -1 appends the slot, and the layout then owns it.
    layout->insertItem(index, slot);
    // A line cut to its room grows with its row and gives up its width first.
    if (room)
        layout->setStretch(layout->indexOf(slot), 1);
    return at;
}

void PaintedParts::setText(int index, const QString& text, const QString& mark)
{
    Part& part = m_parts[index];
    // The `measured` flag makes the first call measure even when the text equals the initial empty
    // one. For example, setText(i, "") on a new line gives changed == false and measured == false,
    // so the line still marks its slot empty and relays the card.
    const bool changed = part.line.full() != mark + text;
    if (part.measured && !changed)
        return;
    part.measured = true;
    part.line.setText(mark, text);
    measure(index);
    relayout();
    // A reading set through setReading() takes the place of the text for a screen reader, so a
    // change of text is not announced while a reading is set.
    if (changed && part.reading.isEmpty())
        tellNameChanged(index);
}

void PaintedParts::setReading(int index, const QString& reading)
{
    Part& part = m_parts[index];
    if (part.reading == reading)
        return;
    part.reading = reading;
    tellNameChanged(index);
}

void PaintedParts::tellNameChanged(int index) const
{
    // A card never on screen has been read by no one: finding the line's reading would make the
    // card's whole reading for nothing.
    if (!QAccessible::isActive() || !m_card->testAttribute(Qt::WA_WState_Created))
        return;
    if (QAccessibleInterface* line = reading(index)) {
        QAccessibleEvent event(line, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void PaintedParts::setBar(int index, const QString& name, double fraction)
{
    Part& part = m_parts[index];
    part.name = name;
    const double before = percent(index);
    part.fraction = fraction;
    // Comparing the clamped percent before and after means a new fraction that rounds to the same
    // value is not reported. For example, 1.2 and 1.5 both give 100.
    if (QAccessible::isActive() && before != percent(index))
        a11y::tellValue(reading(index), m_card, percent(index));
    part.animation->setTarget(ProgressBar::clampedFraction(fraction));
}

void PaintedParts::measure(int index)
{
    Part& part = m_parts[index];
    if (part.bar)
        return;
    // A line cut to its room asks for no width, only the height of the line it shows.
    part.slot->setHint(part.width == Width::Room ? QSize(0, part.line.height())
                                                 : PaintedLine::labelLineSize(part.line.font(), part.line.full()));
    part.slot->setEmpty(part.line.full().isEmpty());
}

void PaintedParts::roomChanged(int index)
{
    Part& part = m_parts[index];
    // setRoom() returns false when the width or the shown text is unchanged, which stops the chain
    // of layout, re-eliding and relayout.
    if (part.bar || part.width != Width::Room || !part.line.setRoom(part.slot->geometry().width()))
        return;
    // A cut line may drop the letters that stood taller; the row follows on the next pass.
    const int height = part.line.height();
    if (height != part.slot->hint().height()) {
        part.slot->setHint(QSize(0, height));
        // This runs inside the layout's geometry pass, so the card is relaid only after that pass
        // has ended rather than from within it.
        QMetaObject::invokeMethod(this, &PaintedParts::relayout, Qt::QueuedConnection);
    }
}

void PaintedParts::relayout()
{
    if (QLayout* layout = m_card->layout())
        layout->invalidate();
    m_card->updateGeometry();
    m_card->update();
}

void PaintedParts::refreshFonts()
{
    for (int i = 0; i < count(); ++i) {
        Part& part = m_parts[i];
        if (part.bar)
            continue;
        part.line.setFont(part.font.resolve(m_card->font()));
        measure(i);
    }
    relayout();
}

void PaintedParts::paint(QPainter& painter) const
{
    // This matches the colour group a label would use: disabled first, then whether the card's
    // window is active.
    const QPalette::ColorGroup group = !m_card->isEnabled()       ? QPalette::Disabled
                                       : m_card->isActiveWindow() ? QPalette::Active
                                                                  : QPalette::Inactive;
    const QColor primary = m_card->palette().color(group, QPalette::WindowText);
    // A disabled card draws both tones in the disabled text colour.
    const QColor secondary = group == QPalette::Disabled ? primary : Theme::secondaryLabel();
    for (const Part& part : m_parts) {
        if (part.bar)
            ProgressBar::paintCapsule(painter, part.slot->geometry(), part.animation->value(), part.color);
        else if (!part.slot->isEmpty())
            part.line.paint(painter, part.slot->geometry(), part.tone == Tone::Primary ? primary : secondary);
    }
}

bool PaintedParts::isBar(int part) const
{
    return part >= 0 && part < count() && m_parts.at(part).bar;
}

QString PaintedParts::key(int part) const
{
    return part >= 0 && part < count() ? m_parts.at(part).key : QString();
}

QString PaintedParts::name(int part) const
{
    if (part < 0 || part >= count())
        return {};
    const Part& p = m_parts.at(part);
    if (p.bar)
        return p.name;
    return p.reading.isEmpty() ? p.line.full() : p.reading;
}

QString PaintedParts::description(int part) const
{
    if (part < 0 || part >= count() || m_parts.at(part).bar)
        return {};
    const PaintedLine& line = m_parts.at(part).line;
    // The tool tip's text, as a reader reads it.
    return line.shown() == line.full() ? QString() : tooltips::shownText(tooltips::plain(line.full()));
}

bool PaintedParts::shows(int part) const
{
    return part >= 0 && part < count() && !m_parts.at(part).slot->isEmpty();
}

QRect PaintedParts::rect(int part) const
{
    if (!shows(part))
        return {};
    const Part& p = m_parts.at(part);
    const QRect slot = p.slot->geometry();
    // A Room line's slot may be taller than its line. For example, a 200×30 slot with a hint
    // height of 18 gives a box at y+6 that is 18 high.
    if (p.bar || p.width == Width::Text)
        return slot;
    // The line's own box, centred in its row as a label's text is.
    return QStyle::alignedRect(m_card->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                               QSize(slot.width(), p.slot->hint().height()), slot);
}

double PaintedParts::percent(int part) const
{
    return isBar(part) ? ProgressBar::clampedFraction(m_parts.at(part).fraction) * 100 : 0.0;
}

int PaintedParts::partAt(const QLayoutItem* item) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_parts.at(i).slot == item)
            return i;
    }
    return -1;
}

const PaintedParts* PaintedParts::of(const QWidget* card)
{
    // Searching only direct children avoids finding the parts of a card nested inside this one.
    return card ? card->findChild<PaintedParts*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString PaintedParts::cutLineAt(const QPoint& pos, int* part) const
{
    for (int i = 0; i < count(); ++i) {
        const Part& p = m_parts.at(i);
        // Only a Room line can be cut, and only one whose shown text differs from its full text
        // has a tool tip.
        if (!p.bar && p.width == Width::Room && p.line.shown() != p.line.full() && p.slot->geometry().contains(pos)) {
            *part = i;
            return tooltips::plain(p.line.full());
        }
    }
    return {};
}

QAccessibleInterface* PaintedParts::reading(int part) const
{
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(m_card);
    // A painted part has no QObject of its own. Its accessible child is the one without an object
    // whose UserText equals the part's key; if two parts share a key, the first match is returned.
    for (int i = 0; card && i < card->childCount(); ++i) {
        QAccessibleInterface* child = card->child(i);
        if (child && !child->object() && child->text(QAccessible::UserText) == key(part))
            return child;
    }
    return nullptr;
}

bool PaintedParts::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_card)
        return false;
    // Returning false afterwards lets the card also handle the font change itself.
    if (event->type() == QEvent::FontChange) {
        refreshFonts();
    } else if (event->type() == QEvent::ToolTip) {
        // A cut line shows in full over it; elsewhere the card's own tool tip, if any, shows.
        const auto* help = static_cast<QHelpEvent*>(event);
        int part = -1;
        const QString tip = cutLineAt(help->pos(), &part);
        if (tip.isEmpty()) {
            // Returning false lets the card's own tool tip, if any, show in place of this one.
            QToolTip::hideText();
            return false;
        }
        // Passing the line's rect makes the tip close once the pointer leaves that line.
        QToolTip::showText(help->globalPos(), tip, m_card, rect(part));
        return true;
    }
    return false;
}

} // namespace kv
