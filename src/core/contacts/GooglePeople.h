#pragma once

#include "core/ai/BoundedReply.h"
#include "core/model/Contacts.h"
#include "core/model/Result.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The People API's connections of the signed-in user, as contacts of source "google".
namespace kv::contacts::people {

struct Page
{
    QList<Contact> contacts;
    std::optional<QString> nextPageToken;
};

// 1000 people per page: enough for any account Google allows (25,000 contacts).
inline constexpr int maxPages = 100;

QUrl connectionsUrl(const std::optional<QString>& pageToken);
// One reply read by the service's rules: people without a name are skipped, only the first e-mail
// and phone count. A page without `connections` adds nobody; one whose `connections` is not a list
// is malformed (code 2), like a body that is not an object.
Result<Page> readPage(int status, const QByteArray& body);

// Fetches every page in turn. Paging ends when the service sends no page token, an empty one or one
// it sent before, and after `pageCap` pages. An error on any page ends everything with that error.
// Each page keeps within `limits` (size, no redirect, its own deadline). `done` runs once on the
// context's thread, from the event loop.
void fetchContacts(const QString& accessToken, QObject* context, std::function<void(Result<QList<Contact>>)> done,
                   int pageCap = maxPages, const network::Limits& limits = network::limits::peoplePage);

} // namespace kv::contacts::people
