#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace kv {

// The layout of a form field: its caption on the left (plain text, naming `buddy` for keyboard
// users), then room, then the controls the caller adds to the returned row.
inline QHBoxLayout* captionedRow(QWidget* owner, const QString& label, QWidget* buddy = nullptr)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(label, owner);
    caption->setTextFormat(Qt::PlainText);
    if (buddy)
        caption->setBuddy(buddy);
    row->addWidget(caption);
    row->addStretch(1);
    return row;
}

} // namespace kv
