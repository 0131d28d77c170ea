#pragma once

#include "core/finance/PlanningFigures.h"
#include "core/model/AppData.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

class LedgerMonths;

// The budgets' figures read from a document's month sums (each month's spending per category and
// per subcategory) in place of its transactions. Each answer equals PeriodFigures::spent and
// planning::budgetLines over the same document to the last bit: a month's sum holds the same
// amounts added in the same order.
class LedgerBudgets
{
public:
    LedgerBudgets(LedgerMonths& months, const AppData& data);

    double spent(const QString& category, const QString& subcategory, const QDateTime& inMonthOf);
    QList<planning::BudgetLine> budgetLines(const QDateTime& now);

private:
    LedgerMonths& m_months;
    const AppData& m_data;
};

} // namespace kv
