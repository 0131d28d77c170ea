#pragma once

#include "core/imports/Csv.h"
#include "core/model/Result.h"
#include "core/model/TransactionList.h"

#include <QDateTime>
#include <QMap>
#include <QSet>

#include <functional>

namespace kv::CSV {

// Which column holds each field, found by words in the header cells. Keys are "date", "payee",
// "category", "amount", "type" and "note"; a key is absent when no header cell matched it.
QMap<QString, int> headerMap(const QStringList& header);

// New transactions from the data rows (the first row is the header). Rows without a usable,
// non-zero amount are skipped. Every transaction is in USD; an unreadable date becomes now.
QList<Transaction> importTransactions(const Rows& rows);

// Errors of the "Import" domain, which the ledger's file imports give.
inline const QString importErrorDomain = QStringLiteral("Import");
enum ImportErrorCode
{
    NotUtf8 = 1,         // the text file is not UTF-8
    NothingReadable = 2, // data rows, none of which gave a transaction
    ReadCancelled = 3,   // the CancelCheck asked the read to stop
    FileTooLarge = 4,    // the file passes a bound of importlimits
};

// Asked now and then during a long read; true stops it with the ReadCancelled error.
using CancelCheck = std::function<bool()>;

// What the data rows of one file gave: the transactions, and how many data rows (blank ones not
// counted) gave none because they had no usable, non-zero amount or held a cell the file's reader
// could not read.
struct RowsRead
{
    QList<Transaction> transactions;
    int skippedRows = 0;
};

// The same transactions from the rows of a file named `fileName`, or an error saying why none could
// be read when the file has data rows: no header cell names an amount, no row has a usable amount,
// or the header names a date column and no row with an amount has a readable date. A file of no
// rows, or of the header alone, reads as no transactions. The rows at `unreadableRows` (indexes
// into `rows`) held a cell their reader could not read: they are skipped. Where that leaves nothing
// to import, or the header row is one of them, the error gives `unreadableWhy` as the reason (the
// reader's words, such as "its cells name shared strings the workbook does not hold"), never an
// amount or a date the rows may well hold.
Result<RowsRead> readTransactions(const Rows& rows, const QString& fileName, const CancelCheck& cancelled = {},
                                  const QSet<qsizetype>& unreadableRows = {}, const QString& unreadableWhy = {});

// The ledger as CSV: header "Date,Payee,Category,Amount,Type,Note", one line per transaction,
// line feeds only, one after the last line.
QString exportTransactions(const TransactionList& transactions);

// "yyyy-MM-dd" of the local calendar day of an instant, as every export writes dates.
QString exportDate(const QDateTime& instant);

} // namespace kv::CSV
