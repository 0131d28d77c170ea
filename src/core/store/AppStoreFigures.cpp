// The store's figures and record logic: thin members over the pure functions of the finance layer,
// so screens ask the store and the numbers are computed in one place.
#include "core/store/AppStore.h"

#include "core/finance/Snapshot.h"
#include "core/model/Clock.h"

namespace kv {

// ---------------------------------------------------------------- categories and rules

QStringList AppStore::expenseCategories() const
{
    // Each member here hands m_data to a finance-layer function. The members that write first ask
    // mayChange() and announce only when that function reports a change.
    return CategoryLogic::expenseCategories(m_data);
}

QStringList AppStore::incomeCategories() const
{
    return CategoryLogic::incomeCategories(m_data);
}

void AppStore::addSubcategory(const QString& name, const QString& category)
{
    // The Settings part is announced only when mayChange() allows the write and CategoryLogic
    // reports that it added something; otherwise nothing is announced or saved.
    if (mayChange() && CategoryLogic::addSubcategory(m_data, name, category))
        changed(DocumentChange::of(DocumentChange::Settings));
}

std::optional<RuleMatch> AppStore::applyRules(const QString& payee, const QString& note) const
{
    return CategoryLogic::applyRules(m_data, payee, note);
}

bool AppStore::applyRulesToTransaction(Transaction& tx) const
{
    // This works on the caller's transaction, not on the document, so nothing is announced; the
    // caller decides what to do with the changed copy.
    return CategoryLogic::applyRulesToTransaction(m_data, tx);
}

int AppStore::applyRulesToAll()
{
    if (!mayChange())
        return 0;
    // The ids of the changed rows are not collected, so the whole Transactions part is announced.
    // The count is returned as reported.
    const int changedCount = CategoryLogic::applyRulesToAll(m_data);
    if (changedCount > 0)
        changed(DocumentChange::of(DocumentChange::Transactions));
    return changedCount;
}

// ---------------------------------------------------------------- round-up and recurring

void AppStore::applyRoundUp(const Transaction& tx)
{
    // A round-up is announced as a change to goals only.
    if (mayChange() && RecurringPosting::applyRoundUp(m_data, tx))
        changed(DocumentChange::of(DocumentChange::Goals));
}

int AppStore::processRecurring()
{
    // Refused while changes are not allowed: 0 postings, nothing touched.
    if (!mayChange())
        return 0;
    // The postings are appended and the list sorted stably: in a list that was in order every
    // stored transaction keeps its place relative to the others, so walking the ids as they were
    // beside the list as it is finds the new ones.
    QList<QUuid> before;
    // The ids are captured only when the list is in order, because the stable-sort argument above
    // holds only then.
    const bool trackable = transactionsInOrder();
    if (trackable) {
        before.reserve(m_data.transactions.size());
        for (const Transaction& tx : std::as_const(m_data.transactions))
            before.append(tx.id);
    }
    // A run that only moves next dates on (their postings were already there) is a change too.
    const RecurringRun run = RecurringPosting::processRecurring(m_data, Clock::now());
    // A run that changed nothing announces nothing.
    if (!run.changed)
        return run.posted;
    // Only next dates moved, so the Recurring part alone is announced.
    if (run.posted == 0) {
        changed(DocumentChange::of(DocumentChange::Recurring));
        return 0;
    }
    DocumentChange change = DocumentChange::of(DocumentChange::Recurring);
    if (trackable) {
        QSet<QUuid> added;
        // Walks the old ids and the new list together. For example, old [A, B, C] and new [A, N,
        // B, C]: A matches, N differs from B and is added, then B and C match, giving {N}.
        qsizetype i = 0;
        for (const Transaction& tx : std::as_const(m_data.transactions)) {
            if (i < before.size() && before.at(i) == tx.id)
                ++i;
            else
                added.insert(tx.id);
        }
        change.merge(DocumentChange::transactions(std::move(added), {}, {}));
    } else {
        // Without the in-order snapshot the new rows cannot be told apart, so the whole
        // Transactions part is announced.
        change.merge(DocumentChange::of(DocumentChange::Transactions));
    }
    changed(change);
    // The run leaves the list sorted, so it is marked in order for later calls.
    m_txInOrder = true;
    return run.posted;
}

QDateTime AppStore::advance(const QDateTime& date, RecurFrequency frequency)
{
    return RecurringPosting::advance(date, frequency);
}

double AppStore::monthlyEquivalent(const RecurringRule& rule) const
{
    return RecurringPosting::monthlyEquivalent(m_data, rule);
}

AppStore::RecurringSummary AppStore::recurringSummary() const
{
    return RecurringPosting::recurringSummary(m_data, Clock::now());
}

// ---------------------------------------------------------------- duplicates, search, suggestions

QList<bool> AppStore::duplicateFlags(const QList<Transaction>& candidates) const
{
    return Search::duplicateFlags(m_data, candidates);
}

QList<AppStore::SearchHit> AppStore::search(const QString& query) const
{
    return Search::search(m_data, query);
}

QList<Contact> AppStore::contactSuggestions(const QString& query, int limit) const
{
    return Search::contactSuggestions(m_data, query, limit);
}

QStringList AppStore::knownMerchants() const
{
    return Search::knownMerchants(m_data);
}

// ---------------------------------------------------------------- balances and net worth

std::optional<Account> AppStore::account(const std::optional<QUuid>& id) const
{
    return Balances::account(m_data, id);
}

QList<Account> AppStore::activeAccounts() const
{
    return Balances::activeAccounts(m_data);
}

double AppStore::balance(const Account& account, const QDateTime& asOf) const
{
    return Balances::balance(m_data, account, asOf);
}

double AppStore::currentBalance(const Account& account) const
{
    // Measured at the far future, so every transaction counts whatever its date.
    return Balances::balance(m_data, account, Balances::distantFuture());
}

QList<double> AppStore::currentBalances() const
{
    return Balances::currentBalances(m_data);
}

double AppStore::netWorth() const
{
    return Balances::netWorth(m_data);
}

double AppStore::totalAssets() const
{
    return Balances::totalAssets(m_data);
}

double AppStore::totalLiabilities() const
{
    return Balances::totalLiabilities(m_data);
}

QList<NetWorthPoint> AppStore::netWorthHistory(int months) const
{
    // Clock::now() is the reference time for the history window. The other dated figures below use
    // it the same way.
    return Balances::netWorthHistory(m_data, months, Clock::now());
}

double AppStore::debtIOweTotal() const
{
    return Balances::debtIOweTotal(m_data);
}

double AppStore::debtOwedToMeTotal() const
{
    return Balances::debtOwedToMeTotal(m_data);
}

double AppStore::holdingsValue() const
{
    return Balances::holdingsValue(m_data);
}

double AppStore::holdingsCost() const
{
    return Balances::holdingsCost(m_data);
}

AppStore::AccountSummary AppStore::accountSummary() const
{
    return WalletSummary::accountSummary(m_data);
}

// ---------------------------------------------------------------- period totals and series

QList<Transaction> AppStore::transactionsInMonthOf(const QDateTime& date) const
{
    return PeriodFigures::transactionsInMonthOf(m_data, date);
}

QList<Transaction> AppStore::transactionsOnDay(const QDateTime& date) const
{
    return PeriodFigures::transactionsOnDay(m_data, date);
}

Totals AppStore::totals(const QDateTime& from, const QDateTime& to) const
{
    return PeriodFigures::totals(m_data, from, to);
}

Totals AppStore::totalsInMonthOf(const QDateTime& date) const
{
    return PeriodFigures::totalsInMonthOf(m_data, date);
}

QList<CategoryTotal> AppStore::spendByCategory(const QDateTime& from, const QDateTime& to) const
{
    return PeriodFigures::spendByCategory(m_data, from, to);
}

QList<CategoryTotal> AppStore::spendByCategoryInMonthOf(const QDateTime& date) const
{
    return PeriodFigures::spendByCategoryInMonthOf(m_data, date);
}

double AppStore::spent(const QString& category, const QString& subcategory, const QDateTime& inMonthOf) const
{
    return PeriodFigures::spent(m_data, category, subcategory, inMonthOf);
}

QList<MonthlyHistoryEntry> AppStore::monthlyHistory(int months) const
{
    return PeriodFigures::monthlyHistory(m_data, months, Clock::now());
}

double AppStore::avgMonthlyIncome() const
{
    return PeriodFigures::avgMonthlyIncome(m_data, Clock::now());
}

double AppStore::avgMonthlyExpenses() const
{
    return PeriodFigures::avgMonthlyExpenses(m_data, Clock::now());
}

QList<HistoryEntry> AppStore::history(const QDateTime& from, CalendarUnit unit) const
{
    return PeriodFigures::history(m_data, from, unit, Clock::now());
}

QList<CategorySeries> AppStore::categorySeries(const QDateTime& from, CalendarUnit unit, int topN) const
{
    return PeriodFigures::categorySeries(m_data, from, unit, topN, Clock::now());
}

// ---------------------------------------------------------------- budgets, anomalies, snapshot

QList<AppStore::BudgetStatusEntry> AppStore::budgetStatus(const QDateTime& inMonthOf) const
{
    return BudgetFigures::budgetStatus(m_data, inMonthOf);
}

double AppStore::effectiveLimit(const Budget& budget, const QDateTime& inMonthOf) const
{
    return BudgetFigures::effectiveLimit(m_data, budget, inMonthOf);
}

QList<double> AppStore::effectiveLimits(const QDateTime& inMonthOf) const
{
    return BudgetFigures::effectiveLimits(m_data, inMonthOf);
}

double AppStore::safeToSpend() const
{
    // The figure depends on Clock::now(), so it can differ between calls even when the document
    // does not change.
    return BudgetFigures::safeToSpend(m_data, Clock::now());
}

QList<AppStore::Anomaly> AppStore::anomalies() const
{
    return Anomalies::anomalies(m_data, Clock::now());
}

QString AppStore::financialContext() const
{
    // This text is what the automatic monthly report sends to the model.
    return Snapshot::financialContext(m_data, Clock::now());
}

} // namespace kv
