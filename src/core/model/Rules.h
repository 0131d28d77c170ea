#pragma once

#include <QString>
#include <QUuid>

namespace kv {

// One automatic categorisation rule. `field` is "payee", "note" or "any"; any other text acts as "any".
struct CategoryRule
{
    QUuid id = QUuid::createUuid();
    QString contains;
    QString field = QStringLiteral("any");
    QString category = QStringLiteral("Other");
    QString subcategory;
    bool enabled = true;

    bool operator==(const CategoryRule&) const = default;
};

size_t qHash(const CategoryRule& rule, size_t seed = 0);

} // namespace kv

// Records hold only relocatable members, so their lists grow by realloc rather than record by record.
Q_DECLARE_TYPEINFO(kv::CategoryRule, Q_RELOCATABLE_TYPE);
