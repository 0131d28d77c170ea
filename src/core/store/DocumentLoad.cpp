#include "core/store/DocumentLoad.h"

#include "core/model/DataFile.h"
#include "core/model/WorkerTask.h"
#include "core/store/FileOps.h"
#include "core/store/RecurringPoster.h"
#include "core/store/SaveQueue.h"
#include "core/store/TransactionOrder.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <future>
#include <utility>

namespace kv {

namespace {

// A loaded `doc` made ready for the GUI thread on the loading thread: unshared, and newest first.
AppData prepared(AppData doc)
{
    doc = SaveQueue::unshared(std::move(doc));
    // Another program may have appended out of order; the screens read the list newest first. A
    // large list is put in order here, on the loading thread, so the GUI thread finds it ready.
    if (!txorder::isInOrder(doc.transactions))
        txorder::sort(doc.transactions);
    return doc;
}

// Whether the file at `path` begins as this program lays a data file out ("{", then the first key
// on a line of its own, two spaces in, followed by " : "); QuorbMCP writes the same layout.
bool inOwnLayout(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(256);
    const qsizetype lineEnd = start.indexOf('\n', 4);
    return start.startsWith("{\n  \"") && lineEnd > 0 && start.left(lineEnd).contains("\" : ");
}

// The loaded document's size in this program's layout. A file another tool wrote may be laid out
// more tightly, and the first save makes it larger; where that could matter for the bound imports
// are held to, the document is written once here, on the loading thread, to learn the size a save
// will write. A file in this layout is its own size.
qint64 layoutBytes(const AppData& doc, const QString& path)
{
    const qint64 size = fileops::stamp(path).size;
    if (size < DataFile::keepFileBytes() / 3 || inOwnLayout(path))
        return size;
    const auto bytes = DataFile::encode(doc);
    return bytes ? bytes.value().size() : size;
}

// The data file read, decoded and made ready, or why it could not be: a failure thrown on the way
// (an allocation for a file far larger than memory) ends the load as an unreadable file does, with
// nothing known of the file, so no save replaces it unread.
LoadOutcome loadPrepared(DocumentFile& file, const QString& path, const QDateTime& now)
{
    try {
        LoadOutcome outcome = file.load(path, now);
        if (outcome.data) {
            outcome.data = prepared(std::move(*outcome.data));
            outcome.layoutBytes = layoutBytes(*outcome.data, path);
        }
        return outcome;
    } catch (const std::exception& thrown) {
        file.forget(thrownReason(thrown));
        return LoadOutcome::failed(Error{QStringLiteral("DataFile"), 1, thrownReason(thrown)});
    }
}

// On the loading thread, once the stored keys are read: each key the data file still holds and the
// secret store lacks is written there and counted as stored, so the GUI thread, which moves such
// keys out of the file, finds nothing left to write (a keyring answers over D-Bus, a fallback file
// is written through and synced). A key that could not be stored stays out of `stored`: the GUI
// thread tries it again and reports why it failed.
void storeKeysOfTheFile(SecretStore& secrets, const AppSettings& fromFile, Result<SecretMap>& stored)
{
    const SecretMap found = secretsOf(fromFile);
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (it.value().isEmpty() || !stored.value().value(it.key()).isEmpty())
            continue;
        if (secrets.write(it.key(), it.value()))
            stored.value().insert(it.key(), it.value());
    }
}

// Takes the keys the loaded document still holds out of it: they live in the secret store, and the
// store moves them there. The ones with a value, which are all there is to move.
void takeKeysOut(LoadedDocument& loaded)
{
    if (!loaded.outcome.data)
        return;
    AppSettings& settings = loaded.outcome.data->settings;
    const SecretMap found = secretsOf(settings);
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (!it.value().isEmpty())
            loaded.keysInFile.insert(it.key(), it.value());
    }
    blankSecrets(settings);
}

} // namespace

DocumentLoad::DocumentLoad(std::shared_ptr<DocumentFile> file, std::shared_ptr<SecretStore> secrets, QString path,
                           Leftovers leftovers)
    : m_file(std::move(file))
    , m_secrets(std::move(secrets))
    , m_path(std::move(path))
    , m_leftovers(std::move(leftovers))
{
}

LoadedDocument DocumentLoad::now(const QDateTime& now) const
{
    m_file->clearLeftovers(m_path, m_leftovers.backupsDir, m_leftovers.ownsLocalFolder);
    LoadedDocument loaded{loadPrepared(*m_file, m_path, now), std::nullopt, std::nullopt, {}};
    takeKeysOut(loaded);
    return loaded;
}

void DocumentLoad::inBackground(QThreadPool* pool, QObject* context, const QDateTime& now, const Done& done) const
{
    // Handed over in a holder the GUI thread empties, so the worker keeps no share of the list.
    WorkerTask::start<std::shared_ptr<LoadedDocument>>(
        pool, context,
        [file = m_file, path = m_path, now, secrets = m_secrets,
         leftovers = m_leftovers](const WorkerTask::CancelCheck&) {
            auto loaded = std::make_shared<LoadedDocument>();
            // The keys are read beside the decode on a thread of their own: a keyring answers over
            // D-Bus, or only at its time-out, and the GUI thread must not wait for it. Not on the
            // shared pool, where other work (a password check) could hold the read back. Nothing can
            // reach an AI service before the load ends, so no call runs without its key.
            std::future<Result<SecretMap>> keys;
            try {
                keys = std::async(std::launch::async, [secrets] { return secrets->readAll(secretSettingKeys()); });
            } catch (const std::exception&) {
                // No thread for it: the GUI thread reads them once the document is in.
            }
            file->clearLeftovers(path, leftovers.backupsDir, leftovers.ownsLocalFolder);
            loaded->outcome = loadPrepared(*file, path, now);
            // The postings due since the last start, made here rather than in the event that
            // brings the document in: finding them is a pass over every transaction.
            if (loaded->outcome.data)
                loaded->recurring = RecurringPoster::postDue(*loaded->outcome.data, now);
            if (keys.valid()) {
                try {
                    loaded->secrets = keys.get();
                    if (loaded->outcome.data && loaded->secrets->ok())
                        storeKeysOfTheFile(*secrets, loaded->outcome.data->settings, *loaded->secrets);
                } catch (const std::exception& thrown) {
                    loaded->secrets = Result<SecretMap>(
                        Error{QStringLiteral("Secrets"), 1,
                              QStringLiteral("The keys could not be read (%1).").arg(thrownReason(thrown))});
                }
            }
            takeKeysOut(*loaded);
            return loaded;
        },
        [done](const std::shared_ptr<LoadedDocument>& loaded) { done(std::move(*loaded)); },
        [done, pool, file = m_file](const Error& error) {
            // Whatever the load saw of the file is forgotten, so the first save reads the file again
            // and keeps what it holds before anything replaces it.
            pool->start([file, why = error.description()] { file->forget(why); });
            done(LoadedDocument{LoadOutcome::failed(error), std::nullopt, std::nullopt, {}});
        });
}

std::optional<QString> DocumentLoad::message(const LoadOutcome& outcome, const QString& path)
{
    if (outcome.keepAsideError) {
        return QStringLiteral("The data file could not be read, and a copy of it could not be kept (%1). "
                              "It will not be overwritten.")
            .arg(outcome.keepAsideError->description());
    }
    if (!outcome.keptAside.isEmpty())
        return keptAsideMessage(outcome.keptAside, outcome.faults);
    if (outcome.error && outcome.error->domain == QLatin1String("DataFile") &&
        outcome.error->code == DataFile::TooLarge)
        return outcome.error->description() + QStringLiteral(" It will not be overwritten.");
    if (outcome.error) {
        return QStringLiteral("The data file %1 could not be read (%2). It will not be overwritten.")
            .arg(QFileInfo(path).fileName(), outcome.error->description());
    }
    return std::nullopt;
}

} // namespace kv
