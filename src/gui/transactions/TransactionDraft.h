#pragma once

#include "core/ai/AIService.h"
#include "core/model/AppData.h"
#include "core/model/Transaction.h"

#include <QStringList>

namespace kv {

// The transaction editor's own copy of one transaction and the rules its form keeps while it is
// edited: the category follows the type, the subcategory the category, a new expense's category the
// first matching rule, and the parts must cover the amount before it can be saved. It reads the
// document (category lists, subcategories, rules, rates, the base currency) and never writes to it;
// the sheet does, once, from Save. `data` must outlive the draft (the store's document does).
class TransactionDraft
{
public:
    TransactionDraft(const AppData& data, Transaction tx, bool isNew);

    // A new transaction as the ledger's Add starts it: now, category "Other", amount 0, the base
    // currency, expense.
    static Transaction blank(const AppData& data);

    const Transaction& transaction() const { return m_tx; }
    bool isNew() const { return m_isNew; }
    bool usesSplits() const { return m_useSplits; }
    // What Save writes: without the parts while the split switch is off.
    Transaction toSave() const;

    double splitTotal() const;
    bool canSave() const;
    // "Splits: $60.00 / $100.00"; a warning while the parts miss the amount by 0.01 or more.
    QString splitCaption() const;
    bool splitCaptionIsWarning() const;
    // The categories of the type: the expense list for an expense, the income list otherwise.
    QStringList categories() const;
    // The subcategories configured for the category; none for any other.
    QStringList subcats() const;
    // "≈ $11.00 in USD"; empty while the currency is the base currency.
    QString baseCaption() const;

    // A new type takes the first category of its list unless its list holds the current one.
    void setType(TxType type);
    // A changed payee runs the rules; false when the payee was already this one.
    bool setPayee(const QString& payee);
    void setAmount(double amount);
    void setCurrency(const QString& code) { m_tx.currency = code; }
    // A new category drops a subcategory it does not list; false when it was already this one.
    bool setCategory(const QString& category);
    void setSubcategory(const QString& subcategory) { m_tx.subcategory = subcategory; }
    void setNote(const QString& note) { m_tx.note = note; }
    void setDate(const QDateTime& date) { m_tx.date = date; }
    void setAccount(const std::optional<QUuid>& account) { m_tx.accountID = account; }
    void setCleared(bool cleared) { m_tx.cleared = cleared; }
    void setImage(const QString& name) { m_tx.image = name; }
    void setAttachment(const QString& name) { m_tx.attachment = name; }

    void setUseSplits(bool on) { m_useSplits = on; }
    // A new part takes the first expense category and what the parts leave of the amount.
    void addSplit();
    void removeSplit(const QUuid& id);
    void setSplitCategory(const QUuid& id, const QString& category);
    void setSplitAmount(const QUuid& id, double amount);

    // Adds `name` trimmed unless it is empty or already listed (exactly); true when it was added.
    bool addCompanion(const QString& name);
    void removeCompanion(const QString& name);
    // Adds a typed tag in its stored form unless it is empty or already listed (exactly).
    void addTag(const QString& typed);
    void removeTag(const QString& tag);

    // The first matching rule sets a new expense's category (and its subcategory, where the rule's
    // category lists it); edited transactions, incomes and transfers are left as they are.
    void autoRule();
    // A payee, an amount above 0 and a date from a receipt replace theirs; a note fills only an
    // empty note. Then the rules run as for a typed payee.
    void fillFromReceipt(const AIService::ReceiptRead& read);

private:
    void dropUnlistedSubcategory();

    const AppData& m_data;
    Transaction m_tx;
    bool m_isNew;
    bool m_useSplits;
};

} // namespace kv
