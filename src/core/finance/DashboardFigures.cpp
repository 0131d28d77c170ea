#include "core/finance/DashboardFigures.h"

#include "core/finance/Anomalies.h"
#include "core/finance/BudgetFigures.h"
#include "core/finance/FinanceDetail.h"
#include "core/finance/Money.h"
#include "core/finance/PeriodFigures.h"
#include "core/model/Catalogues.h"
#include "core/model/DateHelpers.h"

#include <algorithm>
#include <cmath>

namespace kv {

QString DashboardFigures::greeting(int hour, const QString& userName)
{
    QString words;
    QString emoji;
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
    const QString name = userName.isEmpty() ? QString() : QStringLiteral(", ") + userName;
    return words + name + QLatin1Char(' ') + emoji;
}

QString DashboardFigures::greeting(const QDateTime& now, const QString& userName)
{
    return greeting(now.toLocalTime().time().hour(), userName);
}

QString DashboardFigures::savingsRateText(double income, double expenses)
{
    if (!(income > 0))
        return QStringLiteral("\u2014");
    const double rate = (income - expenses) / income;
    return QString::number(finance_detail::clampToInt64(rate * 100)) + QLatin1Char('%');
}

MonthTileFigures DashboardFigures::monthTiles(const AppData& data, const QDateTime& now)
{
    const Totals totals = PeriodFigures::totalsInMonthOf(data, now);
    MonthTileFigures out;
    out.income = totals.income;
    out.expenses = totals.expenses;
    out.net = totals.income - totals.expenses;
    out.savingsRate = savingsRateText(totals.income, totals.expenses);
    return out;
}

HeroFigures DashboardFigures::hero(const AppData& data, const QDateTime& now)
{
    HeroFigures out;
    const bool anyActive =
        std::any_of(data.accounts.cbegin(), data.accounts.cend(), [](const Account& a) { return !a.archived; });
    out.shown = anyActive || !data.holdings.isEmpty();
    if (!out.shown)
        return out;
    const NetWorthFigures worth = Balances::netWorthFigures(data, Balances::currentBalances(data));
    out.netWorth = worth.netWorth;
    out.assets = worth.totalAssets;
    out.liabilities = worth.totalLiabilities;
    out.safeToSpend = BudgetFigures::safeToSpend(data, now);
    out.history = Balances::netWorthHistory(data, kHistoryMonths, now);
    out.hasChange = out.history.size() >= 2;
    if (out.hasChange)
        out.change = out.history.constLast().value - out.history.constFirst().value;
    out.hasSparkline =
        std::any_of(out.history.cbegin(), out.history.cend(), [](const NetWorthPoint& p) { return p.value != 0; });
    return out;
}

ProjectionFigures DashboardFigures::projection(const AppData& data, const QDateTime& now)
{
    ProjectionFigures out;
    out.avgIncome = PeriodFigures::avgMonthlyIncome(data, now);
    out.avgSpend = PeriodFigures::avgMonthlyExpenses(data, now);
    out.net = out.avgIncome - out.avgSpend;
    out.perYear = out.net * 12;
    return out;
}

double DashboardFigures::wishProgress(const WishlistItem& item)
{
    if (!(item.price > 0))
        return 0;
    const double p = item.saved / item.price;
    if (std::isnan(p))
        return 0;
    return std::min(p, 1.0);
}

QList<WishProgress> DashboardFigures::topWishes(const QList<WishlistItem>& wishlist)
{
    QList<WishProgress> all;
    all.reserve(wishlist.size());
    for (const WishlistItem& item : wishlist)
        all.append({item, wishProgress(item)});
    std::stable_sort(all.begin(), all.end(),
                     [](const WishProgress& a, const WishProgress& b) { return a.progress > b.progress; });
    if (all.size() > kWishRows)
        all.resize(kWishRows);
    return all;
}

QString DashboardFigures::priorityEmoji(WishPriority priority)
{
    switch (priority) {
    case WishPriority::Low:
        return QStringLiteral("\U0001F331");
    case WishPriority::Medium:
        return QStringLiteral("\u2B50\uFE0F");
    case WishPriority::High:
        return QStringLiteral("\U0001F525");
    case WishPriority::Dream:
        return QStringLiteral("\U0001F48E");
    }
    return QStringLiteral("\u2B50\uFE0F");
}

int DashboardFigures::spendingChartHeight(int categories)
{
    const int bars = std::clamp(categories, 0, kSpendingBars);
    return std::max(32 * bars, 160);
}

double DashboardFigures::budgetRatio(double spent, double limit)
{
    return limit > 0 ? spent / limit : 0;
}

BudgetLevel DashboardFigures::budgetLevel(double ratio)
{
    if (ratio < 0.75)
        return BudgetLevel::Comfortable;
    if (ratio < 1.0)
        return BudgetLevel::Close;
    // NaN lands here too: a figure that cannot be read is not shown as comfortable.
    return BudgetLevel::Over;
}

QList<Transaction> DashboardFigures::recent(const AppData& data)
{
    return data.transactions.mid(0, kRecentRows);
}

bool DashboardFigures::dividerAfter(const QList<Transaction>& shown, int index)
{
    if (index < 0 || index >= shown.size())
        return false;
    return shown.at(index).id != shown.constLast().id;
}

RowPicture DashboardFigures::rowPicture(const Transaction& tx, bool merchantHasLogo)
{
    if (!tx.image.isEmpty())
        return RowPicture::Image;
    if (merchantHasLogo)
        return RowPicture::Logo;
    return RowPicture::Badge;
}

QString DashboardFigures::signedAmount(const Transaction& tx)
{
    const QString sign = tx.type == TxType::Expense ? QStringLiteral("\u2212") : QStringLiteral("+");
    return sign + money::format(tx.amount, Currencies::symbol(tx.currency));
}

QString DashboardFigures::rowSubtitle(const Transaction& tx)
{
    const QString date = Anomalies::abbreviatedDate(dates::localDate(tx.date));
    return tx.payee.isEmpty() ? date : tx.payee + QStringLiteral(" \u00B7 ") + date;
}

QString DashboardFigures::rowTitle(const Transaction& tx)
{
    return tx.subcategory.isEmpty() ? tx.category : tx.subcategory;
}

Transaction DashboardFigures::newTransaction(const AppData& data, const QDateTime& now)
{
    Transaction tx;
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
