/*
 * Edits the document's debts and their payments in place. The settle and payment mutators find
 * their debt through indexOf, change it only when it is found, and report whether they did, so a
 * caller working from a stale view writes nothing. The settled flag moves in one direction on each
 * path. Recording a payment may settle a debt, while updatePayments, savePayment and removePayment
 * may only re-open one. deletePayment leaves the flag alone, and toggleSettled flips it whatever
 * remains. paymentRecord and paymentTransaction only build values, and the caller stores them.
 */
#include "core/finance/DebtEdits.h"

#include "core/finance/DebtFigures.h"
#include "core/model/RecordLists.h"

#include <algorithm>
#include <cmath>

namespace kv::debts {

namespace {

// Amounts are typed with two decimals but summed in binary floating point, where 100 - 99.99 is a
// hair above 0.01; a cent left must still count as a cent.
bool paidOff(const Debt& debt)
{
    return debt.remaining() <= kSettleThreshold + 1e-9;
}

// The pointer aims into data.debts, so callers use it before anything appends to or removes from
// that list. When ids repeat, the first debt with the id wins.
Debt* find(AppData& data, const QUuid& id)
{
    const qsizetype index = indexOf(data, id);
    return index < 0 ? nullptr : &data.debts[index];
}

} // namespace

Debt newDebt(const AppData& data)
{
    Debt d;
    d.currency = data.settings.baseCurrency;
    return d;
}

bool toggleSettled(AppData& data, const QUuid& id)
{
    Debt* debt = find(data, id);
    if (!debt)
        return false;
    debt->settled = !debt->settled;
    return true;
}

bool remove(AppData& data, const QUuid& id)
{
    const QUuid target = id; // `id` may live in the list being thinned
    return data.debts.removeIf([&](const Debt& d) { return d.id == target; }) > 0;
}

bool save(AppData& data, const Debt& copy, bool isNew)
{
    // canSave is checked first, so a copy with a blank counterparty or a principal that is not a
    // finite positive never reaches storeRecord.
    return canSave(copy) && storeRecord(data.debts, copy, isNew);
}

bool isRecordable(double amount)
{
    // isfinite turns away infinity, which would pass amount > 0. NaN already fails that
    // comparison.
    return std::isfinite(amount) && amount > 0;
}

bool recordPayment(AppData& data, const QUuid& debtId, const DebtPayment& payment)
{
    Debt* debt = find(data, debtId);
    if (!debt || !isRecordable(payment.amount))
        return false;
    debt->payments.append(payment);
    // This runs after the append, so the new payment is counted in what remains. A debt still
    // above the threshold keeps whatever settled flag it had.
    if (paidOff(*debt))
        debt->settled = true;
    return true;
}

DebtPayment paymentRecord(const PaymentEntry& entry)
{
    DebtPayment p;
    p.date = entry.date;
    p.amount = entry.amount;
    p.note = entry.note;
    return p;
}

Transaction paymentTransaction(const Debt& debt, const PaymentEntry& entry)
{
    const bool owe = debt.kind == DebtKind::IOwe;
    Transaction t;
    t.date = entry.date;
    t.payee = debt.counterparty;
    t.category = owe ? QStringLiteral("Bills") : QStringLiteral("Other");
    t.amount = entry.amount;
    t.currency = debt.currency;
    t.type = owe ? TxType::Expense : TxType::Income;
    // An empty note is replaced by a label naming the debt by its title, or by its counterparty
    // when the title is empty.
    t.note = entry.note.isEmpty() ? QStringLiteral("Debt payment: ") + displayTitle(debt) : entry.note;
    t.accountID = entry.accountID;
    t.tags = {QStringLiteral("debt")};
    return t;
}

bool deletePayment(AppData& data, const QUuid& debtId, const QUuid& paymentId)
{
    Debt* debt = find(data, debtId);
    // The check comes first so that a missing payment reports false instead of running a removeIf
    // that removes nothing.
    if (!debt || !hasPayment(*debt, paymentId))
        return false;
    // The id is copied because paymentId may refer into the very payments being removed.
    const QUuid target = paymentId;
    debt->payments.removeIf([&](const DebtPayment& p) { return p.id == target; });
    return true;
}

bool hasPayment(const Debt& debt, const QUuid& paymentId)
{
    return std::any_of(debt.payments.cbegin(), debt.payments.cend(),
                       [&](const DebtPayment& p) { return p.id == paymentId; });
}

QString goneRecordNoun(const AppData& data, const QUuid& debtId)
{
    return indexOf(data, debtId) < 0 ? QStringLiteral("debt") : QStringLiteral("payment");
}

bool updatePayments(AppData& data, const QUuid& debtId, const std::function<void(QList<DebtPayment>&)>& change)
{
    Debt* debt = find(data, debtId);
    if (!debt)
        return false;
    change(debt->payments);
    // This only re-opens a debt. A change that leaves the debt paid off does not set settled, so a
    // debt the user re-opened by hand stays open.
    if (!paidOff(*debt))
        debt->settled = false;
    return true;
}

bool savePayment(AppData& data, const QUuid& debtId, const DebtPayment& edited)
{
    if (!isRecordable(edited.amount))
        return false;
    // A payment deleted meanwhile (another device, merged in) is not written back, nor is the
    // debt re-opened for an edit that was not saved.
    const qsizetype index = indexOf(data, debtId);
    if (index < 0 || !hasPayment(data.debts.at(index), edited.id))
        return false;
    // The copy keeps the lambda from writing a value that aliases an element of the list it is
    // rewriting.
    const DebtPayment copy = edited;
    return updatePayments(data, debtId, [&](QList<DebtPayment>& payments) {
        for (DebtPayment& p : payments) {
            if (p.id == copy.id) {
                p = copy;
                return;
            }
        }
    });
}

bool removePayment(AppData& data, const QUuid& debtId, const QUuid& paymentId)
{
    const qsizetype index = indexOf(data, debtId);
    if (index < 0 || !hasPayment(data.debts.at(index), paymentId))
        return false;
    const QUuid target = paymentId;
    return updatePayments(data, debtId, [&](QList<DebtPayment>& payments) {
        payments.removeIf([&](const DebtPayment& p) { return p.id == target; });
    });
}

} // namespace kv::debts
