#include "core/ledgerio/ImportPipeline.h"

#include "core/finance/CategoryLogic.h"
#include "core/finance/Search.h"
#include "core/imports/ImportedFields.h"
#include "core/model/DataFile.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kv::importpipeline {

namespace {

// Rows between two looks at whether a worker's step was cancelled, the first before the first row:
// a look costs nothing beside a row's rules, and a quit waits for no more than a few thousand rows.
constexpr qsizetype kCheckEvery = 2048;

bool askedToStop(const CancelCheck& cancelled, qsizetype done)
{
    return done % kCheckEvery == 0 && cancelled && cancelled();
}

QString plural(int count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

QSet<QUuid> storedIds(const AppData& data)
{
    QSet<QUuid> ids;
    ids.reserve(data.transactions.size());
    for (const Transaction& tx : data.transactions)
        ids.insert(tx.id);
    return ids;
}

// Puts rows made ready on a worker in as one change naming their ids (the ledger inserts their rows
// instead of laying out all again), unless they would grow the data file past what Quorb keeps:
// then nothing changes and the refusal comes back.
std::optional<Error> putIn(AppStore& store, PreparedRows prepared)
{
    if (Status room = store.makeRoomFor(prepared.addedBytes); !room)
        return room.error();
    if (prepared.insert)
        store.addTransactions(std::move(prepared.rows), std::move(*prepared.insert));
    else
        store.addTransactions(std::move(prepared.rows));
    return std::nullopt;
}

// What was prepared goes in, and its outcome comes back; where the data file's size refuses it,
// nothing goes in and the outcome is the refusal alone.
template <typename Prepared>
auto committed(AppStore& store, Prepared prepared) -> decltype(prepared.outcome)
{
    using Outcome = decltype(prepared.outcome);
    if (prepared.rows.isEmpty())
        return prepared.outcome;
    Outcome outcome = std::move(prepared.outcome);
    if (std::optional<Error> error = putIn(store, std::move(prepared))) {
        Outcome refused;
        refused.refused = std::move(error);
        return refused;
    }
    return outcome;
}

// The step between a worker's preparation and the commit. The rows were made ready against a copy
// of the document at `revision`; where the document changed since, `again` makes them ready anew
// against the document as it is now, and what was made from the copy is let go of on the save
// thread: freeing a ledger's worth of rows here would hold the window.
template <typename Prepared, typename Again>
Prepared madeAgainIfMoved(AppStore& store, Prepared prepared, quint64 revision, Again again)
{
    if (store.revision() == revision)
        return prepared;
    std::vector<TransactionList> stale{std::move(prepared.rows)};
    if (prepared.insert) {
        stale.push_back(std::move(prepared.insert->merged));
        stale.push_back(std::move(prepared.insert->base));
    }
    store.saves().discardTransactions(std::move(stale));
    return again(store.data());
}

} // namespace

bool isImportableAmount(double amount)
{
    return std::isfinite(amount) && amount > 0;
}

QList<ImportRow> buildRows(const AppData& data, const QList<Transaction>& transactions, bool skipDuplicates)
{
    const QList<bool> flags = Search::duplicateFlags(data, transactions);
    QList<ImportRow> rows;
    rows.reserve(transactions.size());
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        ImportRow row;
        row.id = QUuid::createUuid();
        row.tx = transactions.at(i);
        row.isDup = flags.value(i, false);
        row.include = !(skipDuplicates && row.isDup);
        rows.append(std::move(row));
    }
    return rows;
}

std::optional<QUuid> matchWallet(const AppData& data, const QString& guess)
{
    for (const Account& account : data.accounts) {
        if (!account.archived && account.name.compare(guess, Qt::CaseInsensitive) == 0)
            return account.id;
    }
    return std::nullopt;
}

int includedCount(const QList<ImportRow>& rows)
{
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const ImportRow& r) { return r.include && isImportableAmount(r.tx.amount); }));
}

int dupCount(const QList<ImportRow>& rows)
{
    return int(std::count_if(rows.begin(), rows.end(), [](const ImportRow& r) { return r.isDup; }));
}

QString countsLine(const QList<ImportRow>& rows)
{
    return QStringLiteral("%1 found \u00B7 %2 look like duplicates \u00B7 %3 selected. Edit any row below before "
                          "importing.")
        .arg(rows.size())
        .arg(dupCount(rows))
        .arg(includedCount(rows));
}

void flipType(const AppData& data, Transaction& tx)
{
    tx.type = tx.type == TxType::Expense ? TxType::Income : TxType::Expense;
    const QStringList list =
        tx.type == TxType::Income ? CategoryLogic::incomeCategories(data) : CategoryLogic::expenseCategories(data);
    if (!list.contains(tx.category))
        tx.category = list.isEmpty() ? QStringLiteral("Other") : list.first();
}

bool applyRules(const AppData& data, Transaction& tx)
{
    return CategoryLogic::applyRulesToTransaction(data, tx); // expenses only
}

bool mergeAhead(PreparedRows& prepared, const AppData& data, const CancelCheck& cancelled)
{
    // What the merge's own look was told, so that none is taken again to know it.
    bool stopped = false;
    prepared.insert = txorder::prepareInsert(data.transactions, prepared.rows, [&] {
        stopped = cancelled && cancelled();
        return stopped;
    });
    return !stopped;
}

PreparedStatement prepareStatement(const AppData& data, const QList<ImportRow>& rows,
                                   const std::optional<QUuid>& account)
{
    return *prepareStatement(data, rows, account, {});
}

std::optional<PreparedStatement> prepareStatement(const AppData& data, const QList<ImportRow>& rows,
                                                  const std::optional<QUuid>& account, const CancelCheck& cancelled)
{
    const QSet<QUuid> stored = storedIds(data);
    QSet<QUuid> taken;
    PreparedStatement prepared;
    TransactionList& batch = prepared.rows;
    batch.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (askedToStop(cancelled, i))
            return std::nullopt;
        const ImportRow& row = rows.at(i);
        if (!row.include || !isImportableAmount(row.tx.amount))
            continue;
        if (stored.contains(row.tx.id) || taken.contains(row.tx.id))
            continue;
        Transaction tx = row.tx;
        importedfields::capFields(tx);
        tx.accountID = account;
        applyRules(data, tx);
        taken.insert(tx.id);
        batch.append(std::move(tx));
    }

    StatementOutcome& outcome = prepared.outcome;
    outcome.imported = int(batch.size());
    outcome.skipped = int(rows.size()) - outcome.imported;
    QString wallet = QStringLiteral("no wallet");
    if (account) {
        for (const Account& a : data.accounts) {
            if (a.id == *account) {
                wallet = a.name;
                break;
            }
        }
    }
    outcome.summary = statementSummary(outcome.imported, outcome.skipped, wallet);
    prepared.addedBytes = batch.isEmpty() ? 0 : DataFile::listedBytes(batch);
    return prepared;
}

StatementOutcome commitStatement(AppStore& store, PreparedStatement prepared)
{
    StatementOutcome outcome = committed(store, std::move(prepared));
    if (outcome.refused)
        outcome.summary = outcome.refused->description();
    return outcome;
}

StatementOutcome commitStatement(AppStore& store, PreparedStatement prepared, quint64 revision,
                                 const QList<ImportRow>& rows, const std::optional<QUuid>& account)
{
    return commitStatement(store, madeAgainIfMoved(store, std::move(prepared), revision, [&](const AppData& now) {
                               return prepareStatement(now, rows, account);
                           }));
}

StatementOutcome commitStatement(AppStore& store, const QList<ImportRow>& rows, const std::optional<QUuid>& account)
{
    return commitStatement(store, prepareStatement(store.data(), rows, account));
}

QString statementSummary(int imported, int skipped, const QString& walletName)
{
    QString text = QStringLiteral("Imported %1 transaction%2 into %3.").arg(imported).arg(plural(imported), walletName);
    if (skipped >= 1)
        text += QStringLiteral(" Skipped %1.").arg(skipped);
    return text;
}

AssistantOutcome commitAssistant(AppStore& store, const QList<Budget>& budgets, const QList<Transaction>& transactions)
{
    AssistantOutcome outcome;
    QList<Budget> capped = budgets;
    for (Budget& budget : capped)
        importedfields::capFields(budget);

    // The budgets change no rule, so the transactions are made ready against the document as it is.
    const QSet<QUuid> stored = storedIds(store.data());
    QSet<QUuid> taken;
    QList<Transaction> batch;
    batch.reserve(transactions.size());
    for (Transaction tx : transactions) {
        if (!isImportableAmount(tx.amount) || stored.contains(tx.id) || taken.contains(tx.id))
            continue;
        importedfields::capFields(tx);
        applyRules(store.data(), tx);
        taken.insert(tx.id);
        batch.append(std::move(tx));
    }
    if (!capped.isEmpty() || !batch.isEmpty()) {
        const qint64 added = DataFile::listedBytes(capped) + DataFile::listedBytes(batch);
        if (Status room = store.makeRoomFor(added); !room) {
            outcome.refused = room.error();
            outcome.summary = room.error().description();
            return outcome;
        }
    }

    outcome.budgets = int(capped.size());
    if (!capped.isEmpty())
        store.edit(DocumentChange::Budgets, [&](AppData& d) { d.budgets.append(capped); });
    outcome.transactions = int(batch.size());
    // Added together they land where one add after another would put them; the round-up then goes
    // to the goal for each expense, as it does for a hand-added one.
    if (!batch.isEmpty()) {
        store.addTransactions(batch);
        for (const Transaction& tx : std::as_const(batch))
            store.rules().applyRoundUp(tx);
    }
    outcome.summary = assistantSummary(outcome.budgets, outcome.transactions);
    return outcome;
}

QString assistantSummary(int budgets, int transactions)
{
    QString text = QStringLiteral("Added %1 budget%2").arg(budgets).arg(plural(budgets));
    if (transactions > 0)
        text += QStringLiteral(" and %1 transaction%2").arg(transactions).arg(plural(transactions));
    return text + QLatin1Char('.');
}

PreparedIngest prepareIngest(const AppData& data, QList<Transaction> incoming, int unreadableRows)
{
    return *prepareIngest(data, std::move(incoming), unreadableRows, {});
}

std::optional<PreparedIngest> prepareIngest(const AppData& data, QList<Transaction> incoming, int unreadableRows,
                                            const CancelCheck& cancelled)
{
    PreparedIngest prepared;
    IngestOutcome& outcome = prepared.outcome;
    outcome.unreadableRows = unreadableRows;
    const QString base = data.settings.baseCurrency;
    for (qsizetype i = 0; i < incoming.size(); ++i) {
        if (askedToStop(cancelled, i))
            return std::nullopt;
        Transaction& tx = incoming[i];
        importedfields::capFields(tx);
        tx.currency = base;
        if (applyRules(data, tx))
            ++outcome.ruleHits;
    }

    // The longest step of a large import: each row against the stored ones of its day.
    const QList<bool> flags = Search::duplicateFlags(data, incoming, cancelled);
    if (flags.size() < incoming.size())
        return std::nullopt; // cancelled before it met every row
    TransactionList& kept = prepared.rows;
    kept.reserve(incoming.size());
    for (qsizetype i = 0; i < incoming.size(); ++i) {
        if (!flags.value(i, false))
            kept.append(incoming.at(i));
    }
    outcome.imported = int(kept.size());
    outcome.skipped = int(incoming.size() - kept.size());
    prepared.addedBytes = DataFile::listedBytes(kept);
    return prepared;
}

IngestOutcome commitIngest(AppStore& store, PreparedIngest prepared)
{
    return committed(store, std::move(prepared)); // one change naming the new ids, one save
}

IngestOutcome commitIngest(AppStore& store, PreparedIngest prepared, quint64 revision, CSV::RowsRead asRead)
{
    prepared = madeAgainIfMoved(store, std::move(prepared), revision, [&](const AppData& now) {
        return prepareIngest(now, std::exchange(asRead.transactions, {}), asRead.skippedRows);
    });
    // The rows as read are not needed any more: freeing them here would hold the window.
    if (!asRead.transactions.isEmpty())
        store.saves().discardTransactions({std::move(asRead.transactions)});
    return commitIngest(store, std::move(prepared));
}

IngestOutcome ingest(AppStore& store, QList<Transaction> incoming, int unreadableRows)
{
    return commitIngest(store, prepareIngest(store.data(), std::move(incoming), unreadableRows));
}

QString ingestSummary(const IngestOutcome& outcome, const QString& source, bool anyAIKey)
{
    if (outcome.refused)
        return outcome.refused->description();
    QString text = QStringLiteral("Imported %1 transactions from %2.").arg(outcome.imported).arg(source);
    if (outcome.unreadableRows == 1)
        text += QStringLiteral(" 1 row could not be read and was skipped.");
    else if (outcome.unreadableRows > 1)
        text += QStringLiteral(" %1 rows could not be read and were skipped.").arg(outcome.unreadableRows);
    if (outcome.skipped >= 1)
        text += QStringLiteral(" Skipped %1 likely duplicate%2.").arg(outcome.skipped).arg(plural(outcome.skipped));
    if (outcome.ruleHits >= 1)
        text += QStringLiteral(" %1 auto-categorized by rules.").arg(outcome.ruleHits);
    if (anyAIKey)
        text += QStringLiteral(" Use \u201CAI Categorize\u201D to label the rest.");
    return text;
}

} // namespace kv::importpipeline
