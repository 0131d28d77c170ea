#pragma once

#include "core/model/Clock.h"
#include "core/model/Planning.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

enum class AccountType
{
    Checking,
    Savings,
    CreditCard,
    Cash,
    MobileMoney,
    Investment,
    Loan,
    Other,
};

QString toString(AccountType type);
std::optional<AccountType> accountTypeFromString(const QString& text);
const QList<AccountType>& allAccountTypes();
inline size_t qHash(AccountType value, size_t seed = 0)
{
    return ::qHash(static_cast<int>(value), seed);
}
// Credit cards and loans are money owed.
bool isLiability(AccountType type);

// A wallet.
struct Account
{
    QUuid id = QUuid::createUuid();
    QString name;
    AccountType type = AccountType::Checking;
    double openingBalance = 0;
    QString currency = QStringLiteral("USD");
    double creditLimit = 0;
    bool includeInNetWorth = true;
    bool archived = false;
    QString note;

    bool operator==(const Account&) const = default;
};

enum class DebtKind
{
    IOwe,
    OwedToMe,
};

QString toString(DebtKind kind);
std::optional<DebtKind> debtKindFromString(const QString& text);
const QList<DebtKind>& allDebtKinds();
inline size_t qHash(DebtKind value, size_t seed = 0)
{
    return ::qHash(static_cast<int>(value), seed);
}

struct DebtPayment
{
    QUuid id = QUuid::createUuid();
    QDateTime date = Clock::now();
    double amount = 0;
    QString note;

    bool operator==(const DebtPayment&) const = default;
};

} // namespace kv

Q_DECLARE_TYPEINFO(kv::Account, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kv::DebtPayment, Q_RELOCATABLE_TYPE);

namespace kv {

// Money the user owes or is owed, with the payments made so far.
struct Debt
{
    QUuid id = QUuid::createUuid();
    QString counterparty;
    DebtKind kind = DebtKind::IOwe;
    QString title;
    double principal = 0;
    QString currency = QStringLiteral("USD");
    QString interestNote;
    std::optional<QDateTime> dueDate;
    QList<DebtPayment> payments;
    bool settled = false;
    bool isInstallment = false;
    double installmentAmount = 0;
    RecurFrequency installmentFrequency = RecurFrequency::Monthly;

    // Sum of the payments, added in list order.
    double paid() const;
    // principal - paid, never below 0.
    double remaining() const;
    // paid / principal capped at 1; 0 when principal is not positive.
    double progress() const;
    // ceil(principal / installmentAmount) for an instalment plan, else 0. A quotient that is not
    // finite or does not fit a 64-bit integer gives 0.
    qint64 installmentsTotal() const;
    // floor(paid / installmentAmount) for an instalment plan, else 0; same guard as above.
    qint64 installmentsPaid() const;

    bool operator==(const Debt&) const = default;
};

enum class HoldingKind
{
    Stock,
    Crypto,
    Other,
};

QString toString(HoldingKind kind);
std::optional<HoldingKind> holdingKindFromString(const QString& text);
const QList<HoldingKind>& allHoldingKinds();
inline size_t qHash(HoldingKind value, size_t seed = 0)
{
    return ::qHash(static_cast<int>(value), seed);
}

// An investment position. `costBasis` is the total invested, not per unit.
struct Holding
{
    QUuid id = QUuid::createUuid();
    QString name;
    QString symbol;
    HoldingKind kind = HoldingKind::Stock;
    double quantity = 0;
    double costBasis = 0;
    double currentPrice = 0;
    QString currency = QStringLiteral("USD");

    double value() const { return quantity * currentPrice; }
    double gain() const { return value() - costBasis; }

    bool operator==(const Holding&) const = default;
};

size_t qHash(const Account& account, size_t seed = 0);
size_t qHash(const DebtPayment& payment, size_t seed = 0);
size_t qHash(const Debt& debt, size_t seed = 0);
size_t qHash(const Holding& holding, size_t seed = 0);

} // namespace kv

// Records hold only relocatable members, so their lists grow by realloc rather than record by record.
Q_DECLARE_TYPEINFO(kv::Debt, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kv::Holding, Q_RELOCATABLE_TYPE);
