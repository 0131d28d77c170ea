#include "gui/widgets/LayoutTabOrder.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRect>
#include <QScrollArea>
#include <QSplitter>
#include <QWidget>

#include <algorithm>

namespace kv {

namespace {

constexpr char kInstalledProperty[] = "kvLayoutTabOrder";

void collect(QWidget* widget, QList<QWidget*>& out);

// Controls made of parts (a combo box, a spin box, a list) order their parts themselves.
bool isMadeOfParts(const QWidget* widget)
{
    return qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

// The parts a widget places by hand (a card's buttons set at painted places) in reading order:
// top to bottom, then left to right. They come right after the widget itself, as a laid-out
// card's parts do.
void collectPlaced(QWidget* widget, QList<QWidget*>& out)
{
    QList<QWidget*> parts;
    for (QObject* child : widget->children()) {
        // A part that hands its focus on is reached through the one it hands it to.
        if (auto* part = qobject_cast<QWidget*>(child); part && !part->isWindow() && !part->focusProxy())
            parts << part;
    }
    std::stable_sort(parts.begin(), parts.end(), [](const QWidget* a, const QWidget* b) {
        const QRect ga = a->geometry();
        const QRect gb = b->geometry();
        return std::pair(ga.top(), ga.left()) < std::pair(gb.top(), gb.left());
    });
    for (QWidget* part : std::as_const(parts))
        collect(part, out);
}

void collectLayout(QLayout* layout, QList<QWidget*>& out)
{
    for (QLayoutItem* item : LayoutTabOrder::itemsInReadingOrder(*layout)) {
        if (!item)
            continue;
        if (QWidget* widget = item->widget())
            collect(widget, out);
        else if (QLayout* inner = item->layout())
            collectLayout(inner, out);
    }
}

void collect(QWidget* widget, QList<QWidget*>& out)
{
    if (widget->isWindow() && !out.isEmpty())
        return; // a window of its own keeps its own order
    if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
        out << widget;
    if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
        if (scroll->widget())
            collect(scroll->widget(), out);
        return;
    }
    if (auto* splitter = qobject_cast<QSplitter*>(widget)) {
        for (int i = 0; i < splitter->count(); ++i)
            collect(splitter->widget(i), out);
        return;
    }
    if (QLayout* layout = widget->layout())
        collectLayout(layout, out);
    else if (!isMadeOfParts(widget))
        collectPlaced(widget, out);
}

} // namespace

QList<QLayoutItem*> LayoutTabOrder::itemsInReadingOrder(const QLayout& layout)
{
    QList<int> order;
    for (int i = 0; i < layout.count(); ++i)
        order << i;
    if (const auto* grid = qobject_cast<const QGridLayout*>(&layout)) {
        auto cell = [grid](int index) {
            int row = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            return std::pair(row, column);
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cell(a) < cell(b); });
    }
    QList<QLayoutItem*> items;
    items.reserve(order.size());
    for (int index : std::as_const(order))
        items << layout.itemAt(index);
    return items;
}

void LayoutTabOrder::install(QWidget* window)
{
    if (!window || window->property(kInstalledProperty).toBool())
        return;
    window->setProperty(kInstalledProperty, true);
    new LayoutTabOrder(window);
    if (window->isVisible())
        apply(window);
}

QList<QWidget*> LayoutTabOrder::controls(QWidget* window)
{
    QList<QWidget*> out;
    collect(window, out);
    return out;
}

void LayoutTabOrder::apply(QWidget* window)
{
    const QList<QWidget*> order = controls(window);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

LayoutTabOrder::LayoutTabOrder(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    qApp->installEventFilter(this);
}

bool LayoutTabOrder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show) {
        apply(m_window);
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_window->isVisible())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    // Seen once per widget the key passes through: the first one, the focus widget, is enough.
    if (watched == QApplication::focusWidget() && static_cast<QWidget*>(watched)->window() == m_window)
        apply(m_window);
    return false;
}

} // namespace kv
