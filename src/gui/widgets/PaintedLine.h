#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>

class QColor;
class QPainter;
class QRect;
class QSize;

namespace kv {

// One line of text a widget paints itself where a plain one-line label of it stood, measured and
// painted as that label measures and paints it (see PaintedParts). A mark may lead the line (an
// emoji and its space, a card's priority): it always shows in full, and the name after it is cut
// with "…" to the room left. The mark is shaped once per font and kept, and a name in the line's
// own font once per shown text: shaping a colour emoji decodes its bitmap, and a grid of cards
// would decode it on every paint and every resize.
class PaintedLine
{
public:
    void setFont(const QFont& font);
    QFont font() const { return m_font; }
    // Returns whether the line shown changed.
    bool setText(const QString& mark, const QString& name);
    // Cuts the name to `room` pixels of line (the mark's width included); -1 shows it in full.
    bool setRoom(int room);

    QString full() const { return m_mark + m_name; }
    QString shown() const { return m_shown; }
    // The height of a plain label of the shown line.
    int height() const;

    void paint(QPainter& painter, const QRect& box, const QColor& color) const;

    // The size of `text` in `font` as a plain one-line label measures it, and its painting into
    // `box` as such a label paints it.
    static QSize labelLineSize(const QFont& font, const QString& text);
    static void paintLabelLine(QPainter& painter, const QFont& font, const QColor& color, const QRect& box,
                               const QString& text);

private:
    struct Laid
    {
        QList<QGlyphRun> runs;
        qreal width = 0;
        qreal ascent = 0;
        qreal descent = 0;
    };

    static Laid layOut(const QFont& font, const QString& text);
    static Laid mark(const QFont& font, const QString& mark);
    bool nameInOwnFont() const;
    bool refresh();

    QFont m_font;
    QString m_mark;
    QString m_name;
    QString m_shown;
    int m_room = -1;
    qreal m_nameWidth = -1;
    // The name as shown, laid out behind its mark; made on the first paint of each shown name.
    mutable Laid m_laidName;
    mutable QString m_laidFor;
};

} // namespace kv
