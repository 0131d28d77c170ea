/*
 * Tests how the rates service fetches quotes, stores them and re-bases the rate table, by pointing
 * it at a local fake HTTP server. FakeRateService answers every request with the status and body
 * the test has set, and records each request line. The FxRates fixture starts that server, sets
 * the QUORB_URL_FX variable to it, builds a store with a few seeded rates, and offers fetch(),
 * which blocks until one fetch has ended. Stored rates are the worth of one unit of each currency
 * in the base currency, so a quote of 0.5 EUR per USD is stored as EUR = 2.0.
 */
#include "StoreTestSupport.h"
#include "core/finance/Balances.h"
#include "core/store/RatesService.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace kv;
using namespace kv::test;

namespace {

// One canned HTTP reply per connection, on 127.0.0.1; records the request lines it saw.
class FakeRateService : public QObject
{
public:
    // Port 0 lets the system choose a free port, so base() must be read after listening starts;
    // each accepted socket gets its own buffer, held by the lambda through a shared_ptr.
    FakeRateService()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                // A request may arrive in several reads, so bytes pile up in the buffer until the
                // blank line that ends the headers has come in; any request body is ignored.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    // Only the first line, such as "GET /v6/latest/USD HTTP/1.1", is kept, so
                    // tests can check the path and its encoding.
                    requests << buffer->left(buffer->indexOf("\r\n"));
                    // status and body are read when the reply is written, not when the socket
                    // connects, so a test may change them between fetches.
                    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Connection: close together with this disconnect gives each connection
                    // exactly one reply; the disconnected handler then frees the socket.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    QByteArray status = "200 OK";
    QByteArray body;
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
};

// Each test gets a fresh store whose fetches go to the fake service; the seeded JPY, XTS and GBP
// rates let tests see which old values a fetch keeps.
class FxRates : public StoreFixture
{
protected:
    void SetUp() override
    {
        // The variable is set before the store is made; later tests replace it mid-test, and later
        // fetches use the new address.
        fxUrl.emplace("QUORB_URL_FX", service.base().toUtf8());
        store = makeStore();
        store->edit(DocumentChange::FxRates, [](AppData& d) {
            d.fxRates.insert(QStringLiteral("JPY"), 0.0067);
            d.fxRates.insert(QStringLiteral("XTS"), 3); // outside the catalogue: kept
            d.fxRates.insert(QStringLiteral("GBP"), 1.25);
        });
    }
    void TearDown() override
    {
        // The ScopedEnv ends before the base teardown runs.
        fxUrl.reset();
        StoreFixture::TearDown();
    }

    // Returns true once this fetch has either raised an error or changed the store's revision, and
    // false if waitUntil gives up first.
    bool fetch()
    {
        const quint64 before = store->revision();
        bool errored = false;
        auto c = QObject::connect(store.get(), &AppStore::lastErrorChanged, [&] { errored = true; });
        // Clearing an earlier error can emit lastErrorChanged itself, so the flag is reset after
        // the clear; otherwise that emission would count as a failure.
        store->setLastError(std::nullopt);
        errored = false;
        // A null context and an empty callback: the outcome is read from the store, not from a
        // report.
        store->rates().fetch(nullptr, {});
        const bool ok = waitUntil([&] { return errored || store->revision() != before; });
        QObject::disconnect(c);
        return ok;
    }

    FakeRateService service;
    std::optional<ScopedEnv> fxUrl;
    std::unique_ptr<AppStore> store;
};

} // namespace

TEST_F(FxRates, StoresInvertedFiniteQuotesAndKeepsTheRest)
{
    // Only finite, positive numeric quotes are taken; 0, text and negative quotes are passed over,
    // and CHF is denormal, so its inverse would overflow.
    service.body = R"({"result":"success","rates":{"USD":1,"EUR":0.5,"JPY":0,"GBP":"0.8",
                      "AUD":-2,"CHF":1e-320,"INR":80}})";
    ASSERT_TRUE(fetch());
    EXPECT_FALSE(store->lastError().has_value());
    const auto& r = store->data().fxRates;
    EXPECT_EQ(r.value(QStringLiteral("USD")), 1.0);
    // Inverted: 0.5 EUR per USD means 1 EUR is worth 1 / 0.5 = 2.0 USD.
    EXPECT_EQ(r.value(QStringLiteral("EUR")), 2.0);
    EXPECT_EQ(r.value(QStringLiteral("INR")), 1.0 / 80);
    EXPECT_EQ(r.value(QStringLiteral("JPY")), 0.0067); // quote 0: old value stays
    EXPECT_EQ(r.value(QStringLiteral("GBP")), 1.25);   // quote as text: dropped
    EXPECT_EQ(r.value(QStringLiteral("XTS")), 3.0);
    EXPECT_FALSE(r.contains(QStringLiteral("AUD")));
    // This rules out an infinite entry, as inverting the CHF quote would give.
    for (double v : r)
        EXPECT_TRUE(std::isfinite(v));
    ASSERT_EQ(service.requests.size(), 1);
    // The default base currency is USD, and it forms the last path segment.
    EXPECT_EQ(service.requests.first(), QByteArray("GET /v6/latest/USD HTTP/1.1"));
}

TEST_F(FxRates, FailureLines)
{
    struct Case
    {
        QByteArray status;
        QByteArray body;
        QString error;
    };
    // A 404 that carries JSON gives a parse error, while a 500 with HTML, and JSON holding an
    // out-of-range number, give a "Rate fetch failed: " message; the server address must never
    // appear in the text.
    const Case cases[] = {
        {"404 Not Found", R"({"result":"error","error-type":"unsupported-code"})",
         QStringLiteral("Could not parse exchange rates.")},
        {"200 OK", R"({"rates":[1,2]})", QStringLiteral("Could not parse exchange rates.")},
        {"200 OK", R"([])", QStringLiteral("Could not parse exchange rates.")},
        {"500 Internal Server Error", "<html>oops</html>", QStringLiteral("Rate fetch failed: ")},
        // A number beyond double range is no number: the reply is refused whole, nothing infinite stored.
        {"200 OK", R"({"rates":{"EUR":1e400}})", QStringLiteral("Rate fetch failed: ")},
    };
    // One snapshot serves every case, since a failed fetch must leave the table exactly as it was.
    const auto before = store->data().fxRates;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        service.status = c.status;
        service.body = c.body;
        ASSERT_TRUE(fetch());
        ASSERT_TRUE(store->lastError().has_value());
        EXPECT_TRUE(store->lastError()->startsWith(c.error)) << store->lastError()->toStdString();
        EXPECT_FALSE(store->lastError()->contains(QStringLiteral("127.0.0.1")));
        EXPECT_EQ(store->data().fxRates, before);
    }
}

TEST_F(FxRates, UnreachableServiceAndEncodedPath)
{
    // Nothing listens on port 1, so the connection is refused and the fake service sees no
    // request.
    fxUrl.emplace("QUORB_URL_FX", "http://127.0.0.1:1");
    ASSERT_TRUE(fetch());
    EXPECT_EQ(store->lastError().value_or(QString()),
              QStringLiteral("Rate fetch failed: Could not connect to the server."));

    fxUrl.emplace("QUORB_URL_FX", service.base().toUtf8());
    // The base code has a slash, dots, a space and a question mark; it must become one escaped
    // path segment and not move to another path or add a query.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.baseCurrency = QStringLiteral("A/../B C?"); });
    service.body = R"({"rates":{}})";
    ASSERT_TRUE(fetch());
    ASSERT_EQ(service.requests.size(), 1);
    // Only the second fetch reached the fake service; the dots stay as they are because the
    // slashes around them are escaped.
    EXPECT_EQ(service.requests.first(), QByteArray("GET /v6/latest/A%2F..%2FB%20C%3F HTTP/1.1"));
}

// The fetch completes with its outcome, after the rates are in, and never from inside the call.
TEST_F(FxRates, FetchCompletesWithItsOutcomeFromTheEventLoop)
{
    // Case base is the URL to use, and message is the text the Status carries; it has no "Rate
    // fetch failed: " prefix, unlike the store's last error.
    struct Case
    {
        QByteArray base; // empty: the fake service
        QByteArray body;
        bool ok;
        QString message;
    };
    const Case cases[] = {
        {"", R"({"rates":{"USD":1,"EUR":0.5}})", true, QString()},
        {"", R"({"rates":[1]})", false, QStringLiteral("Could not parse exchange rates.")},
        {"http://127.0.0.1:1", "", false, QStringLiteral("Could not connect to the server.")},
        {"not a url at all", "", false, QStringLiteral("unsupported URL")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.toStdString() + c.body.toStdString());
        fxUrl.emplace("QUORB_URL_FX", c.base.isEmpty() ? service.base().toUtf8() : c.base);
        service.body = c.body;
        std::optional<Status> got;
        double eurWhenDone = 0;
        // The callback reads EUR at the moment of the report, which shows whether the rates were
        // stored before it ran.
        store->rates().fetch(nullptr, [&](const Status& s) {
            got = s;
            eurWhenDone = store->rates().rate(QStringLiteral("EUR"));
        });
        // The report must come later through the event loop, so callers may rely on code after
        // fetch() running first.
        EXPECT_FALSE(got.has_value()) << "reported inside the call";
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->ok(), c.ok);
        if (c.ok)
            EXPECT_EQ(eurWhenDone, 2.0);
        else
            EXPECT_EQ(got->error().message, c.message);
    }
}

TEST_F(FxRates, AGoneContextGetsNoReportButTheRatesAreStored)
{
    service.body = R"({"rates":{"USD":1,"EUR":0.25}})";
    bool called = false;
    // The context object decides whether the report is delivered; destroying it before the reply
    // arrives must cancel only the report.
    auto context = std::make_unique<QObject>();
    store->rates().fetch(context.get(), [&](const Status&) { called = true; });
    context.reset();
    // 1 / 0.25 = 4.0 shows the reply was still applied.
    ASSERT_TRUE(waitUntil([&] { return store->rates().rate(QStringLiteral("EUR")) == 4.0; }));
    // Runs any report that might still be queued, so its absence is a real result.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

// Changing the base currency is one operation that keeps every figure: the table is re-based when
// the new base's value is known (from the table, or from a fetch of the current base's rates),
// and nothing changes when it stays unknown, rather than counting other currencies at par.
TEST_F(FxRates, ChangingTheBaseReBasesTheTableOrRefusesWithoutARate)
{
    using Rates = QMap<QString, double>;
    // Case table holds values in USD, and expected is the whole table after the change, for each
    // of the cases listed below.
    struct Case
    {
        const char* name;
        Rates table; // with base USD
        QString target;
        QByteArray status; // empty: no fetch expected
        QByteArray body;
        bool ok;
        Rates expected; // the whole table afterwards
    };
    const Rates start{{"USD", 1.0}, {"EUR", 1.25}, {"JPY", 0.008}, {"XTS", 3.0}};
    // Re-basing divides every entry by the target's old value: for EUR, 1 / 1.25 = 0.8, 0.008 /
    // 1.25 = 0.0064 and 3 / 1.25 = 2.4. When the fetch prices GHS at 12.5 per USD, GHS is worth
    // 0.08 USD, so EUR gives 1.25 / 0.08 = 15.625, JPY gives 0.1 and XTS gives 37.5.
    const QList<Case> cases{
        {"known", start, "EUR", "", "", true, Rates{{"USD", 0.8}, {"EUR", 1.0}, {"JPY", 0.0064}, {"XTS", 2.4}}},
        {"same base", start, "USD", "", "", true, start},
        {"outside the catalogue", start, "XTS", "", "", true,
         Rates{{"USD", 1.0 / 3}, {"EUR", 1.25 / 3}, {"JPY", 0.008 / 3}, {"XTS", 1.0}}},
        {"unknown, fetch fails", start, "GHS", "500 Internal Server Error", "<html>oops</html>", false, start},
        {"unknown, fetch answers without it", start, "GHS", "200 OK", R"({"rates":{"USD":1,"EUR":0.8}})", false, start},
        {"rate 0 counts as unknown", Rates{{"USD", 1.0}, {"GHS", 0.0}, {"EUR", 1.25}}, "GHS", "200 OK",
         R"({"rates":{"USD":1}})", false, Rates{{"USD", 1.0}, {"GHS", 0.0}, {"EUR", 1.25}}},
        // A stored 0 (read from a file) is worth nothing in any base: it stays 0 and blocks nothing.
        {"another currency's stored 0 stays 0", Rates{{"USD", 1.0}, {"EUR", 1.25}, {"JPY", 0.008}, {"ZER", 0.0}}, "EUR",
         "", "", true, Rates{{"USD", 0.8}, {"EUR", 1.0}, {"JPY", 0.0064}, {"ZER", 0.0}}},
        {"unknown, the fetch prices it", start, "GHS", "200 OK", R"({"rates":{"USD":1,"EUR":0.8,"GHS":12.5}})", true,
         Rates{{"USD", 12.5}, {"EUR", 15.625}, {"GHS", 1.0}, {"JPY", 0.1}, {"XTS", 37.5}}},
        // XTS would be 2.5e17 GHS: no quote is that far from another, and the data file would not read it.
        {"a re-based rate beyond any quote counts as unknown", Rates{{"USD", 1.0}, {"GHS", 2e-9}, {"XTS", 5e8}}, "GHS",
         "200 OK", R"({"rates":{"USD":1}})", false, Rates{{"USD", 1.0}, {"GHS", 2e-9}, {"XTS", 5e8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->setLastError(std::nullopt);
        service.requests.clear();
        service.status = c.status;
        service.body = c.body;
        store->edit(DocumentChange::Accounts | DocumentChange::FxRates | DocumentChange::Settings, [&c](AppData& d) {
            d.settings.baseCurrency = QStringLiteral("USD");
            d.fxRates = c.table;
            d.accounts.clear();
            // Three wallets in three currencies, so net worth depends on every rate that is
            // re-based.
            for (const auto& [code, balance] : {std::pair{"USD", 100.0}, {"EUR", 40.0}, {"JPY", 5000.0}}) {
                Account wallet;
                wallet.currency = QString::fromLatin1(code);
                wallet.openingBalance = balance;
                d.accounts.append(wallet);
            }
        });
        // Taken in USD before the change; for the EUR case, 100 + 40 × 1.25 + 5000 × 0.008 = 190.
        const double netWorthBefore = Balances::netWorth(store->data());
        const double targetValue = store->rates().rate(c.target); // in USD, before

        std::optional<Status> got;
        // WhenUnknown fetches only when the target has no usable rate, and that fetch asks for the
        // current base, USD.
        store->rates().changeBaseCurrency(c.target, RatesService::Refresh::WhenUnknown, nullptr,
                                          [&](const Status& s) { got = s; });
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
        // No status means the target was known, so the change must not touch the network at all.
        EXPECT_EQ(service.requests.size(), c.status.isEmpty() ? 0 : 1);
        if (!c.status.isEmpty()) {
            EXPECT_EQ(service.requests.value(0), QByteArray("GET /v6/latest/USD HTTP/1.1"));
        }
        const AppData& d = store->data();
        ASSERT_EQ(got->ok(), c.ok);
        EXPECT_EQ(d.fxRates.keys(), c.expected.keys());
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_NEAR(d.fxRates.value(it.key()), it.value(), 1e-12) << it.key().toStdString();
        if (c.ok) {
            EXPECT_EQ(d.settings.baseCurrency, c.target);
            // Every figure is the same amount of money, now told in the new base.
            const double valueOfNewBase = c.status.isEmpty() ? targetValue : 1.0 / c.expected.value("USD");
            // For EUR: 100 × 0.8 + 40 + 5000 × 0.0064 = 152 EUR, and 152 × 1.25 = 190 USD, as
            // before.
            EXPECT_NEAR(Balances::netWorth(d) * valueOfNewBase, netWorthBefore, 1e-9);
        } else {
            EXPECT_EQ(d.settings.baseCurrency, QStringLiteral("USD"));
            // A refusal leaves base and rates untouched, so net worth must match exactly, not only
            // within tolerance.
            EXPECT_EQ(Balances::netWorth(d), netWorthBefore);
            EXPECT_EQ(got->error().message, store->lastError().value_or(QString()));
            EXPECT_TRUE(got->error().message.contains(QStringLiteral("GHS")));
        }
    }
}

// With nothing told in another currency, as for a new user who is offline, no rate is needed to
// change the base; one record in the old currency brings the refusal back.
TEST_F(FxRates, WithNothingToConvertTheBaseChangesWithoutARate)
{
    // Every fetch fails here, so the only change that can succeed is one that needs no rate.
    service.status = "500 Internal Server Error";
    service.body = "<html>oops</html>";
    for (const bool withWallet : {false, true}) {
        SCOPED_TRACE(withWallet ? "a USD wallet" : "an empty document");
        store->edit(DocumentChange::Accounts | DocumentChange::FxRates | DocumentChange::Settings, [&](AppData& d) {
            d.settings.baseCurrency = QStringLiteral("USD");
            d.fxRates = {{QStringLiteral("USD"), 1.0}};
            d.accounts.clear();
            if (withWallet)
                d.accounts.append(Account{});
        });
        std::optional<Status> got;
        store->rates().changeBaseCurrency(QStringLiteral("AED"), RatesService::Refresh::WhenUnknown, nullptr,
                                          [&](const Status& s) { got = s; });
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
        const AppData& d = store->data();
        EXPECT_EQ(got->ok(), !withWallet);
        EXPECT_EQ(d.settings.baseCurrency, withWallet ? QStringLiteral("USD") : QStringLiteral("AED"));
        // On success the table holds only the new base at 1; after a refusal it stays as it was.
        EXPECT_EQ(d.fxRates, withWallet ? (QMap<QString, double>{{QStringLiteral("USD"), 1.0}})
                                        : (QMap<QString, double>{{QStringLiteral("AED"), 1.0}}));
    }
}

// A change chosen later wins over one that still waits for its fetch.
TEST_F(FxRates, ALaterBaseChangeWinsOverOneWaitingForItsFetch)
{
    service.body = R"({"rates":{"USD":1,"GHS":12.5}})";
    // EUR is known (1.25 USD) while GHS is not, so the first change must wait for a fetch but the
    // second can apply at once.
    store->edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates.insert(QStringLiteral("EUR"), 1.25); });
    std::optional<Status> first;
    std::optional<Status> second;
    store->rates().changeBaseCurrency(QStringLiteral("GHS"), RatesService::Refresh::WhenUnknown, nullptr,
                                      [&](const Status& s) { first = s; });
    store->rates().changeBaseCurrency(QStringLiteral("EUR"), RatesService::Refresh::WhenUnknown, nullptr,
                                      [&](const Status& s) { second = s; });
    // Both callers get a report, even though the first change does not take effect.
    ASSERT_TRUE(waitUntil([&] { return first.has_value() && second.has_value(); }));
    EXPECT_EQ(store->data().settings.baseCurrency, QStringLiteral("EUR"));
    // 1 / 1.25 = 0.8 shows that the EUR change stands and the GHS reply did not re-base over it.
    EXPECT_DOUBLE_EQ(store->data().fxRates.value(QStringLiteral("USD")), 0.8);
}

// Rates asked for in one base that arrive after the base changed are told in the new base, or,
// when the answer does not price the new base, not taken at all.
TEST_F(FxRates, RatesThatArriveAfterTheBaseChangedAreReBased)
{
    struct Case
    {
        const char* body;
        double usd; // afterwards, with base EUR
        double gbp;
    };
    // The first reply prices EUR at 0.5 per USD, so USD = 0.5 EUR and GBP = 0.5 / 0.8 = 0.625 EUR;
    // the second leaves the table as the change made it, 1 / 1.25 = 0.8 and 1.25 / 1.25 = 1.0.
    const Case cases[] = {
        {R"({"rates":{"USD":1,"EUR":0.5,"GBP":0.8}})", 0.5, 0.625},
        {R"({"rates":{"USD":1,"GBP":0.8}})", 0.8, 1.0}, // EUR not priced: nothing taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        store->edit(DocumentChange::FxRates | DocumentChange::Settings, [](AppData& d) {
            d.settings.baseCurrency = QStringLiteral("USD");
            d.fxRates = {{QStringLiteral("USD"), 1.0}, {QStringLiteral("EUR"), 1.25}, {QStringLiteral("GBP"), 1.25}};
        });
        service.body = c.body;
        std::optional<Status> fetched;
        // The fetch asks for USD quotes, and the base change right after it applies before that
        // reply arrives, because EUR is already known.
        store->rates().fetch(nullptr, [&](const Status& s) { fetched = s; });
        std::optional<Status> changed;
        store->rates().changeBaseCurrency(QStringLiteral("EUR"), RatesService::Refresh::WhenUnknown, nullptr,
                                          [&](const Status& s) { changed = s; });
        ASSERT_TRUE(waitUntil([&] { return fetched.has_value() && changed.has_value(); }));
        EXPECT_EQ(store->data().settings.baseCurrency, QStringLiteral("EUR"));
        EXPECT_DOUBLE_EQ(store->data().fxRates.value(QStringLiteral("EUR")), 1.0);
        EXPECT_DOUBLE_EQ(store->data().fxRates.value(QStringLiteral("USD")), c.usd);
        EXPECT_DOUBLE_EQ(store->data().fxRates.value(QStringLiteral("GBP")), c.gbp);
    }
}
