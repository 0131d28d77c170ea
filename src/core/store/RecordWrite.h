#pragma once

#include "core/model/AppData.h"
#include "core/store/DocumentChange.h"

#include <QString>

#include <functional>

namespace kv {

class DocumentHost;

// What writing one edited record back into the document came to. An editor works on a copy; by the
// time it is saved, a merge with the file on disk (another device, QuorbMCP) or a reload of the
// sync folder may have taken the record out of the document.
enum class RecordWrite
{
    Written,
    Gone,    // the record is no longer in the document: nothing was written
    Refused, // the document takes no changes (it is still loading): nothing was written
};

// Runs `write`, which puts one record into the document and says whether it found the record's
// place. Only a write that found it is announced as a change of `part` and saved; a write that
// found nothing changes nothing, schedules no save, and comes back as Gone.
RecordWrite writeRecord(DocumentHost& document, DocumentChange::Part part, const std::function<bool(AppData&)>& write);

// What an editor says when its record went away while it was open, e.g. "This wallet was deleted
// on another device; your changes were not saved." for the noun "wallet".
QString recordGoneMessage(const QString& noun);

} // namespace kv
