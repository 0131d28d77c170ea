#pragma once

#include "core/model/Clock.h"
#include "core/model/Transaction.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

// A monthly spending limit for a category (or one of its subcategories).
struct Budget
{
    QUuid id = QUuid::createUuid();
    QString category = QStringLiteral("Other");
    QString subcategory;
    double monthlyLimit = 0;
    QString note;
    bool rollover = false;

    // "Category" or "Category › Subcategory".
    QString label() const;

    bool operator==(const Budget&) const = default;
};

enum class RecurFrequency
{
    Weekly,
    Biweekly,
    Monthly,
    Yearly,
};

QString toString(RecurFrequency frequency);
std::optional<RecurFrequency> recurFrequencyFromString(const QString& text);
const QList<RecurFrequency>& allRecurFrequencies();
inline size_t qHash(RecurFrequency value, size_t seed = 0)
{
    return ::qHash(static_cast<int>(value), seed);
}

// A transaction the store posts by itself when it falls due.
struct RecurringRule
{
    QUuid id = QUuid::createUuid();
    QString name;
    double amount = 0;
    TxType type = TxType::Expense;
    QString category = QStringLiteral("Bills");
    RecurFrequency frequency = RecurFrequency::Monthly;
    QDateTime nextDate = Clock::now();
    bool enabled = true;

    bool operator==(const RecurringRule&) const = default;
};

// Lowest to highest.
enum class WishPriority
{
    Low,
    Medium,
    High,
    Dream,
};

QString toString(WishPriority priority);
std::optional<WishPriority> wishPriorityFromString(const QString& text);
const QList<WishPriority>& allWishPriorities();
inline size_t qHash(WishPriority value, size_t seed = 0)
{
    return ::qHash(static_cast<int>(value), seed);
}

struct WishlistItem
{
    QUuid id = QUuid::createUuid();
    QString name;
    double price = 0;
    double saved = 0;
    QString currency = QStringLiteral("USD");
    WishPriority priority = WishPriority::Medium;
    std::optional<QDateTime> targetDate;
    QString url;
    QString note;
    QString image;
    QString desc;

    bool operator==(const WishlistItem&) const = default;
};

struct SavingsGoal
{
    QUuid id = QUuid::createUuid();
    QString name = QStringLiteral("Emergency Fund");
    double target = 0;
    double saved = 0;
    QString currency = QStringLiteral("USD");
    std::optional<QDateTime> targetDate;
    bool recurring = false;
    QString desc;

    // Calendar months left from the start of today (Clock) to targetDate, counting a part month
    // as a whole one and never less than 1; 0 once the date has passed; absent without a date.
    std::optional<qint64> monthsRemaining() const;

    bool operator==(const SavingsGoal&) const = default;
};

size_t qHash(const Budget& budget, size_t seed = 0);
size_t qHash(const RecurringRule& rule, size_t seed = 0);
size_t qHash(const WishlistItem& item, size_t seed = 0);
size_t qHash(const SavingsGoal& goal, size_t seed = 0);

} // namespace kv

// Records hold only relocatable members, so their lists grow by realloc rather than record by record.
Q_DECLARE_TYPEINFO(kv::Budget, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kv::RecurringRule, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kv::WishlistItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kv::SavingsGoal, Q_RELOCATABLE_TYPE);
