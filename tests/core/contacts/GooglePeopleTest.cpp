/*
 * Tests the contact download from the People service at two levels. readPage, which turns one HTTP
 * status and body into a Page or an Error, is checked with fixed replies. fetchContacts is run end
 * to end against a FakeHttpServer whose base URL each test puts in QUORB_URL_PEOPLE. The fixture's
 * fetch starts the download, spins the event loop until the callback fires and returns its result,
 * so each test queues server replies first and then checks both the result and the recorded
 * requests.
 */
#include "core/contacts/GooglePeople.h"

#include "EventLoop.h"
#include "FakeHttpServer.h"
#include "HugeText.h"
#include "ScopedEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <optional>

using namespace kv;
using namespace kv::contacts;
using kv::test::FakeHttpServer;
using kv::test::hugeText;
using kv::test::isKeptStart;
using kv::test::ScopedEnv;
using kv::test::waitUntil;

namespace {

// Builds one connections page of `count` people numbered from `first`, each with resourceName
// people/cN and display name "Person N"; for example pageOf(1000, 3, nullopt) gives people/c1000
// to people/c1002 and no nextPageToken, which ends paging.
QByteArray pageOf(int first, int count, const std::optional<QString>& next)
{
    QJsonArray people;
    for (int i = first; i < first + count; ++i) {
        people.append(QJsonObject{{"resourceName", QString("people/c%1").arg(i)},
                                  {"names", QJsonArray{QJsonObject{{"displayName", QString("Person %1").arg(i)}}}}});
    }
    QJsonObject page{{"connections", people}};
    // Only a present optional writes the key, so an empty QString still sends "nextPageToken":""
    // and the Paging cases can test the empty-token stop separately from a missing token.
    if (next)
        page.insert("nextPageToken", *next);
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

class PeopleServer : public ::testing::Test
{
protected:
    // The server member is built before SetUp runs, so its base URL is ready here; the ScopedEnv
    // sits in an optional so TearDown can end it explicitly.
    void SetUp() override { peopleUrl.emplace("QUORB_URL_PEOPLE", server.baseUrl().toUtf8()); }
    void TearDown() override { peopleUrl.reset(); }

    // The cap defaults to the library's own page limit, so only tests about the cap change it.
    Result<QList<Contact>> fetch(int cap = people::maxPages)
    {
        // If the callback never comes, the EXPECT below fails and a default Error is returned, so
        // the caller's ASSERT_TRUE fails instead of reading an empty optional.
        std::optional<Result<QList<Contact>>> got;
        QObject context;
        // The token holds a slash so the header check below shows that it is sent unchanged after
        // "Bearer ".
        people::fetchContacts(
            "tok/en", &context, [&](Result<QList<Contact>> r) { got = r; }, cap);
        EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
        return got.value_or(Error{});
    }

    FakeHttpServer server;
    std::optional<ScopedEnv> peopleUrl;
};

} // namespace

// Of the six entries, only the two with a string displayName in their first name are kept. The
// first email and the first phone are taken even when a later email is marked primary, a missing
// resourceName becomes an empty string, and an "address" member is not read as an email.
TEST(PeoplePage, ReadsFirstNameEmailAndPhoneAndSkipsTheNameless)
{
    const QByteArray body = R"({"connections":[
        {"resourceName":"people/1","names":[{"displayName":"Al"}],
         "emailAddresses":[{"value":"first@x.com"},{"value":"primary@x.com","metadata":{"primary":true}}],
         "phoneNumbers":[{"value":"+1 555"},{"value":"+2"}]},
        {"resourceName":"people/2","emailAddresses":[{"value":"noname@x.com"}]},
        {"resourceName":"people/3","names":[],"phoneNumbers":[{"value":"1"}]},
        {"resourceName":"people/4","names":[{"givenName":"NoDisplay"}]},
        {"names":[{"displayName":"No Resource"}],"emailAddresses":[{"address":"wrong member"}]},
        {"resourceName":5,"names":[{"displayName":7}]}
    ],"nextPageToken":"p2"})";
    const Result<people::Page> page = people::readPage(200, body);
    ASSERT_TRUE(page);
    ASSERT_EQ(page.value().contacts.size(), 2);
    const Contact& al = page.value().contacts.at(0);
    EXPECT_EQ(al.name, "Al");
    EXPECT_EQ(al.email, "first@x.com");
    EXPECT_EQ(al.phone, "+1 555");
    EXPECT_EQ(al.source, "google");
    EXPECT_EQ(al.googleResourceName, "people/1");
    const Contact& noResource = page.value().contacts.at(1);
    EXPECT_EQ(noResource.name, "No Resource");
    EXPECT_EQ(noResource.googleResourceName, "");
    EXPECT_EQ(noResource.email, "");
    EXPECT_EQ(page.value().nextPageToken, QString("p2"));
    // The ids differ even though the second contact has no resource name, so two contacts never
    // share an id this way.
    EXPECT_NE(al.id, noResource.id);
}

// One readPage input (status and body) and the exact Error it must produce.
struct ErrorCase
{
    int status;
    const char* body;
    Error error;
};

class PeopleErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(PeopleErrors, CarryTheStatusAndTheServiceText)
{
    const Result<people::Page> page = people::readPage(GetParam().status, GetParam().body);
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error(), GetParam().error);
}

// A JSON error.message is passed through with the HTTP status, and JSON without a usable message
// gives "People API error N.". Non-JSON or empty bodies, and a 200 whose connections is not an
// array, give code 2 whatever the status. Status 0 gives code 1.
INSTANTIATE_TEST_SUITE_P(
    Replies, PeopleErrors,
    ::testing::Values(ErrorCase{401,
                                R"({"error":{"code":401,"message":"Request had invalid authentication credentials."}})",
                                Error{"People", 401, "Request had invalid authentication credentials."}},
                      ErrorCase{500, R"({"status":"INTERNAL"})", Error{"People", 500, "People API error 500."}},
                      ErrorCase{403, R"({"error":"not an object"})", Error{"People", 403, "People API error 403."}},
                      ErrorCase{500, "<html>oops</html>",
                                Error{"People", 2, "The operation couldn’t be completed. (People error 2.)"}},
                      ErrorCase{200, "", Error{"People", 2, "The operation couldn’t be completed. (People error 2.)"}},
                      // A list of the wrong type is a damaged answer, never an account without people.
                      ErrorCase{200, R"({"connections":"garbage"})",
                                Error{"People", 2, "The operation couldn’t be completed. (People error 2.)"}},
                      ErrorCase{200, R"({"connections":{"names":[]},"nextPageToken":"p2"})",
                                Error{"People", 2, "The operation couldn’t be completed. (People error 2.)"}},
                      ErrorCase{200, R"({"connections":null})",
                                Error{"People", 2, "The operation couldn’t be completed. (People error 2.)"}},
                      ErrorCase{0, "", Error{"People", 1, "The operation couldn’t be completed. (People error 1.)"}}));

// "{}" has no connections and no token, so it is a finished empty list after one request; the test
// also pins the method, the bearer header and the path.
TEST_F(PeopleServer, AnEmptyReplyIsOneRequestAndNoContacts)
{
    server.reply(200, "{}");
    const Result<QList<Contact>> got = fetch();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got.value().isEmpty());
    ASSERT_EQ(server.requests().size(), 1);
    const FakeHttpServer::Request& request = server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("authorization"), "Bearer tok/en");
    const QUrl url(QString::fromLatin1(request.target));
    EXPECT_EQ(url.path(), "/v1/people/me/connections");
    // queryItems returns an ordered list, so the order of the three parameters is checked, not
    // only their presence.
    EXPECT_EQ(QUrlQuery(url).queryItems(),
              (QList<std::pair<QString, QString>>{{"personFields", "names,emailAddresses,phoneNumbers,metadata"},
                                                  {"pageSize", "1000"},
                                                  {"sortOrder", "FIRST_NAME_ASCENDING"}}));
}

// A full first page of 1000 carries a token with '+' and '/', which must come back intact as the
// fourth query item after FullyDecoded parsing.
TEST_F(PeopleServer, PagesAreJoinedInServiceOrder)
{
    server.reply(200, pageOf(0, 1000, QString("next+page/2")));
    server.reply(200, pageOf(1000, 3, std::nullopt));
    const Result<QList<Contact>> got = fetch();
    ASSERT_TRUE(got);
    ASSERT_EQ(got.value().size(), 1003);
    EXPECT_EQ(got.value().first().name, "Person 0");
    EXPECT_EQ(got.value().last().name, "Person 1002");
    ASSERT_EQ(server.requests().size(), 2);
    const QList<std::pair<QString, QString>> items =
        QUrlQuery(QUrl(QString::fromLatin1(server.lastRequest().target))).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(3), (std::pair<QString, QString>{"pageToken", "next+page/2"}));
}

struct PagingCase
{
    const char* what;
    QList<std::optional<QString>> tokens; // one page each; the last one repeats
    int cap;
    int requests;
};

class Paging : public PeopleServer, public ::testing::WithParamInterface<PagingCase>
{
};

// Every queued page holds two people, so the contact count must be requests times two. For
// example, "earlier token again" serves a, then b, then a; the third token was already seen, so
// paging stops after 3 requests and 6 contacts.
TEST_P(Paging, StopsOnAnEmptyOrRepeatedTokenAndAtTheCap)
{
    const PagingCase& c = GetParam();
    for (int i = 0; i < c.tokens.size(); ++i)
        server.reply(200, pageOf(i * 2, 2, c.tokens.at(i)));
    // With "endless tokens" the server keeps returning token t, so only the cap of 1 stops paging
    // after one request.
    const Result<QList<Contact>> got = fetch(c.cap);
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(server.requests().size(), c.requests) << c.what;
    EXPECT_EQ(got.value().size(), c.requests * 2) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, Paging,
    ::testing::Values(PagingCase{"empty token", {QString("a"), QString("")}, 100, 2},
                      PagingCase{"same token again", {QString("a"), QString("a")}, 100, 2},
                      PagingCase{"earlier token again", {QString("a"), QString("b"), QString("a")}, 100, 3},
                      PagingCase{"endless tokens", {QString("t")}, 1, 1},
                      PagingCase{"cap", {QString("a"), QString("b"), QString("c"), QString("d")}, 3, 3}));

// The 401 on page two replaces the whole result: the five contacts already read from page one are
// not returned.
TEST_F(PeopleServer, AnErrorOnALaterPageDropsTheEarlierPages)
{
    server.reply(200, pageOf(0, 5, QString("p2")));
    server.reply(401, R"({"error":{"message":"Expired."}})");
    const Result<QList<Contact>> got = fetch();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), (Error{"People", 401, "Expired."}));
}

// A page may hold megabytes in one value; the contact keeps only its start, so the contacts list
// that shows it stays responsive.
TEST_F(PeopleServer, AHugeValueKeepsOnlyItsStart)
{
    // Each entry pairs a JSON field with the Contact member it fills, so one loop checks each
    // field while the other fields keep ordinary values.
    const struct
    {
        const char* field;
        QString Contact::*member;
    } cases[] = {{"displayName", &Contact::name},
                 {"email", &Contact::email},
                 {"phone", &Contact::phone},
                 {"resourceName", &Contact::googleResourceName}};
    for (const auto& c : cases) {
        const QString huge = hugeText(QLatin1String(c.field));
        // Puts the huge text only into the field under test and the usual value everywhere else.
        const auto valueOr = [&](const char* field, const QString& usual) {
            return QString::fromLatin1(field) == QLatin1String(c.field) ? huge : usual;
        };
        const QJsonObject person{
            {"resourceName", valueOr("resourceName", "people/c1")},
            {"names", QJsonArray{QJsonObject{{"displayName", valueOr("displayName", "Ama Mensah")}}}},
            {"emailAddresses", QJsonArray{QJsonObject{{"value", valueOr("email", "ama@example.com")}}}},
            {"phoneNumbers", QJsonArray{QJsonObject{{"value", valueOr("phone", "+233 20 000 0000")}}}}};
        // A page without a token costs one request, so each loop pass queues exactly one reply for
        // its fetch.
        server.reply(200,
                     QJsonDocument(QJsonObject{{"connections", QJsonArray{person}}}).toJson(QJsonDocument::Compact));
        const Result<QList<Contact>> got = fetch();
        ASSERT_TRUE(got) << c.field;
        ASSERT_EQ(got.value().size(), 1) << c.field;
        EXPECT_TRUE(isKeptStart(got.value().first().*c.member, huge)) << c.field;
    }
}
