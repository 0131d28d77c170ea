#include "gui/widgets/PaintedLine.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRect>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace kv {

namespace {

// What `measure` gives for a mark in a font, measured once per mark and font: shaping the colour
// emoji is the costly part of a line that leads with one.
template <typename T, typename Measure>
T perFontAndMark(QHash<QString, T>& known, const QFont& font, const QString& mark, Measure measure)
{
    const QString key = font.key() + QLatin1Char('\n') + mark;
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    return *known.insert(key, measure(QFontMetrics(font)));
}

// The width of a mark in `font`.
int markWidth(const QFont& font, const QString& mark)
{
    static QHash<QString, int> widths;
    return perFontAndMark(widths, font, mark,
                          [&mark](const QFontMetrics& metrics) { return metrics.horizontalAdvance(mark); });
}

// The mark and one letter of the line's own font, laid out as a label measures a line.
QRect markLine(const QFont& font, const QString& mark)
{
    static QHash<QString, QRect> lines;
    return perFontAndMark(lines, font, mark, [&mark](const QFontMetrics& metrics) {
        return metrics.boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, mark + QLatin1Char('x'));
    });
}

// Where the mark's emoji ends and its trailing space begins: the space is shaped with the name, as
// it is in the whole line.
qsizetype emojiEnd(const QString& mark)
{
    qsizetype end = mark.size();
    while (end > 0 && mark.at(end - 1).isSpace())
        --end;
    return end;
}

} // namespace

void PaintedLine::setFont(const QFont& font)
{
    m_font = font;
    m_nameWidth = -1;
    m_laidFor.clear();
    refresh();
}

bool PaintedLine::setText(const QString& mark, const QString& name)
{
    if (name != m_name)
        m_nameWidth = -1;
    m_mark = mark;
    m_name = name;
    return refresh();
}

bool PaintedLine::setRoom(int room)
{
    if (room == m_room)
        return false;
    m_room = room;
    return refresh();
}

bool PaintedLine::refresh()
{
    QString shown = m_mark + m_name;
    if (m_room >= 0) {
        const int room = std::max(m_room - markWidth(m_font, m_mark), 0);
        // A name that fits stays as it is, which is what eliding it would give; its width is
        // measured once, as the grid offers the card one width after another.
        if (m_nameWidth < 0)
            m_nameWidth = QFontMetricsF(m_font).horizontalAdvance(m_name);
        if (m_nameWidth > room || m_name.contains(QChar(0x9C)))
            shown = m_mark + QFontMetrics(m_font).elidedText(m_name, Qt::ElideRight, room);
    }
    if (shown == m_shown)
        return false;
    m_shown = shown;
    return true;
}

bool PaintedLine::nameInOwnFont() const
{
    // Text of another script is set in that script's font, which may stand taller; a line break
    // makes two lines.
    const QFontMetrics metrics(m_font);
    for (const char32_t c : QStringView(m_shown).mid(m_mark.size()).toUcs4()) {
        const QChar::Script script = QChar::script(c);
        if ((script != QChar::Script_Latin && script != QChar::Script_Common && script != QChar::Script_Inherited) ||
            !QChar::isPrint(c) || !metrics.inFontUcs4(c))
            return false;
    }
    return true;
}

int PaintedLine::height() const
{
    const bool markOnly = !m_mark.isEmpty() && m_shown.startsWith(m_mark) && nameInOwnFont();
    const int height = markOnly ? markLine(m_font, m_mark).height() : labelLineSize(m_font, m_shown).height();
    return std::max(height, QFontMetrics(m_font).height());
}

PaintedLine::Laid PaintedLine::layOut(const QFont& font, const QString& text)
{
    // As QPainter lays out one line of text for a label.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    Laid laid;
    laid.runs = layout.glyphRuns();
    laid.width = line.naturalTextWidth();
    laid.ascent = line.ascent();
    laid.descent = line.descent();
    return laid;
}

PaintedLine::Laid PaintedLine::mark(const QFont& font, const QString& mark)
{
    static QHash<QString, Laid> marks;
    return perFontAndMark(marks, font, mark,
                          [&font, &mark](const QFontMetrics&) { return layOut(font, mark.left(emojiEnd(mark))); });
}

QSize PaintedLine::labelLineSize(const QFont& font, const QString& text)
{
    const int align = text.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    return QFontMetrics(font).boundingRect(0, 0, 2000, 2000, align, text).size();
}

void PaintedLine::paintLabelLine(QPainter& painter, const QFont& font, const QColor& color, const QRect& box,
                                 const QString& text)
{
    if (text.isEmpty() || box.isEmpty())
        return;
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)) |
                      (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, flags, text);
}

void PaintedLine::paint(QPainter& painter, const QRect& box, const QColor& color) const
{
    if (m_shown.isEmpty() || box.isEmpty())
        return;
    if (m_mark.isEmpty() || m_shown.isRightToLeft() || !m_shown.startsWith(m_mark) || !nameInOwnFont()) {
        paintLabelLine(painter, m_font, color, box, m_shown);
        return;
    }
    painter.setFont(m_font);
    painter.setPen(color);
    // The emoji from its kept layout, the rest of the line after it on the same baseline, placed
    // as a label centres its one line in its box.
    const QFont font(m_font, painter.device());
    const Laid emoji = mark(font, m_mark);
    if (m_laidFor != m_shown) {
        m_laidName = layOut(font, m_shown.mid(emojiEnd(m_mark)));
        m_laidFor = m_shown;
    }
    const qreal ascent = std::max(emoji.ascent, m_laidName.ascent);
    const qreal height = ascent + std::max(emoji.descent, m_laidName.descent);
    const QPointF origin(box.x(), box.y() + (box.height() - height) / 2);
    const bool clip = emoji.width + m_laidName.width > box.width() || height > box.height();
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    for (const QGlyphRun& run : emoji.runs)
        painter.drawGlyphRun(origin + QPointF(0, ascent - emoji.ascent), run);
    for (const QGlyphRun& run : m_laidName.runs)
        painter.drawGlyphRun(origin + QPointF(emoji.width, ascent - m_laidName.ascent), run);
    if (clip)
        painter.restore();
}

} // namespace kv
