#pragma once

#include "core/model/Result.h"
#include "core/model/Transaction.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kv {

class AppStore;

// The ledger's file exports and the reading of its file imports, apart from the panels that choose
// the files. What is read goes into the ledger through importpipeline::ingest.
namespace ledgerio {

// "transactions-yyyy-MM-dd.csv" and "Quorb-yyyy-MM-dd.xlsx" for the given day.
QString csvExportName(const QDate& day);
QString xlsxExportName(const QDate& day);

// The whole ledger as CSV, written atomically as UTF-8.
Status writeCsv(const AppStore& store, const QString& path);
Status writeWorkbook(const AppStore& store, const QString& path);

// Transactions read from a CSV (UTF-8 text) or the first sheet of a workbook, not yet ingested. A
// file with data rows none of which could be read is an error that says why, never an empty list.
Result<QList<Transaction>> readCsv(const QString& path);
Result<QList<Transaction>> readWorkbook(const QString& path);

// "AI categorized <n> transaction(s)."
QString categorizedText(int count);

} // namespace ledgerio

} // namespace kv
