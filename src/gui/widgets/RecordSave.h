#pragma once

#include "core/store/RecordWrite.h"

#include <QString>

namespace kv {

class SheetDialog;

// How an editor's save ends. Written: the sheet closes. Otherwise nothing was written, and a save
// that writes nothing is no success: the sheet stays open with what was typed, and for a record
// that went away meanwhile its error line says so, naming the record by `noun` ("wallet",
// "recurring item"). Says whether the sheet closed.
bool closeWhenWritten(SheetDialog& sheet, RecordWrite result, const QString& noun);

} // namespace kv
