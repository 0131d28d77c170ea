/*
 * Builds the figures and display texts of the budgets, savings goals and recurring pages. All
 * money text goes through money::format and all dates through abbreviatedDate. Budget lines come
 * from BudgetFigures and category lists from CategoryLogic. The functions keep no state apart from
 * two regular expressions compiled once.
 */
#include "core/finance/PlanningFigures.h"

#include "core/finance/BudgetFigures.h"
#include "core/finance/CategoryLogic.h"
#include "core/finance/FinanceDetail.h"
#include "core/finance/LedgerText.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/DateHelpers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::planning {

using namespace finance_detail;

namespace {

// Separator placed between the parts of a recurring item's detail line.
const QString kDot = QStringLiteral(" \u00B7 ");

} // namespace

QString abbreviatedDate(const QDate& date, const QLocale& locale)
{
    // The locale's long date without the weekday and with the short month name.
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // Removes "dddd" with an optional comma or full stop and any following space, then shortens
    // "MMMM" to "MMM". For example, "dddd, MMMM d, yyyy" becomes "MMM d, yyyy" and gives "Feb 3,
    // 2026".
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    static const QRegularExpression longMonth(QStringLiteral("M{4}"));
    pattern.remove(weekday);
    pattern.replace(longMonth, QStringLiteral("MMM"));
    return locale.toString(date, pattern.trimmed());
}

qint64 clampedTruncate(double value)
{
    // Truncated before clamping, so 33.9 gives 33 and −2.5 gives −2.
    return clampToInt64(std::trunc(value));
}

// ---- budgets

QList<BudgetLine> budgetLines(const AppData& data, const QDateTime& now)
{
    return BudgetFigures::budgetLines(data, now);
}

double budgetRatio(double spent, double limit)
{
    // A zero, negative or NaN limit fails the test and gives 0 instead of dividing.
    return limit > 0 ? spent / limit : 0;
}

BudgetTone budgetTone(double ratio)
{
    // Example: 0.5 is positive, 0.8 warm, exactly 1.0 negative; a NaN ratio fails both tests and
    // lands on negative.
    if (ratio < 0.75)
        return BudgetTone::Positive;
    if (ratio < 1.0)
        return BudgetTone::Warm;
    return BudgetTone::Negative;
}

BudgetCaption budgetCaption(double spent, double limit, const QString& symbol)
{
    const double remaining = limit - spent;
    // A remainder of exactly 0 still reads "left this month"; the over text shows the positive
    // excess.
    if (remaining >= 0)
        return {money::format(remaining, symbol) + QStringLiteral(" left this month"), false};
    return {money::format(-remaining, symbol) + QStringLiteral(" over budget"), true};
}

QStringList subcategoriesOf(const AppData& data, const QString& category)
{
    return data.settings.subcategories.value(category);
}

// ---- savings goals

double goalProgress(const SavingsGoal& goal)
{
    // Written as !(> 0) so a NaN target also gives 0.
    if (!(goal.target > 0))
        return 0;
    return std::min(goal.saved / goal.target, 1.0);
}

std::optional<GoalStatus> goalStatus(const SavingsGoal& goal)
{
    // Checked first, so a reached goal past its date shows Reached, not Overdue.
    if (goal.target > 0 && goal.saved / goal.target >= 1)
        return GoalStatus{GoalStatus::Kind::Reached, QStringLiteral("Reached")};
    const std::optional<qint64> months = goal.monthsRemaining();
    if (!months)
        return std::nullopt;
    if (*months == 0)
        return GoalStatus{GoalStatus::Kind::Overdue, QStringLiteral("Overdue")};
    // Catches negative month counts, which get no status.
    if (*months < 1)
        return std::nullopt;
    // Example: target 3000, saved 750, 10 months gives 225.00/mo; savings above target floor the
    // amount at 0.
    const double perMonth = std::max(goal.target - goal.saved, 0.0) / double(*months);
    return GoalStatus{GoalStatus::Kind::PerMonth,
                      money::format(perMonth, Currencies::symbol(goal.currency)) + QStringLiteral("/mo")};
}

std::optional<QString> goalSuggestion(double target, double saved, const QString& currency, const QDateTime& reachBy)
{
    // A throwaway goal reuses monthsRemaining for reachBy; a missing count becomes 0 and so gives
    // none.
    SavingsGoal probe;
    probe.targetDate = reachBy;
    const qint64 months = probe.monthsRemaining().value_or(0);
    if (months < 1)
        return std::nullopt;
    const double remaining = std::max(target - saved, 0.0);
    // Example: target 1000, saved 0 and 10 months gives "Save $100.00/mo for 10 months to hit
    // this."; one month drops the "s".
    return QStringLiteral("Save ") + money::format(remaining / double(months), Currencies::symbol(currency)) +
           QStringLiteral("/mo for ") + QString::number(months) + QStringLiteral(" month") +
           (months == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" to hit this.");
}

// ---- recurring items

QString recurringAmountText(const RecurringRule& rule, const QString& symbol)
{
    return ledger::amountSign(rule.type) + money::format(rule.amount, symbol);
}

QString recurringDetailLine(const RecurringRule& rule, const QLocale& locale)
{
    return toString(rule.frequency) + QStringLiteral(" \u00B7 next ") +
           abbreviatedDate(dates::localDate(rule.nextDate), locale) + kDot + rule.category;
}

std::optional<QString> recurringShare(const AppData& data, const RecurringRule& rule, const RecurringSummary& summary)
{
    const bool income = rule.type == TxType::Income;
    const double denominator = income ? summary.monthlyIn : summary.monthlyOut;
    if (!(denominator > 0))
        return std::nullopt;
    // Example: 400 a month against 1200 gives 33.33…, shown as "33% of income"; anything not
    // Income is measured against monthlyOut.
    const qint64 share = clampedTruncate(RecurringPosting::monthlyEquivalent(data, rule) / denominator * 100);
    return QString::number(share) + QStringLiteral("% of ") +
           (income ? QStringLiteral("income") : QStringLiteral("bills"));
}

std::optional<QString> nextDueLine(const RecurringSummary& summary, const QLocale& locale)
{
    if (!summary.nextDue)
        return std::nullopt;
    return QStringLiteral("Next: ") + summary.nextDue->name + QStringLiteral(" on ") +
           abbreviatedDate(dates::localDate(summary.nextDue->nextDate), locale);
}

QStringList categoriesForType(const AppData& data, TxType type)
{
    return type == TxType::Expense ? CategoryLogic::expenseCategories(data) : CategoryLogic::incomeCategories(data);
}

QString categoryForType(const AppData& data, TxType type, const QString& current)
{
    const QStringList list = categoriesForType(data, type);
    if (list.contains(current))
        return current;
    // "Other" is the fallback when the type has no categories at all.
    return list.isEmpty() ? QStringLiteral("Other") : list.first();
}

} // namespace kv::planning
