#pragma once

#include "core/model/AppData.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kv {

// The debt editor's own copy of one debt and the rules its form keeps while it is edited: the
// counterparty's label follows the direction, the due date is kept while its switch is off (and
// written only while it is on), and the plan's caption and whether it can be saved follow the
// figures. Nothing here writes to the store; the sheet does, once, from its primary action.
class DebtDraft
{
public:
    // `defaultDue`: the date the due switch offers for a debt that has none.
    DebtDraft(Debt debt, bool isNew, const QDateTime& defaultDue);

    const Debt& debt() const { return m_debt; }
    bool isNew() const { return m_isNew; }
    bool hasDue() const { return m_hasDue; }
    QDateTime due() const { return m_due; }

    // "Borrower / who owes me" for a debt owed to the user, "Lender / who I owe" otherwise.
    QString counterpartyLabel() const;
    // The hire-purchase plan's line; none while there is no plan to describe.
    std::optional<QString> planCaption() const;
    bool canSave() const;
    // What the primary action writes: the due date only while its switch is on.
    Debt toSave() const;

    void setKind(DebtKind kind) { m_debt.kind = kind; }
    void setTitle(const QString& title) { m_debt.title = title; }
    void setCounterparty(const QString& name) { m_debt.counterparty = name; }
    void setPrincipal(double amount) { m_debt.principal = amount; }
    void setCurrency(const QString& code) { m_debt.currency = code; }
    void setHasDue(bool on) { m_hasDue = on; }
    void setDue(const QDateTime& date) { m_due = date; }
    void setInterestNote(const QString& note) { m_debt.interestNote = note; }
    void setInstallment(bool on) { m_debt.isInstallment = on; }
    void setInstallmentAmount(double amount) { m_debt.installmentAmount = amount; }
    void setInstallmentFrequency(RecurFrequency frequency) { m_debt.installmentFrequency = frequency; }

private:
    Debt m_debt;
    bool m_isNew;
    bool m_hasDue;
    QDateTime m_due;
};

} // namespace kv
