#pragma once

#include "core/imports/CsvTransactions.h"
#include "core/ledgerio/ImportPipeline.h"
#include "core/model/Result.h"
#include "core/model/Transaction.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

class AppStore;

// The ledger's file exports and the reading of its file imports, apart from the panels that choose
// the files. What is read goes into the ledger through importpipeline::ingest.
namespace ledgerio {

// "transactions-yyyy-MM-dd.csv" and "Quorb-yyyy-MM-dd.xlsx" for the given day.
QString csvExportName(const QDate& day);
QString xlsxExportName(const QDate& day);

// The whole ledger of `snapshot` as CSV, written atomically as UTF-8, and its workbook. Both take
// a while at 100k transactions: call them off the GUI thread, with a copy of the document taken
// when the file was chosen. `cancelled` is asked between steps and once more just before the file
// replaces the destination; a cancelled write leaves the destination as it was.
Status writeCsv(const AppData& snapshot, const QString& path, const CSV::CancelCheck& cancelled = {});
Status writeWorkbook(const AppData& snapshot, const QString& path, const CSV::CancelCheck& cancelled = {});

// Transactions read from a CSV (UTF-8 text) or the first sheet of a workbook, not yet ingested,
// with the count of rows that gave none. A file with data rows none of which could be read is an
// error that says why, never an empty list. A file past a bound of importlimits is refused before
// the work it would cost (a text file by its size, before it is read). Both take seconds on the
// largest files they accept: call them off the GUI thread. `cancelled` is asked between steps.
Result<CSV::RowsRead> readCsv(const QString& path, const CSV::CancelCheck& cancelled = {});
Result<CSV::RowsRead> readWorkbook(const QString& path, const CSV::CancelCheck& cancelled = {});

enum class FileKind
{
    Csv,
    Workbook,
};

// The chosen file read and made ready for the ledger against `snapshot`, the document as it was
// when the import started: what a worker thread does for the two file imports.
Result<importpipeline::PreparedIngest> readForIngest(FileKind kind, const QString& path, const AppData& snapshot,
                                                     const CSV::CancelCheck& cancelled = {});

// Why an import of any file can add nothing to the store's document, known before the file is
// read: the document is already at the size both programs keep, so a single transaction more
// would be refused once the whole file was read. None while there is room.
std::optional<Error> refusedBeforeRead(const AppStore& store);

// Whether an error is the one a cancelled read ends with.
bool isCancelled(const Error& error);

// "AI categorized <n> transaction(s)."
QString categorizedText(int count);

} // namespace ledgerio

} // namespace kv
