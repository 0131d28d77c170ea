/*
 * Runs one record write inside a tracked edit and reports a change only when the write found its
 * record. The result separates a document that refused the edit (Refused) from a record that has
 * gone (Gone).
 */
#include "core/store/RecordWrite.h"

#include "core/store/DocumentHost.h"

#include <optional>

namespace kv {

RecordWrite writeRecord(DocumentHost& document, DocumentChange::Part part, const std::function<bool(AppData&)>& write)
{
    bool found = false;
    const bool taken = document.editTracked([&](AppData& data) -> std::optional<DocumentChange> {
        found = write(data);
        if (!found)
            return std::nullopt;
        return DocumentChange::of(part);
    });
    if (!taken)
        return RecordWrite::Refused;
    return found ? RecordWrite::Written : RecordWrite::Gone;
}

QString recordGoneMessage(const QString& noun)
{
    return QStringLiteral("This %1 was deleted on another device; your changes were not saved.").arg(noun);
}

} // namespace kv
