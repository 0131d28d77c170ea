#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace kv {

// How a card or a planning row with an editor and a menu answers the user, whatever draws it (the
// wallet, holding, debt and wish cards, the budget, goal and recurring rows), so every one answers
// alike: it is a Tab stop and a group a screen reader reads by the card's name, offering "Edit" and
// "ShowMenu"; Return or Enter on the focused card opens its editor, as a double click does on a
// card that takes one; a right click opens its menu at the pointer, and the Menu key, Shift+F10
// and the reader's ShowMenu at the card. A card draws itself and reports through its own signals;
// this piece, a child of the card, only routes the input.
class CardActions : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        // What "Edit" does: asks for the record's editor.
        std::function<void()> edit;
        // The menu to open, made or aimed at the record now shown; it opens at the given place.
        std::function<QMenu*()> menu;
        // Whether a double click with the left button opens the editor too.
        bool doubleClickEdits = false;
        // StrongFocus, or TabFocus where a click must leave the focus where it was.
        Qt::FocusPolicy focus = Qt::StrongFocus;
    };

    static void install(QWidget* card, Setup setup);

    // An entry of a menu made for one opening.
    struct Item
    {
        QString text;
        QString objectName;
        std::function<void()> run;
        QIcon icon = {};
    };
    // A menu of `items` for one opening, a child of `card` gone once it closes. It runs in no loop of
    // its own, so the card may go with the document's next change while it is open, and the menu
    // with it; each item's `run` should therefore carry the record's id, not the card.
    static QMenu* menuOnce(QWidget* card, const QString& objectName, const QList<Item>& items);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CardActions(QWidget* card, Setup setup);
    // Acts on the card's own `event` where it is one of those above; false to let it pass.
    bool takes(QEvent* event);

    QWidget* m_card;
    Setup m_setup;
};

} // namespace kv
