/*
 * Reads the signed-in user's People API connections page by page. fetchContacts packs the token,
 * context, callback and limits into a shared Fetch. requestPage sends one GET per page to the URL
 * from connectionsUrl and hands each reply to readPage. It then appends that page's contacts and
 * either asks for the next page or calls done. Each reply callback holds the shared pointer, so
 * the Fetch stays alive until the last page is handled. readPage turns a status and body into a
 * Page, or into an error of peopleDomain.
 */
#include "GooglePeople.h"

#include "core/contacts/ContactLists.h"
#include "core/contacts/ContactsError.h"
#include "core/contacts/GoogleEndpoints.h"
#include "core/contacts/HttpExchange.h"
#include "core/imports/ImportedFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QUrlQuery>

#include <memory>

namespace kv::contacts::people {

namespace {

// Only the named member of the list's first entry counts, and only when it is a string. A missing
// or empty list, a non-object entry or a non-string member all give an empty string.
QString firstValue(const QJsonObject& person, const char* list, const char* member)
{
    const QJsonArray entries = person.value(QLatin1String(list)).toArray();
    if (entries.isEmpty())
        return QString();
    const QJsonValue value = entries.first().toObject().value(QLatin1String(member));
    return value.isString() ? value.toString() : QString();
}

// The state of one fetch across its pages.
struct Fetch
{
    QString accessToken;
    QPointer<QObject> context;
    std::function<void(Result<QList<Contact>>)> done;
    // Counts requests sent, the first one included.
    int pageCap = maxPages;
    network::Limits limits = network::limits::peoplePage;
    int pages = 0;
    QList<Contact> contacts;
    // Tokens already followed; a token the service sends again ends paging instead of requesting
    // the same page forever.
    QSet<QString> seenTokens;
};

void requestPage(const std::shared_ptr<Fetch>& fetch, const std::optional<QString>& pageToken)
{
    // Once the context is gone, no request is sent and done never runs.
    if (!fetch->context)
        return;
    QNetworkRequest request(connectionsUrl(pageToken));
    request.setRawHeader("Authorization", "Bearer " + fetch->accessToken.toUtf8());
    // Counted when the request is sent. With pageCap 3, the third reply finds pages == 3 and stops
    // even when it carries a new token.
    ++fetch->pages;
    http::send(request, "GET", {}, fetch->limits, fetch->context, [fetch](Result<http::Reply> reply) {
        // A transport or limit failure on any page ends the fetch with that error; contacts from
        // earlier pages are not delivered.
        if (!reply)
            return fetch->done(reply.error());
        Result<Page> page = readPage(reply.value().status, reply.value().body);
        if (!page)
            return fetch->done(page.error());
        fetch->contacts += page.value().contacts;
        const std::optional<QString>& next = page.value().nextPageToken;
        // Example: pages return tokens "a", then "b", then "a" again. The third "a" is already in
        // seenTokens, so done gets the contacts of three pages.
        const bool more =
            next && !next->isEmpty() && !fetch->seenTokens.contains(*next) && fetch->pages < fetch->pageCap;
        if (!more)
            return fetch->done(std::move(fetch->contacts));
        // Recorded before the request, so a later page that repeats this token stops the loop.
        fetch->seenTokens.insert(*next);
        requestPage(fetch, next);
    });
}

} // namespace

QUrl connectionsUrl(const std::optional<QString>& pageToken)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("personFields"), QStringLiteral("names,emailAddresses,phoneNumbers,metadata"));
    query.addQueryItem(QStringLiteral("pageSize"), QStringLiteral("1000"));
    query.addQueryItem(QStringLiteral("sortOrder"), QStringLiteral("FIRST_NAME_ASCENDING"));
    QString encoded = query.toString(QUrl::FullyEncoded);
    // The token is percent-encoded by hand and appended to the already encoded query. Characters
    // such as '+', '&' or '=' in it therefore reach the service as data, not as separators.
    if (pageToken)
        encoded += QStringLiteral("&pageToken=") + QString::fromLatin1(QUrl::toPercentEncoding(*pageToken));
    QUrl url = endpoints::connections();
    // StrictMode takes the query as already encoded rather than encoding it again.
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

Result<Page> readPage(int status, const QByteArray& body)
{
    // Status 0 means no HTTP answer arrived at all; this gives code 1 before any body is looked
    // at.
    if (status == 0)
        return makeError(peopleDomain, 1);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    // Even an error reply must be a JSON object; any other body is code 2, whatever the status.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return makeError(peopleDomain, 2);
    const QJsonObject json = doc.object();
    // For any status other than 200, the error code is the HTTP status itself. The service's
    // error.message is used when it is a string, otherwise a generic text.
    if (status != 200) {
        const QJsonValue message = json.value("error").toObject().value("message");
        return makeError(peopleDomain, status,
                         message.isString() ? message.toString() : QStringLiteral("People API error %1.").arg(status));
    }
    // A last page may leave the list out; a list of another type is a damaged answer, and reading it
    // as no people would remove every contact of the account.
    const QJsonValue listed = json.value("connections");
    if (!listed.isUndefined() && !listed.isArray())
        return makeError(peopleDomain, 2);
    Page page;
    const QJsonArray connections = listed.toArray();
    page.contacts.reserve(connections.size());
    // Entries that are not objects, or whose first name has no string displayName, add no contact.
    for (const auto& entry : connections) {
        if (!entry.isObject())
            continue;
        const QJsonObject person = entry.toObject();
        Contact contact;
        contact.name = firstValue(person, "names", "displayName");
        if (contact.name.isEmpty())
            continue;
        const QJsonValue resource = person.value("resourceName");
        contact.googleResourceName = resource.isString() ? resource.toString() : QString();
        contact.email = firstValue(person, "emailAddresses", "value");
        contact.phone = firstValue(person, "phoneNumbers", "value");
        contact.source = googleSource;
        importedfields::capFields(contact);
        page.contacts.append(std::move(contact));
    }
    const QJsonValue next = json.value("nextPageToken");
    // A token that is present but not a string counts as no token, so paging ends after this page.
    if (next.isString())
        page.nextPageToken = next.toString();
    return page;
}

void fetchContacts(const QString& accessToken, QObject* context, std::function<void(Result<QList<Contact>>)> done,
                   int pageCap, const network::Limits& limits)
{
    auto fetch = std::make_shared<Fetch>();
    fetch->accessToken = accessToken;
    fetch->context = context;
    fetch->done = std::move(done);
    // A cap of 0 or below still fetches one page.
    fetch->pageCap = std::max(1, pageCap);
    fetch->limits = limits;
    // The first request carries no pageToken item.
    requestPage(fetch, std::nullopt);
}

} // namespace kv::contacts::people
