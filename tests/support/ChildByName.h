#pragma once

#include "gui/widgets/LayoutTabOrder.h"

#include <QApplication>
#include <QGridLayout>
#include <QLayout>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace kv::test {

// Thrown when a test asks for a child that is not there; GoogleTest reports it against the test
// that asked, instead of the crash a null pointer would cause further on.
class MissingChild : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <typename T>
[[noreturn]] void missing(const QString& name, const QObject* root, const char* how)
{
    std::string what = "no ";
    what += how;
    what += T::staticMetaObject.className();
    what += " named \"" + name.toStdString() + "\" ";
    if (!root)
        what += "among the top-level windows";
    else
        what +=
            std::string("under ") + root->metaObject()->className() + " \"" + root->objectName().toStdString() + "\"";
    ADD_FAILURE() << what;
    throw MissingChild(what);
}

// Where `widget` sits in `layout`, counting items depth first through the nested layouts, so a
// row's place in a column's inner list orders it; `index` ends past the last item when it is absent.
inline bool findInLayout(const QLayout& layout, const QWidget* widget, int& index)
{
    for (QLayoutItem* item : kv::LayoutTabOrder::itemsInReadingOrder(layout)) {
        if (item->widget() == widget)
            return true;
        ++index;
        if (item->layout() && findInLayout(*item->layout(), widget, index))
            return true;
    }
    return false;
}

// The places of `widget` and its parents below `root`, outermost first. At each level the place in
// the parent's layout comes before any unlaid child (a scroll area's viewport, a popup), which keeps
// the order it was made in.
inline QList<std::pair<int, int>> placeUnder(const QObject* root, const QWidget* widget)
{
    QList<std::pair<int, int>> places;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent)
            break;
        int index = 0;
        if (parent->layout() && findInLayout(*parent->layout(), w, index))
            places.prepend({0, index});
        else
            places.prepend({1, int(parent->children().indexOf(w))});
    }
    return places;
}

// Hidden on purpose, by itself or by a parent below `root`: a card kept spare or waiting for its
// deferred delete. One just added to a page on screen stays hidden until its layout shows it on
// the next turn of the event loop, which is not on purpose.
inline bool hiddenUnder(const QObject* root, const QWidget* widget)
{
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
    }
    return false;
}

} // namespace detail

// The one way a test reaches a widget (or an action) of a page, sheet or window: its objectName, the
// same name the accessibility tree and the layout checks see. The class keeps no getter for it.
// A missing or differently typed child fails the test that asked, naming what was looked for.
template <typename T>
T* child(const QObject* root, const QString& name)
{
    if (T* found = root ? root->findChild<T*>(name) : nullptr)
        return found;
    detail::missing<T>(name, root, "");
}

// The child of that name on screen now, or null while none shows: a sheet a test waits to see open
// or closed. A window closed a moment ago lingers, hidden, until its deferred delete.
template <typename T>
T* shownOrNull(const QObject* root, const QString& name)
{
    if (root) {
        for (T* found : root->findChildren<T*>(name)) {
            if (found->isVisible())
                return found;
        }
    }
    return nullptr;
}

// The child of that name on screen now.
template <typename T>
T* shownChild(const QObject* root, const QString& name)
{
    if (T* found = shownOrNull<T>(root, name))
        return found;
    detail::missing<T>(name, root, "shown ");
}

// Every child of that name that shows when `root` does, in the order its layouts place them (top to
// bottom, and left to right in a row or grid): the cards of a list, the rows of a sheet. Parts
// hidden on purpose, such as a spare card or one on its way out, are left out.
template <typename T>
QList<T*> children(const QObject* root, const QString& name)
{
    QList<T*> found;
    if (!root)
        return found;
    QList<std::pair<QList<std::pair<int, int>>, T*>> placed;
    for (T* each : root->findChildren<T*>(name)) {
        if (!detail::hiddenUnder(root, each))
            placed.append({detail::placeUnder(root, each), each});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    found.reserve(placed.size());
    for (const auto& entry : std::as_const(placed))
        found.append(entry.second);
    return found;
}

// Whether a child of that name exists at all: for a part a page leaves out rather than hides.
template <typename T>
bool hasChild(const QObject& root, const QString& name)
{
    return root.findChild<T*>(name) != nullptr;
}

// A window that has no parent to search under, by its objectName.
template <typename T>
T* topLevel(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name) {
            if (auto* found = qobject_cast<T*>(widget))
                return found;
        }
    }
    detail::missing<T>(name, nullptr, "");
}

template <typename T>
T* child(const QObject& root, const QString& name)
{
    return child<T>(&root, name);
}

template <typename T, typename Owner>
T* child(const std::unique_ptr<Owner>& root, const QString& name)
{
    return child<T>(root.get(), name);
}

template <typename T>
T* shownChild(const QObject& root, const QString& name)
{
    return shownChild<T>(&root, name);
}

template <typename T, typename Owner>
T* shownChild(const std::unique_ptr<Owner>& root, const QString& name)
{
    return shownChild<T>(root.get(), name);
}

template <typename T>
QList<T*> children(const QObject& root, const QString& name)
{
    return children<T>(&root, name);
}

template <typename T, typename Owner>
QList<T*> children(const std::unique_ptr<Owner>& root, const QString& name)
{
    return children<T>(root.get(), name);
}

template <typename T>
T* shownOrNull(const QObject& root, const QString& name)
{
    return shownOrNull<T>(&root, name);
}

template <typename T, typename Owner>
T* shownOrNull(const std::unique_ptr<Owner>& root, const QString& name)
{
    return shownOrNull<T>(root.get(), name);
}

} // namespace kv::test
