/*
 * Turns the account, debt and holding kinds into text and back through the shared tables in the
 * detail namespace, and builds each list of all values once. It also works out a debt's figures
 * from its payments and hashes each record from every one of its fields. Debt's figures start from
 * paid(), so remaining(), progress() and installmentsPaid() each add up the payments again.
 */
#include "core/model/Wallets.h"

#include "core/model/EnumStrings.h"
#include "core/model/HashHelpers.h"

#include <cmath>
#include <limits>

namespace kv {
namespace {

// A count taken from a floating-point quotient; nonsense quotients (infinite, NaN, beyond 64 bits)
// count as 0 rather than invoking undefined conversion behaviour.
qint64 toCount(double value)
{
    // ±9.2e18 lies just inside qint64's range of about ±9.22e18, so the cast below is always
    // defined. For example, a principal of 1e6 over an instalment of 1e-300 gives 1e306, which
    // counts as 0.
    if (!std::isfinite(value) || value < -9.2e18 || value > 9.2e18)
        return 0;
    return static_cast<qint64>(value);
}

} // namespace

QString toString(AccountType type)
{
    return detail::kAccountTypes.toString(type);
}

std::optional<AccountType> accountTypeFromString(const QString& text)
{
    return detail::kAccountTypes.fromString(text);
}

const QList<AccountType>& allAccountTypes()
{
    // Built on the first call and kept after it, so every caller shares one list by reference.
    static const QList<AccountType> all = detail::kAccountTypes.all();
    return all;
}

bool isLiability(AccountType type)
{
    return type == AccountType::CreditCard || type == AccountType::Loan;
}

QString toString(DebtKind kind)
{
    return detail::kDebtKinds.toString(kind);
}

std::optional<DebtKind> debtKindFromString(const QString& text)
{
    return detail::kDebtKinds.fromString(text);
}

const QList<DebtKind>& allDebtKinds()
{
    static const QList<DebtKind> all = detail::kDebtKinds.all();
    return all;
}

QString toString(HoldingKind kind)
{
    return detail::kHoldingKinds.toString(kind);
}

std::optional<HoldingKind> holdingKindFromString(const QString& text)
{
    return detail::kHoldingKinds.fromString(text);
}

const QList<HoldingKind>& allHoldingKinds()
{
    static const QList<HoldingKind> all = detail::kHoldingKinds.all();
    return all;
}

double Debt::paid() const
{
    double sum = 0;
    for (const auto& p : payments)
        sum += p.amount;
    return sum;
}

double Debt::remaining() const
{
    // An overpaid debt does not go negative: a principal of 100 with payments of 120 gives -20,
    // which is returned as 0.
    const double left = principal - paid();
    return left > 0 ? left : 0;
}

double Debt::progress() const
{
    // Written as a negation so that a NaN principal also returns 0, along with 0 and negative
    // principals, before any division.
    if (!(principal > 0))
        return 0;
    const double ratio = paid() / principal;
    // Overpayment is capped: 150 paid on a principal of 100 gives 1.5, which becomes 1.
    return ratio > 1 ? 1 : ratio;
}

qint64 Debt::installmentsTotal() const
{
    if (!isInstallment || !(installmentAmount > 0))
        return 0;
    // A part instalment counts as a whole one: a principal of 1000 in instalments of 300 gives
    // 3.33, so 4.
    return toCount(std::ceil(principal / installmentAmount));
}

qint64 Debt::installmentsPaid() const
{
    if (!isInstallment || !(installmentAmount > 0))
        return 0;
    // Only whole instalments count: 650 paid in instalments of 300 gives 2.17, so 2.
    return toCount(std::floor(paid() / installmentAmount));
}

size_t qHash(const Account& a, size_t seed)
{
    return qHashMulti(seed, a.id, a.name, a.type, a.openingBalance, a.currency, a.creditLimit, a.includeInNetWorth,
                      a.archived, a.note);
}

size_t qHash(const DebtPayment& p, size_t seed)
{
    return qHashMulti(seed, p.id, p.date, p.amount, p.note);
}

size_t qHash(const Debt& d, size_t seed)
{
    seed = qHashMulti(seed, d.id, d.counterparty, d.kind, d.title, d.principal, d.currency, d.interestNote);
    // The seed is chained through each step, so the order of the fields changes the hash.
    seed = detail::hashOptional(d.dueDate, seed);
    return qHashMulti(seed, d.payments, d.settled, d.isInstallment, d.installmentAmount, d.installmentFrequency);
}

size_t qHash(const Holding& h, size_t seed)
{
    return qHashMulti(seed, h.id, h.name, h.symbol, h.kind, h.quantity, h.costBasis, h.currentPrice, h.currency);
}

} // namespace kv
