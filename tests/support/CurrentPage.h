#pragma once

#include "ChildByName.h"

#include <QWidget>

#include <memory>

namespace kv::test {

// The section page a main window shows now: the one shown widget carrying its section in the
// window's "detail" area. A page left a moment ago lingers there, hidden, until its deferred delete.
// No page, or one of another class, fails the test that asked.
template <typename T = QWidget>
T* currentPage(const QObject& window)
{
    auto* area = child<QWidget>(window, QStringLiteral("detail"));
    for (QWidget* page : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (page->isHidden() || !page->property("section").isValid())
            continue;
        if (auto* found = qobject_cast<T*>(page))
            return found;
        detail::missing<T>(QStringLiteral("the shown page"), area, "");
    }
    detail::missing<T>(QStringLiteral("the shown page"), area, "");
}

template <typename T = QWidget>
T* currentPage(const QObject* window)
{
    return currentPage<T>(*window);
}

template <typename T = QWidget, typename Owner>
T* currentPage(const std::unique_ptr<Owner>& window)
{
    return currentPage<T>(*window);
}

} // namespace kv::test
