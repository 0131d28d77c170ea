#include "gui/widgets/LayoutTabOrder.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QWidget>

#include <algorithm>

namespace kv {

namespace {

constexpr char kInstalledProperty[] = "kvLayoutTabOrder";

void collect(QWidget* widget, QList<QWidget*>& out);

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
    // Controls made of parts (a combo box, a spin box, a list) order their parts themselves.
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
