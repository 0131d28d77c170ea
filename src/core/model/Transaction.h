#pragma once

#include "core/model/Clock.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

// Direction of a money movement; the sign of a transaction comes from here, never from its amount.
enum class TxType
{
    Expense,
    Income,
    Transfer,
};

QString toString(TxType type);
std::optional<TxType> txTypeFromString(const QString& text);
const QList<TxType>& allTxTypes();
inline size_t qHash(TxType value, size_t seed = 0)
{
    return ::qHash(static_cast<int>(value), seed);
}

// One category line of a split transaction.
struct Split
{
    QUuid id = QUuid::createUuid();
    QString category = QStringLiteral("Other");
    QString subcategory;
    double amount = 0;

    bool operator==(const Split&) const = default;
};

} // namespace kv

Q_DECLARE_TYPEINFO(kv::Split, Q_RELOCATABLE_TYPE);

namespace kv {

// One money movement. `amount` is the magnitude; `type` gives the direction.
struct Transaction
{
    QUuid id = QUuid::createUuid();
    QDateTime date = Clock::now();
    QString payee;
    QString category = QStringLiteral("Other");
    QString subcategory;
    double amount = 0;
    QString currency = QStringLiteral("USD");
    TxType type = TxType::Expense;
    QString note;
    std::optional<QUuid> accountID;
    std::optional<QUuid> transferAccountID;
    QList<QString> tags;
    QList<Split> splits;
    QString attachment;
    QString image;
    bool cleared = false;
    QList<QString> companions;

    bool operator==(const Transaction&) const = default;
};

size_t qHash(const Split& split, size_t seed = 0);
size_t qHash(const Transaction& tx, size_t seed = 0);

} // namespace kv

// Records hold only relocatable members, so their lists grow by realloc rather than record by record.
Q_DECLARE_TYPEINFO(kv::Transaction, Q_RELOCATABLE_TYPE);
