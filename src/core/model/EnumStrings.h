/*
 * Pairs each enumeration value with the exact text written for it in the data file, one table per
 * type, and lets generic code find the table by the enumeration alone. readField calls
 * enumTable(E{}), so overload resolution on the type picks the table and the tag value itself is
 * never read. Each text here is a stored format: changing one (say "Credit Card") makes files
 * holding the old text read that field as unreadable.
 */
#pragma once

// Stored strings of every enumeration of the data file and the catalogues.

#include "core/model/Catalogues.h"
#include "core/model/EnumTable.h"
#include "core/model/Planning.h"
#include "core/model/Transaction.h"
#include "core/model/Wallets.h"

namespace kv::detail {

inline constexpr EnumTable<TxType, 3> kTxTypes{{
    {TxType::Expense, "Expense"},
    {TxType::Income, "Income"},
    {TxType::Transfer, "Transfer"},
}};

// The count in the template argument must equal the entries listed, because the readers walk all N
// entries; a new value needs both.
inline constexpr EnumTable<AccountType, 8> kAccountTypes{{
    {AccountType::Checking, "Checking"},
    {AccountType::Savings, "Savings"},
    {AccountType::CreditCard, "Credit Card"},
    {AccountType::Cash, "Cash"},
    {AccountType::MobileMoney, "Mobile Money"},
    {AccountType::Investment, "Investment"},
    {AccountType::Loan, "Loan"},
    {AccountType::Other, "Other"},
}};

inline constexpr EnumTable<DebtKind, 2> kDebtKinds{{
    {DebtKind::IOwe, "I Owe"},
    {DebtKind::OwedToMe, "Owed To Me"},
}};

inline constexpr EnumTable<HoldingKind, 3> kHoldingKinds{{
    {HoldingKind::Stock, "Stock"},
    {HoldingKind::Crypto, "Crypto"},
    {HoldingKind::Other, "Other"},
}};

// Stored texts need not match the enumerator names: Biweekly is written with a hyphen.
inline constexpr EnumTable<RecurFrequency, 4> kFrequencies{{
    {RecurFrequency::Weekly, "Weekly"},
    {RecurFrequency::Biweekly, "Bi-weekly"},
    {RecurFrequency::Monthly, "Monthly"},
    {RecurFrequency::Yearly, "Yearly"},
}};

inline constexpr EnumTable<WishPriority, 4> kPriorities{{
    {WishPriority::Low, "Low"},
    {WishPriority::Medium, "Medium"},
    {WishPriority::High, "High"},
    {WishPriority::Dream, "Dream"},
}};

inline constexpr EnumTable<AIProvider, 3> kProviders{{
    {AIProvider::Anthropic, "Anthropic"},
    {AIProvider::OpenAI, "OpenAI"},
    {AIProvider::Google, "Google"},
}};

inline constexpr const auto& enumTable(TxType)
{
    return kTxTypes;
}
inline constexpr const auto& enumTable(AccountType)
{
    return kAccountTypes;
}
inline constexpr const auto& enumTable(DebtKind)
{
    return kDebtKinds;
}
inline constexpr const auto& enumTable(HoldingKind)
{
    return kHoldingKinds;
}
inline constexpr const auto& enumTable(RecurFrequency)
{
    return kFrequencies;
}
inline constexpr const auto& enumTable(WishPriority)
{
    return kPriorities;
}
inline constexpr const auto& enumTable(AIProvider)
{
    return kProviders;
}

} // namespace kv::detail
