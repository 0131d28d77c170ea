// Crypto holdings priced through a fake CoinGecko on 127.0.0.1.
#include "StoreTestSupport.h"
#include "core/store/PricesService.h"

#include "FakeHttpServer.h"

#include <QTcpServer>

using namespace kv;
using namespace kv::test;

namespace {

// Builds a crypto holding of quantity 2 and cost basis 100, with name and symbol both set to
// `symbol`; each test starts from this one shape and changes kind, currency or price.
Holding coin(const QString& symbol, const QString& currency = QStringLiteral("USD"), double price = 1)
{
    Holding h;
    h.name = symbol;
    h.symbol = symbol;
    h.kind = HoldingKind::Crypto;
    h.quantity = 2;
    h.costBasis = 100;
    h.currentPrice = price;
    h.currency = currency;
    return h;
}

// Gives each test a fresh store and a fake HTTP server; SetUp points the CoinGecko URL variable at
// that server, so every refresh in these tests sends its request there.
class Prices : public StoreFixture
{
protected:
    std::unique_ptr<AppStore> store = makeStore();
    FakeHttpServer server;
    // Held in an optional so that a test can emplace it again with another URL, as the
    // silent-server test does, and TearDown can drop it.
    std::optional<ScopedEnv> coingeckoUrl;

    void SetUp() override { coingeckoUrl.emplace("QUORB_URL_COINGECKO", server.baseUrl().toUtf8()); }
    void TearDown() override
    {
        // Restores the URL variable before the base fixture's own teardown runs.
        coingeckoUrl.reset();
        StoreFixture::TearDown();
    }
    // Starts a refresh, then waits for its completion callback, whatever Status it ends with; if
    // the wait times out the test stops here. Once the refresh has ended, the service must no
    // longer report busy.
    void refresh()
    {
        bool ended = false;
        store->prices().refresh(nullptr, [&](const Status&) { ended = true; });
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        EXPECT_FALSE(store->prices().busy());
    }
    // Replaces the holdings and the base currency in one edit, flagged as both a Holdings and a
    // Settings change.
    void setHoldings(const QList<Holding>& holdings, const QString& base = QStringLiteral("USD"))
    {
        store->edit(DocumentChange::Holdings | DocumentChange::Settings, [&](AppData& d) {
            d.holdings = holdings;
            d.settings.baseCurrency = base;
        });
    }
};

// Neither a stock nor a crypto holding with an empty symbol gives a coin to ask for. The refresh
// must end without sending a request and without the service ever turning busy.
TEST_F(Prices, NoCryptoSymbolMeansNoRequest)
{
    Holding stock = coin(QStringLiteral("AAPL"));
    stock.kind = HoldingKind::Stock;
    setHoldings({stock, coin(QString())});
    const auto busy = countSignal(&store->prices(), &PricesService::busyChanged);
    refresh();
    EXPECT_EQ(*busy, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

// The request lists the crypto ids lowercased and in holding order, with repeats kept: bitcoin
// appears twice and "Ethereum" is sent as ethereum. The bitcoin stock is left out, and
// vs_currencies is the lowercased base currency.
TEST_F(Prices, RepliesArePricedInTheBaseCurrency)
{
    Holding stock = coin(QStringLiteral("bitcoin"));
    stock.kind = HoldingKind::Stock;
    const QList<Holding> before{coin(QStringLiteral("bitcoin"), QStringLiteral("EUR")),
                                coin(QStringLiteral("Ethereum"), QStringLiteral("EUR"), 7),
                                coin(QStringLiteral("bitcoin"), QStringLiteral("EUR")), stock,
                                coin(QStringLiteral("dogecoin"), QStringLiteral("EUR"), 3)};
    setHoldings(before, QStringLiteral("EUR"));
    server.reply(200, R"({"bitcoin":{"eur":50000.5},"ethereum":{"usd":3000},"dogecoin":{"eur":"0.1"}})");
    const auto busy = countSignal(&store->prices(), &PricesService::busyChanged);
    refresh();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.lastRequest().target,
              QByteArray("/api/v3/simple/price?ids=bitcoin,ethereum,bitcoin,dogecoin&vs_currencies=eur"));
    // Two busyChanged signals: busy turned on when the request went out and off when it ended.
    EXPECT_EQ(*busy, 2);

    const auto& h = store->data().holdings;
    EXPECT_EQ(h[0].currentPrice, 50000.5);
    EXPECT_EQ(h[2].currentPrice, 50000.5) << "two holdings of one coin both get the price";
    // The reply gives ethereum only in usd while eur was asked for, so holding 1 keeps its price
    // of 7.
    EXPECT_EQ(h[1], before[1]) << "priced in another currency only: untouched";
    EXPECT_EQ(h[3], before[3]) << "stocks keep the typed price";
    EXPECT_EQ(h[4], before[4]) << "a price that is not a number is skipped";
}

// Each case holds the coin in USD with GHS as the base currency, so the GHS reply relabels the
// holding and converts its cost basis at the USD rate. For example, 100 × 12 = 1200. In the second
// case 1e11 × 25000 = 2.5e15, which is out of bounds, so the cost basis stays 1e11.
TEST_F(Prices, ACurrencyChangeConvertsTheCostBasis)
{
    const struct
    {
        double cost;
        double rate;
        double expected;
        const char* why;
    } cases[] = {
        {100, 12, 1200, "100 USD at 12 GHS each"},
        // 2.5e15 is beyond what the data file keeps, and would cost the holding at the next start.
        {1e11, 25000, 1e11, "a converted cost beyond an amount's bounds is left as it was"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Holding held = coin(QStringLiteral("bitcoin"), QStringLiteral("USD"));
        held.costBasis = c.cost;
        setHoldings({held}, QStringLiteral("GHS"));
        // The rate goes in through its own edit, after the holdings and base currency are set.
        store->edit(DocumentChange::FxRates, [&](AppData& d) { d.fxRates.insert(QStringLiteral("USD"), c.rate); });
        server.reply(200, R"({"bitcoin":{"ghs":900000}})");
        refresh();
        const Holding& h = store->data().holdings[0];
        EXPECT_EQ(h.currency, QStringLiteral("GHS"));
        EXPECT_EQ(h.currentPrice, 900000);
        EXPECT_EQ(h.costBasis, c.expected);
    }
}

// The base currency changes after the request has gone out. The price is applied with the currency
// the request used, and the cost basis stays 100 because no conversion happens.
TEST_F(Prices, PricesKeepTheCurrencyTheyWereAskedIn)
{
    setHoldings({coin(QStringLiteral("bitcoin"), QStringLiteral("EUR"))}, QStringLiteral("EUR"));
    server.reply(200, R"({"bitcoin":{"eur":50000}})");
    bool ended = false;
    store->prices().refresh(nullptr, [&](const Status&) { ended = true; });
    // The base currency changes while the request is under way: the EUR price stays labelled EUR.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.baseCurrency = QStringLiteral("GHS"); });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(server.lastRequest().target, QByteArray("/api/v3/simple/price?ids=bitcoin&vs_currencies=eur"));
    const Holding& h = store->data().holdings[0];
    EXPECT_EQ(h.currentPrice, 50000);
    EXPECT_EQ(h.currency, QStringLiteral("EUR"));
    EXPECT_EQ(h.costBasis, 100);
}

// A listener that accepts connections but never replies, combined with a 150 ms network timeout,
// must still end the refresh. The holding stays untouched and the timeout error is reported.
TEST_F(Prices, AServiceThatNeverAnswersEndsTheRefresh)
{
    // Accepts the connection and then stays silent.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    coingeckoUrl.emplace("QUORB_URL_COINGECKO",
                         QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()).toUtf8());
    // The timeout is an option given at construction, so the old store is destroyed and a new one
    // is built with networkTimeoutMs set.
    store.reset();
    AppStore::Options o = options();
    o.networkTimeoutMs = 150;
    store = std::make_unique<AppStore>(o);
    const Holding a = coin(QStringLiteral("bitcoin"));
    setHoldings({a});
    refresh();
    EXPECT_EQ(store->lastError(), QStringLiteral("Price fetch failed: The request timed out."));
    EXPECT_EQ(store->data().holdings[0], a);
}

// A holding removed while its request is in flight gets nothing. The reply is applied by id, so
// ethereum still receives 20 even though it has moved to index 0.
TEST_F(Prices, AHoldingDeletedWhileWaitingIsSkipped)
{
    const Holding a = coin(QStringLiteral("bitcoin"));
    const Holding b = coin(QStringLiteral("ethereum"));
    setHoldings({a, b});
    server.reply(200, R"({"bitcoin":{"usd":10},"ethereum":{"usd":20}})");
    bool ended = false;
    store->prices().refresh(nullptr, [&](const Status&) { ended = true; });
    EXPECT_TRUE(store->prices().busy());
    store->edit(DocumentChange::Holdings, [](AppData& d) { d.holdings.removeFirst(); });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    ASSERT_EQ(store->data().holdings.size(), 1);
    EXPECT_EQ(store->data().holdings[0].id, b.id);
    EXPECT_EQ(store->data().holdings[0].currentPrice, 20);
}

// In no case does the holding change. Only an error status or an unparsable body sets lastError;
// an array, a null price or an error object ends the refresh quietly.
TEST_F(Prices, Failures)
{
    const Holding a = coin(QStringLiteral("bitcoin"));
    setHoldings({a});
    struct Case
    {
        int status;
        QByteArray body;
        const char* error; // nullptr: no message
    };
    const Case cases[] = {
        {429, R"({"status":{"error_code":429}})", "Price fetch failed: HTTP 429"},
        {200, "not json", nullptr}, // checked by prefix below
        {200, "[1,2]", nullptr},
        {200, R"({"bitcoin":{"usd":null},"ethereum":{"usd":5}})", nullptr},
        {200, R"({"error":"coin not found"})", nullptr},
    };
    for (const Case& c : cases) {
        // Clears the previous case's error so that each case is judged on its own.
        store->setLastError(std::nullopt);
        server.reply(c.status, c.body);
        refresh();
        EXPECT_EQ(store->data().holdings[0], a) << c.body.constData();
        if (c.error)
            EXPECT_EQ(store->lastError(), QString::fromUtf8(c.error));
        else if (c.body == "not json")
            EXPECT_TRUE(store->lastError() && store->lastError()->startsWith(QStringLiteral("Price fetch failed: ")));
        else
            EXPECT_FALSE(store->lastError()) << c.body.constData();
    }
}

} // namespace

namespace {

// The symbol's &, = and # and the currency's space and & are percent-encoded, and the currency is
// also lowercased. The empty reply prices nothing.
TEST_F(Prices, CoinIdsAndCodesAreEncoded)
{
    setHoldings({coin(QStringLiteral("bit&coin=1#x"))}, QStringLiteral("U S&D"));
    server.reply(200, "{}");
    refresh();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.lastRequest().target,
              QByteArray("/api/v3/simple/price?ids=bit%26coin%3D1%23x&vs_currencies=u%20s%26d"));
}

} // namespace
