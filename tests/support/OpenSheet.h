#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

namespace kv::test {

// The sheet (or tool window) under `root` that is up now, or null when none is: for a test that
// checks a sheet opened, closed or never came. One closed a moment ago lingers, hidden, until its
// deferred delete, so it counts as gone. With no name, any sheet of that class.
template <typename T>
T* openSheet(const QObject& root, const QString& name = QString())
{
    for (T* sheet : root.findChildren<T*>(name)) {
        if (sheet->isVisible())
            return sheet;
    }
    return nullptr;
}

template <typename T>
T* openSheet(const QObject* root, const QString& name = QString())
{
    return openSheet<T>(*root, name);
}

template <typename T, typename Owner>
T* openSheet(const std::unique_ptr<Owner>& root, const QString& name = QString())
{
    return openSheet<T>(*root, name);
}

} // namespace kv::test
