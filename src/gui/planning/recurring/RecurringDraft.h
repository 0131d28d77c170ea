#pragma once

#include "core/model/AppData.h"

#include <QStringList>

namespace kv {

// The recurring editor's own copy of one recurring item and the rules its form keeps while it is
// edited: the category follows the type (kept where the type's list holds it), and it can be saved
// with a name and an amount above 0. It reads the document (the category lists) and never writes
// to it; the sheet does, once. `data` must outlive the draft (the store's document does).
class RecurringDraft
{
public:
    RecurringDraft(const AppData& data, RecurringRule rule);

    const RecurringRule& rule() const { return m_rule; }
    // The expense categories for an expense, the income categories otherwise.
    QStringList categories() const;
    bool canSave() const { return !m_rule.name.isEmpty() && m_rule.amount > 0; }

    // A new type keeps the category where its list holds it, else takes that list's first (or
    // "Other"); false when the type was already this one.
    bool setType(TxType type);
    void setName(const QString& name) { m_rule.name = name; }
    void setAmount(double amount) { m_rule.amount = amount; }
    void setCategory(const QString& category) { m_rule.category = category; }
    void setFrequency(RecurFrequency frequency) { m_rule.frequency = frequency; }
    void setNextDate(const QDateTime& date) { m_rule.nextDate = date; }

private:
    const AppData& m_data;
    RecurringRule m_rule;
};

} // namespace kv
