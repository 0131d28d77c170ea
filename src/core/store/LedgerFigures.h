#pragma once

#include "core/finance/Anomalies.h"
#include "core/finance/Balances.h"
#include "core/finance/DashboardFigures.h"
#include "core/finance/PeriodFigures.h"
#include "core/finance/ReportFigures.h"
#include "core/finance/WalletFigures.h"
#include "core/store/DocumentChange.h"
#include "core/store/SubscriptionGroups.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <map>
#include <memory>
#include <unordered_map>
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
class LedgerFigures : public QObject
{
    Q_OBJECT

public:
    // The one owner of `store`'s figures, made on first use and kept as long as the store.
    static LedgerFigures& of(AppStore& store);

    explicit LedgerFigures(AppStore& store);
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
    // Anomalies::anomalies, the same figures: its passes over months read only those months.
    QList<Anomaly> anomalies(const QDateTime& now);

    // Runs `read` so that the pure functions' passes over a window of time read only that window's
    // stretch of the store's list, when the list is newest first (the same figures, sooner).
    template <typename Read>
    auto windowed(Read&& read)
    {
        if (!usable())
            return read();
        const finance_detail::NewestFirstScope newestFirst(transactions());
        return read();
    }

    // How many months were summed from their transactions since this owner was made (for tests:
    // a change must not recompute every month).
    int monthsComputed() const { return m_monthsComputed; }

private:
    struct Month;
    struct Piece;

    const QList<Transaction>& transactions() const;
    void onDocumentChanged(const DocumentChange& change);
    // Takes in every change the store announced that this owner has not seen yet.
    bool catchUp();
    void apply(const DocumentChange& change);
    // Moves the changed transactions to the months they are in now.
    bool placeInMonths(const QSet<QUuid>& gone, const QList<const Transaction*>& arrived);
    void forgetEverything();
    void indexAll();
    const Month& month(qint64 startMs);
    // The month start (ms) of a transaction dated `t`.
    qint64 monthOf(qint64 t);
    // Index range [first, last) of the transactions dated in [a, b) in the newest-first list.
    std::pair<qsizetype, qsizetype> rangeOf(qint64 a, qint64 b) const;
    qint64 monthEnd(qint64 startMs);
    // [a, b) as whole months and the parts before and after them.
    std::vector<Piece> piecesOf(qint64 a, qint64 b);
    // Whether the cached figures may answer: the list is newest first and every change is in.
    bool usable();
    void forgetMonths();
    void markDirty(qint64 start);
    // Every month with transactions summed; false where the ids repeat (the pure functions answer).
    bool allMonths();

    AppStore& m_store;
    quint64 m_revision = 0;
    bool m_indexed = false; // m_monthOfId holds every transaction
    QString m_base;         // the base currency and rates the months were summed with
    QMap<QString, double> m_rates;
    std::vector<std::pair<QUuid, QString>> m_wallets; // the wallets' ids and currencies the months used
    std::unordered_map<QUuid, qint64, finance_detail::UuidHash> m_monthOfId;
    SubscriptionGroups m_subscriptions;
    std::map<qint64, std::unique_ptr<Month>> m_months;
    std::vector<std::pair<qint64, qint64>> m_monthBounds; // [start, end) of months met, for monthOf
    int m_monthsComputed = 0;
};

} // namespace kv
