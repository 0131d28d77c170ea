#pragma once

#include "core/model/AppData.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace kv {

// What the ledger's filter bar narrows the list to. "All" is the neutral value of the category,
// type and tag filters; no wallet and no period mean every wallet and every date.
struct LedgerFilter
{
    QString search;
    QString category = QStringLiteral("All");
    QString type = QStringLiteral("All");
    std::optional<QUuid> account;
    QString tag = QStringLiteral("All");
    std::optional<QDateTime> start; // inclusive
    std::optional<QDateTime> end;   // exclusive
    std::optional<QString> periodLabel;

    bool operator==(const LedgerFilter&) const = default;
};

namespace ledger {

inline QString allText()
{
    return QStringLiteral("All");
}

// The filter tests in their fixed order; the search is used as typed (not trimmed).
bool passes(const Transaction& tx, const LedgerFilter& filter);

// The same tests with the filter's values prepared once, for testing many transactions.
class FilterCheck
{
public:
    explicit FilterCheck(const LedgerFilter& filter);
    bool passes(const Transaction& tx) const;

private:
    LedgerFilter m_filter;
    bool m_anyCategory;
    bool m_anyType;
    bool m_anyTag;
    std::optional<TxType> m_type; // unset with m_anyType false: no stored type matches
    std::optional<qint64> m_startMs;
    std::optional<qint64> m_endMs;
};

// Positions in `transactions` of those that pass, in stored order.
QList<qsizetype> filterIndices(const TransactionList& transactions, const LedgerFilter& filter);

// Signed base-currency value: expenses negative, incomes positive, transfers nothing.
double netValue(const AppData& data, const Transaction& tx);

// "All", then the expense and income categories and every stored transaction's category,
// without exact duplicates, in plain (case-sensitive, code-point) order.
QStringList allCategories(const AppData& data);
// "All", then every stored tag without exact duplicates, in plain order.
QStringList allTags(const AppData& data);

// A typed tag: trimmed, every inner space turned into "-"; letter case and tabs stay.
QString normaliseTag(const QString& text);

} // namespace ledger
} // namespace kv
