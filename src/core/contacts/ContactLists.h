#pragma once

#include "core/model/Contacts.h"

#include <QList>
#include <QString>

// The one way contacts enter the document's list, and what the contacts screen shows of them.
// Every operation leaves the list sorted by name under the current locale's case-insensitive
// comparison, stably (names that compare equal keep their order from before the sort).
namespace kv::contacts {

inline const QString googleSource = QStringLiteral("google");
inline const QString fileSource = QStringLiteral("mac"); // stored word for a contacts-file contact
inline const QString manualSource = QStringLiteral("manual");

void sortByName(QList<Contact>& contacts);

// Replaces the contact with the same id in place, or appends it; then sorts. Stored exactly as given.
void upsert(QList<Contact>& contacts, const Contact& contact);
// Replaces the contact with the same id in place and sorts; false, with the list untouched, when no
// contact has that id (an edit of a contact deleted meanwhile brings nothing back).
bool replace(QList<Contact>& contacts, const Contact& contact);

// The contacts of `source` replaced by `incoming`: each incoming contact takes the id of a replaced
// one with the same googleResourceName (the first such), so a person keeps their id from one import
// to the next. An id is given out once: a kept contact's id is never taken, and a second incoming
// contact with the same resource name keeps its own new id. Result: incoming (in order) then the
// kept ones, sorted.
QList<Contact> replaceSource(const QList<Contact>& stored, QList<Contact> incoming, const QString& source);

// Indices into `contacts`, in order, whose name or e-mail contains `search` (case-insensitive); all
// of them for an empty search. The phone number is not searched.
QList<int> filter(const QList<Contact>& contacts, const QString& search);

// E-mail and phone, the empty ones left out, joined by " · ".
QString subtitle(const Contact& contact);
// "Google" for source "google", "File" for a contacts-file contact, nothing otherwise.
QString sourceBadge(const Contact& contact);
// Everything but a contact typed in here is marked as coming from elsewhere.
inline bool isImported(const Contact& contact)
{
    return contact.source != manualSource;
}
// "N contacts", the same word for every number.
QString countText(qsizetype count);

} // namespace kv::contacts
