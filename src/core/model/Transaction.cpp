/*
 * Maps TxType to and from its text through one shared table, and hashes Split and Transaction from
 * every field their defaulted operator== compares, so records that compare equal hash equal.
 */
#include "core/model/Transaction.h"

#include "core/model/EnumStrings.h"
#include "core/model/HashHelpers.h"

namespace kv {
QString toString(TxType type)
{
    return detail::kTxTypes.toString(type);
}

std::optional<TxType> txTypeFromString(const QString& text)
{
    return detail::kTxTypes.fromString(text);
}

const QList<TxType>& allTxTypes()
{
    // Built once, on the first call; every later call returns that same list.
    static const QList<TxType> all = detail::kTxTypes.all();
    return all;
}

size_t qHash(const Split& s, size_t seed)
{
    return qHashMulti(seed, s.id, s.category, s.subcategory, s.amount);
}

size_t qHash(const Transaction& t, size_t seed)
{
    seed = qHashMulti(seed, t.id, t.date, t.payee, t.category, t.subcategory, t.amount, t.currency, t.type, t.note);
    seed = detail::hashOptional(t.accountID, seed);
    seed = detail::hashOptional(t.transferAccountID, seed);
    return qHashMulti(seed, t.tags, t.splits, t.attachment, t.image, t.cleared, t.companions);
}

} // namespace kv
