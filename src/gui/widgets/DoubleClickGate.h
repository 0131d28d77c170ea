#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace kv {

// Qt makes a press into a double click by its time and distance from the last press anywhere in
// the application, whichever widget took that press: a search hit that closed its window on the
// first click, a menu item, a popup the first click closed. The second click then lands on what
// came up under the pointer, and a card or row there would open its editor, or a row be selected,
// that the user never clicked. The gate, installed on the application while `owner` lives, lets a
// double click reach only the widget its first press went to: it drops one (and its release) that
// reaches another widget, unless that widget's window came up after the first press, where it
// arrives as the first click of that window, a plain press. A widget that acts on a double click
// can thus take its own last press as the first click.
class DoubleClickGate : public QObject
{
    Q_OBJECT

public:
    explicit DoubleClickGate(QObject* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> m_pressed; // the widget the last press went to first
    quint64 m_pressTime = 0;
    QList<QPointer<QWidget>> m_shownSincePress; // windows that came up after the last press
    QPointer<QObject> m_dropRelease;            // the widget whose next release belongs to a dropped double click
    quint64 m_seenTime = 0;                     // a double click passed on: its way up through the parents
    bool m_seen = false;
};

} // namespace kv
