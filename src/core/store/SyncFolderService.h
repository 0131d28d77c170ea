#pragma once

#include "core/store/StoreLocations.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

class DocumentHost;
class SaveQueue;

// The folder the data file is kept in when it is not the local data folder (another machine reads
// the same file there). Choosing, reloading and leaving it move the data file through the save
// queue; each ends with operationFinished() and reports through status() or the store's lastError.
// A data file is read and decoded off the GUI thread; busy() meanwhile.
class SyncFolderService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(std::optional<QString> status READ status WRITE setStatus NOTIFY statusChanged)

public:
    SyncFolderService(DocumentHost& document, SaveQueue& saves, StoreLocations locations, UserDefaults& defaults);

    // The chosen folder; none while the data file is in the local data folder.
    std::optional<QString> folder() const;
    // Takes over a data file already in `folder`, or writes the document there.
    void setFolder(const QString& folder);
    // Reads the data file again (after writing pending edits, merged with what is on disk).
    void reloadFromDisk();
    // Moves the data file back into the local data folder.
    void disconnect();

    // True while the data file is being read, written to or copied from another folder.
    bool busy() const { return m_busy; }
    // The last operation's result line; none before the first.
    std::optional<QString> status() const { return m_status; }
    // Announces real changes only.
    void setStatus(const std::optional<QString>& value);

    // Test seam: runs on the worker before a data file is read for setFolder or reloadFromDisk.
    // Null removes it.
    static void setReadProbeForTesting(std::function<void()> probe);

signals:
    // setFolder / reloadFromDisk / disconnect finished.
    void operationFinished();
    void busyChanged();
    void statusChanged();

private:
    void reload();
    void setBusy(bool value);
    // Ends an operation that wrote or copied on the save queue: saves wait no longer.
    void finishMove();

    DocumentHost& m_document;
    SaveQueue& m_saves;
    StoreLocations m_locations;
    UserDefaults& m_defaults;
    bool m_busy = false;
    std::optional<QString> m_status;
};

} // namespace kv
