#include "StoreTestSupport.h"

#include "ContactSamples.h"
#include "RawHttpServer.h"
#include "core/store/GoogleContactsService.h"

#include <QElapsedTimer>

using namespace kv;
using namespace kv::test;

namespace {

// A sync whose token or People answers are damaged, endless or sent elsewhere: it ends, says so, and
// leaves the contacts and the tokens as they were.
class GoogleSyncGuards : public StoreFixture
{
protected:
    void SetUp() override
    {
        tokenUrl.emplace("QUORB_URL_GOOGLE_TOKEN", tokens.baseUrl().toUtf8());
        peopleUrl.emplace("QUORB_URL_PEOPLE", people.baseUrl().toUtf8());
        authUrl.emplace("QUORB_URL_GOOGLE_AUTH", "http://127.0.0.1:9");
        store = makeStore(60000);
        store->edit(DocumentChange::Contacts | DocumentChange::Settings, [](AppData& d) {
            d.settings.googleClientID = "cid";
            d.settings.googleClientSecret = "csecret";
            d.settings.googleRefreshToken = "refresh-1";
            d.settings.googleAccessToken = "live-token";
            d.settings.googleTokenExpiry = QDateTime::currentDateTimeUtc().addSecs(3600);
            d.contacts = {person("Al", "google", "people/a"), person("Bea", "google", "people/b"),
                          person("Cy", "manual")};
        });
    }
    void TearDown() override
    {
        store.reset();
        tokenUrl.reset();
        peopleUrl.reset();
        authUrl.reset();
    }

    void needsRefresh()
    {
        store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.googleTokenExpiry.reset(); });
    }

    // Runs one sync to its end; false when it did not end within `timeoutMs`.
    bool sync(int timeoutMs = 15000)
    {
        bool done = false;
        store->google().syncGoogleContacts([&] { done = true; });
        return waitUntil([&] { return done; }, timeoutMs);
    }

    RawHttpServer tokens;
    RawHttpServer people;
    RawHttpServer elsewhere; // another origin: another port on the same host
    std::optional<ScopedEnv> tokenUrl;
    std::optional<ScopedEnv> peopleUrl;
    std::optional<ScopedEnv> authUrl;
    std::unique_ptr<AppStore> store;
};

QByteArray okHead(qsizetype length)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(length) + "\r\n";
}

} // namespace

TEST_F(GoogleSyncGuards, AMalformedPeopleAnswerChangesNoContact)
{
    const QList<QByteArray> bodies{
        R"({"connections":"garbage"})", R"({"connections":{"resourceName":"people/a"}})",
        R"({"connections":5})",         R"({"connections":null})",
        R"(["not","an","object"])",
    };
    const AppData before = store->data();
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        people.answer(okHead(body.size()), body);
        ASSERT_TRUE(sync());
        EXPECT_TRUE(store->google().status().value_or(QString()).startsWith("Sync failed: "))
            << store->google().status().value_or(QString()).toStdString();
        EXPECT_EQ(store->data().contacts, before.contacts);
        EXPECT_FALSE(store->google().busy());
    }
}

TEST_F(GoogleSyncGuards, ALastPageWithoutConnectionsStillEndsTheSync)
{
    const QByteArray body = "{}";
    people.answer(okHead(body.size()), body);
    ASSERT_TRUE(sync());
    EXPECT_EQ(store->google().status(), "Synced 0 Google contacts.");
    EXPECT_EQ(names(store->data().contacts), QStringList{"Cy"});
}

TEST_F(GoogleSyncGuards, ADrippingServerIsCutOffAtTheDeadline)
{
    struct Case
    {
        const char* what;
        bool refresh; // the token endpoint drips; else the People API does
    };
    const Case cases[] = {{"people page", false}, {"token refresh", true}};
    store->google().setRequestDeadline(400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refresh)
            needsRefresh();
        (c.refresh ? tokens : people).drip(20);
        const AppData before = store->data();
        QElapsedTimer clock;
        clock.start();
        // The server drips for ever, a byte well within the idle limit: without a deadline of its own
        // the sync would never end.
        ASSERT_TRUE(sync(60000));
        // A lower bound only, that the deadline ended it and nothing sooner: a loaded machine makes
        // the wait longer, never shorter.
        EXPECT_GE(clock.elapsed(), 350);
        EXPECT_EQ(store->google().status(), "Sync failed: The request timed out.");
        EXPECT_FALSE(store->google().busy());
        EXPECT_EQ(store->data().contacts, before.contacts);
        EXPECT_EQ(store->data().settings, before.settings);
    }
}

TEST_F(GoogleSyncGuards, CredentialsNeverFollowARedirectToAnotherOrigin)
{
    struct Case
    {
        const char* what;
        bool refresh; // the token endpoint redirects; else the People API does
        int status;
    };
    const Case cases[] = {
        {"people 302", false, 302}, {"people 307", false, 307}, {"token 307", true, 307}, {"token 308", true, 308}};
    const QString target = elsewhere.baseUrl() + "/catch";
    const QByteArray body = R"({"connections":[]})";
    elsewhere.answer(okHead(body.size()), body);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refresh)
            needsRefresh();
        (c.refresh ? tokens : people).answer(redirectHead(c.status, target));
        const AppData before = store->data();
        ASSERT_TRUE(sync());
        EXPECT_TRUE(store->google().status().value_or(QString()).startsWith("Sync failed: "))
            << store->google().status().value_or(QString()).toStdString();
        EXPECT_FALSE(store->google().status().value_or(QString()).contains("127.0.0.1"));
        EXPECT_EQ(store->data().contacts, before.contacts);
        EXPECT_EQ(store->data().settings, before.settings);
        EXPECT_EQ(elsewhere.requestCount(), 0);
        const QByteArray leaked = elsewhere.everythingReceived();
        EXPECT_FALSE(leaked.contains("live-token"));
        EXPECT_FALSE(leaked.contains("refresh-1"));
        EXPECT_FALSE(leaked.contains("csecret"));
    }
}

TEST_F(GoogleSyncGuards, AnOversizedPeopleAnswerChangesNoContact)
{
    const qint64 cap = network::limits::peoplePage.maxBytes;
    struct Case
    {
        const char* what;
        bool announced; // a Content-Length past the cap; else a chunked body that grows past it
    };
    const Case cases[] = {{"announced", true}, {"counted", false}};
    const AppData before = store->data();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.announced)
            people.answer(okHead(cap * 100), "{\"connections\":[");
        else
            people.flood(cap + 1);
        ASSERT_TRUE(sync());
        EXPECT_TRUE(store->google().status().value_or(QString()).startsWith("Sync failed: The answer was larger than"))
            << store->google().status().value_or(QString()).toStdString();
        EXPECT_EQ(store->data().contacts, before.contacts);
    }
}
