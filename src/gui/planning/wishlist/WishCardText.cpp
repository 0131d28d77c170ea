/*
 * Lays out and paints a wish card's title, price, saved line and date from the card's own paint
 * pass. The add methods put Slot items where labels would stand. measure gives each slot the size
 * its text needs, and paint draws into the geometry the layout assigns. setLines stores new texts,
 * remeasures, and announces each changed line to a screen reader. When the title slot gets a new
 * width, the title re-elides, and if its height changes another layout pass is queued. measure
 * uses all three slots, so addTitle, addPrice and addSaved must all run before setLines.
 */
#include "gui/planning/wishlist/WishCardText.h"

#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QLayoutItem>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace kv {

// The place of one line (or of the saved line and its date) in the card's layout, sized as the
// label it stands for. Unlike a spacer it counts as content, so the layout's spacing falls around
// it as it fell around the label.
class WishCardText::Slot : public QLayoutItem
{
public:
    Slot(WishCardText* owner, Qt::Orientations expanding)
        : m_owner(owner)
        , m_expanding(expanding)
    {
    }

    void setHint(QSize hint) { m_hint = hint; }
    QSize hint() const { return m_hint; }

    QSize sizeHint() const override { return m_hint; }
    // The minimum equals the hint, so the layout never squeezes a line below its text, while the
    // maximum lets it stretch.
    QSize minimumSize() const override { return m_hint; }
    QSize maximumSize() const override { return QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX); }
    Qt::Orientations expandingDirections() const override { return m_expanding; }
    bool isEmpty() const override { return false; }
    QRect geometry() const override { return m_rect; }

    void setGeometry(const QRect& rect) override
    {
        // An unchanged geometry causes no repaint and no re-eliding of the title.
        if (rect == m_rect)
            return;
        m_rect = rect;
        // Only the title's text depends on its width, since the name is elided to the room it
        // gets.
        if (this == m_owner->m_title)
            m_owner->titleRoomChanged();
        m_owner->m_card->update();
    }

private:
    WishCardText* m_owner;
    Qt::Orientations m_expanding;
    QSize m_hint;
    QRect m_rect;
};

WishCardText::WishCardText(QWidget* card)
    : QObject(card)
    , m_card(card)
{
    refreshFonts();
}

void WishCardText::addTitle(QBoxLayout* row, int index)
{
    // The title grows with its row and gives up its width first; its least height is one line.
    m_title = new Slot(this, {});
    row->insertItem(index, m_title);
    // Stretch 1 at that index gives the title the row's spare width.
    row->setStretch(index, 1);
}

void WishCardText::addPrice(QBoxLayout* column)
{
    m_price = new Slot(this, {});
    column->addItem(m_price);
}

void WishCardText::addSaved(QBoxLayout* column)
{
    // The saved line leads and the date closes the row, with the room between them free to grow.
    m_saved = new Slot(this, Qt::Horizontal);
    column->addItem(m_saved);
}

void WishCardText::refreshFonts()
{
    // Each theme font is resolved against the card's font, so attributes the theme leaves unset
    // come from the card.
    m_titleFont = Theme::font(Theme::TextStyle::Headline).resolve(m_card->font());
    m_titleLine.setFont(m_titleFont);
    m_priceFont = Theme::font(20, QFont::Bold).resolve(m_card->font());
    m_captionFont = Theme::font(Theme::TextStyle::Caption).resolve(m_card->font());
    // The constructor calls this before any slot exists, so measuring waits until the slots are
    // added.
    if (m_title)
        measure();
}

void WishCardText::setLines(const QString& mark, const QString& name, const QString& price, const QString& saved,
                            const QString& date)
{
    // The title line gets new text only when the mark or the name changes.
    const bool titleChanged = mark != m_mark || name != m_name;
    if (titleChanged)
        m_titleLine.setText(mark, name);
    const bool priceChanged = price != m_priceText;
    const bool savedChanged = saved != m_savedText;
    const bool dateChanged = date != m_dateText;
    // When nothing changed, there is no remeasure, no relayout and no announcement.
    if (!titleChanged && !priceChanged && !savedChanged && !dateChanged)
        return;
    m_mark = mark;
    m_name = name;
    m_priceText = price;
    m_savedText = saved;
    m_dateText = date;
    // All lines are remeasured before any announcement, so a reader that asks for the name gets
    // the new text.
    measure();
    if (titleChanged)
        announce(Title);
    if (priceChanged)
        announce(Price);
    if (savedChanged)
        announce(Saved);
    if (dateChanged)
        announce(Date);
}

void WishCardText::measure()
{
    // The title's hint width is 0. It asks only for its line height and takes whatever width the
    // row leaves.
    m_title->setHint(QSize(0, m_titleLine.height()));
    m_price->setHint(WishTitleLine::labelLineSize(m_priceFont, m_priceText));
    m_savedSize = WishTitleLine::labelLineSize(m_captionFont, m_savedText);
    // An empty date measures as an invalid size and adds no width to the row.
    m_dateSize = m_dateText.isEmpty() ? QSize() : WishTitleLine::labelLineSize(m_captionFont, m_dateText);
    QSize row = m_savedSize;
    if (!m_dateText.isEmpty()) {
        const auto* column = qobject_cast<QBoxLayout*>(m_card->layout());
        // The gap between the saved text and the date is the column's spacing; a negative value
        // counts as 0.
        const int spacing = column ? std::max(column->spacing(), 0) : 0;
        // For example, saved text 120 wide, spacing 6 and a date 70 wide give a row hint 196 wide,
        // as tall as the taller caption.
        row = QSize(m_savedSize.width() + spacing + m_dateSize.width(), std::max(row.height(), m_dateSize.height()));
    }
    m_saved->setHint(row);
    relayout();
}

void WishCardText::titleRoomChanged()
{
    // Stops when setRoom returns false, leaving the hint and the layout as they are.
    if (!m_titleLine.setRoom(m_title->geometry().width()))
        return;
    // A cut title may drop the letters that stood taller; the row follows on the next pass.
    const int height = m_titleLine.height();
    if (height != m_title->hint().height()) {
        m_title->setHint(QSize(0, height));
        // Queued because this runs inside the layout's own geometry pass.
        QMetaObject::invokeMethod(this, &WishCardText::relayout, Qt::QueuedConnection);
    }
}

void WishCardText::relayout()
{
    // Drops the layout's cached sizes, tells the parent that the card's hint changed, then
    // repaints.
    if (QLayout* layout = m_card->layout())
        layout->invalidate();
    m_card->updateGeometry();
    m_card->update();
}

void WishCardText::paint(QPainter& painter) const
{
    // The colour group follows the card's state: disabled first, otherwise active or inactive
    // window.
    const QPalette::ColorGroup group = !m_card->isEnabled()       ? QPalette::Disabled
                                       : m_card->isActiveWindow() ? QPalette::Active
                                                                  : QPalette::Inactive;
    const QColor primary = m_card->palette().color(group, QPalette::WindowText);
    // A disabled card paints its secondary lines in the same disabled colour as its primary ones.
    const QColor secondary = group == QPalette::Disabled ? primary : Theme::secondaryLabel();
    m_titleLine.paint(painter, m_title->geometry(), primary);
    WishTitleLine::paintLabelLine(painter, m_priceFont, primary, m_price->geometry(), m_priceText);
    WishTitleLine::paintLabelLine(painter, m_captionFont, secondary, rect(Saved), m_savedText);
    WishTitleLine::paintLabelLine(painter, m_captionFont, secondary, rect(Date), m_dateText);
}

QString WishCardText::text(Line line) const
{
    switch (line) {
    case Title:
        // The whole title, not the elided text on screen.
        return m_titleLine.full();
    case Price:
        return m_priceText;
    case Saved:
        return m_savedText;
    case Date:
        return m_dateText;
    case LineCount:
        break;
    }
    return {};
}

QString WishCardText::key(Line line)
{
    static const char* const keys[] = {"wishTitle", "wishPrice", "wishSaved", "wishDate"};
    // Indexed by Line. LineCount gives an empty string.
    return line < LineCount ? QString::fromLatin1(keys[line]) : QString();
}

bool WishCardText::shows(Line line) const
{
    // Only the date can be hidden, by an empty date text. LineCount never shows.
    return line == Date ? !m_dateText.isEmpty() : line < LineCount;
}

QRect WishCardText::rect(Line line) const
{
    switch (line) {
    case Title: {
        // The line's own box, centred in its row as a label's text is.
        const QRect row = m_title->geometry();
        // Takes the full row width but only the line's hint height. For example, a 40-high row and
        // a 24-high line give a box from 8 to 32.
        return QStyle::alignedRect(m_card->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                                   QSize(row.width(), m_title->hint().height()), row);
    }
    case Price:
        return m_price->geometry();
    case Saved:
    case Date: {
        if (!shows(line))
            return {};
        const QRect row = m_saved->geometry();
        const QSize size = line == Saved ? m_savedSize : m_dateSize;
        // Saved sits at the row's leading edge and the date at its trailing edge. For example, a
        // row 300 wide starting at x=10, with a date 70 wide, puts the date at x=240.
        const QRect logical = line == Saved
                                  ? QRect(row.left(), row.top(), size.width(), row.height())
                                  : QRect(row.right() + 1 - size.width(), row.top(), size.width(), row.height());
        // Mirrors the box within the row for right-to-left layouts.
        return QStyle::visualRect(m_card->layoutDirection(), row, logical);
    }
    case LineCount:
        break;
    }
    return {};
}

QString WishCardText::toolTipAt(const QPoint& pos) const
{
    const QString title = text(Title);
    // A tool tip appears only while the shown title differs from the whole title, and only when
    // pos lies in the title slot.
    if (m_titleLine.shown() == title || !m_title->geometry().contains(pos))
        return {};
    return tooltips::plain(title);
}

void WishCardText::announce(Line line) const
{
    // With no screen reader active, the walk over the tree is skipped.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(m_card);
    QAccessibleInterface* item = nullptr;
    for (int i = 0; card && i < card->childCount() && !item; ++i) {
        QAccessibleInterface* child = card->child(i);
        // Painted lines are the children with no object, matched by the key that WishCardReader's
        // leaves report as UserText.
        if (child && !child->object() && child->text(QAccessible::UserText) == key(line))
            item = child;
    }
    if (!item)
        return;
    // A name-changed event is sent because a line's name is its text.
    QAccessibleEvent event(item, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

const WishCardText* WishCardText::of(const QWidget* card)
{
    // Searches direct children only. Returns null for a null card or for one without a text
    // helper.
    return card ? card->findChild<WishCardText*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace kv
