/*
 * Fills a damaged disk version back in from the last known base before the three-way merge.
 * restoreMissing appends every base record whose id the disk list lacks. fxRates gain the base
 * rate for each absent key. restoreSettings patches single settings through their JSON form,
 * guided by the places named in the decode faults. Records and rates already in the disk version
 * are never replaced, so the edits it does show survive.
 */
#include "core/store/DamagedMerge.h"

#include "core/model/DataFile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace kv {
namespace {

template <typename Records>
void restoreMissing(Records& theirs, const Records& base)
{
    using T = typename Records::value_type;
    // An empty base has nothing to add back, and returning here skips building the id set.
    if (base.isEmpty())
        return;
    QSet<QUuid> present;
    present.reserve(theirs.size());
    // Ids are collected first so that each base record costs one hash lookup. Restored records are
    // appended after the disk's own, in base order.
    for (const T& record : theirs)
        present.insert(record.id);
    for (const T& record : base) {
        if (!present.contains(record.id))
            theirs.append(record);
    }
}

// Settings that could not be read take the base value; a list of names that lost entries gets the
// base entries it lacks back.
AppSettings restoreSettings(const AppSettings& theirs, const AppSettings& base, const DecodeFaults& faults)
{
    // When the whole settings object was unreadable, the base settings are taken wholesale.
    if (faults.isUnreadable(QStringLiteral("settings")))
        return base;
    auto theirsJson = DataFile::toJsonObject(theirs);
    auto baseJson = DataFile::toJsonObject(base);
    if (!theirsJson || !baseJson)
        return theirs; // not finite numbers: nothing this could write either
    QJsonObject out = theirsJson.value();
    const QJsonObject& b = baseJson.value();
    bool changed = false;
    for (const DecodeFaults::Fault& f : faults.faults()) {
        if (!f.place.startsWith(QLatin1String("settings.")))
            continue;
        // mid(9) drops the nine characters of "settings.", so the place "settings.x" gives the key
        // "x".
        const QString key = f.place.mid(9);
        if (f.kind == DecodeFaults::Kind::Unreadable) {
            // A key the base lacks is removed, so no unreadable value from the disk is kept.
            if (b.contains(key))
                out.insert(key, b.value(key));
            else
                out.remove(key);
            changed = true;
        } else if (f.kind == DecodeFaults::Kind::RecordsLeftOut) {
            // Base names the list lacks are appended after the surviving ones, keeping the disk
            // order without duplicates. For example, disk [a, c] with base [a, b, c] becomes [a,
            // c, b].
            QJsonArray names = out.value(key).toArray();
            for (const QJsonValue name : b.value(key).toArray()) {
                if (!names.contains(name))
                    names.append(name);
            }
            out.insert(key, names);
            changed = true;
        }
    }
    if (!changed)
        return theirs;
    // If the patched JSON no longer converts back, the disk settings are kept as decoded.
    auto restored = DataFile::fromJsonObject<AppSettings>(out);
    return restored ? restored.value() : theirs;
}

} // namespace

AppData withBaseForUnread(AppData theirs, const AppData& base, const DecodeFaults& faults)
{
    restoreMissing(theirs.transactions, base.transactions);
    restoreMissing(theirs.budgets, base.budgets);
    restoreMissing(theirs.wishlist, base.wishlist);
    restoreMissing(theirs.recurring, base.recurring);
    restoreMissing(theirs.goals, base.goals);
    restoreMissing(theirs.contacts, base.contacts);
    restoreMissing(theirs.accounts, base.accounts);
    restoreMissing(theirs.debts, base.debts);
    restoreMissing(theirs.rules, base.rules);
    restoreMissing(theirs.reports, base.reports);
    restoreMissing(theirs.holdings, base.holdings);
    // Rates match by key: only keys absent from the disk version take the base value.
    for (auto it = base.fxRates.cbegin(); it != base.fxRates.cend(); ++it) {
        if (!theirs.fxRates.contains(it.key()))
            theirs.fxRates.insert(it.key(), it.value());
    }
    theirs.settings = restoreSettings(theirs.settings, base.settings, faults);
    return theirs;
}

} // namespace kv
