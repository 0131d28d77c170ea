#pragma once

#include "core/ledgerio/LedgerImportExport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kv {

class AppStore;
class BackgroundJob;

// What one import's worker hands back: the file made ready for the ledger, or why not.
struct LedgerFileRead
{
    LedgerFileRead() = default;
    explicit LedgerFileRead(Error failure)
        : error(std::move(failure))
    {
    }

    CSV::RowsRead read; // as read, to make ready again if the document changed meanwhile
    importpipeline::PreparedIngest prepared;
    std::optional<Error> error;
};

// One of the ledger's file imports (CSV or Excel): the file is read and checked on a worker
// (BackgroundJob) while the window stays free, and only then does the document change, in one
// change. It belongs to the store, not to the page that started it: its busy state and its Cancel
// are the store's (StoreJob::LedgerImport), so a ledger page built or chosen while it reads shows
// it and cannot start a second one over it, and quitting the program cancels it (StoreJobs). Its
// end is said once, over the page that shows it last: the "Import complete" summary, or the error.
class LedgerFileImport : public QObject
{
    Q_OBJECT

public:
    // Null, and nothing started, while an import runs already. The one that runs is the store's
    // to answer: store.jobs().running<LedgerFileImport>(StoreJob::LedgerImport).
    static LedgerFileImport* start(AppStore& store, ledgerio::FileKind kind, const QString& path);

    // What the busy state says: "Reading “bank.csv”…".
    const QString& line() const { return m_line; }
    // The page now showing the import hears its end: its error waits for the sheets open over
    // `anchor` to close, and `summary` gets the summary; nothing reaches a page gone by then. The
    // page asking last replaces the one before, so the end is said once.
    void reportTo(QWidget* anchor, std::function<void(const QString& summary)> summary);
    // The worker stops at its next look, and nothing of the file reaches the document or the user.
    void cancel();

private:
    LedgerFileImport(AppStore& store, ledgerio::FileKind kind, const QString& path);
    void finish(LedgerFileRead result);
    // The file's transactions, as read, into the store; the summary, or nothing when the data
    // file's size refused them (the reason goes to the store's lastError).
    static std::optional<QString> commit(AppStore& store, LedgerFileRead result, const QString& source,
                                         quint64 snapshotRevision);

    AppStore& m_store;
    QString m_source; // the file's name
    QString m_line;
    quint64 m_snapshotRevision = 0;
    QPointer<BackgroundJob> m_job;
    QPointer<QWidget> m_anchor;
    std::function<void(const QString&)> m_summary;
};

} // namespace kv
