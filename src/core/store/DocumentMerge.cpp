#include "core/store/DocumentMerge.h"

#include "core/finance/RecurringPosting.h"
#include "core/model/DataFile.h"
#include "core/model/RecordLists.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

#include <functional>
#include <vector>

namespace kv {

namespace {

// Absent values are QJsonValue::Undefined, so "deleted" is just another value.
QJsonValue merge3(const QJsonValue& b, const QJsonValue& m, const QJsonValue& t)
{
    if (m == t)
        return m;
    if (m == b)
        return t;
    return m; // changed on mine only, or on both sides: the application's value
}

QJsonObject mergeObject(const QJsonObject& b, const QJsonObject& m, const QJsonObject& t)
{
    QJsonObject out;
    QSet<QString> keys;
    for (const QJsonObject* o : {&b, &m, &t}) {
        for (auto it = o->begin(); it != o->end(); ++it)
            keys.insert(it.key());
    }
    for (const QString& key : keys) {
        const QJsonValue v = merge3(b.value(key), m.value(key), t.value(key));
        if (!v.isUndefined())
            out.insert(key, v);
    }
    return out;
}

// Whether a record changed here (`mine`, from `base`) and deleted on disk stays deleted; by default
// the change here wins and the record stays.
template <typename T>
using YieldsToDeletion = std::function<bool(const T& base, const T& mine)>;

// What a record both sides added under the same id held before either side changed it, where the
// program knows (a recurring posting: each side made the same record from the same rule and date);
// none where it does not.
template <typename T>
using CommonOrigin = std::function<std::optional<T>(const T& mine, const T& theirs)>;

template <typename Records, typename T = typename Records::value_type>
Result<Records> mergeList(const Records& bList, const Records& mList, const Records& tList,
                          const YieldsToDeletion<T>& yields = {}, const CommonOrigin<T>& origin = {});

// A record changed on both sides: merged field by field through its JSON form. Without a base
// (added on both sides with the same id) every differing field is the application's.
template <typename T>
Result<T> mergeFields(const T* b, const T& m, const T& t)
{
    auto mj = DataFile::toJsonObject(m);
    if (!mj)
        return mj.error();
    auto tj = DataFile::toJsonObject(t);
    if (!tj)
        return tj.error();
    QJsonObject bj;
    if (b) {
        auto encoded = DataFile::toJsonObject(*b);
        if (!encoded)
            return encoded.error();
        bj = encoded.value();
    }
    return DataFile::fromJsonObject<T>(mergeObject(bj, mj.value(), tj.value()));
}

// A record that holds a list of records of its own (a debt's payments):
// that list is merged by ids as the document's lists are, so a payment deleted on one side and
// untouched on the other stays deleted, then the other fields one by one.
template <typename T, typename Nested>
Result<T> mergeWithNested(const T* b, const T& m, const T& t, QList<Nested> T::*nested)
{
    auto list = mergeList(b ? b->*nested : QList<Nested>(), m.*nested, t.*nested);
    if (!list)
        return list.error();
    T mine = m;
    T theirs = t;
    mine.*nested = list.value();
    theirs.*nested = list.value();
    if (!b)
        return mergeFields<T>(nullptr, mine, theirs);
    T base = *b;
    base.*nested = list.value();
    return mergeFields(&base, mine, theirs);
}

template <typename T>
Result<T> mergeRecord(const T* b, const T& m, const T& t)
{
    return mergeFields(b, m, t);
}

// A transaction's amount and its splits are one value: the splits add up to the amount, so taking
// the amount from one side and the splits (or some of them) from the other would leave them apart.
// Changed on one side only, the pair takes that side; changed on both, the application's pair.
// The other fields merge one by one.
Result<Transaction> mergeRecord(const Transaction* b, const Transaction& m, const Transaction& t)
{
    const auto changed = [b](const Transaction& side) {
        return !b || side.amount != b->amount || side.splits != b->splits;
    };
    const Transaction& chosen = changed(m) || !changed(t) ? m : t;
    const auto withPair = [&chosen](Transaction tx) {
        tx.amount = chosen.amount;
        tx.splits = chosen.splits;
        return tx;
    };
    const Transaction mine = withPair(m);
    const Transaction theirs = withPair(t);
    if (!b)
        return mergeFields<Transaction>(nullptr, mine, theirs);
    const Transaction base = withPair(*b);
    return mergeFields(&base, mine, theirs);
}

Result<Debt> mergeRecord(const Debt* b, const Debt& m, const Debt& t)
{
    return mergeWithNested(b, m, t, &Debt::payments);
}

// A rule whose next date both sides moved on: each side posted the dates before its own, so the
// later one is where the rule stands. The earlier would show dates as due whose postings the merged
// document already holds.
Result<RecurringRule> mergeRecord(const RecurringRule* b, const RecurringRule& m, const RecurringRule& t)
{
    auto merged = mergeFields(b, m, t);
    if (merged && b && m.nextDate > b->nextDate && t.nextDate > b->nextDate)
        merged.value().nextDate = std::max(m.nextDate, t.nextDate);
    return merged;
}

template <typename T>
Result<T> mergeOne(const T* b, const T& m, const T& t)
{
    if (m == t)
        return m;
    if (b && *b == m)
        return t;
    if (b && *b == t)
        return m;
    return mergeRecord(b, m, t);
}

template <typename Records, typename T>
Result<Records> mergeList(const Records& bList, const Records& mList, const Records& tList,
                          const YieldsToDeletion<T>& yields, const CommonOrigin<T>& origin)
{
    if (mList == bList)
        return tList;
    if (tList == bList || mList == tList)
        return mList;

    const QHash<QUuid, qsizetype> base = positionsById(bList);
    const QHash<QUuid, qsizetype> theirs = positionsById(tList);
    QSet<QUuid> inMine;
    inMine.reserve(mList.size());

    // Records kept from mine, in mine's order, merged with their disk versions.
    Records kept;
    kept.reserve(mList.size());
    for (const T& m : mList) {
        inMine.insert(m.id);
        const auto b = base.constFind(m.id);
        const T* bRec = b != base.cend() ? &bList.at(*b) : nullptr;
        const auto t = theirs.constFind(m.id);
        if (t != theirs.cend()) {
            // Added on both sides and no longer alike: merged against what both started from where
            // that is known, so the side that changed a field keeps its change.
            std::optional<T> common;
            if (!bRec && origin && !(m == tList.at(*t))) {
                common = origin(m, tList.at(*t));
                if (common)
                    bRec = &*common;
            }
            auto merged = mergeOne(bRec, m, tList.at(*t));
            if (!merged)
                return merged.error();
            kept.append(std::move(merged.value()));
        } else if (!bRec || (!(*bRec == m) && !(yields && yields(*bRec, m)))) {
            kept.append(m); // added here, or changed here while deleted there
        }
        // else: deleted on disk and untouched here (or changed here only in a way that yields)
    }

    // Records only on disk: additions there, or records deleted here that the disk side changed.
    // Each goes right after its nearest predecessor in the disk list that is part of the result.
    QSet<QUuid> inResult;
    inResult.reserve(kept.size() + tList.size());
    for (const T& r : kept)
        inResult.insert(r.id);
    QHash<QUuid, std::vector<qsizetype>> after; // anchor id (null = front) -> indexes into tList
    QUuid anchor;
    for (qsizetype i = 0; i < tList.size(); ++i) {
        const T& t = tList.at(i);
        if (inMine.contains(t.id)) {
            if (inResult.contains(t.id))
                anchor = t.id;
            continue;
        }
        const auto b = base.constFind(t.id);
        if (b != base.cend() && bList.at(*b) == t)
            continue; // deleted here, unchanged there
        after[anchor].push_back(i);
        inResult.insert(t.id);
        anchor = t.id;
    }
    if (after.isEmpty())
        return kept;

    Records out;
    out.reserve(inResult.size());
    std::vector<qsizetype> stack;
    auto pushFollowers = [&](const QUuid& id) {
        const auto it = after.constFind(id);
        if (it == after.cend())
            return;
        for (auto r = it->rbegin(); r != it->rend(); ++r)
            stack.push_back(*r);
    };
    auto drain = [&] {
        while (!stack.empty()) {
            const qsizetype i = stack.back();
            stack.pop_back();
            out.append(tList.at(i));
            pushFollowers(tList.at(i).id);
        }
    };
    pushFollowers(QUuid());
    drain();
    for (const T& r : kept) {
        out.append(r);
        pushFollowers(r.id);
        drain();
    }
    return out;
}

QMap<QString, double> mergeRates(const QMap<QString, double>& b, const QMap<QString, double>& m,
                                 const QMap<QString, double>& t)
{
    if (m == b)
        return t;
    if (t == b || m == t)
        return m;
    QSet<QString> keys;
    for (const auto* map : {&b, &m, &t}) {
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            keys.insert(it.key());
    }
    QMap<QString, double> out;
    for (const QString& key : keys) {
        const std::optional<double> bv = b.contains(key) ? std::optional(b.value(key)) : std::nullopt;
        const std::optional<double> mv = m.contains(key) ? std::optional(m.value(key)) : std::nullopt;
        const std::optional<double> tv = t.contains(key) ? std::optional(t.value(key)) : std::nullopt;
        const std::optional<double> v = (mv == tv || mv != bv) ? mv : tv;
        if (v)
            out.insert(key, *v);
    }
    return out;
}

Result<AppSettings> mergeSettings(const AppSettings& b, const AppSettings& m, const AppSettings& t)
{
    if (m == b)
        return t;
    if (t == b || m == t)
        return m;
    auto bj = DataFile::toJsonObject(b);
    auto mj = DataFile::toJsonObject(m);
    auto tj = DataFile::toJsonObject(t);
    if (!bj)
        return bj.error();
    if (!mj)
        return mj.error();
    if (!tj)
        return tj.error();
    return DataFile::fromJsonObject<AppSettings>(mergeObject(bj.value(), mj.value(), tj.value()));
}

template <typename Records, typename T = typename Records::value_type>
bool mergeInto(Records& out, const Records& b, const Records& m, const Records& t, std::optional<Error>& error,
               const YieldsToDeletion<T>& yields = {}, const CommonOrigin<T>& origin = {})
{
    auto merged = mergeList(b, m, t, yields, origin);
    if (!merged) {
        error = merged.error();
        return false;
    }
    out = std::move(merged.value());
    return true;
}

} // namespace

Result<AppData> mergeDocuments(const AppData& base, const AppData& mine, const AppData& theirs,
                               const DerivedInBulk& derivedInBulk)
{
    AppData out;
    std::optional<Error> error;
    YieldsToDeletion<Transaction> bulkYields;
    if (!derivedInBulk.isEmpty()) {
        bulkYields = [&derivedInBulk](const Transaction& b, const Transaction& m) {
            return derivedInBulk.yieldsToDeletion(b, m);
        };
    }
    // A transaction both sides added under one id is a recurring posting each side made for the same
    // rule and date (ids are otherwise new on each side): what that posting held is its common origin.
    // The rule is looked for as each version of the document has it, under either side's date, so
    // a posting one side moved to another day is still found by the other side's.
    const CommonOrigin<Transaction> posted = [&base, &mine, &theirs](const Transaction& m, const Transaction& t) {
        for (const AppData* doc : {&base, &mine, &theirs}) {
            for (const QDateTime* due : {&m.date, &t.date}) {
                if (std::optional<Transaction> made = RecurringPosting::postingWithId(*doc, m.id, *due))
                    return made;
            }
        }
        return std::optional<Transaction>();
    };
    const bool ok = mergeInto(out.transactions, base.transactions, mine.transactions, theirs.transactions, error,
                              bulkYields, posted) &&
                    mergeInto(out.budgets, base.budgets, mine.budgets, theirs.budgets, error) &&
                    mergeInto(out.wishlist, base.wishlist, mine.wishlist, theirs.wishlist, error) &&
                    mergeInto(out.recurring, base.recurring, mine.recurring, theirs.recurring, error) &&
                    mergeInto(out.goals, base.goals, mine.goals, theirs.goals, error) &&
                    mergeInto(out.contacts, base.contacts, mine.contacts, theirs.contacts, error) &&
                    mergeInto(out.accounts, base.accounts, mine.accounts, theirs.accounts, error) &&
                    mergeInto(out.debts, base.debts, mine.debts, theirs.debts, error) &&
                    mergeInto(out.rules, base.rules, mine.rules, theirs.rules, error) &&
                    mergeInto(out.reports, base.reports, mine.reports, theirs.reports, error) &&
                    mergeInto(out.holdings, base.holdings, mine.holdings, theirs.holdings, error);
    if (!ok)
        return *error;
    out.fxRates = mergeRates(base.fxRates, mine.fxRates, theirs.fxRates);
    auto settings = mergeSettings(base.settings, mine.settings, theirs.settings);
    if (!settings)
        return settings.error();
    out.settings = std::move(settings.value());
    return out;
}

} // namespace kv
