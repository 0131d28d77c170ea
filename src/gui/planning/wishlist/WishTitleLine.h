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

// A wish card's title line: the priority mark (emoji and space), always in full, then the name,
// elided to the room left. It is measured and painted as a plain one-line label of the same text
// measures and paints itself, but without shaping the colour emoji again: shaping one decodes its
// bitmap, and a grid of cards would decode it on every paint and every resize. The mark is laid
// out once per font and kept; a name in the title's own font is laid out once per shown text.
class WishTitleLine
{
public:
    void setFont(const QFont& font);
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
    // `box` as such a label paints it; the card's other lines stand in for labels the same way.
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
