#pragma once

#include "core/model/AppData.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

namespace kv {

// The transactions whose category the program set in bulk (rules applied to all, a re-categorise of
// the ledger's selection, the AI's categories) and that no save has written yet. Such a change names
// many records the user never looked at one by one, so it must not bring back one that another
// device or QuorbMCP deleted meanwhile: for these the three-way merge lets a deletion on disk win.
// A record the user also changed otherwise (before the bulk change or after it) keeps the usual
// rule, and the record changed here survives the deletion.
class DerivedInBulk
{
public:
    // The category `tx` has now was set in bulk, by the change that made the store's `revision`.
    void mark(const Transaction& tx, quint64 revision);
    // Every transaction of `doc` whose id is among `ids`.
    void mark(const AppData& doc, const QSet<QUuid>& ids, quint64 revision);
    // A save of the document at `revision` was written: the marks it held are in the data file.
    void savedUpTo(quint64 revision);
    void clear() { m_marks.clear(); }
    bool isEmpty() const { return m_marks.isEmpty(); }
    qsizetype size() const { return m_marks.size(); }

    // Whether a deletion on disk wins over `mine`, a transaction changed here since `base`, the
    // version both sides shared: its category is still the one set in bulk, and nothing else of it
    // changed here.
    bool yieldsToDeletion(const Transaction& base, const Transaction& mine) const;

private:
    struct Mark
    {
        QString category;
        QString subcategory;
        quint64 revision = 0;
    };
    QHash<QUuid, Mark> m_marks;
};

} // namespace kv
