#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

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
