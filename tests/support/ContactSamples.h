#pragma once

#include "core/model/AppData.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv::test {

inline Contact person(const QString& name, const QString& source, const QString& resource = QString(),
                      const QString& email = QString())
{
    Contact c;
    c.name = name;
    c.source = source;
    c.googleResourceName = resource;
    c.email = email;
    return c;
}

// The names in list order, for comparing a whole list at once.
inline QStringList names(const QList<Contact>& contacts)
{
    QStringList out;
    for (const Contact& c : contacts)
        out << c.name;
    return out;
}

} // namespace kv::test
