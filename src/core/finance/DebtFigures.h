#pragma once

#include "core/model/AppData.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the debts screen, its cards and its sheets show: totals, column order and the texts built
// from one debt. Amounts on a card or sheet are in the debt's own currency; totals in the base
// currency.
namespace kv::debts {

struct Totals
{
    double iOwe = 0;
    double owedToMe = 0;
    double net = 0; // owedToMe - iOwe

    bool operator==(const Totals&) const = default;
};

// The unsettled remaining amounts of each direction, converted to the base currency.
Totals totals(const AppData& data);

// Positions in `data.debts` of the debts of each direction, unsettled first; within each group the
// stored order.
struct Columns
{
    QList<qsizetype> iOwe;
    QList<qsizetype> owedToMe;

    bool operator==(const Columns&) const = default;
};
Columns columns(const AppData& data);

// Position of the first debt with that id, or -1.
qsizetype indexOf(const AppData& data, const QUuid& id);

// money::format with the symbol of the debt's currency.
QString money(const Debt& debt, double amount);

// "weekly", "bi-weekly", "monthly", "yearly".
QString frequencyWord(RecurFrequency frequency);

// progress × 100 cut toward zero.
qint64 progressPercent(const Debt& debt);

// "3 of 12 · $250.00/monthly" for an instalment plan with at least one instalment, else
// "42% repaid" (a debt the user owes) or "42% collected" (owed to the user).
QString planLine(const Debt& debt);

// A due date before `now` on a debt that is not settled.
bool isOverdue(const Debt& debt, const QDateTime& now);

// The title, or the counterparty when the title is empty.
QString displayTitle(const Debt& debt);

// The editor's hire-purchase caption, "≈ 12 monthly payments to clear $3,000.00.", for a plan that
// is on with an amount above 0; none otherwise, and none when the count is beyond what a whole
// number can hold (a huge principal over a tiny instalment), rather than a wrong count.
std::optional<QString> planCaption(const Debt& debt);

// The editor may save: a counterparty that is not empty once spaces and tabs are cut from both
// ends (line breaks count as text), and a finite principal above 0.
bool canSave(const Debt& debt);

// Payment history order: newest first, equal dates in stored order.
QList<DebtPayment> paymentsNewestFirst(const Debt& debt);

// "Paid $50.00 of $100.00": every payment counted, not capped at the principal.
QString paidSummary(const Debt& debt);
// "$50.00 left"
QString leftText(const Debt& debt);

} // namespace kv::debts
