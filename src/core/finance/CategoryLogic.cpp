/*
 * Builds the category lists for the pickers and runs the categorisation rules. prepare lower-cases
 * the enabled rules once and keeps pointers into data.rules. firstMatch walks those rules in
 * stored order and returns the first hit, lower-casing the payee, the note or both only when a
 * rule first needs them. The public entry points differ in what they write: applyRules only
 * reports a match, applyRulesToTransaction edits the caller's transaction, and applyRulesToAll
 * writes back only the transactions whose category or subcategory would change.
 */
#include "core/finance/CategoryLogic.h"

#include "core/finance/FinanceDetail.h"
#include "core/model/Catalogues.h"
#include "core/model/TextTrim.h"

#include <QSet>

namespace kv {

using namespace finance_detail;

namespace {

QStringList visible(const QList<QString>& defaults, const QList<QString>& custom, const AppSettings& settings)
{
    // Hiding applies to the built-in names only; custom names are appended even when they also
    // appear in the hidden list.
    const QSet<QString> hidden(settings.hiddenDefaultCategories.cbegin(), settings.hiddenDefaultCategories.cend());
    QStringList out;
    for (const QString& name : defaults) {
        if (!hidden.contains(name))
            out.append(name);
    }
    out.append(custom);
    return out;
}

enum class Field
{
    Payee,
    Note,
    Both,
};

struct PreparedRule
{
    QString needle; // lower-cased
    Field field;
    const CategoryRule* rule;
};

// The enabled rules with their texts lower-cased once, for matching many transactions.
QList<PreparedRule> prepare(const AppData& data)
{
    QList<PreparedRule> out;
    for (const CategoryRule& r : data.rules) {
        // Rules with empty text are dropped, because an empty needle would match every
        // transaction.
        if (!r.enabled || r.contains.isEmpty())
            continue;
        // The comparison is exact and case-sensitive: any field value other than "payee" or "note"
        // matches against both.
        const Field f = r.field == QLatin1String("payee")  ? Field::Payee
                        : r.field == QLatin1String("note") ? Field::Note
                                                           : Field::Both;
        // The stored pointer stays valid only while data.rules is neither changed nor reallocated.
        out.append({r.contains.toLower(), f, &r});
    }
    return out;
}

const CategoryRule* firstMatch(const QList<PreparedRule>& rules, const QString& payee, const QString& note)
{
    QString lowPayee;
    QString lowNote;
    QString lowBoth;
    bool havePayee = false;
    bool haveNote = false;
    bool haveBoth = false;
    for (const PreparedRule& p : rules) {
        const QString* text = nullptr;
        switch (p.field) {
        case Field::Payee:
            if (!havePayee) {
                lowPayee = payee.toLower();
                havePayee = true;
            }
            text = &lowPayee;
            break;
        case Field::Note:
            if (!haveNote) {
                lowNote = note.toLower();
                haveNote = true;
            }
            text = &lowNote;
            break;
        case Field::Both:
            if (!haveBoth) {
                // The two are joined with one space, so a needle may span the end of the payee and
                // the start of the note.
                lowBoth = (payee + QLatin1Char(' ') + note).toLower();
                haveBoth = true;
            }
            text = &lowBoth;
            break;
        }
        if (text->contains(p.needle))
            return p.rule;
    }
    return nullptr;
}

// A rule sets its category, and its subcategory whenever it has one, whether or not the category
// lists it; a rule without one leaves the transaction's as it was.
void assign(Transaction& tx, const CategoryRule& rule)
{
    tx.category = rule.category;
    if (!rule.subcategory.isEmpty())
        tx.subcategory = rule.subcategory;
}

bool alreadyAssigned(const Transaction& tx, const CategoryRule& rule)
{
    // Mirrors assign: true when applying the rule would leave the transaction as it is.
    return tx.category == rule.category && (rule.subcategory.isEmpty() || tx.subcategory == rule.subcategory);
}

} // namespace

QStringList CategoryLogic::expenseCategories(const AppData& data)
{
    return visible(Categories::defaultExpense(), data.settings.customExpenseCategories, data.settings);
}

QStringList CategoryLogic::incomeCategories(const AppData& data)
{
    return visible(Categories::defaultIncome(), data.settings.customIncomeCategories, data.settings);
}

bool CategoryLogic::addSubcategory(AppData& data, const QString& name, const QString& category)
{
    const QString trimmed = trimSpacesAndTabs(name);
    if (trimmed.isEmpty())
        return false;
    // value() gives an empty list for an unknown category, and the duplicate check ignores case,
    // so "Fuel" rejects "fuel".
    const QList<QString> current = data.settings.subcategories.value(category);
    for (const QString& existing : current) {
        if (QString::compare(existing, trimmed, Qt::CaseInsensitive) == 0)
            return false;
    }
    // operator[] creates the category's list when it has none yet.
    data.settings.subcategories[category].append(trimmed);
    return true;
}

std::optional<RuleMatch> CategoryLogic::applyRules(const AppData& data, const QString& payee, const QString& note)
{
    const CategoryRule* r = firstMatch(prepare(data), payee, note);
    if (!r)
        return std::nullopt;
    return RuleMatch{r->category, r->subcategory};
}

QString CategoryLogic::subcategoryAfter(const AppData& data, const RuleMatch& match, const QString& current)
{
    if (match.subcategory.isEmpty())
        return current;
    // The editor clears a subcategory its category does not list as soon as the category changes,
    // and a rule's category change is one of those.
    const QList<QString> listed = data.settings.subcategories.value(match.category);
    // An unlisted subcategory gives an empty string, not `current`.
    return listed.contains(match.subcategory) ? match.subcategory : QString();
}

bool CategoryLogic::applyRulesToTransaction(const AppData& data, Transaction& tx)
{
    // Rules never categorise income or transfers.
    if (tx.type != TxType::Expense)
        return false;
    const CategoryRule* r = firstMatch(prepare(data), tx.payee, tx.note);
    if (!r)
        return false;
    assign(tx, *r);
    return true;
}

int CategoryLogic::applyRulesToAll(AppData& data)
{
    const QList<PreparedRule> rules = prepare(data);
    // With no usable rules nothing can change, so the transactions are not read.
    if (rules.isEmpty())
        return 0;
    // The prepared rules point into data.rules, which writing a transaction leaves alone.
    int changed = 0;
    const qsizetype count = data.transactions.size();
    for (qsizetype i = 0; i < count; ++i) {
        const Transaction& stored = std::as_const(data.transactions).at(i);
        if (stored.type != TxType::Expense)
            continue;
        const CategoryRule* r = firstMatch(rules, stored.payee, stored.note);
        if (!r)
            continue;
        // Skipping these keeps the count to real changes and avoids writing back an equal value.
        if (alreadyAssigned(stored, *r))
            continue;
        Transaction copy = stored;
        assign(copy, *r);
        data.transactions[i] = std::move(copy);
        ++changed;
    }
    return changed;
}

} // namespace kv
