#pragma once

#include "core/model/AppData.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The changes the debts screen and its sheets make to the document. Each finds its debt by id (the
// first stored debt with it) and returns whether it changed anything, so a caller whose debt was
// deleted meanwhile writes nothing.
namespace kv::debts {

// At most this much left counts as paid off when a payment is recorded; more than this re-opens a
// debt whose payments are edited.
inline constexpr double kSettleThreshold = 0.01;

// A fresh debt for the add sheet: the base currency, everything else empty, I owe, monthly.
Debt newDebt(const AppData& data);

bool toggleSettled(AppData& data, const QUuid& id);
// Removes every debt with the id.
bool remove(AppData& data, const QUuid& id);
// Appends a new debt; replaces the first stored debt with the copy's id when editing. Nothing is
// written for an edit whose debt is gone, nor for a copy the editor may not save.
bool save(AppData& data, const Debt& copy, bool isNew);

// What the payment sheet records.
struct PaymentEntry
{
    double amount = 0;
    QDateTime date;
    QString note;
    std::optional<QUuid> accountID;
    bool recordAsTransaction = true;
};

// A finite amount above 0.
bool isRecordable(double amount);

// Appends the payment to the debt and settles it once no more than the threshold remains (never
// un-settles). Nothing for a debt that is gone or an amount that is not recordable.
bool recordPayment(AppData& data, const QUuid& debtId, const DebtPayment& payment);

// The ledger transaction that mirrors a payment: an expense under "Bills" for a debt the user owes,
// an income under "Other" for one owed to the user, in the debt's currency, tagged "debt".
Transaction paymentTransaction(const Debt& debt, const PaymentEntry& entry);

// The payment record of an entry, with a new id.
DebtPayment paymentRecord(const PaymentEntry& entry);

// The history's context-menu delete: removes the payment and leaves the settled flag alone. Nothing
// when the debt holds no payment with the id.
bool deletePayment(AppData& data, const QUuid& debtId, const QUuid& paymentId);

// The edit sheet's change: applies `change` to the debt's payments, then re-opens the debt when
// more than the threshold remains (it never settles one).
bool updatePayments(AppData& data, const QUuid& debtId, const std::function<void(QList<DebtPayment>&)>& change);
// Replaces the first payment with the edited one's id (its note stays as the edited copy holds it).
// Nothing, not even the re-opening, when the debt holds no payment with that id any more.
bool savePayment(AppData& data, const QUuid& debtId, const DebtPayment& edited);
// Removes every payment with the id; nothing when there is none.
bool removePayment(AppData& data, const QUuid& debtId, const QUuid& paymentId);
// Whether the debt holds a payment with the id.
bool hasPayment(const Debt& debt, const QUuid& paymentId);
// What a payment's editor names as deleted elsewhere when its write found nothing: the "debt" when
// the debt is gone, else the "payment".
QString goneRecordNoun(const AppData& data, const QUuid& debtId);

} // namespace kv::debts
