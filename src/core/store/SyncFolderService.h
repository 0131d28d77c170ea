#pragma once

#include <QString>

#include <optional>

namespace kv {

class AppStore;

// The folder the data file is kept in when it is not the local data folder (another machine reads
// the same file there). Choosing, reloading and leaving it move the store's data file; each ends
// with AppStore::syncOperationFinished() and reports through syncStatus or lastError.
class SyncFolderService
{
public:
    explicit SyncFolderService(AppStore& store);

    // The chosen folder; none while the data file is in the local data folder.
    std::optional<QString> folder() const;
    // Takes over a data file already in `folder`, or writes the document there.
    void setFolder(const QString& folder);
    // Reads the data file again (after writing pending edits, merged with what is on disk).
    void reloadFromDisk();
    // Moves the data file back into the local data folder.
    void disconnect();

private:
    void reload();

    AppStore& m_store;
};

} // namespace kv
