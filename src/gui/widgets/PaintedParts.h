#pragma once

#include "gui/widgets/PaintedLine.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

class QAccessibleInterface;
class QBoxLayout;
class QLayoutItem;
class QPainter;
class QWidget;

namespace kv {

namespace motion {
class SpringAnimation;
}

// The static lines and bars of a card, painted by the card itself rather than by a label or a bar
// widget each. A grid holds many cards, and a widget per line costs each card its own polish,
// size measuring, paint event and accessibility interface; a card painting its parts looks the
// same and opens much sooner.
//
// Each part takes the place in the card's layout that its widget took (a one-line label of the
// same text and font, the kit's ProgressBar), so the card is laid out as before. The card calls
// paint() from its paintEvent; a screen reader reads the card as a group of its parts in the order
// its layout shows them, each line as a label and each bar as a progress bar with its value,
// between the card's own controls, found by the key each was given (UserText). A cut line shows
// in full in a tool tip over it, and fonts follow the card's.
class PaintedParts : public QObject
{
    Q_OBJECT

public:
    // The colour of a line: the card's text colour, or the secondary one.
    enum class Tone
    {
        Primary,
        Secondary,
    };
    // How a line takes its width: as its text needs, or none at all, its text cut with "…" to the
    // room its row leaves it (a title beside a button).
    enum class Width
    {
        Text,
        Room,
    };

    explicit PaintedParts(QWidget* card);

    // A line in `font` (resolved against the card's) at `index` of `layout`, -1 for its end. A
    // line without text takes no room and is not read.
    int addLine(QBoxLayout* layout, int index, const QString& key, const QFont& font, Tone tone,
                Width width = Width::Text);
    // A bar `height` high, as wide as its place, at the end of `layout`.
    int addBar(QBoxLayout* layout, const QString& key, const QColor& color, int height);

    // `mark` leads the line and always shows in full; only `text` is cut.
    void setText(int line, const QString& text, const QString& mark = QString());
    // What a screen reader reads of `line` in place of its text: a figure with its caption
    // (a11y::readWithCaption). Empty, the line reads its text.
    void setReading(int line, const QString& reading);
    // The bar's name for a screen reader and the fraction of it filled, eased to.
    void setBar(int bar, const QString& name, double fraction);

    void paint(QPainter& painter) const;

    // What a screen reader reads of `part`.
    int count() const { return int(m_parts.size()); }
    bool isBar(int part) const;
    QString key(int part) const;
    // A line's reading, else its whole text; a bar's name.
    QString name(int part) const;
    // A cut line's whole text, else nothing.
    QString description(int part) const;
    bool shows(int part) const;
    // Where the part is drawn in the card: a line's text box, a bar's track.
    QRect rect(int part) const;
    // A bar's value, 0 to 100.
    double percent(int part) const;
    // The part standing in the card's layout as `item`, else -1.
    int partAt(const QLayoutItem* item) const;

    // The parts `card` paints, if it paints any.
    static const PaintedParts* of(const QWidget* card);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Slot;
    struct Part
    {
        Slot* slot = nullptr;
        QString key;
        bool bar = false;
        // A line.
        QFont font;
        Tone tone = Tone::Primary;
        Width width = Width::Text;
        PaintedLine line;
        QString reading;
        bool measured = false;
        // A bar.
        QString name;
        double fraction = 0;
        QColor color;
        int height = 0;
        motion::SpringAnimation* animation = nullptr;
    };

    int add(QBoxLayout* layout, int index, Part part);
    void measure(int part);
    void roomChanged(int part);
    void relayout();
    void refreshFonts();
    QString cutLineAt(const QPoint& pos, int* part) const;
    QAccessibleInterface* reading(int part) const;
    // Tells a screen reader that `part` reads anew, once the card has been on screen.
    void tellNameChanged(int part) const;

    QWidget* m_card;
    QList<Part> m_parts;
};

} // namespace kv
