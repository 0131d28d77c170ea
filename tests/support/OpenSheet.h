#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QList>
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

// The sheets up over `root` now.
inline QList<QDialog*> sheetsOpenOver(const QWidget* root)
{
    QList<QDialog*> out;
    for (QDialog* sheet : root->findChildren<QDialog*>()) {
        if (sheet->isVisible())
            out.append(sheet);
    }
    return out;
}

// Whether `sheet` edits the record named `name`: one of its fields or pickers shows the name.
inline bool sheetEdits(const QDialog* sheet, const QString& name)
{
    for (const QLineEdit* field : sheet->findChildren<QLineEdit*>()) {
        if (field->text() == name)
            return true;
    }
    for (const QComboBox* picker : sheet->findChildren<QComboBox*>()) {
        if (picker->currentText().contains(name))
            return true;
    }
    return false;
}

} // namespace kv::test
