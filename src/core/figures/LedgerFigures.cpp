/*
 * Keeps per-month sums in step with one AppStore and sends each figure either to those sums or to
 * the pure functions over the document. Each store change reaches onDocumentChanged, and catchUp
 * compares revisions: a change that starts at the kept revision is applied id by id, and any gap
 * drops everything kept. Every read first asks usable(), which also drops sums made with another
 * base currency, other rates or another wallet list; when it says no, the pure function answers,
 * windowed when the list is newest first. Large changes and sumInBackground hand the months and
 * subscription groups to the FiguresRebuilder, and take() installs its result only if the store is
 * still at the revision it summed.
 */
#include "core/figures/LedgerFigures.h"

#include "core/finance/FinanceDetail.h"
#include "core/store/AppStore.h"
#include "core/store/TransactionOrder.h"

#include <QSet>

namespace kv {

using namespace finance_detail;

namespace {

// Below this many ids a change's transactions are looked up one by one; above, in one pass.
constexpr qsizetype kLookUpOneByOne = 16;

// Negative means no override. It is set only through setFollowedIdsForTesting and is shared by
// every LedgerFigures in the process.
qsizetype g_followedIds = -1;

qsizetype followedIds()
{
    return g_followedIds < 0 ? LedgerFigures::kFollowedIds : g_followedIds;
}

} // namespace

// m_revision starts at the store's revision, so the empty months count as matching the document as
// it stands; they are summed on first read.
LedgerFigures::LedgerFigures(const AppStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_revision(store.revision())
    , m_rebuilder(new FiguresRebuilder(this))
{
    connect(&store, &AppStore::documentChanged, this, &LedgerFigures::onDocumentChanged);
    connect(m_rebuilder, &FiguresRebuilder::rebuilt, this, &LedgerFigures::onRebuilt);
}

void LedgerFigures::setFollowedIdsForTesting(qsizetype ids)
{
    g_followedIds = ids;
}

bool LedgerFigures::isRebuilding() const
{
    return m_rebuilder->isRunning();
}

LedgerFigures::~LedgerFigures() = default;

const TransactionList& LedgerFigures::transactions() const
{
    return m_store.data().transactions;
}

void LedgerFigures::onDocumentChanged(const DocumentChange&)
{
    catchUp();
}

bool LedgerFigures::catchUp()
{
    // No change since the last one taken: the kept figures already describe the document.
    if (m_store.revision() == m_revision)
        return true;
    const DocumentChange& last = m_store.lastChange();
    // Changes written but not announced yet (inside a batch) are not described: answer from the
    // document itself until they are.
    if (last.toRevision() != m_store.revision())
        return false;
    // Only a change starting exactly where this owner stopped can be laid over the kept sums. If
    // changes were missed (kept revision 5, last change 6→7), everything is forgotten and summed
    // again when next read.
    if (last.fromRevision() == m_revision)
        apply(last);
    else
        forgetEverything();
    m_revision = last.toRevision();
    return true;
}

bool LedgerFigures::newestFirst()
{
    // catchUp runs first, so the list order is asked about only once every announced change is in;
    // while a batch is open this is false and the pure functions read the whole list.
    return catchUp() && m_store.transactionsInOrder();
}

bool LedgerFigures::usable()
{
    if (!newestFirst())
        return false;
    // The months are being summed on a worker: summed here too, for a page that redraws after
    // the change, they were a pass over the whole ledger on the GUI thread, and the worker's sums
    // and subscription groups were then thrown away. The document answers until they are in.
    if (isRebuilding())
        return false;
    const AppData& data = m_store.data();
    // Month sums are in the base currency at these rates. When either differs, every month is
    // marked to be summed again (the months met are kept) and the subscription groups are dropped.
    if (data.settings.baseCurrency != m_base || data.fxRates != m_rates) {
        m_months.forgetSums();
        m_subscriptions.clear();
        m_base = data.settings.baseCurrency;
        m_rates = data.fxRates;
    }
    // The months' wallet sums are by index and in each wallet's currency.
    bool sameWallets = size_t(data.accounts.size()) == m_wallets.size();
    // Compared index by index, id and currency: a wallet added, removed, reordered or given
    // another currency makes every month's per-wallet moves stale.
    for (qsizetype i = 0; sameWallets && i < data.accounts.size(); ++i) {
        sameWallets = data.accounts.at(i).id == m_wallets[size_t(i)].first &&
                      data.accounts.at(i).currency == m_wallets[size_t(i)].second;
    }
    if (!sameWallets) {
        m_months.forgetSums();
        noteSummedWith(data);
    }
    return true;
}

void LedgerFigures::noteSummedWith(const AppData& data)
{
    m_base = data.settings.baseCurrency;
    m_rates = data.fxRates;
    m_wallets.clear();
    for (const Account& a : data.accounts)
        m_wallets.emplace_back(a.id, a.currency);
}

void LedgerFigures::stopRebuild()
{
    // rebuildEnded is emitted only when a worker was actually running, so nothing hears of a
    // rebuild that never began.
    if (!m_rebuilder->isRunning())
        return;
    m_rebuilder->cancel();
    emit rebuildEnded();
}

void LedgerFigures::sumInBackground()
{
    // Nothing to do when the months are indexed already or a worker holds them.
    if (isRebuilding() || m_months.indexed())
        return;
    catchUp();
    rebuildInBackground(true);
}

void LedgerFigures::forgetEverything()
{
    stopRebuild();
    m_months.forgetEverything();
    m_subscriptions.clear();
}

void LedgerFigures::rebuildInBackground(bool withSubscriptions)
{
    // The months handed away still count toward monthsComputed. std::exchange leaves m_months and
    // m_subscriptions empty until take(); meanwhile isRebuilding keeps usable() false, so the
    // document answers.
    m_monthsComputedBefore += m_months.computed();
    m_rebuildingSubscriptions = withSubscriptions;
    m_rebuilder->start(m_store.data(), m_store.revision(), withSubscriptions, std::exchange(m_months, {}),
                       std::exchange(m_subscriptions, {}));
}

void LedgerFigures::onRebuilt(const std::shared_ptr<FiguresRebuilder::Rebuilt>& result)
{
    take(result);
    // take() may have started another pass, in which case the end is announced only when that one
    // comes back.
    if (!isRebuilding())
        emit rebuildEnded();
}

void LedgerFigures::take(const std::shared_ptr<FiguresRebuilder::Rebuilt>& result)
{
    if (!result || m_months.indexed() || !catchUp() || !m_store.transactionsInOrder())
        return; // failed, a read summed the document meanwhile, or the months cannot be used
    if (result->revision != m_store.revision()) {
        // The document moved on while the worker summed it: once more, as it is now.
        rebuildInBackground(m_rebuildingSubscriptions);
        return;
    }
    // The worker's months and groups replace the empty ones. Noting the document's base currency,
    // rates and wallets keeps usable() from dropping the fresh sums on the next read.
    m_months = std::move(result->months);
    if (result->subscriptions)
        m_subscriptions = std::move(*result->subscriptions);
    noteSummedWith(m_store.data());
}

void LedgerFigures::apply(const DocumentChange& change)
{
    if (!change.touches(DocumentChange::Transactions))
        return; // rates and base currency are compared when next read
    // The change cannot name its transactions: both the sums and the index of which month each
    // transaction is in are dropped.
    if (!change.transactionsExact()) {
        forgetEverything();
        return;
    }
    // With neither the month index nor the groups built there is nothing to follow id by id.
    // Existing sums are only marked stale, and the months are summed when read.
    if (!m_months.indexed() && !m_subscriptions.isBuilt()) {
        m_months.forgetSums();
        return;
    }
    // A whole ledger deleted or brought back: looking each id up in the months and the groups
    // would hold the window up far longer than summing the document anew on a worker.
    const qsizetype named =
        change.addedTransactions().size() + change.removedTransactions().size() + change.changedTransactions().size();
    // With the default 2048, a change naming 1000 added and 1500 removed ids (2500) goes to a
    // worker. An id in two sets counts twice.
    if (named > followedIds()) {
        rebuildInBackground(m_subscriptions.isBuilt());
        return;
    }

    // Changed ids are in both sets: they leave the month they were in and enter the month they are
    // in now, so an edited date moves a transaction between months.
    QSet<QUuid> gone = change.removedTransactions();
    gone.unite(change.changedTransactions());
    QSet<QUuid> wanted = change.addedTransactions();
    wanted.unite(change.changedTransactions());
    QList<const Transaction*> arrived;
    const TransactionList& txs = transactions();
    // Ids not found in the list are skipped. The one-pass branch tests each transaction against
    // the set.
    if (wanted.size() <= kLookUpOneByOne) {
        // None of them sits above where the change began.
        const qsizetype from = change.transactionsKeptAbove();
        for (const QUuid& id : std::as_const(wanted)) {
            const qsizetype i = txorder::indexOf(txs, id, from);
            if (i >= 0)
                arrived.append(&txs.at(i));
        }
    } else {
        for (const Transaction& tx : txs) {
            if (wanted.contains(tx.id))
                arrived.append(&tx);
        }
    }
    m_months.apply(gone, arrived);
    // More than six stale months after this change (edits spread over seven months, say) are
    // summed on a worker. The groups are not updated here because that pass regroups them when
    // they are built.
    if (m_months.indexed() && m_months.dirtyCount() > kMonthsSummedHere) {
        rebuildInBackground(m_subscriptions.isBuilt());
        return;
    }
    if (m_subscriptions.isBuilt())
        m_subscriptions.apply(gone, arrived);
}

LedgerPeriodFigures LedgerFigures::periods()
{
    // The reader holds references to m_months and the document, so it is made per read and used at
    // once.
    return LedgerPeriodFigures(m_months, m_store.data());
}

LedgerBalances LedgerFigures::balances() const
{
    return LedgerBalances(m_months, m_store.data());
}

Totals LedgerFigures::totals(const QDateTime& from, const QDateTime& to)
{
    // The pattern of every read below: without usable kept months, the pure function answers over
    // the document, reading only its window when the list is newest first.
    if (!usable())
        return windowed([&] { return PeriodFigures::totals(m_store.data(), from, to); });
    return periods().totals(from, to);
}

Totals LedgerFigures::totalsInMonthOf(const QDateTime& date)
{
    if (!usable())
        return windowed([&] { return PeriodFigures::totalsInMonthOf(m_store.data(), date); });
    return periods().totalsInMonthOf(date);
}

QList<CategoryTotal> LedgerFigures::spendByCategory(const QDateTime& from, const QDateTime& to)
{
    if (!usable())
        return windowed([&] { return PeriodFigures::spendByCategory(m_store.data(), from, to); });
    return periods().spendByCategory(from, to);
}

QList<CategoryTotal> LedgerFigures::spendByCategoryInMonthOf(const QDateTime& date)
{
    // From this month's start to the next month's start, so the kept path reads it as one whole
    // month.
    return spendByCategory(monthStart(date, 0), monthStart(date, 1));
}

QList<MonthlyHistoryEntry> LedgerFigures::monthlyHistory(int months, const QDateTime& now)
{
    if (!usable())
        return windowed([&] { return PeriodFigures::monthlyHistory(m_store.data(), months, now); });
    return periods().monthlyHistory(months, now);
}

double LedgerFigures::avgMonthlyIncome(const QDateTime& now)
{
    // The last six months, including the current one, with meanOfPositive asked for income (true)
    // or expenses (false).
    return meanOfPositive(monthlyHistory(6, now), true);
}

double LedgerFigures::avgMonthlyExpenses(const QDateTime& now)
{
    return meanOfPositive(monthlyHistory(6, now), false);
}

QList<HistoryEntry> LedgerFigures::history(const QDateTime& from, CalendarUnit unit, const QDateTime& now)
{
    if (!usable())
        return windowed([&] { return PeriodFigures::history(m_store.data(), from, unit, now); });
    return periods().history(from, unit, now);
}

QList<CategorySeries> LedgerFigures::categorySeries(const QDateTime& from, CalendarUnit unit, int topN,
                                                    const QDateTime& now)
{
    if (!usable())
        return windowed([&] { return PeriodFigures::categorySeries(m_store.data(), from, unit, topN, now); });
    return periods().categorySeries(from, unit, topN, now);
}

reports::YearOverYear LedgerFigures::yearOverYear(const QDateTime& now)
{
    if (!usable())
        return windowed([&] { return reports::yearOverYear(m_store.data(), now); });
    return periods().yearOverYear(now);
}

reports::ReportContentFigures LedgerFigures::reportContentFigures(reports::ReportRange range, const QDateTime& now)
{
    if (!usable())
        return windowed([&] { return reports::reportContentFigures(m_store.data(), range, now); });
    return periods().reportContentFigures(range, now);
}

QList<reports::DetectedSub> LedgerFigures::detectSubscriptions()
{
    // The groups are built lazily on first use. If they still are not built after that, the pure
    // function answers.
    if (!usable())
        return reports::detectSubscriptions(m_store.data());
    if (!m_subscriptions.isBuilt())
        m_subscriptions.rebuild(m_store.data());
    if (!m_subscriptions.isBuilt())
        return reports::detectSubscriptions(m_store.data());
    return m_subscriptions.detected(m_store.data());
}

QList<double> LedgerFigures::currentBalances()
{
    const AppData& data = m_store.data();
    // Balances need every month summed. allMonths is false when ids repeat, and then the document
    // answers.
    if (!usable() || !m_months.allMonths(data))
        return Balances::currentBalances(data);
    return balances().currentBalances();
}

QList<NetWorthPoint> LedgerFigures::netWorthHistory(int months, const QDateTime& now)
{
    const AppData& data = m_store.data();
    if (!usable() || !m_months.allMonths(data))
        return Balances::netWorthHistory(data, months, now);
    return balances().netWorthHistory(months, now);
}

WalletsOverview LedgerFigures::walletsOverview(const QDateTime& now)
{
    const AppData& data = m_store.data();
    if (!usable() || !m_months.allMonths(data))
        return WalletFigures::overview(data, now);
    // The current balances are worked out once and passed both to the account summary and to the
    // overview.
    const LedgerBalances wallets = balances();
    const QList<double> current = wallets.currentBalances();
    return WalletFigures::overview(data, current, wallets.accountSummary(current),
                                   wallets.netWorthHistory(WalletFigures::kHistoryMonths, now));
}

DashboardOverview LedgerFigures::dashboardOverview(const QDateTime& now)
{
    const AppData& data = m_store.data();
    if (!usable() || !m_months.allMonths(data))
        return DashboardFigures::overview(data, now);
    // The budgets' passes over their months read only those months.
    const NewestFirstScope newestFirst(data.transactions);
    return DashboardFigures::overview(data, now, monthlyHistory(DashboardFigures::kHistoryMonths, now),
                                      currentBalances(), netWorthHistory(DashboardFigures::kHistoryMonths, now));
}

double LedgerFigures::spent(const QString& category, const QString& subcategory, const QDateTime& inMonthOf)
{
    if (!usable())
        return windowed([&] { return PeriodFigures::spent(m_store.data(), category, subcategory, inMonthOf); });
    return LedgerBudgets(m_months, m_store.data()).spent(category, subcategory, inMonthOf);
}

QList<planning::BudgetLine> LedgerFigures::budgetLines(const QDateTime& now)
{
    if (!usable())
        return windowed([&] { return planning::budgetLines(m_store.data(), now); });
    return LedgerBudgets(m_months, m_store.data()).budgetLines(now);
}

QList<Anomaly> LedgerFigures::anomalies(const QDateTime& now)
{
    const AppData& data = m_store.data();
    if (!usable())
        return Anomalies::anomalies(data, now);
    // The kept months are not read here; only the newest-first order shortens the pure function's
    // passes.
    const NewestFirstScope newestFirst(data.transactions);
    return Anomalies::anomalies(data, now);
}

} // namespace kv
