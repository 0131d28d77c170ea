/*
 * Tests the Google sign-in pieces: the PKCE verifier and challenge, the authorization URL, the
 * form encoding of token requests, the parsing of token replies, the token POST, and GoogleSignIn.
 * GoogleSignIn opens the browser on the authorization URL, listens on a loopback port for the
 * redirect, checks its state, exchanges the code and then deletes itself. The endpoints come from
 * environment variables, which TokenServer points at a FakeHttpServer and a loopback port. In the
 * sign-in tests the test plays the browser: openBrowser records the URL instead of opening it, and
 * redirect() sends the request the browser would. A fixed clock makes the expiries exact.
 */
#include "core/contacts/GoogleAuth.h"
#include "core/contacts/GoogleSignIn.h"
#include "core/model/Clock.h"

#include "EventLoop.h"
#include "FakeHttpServer.h"
#include "LoopbackProbe.h"
#include "ScopedEnv.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <optional>

using namespace kv;
using namespace kv::contacts;
using kv::test::FakeHttpServer;
using kv::test::refusesConnections;
using kv::test::ScopedEnv;
using kv::test::settle;
using kv::test::waitUntil;

namespace {

// Fixed instant passed to readTokenReply and installed through ScopedClock, so expiries can be
// compared to the second.
const QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// Splits an x-www-form-urlencoded body on & and at each pair's first =, percent-decoding only the
// value. A + stays a +; the encoder turns a space into %20, never into +.
QMap<QString, QString> formOf(const QByteArray& body)
{
    QMap<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        fields.insert(QString::fromUtf8(pair.left(eq)), QUrl::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return fields;
}

// Sends one request line to the sign-in's listener, as the browser does after the consent page.
// The browser following the sign-in page's redirect to the loopback address; the socket goes once
// the loopback page has answered it.
QPointer<QTcpSocket> redirect(const QUrl& authorization, const QString& query)
{
    // The port comes from the redirect_uri item of the URL the sign-in handed to openBrowser.
    const QUrlQuery items(authorization);
    const QUrl target(items.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    auto* socket = new QTcpSocket;
    socket->connectToHost(QHostAddress::LocalHost, quint16(target.port()));
    QObject::connect(socket, &QTcpSocket::connected, socket, [socket, query] {
        socket->write("GET /?" + query.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    });
    // The socket deletes itself once the listener closes the connection, which turns the returned
    // QPointer null; tests wait on that to know the page was answered.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    return socket;
}

// Fixture that points the token endpoint at a fake server and the authorization endpoint at a
// loopback port; TearDown restores both variables.
class TokenServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tokenUrl.emplace("QUORB_URL_GOOGLE_TOKEN", server.baseUrl().toUtf8());
        authUrl.emplace("QUORB_URL_GOOGLE_AUTH", "http://127.0.0.1:9");
    }
    void TearDown() override
    {
        tokenUrl.reset();
        authUrl.reset();
    }

    FakeHttpServer server;
    std::optional<ScopedEnv> tokenUrl;
    std::optional<ScopedEnv> authUrl;
};

} // namespace

TEST(Pkce, VerifierAndChallengeAreBase64UrlOfTheRightLength)
{
    // 86 characters is the unpadded base64url length of 64 bytes, and two calls must give
    // different values.
    const QString verifier = googleauth::randomVerifier();
    EXPECT_EQ(verifier.size(), 86);
    EXPECT_NE(verifier, googleauth::randomVerifier());
    const QString challenge = googleauth::challenge(verifier);
    // 43 characters is the unpadded base64url length of a 32-byte digest.
    EXPECT_EQ(challenge.size(), 43);
    for (const QString& text : {verifier, challenge, googleauth::randomState()}) {
        // The verifier, the challenge and the state contain none of the standard base64 characters
        // + and /, and no = padding.
        EXPECT_FALSE(text.contains('+') || text.contains('/') || text.contains('='));
    }
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(googleauth::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(AuthorizationUrl, CarriesTheItemsInOrderThenTheState)
{
    std::optional<ScopedEnv> authUrl;
    authUrl.emplace("QUORB_URL_GOOGLE_AUTH", "http://127.0.0.1:4321");
    // Awkward values check the escaping: a client id with &, =, a space and a non-ASCII letter,
    // and a state with +, / and =, must each come back unchanged once decoded.
    const QUrl url = googleauth::authorizationUrl("id&x=1 é", "http://127.0.0.1:5555", "chal", "st+/=");
    authUrl.reset();
    EXPECT_EQ(url.host(), "127.0.0.1");
    EXPECT_EQ(url.port(), 4321);
    EXPECT_EQ(url.path(), "/o/oauth2/v2/auth");
    // The items are compared as an ordered list, so their order matters, with state last.
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const QList<std::pair<QString, QString>> expected{{"client_id", QString::fromUtf8("id&x=1 é")},
                                                      {"redirect_uri", "http://127.0.0.1:5555"},
                                                      {"response_type", "code"},
                                                      {"scope", "https://www.googleapis.com/auth/contacts.readonly"},
                                                      {"code_challenge", "chal"},
                                                      {"code_challenge_method", "S256"},
                                                      {"access_type", "offline"},
                                                      {"prompt", "consent"},
                                                      {"state", "st+/="}};
    EXPECT_EQ(items, expected);
}

TEST(TokenForm, KeepsOnlyLettersMarksAndNumbersUnescaped)
{
    // Only letters, marks and digits stay as they are, the non-ASCII ones as raw UTF-8 bytes.
    // Everything else, including - _ . ~ and the space, is percent-escaped, so a space becomes
    // %20, never +.
    EXPECT_EQ(googleauth::encodeForm({{"code", "4/0A b+c=d&é"}, {"x", "Ωλ9-_.~"}}),
              QByteArray("code=4%2F0A%20b%2Bc%3Dd%26\xC3\xA9&x=\xCE\xA9\xCE\xBB"
                         "9%2D%5F%2E%7E"));
    const TokenForm withSecret = googleauth::codeExchangeForm("cid", "sec", "c0de", "ver", "http://127.0.0.1:1");
    // A non-empty secret is appended as the last field.
    EXPECT_EQ(withSecret.last(), (std::pair<QString, QString>{"client_secret", "sec"}));
    // With an empty secret, neither the code-exchange form nor the refresh form sends a
    // client_secret field at all.
    for (const TokenForm& form :
         {googleauth::codeExchangeForm("cid", "", "c", "v", "r"), googleauth::refreshForm("rt", "cid", "")}) {
        for (const auto& field : form)
            EXPECT_NE(field.first, "client_secret");
    }
}

struct ReplyCase
{
    int status;
    const char* body;
    std::optional<Error> error;
    std::optional<qint64> expiresAfterSeconds = std::nullopt;
    std::optional<QString> refreshToken = std::nullopt;
};

class TokenReply : public ::testing::TestWithParam<ReplyCase>
{
};

// An error case compares the whole Error. A success checks the access token, the seconds from now
// to the expiry, and the refresh token, which is present only when the reply gives it as a string.
TEST_P(TokenReply, FollowsTheErrorAndExpiryRules)
{
    const ReplyCase& c = GetParam();
    const Result<GoogleTokens> tokens = googleauth::readTokenReply(c.status, c.body, now);
    if (c.error) {
        ASSERT_FALSE(tokens);
        EXPECT_EQ(tokens.error(), *c.error);
        return;
    }
    ASSERT_TRUE(tokens) << tokens.error().message.toStdString();
    EXPECT_EQ(tokens.value().accessToken, "at");
    EXPECT_EQ(now.secsTo(tokens.value().expiry), *c.expiresAfterSeconds);
    EXPECT_EQ(tokens.value().refreshToken, c.refreshToken);
}

// Expiry lands 60 seconds short of what the reply announces: 3600 gives 3540 and 90.5 gives 30,
// while 1e300 ends at 999999940. A missing or string-valued expires_in gives 3440, and a
// non-string refresh_token is dropped. A reply without an access token is code 5. An error reply
// uses error_description when it is a string, otherwise the error name, otherwise a message
// quoting the status. A body that is not a JSON object is code 4, even with a 500. Status 0 with
// no body is code 3.
INSTANTIATE_TEST_SUITE_P(
    Replies, TokenReply,
    ::testing::Values(
        ReplyCase{200, R"({"access_token":"at","expires_in":3600,"refresh_token":"rt"})", {}, 3540, QString("rt")},
        ReplyCase{200, R"({"access_token":"at","expires_in":90.5})", {}, 30, {}},
        ReplyCase{200, R"({"access_token":"at"})", {}, 3440, {}},
        ReplyCase{200, R"({"access_token":"at","expires_in":"3600","refresh_token":7})", {}, 3440, {}},
        ReplyCase{200, R"({"access_token":"at","expires_in":1e300})", {}, 999999940, {}},
        ReplyCase{200, R"({"token_type":"Bearer"})", Error{"GoogleAuth", 5, "No access token returned."}},
        ReplyCase{400, R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})",
                  Error{"GoogleAuth", 400, "Token has been expired or revoked."}},
        ReplyCase{401, R"({"error":"invalid_client","error_description":5})",
                  Error{"GoogleAuth", 401, "invalid_client"}},
        ReplyCase{400, R"({})", Error{"GoogleAuth", 400, "Token request failed (400)."}},
        ReplyCase{500, "<html>Server Error</html>", Error{"GoogleAuth", 4, "Bad token response."}},
        ReplyCase{200, "[1,2]", Error{"GoogleAuth", 4, "Bad token response."}},
        ReplyCase{0, "", Error{"GoogleAuth", 3, "The operation couldn’t be completed. (GoogleAuth error 3.)"}}));

TEST_F(TokenServer, PostTokenSendsTheFormAndTheRefreshKeepsTheTokenSent)
{
    ScopedClock clock(now);
    server.reply(200, R"({"access_token":"new","expires_in":3600})");
    QObject context;
    std::optional<Result<GoogleTokens>> got;
    googleauth::refresh("old-refresh/1", "cid", "secret", &context, [&](Result<GoogleTokens> t) { got = t; });
    EXPECT_FALSE(got); // never inside the call
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    ASSERT_TRUE(got->ok());
    // The reply carried no refresh token, so the one that was sent is kept; the expiry is the
    // clock's now plus 3540 seconds.
    EXPECT_EQ(got->value(), (GoogleTokens{"new", QString("old-refresh/1"), now.addSecs(3540)}));
    const FakeHttpServer::Request& request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/token");
    EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded");
    const QMap<QString, QString> form = formOf(request.body);
    // Comparing as a QMap ignores field order; since a secret was given, client_secret is sent.
    EXPECT_EQ(form, (QMap<QString, QString>{{"client_id", "cid"},
                                            {"refresh_token", "old-refresh/1"},
                                            {"grant_type", "refresh_token"},
                                            {"client_secret", "secret"}}));

    // A second refresh, this time with no secret: a refresh_token in the reply replaces the one
    // that was sent.
    server.reply(200, R"({"access_token":"n2","refresh_token":"rotated"})");
    got.reset();
    googleauth::refresh("old", "cid", "", &context, [&](Result<GoogleTokens> t) { got = t; });
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->value().refreshToken, QString("rotated"));
}

TEST_F(TokenServer, ATransferFailureComesThroughAsANetworkError)
{
    // Re-points the token endpoint, for this test only, at a loopback port where nothing answers.
    tokenUrl.emplace("QUORB_URL_GOOGLE_TOKEN", "http://127.0.0.1:9");
    QObject context;
    std::optional<Result<GoogleTokens>> got;
    // postToken is called directly with an arbitrary form, since the request never reaches a
    // server.
    googleauth::postToken({{"a", "b"}}, &context, [&](Result<GoogleTokens> t) { got = t; });
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    ASSERT_FALSE(got->ok());
    EXPECT_EQ(got->error().domain, "NetworkError");
    // The network error hides the address it failed to reach.
    EXPECT_FALSE(got->error().message.contains("127.0.0.1"));
}

TEST_F(TokenServer, SignInOpensTheBrowserAcceptsOnlyItsStateAndExchangesTheCode)
{
    ScopedClock clock(now);
    server.reply(200, R"({"access_token":"at","expires_in":3600,"refresh_token":"rt"})");
    std::optional<QUrl> opened;
    std::optional<Result<GoogleTokens>> got;
    QObject context;
    GoogleSignInOptions options;
    options.openBrowser = [&](const QUrl& url) { opened = url; };
    QPointer<GoogleSignIn> signIn = GoogleSignIn::start(
        "cid", "", &context, [&](Result<GoogleTokens> t) { got = t; }, options);
    // The browser step happens asynchronously, so the test waits for openBrowser to be called.
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    ASSERT_TRUE(signIn);
    EXPECT_TRUE(signIn->isListening());
    const QUrlQuery items(*opened);
    const QString state = items.queryItemValue("state", QUrl::FullyDecoded);
    const QString redirectUri = items.queryItemValue("redirect_uri", QUrl::FullyDecoded);
    // The redirect URI names the port the sign-in is listening on.
    EXPECT_EQ(redirectUri, QString("http://127.0.0.1:%1").arg(signIn->port()));

    // A redirect with a state the sign-in never issued. Once the listener has answered and closed
    // the socket, the sign-in must still be listening, have delivered nothing, and have made no
    // token request.
    const QPointer<QTcpSocket> forged = redirect(*opened, "code=forged&state=other");
    ASSERT_TRUE(waitUntil([&] { return forged.isNull(); }));
    settle();
    EXPECT_TRUE(signIn->isListening()) << "a redirect with another state is not the answer";
    EXPECT_FALSE(got);
    EXPECT_TRUE(server.requests().isEmpty());

    // The real state, re-encoded; the code 4%2Fgood reaches the token form decoded as 4/good.
    redirect(*opened, "code=4%2Fgood&state=" + QUrl::toPercentEncoding(state));
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    ASSERT_TRUE(got->ok()) << got->error().message.toStdString();
    EXPECT_EQ(got->value(), (GoogleTokens{"at", QString("rt"), now.addSecs(3540)}));
    const QMap<QString, QString> form = formOf(server.lastRequest().body);
    EXPECT_EQ(form.value("code"), "4/good");
    EXPECT_EQ(form.value("grant_type"), "authorization_code");
    EXPECT_EQ(form.value("redirect_uri"), redirectUri);
    // The verifier sent in the exchange must hash to the challenge that went out in the
    // authorization URL.
    EXPECT_EQ(googleauth::challenge(form.value("code_verifier")), items.queryItemValue("code_challenge"));
    EXPECT_FALSE(form.contains("client_secret"));
    ASSERT_TRUE(waitUntil([&] { return signIn.isNull(); })); // and its listener with it
}

// Every ending (a missing client id, a time-out, a denial in the browser, a failed code exchange)
// must deliver exactly its error, delete the sign-in and leave its port refusing connections.
TEST_F(TokenServer, SignInEndsOnEveryPathWithTheListenerClosed)
{
    struct Case
    {
        const char* clientID;
        const char* query; // null: no redirect comes
        int timeoutMs;
        Error error;
    };
    // Every code exchange in this test gets a 400 invalid_grant, which is the error the code=c
    // case expects.
    server.reply(400, R"({"error":"invalid_grant"})");
    const QList<Case> cases{
        {"", nullptr, 60000, Error{"GoogleAuth", 1, "Add your Google OAuth Client ID in Settings first."}},
        {"cid", nullptr, 200, GoogleSignIn::timeoutError()},
        {"cid", "error=access_denied", 60000, Error{"Loopback", 2, "Authorization was cancelled or denied."}},
        {"cid", "code=c", 60000, Error{"GoogleAuth", 400, "invalid_grant"}},
    };
    for (const Case& c : cases) {
        std::optional<QUrl> opened;
        std::optional<Result<GoogleTokens>> got;
        QObject context;
        GoogleSignInOptions options;
        options.openBrowser = [&](const QUrl& url) { opened = url; };
        options.timeoutMs = c.timeoutMs;
        QPointer<GoogleSignIn> signIn = GoogleSignIn::start(
            c.clientID, "", &context, [&](Result<GoogleTokens> t) { got = t; }, options);
        if (c.query) {
            ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
            const QString state = QUrlQuery(*opened).queryItemValue("state", QUrl::FullyDecoded);
            redirect(*opened, QString::fromLatin1(c.query) + "&state=" + QUrl::toPercentEncoding(state));
        }
        int port = 0;
        // Keeps the highest port seen while waiting, because the sign-in may already be gone when
        // the result arrives; port stays 0 if no listening port was ever seen.
        ASSERT_TRUE(waitUntil([&] {
            if (signIn)
                port = std::max(port, signIn->port());
            return got.has_value();
        })) << c.clientID
            << c.query;
        ASSERT_FALSE(got->ok());
        EXPECT_EQ(got->error(), c.error);
        // Only the empty client id fails before the browser is opened; every other case opens it.
        EXPECT_EQ(opened.has_value(), QByteArray(c.clientID) != "");
        ASSERT_TRUE(waitUntil([&] { return signIn.isNull(); }));
        if (port != 0) {
            EXPECT_TRUE(refusesConnections(port));
        }
    }
}

// The browser that comes back without a code (denied, or cancelled on the consent page) still
// gets the whole failure page before the sign-in ends and its listener goes.
TEST_F(TokenServer, ASignInEndedWithoutACodeStillSendsTheBrowserItsPage)
{
    // A denial, a cancellation with extra items, and a redirect with neither a code nor an error
    // all end in the same cancelled error.
    for (const char* query : {"error=access_denied", "error=user_cancelled&scope=x", "scope=x"}) {
        SCOPED_TRACE(query);
        std::optional<QUrl> opened;
        std::optional<Result<GoogleTokens>> got;
        QObject context;
        GoogleSignInOptions options;
        options.openBrowser = [&](const QUrl& url) { opened = url; };
        QPointer<GoogleSignIn> signIn = GoogleSignIn::start(
            "cid", "", &context, [&](Result<GoogleTokens> t) { got = t; }, options);
        ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
        const QUrlQuery items(*opened);
        const QUrl target(items.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        const QByteArray state = QUrl::toPercentEncoding(items.queryItemValue("state", QUrl::FullyDecoded));

        // Unlike redirect(), this socket belongs to the test and collects everything the listener
        // sends until it closes.
        QTcpSocket browser;
        QByteArray answer;
        bool closed = false;
        QObject::connect(&browser, &QTcpSocket::readyRead, [&] { answer += browser.readAll(); });
        QObject::connect(&browser, &QTcpSocket::disconnected, [&] { closed = true; });
        browser.connectToHost(QHostAddress::LocalHost, quint16(target.port()));
        ASSERT_TRUE(browser.waitForConnected(2000));
        browser.write("GET /?" + QByteArray(query) + "&state=" + state + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");

        // Waits for both the result and the close, so the page is complete before it is compared.
        ASSERT_TRUE(waitUntil([&] { return got.has_value() && closed; }));
        ASSERT_FALSE(got->ok());
        EXPECT_EQ(got->error(), (Error{"Loopback", 2, "Authorization was cancelled or denied."}));
        // The whole failure page, byte for byte, as LoopbackServer::reply(false) produces it.
        EXPECT_EQ(answer, LoopbackServer::reply(false));
        ASSERT_TRUE(waitUntil([&] { return signIn.isNull(); }));
    }
}

TEST_F(TokenServer, ABlankClientIdStillGoesToTheBrowser)
{
    std::optional<QUrl> opened;
    QObject context;
    GoogleSignInOptions options;
    options.openBrowser = [&](const QUrl& url) { opened = url; };
    // Whitespace-only is not treated as empty: the browser still opens, with the id exactly as
    // given.
    GoogleSignIn::start(
        "   ", "", &context, [](Result<GoogleTokens>) {}, options);
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    EXPECT_EQ(QUrlQuery(*opened).queryItemValue("client_id", QUrl::FullyDecoded), "   ");
}

TEST_F(TokenServer, ASignInWhoseContextGoesAwayDeliversNothingAndClosesItsListener)
{
    std::optional<QUrl> opened;
    bool called = false;
    auto context = std::make_unique<QObject>();
    GoogleSignInOptions options;
    options.openBrowser = [&](const QUrl& url) { opened = url; };
    QPointer<GoogleSignIn> signIn = GoogleSignIn::start(
        "cid", "", context.get(), [&](Result<GoogleTokens>) { called = true; }, options);
    ASSERT_TRUE(waitUntil([&] { return opened.has_value(); }));
    const int port = signIn->port();
    context.reset();
    // Destroying the context deletes the sign-in at once, before any event is processed, and its
    // port stops accepting connections.
    EXPECT_TRUE(signIn.isNull());
    EXPECT_TRUE(refusesConnections(port));
    // Lets any queued events run, so a late callback would show up.
    settle();
    EXPECT_FALSE(called);
}
