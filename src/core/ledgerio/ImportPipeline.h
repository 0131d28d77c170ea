#pragma once

#include "core/model/AppData.h"
#include "core/model/Result.h"
#include "core/store/TransactionOrder.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

class AppStore;

// The one road from outside data into the ledger, shared by the ledger's file imports, the
// statement import and the spreadsheet import assistant: category rules for expenses, the
// likely-duplicate test against the stored transactions, the add, and the summary texts. Every
// text field of what goes in is cut to importedfields::kMaxFieldChars first.
namespace importpipeline {

// ---- rows under review (the statement import)

// One statement transaction under review. `id` names the row in its list; `tx.id` is the id the
// transaction will be stored under.
struct ImportRow
{
    QUuid id;
    Transaction tx;
    bool isDup = false;
    bool include = true;

    bool operator==(const ImportRow&) const = default;
};

// Only a finite amount above 0 may enter the ledger; the type carries the sign.
bool isImportableAmount(double amount);

// One row per transaction in order, each flagged when a stored transaction looks like it (never
// against another candidate) and ticked unless `skipDuplicates` and the flag are both set.
QList<ImportRow> buildRows(const AppData& data, const QList<Transaction>& transactions, bool skipDuplicates);

// The first active wallet whose name equals the guess ignoring case; none when no wallet does.
std::optional<QUuid> matchWallet(const AppData& data, const QString& guess);

// Rows that will be imported: ticked, with an importable amount.
int includedCount(const QList<ImportRow>& rows);
int dupCount(const QList<ImportRow>& rows);
// "3 found · 1 look like duplicates · 2 selected. Edit any row below before importing."
QString countsLine(const QList<ImportRow>& rows);

// The sign button: expense becomes income, anything else expense; a category the new type's list
// lacks becomes the list's first entry ("Other" for an empty list).
void flipType(const AppData& data, Transaction& tx);

// ---- applying to the store

// Sets the category (and a non-empty subcategory) of an expense from the first matching rule.
bool applyRules(const AppData& data, Transaction& tx);

struct StatementOutcome
{
    int imported = 0;
    int skipped = 0;
    QString summary;
    // Nothing was added: the data file would pass the size both programs keep (the reason names it).
    std::optional<Error> refused = std::nullopt;
};

// The ticked rows with an importable amount made ready against one version of the document: under
// `account` (none: no wallet), rules applied to expenses, texts cut, a row whose transaction id is
// stored (or taken by an earlier row) left out, the counts and the summary. Pure, so a worker can
// make it from a copy of the document.
struct PreparedStatement
{
    QList<Transaction> batch;
    StatementOutcome outcome;
    qint64 addedBytes = 0; // what `batch` adds to the data file
    // The ledger with `batch` in place, when merged ahead.
    std::optional<txorder::PreparedInsert> insert;
};
PreparedStatement prepareStatement(const AppData& data, const QList<ImportRow>& rows,
                                   const std::optional<QUuid>& account);
// Merges the batch into a new copy of the ledger of `data` (the document it was prepared against),
// for a worker: the GUI thread then swaps it in instead of moving every row.
void mergeAhead(PreparedStatement& prepared, const AppData& data);

// Stores what was prepared in one change that keeps the ledger newest first; no round-up. Rows
// that would grow the data file past the size both programs keep add nothing (`refused`).
StatementOutcome commitStatement(AppStore& store, PreparedStatement prepared);

// Both steps against the store's document as it is now: the ticked rows with an importable amount
// go in under `account`, rules applied to expenses. A row whose transaction id is already stored
// is skipped, so the same rows can never go in twice.
StatementOutcome commitStatement(AppStore& store, const QList<ImportRow>& rows, const std::optional<QUuid>& account);

// "Imported 12 transactions into Momo. Skipped 2."
QString statementSummary(int imported, int skipped, const QString& walletName);

struct AssistantOutcome
{
    int budgets = 0;
    int transactions = 0;
    QString summary;
    // Nothing was added: the data file would pass the size both programs keep (the reason names it).
    std::optional<Error> refused = std::nullopt;
};

// Appends the budgets, texts cut, nothing merged; then adds each transaction with an importable
// amount, rules applied to expenses, as a hand-added one is added (round-up included). A
// transaction whose id is already stored is left out. Nothing at all is added when it would grow
// the data file past the size both programs keep (`refused`).
AssistantOutcome commitAssistant(AppStore& store, const QList<Budget>& budgets, const QList<Transaction>& transactions);

// "Added 1 budget and 1 transaction."
QString assistantSummary(int budgets, int transactions);

// ---- the ledger's file imports

struct IngestOutcome
{
    int imported = 0;
    int skipped = 0; // likely duplicates
    int ruleHits = 0;
    int unreadableRows = 0; // rows of the file that gave no transaction
    // Nothing was added: the data file would pass the size both programs keep (the reason names it).
    std::optional<Error> refused = std::nullopt;
};

// What a file brings, made ready against one version of the document: base currency set, rules
// applied to expenses, likely duplicates of its stored transactions dropped. Pure, so a worker
// thread can make it from a copy of the document.
struct PreparedIngest
{
    QList<Transaction> kept;
    IngestOutcome outcome;
    qint64 addedBytes = 0; // what `kept` adds to the data file (worked out here, off the GUI thread)
    // The ledger with `kept` in place, when merged ahead.
    std::optional<txorder::PreparedInsert> insert;
};
PreparedIngest prepareIngest(const AppData& data, QList<Transaction> incoming, int unreadableRows = 0);
// Merges what was kept into a new copy of the ledger of `data` (the document it was prepared
// against), for a worker: a large import then costs the GUI thread one swap instead of moving
// every row.
void mergeAhead(PreparedIngest& prepared, const AppData& data);

// Adds what was prepared (no round-up) in one change, keeping the ledger newest first (the list
// merged ahead is swapped in while the ledger is still the one it was made against); nothing when
// it would grow the data file past the size both programs keep (`refused`).
IngestOutcome commitIngest(AppStore& store, PreparedIngest prepared);

// Both steps against the store's document as it is now.
IngestOutcome ingest(AppStore& store, QList<Transaction> incoming, int unreadableRows = 0);

// "Imported 4 transactions from bank.csv.", then what was skipped, matched by rules and the AI hint;
// for an import refused for the data file's size, the reason.
QString ingestSummary(const IngestOutcome& outcome, const QString& source, bool anyAIKey);

} // namespace importpipeline

} // namespace kv
