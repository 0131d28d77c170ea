// Every fetch of the store ends by a total deadline of its own, however slowly the bytes come:
// the transfer time-out alone restarts with each byte. The busy flag ends with it, and the failure
// is reported as the other failures of that fetch are.
#include "StoreTestSupport.h"

#include "Crc32.h"
#include "RawHttpServer.h"

using namespace kv;
using namespace kv::test;

namespace {

struct Fetch
{
    const char* what;
    const char* prefix; // of the line lastError gets
    // Starts the fetch; `done` runs with whether it failed.
    std::function<void(AppStore&, const QString& server, std::function<void(bool failed)> done)> start;
    std::function<bool(const AppStore&)> busy;
    std::function<bool(const AppStore&)> stored; // whether anything of the answer reached the store
};

const QList<Fetch>& fetches()
{
    static const QList<Fetch> all{
        {"image", "Image fetch failed: ",
         [](AppStore& s, const QString& server, auto done) {
             s.files().fetchImage(server + "/photo.png", nullptr, [done](const Result<QString>& r) { done(!r.ok()); });
         },
         [](const AppStore& s) { return s.files().busy(); },
         [](const AppStore& s) {
             return !QDir(s.locations().attachmentsDir()).entryList(QDir::Files | QDir::Hidden).isEmpty();
         }},
        {"logo", "Logo fetch failed: ",
         [](AppStore& s, const QString&, auto done) {
             s.logos().fetch("shop.example", LogoTarget::merchant("Shop"), nullptr,
                             [done](const Status& r) { done(!r.ok()); });
         },
         [](const AppStore& s) { return s.logos().busy(); },
         [](const AppStore& s) { return s.logos().has(LogoTarget::merchant("Shop")); }},
        {"rates", "Rate fetch failed: ",
         [](AppStore& s, const QString&, auto done) {
             s.rates().fetch(nullptr, [done](const Status& r) { done(!r.ok()); });
         },
         [](const AppStore&) { return false; }, [](const AppStore& s) { return s.data().fxRates.size() > 1; }},
        {"prices", "Price fetch failed: ",
         [](AppStore& s, const QString&, auto done) {
             s.prices().refresh(nullptr, [done](const Status& r) { done(!r.ok()); });
         },
         [](const AppStore& s) { return s.prices().busy(); },
         [](const AppStore& s) { return s.data().holdings.value(0).currentPrice != 7; }},
    };
    return all;
}

class FetchDeadlines : public StoreFixture
{
protected:
    void SetUp() override
    {
        faviconUrl.emplace("QUORB_URL_FAVICON", server.baseUrl().toUtf8());
        fxUrl.emplace("QUORB_URL_FX", server.baseUrl().toUtf8());
        coingeckoUrl.emplace("QUORB_URL_COINGECKO", server.baseUrl().toUtf8());
        AppStore::Options o = options();
        o.requestDeadlineMs = 400;
        store = std::make_unique<AppStore>(o);
        store->edit(DocumentChange::Holdings, [](AppData& d) { d.holdings = {bitcoinHolding()}; });
    }
    void TearDown() override
    {
        store.reset();
        coingeckoUrl.reset();
        fxUrl.reset();
        faviconUrl.reset();
        StoreFixture::TearDown();
    }

    // Runs `fetch` to its end; false when it did not end while the test waited.
    bool run(const Fetch& fetch)
    {
        std::optional<bool> failed;
        fetch.start(*store, server.baseUrl(), [&](bool f) { failed = f; });
        if (!waitUntil([&] { return failed.has_value() && !fetch.busy(*store); }, 20000))
            return false;
        EXPECT_TRUE(*failed);
        return true;
    }

    RawHttpServer server;
    std::optional<ScopedEnv> faviconUrl;
    std::optional<ScopedEnv> fxUrl;
    std::optional<ScopedEnv> coingeckoUrl;
    std::unique_ptr<AppStore> store;
};

// `bytes` zero bytes packed as `encoding` (gzip or deflate): some kilobytes that unpack to many
// megabytes.
QByteArray packedZeros(const QByteArray& encoding, qsizetype bytes)
{
    const QByteArray zeros(bytes, '\0');
    // qCompress gives a length, then the zlib stream (which deflate is on the wire): a header, the
    // packed data and a checksum. gzip wants the packed data between a header and trailer of its own.
    QByteArray zlib = qCompress(zeros, 9).mid(4);
    if (encoding == "deflate")
        return zlib;
    const quint32 crc = crc32(zeros);
    QByteArray trailer(8, '\0');
    for (int i = 0; i < 4; ++i) {
        trailer[i] = char((crc >> (8 * i)) & 0xff);
        trailer[4 + i] = char((quint32(bytes) >> (8 * i)) & 0xff);
    }
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10) + zlib.mid(2, zlib.size() - 2 - 4) + trailer;
}

} // namespace

TEST_F(FetchDeadlines, ADrippingServerIsCutOffAtTheDeadline)
{
    // A byte every 50 ms: the 60-second transfer time-out never runs out.
    server.drip(50);
    for (const Fetch& fetch : fetches()) {
        SCOPED_TRACE(fetch.what);
        store->setLastError(std::nullopt);
        ASSERT_TRUE(run(fetch)) << "still fetching";
        EXPECT_EQ(store->lastError(), QString::fromLatin1(fetch.prefix) + "The request timed out.");
        EXPECT_FALSE(fetch.stored(*store));
    }
}

TEST_F(FetchDeadlines, APackedAnswerThatUnpacksPastTheCapIsSaidToBeTooLarge)
{
    for (const QByteArray encoding : {"gzip", "deflate"}) {
        SCOPED_TRACE(encoding.constData());
        const QByteArray packed = packedZeros(encoding, qsizetype(64) * 1024 * 1024);
        server.answer("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Encoding: " + encoding +
                          "\r\nContent-Length: " + QByteArray::number(packed.size()) + "\r\n",
                      packed);
        const Fetch& image = fetches().first();
        ASSERT_TRUE(run(image));
        EXPECT_EQ(store->lastError(), "Image fetch failed: The answer was larger than 20 MB, so it was not used.");
        EXPECT_FALSE(image.stored(*store));
    }
}
