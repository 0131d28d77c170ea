#pragma once

#include "core/model/Result.h"
#include "core/model/Transaction.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kv {

class AppStore;

// The ledger's file exports and the import pipeline (read, categorise by the rules, drop likely
// duplicates, add), apart from the panels that choose the files; the imports screen uses them too.
namespace ledgerio {

// "transactions-yyyy-MM-dd.csv" and "Quorb-yyyy-MM-dd.xlsx" for the given day.
QString csvExportName(const QDate& day);
QString xlsxExportName(const QDate& day);

// The whole ledger as CSV, written atomically as UTF-8.
Status writeCsv(const AppStore& store, const QString& path);
Status writeWorkbook(const AppStore& store, const QString& path);

// Transactions read from a CSV (UTF-8 text) or the first sheet of a workbook, not yet ingested.
Result<QList<Transaction>> readCsv(const QString& path);
Result<QList<Transaction>> readWorkbook(const QString& path);

// What ingest() did, for the summary.
struct IngestOutcome
{
    int imported = 0;
    int skipped = 0;
    int ruleHits = 0;
};

// Sets the base currency, applies the rules to expenses, drops likely duplicates of stored
// transactions and adds the rest (no round-up), keeping the ledger newest first.
IngestOutcome ingest(AppStore& store, QList<Transaction> incoming);
QString summary(const IngestOutcome& outcome, const QString& source, bool anyAIKey);

// "AI categorized <n> transaction(s)."
QString categorizedText(int count);

} // namespace ledgerio

} // namespace kv
