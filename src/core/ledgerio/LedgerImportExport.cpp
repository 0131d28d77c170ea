/*
 * Writes the whole ledger out as CSV or a workbook, and reads either kind back into transactions
 * that readForIngest then hands to importpipeline::prepareIngest, meant for a worker thread
 * holding a copy of the document. Every reader and writer asks the cancel callback between its
 * costly steps. A stop detected here, or the workbook reader's own cancel code, becomes one error
 * code that isCancelled recognises. A text file goes through a size check, a bounded read, a
 * strict UTF-8 decode and a character-count check before parsing, so a file past a bound is
 * refused before it is parsed. refusedBeforeRead lets a caller give up before reading at all.
 */
#include "core/ledgerio/LedgerImportExport.h"

#include "core/imports/Csv.h"
#include "core/imports/CsvTransactions.h"
#include "core/imports/ImportLimits.h"
#include "core/imports/Xlsx.h"
#include "core/imports/XlsxExport.h"
#include "core/model/RegularFile.h"
#include "core/store/AppStore.h"
#include "core/store/DocumentSize.h"
#include "core/store/FileOps.h"
#include "core/store/SaveQueue.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace kv::ledgerio {

// The day is written as zero-padded year-month-day, so these names sort in date order.
QString csvExportName(const QDate& day)
{
    return QStringLiteral("transactions-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv");
}

QString xlsxExportName(const QDate& day)
{
    return QStringLiteral("Quorb-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xlsx");
}

namespace {

Error ledgerReadCancelled()
{
    return Error{CSV::importErrorDomain, CSV::ReadCancelled, QStringLiteral("Reading the file was cancelled.")};
}

// The bound is shown in whole millions by integer division, so a bound of 2,500,000 reads as "2
// million".
Error ledgerFileTooLarge(const QString& path)
{
    return Error{CSV::importErrorDomain, CSV::FileTooLarge,
                 QStringLiteral("\u201C%1\u201D is too large to import: it holds more than %2 million characters of "
                                "text. Export a shorter period instead.")
                     .arg(QFileInfo(path).fileName())
                     .arg(importlimits::kMaxTextChars / 1'000'000)};
}

// An empty callback never stops, so callers may leave the argument out.
bool askedToStop(const CSV::CancelCheck& cancelled)
{
    return cancelled && cancelled();
}

// This shares ReadCancelled with the read error, so isCancelled is also true for a stopped export.
Error ledgerWriteCancelled()
{
    return Error{CSV::importErrorDomain, CSV::ReadCancelled, QStringLiteral("Writing the file was cancelled.")};
}

} // namespace

Status writeCsv(const AppData& snapshot, const QString& path, const CSV::CancelCheck& cancelled)
{
    // The CSV text is built and encoded in full before the first check, so a stop cannot interrupt
    // the export step itself. It only prevents the write, and writeAtomically is given the
    // callback for its own checks.
    const QByteArray bytes = CSV::exportTransactions(snapshot.transactions).toUtf8();
    if (askedToStop(cancelled))
        return ledgerWriteCancelled();
    return fileops::writeAtomically(path, bytes, cancelled);
}

Status writeWorkbook(const AppData& snapshot, const QString& path, const CSV::CancelCheck& cancelled)
{
    // As with CSV, the sheets are built in full before the callback is first asked.
    const QList<XLSX::Sheet> sheets = XLSX::workbookSheets(snapshot);
    if (askedToStop(cancelled))
        return ledgerWriteCancelled();
    return XLSX::write(sheets, path, cancelled);
}

Result<CSV::RowsRead> readCsv(const QString& path, const CSV::CancelCheck& cancelled)
{
    if (askedToStop(cancelled))
        return ledgerReadCancelled();
    QFile file;
    // The opener's error is passed back unchanged.
    if (const Status opened = regularfile::open(file, path); !opened)
        return opened.error();
    // Refused by its size before a byte is read; the read itself stops one byte past the bound in
    // case the file grows meanwhile.
    if (file.size() > importlimits::kMaxFileBytes)
        return ledgerFileTooLarge(path);
    const QByteArray bytes = file.read(importlimits::kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return Error{QStringLiteral("File"), int(file.error()), file.errorString()};
    if (bytes.size() > importlimits::kMaxFileBytes)
        return ledgerFileTooLarge(path);
    if (askedToStop(cancelled))
        return ledgerReadCancelled();
    // Stateless: a sequence cut off at the end of the file counts as an error instead of being
    // held back for more input that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Text that is not UTF-8 is refused rather than imported with replacement characters.
    if (decoder.hasError()) {
        return Error{CSV::importErrorDomain, CSV::NotUtf8,
                     QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because it isn\u2019t in the "
                                    "correct format.")
                         .arg(QFileInfo(path).fileName())};
    }
    // This bounds the decoded length in UTF-16 units, which is a separate limit from the byte
    // bound checked above.
    if (text.size() > importlimits::kMaxTextChars)
        return ledgerFileTooLarge(path);
    if (askedToStop(cancelled))
        return ledgerReadCancelled();
    return CSV::readTransactions(CSV::parse(text), QFileInfo(path).fileName(), cancelled);
}

Result<CSV::RowsRead> readWorkbook(const QString& path, const CSV::CancelCheck& cancelled)
{
    if (askedToStop(cancelled))
        return ledgerReadCancelled();
    // The bounds and the callback go into the reader itself, so a workbook past a bound, or one
    // being cancelled, stops while it is being read.
    XLSX::ReadLimits limits;
    limits.maxTextChars = importlimits::kMaxTextChars;
    limits.maxCells = importlimits::kMaxCells;
    limits.cancelled = cancelled;
    XLSX::FaultyRows faults;
    Result<XLSX::Rows> rows = XLSX::readFirstSheet(path, limits, &faults);
    if (!rows) {
        // The reader's own cancel code is turned into the import domain's code. Any other workbook
        // error is passed on as it is.
        if (rows.error().domain == XLSX::errorDomain && rows.error().code == XLSX::Cancelled)
            return ledgerReadCancelled();
        return rows.error();
    }
    // These are the indices of sheet rows the reader could not read. They go, with their cause, to
    // readTransactions, which counts them among the rows that gave no transaction.
    QSet<qsizetype> unreadable;
    unreadable.reserve(faults.size());
    for (const XLSX::FaultyRow& fault : std::as_const(faults))
        unreadable.insert(fault.index);
    return CSV::readTransactions(rows.value(), QFileInfo(path).fileName(), cancelled, unreadable,
                                 XLSX::faultyRowsCause);
}

Result<importpipeline::PreparedIngest> readForIngest(FileKind kind, const QString& path, const AppData& snapshot,
                                                     const CSV::CancelCheck& cancelled)
{
    // Any kind other than Csv is read as a workbook.
    Result<CSV::RowsRead> read = kind == FileKind::Csv ? readCsv(path, cancelled) : readWorkbook(path, cancelled);
    if (!read)
        return read.error();
    if (askedToStop(cancelled))
        return ledgerReadCancelled();
    CSV::RowsRead& rows = read.value();
    // The rows that gave no transaction travel with the prepared rows, so the outcome can report
    // them.
    std::optional<importpipeline::PreparedIngest> prepared =
        importpipeline::prepareIngest(snapshot, std::move(rows.transactions), rows.skippedRows, cancelled);
    // prepareIngest returns none only when it was cancelled, so that case maps to the cancel
    // error.
    if (!prepared)
        return ledgerReadCancelled();
    return std::move(*prepared);
}

std::optional<Error> refusedBeforeRead(const AppStore& store)
{
    // Every transaction adds more than a byte; whether the file's rows read, or are all likely
    // duplicates, is known only once it is read, so less than a full document is no reason here.
    if (Status room = store.saves().size().allows(1); !room)
        return room.error();
    return std::nullopt;
}

bool isCancelled(const Error& error)
{
    return error.domain == CSV::importErrorDomain && error.code == CSV::ReadCancelled;
}

QString categorizedText(int count)
{
    // A count of 1 gives "transaction" and any other count, 0 included, gives "transactions".
    return QStringLiteral("AI categorized %1 transaction%2.")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace kv::ledgerio
