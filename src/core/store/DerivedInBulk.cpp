/*
 * For each transaction id, records the category and subcategory a bulk change set and the revision
 * that made it. Marks are dropped once a save at or past that revision is written. The merge asks
 * this class whether a deletion on disk may win over a transaction. A later mark for the same id
 * replaces the earlier one.
 */
#include "core/store/DerivedInBulk.h"

namespace kv {

namespace {

// Equal apart from the fields a bulk change sets.
bool sameBesidesCategory(const Transaction& a, Transaction b)
{
    // Copying a's two category fields into b makes the comparison ignore exactly those fields.
    b.category = a.category;
    b.subcategory = a.subcategory;
    return a == b;
}

} // namespace

void DerivedInBulk::mark(const Transaction& tx, quint64 revision)
{
    m_marks.insert(tx.id, Mark{tx.category, tx.subcategory, revision});
}

void DerivedInBulk::mark(const AppData& doc, const QSet<QUuid>& ids, quint64 revision)
{
    if (ids.isEmpty())
        return;
    m_marks.reserve(m_marks.size() + ids.size());
    // Counting down stops the walk once every wanted id is found. Ids absent from doc are never
    // marked, and the walk then runs to the end.
    qsizetype left = ids.size();
    for (const Transaction& tx : doc.transactions) {
        if (!ids.contains(tx.id))
            continue;
        mark(tx, revision);
        if (--left == 0)
            return;
    }
}

void DerivedInBulk::savedUpTo(quint64 revision)
{
    for (auto it = m_marks.begin(); it != m_marks.end();) {
        if (it->revision <= revision)
            it = m_marks.erase(it);
        else
            ++it;
    }
}

bool DerivedInBulk::yieldsToDeletion(const Transaction& base, const Transaction& mine) const
{
    const auto it = m_marks.constFind(mine.id);
    if (it == m_marks.cend())
        return false;
    return mine.category == it->category && mine.subcategory == it->subcategory && sameBesidesCategory(mine, base);
}

} // namespace kv
