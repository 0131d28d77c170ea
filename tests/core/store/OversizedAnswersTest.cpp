// Answers past a service's size cap, announced up front or counted as they arrive, and answers that
// failed: each fetch ends with an error and stores nothing.
#include "StoreTestSupport.h"

#include "RawHttpServer.h"

using namespace kv;
using namespace kv::test;

namespace {

enum class Shape
{
    // Each test runs once per shape, so a refusal is checked both from the announced length and
    // from a running count of the bytes that arrive.
    Announced, // a Content-Length past the cap, then a few bytes and silence
    Counted,   // a chunked body with no length that grows past the cap
};

// PrintTo uses this for failure messages and the instantiation uses it for test names, so the two
// names always agree.
const char* shapeName(Shape shape)
{
    return shape == Shape::Announced ? "announced" : "counted";
}

void PrintTo(Shape shape, std::ostream* os)
{
    *os << shapeName(shape);
}

class OversizedAnswers : public StoreFixture, public ::testing::WithParamInterface<Shape>
{
protected:
    // The favicon, exchange-rate and price service addresses are all redirected to the local
    // server before makeStore, so every fetch in these tests reaches the server that sends the
    // oversized answer.
    void SetUp() override
    {
        faviconUrl.emplace("QUORB_URL_FAVICON", server.baseUrl().toUtf8());
        fxUrl.emplace("QUORB_URL_FX", server.baseUrl().toUtf8());
        coingeckoUrl.emplace("QUORB_URL_COINGECKO", server.baseUrl().toUtf8());
        store = makeStore();
    }
    // The store is destroyed before the address overrides are reset, so it never outlives the
    // variables it was made under.
    void TearDown() override
    {
        store.reset();
        faviconUrl.reset();
        fxUrl.reset();
        coingeckoUrl.reset();
    }

    // The server answers with more than `cap` bytes in the shape under test.
    void oversize(qint64 cap, const QByteArray& contentType)
    {
        // The header claims a thousand times the cap, but only 4096 bytes follow and then nothing.
        // A fetch that read on until the body ended would never finish, so an error within the
        // test's wait can only come from checking the announced length.
        if (GetParam() == Shape::Announced) {
            server.answer("HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
                              "\r\nContent-Length: " + QByteArray::number(cap * 1000) + "\r\n",
                          QByteArray(4096, 'x'));
        } else {
            // No length is sent here and the body runs to cap + 1 bytes, one past the bound, so
            // only counting bytes as they arrive can catch it.
            server.flood(cap + 1, contentType);
        }
    }
    // The whole message is compared. The cap is divided by network::limits::MiB, so a cap of 8 MiB
    // reads "larger than 8 MB".
    QString tooLargeLine(const QString& prefix, qint64 cap) const
    {
        return prefix +
               QStringLiteral("The answer was larger than %1 MB, so it was not used.").arg(cap / network::limits::MiB);
    }
    // Hidden files are listed too, so a leftover temporary dot-file would also make an emptiness
    // check fail.
    QStringList filesIn(const QString& folder) const
    {
        return QDir(dataDir() + QLatin1Char('/') + folder).entryList(QDir::Files | QDir::Hidden);
    }

    RawHttpServer server;
    std::optional<ScopedEnv> faviconUrl;
    std::optional<ScopedEnv> fxUrl;
    std::optional<ScopedEnv> coingeckoUrl;
    std::unique_ptr<AppStore> store;
};

} // namespace

TEST_P(OversizedAnswers, AnImageIsNotStored)
{
    const qint64 cap = network::limits::image.maxBytes;
    oversize(cap, "image/png");
    std::optional<Result<QString>> got;
    store->files().fetchImage(server.baseUrl() + "/huge.png", nullptr, [&](Result<QString> name) { got = name; });
    // The test waits for the callback and for the file service to go idle. The folder is checked
    // only after the whole fetch has wound down, not just once the callback has run.
    ASSERT_TRUE(waitUntil([&] { return got.has_value() && !store->files().busy(); }, 30000));
    EXPECT_FALSE(got->ok());
    EXPECT_EQ(store->lastError(), tooLargeLine("Image fetch failed: ", cap));
    // The folder must be empty: no partial image and no temporary file.
    EXPECT_EQ(filesIn("attachments"), QStringList());
}

TEST_P(OversizedAnswers, ALogoIsNotStored)
{
    const qint64 cap = network::limits::logo.maxBytes;
    oversize(cap, "image/png");
    const LogoTarget target = LogoTarget::merchant("Shop");
    std::optional<Status> got;
    store->logos().fetch("shop.example", target, nullptr, [&](const Status& s) { got = s; });
    ASSERT_TRUE(waitUntil([&] { return got.has_value() && !store->logos().busy(); }, 30000));
    EXPECT_FALSE(got->ok());
    EXPECT_EQ(store->lastError(), tooLargeLine("Logo fetch failed: ", cap));
    // The failed fetch must not register a logo for the merchant, in memory or on disk.
    EXPECT_FALSE(store->logos().has(target));
    EXPECT_EQ(filesIn("logos"), QStringList());
}

TEST_P(OversizedAnswers, RatesAreNotApplied)
{
    const qint64 cap = network::limits::quotes.maxBytes;
    oversize(cap, "application/json");
    // This is a snapshot of the rates from before the fetch; a refused answer must leave them
    // unchanged.
    const auto before = store->data().fxRates;
    std::optional<Status> got;
    store->rates().fetch(nullptr, [&](const Status& s) { got = s; });
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }, 30000));
    EXPECT_FALSE(got->ok());
    EXPECT_EQ(store->lastError(), tooLargeLine("Rate fetch failed: ", cap));
    EXPECT_EQ(store->data().fxRates, before);
}

TEST_P(OversizedAnswers, PricesAreNotApplied)
{
    const qint64 cap = network::limits::quotes.maxBytes;
    oversize(cap, "application/json");
    // A holding is added first, so the refresh has something to price and the comparison after it
    // is not between two empty lists.
    store->edit(DocumentChange::Holdings, [](AppData& d) { d.holdings = {bitcoinHolding()}; });
    const auto before = store->data().holdings;
    std::optional<Status> got;
    store->prices().refresh(nullptr, [&](const Status& s) { got = s; });
    ASSERT_TRUE(waitUntil([&] { return got.has_value() && !store->prices().busy(); }, 30000));
    EXPECT_FALSE(got->ok());
    EXPECT_EQ(store->lastError(), tooLargeLine("Price fetch failed: ", cap));
    EXPECT_EQ(store->data().holdings, before);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OversizedAnswers, ::testing::Values(Shape::Announced, Shape::Counted),
                         [](const auto& info) { return std::string(shapeName(info.param)); });

namespace {

// Only the exchange-rate address is redirected. EUR is set to 1.1 first, so the document holds a
// rate that the failed answers' body (EUR 0.25) would visibly change if it were applied.
class FailedRateAnswers : public StoreFixture
{
protected:
    void SetUp() override
    {
        fxUrl.emplace("QUORB_URL_FX", server.baseUrl().toUtf8());
        store = makeStore();
        store->edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates.insert("EUR", 1.1); });
    }
    void TearDown() override
    {
        store.reset();
        fxUrl.reset();
    }
    RawHttpServer server;
    std::optional<ScopedEnv> fxUrl;
    std::unique_ptr<AppStore> store;
};

} // namespace

TEST_F(FailedRateAnswers, RatesInAFailedAnswerAreNotApplied)
{
    struct Case
    {
        QByteArray statusLine;
        int status;
    };
    // Each body reports success and carries rates, so only the HTTP status marks these answers as
    // failed.
    const Case cases[] = {{"500 Internal Server Error", 500}, {"429 Too Many Requests", 429}, {"404 Not Found", 404}};
    const QByteArray body = R"({"result":"success","rates":{"USD":1,"EUR":0.25,"GBP":0.5}})";
    // The snapshot is taken once, outside the loop, so each case also confirms that the cases
    // before it left the rates alone.
    const auto before = store->data().fxRates;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statusLine.toStdString());
        server.answer("HTTP/1.1 " + c.statusLine + "\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n",
                      body);
        std::optional<Status> got;
        store->rates().fetch(nullptr, [&](const Status& s) { got = s; });
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
        EXPECT_FALSE(got->ok());
        // The status number appears in the message, so 429 gives "Rate fetch failed: HTTP 429".
        EXPECT_EQ(store->lastError(), QStringLiteral("Rate fetch failed: HTTP %1").arg(c.status));
        EXPECT_EQ(store->data().fxRates, before);
    }
}
