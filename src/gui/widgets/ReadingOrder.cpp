#include "gui/widgets/ReadingOrder.h"

#include "gui/widgets/LayoutTabOrder.h"

#include <QAccessible>
#include <QLayout>
#include <QSet>
#include <QWidget>

namespace kv::a11y {
namespace {

void laidOutChildren(const QLayout& layout, const QWidget* host, QList<QWidget*>& out)
{
    for (QLayoutItem* item : LayoutTabOrder::itemsInReadingOrder(layout)) {
        if (!item)
            continue;
        if (QWidget* widget = item->widget()) {
            if (widget->parentWidget() == host)
                out << widget;
        } else if (const QLayout* inner = item->layout()) {
            laidOutChildren(*inner, host, out);
        }
    }
}

} // namespace

void followLayoutOrder(QWidget* host)
{
    const QLayout* layout = host ? host->layout() : nullptr;
    if (!layout)
        return;
    QList<QWidget*> wanted;
    laidOutChildren(*layout, host, wanted);
    if (wanted.size() < 2)
        return;
    const QSet<QWidget*> members(wanted.cbegin(), wanted.cend());
    QList<QWidget*> listed;
    listed.reserve(wanted.size());
    for (QObject* child : host->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && members.contains(widget))
            listed << widget;
    }
    if (listed == wanted)
        return;
    // Each goes just before the one that follows it, from the last: the laid-out children end up
    // side by side, in order, where the last of them stood; anything made later (an overlay)
    // stays above them.
    for (qsizetype i = wanted.size() - 2; i >= 0; --i)
        wanted.at(i)->stackUnder(wanted.at(i + 1));
    if (QAccessible::isActive()) {
        QAccessibleEvent reordered(host, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
}

} // namespace kv::a11y
