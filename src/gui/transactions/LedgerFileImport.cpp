#include "gui/transactions/LedgerFileImport.h"

#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "core/store/StoreJobs.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/WhenNoSheetIsOpen.h"

#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace kv {

LedgerFileImport* LedgerFileImport::start(AppStore& store, ledgerio::FileKind kind, const QString& path)
{
    return store.jobs().begin<LedgerFileImport>(StoreJob::LedgerImport,
                                                [&] { return new LedgerFileImport(store, kind, path); });
}

LedgerFileImport::LedgerFileImport(AppStore& store, ledgerio::FileKind kind, const QString& path)
    : QObject(&store)
    , m_store(store)
    , m_source(QFileInfo(path).fileName())
    , m_line(QStringLiteral("Reading \u201C%1\u201D\u2026").arg(m_source))
    , m_snapshotRevision(store.revision())
{
    setObjectName(QStringLiteral("ledgerFileImport"));
    const bool csv = kind == ledgerio::FileKind::Csv;
    // No busy sheet blocks the window: the page's import bar is the busy state, and a section
    // chosen meanwhile leaves the import to finish.
    m_job = BackgroundJob::start<LedgerFileRead>(
        this, nullptr,
        {csv ? QStringLiteral("Import CSV") : QStringLiteral("Import Excel"), m_line, QStringLiteral("ledgerImport")},
        // The worker's copy shares the document's lists until either side changes them: it checks
        // the file against the ledger as it is now while the GUI thread goes on.
        [kind, path, snapshot = store.data(),
         full = ledgerio::refusedBeforeRead(store)](const BackgroundJob::CancelCheck& cancelled) {
            LedgerFileRead result;
            if (full) { // nothing of the file could go in: it is not read at all
                result.error = *full;
                return result;
            }
            Result<CSV::RowsRead> read = kind == ledgerio::FileKind::Csv ? ledgerio::readCsv(path, cancelled)
                                                                         : ledgerio::readWorkbook(path, cancelled);
            if (!read) {
                result.error = read.error();
            } else if (!cancelled()) {
                result.read = std::move(read.value());
                // The new ledger is made here too, so the GUI thread only swaps it in. A cancel (the
                // user's, or the program quitting) stops either step at its next look, and what it
                // hands back then is dropped.
                std::optional<importpipeline::PreparedIngest> prepared = importpipeline::prepareIngest(
                    snapshot, result.read.transactions, result.read.skippedRows, cancelled);
                if (prepared && importpipeline::mergeAhead(*prepared, snapshot, cancelled))
                    result.prepared = std::move(*prepared);
            }
            return result;
        },
        [this](LedgerFileRead result) { finish(std::move(result)); });
    // Over (read, failed or cancelled) before its outcome is handled, so the Import items are on
    // again when the alert shows.
    connect(m_job, &BackgroundJob::ended, this, [this] {
        m_store.jobs().end(StoreJob::LedgerImport);
        deleteLater();
    });
}

void LedgerFileImport::reportTo(QWidget* anchor, std::function<void(const QString& summary)> summary)
{
    m_anchor = anchor;
    m_summary = std::move(summary);
}

void LedgerFileImport::cancel()
{
    // The worker stops at its next check, and nothing of it reaches the document or the user.
    if (m_job)
        m_job->cancel();
}

void LedgerFileImport::finish(LedgerFileRead result)
{
    // A file that could not be read ends in the "Error" alert, which waits, as the summary does,
    // for a sheet the user opened meanwhile to close.
    // A cancelled one says nothing.
    if (result.error) {
        if (ledgerio::isCancelled(*result.error))
            return;
        const QString message = result.error->description();
        if (m_anchor)
            whenNoSheetIsOpen(m_anchor, [store = &m_store, message] { store->setLastError(message); });
        else
            m_store.setLastError(message);
        return;
    }
    const std::optional<QString> summary = commit(m_store, std::move(result), m_source, m_snapshotRevision);
    // The rows went in with this event; the summary's alert follows in one of its own, so the
    // window answers in between.
    if (summary && m_anchor && m_summary)
        QTimer::singleShot(0, m_anchor, [report = m_summary, text = *summary] { report(text); });
}

std::optional<QString> LedgerFileImport::commit(AppStore& store, LedgerFileRead result, const QString& source,
                                                quint64 snapshotRevision)
{
    const importpipeline::IngestOutcome outcome =
        importpipeline::commitIngest(store, std::move(result.prepared), snapshotRevision, std::move(result.read));
    // Refused for the data file's size: nothing went in, so no "Import complete"; the reason is an error.
    if (outcome.refused) {
        store.setLastError(outcome.refused->description());
        return std::nullopt;
    }
    return importpipeline::ingestSummary(outcome, source, store.secrets().anyAIKey());
}

} // namespace kv
