#include "core/store/KeptChanges.h"

#include "core/model/RecordLists.h"
#include "core/store/DocumentMerge.h"
#include "core/store/SecretStore.h"

#include <QHash>

#include <utility>

namespace kv {

namespace {

// Every list of the document, in the order the data file writes them.
template <typename Visit>
void forEachList(Visit&& visit)
{
    visit(&AppData::accounts);
    visit(&AppData::budgets);
    visit(&AppData::contacts);
    visit(&AppData::debts);
    visit(&AppData::goals);
    visit(&AppData::holdings);
    visit(&AppData::recurring);
    visit(&AppData::reports);
    visit(&AppData::rules);
    visit(&AppData::transactions);
    visit(&AppData::wishlist);
}

// The records of `now` added or changed since `inFile` go to `changed`, their versions in the file
// and the records deleted since to `was`.
template <typename Records>
void collectTouched(const Records* inFile, const Records& now, Records& changed, Records& was)
{
    using T = typename Records::value_type;
    const QHash<QUuid, qsizetype> index = inFile ? positionsById(*inFile) : QHash<QUuid, qsizetype>();
    QSet<QUuid> stayed;
    stayed.reserve(now.size());
    for (const T& record : now) {
        const auto it = index.constFind(record.id);
        if (it == index.cend()) {
            changed.append(record);
            continue;
        }
        stayed.insert(record.id);
        const T& before = inFile->at(*it);
        if (!(before == record)) {
            changed.append(record);
            was.append(before);
        }
    }
    if (!inFile)
        return;
    for (const T& record : *inFile) {
        if (!stayed.contains(record.id))
            was.append(record);
    }
}

// `current` with the touched records as `kept` has them: each in its place where `current` has it,
// the others after them; a touched record that `kept` lacks is left out.
template <typename Records>
Records withTouched(const Records& current, const Records& kept, const QSet<QUuid>& touched)
{
    using T = typename Records::value_type;
    if (touched.isEmpty())
        return current;
    const QHash<QUuid, qsizetype> index = positionsById(kept);
    Records out;
    out.reserve(current.size() + kept.size());
    QSet<QUuid> placed;
    for (const T& record : current) {
        if (!touched.contains(record.id)) {
            out.append(record);
            continue;
        }
        const auto it = index.constFind(record.id);
        if (it != index.cend()) {
            out.append(kept.at(*it));
            placed.insert(record.id);
        }
    }
    for (const T& record : kept) {
        if (!placed.contains(record.id))
            out.append(record);
    }
    return out;
}

} // namespace

KeptChanges KeptChanges::between(const AppData* inFile, const AppData& now, const DerivedInBulk& derived)
{
    KeptChanges out;
    forEachList([&](auto list) {
        collectTouched(inFile ? &(inFile->*list) : nullptr, now.*list, out.now.*list, out.base.*list);
    });
    out.now.settings = now.settings;
    out.now.fxRates = now.fxRates;
    if (inFile) {
        out.base.settings = inFile->settings;
        out.base.fxRates = inFile->fxRates;
    }
    blankSecrets(out.now.settings);
    blankSecrets(out.base.settings);
    if (!derived.isEmpty()) {
        const QHash<QUuid, qsizetype> before = positionsById(out.base.transactions);
        for (const Transaction& tx : std::as_const(out.now.transactions)) {
            const auto it = before.constFind(tx.id);
            if (it != before.cend() && derived.yieldsToDeletion(out.base.transactions.at(*it), tx))
                out.derivedInBulk.insert(tx.id);
        }
    }
    return out;
}

bool KeptChanges::isEmpty() const
{
    bool noRecords = true;
    forEachList([&](auto list) { noRecords = noRecords && (now.*list).isEmpty() && (base.*list).isEmpty(); });
    return noRecords && now.settings == base.settings && now.fxRates == base.fxRates;
}

Result<AppData> KeptChanges::bringInto(const AppData& current) const
{
    // The base and this side are the document as it is, with the touched records as they were in
    // the file and as they were kept: every record untouched here takes what `current` holds.
    AppData was = current;
    AppData mine = current;
    forEachList([&](auto list) {
        QSet<QUuid> touched;
        for (const auto& record : now.*list)
            touched.insert(record.id);
        for (const auto& record : base.*list)
            touched.insert(record.id);
        was.*list = withTouched(current.*list, base.*list, touched);
        mine.*list = withTouched(current.*list, now.*list, touched);
    });
    was.settings = base.settings;
    was.fxRates = base.fxRates;
    mine.settings = now.settings;
    mine.fxRates = now.fxRates;
    // The keys live outside the document; the ones `current` holds stay.
    applySecrets(was.settings, secretsOf(current.settings));
    applySecrets(mine.settings, secretsOf(current.settings));
    DerivedInBulk marks;
    for (const Transaction& tx : now.transactions) {
        if (derivedInBulk.contains(tx.id))
            marks.mark(tx, 0);
    }
    return mergeDocuments(was, mine, current, marks);
}

} // namespace kv
