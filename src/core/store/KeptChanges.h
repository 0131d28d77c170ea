#pragma once

#include "core/model/AppData.h"
#include "core/model/Result.h"
#include "core/store/DerivedInBulk.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>

namespace kv {

// The changes Quit keeps in a file of their own when the data file does not take them: only what
// changed since the document was last in a file, so the kept file stays small whatever the size of
// the document (a document near the size bound kept whole would pass it, and no program would read
// it back), and bringing it back is a three-way merge with whatever the data file holds by then: what
// another device or QuorbMCP wrote meanwhile is kept, as when a save merges.
//
// On disk they are laid out as a data file with a header of their own (KeptChangesFile).
struct KeptChanges
{
    AppData now;  // touched records as they are now; settings and rates as they are now
    AppData base; // touched records as they were in the file; settings and rates there
    // Transactions whose only change here is a category set in bulk: a deletion elsewhere wins.
    QSet<QUuid> derivedInBulk;
    QDateTime keptAt;
    QString dataFile;      // the data file they were not written to
    QString dataDirectory; // the local data folder of the copy that kept them

    // What `now` changed since `inFile`, the version the data file held when it was last read or
    // written (null when no file held any: everything counts as added). `derived`: the bulk
    // categories no save has written yet. Keys are left out.
    static KeptChanges between(const AppData* inFile, const AppData& now, const DerivedInBulk& derived);
    // No record, setting or rate differs from the base.
    bool isEmpty() const;

    // `current` with these changes brought in: records matched by id, a record changed on one side
    // only takes that side, one changed on both merges field by field against the base, the kept
    // value winning only where both changed the same field; additions and deletions of either side
    // are kept (DocumentMerge).
    Result<AppData> bringInto(const AppData& current) const;
};

} // namespace kv
