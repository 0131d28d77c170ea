#pragma once

#include <QWidget>

class QLabel;

namespace kv {

class AppStore;

// The line the window keeps above every section while this copy of the program may not write its
// data folder (opened read-only): the start's alert says so once, and then a Quick Add or an editor
// closes as after any change, so without a line that stays nobody could tell, hours later, that
// nothing they entered was saved. Hidden while the folder is this copy's to write; a copy opens
// read-only for its whole run, so it never changes.
class ReadOnlyLine : public QWidget
{
    Q_OBJECT

public:
    explicit ReadOnlyLine(const AppStore& store, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* m_text;
};

} // namespace kv
