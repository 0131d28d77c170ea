#pragma once

#include <QAccessible>
#include <QString>

#include <functional>

class QAbstractItemView;
class QAbstractScrollArea;
class QLabel;
class QModelIndex;
class QWidget;

namespace kv::a11y {

// Model data role: the QAccessible::Role one row of a list presents (a list item when unset). Day
// and group headers answer QAccessible::Heading, blank spacer rows QAccessible::Separator.
constexpr int RowRole = Qt::UserRole + 0xA11;

// Installs, once per process, the interfaces through which a screen reader reads the application's
// own painted widgets and lists, and what it hears as the keyboard arrives in a field or changes a
// picker (KeyboardReading.h). Every widget that relies on them calls it from its constructor, so it
// is in place before anything can ask.
void install();

// Makes `view` present each row of its model as one child of a list named `name`: a list item or
// a heading (RowRole), named by the row's AccessibleTextRole (else its DisplayRole) and described
// by its AccessibleDescriptionRole. Pressing a row through the screen reader clicks it, and its
// menu action opens the row's context menu, so both do exactly what the pointer does. As the
// keyboard comes back to the list, its current row is told focused after the list (KeyboardReading).
void exposeRows(QAbstractItemView* view, const QString& name);

// The rows of an exposed list also offer "Edit" (editAction), which calls `edit` with the row's
// index: what the row's menu calls Edit, reached without opening the menu. Return on the current
// row does the same (a11y::editOnReturn alone gives a list only that).
void offerRowEdit(QAbstractItemView* view, std::function<void(const QModelIndex&)> edit);

// Painted widgets present themselves as `role` with the widget's accessible name and description;
// a progress bar also reports its value, 0 to 100, set with setValue (and told as tellValue says,
// the bar's parent holding it).
void setRole(QWidget* widget, QAccessible::Role role);
void setValue(QWidget* widget, double percent);

// Tells a screen reader that the bar or ring `part` now stands at `percent`, only where the user
// is: the keyboard on `holder` (the card or row holding the bar) or inside it, in the active
// window. A bar that moves elsewhere on the screen (a budget's, as an expense goes in through the
// quick add) stays quiet, where the reader would say a bare "3 percent" out of nowhere; its value
// is read when the reader comes to it.
void tellValue(QAccessibleInterface* part, QWidget* holder, double percent);

// A card or row that is edited and has a menu of its own. Beside taking the focus, it offers a
// screen reader the actions a list's rows offer: "Edit" (editAction) calls `edit`, what the card's
// menu calls Edit, and "ShowMenu" opens that menu at the card as the Menu key does. The card is
// read as its setRole role says, or by a reading of its own built on AccessibleCard.
void offerEditAndMenu(QWidget* card, std::function<void()> edit);
QString editAction();

// A card that paints some of its lines and bars itself (PaintedParts, which calls this) is read as
// its setRole role says, else as a group, of its parts in the order its layout shows them: its
// controls, its painted lines as labels and its painted bars as progress bars.
void readPaintedParts(QWidget* card);

// Makes `holder` the focus proxy of `widget`: a part beside it that takes no focus of its own (a
// list of suggestions under a field), where a click leaves the keyboard in `holder`, or a
// composite whose keyboard lives in one of its parts (a calendar's grid of days). A screen reader
// hears only `holder` focused, never `widget` as well; `widget` is read as `role`.
void lendFocus(QWidget* widget, QWidget* holder, QAccessible::Role role = QAccessible::Client);

// A caption and its figure shown as parts of one widget (a metric tile) are read as one label: its
// accessible name ("Income this month, $3,000.00"), with nothing under it. Read as parts, the
// figure was a short label of its own, which a screen reader reading a panel's loose labels passes
// over, so the captions were read without their figures.
void readAsOne(QWidget* widget);

// A scroll area whose content is read stop by stop (a column of cards, each a Tab stop) is read by
// its name alone as the keyboard reaches it ("Budgets"). Read as a panel, a screen reader read every
// card's labels at once, and then the first card again as the next Tab reached it.
void readByNameAlone(QAbstractScrollArea* area);

// A figure shown apart from its caption (a row's amounts beside its name, a card's balance under
// its title) is read with it, as one label: "Food, $99.90 / $200.00". Read alone it was a label of
// one or two words, which a screen reader reading a panel's loose labels passes over, or a figure
// whose caption it never said. A caption of one word read with a figure of one is still two words,
// so the caption says what the figure is ("Current balance", "Wish price"). Call it after every
// new text of the figure or its caption.
void readWithCaption(QLabel* figure, const QString& caption);

// A symbol that only decorates the text beside it: a screen reader passes over it as over a
// hidden widget, so reading a card does not stop at an unnamed image. Given an accessible name it
// is read as the image it then stands for.
void setDecorative(QWidget* widget);

// A chart view is read as a chart, by the name and description its owner gives it, and is at most
// one Tab stop: the graphics view's viewport takes focus of its own, an unnamed stop otherwise.
void presentChart(QAbstractScrollArea* view);

// Makes a screen reader's press on `widget`, and its toggle on a checkable button, do exactly what
// a left click does: a button's click(), any other widget a left press and release at its centre.
// Qt's own toggle action only flips a button's check state and emits no clicked(), so an owner
// that acts on clicks never hears of it. The widget presents itself as `role`; call it from the
// constructor, before anything can ask. stopActingAsClick takes the actions away again.
void actAsClick(QWidget* widget, QAccessible::Role role);
void stopActingAsClick(QWidget* widget);

} // namespace kv::a11y
