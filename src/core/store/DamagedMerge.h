#pragma once

#include "core/model/AppData.h"
#include "core/model/DecodeFaults.h"

namespace kv {

// The version another writer left on disk, when it did not decode cleanly, prepared for the
// three-way merge so that nothing it lacks is read as a deletion: every record of `base` it lacks
// (unreadable, or missing for any other reason) is put back as `base` has it, and so are missing
// rates and each setting that could not be read. The merge then sees those parts as unchanged on
// disk and keeps the application's version, while every change the disk version does show survives.
AppData withBaseForUnread(AppData theirs, const AppData& base, const DecodeFaults& faults);

} // namespace kv
