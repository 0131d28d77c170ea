/*
 * Computes the dashboard's figures. In the main path, overview takes one monthly history and draws
 * the month tiles, the projection and the current month's totals from it. heroOf then uses a
 * single wallet pass for both net worth and safe to spend, and fills the budgets card from the
 * same budget pass. The other public methods are small rules for single widgets: the greeting
 * text, the savings rate, wish progress, budget levels and the shape of transaction rows.
 */
#include "core/finance/DashboardFigures.h"

#include "core/finance/Anomalies.h"
#include "core/finance/BudgetFigures.h"
#include "core/finance/FinanceDetail.h"
#include "core/finance/Money.h"
#include "core/finance/PeriodFigures.h"
#include "core/finance/WishFigures.h"
#include "core/model/Catalogues.h"
#include "core/model/DateHelpers.h"

#include <algorithm>
#include <cmath>

namespace kv {

using namespace finance_detail;

namespace {

struct WalletPass
{
    QList<double> balances;       // Balances::currentBalances
    QList<NetWorthPoint> history; // Balances::netWorthHistory
};

// Current balances and the net-worth history from one pass over the transactions. Each wallet's
// running sums receive the same amounts in the same order as in the two separate passes, so the
// results are equal to the last bit.
WalletPass walletPass(const AppData& data, int months, const QDateTime& now)
{
    // Each wallet starts from its opening balance, index for index with data.accounts.
    WalletPass out;
    out.balances.reserve(data.accounts.size());
    for (const Account& a : data.accounts)
        out.balances.append(a.openingBalance);
    const RateTable rates(data);
    NetWorthHistory history(data, months, now);
    // Without accounts no move can land in a wallet, so the transaction loop is skipped.
    if (!data.accounts.isEmpty()) {
        const WalletIndex index(data, rates);
        for (const Transaction& tx : data.transactions) {
            // The history point is found once per transaction and shared by every wallet that the
            // transaction moves.
            const size_t j = history.pointOf(ms(tx.date));
            forEachMove(index, tx, [&](int w, double delta) {
                out.balances[w] += delta;
                history.add(w, j, delta);
            });
        }
    }
    out.history = history.points(rates);
    return out;
}

MonthTileFigures tilesOf(const Totals& totals)
{
    MonthTileFigures out;
    out.income = totals.income;
    out.expenses = totals.expenses;
    out.net = totals.income - totals.expenses;
    out.savingsRate = DashboardFigures::savingsRateText(totals.income, totals.expenses);
    return out;
}

ProjectionFigures projectionOf(double avgIncome, double avgSpend)
{
    ProjectionFigures out;
    out.avgIncome = avgIncome;
    out.avgSpend = avgSpend;
    out.net = out.avgIncome - out.avgSpend;
    // Example: an average income of 3000 and spending of 2500 give a net of 500 and 6000 a year.
    out.perYear = out.net * 12;
    return out;
}

// The hero's figures with what they share with the budgets card: `budgets` receives the budgets'
// status and limits from the pass that safe to spend reads anyway.
HeroFigures heroOf(const AppData& data, const QDateTime& now, const Totals& month, BudgetMonthFigures* budgets,
                   WalletPass* given = nullptr)
{
    HeroFigures out;
    const bool anyActive =
        std::any_of(data.accounts.cbegin(), data.accounts.cend(), [](const Account& a) { return !a.archived; });
    // The hero shows while any account is not archived or any holding exists.
    out.shown = anyActive || !data.holdings.isEmpty();
    if (!out.shown) {
        // Even with the hero hidden, the budgets card still gets its status and limits; safe to
        // spend and net worth stay as HeroFigures starts them.
        if (budgets) {
            budgets->status = BudgetFigures::budgetStatus(data, now);
            budgets->limits = BudgetFigures::effectiveLimits(data, now);
        }
        return out;
    }
    // A given pass is moved from and used up; without one, the wallets are summed here over
    // kHistoryMonths.
    WalletPass pass = given ? std::move(*given) : walletPass(data, DashboardFigures::kHistoryMonths, now);
    const NetWorthFigures worth = Balances::netWorthFigures(data, pass.balances);
    out.netWorth = worth.netWorth;
    out.assets = worth.totalAssets;
    out.liabilities = worth.totalLiabilities;
    if (budgets) {
        *budgets = BudgetFigures::monthFigures(data, now, pass.balances, month);
        out.safeToSpend = budgets->safeToSpend;
    } else {
        out.safeToSpend = BudgetFigures::safeToSpend(data, now, pass.balances, month);
    }
    out.history = std::move(pass.history);
    out.hasChange = out.history.size() >= 2;
    // The change compares the newest point with the oldest, so it needs at least two points.
    if (out.hasChange)
        out.change = out.history.constLast().value - out.history.constFirst().value;
    // A history of only zeros draws no sparkline.
    out.hasSparkline =
        std::any_of(out.history.cbegin(), out.history.cend(), [](const NetWorthPoint& p) { return p.value != 0; });
    return out;
}

DashboardOverview overviewOf(const AppData& data, const QDateTime& now, QList<MonthlyHistoryEntry> history,
                             WalletPass* pass)
{
    DashboardOverview out;
    out.history = std::move(history);
    // The history must not be empty, because its last entry is taken as the current month.
    const MonthlyHistoryEntry& current = out.history.constLast();
    const Totals month{current.income, current.expenses};
    out.tiles = tilesOf(month);
    out.projection = projectionOf(meanOfPositive(out.history, true), meanOfPositive(out.history, false));
    BudgetMonthFigures budgets;
    out.hero = heroOf(data, now, month, &budgets, pass);
    out.budgets = std::move(budgets.status);
    out.budgetLimits = std::move(budgets.limits);
    return out;
}

} // namespace

QString DashboardFigures::greeting(int hour, const QString& userName)
{
    QString words;
    QString emoji;
    // Hours up to 11 give morning, 12 to 17 give afternoon, and 18 or later give evening.
    if (hour < 12) {
        words = QStringLiteral("Good morning");
        emoji = QStringLiteral("\u2600\uFE0F");
    } else if (hour < 18) {
        words = QStringLiteral("Good afternoon");
        emoji = QStringLiteral("\U0001F44B");
    } else {
        words = QStringLiteral("Good evening");
        emoji = QStringLiteral("\U0001F319");
    }
    // An empty name drops the comma as well.
    const QString name = userName.isEmpty() ? QString() : QStringLiteral(", ") + userName;
    return words + name + QLatin1Char(' ') + emoji;
}

QString DashboardFigures::greeting(const QDateTime& now, const QString& userName)
{
    return greeting(now.toLocalTime().time().hour(), userName);
}

QString DashboardFigures::savingsRateText(double income, double expenses)
{
    // Zero, negative or NaN income shows a dash instead of being divided by.
    if (!(income > 0))
        return QStringLiteral("\u2014");
    const double rate = (income - expenses) / income;
    // Example: income of 2000 and expenses of 1500 give 0.25, shown as "25%"; spending above
    // income gives a negative percentage.
    return QString::number(finance_detail::clampToInt64(rate * 100)) + QLatin1Char('%');
}

MonthTileFigures DashboardFigures::monthTiles(const AppData& data, const QDateTime& now)
{
    return tilesOf(PeriodFigures::totalsInMonthOf(data, now));
}

HeroFigures DashboardFigures::hero(const AppData& data, const QDateTime& now)
{
    return heroOf(data, now, PeriodFigures::totalsInMonthOf(data, now), nullptr);
}

ProjectionFigures DashboardFigures::projection(const AppData& data, const QDateTime& now)
{
    return projectionOf(PeriodFigures::avgMonthlyIncome(data, now), PeriodFigures::avgMonthlyExpenses(data, now));
}

DashboardOverview DashboardFigures::overview(const AppData& data, const QDateTime& now)
{
    // The projection averages the same six months the income card shows, and the current month's
    // totals are the last of them: one pass over the transactions serves all three.
    static_assert(kHistoryMonths == 6, "the projection averages six months");
    return overviewOf(data, now, PeriodFigures::monthlyHistory(data, kHistoryMonths, now), nullptr);
}

DashboardOverview DashboardFigures::overview(const AppData& data, const QDateTime& now,
                                             QList<MonthlyHistoryEntry> history, QList<double> balances,
                                             QList<NetWorthPoint> netWorth)
{
    WalletPass pass{std::move(balances), std::move(netWorth)};
    return overviewOf(data, now, std::move(history), &pass);
}

double DashboardFigures::wishProgress(const WishlistItem& item)
{
    // A missing or non-positive price means no progress rather than a division by zero.
    if (!(item.price > 0))
        return 0;
    const double p = item.saved / item.price;
    // A NaN saved amount can still produce NaN here; it reads as 0 so that the sort keeps a
    // consistent order.
    if (std::isnan(p))
        return 0;
    // Saving more than the price caps at 1.
    return std::min(p, 1.0);
}

QList<WishProgress> DashboardFigures::topWishes(const QList<WishlistItem>& wishlist)
{
    QList<WishProgress> all;
    all.reserve(wishlist.size());
    for (const WishlistItem& item : wishlist)
        all.append({item, wishProgress(item)});
    // The sort is stable, so wishes with equal progress keep their stored order before the list is
    // cut to kWishRows.
    std::stable_sort(all.begin(), all.end(),
                     [](const WishProgress& a, const WishProgress& b) { return a.progress > b.progress; });
    if (all.size() > kWishRows)
        all.resize(kWishRows);
    return all;
}

QString DashboardFigures::priorityEmoji(WishPriority priority)
{
    return wishes::priorityEmoji(priority);
}

int DashboardFigures::spendingChartHeight(int categories)
{
    // Example: 3 categories need 96 and get the floor of 160; categories past kSpendingBars add no
    // height.
    const int bars = std::clamp(categories, 0, kSpendingBars);
    return std::max(32 * bars, 160);
}

double DashboardFigures::budgetRatio(double spent, double limit)
{
    // A limit of 0 or below gives 0, which budgetLevel reads as comfortable.
    return limit > 0 ? spent / limit : 0;
}

BudgetLevel DashboardFigures::budgetLevel(double ratio)
{
    // Below 0.75 is comfortable, from 0.75 up to 1 is close, and 1 or above is over: 0.8 is close
    // and 1.0 is over.
    if (ratio < 0.75)
        return BudgetLevel::Comfortable;
    if (ratio < 1.0)
        return BudgetLevel::Close;
    // NaN lands here too: a figure that cannot be read is not shown as comfortable.
    return BudgetLevel::Over;
}

QList<Transaction> DashboardFigures::recent(const AppData& data)
{
    // The first kRecentRows in stored order, or all of them when there are fewer.
    return data.transactions.mid(0, kRecentRows);
}

bool DashboardFigures::dividerAfter(const QList<Transaction>& shown, int index)
{
    if (index < 0 || index >= shown.size())
        return false;
    // Rows are compared by id, so the last row, and any other row sharing its id, gets no divider.
    return shown.at(index).id != shown.constLast().id;
}

RowPicture DashboardFigures::rowPicture(const Transaction& tx, bool merchantHasLogo)
{
    // An attached image wins over a merchant logo, which wins over the badge.
    if (!tx.image.isEmpty())
        return RowPicture::Image;
    if (merchantHasLogo)
        return RowPicture::Logo;
    return RowPicture::Badge;
}

QString DashboardFigures::rowSubtitle(const Transaction& tx)
{
    const QString date = Anomalies::abbreviatedDate(dates::localDate(tx.date));
    // Without a payee only the date shows; otherwise the payee and date are joined by a middle
    // dot.
    return tx.payee.isEmpty() ? date : tx.payee + QStringLiteral(" \u00B7 ") + date;
}

QString DashboardFigures::rowTitle(const Transaction& tx)
{
    return tx.subcategory.isEmpty() ? tx.category : tx.subcategory;
}

Transaction DashboardFigures::newTransaction(const AppData& data, const QDateTime& now)
{
    Transaction tx;
    // Each call gets a fresh id; the transaction starts as an expense of 0 in the base currency,
    // categorised Other.
    tx.id = QUuid::createUuid();
    tx.date = now;
    tx.payee.clear();
    tx.category = QStringLiteral("Other");
    tx.subcategory.clear();
    tx.amount = 0;
    tx.currency = data.settings.baseCurrency;
    tx.type = TxType::Expense;
    return tx;
}

} // namespace kv
