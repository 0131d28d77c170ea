#pragma once

#include "gui/planning/wishlist/WishTitleLine.h"

#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

class QBoxLayout;
class QLayoutItem;
class QPainter;
class QWidget;

namespace kv {

// The static lines of a wish card, painted by the card itself rather than by a label each: the
// title (priority mark and name, the name elided to its room), the price, and the saved line with
// the target date at its trailing end. A grid holds many cards, and a label per line costs each
// card its own polish, size measuring, paint event and accessibility interface; one card painting
// its lines looks the same and opens much sooner.
//
// Each line takes the place in the card's layout that a plain label of the same text and font
// took, so the card is laid out as before; a screen reader reads each line as a label of the card,
// in the order the card shows them, and finds them by the names the labels had (UserText).
class WishCardText : public QObject
{
    Q_OBJECT

public:
    enum Line
    {
        Title,
        Price,
        Saved,
        Date,
        LineCount
    };

    explicit WishCardText(QWidget* card);

    // The places the lines take: `title` at `index` of the title row (growing with it), the price
    // and the saved line (with the date) at the end of `column`.
    void addTitle(QBoxLayout* row, int index);
    void addPrice(QBoxLayout* column);
    void addSaved(QBoxLayout* column);

    // `mark` leads the title and always shows in full; only `name` is elided. An empty date hides it.
    void setLines(const QString& mark, const QString& name, const QString& price, const QString& saved,
                  const QString& date);

    // The card's painter; paints every line in its place.
    void paint(QPainter& painter) const;

    // What a screen reader reads for `line`: the whole title, or the line as shown.
    QString text(Line line) const;
    // The name the line's label had, for finding it among the card's parts.
    static QString key(Line line);
    bool shows(Line line) const;
    // The line's text box in the card.
    QRect rect(Line line) const;
    // The whole title while the card shows it cut, when `pos` is over it; else nothing.
    QString toolTipAt(const QPoint& pos) const;

    // Fonts and colours follow the card's.
    void refreshFonts();

    // The lines' object, when `card` paints its lines through one.
    static const WishCardText* of(const QWidget* card);

private:
    class Slot;

    void measure();
    void titleRoomChanged();
    void relayout();
    void announce(Line line) const;

    QWidget* m_card;
    Slot* m_title = nullptr;
    Slot* m_price = nullptr;
    Slot* m_saved = nullptr;
    QFont m_titleFont;
    QFont m_priceFont;
    QFont m_captionFont;
    QString m_mark;
    QString m_name;
    QString m_priceText;
    QString m_savedText;
    QString m_dateText;
    WishTitleLine m_titleLine;
    QSize m_savedSize;
    QSize m_dateSize;
};

} // namespace kv
