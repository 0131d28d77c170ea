#pragma once

#include "core/finance/Balances.h"
#include "core/finance/BudgetFigures.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/AppData.h"
#include "core/model/Clock.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

// This month's four tiles: income, spending, net cash flow and the savings-rate text.
struct MonthTileFigures
{
    double income = 0;
    double expenses = 0;
    double net = 0;
    QString savingsRate; // "12%", "-50%", or "—" without income

    bool operator==(const MonthTileFigures&) const = default;
};

// The net-worth card: shown only with an active wallet or a holding.
struct HeroFigures
{
    bool shown = false;
    double netWorth = 0;
    double assets = 0;
    double liabilities = 0;
    double safeToSpend = 0;
    QList<NetWorthPoint> history; // six months, oldest first
    bool hasChange = false;       // at least two history points
    double change = 0;            // last minus first
    bool hasSparkline = false;    // some history value is not 0

    bool operator==(const HeroFigures&) const = default;
};

struct ProjectionFigures
{
    double avgIncome = 0;
    double avgSpend = 0;
    double net = 0;
    double perYear = 0;

    bool operator==(const ProjectionFigures&) const = default;
};

// The figures of the top row, the income card and the projection, which all read every
// transaction, from shared passes; each equals what its own function gives.
struct DashboardOverview
{
    HeroFigures hero;
    MonthTileFigures tiles;
    QList<MonthlyHistoryEntry> history; // DashboardFigures::kHistoryMonths months, oldest first
    ProjectionFigures projection;
    QList<BudgetStatusEntry> budgets; // BudgetFigures::budgetStatus
    QList<double> budgetLimits;       // BudgetFigures::effectiveLimits, by index in data.budgets

    bool operator==(const DashboardOverview&) const = default;
};

struct WishProgress
{
    WishlistItem item;
    double progress = 0; // 0 … 1

    bool operator==(const WishProgress&) const = default;
};

// How full a budget is, by the ratio of spent to its effective limit.
enum class BudgetLevel
{
    Comfortable, // below 0.75
    Close,       // 0.75 up to 1
    Over,        // 1 and above
};

// Which picture the compact transaction row shows.
enum class RowPicture
{
    Image,
    Logo,
    Badge,
};

// The dashboard's own figures and texts; everything else it shows comes from the other finance
// classes unchanged.
class DashboardFigures
{
public:
    DashboardFigures() = delete;

    static constexpr int kHistoryMonths = 6;
    static constexpr int kSpendingBars = 8;
    static constexpr int kBudgetRows = 6;
    static constexpr int kWishRows = 5;
    static constexpr int kRecentRows = 8;

    // "Good morning" (0–11), "Good afternoon" (12–17) or "Good evening" (18–23), then ", " and the
    // name exactly as stored when it is not empty, then a space and the part of day's emoji.
    static QString greeting(int hour, const QString& userName);
    static QString greeting(const QDateTime& now, const QString& userName);

    // The percentage of income kept, cut toward zero, or "—" without income. Out-of-range and NaN
    // percentages are clamped (NaN counts as 0).
    static QString savingsRateText(double income, double expenses);
    static MonthTileFigures monthTiles(const AppData& data, const QDateTime& now = Clock::now());

    static HeroFigures hero(const AppData& data, const QDateTime& now = Clock::now());
    static ProjectionFigures projection(const AppData& data, const QDateTime& now = Clock::now());
    // hero(), monthTiles(), PeriodFigures::monthlyHistory(kHistoryMonths), projection() and the
    // budgets' status and effective limits at once.
    static DashboardOverview overview(const AppData& data, const QDateTime& now = Clock::now());
    // The same from figures worked out elsewhere: PeriodFigures::monthlyHistory over
    // kHistoryMonths, Balances::currentBalances and Balances::netWorthHistory over kHistoryMonths.
    static DashboardOverview overview(const AppData& data, const QDateTime& now, QList<MonthlyHistoryEntry> history,
                                      QList<double> balances, QList<NetWorthPoint> netWorth);

    // saved ÷ price, at most 1; 0 for a price of 0 or less (and for NaN).
    static double wishProgress(const WishlistItem& item);
    // The kWishRows items of highest progress; equal progress keeps the stored order.
    static QList<WishProgress> topWishes(const QList<WishlistItem>& wishlist);
    static QString priorityEmoji(WishPriority priority);

    // max(32 × bars shown, 160) points, at most kSpendingBars bars.
    static int spendingChartHeight(int categories);

    // spent ÷ limit, or 0 for a limit of 0 or less.
    static double budgetRatio(double spent, double limit);
    static BudgetLevel budgetLevel(double ratio);

    // The first kRecentRows transactions in stored order.
    static QList<Transaction> recent(const AppData& data);
    // Whether the entry at `index` of `shown` is followed by a divider: every entry whose id is
    // not that of the last one shown.
    static bool dividerAfter(const QList<Transaction>& shown, int index);

    static RowPicture rowPicture(const Transaction& tx, bool merchantHasLogo);
    // The date alone, or "payee · date", the date in the locale's abbreviated style.
    static QString rowSubtitle(const Transaction& tx);
    static QString rowTitle(const Transaction& tx);

    // What "Add Transaction" hands the editor: a new id, `now`, payee "", category "Other", amount 0,
    // the base currency, an expense, and every other field empty.
    static Transaction newTransaction(const AppData& data, const QDateTime& now = Clock::now());
};

} // namespace kv
