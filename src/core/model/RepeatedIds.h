#pragma once

// Records of one list that share an id. Private to the codec.

#include <QHash>
#include <QList>
#include <QUuid>

#include <vector>

namespace kv::detail {

// The ids of one list: a flat table, as a general hash set of 100,000 ids took a tenth of the time
// a whole document takes to decode.
class IdSet
{
public:
    explicit IdSet(qsizetype expected);

    // False when `id` was there already.
    bool insert(const QUuid& id);
    bool contains(const QUuid& id) const;

private:
    // An empty slot holds the null id, which is kept aside in m_hasNull.
    struct Slot
    {
        quint64 high = 0;
        quint64 low = 0;

        bool used() const { return high != 0 || low != 0; }
    };
    size_t find(quint64 high, quint64 low) const;
    void grow();

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    bool m_hasNull = false;
};

// The store, its merge and every editor find records by id: two records of one list with one id
// would be changed, deleted or recategorised together. The first record of an id keeps it, and with
// it whatever refers to that id (transactions to a wallet, the round-up to a goal), as every look-up
// by id already found that record first; each later one gets an id of its own. That id is derived
// from the repeated id and how often it came before, so the same file read again (a disk version
// read for a merge) gives the same ids.
QUuid idForRepeat(const QUuid& repeated, int occurrence, const IdSet& taken);

// Gives each record whose id an earlier record of `records` has a new one; returns how many.
template <typename List>
int giveRepeatsNewIds(List& records)
{
    if (records.size() < 2)
        return 0;
    IdSet taken(records.size());
    std::vector<qsizetype> repeats;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!taken.insert(records.at(i).id))
            repeats.push_back(i);
    }
    QHash<QUuid, int> seen;
    for (const qsizetype i : repeats) {
        QUuid& id = records[i].id;
        const int occurrence = ++seen[id] + 1; // the first repeat is the id's second record
        id = idForRepeat(id, occurrence, taken);
        taken.insert(id);
    }
    return int(repeats.size());
}

} // namespace kv::detail
