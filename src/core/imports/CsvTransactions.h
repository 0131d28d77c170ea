#pragma once

#include "core/imports/Csv.h"
#include "core/model/Result.h"
#include "core/model/Transaction.h"

#include <QDateTime>
#include <QMap>

namespace kv::CSV {

// Which column holds each field, found by words in the header cells. Keys are "date", "payee",
// "category", "amount", "type" and "note"; a key is absent when no header cell matched it.
QMap<QString, int> headerMap(const QStringList& header);

// New transactions from the data rows (the first row is the header). Rows without a usable,
// non-zero amount are skipped. Every transaction is in USD; an unreadable date becomes now.
QList<Transaction> importTransactions(const Rows& rows);

// The same transactions from the rows of a file named `fileName`, or an error saying why none could
// be read when the file has data rows: no header cell names an amount, no row has a usable amount,
// or the header names a date column and no row with an amount has a readable date. A file of no
// rows, or of the header alone, reads as no transactions.
Result<QList<Transaction>> readTransactions(const Rows& rows, const QString& fileName);

// The ledger as CSV: header "Date,Payee,Category,Amount,Type,Note", one line per transaction,
// line feeds only, one after the last line.
QString exportTransactions(const QList<Transaction>& transactions);

// "yyyy-MM-dd" of the local calendar day of an instant, as every export writes dates.
QString exportDate(const QDateTime& instant);

} // namespace kv::CSV
