#pragma once

#include <QObject>

class QLayout;
class QLayoutItem;
class QWidget;

namespace kv {

// Keeps a window's Tab order the order in which its layouts place its controls: top to bottom and
// left to right within each layout, a grid row by row, a scroll area's content where the area is,
// and a widget's parts right after it, those it places by hand top to bottom and left to right.
// Qt's own order is the order the widgets were made in, so a header button added after the page
// was built, or a tile or row rebuilt when the document changed, would come last. The order is
// set again when the window shows and before each Tab within it, so it holds after any rebuild.
class LayoutTabOrder : public QObject
{
    Q_OBJECT

public:
    // Once per window; owned by it.
    static void install(QWidget* window);
    // The window's focusable controls in layout order.
    static QList<QWidget*> controls(QWidget* window);
    static void apply(QWidget* window);
    // The items of `layout` in reading order: a grid's by row, then column, whatever order its
    // cells were filled in; any other layout's as it lists them.
    static QList<QLayoutItem*> itemsInReadingOrder(const QLayout& layout);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LayoutTabOrder(QWidget* window);

    QWidget* m_window;
};

} // namespace kv
