#include "StoreTestSupport.h"

#include "CpuTime.h"

#include "ContactSamples.h"
#include "FakeHttpServer.h"
#include "FifoGuard.h"
#include "core/contacts/ContactLists.h"
#include "core/contacts/GoogleSignIn.h"
#include "core/contacts/VCardReader.h"
#include "core/model/WorkerTask.h"
#include "core/store/GoogleContactsService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrlQuery>

#include <future>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

QByteArray peoplePage(const QList<std::pair<QString, QString>>& people, const QString& next = QString())
{
    QJsonArray list;
    for (const auto& [name, resource] : people) {
        list.append(
            QJsonObject{{"resourceName", resource},
                        {"names", QJsonArray{QJsonObject{{"displayName", name}}}},
                        {"emailAddresses", QJsonArray{QJsonObject{{"value", name.toLower() + "@new.example"}}}}});
    }
    QJsonObject page{{"connections", list}};
    if (!next.isEmpty())
        page.insert("nextPageToken", next);
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// The browser: follows the authorization address to the loopback redirect with the given query,
// adding the sign-in's own state unless the query brings one.
void answerInBrowser(const QUrl& authorization, const QString& query)
{
    const QUrlQuery items(authorization);
    const QUrl redirect(items.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    QString full = query;
    if (!query.contains("state="))
        full += "&state=" + QUrl::toPercentEncoding(items.queryItemValue("state", QUrl::FullyDecoded));
    auto* socket = new QTcpSocket;
    socket->connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
    QObject::connect(socket, &QTcpSocket::connected, socket,
                     [socket, full] { socket->write("GET /?" + full.toUtf8() + " HTTP/1.1\r\n\r\n"); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

class GoogleContacts : public StoreFixture
{
protected:
    void SetUp() override
    {
        tokenUrl.emplace("QUORB_URL_GOOGLE_TOKEN", tokens.baseUrl().toUtf8());
        peopleUrl.emplace("QUORB_URL_PEOPLE", people.baseUrl().toUtf8());
        authUrl.emplace("QUORB_URL_GOOGLE_AUTH", "http://127.0.0.1:9");
        store = makeStore(60000);
        contacts::GoogleSignInOptions options;
        options.openBrowser = [this](const QUrl& url) {
            opened = url;
            if (!browserAnswer.isNull())
                answerInBrowser(url, browserAnswer);
        };
        options.timeoutMs = signInTimeoutMs;
        store->google().setSignInOptions(options);
        QObject::connect(&store->google(), &GoogleContactsService::statusChanged, store.get(),
                         [this] { statuses << store->google().status().value_or(QString()); });
    }
    void TearDown() override
    {
        store.reset();
        tokenUrl.reset();
        peopleUrl.reset();
        authUrl.reset();
        StoreFixture::TearDown();
    }

    void setSettings(const std::function<void(AppSettings&)>& change)
    {
        store->edit(DocumentChange::Settings, [&](AppData& d) { change(d.settings); });
    }
    void connected(const QString& access = "stale", const std::optional<QDateTime>& expiry = std::nullopt)
    {
        setSettings([&](AppSettings& s) {
            s.googleClientID = "cid";
            s.googleClientSecret = "csecret";
            s.googleRefreshToken = "refresh-1";
            s.googleAccessToken = access;
            s.googleTokenExpiry = expiry;
        });
    }
    void sync()
    {
        bool done = false;
        store->google().syncGoogleContacts([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_FALSE(store->google().busy());
    }

    FakeHttpServer tokens;
    FakeHttpServer people;
    std::optional<ScopedEnv> tokenUrl;
    std::optional<ScopedEnv> peopleUrl;
    std::optional<ScopedEnv> authUrl;
    std::unique_ptr<AppStore> store;
    std::optional<QUrl> opened;
    QString browserAnswer; // null: the browser never comes back
    int signInTimeoutMs = 60000;
    QStringList statuses;
};

} // namespace

TEST_F(GoogleContacts, AnEmptyClientIdFailsAtOnceAndChangesNoSetting)
{
    const AppSettings before = store->data().settings;
    store->google().connectGoogle();
    EXPECT_TRUE(store->google().busy());
    ASSERT_TRUE(waitUntil([&] { return !store->google().busy(); }));
    EXPECT_EQ(statuses, (QStringList{"Opening Google sign-in…",
                                     "Sign-in failed: Add your Google OAuth Client ID in Settings first."}));
    EXPECT_EQ(store->data().settings, before);
    EXPECT_FALSE(opened);
}

TEST_F(GoogleContacts, SignInStoresTheTokensInTheSecretStoreAndSyncs)
{
    ScopedClock clock(now);
    setSettings([](AppSettings& s) { s.googleClientID = "cid"; });
    browserAnswer = "code=c0de";
    tokens.reply(200, R"({"access_token":"acc","expires_in":3600,"refresh_token":"ref"})");
    people.reply(200, peoplePage({{"Zoe", "people/z"}}, "p2"));
    people.reply(200, peoplePage({{"Al", "people/a"}}));
    store->google().connectGoogle();
    ASSERT_TRUE(waitUntil([&] { return statuses.size() >= 4 && !store->google().busy(); }));
    EXPECT_EQ(statuses, (QStringList{"Opening Google sign-in…", "Connected. Syncing contacts…", "Syncing contacts…",
                                     "Synced 2 Google contacts."}));
    const AppSettings& s = store->data().settings;
    EXPECT_EQ(s.googleAccessToken, "acc");
    EXPECT_EQ(s.googleRefreshToken, "ref");
    EXPECT_EQ(s.googleTokenExpiry, now.addSecs(3540));
    EXPECT_TRUE(store->google().isConnected());
    EXPECT_EQ(names(store->data().contacts), (QStringList{"Al", "Zoe"}));
    EXPECT_EQ(people.requests().first().header("authorization"), "Bearer acc");

    store->saves().saveNow();
    ASSERT_TRUE(settle(*store));
    const QByteArray file = readFile(localFile());
    EXPECT_FALSE(file.contains("ref")) << file.constData();
    EXPECT_FALSE(file.contains("\"acc\""));
    EXPECT_EQ(secrets->values.value("googleRefreshToken"), "ref");
    EXPECT_EQ(secrets->values.value("googleAccessToken"), "acc");
}

TEST_F(GoogleContacts, ASignInReplyWithoutRefreshTokenKeepsTheStoredOne)
{
    connected();
    browserAnswer = "code=c0de";
    tokens.reply(200, R"({"access_token":"acc"})");
    people.reply(200, "{}");
    store->google().connectGoogle();
    ASSERT_TRUE(waitUntil([&] { return statuses.contains("Synced 0 Google contacts."); }));
    EXPECT_EQ(store->data().settings.googleRefreshToken, "refresh-1");
    EXPECT_EQ(store->data().settings.googleAccessToken, "acc");
}

TEST_F(GoogleContacts, ASignInWithoutAnswerGivesUpAndClosesItsListener)
{
    store.reset();
    signInTimeoutMs = 150;
    SetUp();
    setSettings([](AppSettings& s) { s.googleClientID = "cid"; });
    store->google().connectGoogle();
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    const int port = QUrl(QUrlQuery(*opened).queryItemValue("redirect_uri", QUrl::FullyDecoded)).port();
    ASSERT_TRUE(waitUntil([&] { return !store->google().busy(); }));
    EXPECT_EQ(store->google().status(), "Sign-in failed: No answer from the browser within 5 minutes.");
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_FALSE(late.waitForConnected(300));
    EXPECT_TRUE(store->data().settings.googleRefreshToken.isEmpty());
}

TEST_F(GoogleContacts, ADeniedSignInChangesNoSetting)
{
    connected();
    const AppSettings before = store->data().settings;
    browserAnswer = "error=access_denied";
    store->google().connectGoogle();
    ASSERT_TRUE(waitUntil([&] { return !store->google().busy(); }));
    EXPECT_EQ(store->google().status(), "Sign-in failed: Authorization was cancelled or denied.");
    EXPECT_EQ(store->data().settings, before);
    EXPECT_TRUE(tokens.requests().isEmpty());
}

struct TokenCase
{
    const char* what;
    const char* access;
    std::optional<int> expiresInSeconds;
    bool refreshes;
};

class ValidAccessToken : public GoogleContacts, public ::testing::WithParamInterface<TokenCase>
{
};

TEST_P(ValidAccessToken, RefreshesOnlyWhenTheStoredTokenIsNotUsable)
{
    ScopedClock clock(now);
    const TokenCase& c = GetParam();
    connected(c.access, c.expiresInSeconds ? std::optional(now.addSecs(*c.expiresInSeconds)) : std::nullopt);
    tokens.reply(200, R"({"access_token":"fresh","expires_in":3600})");
    std::optional<Result<QString>> got;
    QObject context;
    store->google().validAccessToken(&context, [&](Result<QString> t) { got = t; });
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); })) << c.what;
    ASSERT_TRUE(got->ok()) << c.what;
    EXPECT_EQ(got->value(), c.refreshes ? "fresh" : c.access) << c.what;
    EXPECT_EQ(tokens.requests().size(), c.refreshes ? 1 : 0) << c.what;
    if (c.refreshes) {
        EXPECT_EQ(store->data().settings.googleAccessToken, "fresh");
        EXPECT_EQ(store->data().settings.googleRefreshToken, "refresh-1"); // the one sent stays
        EXPECT_EQ(store->data().settings.googleTokenExpiry, now.addSecs(3540));
    }
}

INSTANTIATE_TEST_SUITE_P(Expiries, ValidAccessToken,
                         ::testing::Values(TokenCase{"valid one more second", "live", 1, false},
                                           TokenCase{"expired now", "live", 0, true},
                                           TokenCase{"expired", "live", -10, true},
                                           TokenCase{"no expiry", "live", std::nullopt, true},
                                           TokenCase{"empty access token", "", 3600, true}));

TEST_F(GoogleContacts, SyncFailuresEndInTheStatusAndChangeNothing)
{
    struct Case
    {
        const char* refresh;
        int status;
        const char* body;
        const char* text;
    };
    const QList<Case> cases{
        {"", 0, "", "Sync failed: Not connected to Google."},
        {"refresh-1", 400, R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})",
         "Sync failed: Token has been expired or revoked."},
        {"refresh-1", 500, "<html>down</html>", "Sync failed: Bad token response."},
    };
    store->edit(DocumentChange::Contacts, [](AppData& d) { d.contacts = {person("Al", "google", "people/a")}; });
    for (const Case& c : cases) {
        setSettings([&](AppSettings& s) {
            s.googleRefreshToken = c.refresh;
            s.googleAccessToken = "stale";
            s.googleTokenExpiry.reset();
        });
        const AppData before = store->data();
        if (c.status != 0)
            tokens.reply(c.status, c.body);
        sync();
        EXPECT_EQ(store->google().status(), c.text);
        EXPECT_EQ(store->data().settings, before.settings);
        EXPECT_EQ(store->data().contacts, before.contacts);
    }
}

TEST_F(GoogleContacts, APeopleErrorEndsTheSyncWithItsText)
{
    connected("live", QDateTime::currentDateTimeUtc().addSecs(600));
    people.reply(401, R"({"error":{"message":"Request had invalid authentication credentials."}})");
    sync();
    EXPECT_EQ(store->google().status(), "Sync failed: Request had invalid authentication credentials.");
}

TEST_F(GoogleContacts, SyncMirrorsTheAccountKeepingIds)
{
    connected("live", QDateTime::currentDateTimeUtc().addSecs(600));
    const Contact al = person("Al", "google", "r1");
    const Contact bea = person("Bea", "manual");
    const Contact cy = person("Cy", "mac", "mac:1");
    store->edit(DocumentChange::Contacts, [&](AppData& d) {
        d.contacts = {al, bea, cy, person("Gone", "google", "r0")};
    });
    people.reply(200, peoplePage({{"Al", "r1"}, {"Dee", "r2"}}));
    sync();
    EXPECT_EQ(store->google().status(), "Synced 2 Google contacts.");
    const QList<Contact> result = store->data().contacts;
    EXPECT_EQ(names(result), (QStringList{"Al", "Bea", "Cy", "Dee"}));
    EXPECT_EQ(result.at(0).id, al.id);
    EXPECT_EQ(result.at(0).email, "al@new.example");
    EXPECT_EQ(result.at(1), bea);
    EXPECT_EQ(result.at(2), cy);

    people.reply(200, peoplePage({{"Dee", "r2"}}));
    sync();
    EXPECT_EQ(store->google().status(), "Synced 1 Google contacts.");
    EXPECT_EQ(names(store->data().contacts), (QStringList{"Bea", "Cy", "Dee"}));
    EXPECT_EQ(store->data().contacts.at(2).id, result.at(3).id);
}

TEST_F(GoogleContacts, DisconnectRemovesOnlyGoogleContactsAndKeepsTheClient)
{
    connected("live", now);
    store->edit(DocumentChange::Contacts, [](AppData& d) {
        d.contacts = {person("Al", "google", "r1"), person("Bea", "manual")};
    });
    store->google().disconnectGoogle();
    const AppSettings& s = store->data().settings;
    EXPECT_TRUE(s.googleAccessToken.isEmpty());
    EXPECT_TRUE(s.googleRefreshToken.isEmpty());
    EXPECT_FALSE(s.googleTokenExpiry);
    EXPECT_EQ(s.googleClientID, "cid");
    EXPECT_EQ(s.googleClientSecret, "csecret");
    EXPECT_EQ(names(store->data().contacts), QStringList{"Bea"});
    EXPECT_EQ(store->google().status(), "Disconnected.");
    store->google().setStatus(std::nullopt);
    store->google().disconnectGoogle();
    EXPECT_EQ(store->google().status(), "Disconnected.");
}

TEST_F(GoogleContacts, ASyncThatFinishesAfterDisconnectChangesNothing)
{
    connected("live", QDateTime::currentDateTimeUtc().addSecs(600));
    store->edit(DocumentChange::Contacts, [](AppData& d) { d.contacts = {person("Bea", "manual")}; });
    people.reply(200, peoplePage({{"Al", "r1"}}));
    bool done = false;
    store->google().syncGoogleContacts([&] { done = true; });
    store->google().disconnectGoogle(); // before the fetch answers
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(names(store->data().contacts), QStringList{"Bea"});
    EXPECT_EQ(store->google().status(), "Disconnected.");
    EXPECT_FALSE(store->google().busy());
    EXPECT_TRUE(store->data().settings.googleAccessToken.isEmpty());
}

TEST_F(GoogleContacts, DisconnectEndsAWaitingSignIn)
{
    setSettings([](AppSettings& s) { s.googleClientID = "cid"; });
    store->google().connectGoogle();
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    const int port = QUrl(QUrlQuery(*opened).queryItemValue("redirect_uri", QUrl::FullyDecoded)).port();
    store->google().disconnectGoogle();
    EXPECT_FALSE(store->google().busy());
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, quint16(port));
    EXPECT_FALSE(late.waitForConnected(300));
}

TEST_F(GoogleContacts, ImportReplacesFileContactsKeepsIdsAndReportsTheCount)
{
    const Contact manual = person("ann lee", "manual");
    store->edit(DocumentChange::Contacts, [&](AppData& d) {
        d.contacts = {manual, person("Stale", "mac", "mac:old")};
    });
    const QString path = QStringLiteral(KV_FIXTURES_DIR "/contacts/apple-3.0.vcf");
    bool done = false;
    store->google().importContactsFile(path, [&] { done = true; });
    EXPECT_TRUE(store->google().busy());
    EXPECT_EQ(store->google().status(), "Reading a contacts file…");
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(store->google().busy());
    EXPECT_EQ(store->google().status(), "Imported 3 contacts from a contacts file.");
    const QList<Contact> first = store->data().contacts;
    EXPECT_EQ(names(first), (QStringList{"Ann Lee", "ann lee", "Bo", QString::fromUtf8("Françoise Marie Zoë")}));

    done = false;
    store->google().importContactsFile(path, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(store->data().contacts, first);
    EXPECT_EQ(store->google().status(), "Imported 3 contacts from a contacts file.");

    done = false;
    store->google().importContactsFile(QStringLiteral(KV_FIXTURES_DIR "/contacts/google-3.0.vcf"),
                                       [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(store->google().status(), "Imported 2 contacts from a contacts file. Left out 1 card without a name.");

    done = false;
    const QList<Contact> before = store->data().contacts;
    store->google().importContactsFile(tmp.filePath("missing.vcf"), [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(store->google().status(), "The contacts file could not be opened.");
    EXPECT_EQ(store->data().contacts, before);
}

// The status counts the cards a file held without a name as it counts anything: one card, two cards.
TEST_F(GoogleContacts, AFileSaysHowManyCardsItLeftOutForWantOfAName)
{
    const struct
    {
        int nameless;
        const char* status;
    } cases[] = {
        {1, "Imported 2 contacts from a contacts file. Left out 1 card without a name."},
        {2, "Imported 2 contacts from a contacts file. Left out 2 cards without a name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameless);
        QByteArray bytes = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEND:VCARD\r\n"
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo\r\nEND:VCARD\r\n";
        for (int i = 0; i < c.nameless; ++i)
            bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nN:;;;;\r\nEMAIL:nobody@example.com\r\nEND:VCARD\r\n";
        const QString path = tmp.filePath(QStringLiteral("nameless-%1.vcf").arg(c.nameless));
        writeFile(path, bytes);
        bool done = false;
        store->google().importContactsFile(path, [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(store->google().status(), c.status);
    }
}

// Quitting never waits for a contacts-file read: once the store goes, the read it started stops at
// its next check instead of reading a large file whole. The workers are kept busy until the store
// is gone, so the read starts only then, however the machine schedules it; and what it costs is
// told by processor time, next to what reading the file whole costs.
TEST_F(GoogleContacts, AReadStillRunningDoesNotHoldUpQuitting)
{
    QByteArray bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += "BEGIN:VCARD\r\nUID:same\r\nFN:Card " + QByteArray::number(i) + "\r\nEND:VCARD\r\n";
    const QString path = tmp.filePath(QStringLiteral("many.vcf"));
    writeFile(path, bytes);
    const std::chrono::milliseconds beforeWhole = threadCpuTime();
    ASSERT_TRUE(contacts::vcard::readFile(path).ok());
    const std::chrono::milliseconds whole = threadCpuTime() - beforeWhole;

    QThreadPool* pool = WorkerTask::jobsPool();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start([released] { released.wait(); });
    bool done = false;
    store->google().importContactsFile(path, [&] { done = true; });
    store.reset();
    const std::chrono::milliseconds beforeStopped = processCpuTime();
    release.set_value();
    ASSERT_TRUE(pool->waitForDone(60000));
    const std::chrono::milliseconds stopped = processCpuTime() - beforeStopped;
    EXPECT_LT(stopped * 4, whole) << "the stopped read took " << stopped.count()
                                  << " ms of processor time, a whole read " << whole.count() << " ms";
    kv::test::settle();
    EXPECT_FALSE(done); // the result of a stopped read reaches nobody
}

// A contacts file that is a FIFO is refused at once; the import ends with the usual message.
TEST_F(GoogleContacts, AFifoChosenAsContactsFileIsRefused)
{
    FifoGuard fifo(tmp.filePath(QStringLiteral("fifo.vcf")));
    ASSERT_TRUE(fifo.made());
    bool done = false;
    store->google().importContactsFile(tmp.filePath(QStringLiteral("fifo.vcf")), [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 30000));
    EXPECT_FALSE(fifo.rescued());
    EXPECT_EQ(store->google().status(), "The contacts file could not be opened.");
}

TEST_F(GoogleContacts, UpsertStoresAsGivenAndKeepsTheOrder)
{
    Contact bea = person("Bea", "manual");
    store->google().upsertContact(bea);
    store->google().upsertContact(person("Al", "google", "r1"));
    bea.name = " Zed";
    store->google().upsertContact(bea);
    EXPECT_EQ(names(store->data().contacts), (QStringList{" Zed", "Al"}));
    EXPECT_EQ(store->data().contacts.first().id, bea.id);
}

// A sync that would grow the data file past the size Quorb keeps changes nothing and says the size;
// one that fits goes in. The bounds are lowered so a few thousand contacts reach them.
TEST_F(GoogleContacts, ASyncPastTheKeepBoundChangesNothing)
{
    struct LoweredBounds
    {
        LoweredBounds() { DataFile::setBoundsForTesting(qint64(2) << 20, qint64(1) << 20); }
        ~LoweredBounds() { DataFile::setBoundsForTesting(0, 0); }
    } lowered;
    connected("live", QDateTime::currentDateTimeUtc().addSecs(600));
    const Contact al = person("Al", "google", "r1");
    store->edit(DocumentChange::Contacts, [&](AppData& d) { d.contacts = {al}; });
    QList<std::pair<QString, QString>> many;
    for (int i = 0; i < 6000; ++i)
        many.append({QStringLiteral("Person %1").arg(i), QStringLiteral("people/%1").arg(i)});
    people.reply(200, peoplePage(many));
    sync();
    EXPECT_EQ(store->google().status(), "Sync failed: This would make the data file about 2 MB, larger than the "
                                        "1 MB Quorb keeps, so nothing was added.");
    EXPECT_EQ(store->data().contacts, QList<Contact>{al});

    people.reply(200, peoplePage({{"Al", "r1"}, {"Dee", "r2"}}));
    sync();
    EXPECT_EQ(store->google().status(), "Synced 2 Google contacts.");
    EXPECT_EQ(names(store->data().contacts), (QStringList{"Al", "Dee"}));
}

namespace {

// A contacts file of `count` named cards, each with a card id of its own.
QByteArray cards(int count, const QByteArray& prefix)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(count) * 64);
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        bytes += "BEGIN:VCARD\r\nUID:" + prefix + n + "\r\nFN:" + prefix + " " + n + "\r\nEND:VCARD\r\n";
    }
    return bytes;
}

} // namespace

namespace {

// A contacts file of `count` cards named "<prefix> <i>" with keys "<prefix><i>"; with `encoded` each
// name is written quoted-printable, as older exports write names outside ASCII.
QByteArray namedCards(int count, const QByteArray& prefix, bool encoded = false)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(count) * (96 + 2 * prefix.size()));
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        bytes += "BEGIN:VCARD\r\nUID:" + prefix + n + "\r\n" + (encoded ? "FN;ENCODING=QUOTED-PRINTABLE:" : "FN:") +
                 prefix + " " + n + "\r\nEND:VCARD\r\n";
    }
    return bytes;
}

} // namespace

// A contacts file that cannot fit is refused before the work it would cost. With the document at
// the size Quorb keeps and no contacts of a file it could replace, the file is not read at all; with
// room, a file whose plainly written cards alone pass it is refused before it is parsed. The size the
// refusal names tells which: the document's own, or the document and those cards at the least,
// never what the parsed contacts add (computed here to tell them apart). Cards the quick count is
// not sure of are parsed and refused by what they add; a file that fits goes in, and so does one
// that replaces more than it brings into a full document.
TEST_F(GoogleContacts, AContactsFileThatCannotFitIsRefusedBeforeTheWorkItWouldCost)
{
    struct LoweredBounds
    {
        LoweredBounds() { DataFile::setBoundsForTesting(qint64(8) << 20, qint64(1) << 20); }
        ~LoweredBounds() { DataFile::setBoundsForTesting(0, 0); }
    } lowered;
    const auto saved = [&] {
        store->saves().saveNow();
        return settle(*store);
    };
    const auto import = [&](const QByteArray& bytes) {
        const QString path = tmp.filePath(QStringLiteral("cards.vcf"));
        writeFile(path, bytes);
        bool done = false;
        store->google().importContactsFile(path, [&] { done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return store->google().status().value_or(QString());
    };
    const auto added = [](const QByteArray& bytes) {
        return DataFile::listedBytes(contacts::vcard::parse(bytes).contacts);
    };
    const qint64 least = contacts::vcard::leastContactBytes();

    // An empty document: 20,000 cards add at least 20,000 of the least contact, past 1 MB.
    store->setData(AppData());
    ASSERT_TRUE(saved());
    const qint64 empty = store->saves().size().bytes();
    const QByteArray plain = namedCards(20000, "Somebody with a name of some length");
    const QString beforeParse = DataFile::pastKeepBound(empty + 20000 * least).description();
    ASSERT_NE(beforeParse, DataFile::pastKeepBound(empty + added(plain)).description());
    EXPECT_EQ(import(plain), beforeParse);
    EXPECT_TRUE(store->data().contacts.isEmpty());

    // The same cards with encoded names: counted by the parse only, and refused by what they add.
    const QByteArray encoded = namedCards(20000, "Somebody with a name of some length", true);
    EXPECT_EQ(import(encoded), DataFile::pastKeepBound(empty + added(encoded)).description());
    EXPECT_TRUE(store->data().contacts.isEmpty());

    // A file that fits goes in.
    EXPECT_EQ(import(namedCards(300, "Card")), "Imported 300 contacts from a contacts file.");

    // A document past the bound: a file that would replace the file's 300 by 100 is read and goes in.
    AppData full = store->data();
    for (int i = 0; i < 4000; ++i)
        full.transactions.append(makeTx(QStringLiteral("Payee %1").arg(i), now.addSecs(qint64(-60) * i), 1 + i % 90));
    store->setData(full);
    ASSERT_TRUE(saved());
    ASSERT_GT(store->saves().size().bytes(), DataFile::keepFileBytes());
    EXPECT_EQ(import(namedCards(100, "Card")), "Imported 100 contacts from a contacts file.");

    // Without contacts from a file, nothing an import brings can go in: the file is not read.
    store->edit(DocumentChange::Contacts, [](AppData& d) { d.contacts.clear(); });
    ASSERT_TRUE(saved());
    const qint64 size = store->saves().size().bytes();
    const QByteArray few = namedCards(10000, "Card");
    ASSERT_NE(DataFile::pastKeepBound(size + 1).description(),
              DataFile::pastKeepBound(size + added(few)).description());
    EXPECT_EQ(import(few), DataFile::pastKeepBound(size + 1).description());
    EXPECT_TRUE(store->data().contacts.isEmpty());
}

// The GUI thread's share of a contacts-file import does not grow with the file: the new list, in
// order by name, was made on the worker, so 200,000 cards cost the GUI thread what 1,000 do. The
// worker is let finish first and only the delivery is measured, in processor time of this thread;
// the milliseconds beside the ratio are the clock's grain and what a loaded machine charges a
// thread now and then (the sort by name before took some 300 ms of 200,000 cards, 4 ms of 1,000).
TEST_F(GoogleContacts, TheGuiThreadsShareOfAFileImportDoesNotGrowWithTheFile)
{
    store->edit(DocumentChange::Contacts, [](AppData& d) { d.contacts = {person("Kept", "manual")}; });
    const auto commitCost = [&](int count) {
        const QString path = tmp.filePath(QStringLiteral("cards-%1.vcf").arg(count));
        writeFile(path, cards(count, "Card"));
        bool done = false;
        store->google().importContactsFile(path, [&] { done = true; });
        WorkerTask::jobsPool()->waitForDone(); // the read and the merge, on the worker
        const auto start = threadCpuTime();
        EXPECT_TRUE(waitUntil([&] { return done; }));
        const auto spent = threadCpuTime() - start;
        EXPECT_EQ(store->data().contacts.size(), count + 1);
        return spent.count();
    };
    const qint64 small = commitCost(1'000);
    const qint64 large = commitCost(200'000);
    EXPECT_LE(large, 3 * small + cpuBudgetMs(20))
        << "1,000 cards: " << small << " ms, 200,000 cards: " << large << " ms";
    EXPECT_EQ(store->google().status(), "Imported 200000 contacts from a contacts file.");
}

// A contact stored or removed while the file was read stays so: the file's cards then go in among
// the contacts as they are now, each once, in order by name, and the earlier file's cards are gone.
TEST_F(GoogleContacts, ContactsChangedDuringAFileReadStayChanged)
{
    const Contact gone = person("Gone", "manual");
    store->edit(DocumentChange::Contacts, [&](AppData& d) {
        d.contacts = {gone, person("Earlier card", contacts::fileSource, "mac:old")};
    });
    const QString path = tmp.filePath(QStringLiteral("cards.vcf"));
    writeFile(path, cards(300, "Card"));
    bool done = false;
    store->google().importContactsFile(path, [&] { done = true; });
    WorkerTask::jobsPool()->waitForDone(); // merged against the list as it was
    const Contact added = person("Added meanwhile", "manual");
    store->google().upsertContact(added);
    store->edit(DocumentChange::Contacts,
                [&](AppData& d) { d.contacts.removeIf([&](const Contact& c) { return c.id == gone.id; }); });
    ASSERT_TRUE(waitUntil([&] { return done; }));

    const QList<Contact>& stored = store->data().contacts;
    EXPECT_EQ(stored.size(), 301);
    QHash<QUuid, int> ids;
    QSet<QString> cardNames;
    for (const Contact& c : stored) {
        ++ids[c.id];
        if (c.source == contacts::fileSource)
            cardNames.insert(c.name);
    }
    EXPECT_EQ(ids.value(added.id), 1);
    EXPECT_EQ(ids.value(gone.id), 0);
    EXPECT_EQ(cardNames.size(), 300);
    EXPECT_FALSE(cardNames.contains("Earlier card"));
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        EXPECT_EQ(it.value(), 1);
    QList<Contact> sorted = stored;
    contacts::sortByName(sorted);
    EXPECT_EQ(sorted, stored);
}
