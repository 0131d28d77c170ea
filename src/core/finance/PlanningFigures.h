#pragma once

#include "core/finance/BudgetRule.h"
#include "core/finance/RecurringPosting.h"
#include "core/model/AppData.h"
#include "core/model/Clock.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// Figures and texts of the budgets, savings goals and recurring pages, over the document and "now".
namespace kv::planning {

// The date in the abbreviated style of `locale` without the weekday: "Feb 3, 2026" in English (US).
QString abbreviatedDate(const QDate& date, const QLocale& locale = QLocale());

// ---- budgets

using BudgetLine = kv::BudgetLine;

// BudgetFigures::budgetLines.
QList<BudgetLine> budgetLines(const AppData& data, const QDateTime& now = Clock::now());

enum class BudgetTone
{
    Positive,
    Warm,
    Negative,
};

// spent ÷ limit when the limit is above 0, else 0.
double budgetRatio(double spent, double limit);
// Below 0.75 positive, below 1 warm, else negative (the over-limit warning).
BudgetTone budgetTone(double ratio);

struct BudgetCaption
{
    QString text;
    bool over = false;

    bool operator==(const BudgetCaption&) const = default;
};

// "$20.00 left this month", or "$20.00 over budget" once the spending passes the effective limit.
BudgetCaption budgetCaption(double spent, double limit, const QString& symbol);

// The subcategories offered under `category` (empty when it has none).
QStringList subcategoriesOf(const AppData& data, const QString& category);

// ---- savings goals

// saved ÷ target, at most 1, when the target is above 0; else 0. Not floored.
double goalProgress(const SavingsGoal& goal);

struct GoalStatus
{
    enum class Kind
    {
        Reached,
        Overdue,
        PerMonth,
    };
    Kind kind = Kind::PerMonth;
    QString text;

    bool operator==(const GoalStatus&) const = default;
};

// "Reached", "Overdue", or the amount still needed per remaining month ("$225.00/mo"); none for a
// goal that has no target date and is not reached.
std::optional<GoalStatus> goalStatus(const SavingsGoal& goal);

// "Save $100.00/mo for 10 months to hit this." for a goal that should reach `target` by `reachBy`;
// none when no month remains.
std::optional<QString> goalSuggestion(double target, double saved, const QString& currency, const QDateTime& reachBy);

// ---- recurring items

// "−" before an expense, "+" before income and transfers, then the money text of the amount.
QString recurringAmountText(const RecurringRule& rule, const QString& symbol);

// "Monthly · next Feb 3, 2026 · Bills"
QString recurringDetailLine(const RecurringRule& rule, const QLocale& locale = QLocale());

// "33% of income" / "12% of bills": the item's monthly equivalent against the enabled totals of its
// side, truncated; none while that total is not above 0.
std::optional<QString> recurringShare(const AppData& data, const RecurringRule& rule, const RecurringSummary& summary);

// "Next: Rent on Feb 3, 2026"; none without a next item.
std::optional<QString> nextDueLine(const RecurringSummary& summary, const QLocale& locale = QLocale());

// The category a recurring item keeps when its type changes: the current one when the new type's
// list holds it, else that list's first entry, else "Other".
QString categoryForType(const AppData& data, TxType type, const QString& current);
QStringList categoriesForType(const AppData& data, TxType type);

// ---- editors

// Removes every record with `id`; true when one was there.
template <typename Record>
bool removeRecord(QList<Record>& list, QUuid id)
{
    return list.removeIf([&](const Record& r) { return r.id == id; }) > 0;
}

// Converts a figure that may lie outside the integer range (or be NaN, which gives 0) to an integer,
// truncating toward zero.
qint64 clampedTruncate(double value);

} // namespace kv::planning
