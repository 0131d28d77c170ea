#pragma once

#include "core/model/AppData.h"
#include "core/model/RecordLists.h"
#include "core/store/RecordWrite.h"

#include <QList>
#include <QString>

namespace kv {

class DocumentHost;
class SheetDialog;

// How an editor's save ends. Written: the sheet closes. Otherwise nothing was written, and a save
// that writes nothing is no success: the sheet stays open with what was typed, and for a record
// that went away meanwhile its error line says so, naming the record by `noun` ("wallet",
// "recurring item"). Says whether the sheet closed.
bool closeWhenWritten(SheetDialog& sheet, RecordWrite result, const QString& noun);

// The save of an editor that adds or changes one record of the document's list `list`, as one
// change of `part`: a new record goes at the end, an edited one over the first stored record with
// its id, in its place. It ends as closeWhenWritten does, so an edited record deleted elsewhere
// meanwhile is written nowhere and the sheet stays open saying so. Says whether the sheet closed.
template <typename Record>
bool saveRecord(SheetDialog& sheet, DocumentHost& document, DocumentChange::Part part, QList<Record> AppData::*list,
                const Record& record, bool isNew, const QString& noun)
{
    const RecordWrite written =
        writeRecord(document, part, [&](AppData& data) { return storeRecord(data.*list, record, isNew); });
    return closeWhenWritten(sheet, written, noun);
}

} // namespace kv
