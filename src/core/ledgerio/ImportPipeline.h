#pragma once

#include "core/imports/CsvTransactions.h"
#include "core/model/AppData.h"
#include "core/model/Result.h"
#include "core/store/TransactionOrder.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace kv {

class AppStore;

// The one road from outside data into the ledger, shared by the ledger's file imports, the
// statement import and the spreadsheet import assistant: category rules for expenses, the
// likely-duplicate test against the stored transactions, the add, and the summary texts. Every
// text field of what goes in is cut to importedfields::kMaxFieldChars first.
namespace importpipeline {

// Asked now and then by the steps a worker runs (a few thousand rows apart); true stops the step
// at that look, and it hands back nothing.
using CancelCheck = std::function<bool()>;

// Rows made ready for the ledger against one version of the document, off the GUI thread.
struct PreparedRows
{
    TransactionList rows;
    qint64 addedBytes = 0; // what `rows` adds to the data file (worked out here, off the GUI thread)
    // The ledger with `rows` in place, when merged ahead.
    std::optional<txorder::PreparedInsert> insert;
};

// Merges the rows into a new copy of the ledger of `data` (the document they were made ready
// against), for a worker: the GUI thread then swaps it in instead of moving every row. False, and
// no merged list, when `cancelled` stopped it.
bool mergeAhead(PreparedRows& prepared, const AppData& data, const CancelCheck& cancelled = {});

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
struct PreparedStatement : PreparedRows
{
    StatementOutcome outcome;
};
PreparedStatement prepareStatement(const AppData& data, const QList<ImportRow>& rows,
                                   const std::optional<QUuid>& account);
// The same on a worker: none when `cancelled` stopped it.
std::optional<PreparedStatement> prepareStatement(const AppData& data, const QList<ImportRow>& rows,
                                                  const std::optional<QUuid>& account, const CancelCheck& cancelled);

// Stores what was prepared in one change that keeps the ledger newest first; no round-up. Rows
// that would grow the data file past the size both programs keep add nothing (`refused`).
StatementOutcome commitStatement(AppStore& store, PreparedStatement prepared);
// The same for rows a worker made ready against a copy of the document at `revision`: where the
// document changed since, what was made from the copy is let go of on the save thread and the
// rows are made ready again from `rows` against the document as it is now (the rules, the
// wallet's name and the stored ids as they are), then stored.
StatementOutcome commitStatement(AppStore& store, PreparedStatement prepared, quint64 revision,
                                 const QList<ImportRow>& rows, const std::optional<QUuid>& account);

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
// applied to expenses, likely duplicates of its stored transactions dropped (`rows` holds what is
// kept). Pure, so a worker thread can make it from a copy of the document.
struct PreparedIngest : PreparedRows
{
    IngestOutcome outcome;
};
PreparedIngest prepareIngest(const AppData& data, QList<Transaction> incoming, int unreadableRows = 0);
// The same on a worker: none when `cancelled` stopped it (the duplicate check of a large file
// against a large ledger is seconds of work).
std::optional<PreparedIngest> prepareIngest(const AppData& data, QList<Transaction> incoming, int unreadableRows,
                                            const CancelCheck& cancelled);

// Adds what was prepared (no round-up) in one change, keeping the ledger newest first (the list
// merged ahead is swapped in while the ledger is still the one it was made against); nothing when
// it would grow the data file past the size both programs keep (`refused`).
IngestOutcome commitIngest(AppStore& store, PreparedIngest prepared);
// The same for what a worker made ready from the file's rows `asRead` against a copy of the
// document at `revision`: where the document changed since, what was made from the copy is let go
// of on the save thread and the rows are made ready again against the document as it is now (the
// rules and the duplicate check see it as it is), then added; the rows as read are let go of on
// the save thread too.
IngestOutcome commitIngest(AppStore& store, PreparedIngest prepared, quint64 revision, CSV::RowsRead asRead);

// Both steps against the store's document as it is now.
IngestOutcome ingest(AppStore& store, QList<Transaction> incoming, int unreadableRows = 0);

// "Imported 4 transactions from bank.csv.", then what was skipped, matched by rules and the AI hint;
// for an import refused for the data file's size, the reason.
QString ingestSummary(const IngestOutcome& outcome, const QString& source, bool anyAIKey);

} // namespace importpipeline

} // namespace kv
