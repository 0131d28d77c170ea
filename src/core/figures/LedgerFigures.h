#pragma once

#include "core/figures/FiguresRebuilder.h"
#include "core/figures/LedgerBalances.h"
#include "core/figures/LedgerBudgets.h"
#include "core/figures/LedgerMonths.h"
#include "core/figures/LedgerPeriodFigures.h"
#include "core/figures/SubscriptionGroups.h"
#include "core/finance/Anomalies.h"
#include "core/finance/Balances.h"
#include "core/finance/DashboardFigures.h"
#include "core/finance/PeriodFigures.h"
#include "core/finance/PlanningFigures.h"
#include "core/finance/ReportFigures.h"
#include "core/finance/WalletFigures.h"
#include "core/store/DocumentChange.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <utility>
#include <vector>

namespace kv {

class AppStore;

// The income, spending and category figures that several screens share, kept per local month for
// one store and brought up to date from the store's change sets: a change recomputes only the
// months its transactions were or are in, once, however many screens then read the figures.
//
// Each figure equals the one of the pure functions in PeriodFigures and ReportFigures over the
// store's document: month figures to the last bit (the same amounts added in the same order),
// figures over several months to the cent (the months' sums are added up). Where the list is not
// newest first the pure functions answer.
//
// This owner follows the store and says when the kept figures may answer; LedgerMonths keeps the
// month sums, LedgerPeriodFigures, LedgerBalances and LedgerBudgets read figures from them.
//
// Whatever owns the store makes one beside it, and it must not outlive the store; the screens get
// that one handed to them, so every page reads the same kept months.
class LedgerFigures : public QObject
{
    Q_OBJECT

public:
    explicit LedgerFigures(const AppStore& store, QObject* parent = nullptr);
    ~LedgerFigures() override;

    Totals totals(const QDateTime& from, const QDateTime& to);
    Totals totalsInMonthOf(const QDateTime& date);
    QList<CategoryTotal> spendByCategory(const QDateTime& from, const QDateTime& to);
    QList<CategoryTotal> spendByCategoryInMonthOf(const QDateTime& date);
    QList<MonthlyHistoryEntry> monthlyHistory(int months, const QDateTime& now);
    double avgMonthlyIncome(const QDateTime& now);
    double avgMonthlyExpenses(const QDateTime& now);
    QList<HistoryEntry> history(const QDateTime& from, CalendarUnit unit, const QDateTime& now);
    QList<CategorySeries> categorySeries(const QDateTime& from, CalendarUnit unit, int topN, const QDateTime& now);
    reports::YearOverYear yearOverYear(const QDateTime& now);
    reports::ReportContentFigures reportContentFigures(reports::ReportRange range, const QDateTime& now);
    QList<reports::DetectedSub> detectSubscriptions();
    // Balances::currentBalances, Balances::netWorthHistory, WalletFigures::overview and
    // DashboardFigures::overview, to the cent.
    QList<double> currentBalances();
    QList<NetWorthPoint> netWorthHistory(int months, const QDateTime& now);
    WalletsOverview walletsOverview(const QDateTime& now);
    DashboardOverview dashboardOverview(const QDateTime& now);
    // PeriodFigures::spent and planning::budgetLines, the same figures to the last bit.
    double spent(const QString& category, const QString& subcategory, const QDateTime& inMonthOf);
    QList<planning::BudgetLine> budgetLines(const QDateTime& now);
    // Anomalies::anomalies, the same figures: its passes over months read only those months.
    QList<Anomaly> anomalies(const QDateTime& now);

    // Runs `read` so that the pure functions' passes over a window of time read only that window's
    // stretch of the store's list, when the list is newest first (the same figures, sooner).
    template <typename Read>
    auto windowed(Read&& read)
    {
        if (!newestFirst())
            return read();
        const finance_detail::NewestFirstScope newestFirst(transactions());
        return read();
    }

    // How many months were summed from their transactions since this owner was made (for tests:
    // a change must not recompute every month).
    int monthsComputed() const { return m_monthsComputedBefore + m_months.computed(); }

    // A change naming more transactions than this (a whole ledger deleted, brought back or
    // imported) is not followed id by id: the figures are summed anew on a worker, and a read
    // before they are in works them out from the document, summing nothing the worker sums.
    static constexpr qsizetype kFollowedIds = 2048;
    // A change that leaves more months than this to be summed again (edits spread over years: another
    // device's save, rules applied to every transaction) has them summed anew on a worker, as a
    // larger one: summed when next read, they were a pass over most of the ledger on the GUI thread.
    static constexpr qsizetype kMonthsSummedHere = 6;
    // Test seam: follows changes of up to `ids` transactions (kFollowedIds when negative).
    static void setFollowedIdsForTesting(qsizetype ids);
    // A rebuild on a worker is under way.
    bool isRebuilding() const;
    // Sums every month and groups the subscriptions on a worker, unless the months are summed or
    // being summed already: the window answers meanwhile, and the pages read them at once after.
    // rebuildEnded() follows.
    void sumInBackground();

signals:
    // A rebuild on a worker stopped: its figures are in, or it failed or was let go (the figures
    // are then worked out from the document when read). From the event loop or from a change.
    void rebuildEnded();

private:
    const TransactionList& transactions() const;
    void onDocumentChanged(const DocumentChange& change);
    // Takes in every change the store announced that this owner has not seen yet.
    bool catchUp();
    void apply(const DocumentChange& change);
    void forgetEverything();
    // Lets go of what is kept and sums the document anew on a worker, grouping the subscriptions
    // too when asked.
    void rebuildInBackground(bool withSubscriptions);
    void onRebuilt(const std::shared_ptr<FiguresRebuilder::Rebuilt>& result);
    void take(const std::shared_ptr<FiguresRebuilder::Rebuilt>& result);
    // Drops a rebuild under way, if any, and says so.
    void stopRebuild();
    // The base currency, rates and wallets the months are summed with: those of the document now.
    void noteSummedWith(const AppData& data);
    // Whether the cached figures may answer: the list is newest first, every change is in and no
    // rebuild is summing them on a worker.
    bool usable();
    // Whether the store's list is newest first with every change in, so a pass may read only its window.
    bool newestFirst();
    LedgerPeriodFigures periods();
    LedgerBalances balances() const;

    const AppStore& m_store;
    quint64 m_revision = 0;
    QString m_base; // the base currency and rates the months were summed with
    QMap<QString, double> m_rates;
    std::vector<std::pair<QUuid, QString>> m_wallets; // the wallets' ids and currencies the months used
    LedgerMonths m_months;
    SubscriptionGroups m_subscriptions;
    FiguresRebuilder* m_rebuilder;
    int m_monthsComputedBefore = 0; // by months let go
    bool m_rebuildingSubscriptions = false;
};

} // namespace kv
