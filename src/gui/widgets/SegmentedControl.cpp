#include "gui/widgets/SegmentedControl.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace kv {
namespace {

constexpr qreal kRadius = 6;
constexpr int kPadX = 12;
constexpr int kPadY = 5;
constexpr int kIconGap = 6;

QPainterPath segmentPath(const QRectF& box, Segment::Place place)
{
    const bool roundLeft = place == Segment::Place::Only || place == Segment::Place::First;
    const bool roundRight = place == Segment::Place::Only || place == Segment::Place::Last;
    QPainterPath path;
    const qreal l = roundLeft ? kRadius : 0;
    const qreal r = roundRight ? kRadius : 0;
    path.moveTo(box.left() + l, box.top());
    path.lineTo(box.right() - r, box.top());
    if (r > 0)
        path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(box.right(), box.bottom() - r);
    if (r > 0)
        path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(box.left() + l, box.bottom());
    if (l > 0)
        path.arcTo(QRectF(box.left(), box.bottom() - 2 * l, 2 * l, 2 * l), 270, -90);
    path.lineTo(box.left(), box.top() + l);
    if (l > 0)
        path.arcTo(QRectF(box.left(), box.top(), 2 * l, 2 * l), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

Segment::Segment(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setCheckable(true);
    // Not auto-exclusive: Qt's exclusive buttons choose as the arrows move and make whichever
    // segment had the focus last the row's Tab stop; the row keeps both rules itself. A screen
    // reader announces the segments as a set of radio buttons, and its press or toggle chooses the
    // segment as a click does; the owner hears of it through activated(), never through a bare
    // change of the check state.
    a11y::actAsClick(this, QAccessible::RadioButton);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Segment::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    auto* row = qobject_cast<SegmentedControl*>(parentWidget());
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Chooses here, never the sheet's primary action behind the segment.
        if (isEnabled())
            click();
        event->accept();
        return;
    }
    if (plain && row && row->moveFocus(this, event->key())) {
        event->accept();
        return;
    }
    // Space presses and clicks as on any button.
    QPushButton::keyPressEvent(event);
}

void Segment::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    // Leaving the row: Tab comes back to the chosen segment, not to the one passed over last.
    auto* row = qobject_cast<SegmentedControl*>(parentWidget());
    if (row && !row->m_segments.contains(qobject_cast<Segment*>(QApplication::focusWidget())))
        row->refreshTabStop();
}

void Segment::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    setIcon(symbol.isEmpty() ? QIcon() : icons::icon(symbol));
    setIconSize(QSize(14, 14));
    updateGeometry();
    update();
}

void Segment::setPlace(Place place)
{
    m_place = place;
    update();
}

QSize Segment::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int iconWidth = icon().isNull() ? 0 : iconSize().width() + kIconGap;
    return QSize(metrics.horizontalAdvance(text()) + iconWidth + 2 * kPadX,
                 qMax(metrics.height(), icon().isNull() ? 0 : iconSize().height()) + 2 * kPadY);
}

void Segment::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = segmentPath(box, m_place);
    const bool enabled = isEnabled();
    QColor fill;
    QColor ink;
    if (isChecked()) {
        fill = enabled ? Theme::brand() : Theme::withAlpha(Theme::brand(), 0.45);
        ink = Theme::onBrand();
    } else {
        fill = Theme::controlBackground();
        if (isDown())
            fill = Theme::label(0.12);
        else if (underMouse() && enabled)
            fill = Theme::label(0.06);
        ink = enabled ? Theme::label() : Theme::tertiaryLabel();
    }
    p.fillPath(path, fill);
    p.setPen(QPen(isChecked() ? fill : Theme::label(0.18), 1));
    p.drawPath(path);
    if (hasFocus()) {
        p.setPen(QPen(Theme::withAlpha(Theme::brand(), 0.8), 2));
        p.drawPath(segmentPath(box.adjusted(1, 1, -1, -1), m_place));
    }
    p.setPen(ink);
    p.setFont(font());
    if (icon().isNull()) {
        p.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // A segment with a symbol: the symbol, in the text's colour, then the text, centred together.
    const QSize symbol = iconSize();
    const int textWidth = p.fontMetrics().horizontalAdvance(text());
    const int left = (width() - symbol.width() - kIconGap - textWidth) / 2;
    const QIcon tinted = icons::tinted(m_symbol, ink);
    tinted.paint(&p, QRect(QPoint(left, (height() - symbol.height()) / 2), symbol));
    p.drawText(QRect(left + symbol.width() + kIconGap, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
               text());
}

SegmentedControl::SegmentedControl(const QString& name, const QStringList& labels, QWidget* parent)
    : QWidget(parent)
{
    a11y::setRole(this, QAccessible::Grouping);
    setAccessibleName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* segment = new Segment(labels.at(i), this);
        // Its owner may give it a name of its own.
        segment->setObjectName(QStringLiteral("segment%1").arg(i));
        if (labels.size() == 1)
            segment->setPlace(Segment::Place::Only);
        else
            segment->setPlace(i == 0 ? Segment::Place::First
                                     : (i == labels.size() - 1 ? Segment::Place::Last : Segment::Place::Middle));
        row->addWidget(segment, 1);
        m_segments.append(segment);
        connect(segment, &QPushButton::clicked, this, [this, i] {
            setCurrentIndex(i);
            emit activated(i);
        });
    }
    refreshTabStop();
}

Segment* SegmentedControl::segment(int index) const
{
    return index >= 0 && index < m_segments.size() ? m_segments.at(index) : nullptr;
}

void SegmentedControl::setCurrentIndex(int index)
{
    m_current = index >= 0 && index < m_segments.size() ? index : -1;
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setChecked(i == m_current);
    refreshTabStop();
}

int SegmentedControl::focusedIndex() const
{
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments.at(i)->hasFocus())
            return i;
    }
    return -1;
}

void SegmentedControl::refreshTabStop()
{
    // Segments the row itself disables (not the whole row, which may be disabled for a while) are
    // passed over.
    int stop = focusedIndex();
    if (stop < 0 && m_current >= 0 && m_segments.at(m_current)->isEnabledTo(this))
        stop = m_current;
    for (int i = 0; stop < 0 && i < m_segments.size(); ++i) {
        if (m_segments.at(i)->isEnabledTo(this))
            stop = i;
    }
    if (stop < 0)
        stop = 0;
    // The others still take the focus from a click and from the arrows.
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool SegmentedControl::moveFocus(Segment* from, int key)
{
    const int count = int(m_segments.size());
    const int at = int(m_segments.indexOf(from));
    if (at < 0 || count == 0)
        return false;
    const bool reversed = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    int start = at;
    switch (key) {
    case Qt::Key_Left:
        step = reversed ? 1 : -1;
        break;
    case Qt::Key_Right:
        step = reversed ? -1 : 1;
        break;
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Home:
        step = 1;
        start = count - 1; // the first enabled one from the start
        break;
    case Qt::Key_End:
        step = -1;
        start = 0; // the last enabled one from the end
        break;
    default:
        return false;
    }
    for (int tried = 1; tried <= count; ++tried) {
        Segment* next = m_segments.at(((start + step * tried) % count + count) % count);
        if (!next->isEnabled())
            continue;
        if (next != from) {
            // The Tab stop travels with the focus, so Tab leaves the row from wherever it is.
            next->setFocusPolicy(Qt::StrongFocus);
            next->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            refreshTabStop();
        }
        break;
    }
    return true;
}

} // namespace kv
