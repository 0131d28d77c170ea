/*
 * Gives each record type one forEachField overload that hands a visitor every key name of the file
 * together with a reference to the member it maps to, in the order the keys appear. Because R may
 * be the record or its const form, the writer visits const records and the reader fills mutable
 * ones through the same list. fieldNames runs that visit over a default record to collect just the
 * names. Adding a member means adding a call at its sorted place; a member with no call here is
 * neither written nor read.
 */
#pragma once

// The field lists of every record of the data file, in sorted key order. One list drives both the
// writer (which must emit keys sorted) and the reader (which looks keys up by name).

#include "core/model/AppData.h"
#include "core/model/ChatMessage.h"

#include <QStringList>

#include <concepts>
#include <string_view>
#include <type_traits>

namespace kv::detail {

// Exact type match, const or not: a type derived from a record, or a reference type, matches no
// overload.
template <typename R, typename Base>
concept RecordOf = std::same_as<std::remove_const_t<R>, Base>;

// Seventeen keys; the order is byte order, so "transferAccountID" comes before "type" because 'r'
// (0x72) sorts before 'y' (0x79). The string is the key in the file: renaming it leaves the values
// in files written under the old key unread.
template <typename R, typename V>
requires RecordOf<R, Transaction>
void forEachField(R& r, V&& v)
{
    v("accountID", r.accountID);
    v("amount", r.amount);
    v("attachment", r.attachment);
    v("category", r.category);
    v("cleared", r.cleared);
    v("companions", r.companions);
    v("currency", r.currency);
    v("date", r.date);
    v("id", r.id);
    v("image", r.image);
    v("note", r.note);
    v("payee", r.payee);
    v("splits", r.splits);
    v("subcategory", r.subcategory);
    v("tags", r.tags);
    v("transferAccountID", r.transferAccountID);
    v("type", r.type);
}

// A split carries only its own amount, category, id and subcategory.
template <typename R, typename V>
requires RecordOf<R, Split>
void forEachField(R& r, V&& v)
{
    v("amount", r.amount);
    v("category", r.category);
    v("id", r.id);
    v("subcategory", r.subcategory);
}

// Key order here goes "creditLimit", "currency", "id", "includeInNetWorth": 'r' sorts before 'u'
// and "id" before "in".
template <typename R, typename V>
requires RecordOf<R, Account>
void forEachField(R& r, V&& v)
{
    v("archived", r.archived);
    v("creditLimit", r.creditLimit);
    v("currency", r.currency);
    v("id", r.id);
    v("includeInNetWorth", r.includeInNetWorth);
    v("name", r.name);
    v("note", r.note);
    v("openingBalance", r.openingBalance);
    v("type", r.type);
}

// The elements of a debt's "payments" key use this list.
template <typename R, typename V>
requires RecordOf<R, DebtPayment>
void forEachField(R& r, V&& v)
{
    v("amount", r.amount);
    v("date", r.date);
    v("id", r.id);
    v("note", r.note);
}

// Byte order gives "installmentAmount", "installmentFrequency", "interestNote", "isInstallment":
// the names part at 'A' < 'F', then "ins" < "int" < "is".
template <typename R, typename V>
requires RecordOf<R, Debt>
void forEachField(R& r, V&& v)
{
    v("counterparty", r.counterparty);
    v("currency", r.currency);
    v("dueDate", r.dueDate);
    v("id", r.id);
    v("installmentAmount", r.installmentAmount);
    v("installmentFrequency", r.installmentFrequency);
    v("interestNote", r.interestNote);
    v("isInstallment", r.isInstallment);
    v("kind", r.kind);
    v("payments", r.payments);
    v("principal", r.principal);
    v("settled", r.settled);
    v("title", r.title);
}

// Key names such as "kind" are unique only within one record, so the same name can mean different
// things in Debt and Holding.
template <typename R, typename V>
requires RecordOf<R, Holding>
void forEachField(R& r, V&& v)
{
    v("costBasis", r.costBasis);
    v("currency", r.currency);
    v("currentPrice", r.currentPrice);
    v("id", r.id);
    v("kind", r.kind);
    v("name", r.name);
    v("quantity", r.quantity);
    v("symbol", r.symbol);
}

// "monthlyLimit" sorts before "note" and "rollover" before "subcategory" by first letter alone.
template <typename R, typename V>
requires RecordOf<R, Budget>
void forEachField(R& r, V&& v)
{
    v("category", r.category);
    v("id", r.id);
    v("monthlyLimit", r.monthlyLimit);
    v("note", r.note);
    v("rollover", r.rollover);
    v("subcategory", r.subcategory);
}

// "nextDate" sits between "name" and "type"; "name" < "nextDate" because 'a' < 'e'.
template <typename R, typename V>
requires RecordOf<R, RecurringRule>
void forEachField(R& r, V&& v)
{
    v("amount", r.amount);
    v("category", r.category);
    v("enabled", r.enabled);
    v("frequency", r.frequency);
    v("id", r.id);
    v("name", r.name);
    v("nextDate", r.nextDate);
    v("type", r.type);
}

// "desc", not a longer form, is the key in the file; "saved" and "targetDate" follow "priority" as
// 's' and 't' do.
template <typename R, typename V>
requires RecordOf<R, WishlistItem>
void forEachField(R& r, V&& v)
{
    v("currency", r.currency);
    v("desc", r.desc);
    v("id", r.id);
    v("image", r.image);
    v("name", r.name);
    v("note", r.note);
    v("price", r.price);
    v("priority", r.priority);
    v("saved", r.saved);
    v("targetDate", r.targetDate);
    v("url", r.url);
}

template <typename R, typename V>
requires RecordOf<R, SavingsGoal>
void forEachField(R& r, V&& v)
{
    v("currency", r.currency);
    v("desc", r.desc);
    v("id", r.id);
    v("name", r.name);
    v("recurring", r.recurring);
    v("saved", r.saved);
    v("target", r.target);
    v("targetDate", r.targetDate);
}

// "contains", "enabled" and "field" come after "category" and before "id" by their first letters.
template <typename R, typename V>
requires RecordOf<R, CategoryRule>
void forEachField(R& r, V&& v)
{
    v("category", r.category);
    v("contains", r.contains);
    v("enabled", r.enabled);
    v("field", r.field);
    v("id", r.id);
    v("subcategory", r.subcategory);
}

template <typename R, typename V>
requires RecordOf<R, SavedReport>
void forEachField(R& r, V&& v)
{
    v("body", r.body);
    v("created", r.created);
    v("id", r.id);
    v("title", r.title);
}

template <typename R, typename V>
requires RecordOf<R, Contact>
void forEachField(R& r, V&& v)
{
    v("email", r.email);
    v("googleResourceName", r.googleResourceName);
    v("id", r.id);
    v("name", r.name);
    v("phone", r.phone);
    v("source", r.source);
}

// A chat message has a field list for single-record encoding and decoding, though the document's
// own list below has no key for messages.
template <typename R, typename V>
requires RecordOf<R, ChatMessage>
void forEachField(R& r, V&& v)
{
    v("id", r.id);
    v("role", r.role);
    v("text", r.text);
}

// Upper-case letters sort before lower-case ones, so "googleClientID" precedes
// "googleClientSecret" ('I' < 'S') and "roundUpGoalID" precedes "roundUpTo" ('G' < 'T');
// "currencySymbol" precedes "customExpenseCategories" because 'r' < 's'.
template <typename R, typename V>
requires RecordOf<R, AppSettings>
void forEachField(R& r, V&& v)
{
    v("accountLogos", r.accountLogos);
    v("apiKey", r.apiKey);
    v("baseCurrency", r.baseCurrency);
    v("currencySymbol", r.currencySymbol);
    v("customExpenseCategories", r.customExpenseCategories);
    v("customIncomeCategories", r.customIncomeCategories);
    v("defaultModel", r.defaultModel);
    v("googleAccessToken", r.googleAccessToken);
    v("googleClientID", r.googleClientID);
    v("googleClientSecret", r.googleClientSecret);
    v("googleKey", r.googleKey);
    v("googleRefreshToken", r.googleRefreshToken);
    v("googleTokenExpiry", r.googleTokenExpiry);
    v("hiddenDefaultCategories", r.hiddenDefaultCategories);
    v("lastAutoReportMonth", r.lastAutoReportMonth);
    v("merchantLogos", r.merchantLogos);
    v("monthlyIncomeHint", r.monthlyIncomeHint);
    v("notificationsEnabled", r.notificationsEnabled);
    v("openAIKey", r.openAIKey);
    v("requireBiometricUnlock", r.requireBiometricUnlock);
    v("roundUpEnabled", r.roundUpEnabled);
    v("roundUpGoalID", r.roundUpGoalID);
    v("roundUpTo", r.roundUpTo);
    v("subcategories", r.subcategories);
    v("userName", r.userName);
}

// The root object's thirteen keys; "settings" is the one nested AppSettings object, and
// "recurring" < "reports" < "rules" follows 'c' < 'p' < 'u'.
template <typename R, typename V>
requires RecordOf<R, AppData>
void forEachField(R& r, V&& v)
{
    v("accounts", r.accounts);
    v("budgets", r.budgets);
    v("contacts", r.contacts);
    v("debts", r.debts);
    v("fxRates", r.fxRates);
    v("goals", r.goals);
    v("holdings", r.holdings);
    v("recurring", r.recurring);
    v("reports", r.reports);
    v("rules", r.rules);
    v("settings", r.settings);
    v("transactions", r.transactions);
    v("wishlist", r.wishlist);
}

// The key names of a record in the order the writer emits them.
template <typename T>
QStringList fieldNames()
{
    // T must be default-constructible; the visitor only takes names and never reads the values, so
    // whatever the defaults hold does not matter.
    T record{};
    QStringList names;
    forEachField(record, [&](std::string_view name, auto&) {
        // Every key is a string literal in plain ASCII, so its view is valid and Latin-1
        // conversion gives the same text.
        names.append(QString::fromLatin1(name.data(), qsizetype(name.size())));
    });
    return names;
}

} // namespace kv::detail
