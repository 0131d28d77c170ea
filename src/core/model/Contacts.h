#pragma once

#include <QString>
#include <QUuid>

namespace kv {

// `source` is "manual" (typed by the user), "google" (imported from a Google account) or "mac" (read
// from a contacts file: the stored word keeps data files readable by every version); other text is
// kept as read.
struct Contact
{
    QUuid id = QUuid::createUuid();
    QString name;
    QString email;
    QString phone;
    QString source = QStringLiteral("manual");
    QString googleResourceName;

    bool operator==(const Contact&) const = default;
};

size_t qHash(const Contact& contact, size_t seed = 0);

} // namespace kv

// Records hold only relocatable members, so their lists grow by realloc rather than record by record.
Q_DECLARE_TYPEINFO(kv::Contact, Q_RELOCATABLE_TYPE);
