/*
 * Keeps the contacts list in name order and merges imports into it. Each function that changes the
 * list ends by calling sortByName, which sorts collation keys of the case-folded names and
 * rebuilds the list by moving each contact once. replaceSource carries ids across imports through
 * googleResourceName and a set of the ids already given out. filter, subtitle, sourceBadge and
 * countText only read.
 */
#include "ContactLists.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace kv::contacts {

void sortByName(QList<Contact>& contacts)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    // Keys of the case-folded names: not every collation backend honours the case setting. One key
    // per contact rather than per comparison.
    QList<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(contacts.size());
    for (qsizetype i = 0; i < contacts.size(); ++i)
        keys.append({collator.sortKey(contacts.at(i).name.toCaseFolded()), i});
    // Sorting (key, original index) pairs stably keeps equal names in their earlier order. The
    // indices form a permutation, so each contact below is moved from exactly once.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QList<Contact> sorted;
    sorted.reserve(contacts.size());
    for (const auto& key : keys)
        sorted.append(std::move(contacts[key.second]));
    contacts = std::move(sorted);
}

bool replace(QList<Contact>& contacts, const Contact& contact)
{
    const auto it =
        std::find_if(contacts.begin(), contacts.end(), [&](const Contact& c) { return c.id == contact.id; });
    if (it == contacts.end())
        return false;
    *it = contact;
    sortByName(contacts);
    return true;
}

void upsert(QList<Contact>& contacts, const Contact& contact)
{
    if (replace(contacts, contact))
        return;
    contacts.append(contact);
    sortByName(contacts);
}

QList<Contact> replaceSource(const QList<Contact>& stored, QList<Contact> incoming, const QString& source)
{
    QList<Contact> kept;
    // Filled only from the stored contacts of this source. The first contact with a given resource
    // name wins, and an empty name never becomes a key.
    QHash<QString, QUuid> idsByResource;
    QSet<QUuid> taken;
    for (const Contact& c : stored) {
        if (c.source == source) {
            if (!c.googleResourceName.isEmpty() && !idsByResource.contains(c.googleResourceName))
                idsByResource.insert(c.googleResourceName, c.id);
        } else {
            kept.append(c);
            taken.insert(c.id);
        }
    }
    for (Contact& c : incoming) {
        const auto mapped = idsByResource.constFind(c.googleResourceName);
        // A mapped id that is already in `taken` belongs to a kept contact or to an earlier
        // incoming one. For example, if a stored contact with resource "r1" had id 7 and two
        // incoming contacts have "r1", the first takes 7 and the second keeps its own id.
        if (!c.googleResourceName.isEmpty() && mapped != idsByResource.constEnd() && !taken.contains(*mapped))
            c.id = *mapped;
        // This also catches an incoming id that clashes with a kept contact's id; new UUIDs are
        // drawn until one is free.
        while (taken.contains(c.id))
            c.id = QUuid::createUuid();
        taken.insert(c.id);
    }
    QList<Contact> result = std::move(incoming);
    result += kept;
    sortByName(result);
    return result;
}

QList<int> filter(const QList<Contact>& contacts, const QString& search)
{
    QList<int> rows;
    rows.reserve(contacts.size());
    for (int i = 0; i < int(contacts.size()); ++i) {
        const Contact& c = contacts.at(i);
        if (search.isEmpty() || c.name.contains(search, Qt::CaseInsensitive) ||
            c.email.contains(search, Qt::CaseInsensitive))
            rows.append(i);
    }
    return rows;
}

QString subtitle(const Contact& contact)
{
    QStringList parts;
    if (!contact.email.isEmpty())
        parts << contact.email;
    if (!contact.phone.isEmpty())
        parts << contact.phone;
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString sourceBadge(const Contact& contact)
{
    if (contact.source == googleSource)
        return QStringLiteral("Google");
    if (contact.source == fileSource)
        return QStringLiteral("File");
    return QString();
}

QString countText(qsizetype count)
{
    return QStringLiteral("%1 contacts").arg(count);
}

} // namespace kv::contacts
