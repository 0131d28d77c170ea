/*
 * Reads and merges files of changes kept by an earlier Quit. The file work runs on the save
 * queue's worker pool, and the document hand-off runs back on this object's thread. find lists the
 * kept files, leaving out any whose path was brought in during this run. bringIn reads one file,
 * merges it into a copy of the document, and hands the result to the disk owner only if the
 * document has not moved on meanwhile; otherwise it starts over. Each successful bringIn records
 * its resulting revision and path in m_broughtIn, and inFileUpTo deletes those files once a
 * revision at or past theirs is written.
 */
#include "core/store/KeptChangesService.h"

#include "core/model/WorkerTask.h"
#include "core/store/DocumentHost.h"
#include "core/store/KeptChanges.h"
#include "core/store/KeptChangesFile.h"
#include "core/store/SaveQueue.h"
#include "core/store/TransactionOrder.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace kv {

namespace {

// A kept file merged into a copy of the document, on the save thread.
struct MergedIn
{
    // Empty when error is set; otherwise the merged document to hand to the owner.
    std::optional<AppData> doc;
    DocumentChange change;
    // Whether the merged transactions meet txorder's ordering, passed on to the owner with the
    // document.
    bool inOrder = false;
    std::optional<Error> error;
};

} // namespace

KeptChangesService::KeptChangesService(SaveQueue& saves, DocumentHost& document, DiskDocumentOwner& owner,
                                       QString dataDirectory, QObject* parent)
    : QObject(parent)
    , m_saves(saves)
    , m_document(document)
    , m_owner(owner)
    , m_dataDirectory(std::move(dataDirectory))
{
}

void KeptChangesService::find(QObject* context, const std::function<void(QList<KeptFile>)>& found)
{
    // Copied before starting, so the worker lambda holds values rather than this object's members.
    const QString dataFile = m_saves.dataFilePath();
    const QString dataDirectory = m_dataDirectory;
    // The callbacks report only while the asker still exists; a destroyed context drops the
    // result.
    QPointer<QObject> asker(context);
    WorkerTask::start<QList<KeptFile>>(
        m_saves.pool(), this,
        [dataFile, dataDirectory](const WorkerTask::CancelCheck&) { return unsaved::find(dataFile, dataDirectory); },
        [this, asker, found](QList<KeptFile> files) {
            // Files already merged this run are dropped by path, so a file still waiting to be
            // deleted is not offered twice.
            files.removeIf([this](const KeptFile& file) {
                return std::any_of(m_broughtIn.cbegin(), m_broughtIn.cend(),
                                   [&file](const QPair<quint64, QString>& in) { return in.second == file.path; });
            });
            if (asker && found)
                found(files);
        },
        [asker, found](const Error&) {
            if (asker && found)
                found({});
        });
}

void KeptChangesService::bringIn(const KeptFile& file, QObject* context, const std::function<void(Status)>& done)
{
    // The revision the merge is based on, compared on return to see whether the document changed
    // during the read.
    const quint64 revision = m_document.revision();
    auto current = std::make_shared<AppData>(m_document.data()); // implicitly shared lists: cheap
    QPointer<QObject> asker(context);
    const auto tell = [asker, done](const Status& status) {
        if (asker && done)
            done(status);
    };
    WorkerTask::start<std::shared_ptr<MergedIn>>(
        m_saves.pool(), this,
        [current, path = file.path](const WorkerTask::CancelCheck&) {
            auto out = std::make_shared<MergedIn>();
            const auto kept = KeptChangesFile::read(path);
            if (!kept) {
                out->error = kept.error();
                return out;
            }
            auto merged = kept.value().bringInto(*current);
            if (!merged) {
                out->error = merged.error();
                return out;
            }
            AppData doc = SaveQueue::unshared(std::move(merged.value()));
            // The change is measured against the copy taken at the start, so it describes the live
            // document only while its revision is unchanged.
            out->change = DocumentChange::between(*current, doc);
            out->inOrder = txorder::isInOrder(doc.transactions);
            out->doc = std::move(doc);
            *current = AppData(); // the worker's share of the document goes here, not on the GUI thread
            return out;
        },
        [this, file, revision, asker, done, tell](const std::shared_ptr<MergedIn>& merged) {
            if (merged->error) {
                tell(*merged->error);
                return;
            }
            if (m_document.isLoading() || m_document.revision() != revision) {
                // The document changed while the file was read: merged again with it as it is now.
                m_saves.discard(std::move(*merged->doc));
                // The retry takes a fresh copy and revision, and keeps retrying for as long as the
                // document changes or is loading between read and return.
                bringIn(file, asker, done);
                return;
            }
            m_owner.takeFromDisk(std::move(*merged->doc), merged->change, true, merged->inOrder);
            // Recorded with the revision after the hand-off, so inFileUpTo removes the file only
            // once a write covers that revision.
            m_broughtIn.append({m_document.revision(), file.path});
            tell(Done{});
        },
        [tell](const Error& error) { tell(error); });
}

void KeptChangesService::inFileUpTo(quint64 revision)
{
    // Entries newer than revision stay. For example, with entries at 5 and 9 and revision 7, the
    // file at 5 is deleted and dropped, and the one at 9 is kept. The loop advances through
    // erase's return value.
    for (auto it = m_broughtIn.begin(); it != m_broughtIn.end();) {
        if (it->first > revision) {
            ++it;
            continue;
        }
        // Its changes are in a file now; the file the data file took them from is done with.
        QFile::remove(it->second);
        it = m_broughtIn.erase(it);
    }
}

} // namespace kv
