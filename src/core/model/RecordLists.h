#pragma once

#include <QHash>
#include <QList>
#include <QUuid>

namespace kv {

// How an editor's record goes back into its list of the document: a new record is appended; an
// edited one replaces the first record with its id and keeps its place. False (nothing written)
// when the edited record is no longer there (deleted elsewhere and merged in meanwhile).
template <typename Records>
bool storeRecord(Records& list, const typename Records::value_type& record, bool isNew)
{
    if (isNew) {
        list.append(record);
        return true;
    }
    for (auto& stored : list) {
        if (stored.id == record.id) {
            stored = record;
            return true;
        }
    }
    return false;
}

// Where each record of `list` stands, by its id (the last of the records that share one).
template <typename Records>
QHash<QUuid, qsizetype> positionsById(const Records& list)
{
    QHash<QUuid, qsizetype> out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        out.insert(list.at(i).id, i);
    return out;
}

} // namespace kv
