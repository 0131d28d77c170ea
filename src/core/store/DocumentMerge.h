#pragma once

#include "core/model/AppData.h"
#include "core/model/Result.h"
#include "core/store/DerivedInBulk.h"

namespace kv {

// Three-way merge of the document the application holds (`mine`) with a version another writer
// left on disk (`theirs`), both descended from `base`, the last version the two sides shared.
// Records of every list are matched by `id`. A record changed on one side only takes that side;
// changed on both, it is merged field by field and the application's value wins only for a field
// both sides changed. Additions of either side are kept; a deletion is kept unless the other side
// changed the record meanwhile (then the changed record stays, so no edit is lost), except for a
// transaction whose change here is only the category `derivedInBulk` set: a change the program
// derived for many records at once loses to a deletion. A debt's payments are merged by their ids
// in the same way. A transaction's amount and its splits are one value, taken whole from one side
// (the application's where both changed it). Settings and fxRates are merged key by key the same
// way. Records added on disk keep their place relative to their neighbours in the disk version.
// A record added on both sides under one id is one record: alike, it is kept once; a recurring
// posting (whose id follows from its rule and due date) that one side changed since merges against
// the posting as its rule makes it, so each side's change survives. A rule whose next date both
// sides moved on takes the later one.
Result<AppData> mergeDocuments(const AppData& base, const AppData& mine, const AppData& theirs,
                               const DerivedInBulk& derivedInBulk = DerivedInBulk());

} // namespace kv
