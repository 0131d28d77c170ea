#pragma once

#include <QString>
#include <QUuid>

namespace kv {

// One message of an AI conversation; never stored in the data file. `role` is "user" or "assistant".
struct ChatMessage
{
    QUuid id = QUuid::createUuid();
    QString role;
    QString text;

    ChatMessage() = default;
    ChatMessage(QString role, QString text)
        : role(std::move(role))
        , text(std::move(text))
    {
    }

    bool operator==(const ChatMessage&) const = default;
};

size_t qHash(const ChatMessage& message, size_t seed = 0);

} // namespace kv

// Records hold only relocatable members, so their lists grow by realloc rather than record by record.
Q_DECLARE_TYPEINFO(kv::ChatMessage, Q_RELOCATABLE_TYPE);
