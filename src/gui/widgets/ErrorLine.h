#pragma once

#include <QLabel>

namespace kv {

// The inline error of a form or sheet: the message as plain text (it may come from a service or a
// file), in the caption type and the theme's negative colour, wrapped and selectable. Hidden while
// the message is empty. Screen readers read the message with the description "Error", and read a
// new one out as it appears (a notification, see Announcements.h).
class ErrorLine : public QLabel
{
    Q_OBJECT

public:
    explicit ErrorLine(QWidget* parent = nullptr);

    // An empty message hides the line.
    void setMessage(const QString& message);
    QString message() const { return text(); }
    void clear() { setMessage(QString()); }
};

} // namespace kv
