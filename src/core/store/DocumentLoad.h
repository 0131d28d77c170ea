#pragma once

#include "core/finance/RecurringPosting.h"
#include "core/model/Result.h"
#include "core/store/DocumentFile.h"
#include "core/store/SecretStore.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThreadPool;

namespace kv {

// What a load hands the store. Unset parts are left for the GUI thread: the keys not read (no thread
// for them), the postings not made (the file was not read).
struct LoadedDocument
{
    LoadOutcome outcome; // its document's keys blanked, as the data file keeps them
    std::optional<Result<SecretMap>> secrets;
    std::optional<RecurringRun> recurring;
    SecretMap keysInFile; // the keys the file still held (an older program wrote it), to be moved out
};

// The data file read at start, after the leftovers of a run killed while it wrote were cleared: decoded, made ready for
// the GUI thread (unshared, newest first, its size in this program's layout known) and, when read in the background,
// the due recurring postings made and the stored keys read beside it, all off the GUI thread. The store takes the
// result in.
class DocumentLoad
{
public:
    using Done = std::function<void(LoadedDocument)>;

    // Where the leftovers of an earlier run are looked for besides the data file's folder.
    struct Leftovers
    {
        QString backupsDir;
        bool ownsLocalFolder = false; // this copy holds the local data folder's instance lock
    };

    DocumentLoad(std::shared_ptr<DocumentFile> file, std::shared_ptr<SecretStore> secrets, QString path,
                 Leftovers leftovers);

    // Reads on the calling thread; the keys and the postings are left to the caller.
    LoadedDocument now(const QDateTime& now) const;
    // Reads on `pool` and hands the result to `done` on `context`'s thread, from its event loop.
    // A worker that failed on the way hands a load of a file that was not read, and its file
    // forgets what it saw, so the first save reads the file again before anything replaces it.
    void inBackground(QThreadPool* pool, QObject* context, const QDateTime& now, const Done& done) const;

    // The lastError line for a load that did not take the file in whole; none when it did.
    static std::optional<QString> message(const LoadOutcome& outcome, const QString& path);

private:
    std::shared_ptr<DocumentFile> m_file;
    std::shared_ptr<SecretStore> m_secrets;
    QString m_path;
    Leftovers m_leftovers;
};

} // namespace kv
