// autoCategorize, generateDescription and the automatic monthly report against a fake Anthropic
// service on 127.0.0.1.
#include "core/store/AIOperations.h"
#include "StoreTestSupport.h"

#include "FakeHttpServer.h"
#include "HeldStreamServer.h"

#include "core/finance/Snapshot.h"
#include "core/model/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

using namespace kv;
using namespace kv::test;

namespace {

// The clock is pinned to 14 December 2026, so every monthly report below is for November 2026 and
// the month it records is "2026-12". Transactions dated kNow.addDays(-20) fall on 24 November.
const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);

// Builds a reply body in the shape the tests expect from the Anthropic service: a "content" array
// holding one block of type "text". It is fed to the fake server's replies, so the operation under
// test reads the given text back out of it.
QByteArray anthropicText(const QString& text)
{
    return QJsonDocument(QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}}).toJson();
}

// Ids are written without braces and in capitals. The prompt lines and the canned assignments are
// matched against this form, for example a prompt line that begins with upper(coffee.id).
QString upper(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The request's first user message text and its system text.
std::pair<QString, QString> promptOf(const FakeHttpServer::Request& r)
{
    // A missing field reads as an undefined QJsonValue, so a malformed body yields empty strings
    // rather than a crash.
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    // The first message's content may be a plain string or an array of blocks. Either way only the
    // first block's text is taken.
    const QJsonValue content = body.value("messages").toArray().at(0).toObject().value("content");
    const QString text =
        content.isString() ? content.toString() : content.toArray().at(0).toObject().value("text").toString();
    return {text, body.value("system").toString()};
}

// Every test starts with the clock at kNow and a fresh fake server. The store's Anthropic address
// is redirected to that server for the life of the test.
class AIOps : public StoreFixture
{
protected:
    ScopedClock clock{kNow};
    FakeHttpServer server;
    std::optional<ScopedEnv> anthropicUrl;

    // The variable is set in SetUp, when the server member already exists and its baseUrl is
    // known. TearDown restores it before the base fixture tears down.
    void SetUp() override { anthropicUrl.emplace("QUORB_URL_ANTHROPIC", server.baseUrl().toUtf8()); }
    void TearDown() override
    {
        anthropicUrl.reset();
        StoreFixture::TearDown();
    }
    // The key goes into the fake secrets before makeStore, so the store loads with a key already
    // present.
    std::unique_ptr<AppStore> storeWithKey()
    {
        secrets->values.insert(QStringLiteral("apiKey"), QStringLiteral("sk-test"));
        return makeStore();
    }
    // count starts at -1 so waitUntil can tell "callback not yet run" from a real 0. A failed
    // Result is counted as 0. Once the callback has run, the busy flag must already be back to
    // false.
    int categorize(AppStore& store, const std::optional<QSet<QUuid>>& ids)
    {
        int count = -1;
        store.ai().autoCategorize(ids, nullptr, [&](Result<int> n) { count = n ? n.value() : 0; });
        EXPECT_TRUE(waitUntil([&] { return count >= 0; }));
        EXPECT_FALSE(store.ai().categorizingBusy());
        return count;
    }
    // The nested optional keeps three outcomes apart. The outer value is empty until the callback
    // runs; the inner one is nullopt for a failed Result; a successful empty text stays an empty
    // QString.
    std::optional<QString> describe(AppStore& store, const QString& name, const QString& subject, const QString& extra)
    {
        std::optional<std::optional<QString>> got;
        store.ai().generateDescription(name, subject, extra, nullptr, [&](Result<QString> t) {
            got = t ? std::optional<QString>(t.value()) : std::nullopt;
        });
        EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
        EXPECT_FALSE(store.ai().describeBusy());
        return got.value_or(std::nullopt);
    }
};

TEST_F(AIOps, AutoCategorizeSendsPlainExpensesAndCountsChanges)
{
    auto store = storeWithKey();
    // Coffee costs 10 EUR. At the EUR rate of 1.5 set below, its prompt line shows 15.00.
    Transaction coffee = makeTx(QStringLiteral("Coffee"), kNow, 10);
    coffee.currency = QStringLiteral("EUR");
    coffee.note = QStringLiteral("flat white");
    Transaction split = makeTx(QStringLiteral("Market"), kNow, 30);
    // A transaction with splits is not offered for categorizing, so its id must not appear in the
    // prompt.
    split.splits = {Split{}};
    Transaction pay = makeTx(QStringLiteral("Employer"), kNow, 900);
    pay.type = TxType::Income;
    Transaction same = makeTx(QStringLiteral("Grocer"), kNow, 5);
    same.category = QStringLiteral("Groceries");
    store->edit(DocumentChange::Transactions | DocumentChange::FxRates, [&](AppData& d) {
        d.fxRates.insert(QStringLiteral("EUR"), 1.5);
        d.transactions = {coffee, split, pay, same};
    });

    // Only Coffee changes here. Grocer already has "Groceries", and Pay is income, which is never
    // changed even though the reply names it. The expected count is therefore 1.
    server.reply(200, anthropicText(QStringLiteral(R"({"assignments":[{"id":"%1","category":"Dining"},)"
                                                   R"({"id":"%2","category":"Groceries"},)"
                                                   R"({"id":"%3","category":"Salary"}]})")
                                        .arg(upper(coffee.id), upper(same.id), upper(pay.id))));
    const auto busy = countSignal(&store->ai(), &AIOperations::categorizingBusyChanged);
    EXPECT_EQ(categorize(*store, std::nullopt), 1);
    // The busy signal fires twice: once on starting and once on finishing.
    EXPECT_EQ(*busy, 2);
    ASSERT_EQ(server.requests().size(), 1);
    const QString sent = promptOf(server.lastRequest()).first;
    EXPECT_TRUE(sent.contains(upper(coffee.id) + QStringLiteral(" | Coffee | flat white | 15.00")))
        << sent.toStdString();
    EXPECT_TRUE(sent.contains(upper(same.id)));
    EXPECT_FALSE(sent.contains(upper(split.id)));
    EXPECT_FALSE(sent.contains(upper(pay.id)));
    EXPECT_EQ(store->data().transactions[0].category, QStringLiteral("Dining"));
    EXPECT_EQ(store->data().transactions[2].category, QStringLiteral("Other")) << "income is never changed";

    // An empty set selects nothing and sends nothing.
    EXPECT_EQ(categorize(*store, QSet<QUuid>{}), 0);
    EXPECT_EQ(server.requests().size(), 1);
}

// A 500 reply from the service reaches the callback as 0 changes. The transaction compares equal
// to the original, and the service's own message appears in lastError.
TEST_F(AIOps, AutoCategorizeFailureLeavesEverythingAsItWas)
{
    auto store = storeWithKey();
    const Transaction t = makeTx(QStringLiteral("Coffee"), kNow);
    store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = {t}; });
    server.reply(500, R"({"type":"error","error":{"type":"api_error","message":"Overloaded"}})");
    EXPECT_EQ(categorize(*store, std::nullopt), 0);
    EXPECT_EQ(store->data().transactions[0], t);
    ASSERT_TRUE(store->lastError());
    EXPECT_TRUE(store->lastError()->contains(QStringLiteral("Overloaded"))) << store->lastError()->toStdString();
}

TEST_F(AIOps, DescriptionPromptsAndAnswers)
{
    auto store = storeWithKey();
    // The reply's surrounding spaces and newline are trimmed, and so is the name in the prompt.
    server.reply(200, anthropicText(QStringLiteral("  A fast laptop for work.\n")));
    EXPECT_EQ(describe(*store, QStringLiteral("  MacBook Air \n"), QStringLiteral("a wishlist product"), QString()),
              QStringLiteral("A fast laptop for work."));
    auto [prompt, system] = promptOf(server.lastRequest());
    EXPECT_EQ(prompt, QStringLiteral("Write a concise, helpful 1\u20132 sentence description for a wishlist product "
                                     "named \"MacBook Air\". Be specific and factual. No preamble, no quotes, no "
                                     "markdown."));
    EXPECT_EQ(system, QStringLiteral("You write short, punchy descriptions for items in a personal-finance app. "
                                     "Plain text only, max 2 sentences."));
    // A description asks for at most 200 tokens; the monthly report below asks for 2500.
    EXPECT_EQ(QJsonDocument::fromJson(server.lastRequest().body).object().value("max_tokens").toInt(), 200);

    server.reply(200, anthropicText(QStringLiteral(" \n")));
    EXPECT_EQ(describe(*store, QStringLiteral("House"), QStringLiteral("a personal savings goal"),
                       QStringLiteral("Motivate briefly and stay practical.")),
              QString())
        << "an empty answer is an empty text, not nothing";
    // The extra sentence is placed between the quoted name and the fixed closing instructions.
    EXPECT_EQ(promptOf(server.lastRequest()).first,
              QStringLiteral("Write a concise, helpful 1\u20132 sentence description for a personal savings goal named "
                             "\"House\". Motivate briefly and stay practical. Be specific and factual. No preamble, "
                             "no quotes, no markdown."));

    // A 401 reply ends as nullopt and sets lastError.
    server.reply(401, R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})");
    EXPECT_FALSE(describe(*store, QStringLiteral("House"), QStringLiteral("a personal savings goal"), QString()));
    EXPECT_TRUE(store->lastError().has_value());
}

// Neither a blank name nor a missing key ever reaches the server. The busy signal is also never
// raised for either of them.
TEST_F(AIOps, DescriptionNeedsANameAndAKey)
{
    auto withKey = storeWithKey();
    const auto busy = countSignal(&withKey->ai(), &AIOperations::describeBusyChanged);
    EXPECT_FALSE(describe(*withKey, QStringLiteral(" \n\t"), QStringLiteral("a wishlist product"), QString()));
    withKey->edit(DocumentChange::Settings, [](AppData& d) { d.settings.apiKey.clear(); });
    EXPECT_FALSE(describe(*withKey, QStringLiteral("Bike"), QStringLiteral("a wishlist product"), QString()));
    EXPECT_EQ(*busy, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

// The document is written to disk before the store is made, because the decision to ask for a
// report is taken while the store loads.
class MonthlyReport : public AIOps
{
protected:
    // lastMonth is the month already reported; left empty, it makes the store ask. A non-empty
    // model becomes the default model and so chooses the provider.
    void writeDocument(bool withTransactions, const QString& lastMonth = QString(), const QString& model = QString())
    {
        AppData d;
        d.settings.lastAutoReportMonth = lastMonth;
        if (!model.isEmpty())
            d.settings.defaultModel = model;
        if (withTransactions)
            d.transactions = {makeTx(QStringLiteral("Grocer"), kNow.addDays(-20), 42)};
        writeFile(localFile(), DataFile::encode(d).value());
    }
};

TEST_F(MonthlyReport, FirstStartOfTheMonthAsksOnceAndSavesTheReport)
{
    // The last report month is November, so a start in December asks once.
    writeDocument(true, QStringLiteral("2026-11"));
    server.reply(200, anthropicText(QStringLiteral("## November\nSpent well.\n")));
    secrets->values.insert(QStringLiteral("apiKey"), QStringLiteral("sk-test"));
    {
        auto store = makeStore();
        // The month is recorded as soon as the store is made, before any reply has arrived.
        EXPECT_EQ(store->data().settings.lastAutoReportMonth, QStringLiteral("2026-12")) << "recorded at once";
        ASSERT_TRUE(waitUntil([&] { return !store->data().reports.isEmpty(); }));
        const SavedReport& r = store->data().reports[0];
        EXPECT_EQ(r.title, QStringLiteral("November 2026 Report (auto)"));
        // The report body keeps its trailing newline, whereas a description is trimmed.
        EXPECT_EQ(r.body, QStringLiteral("## November\nSpent well.\n")) << "kept as received";
        EXPECT_EQ(r.created, kNow);

        ASSERT_EQ(server.requests().size(), 1);
        auto [prompt, system] = promptOf(server.lastRequest());
        const QString head =
            QStringLiteral("Write my automatic monthly financial report for November 2026. Cover where "
                           "money went, wins, concerns, budget performance, and 3 actions for this "
                           "month. Markdown, short sections.\n\n");
        // The prompt is the fixed heading followed by the snapshot's financial context of the
        // loaded data at the pinned time.
        EXPECT_EQ(prompt, head + Snapshot::financialContext(store->data(), Clock::now()));
        EXPECT_EQ(system, QStringLiteral("You are a sharp personal-finance analyst writing a concise monthly report "
                                         "from real data."));
        EXPECT_EQ(QJsonDocument::fromJson(server.lastRequest().body).object().value("max_tokens").toInt(), 2500);
        // The store is settled before it is destroyed, and the second store loads the file it
        // saved.
        ASSERT_TRUE(settle(*store));
    }
    // Whether to ask is decided while the store loads, before its constructor returns.
    auto again = makeStore();
    settle(*again);
    EXPECT_EQ(again->data().settings.lastAutoReportMonth, QStringLiteral("2026-12"));
    EXPECT_EQ(server.requests().size(), 1) << "a second start in the same month does nothing";
    EXPECT_EQ(again->data().reports.size(), 1);
}

TEST_F(MonthlyReport, JanuaryNamesDecemberOfTheYearBefore)
{
    // On 31 January 2027 the previous month is December 2026. The recorded month is "2027-01".
    ScopedClock january(QDateTime(QDate(2027, 1, 31), QTime(12, 0), Qt::UTC));
    writeDocument(true);
    server.reply(200, anthropicText(QStringLiteral("ok")));
    auto store = storeWithKey();
    ASSERT_TRUE(waitUntil([&] { return !store->data().reports.isEmpty(); }));
    EXPECT_EQ(store->data().reports[0].title, QStringLiteral("December 2026 Report (auto)"));
    EXPECT_EQ(store->data().settings.lastAutoReportMonth, QStringLiteral("2027-01"));
}

TEST_F(MonthlyReport, WithoutTransactionsNothingIsRecorded)
{
    writeDocument(false);
    // Whether to ask is decided while the store loads, before its constructor returns.
    auto store = storeWithKey();
    // Without any transaction, no month is recorded and no request is sent.
    settle(*store);
    EXPECT_TRUE(store->data().settings.lastAutoReportMonth.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MonthlyReport, AFailedRequestIsSilentAndTheMonthStaysRecorded)
{
    writeDocument(true);
    // A key only for OpenAI while the preferred model is Anthropic's: the request fails at once.
    secrets->values.insert(QStringLiteral("openAIKey"), QStringLiteral("sk-other"));
    auto store = makeStore();
    std::optional<bool> finished;
    // The slot is connected right after makeStore and reports the outcome. It yields false here,
    // while the month stays recorded and no error is shown.
    QObject::connect(&store->ai(), &AIOperations::monthlyReportFinished, [&](bool ok) { finished = ok; });
    ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
    EXPECT_FALSE(*finished);
    EXPECT_EQ(store->data().settings.lastAutoReportMonth, QStringLiteral("2026-12"));
    EXPECT_TRUE(store->data().reports.isEmpty());
    EXPECT_FALSE(store->lastError());
    EXPECT_TRUE(server.requests().isEmpty());
}

// A report is saved from a whole reply only. A streamed reply that stops before its provider's end
// (the connection dropped inside a chunk, or closed cleanly where nothing frames the body) saves
// nothing; the same stream with its end saves the whole text.
TEST_F(MonthlyReport, OnlyAWholeStreamedReplyIsSaved)
{
    // The three byte strings are one provider's stream: the start of the text, its continuation,
    // and the marker that ends it.
    struct Provider
    {
        const char* model;
        const char* key;
        const char* urlVariable;
        QByteArray firstHalf;
        QByteArray secondHalf;
        QByteArray end;
    };
    const Provider providers[] = {
        {"gpt-4o", "openAIKey", "QUORB_URL_OPENAI", "data: {\"choices\":[{\"delta\":{\"content\":\"## Nov\"}}]}\n\n",
         "data: {\"choices\":[{\"delta\":{\"content\":\"ember\"}}]}\n\n", "data: [DONE]\n\n"},
        {"gemini-2.0-flash", "googleKey", "QUORB_URL_GEMINI",
         "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"## Nov\"}]}}]}\n\n",
         "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"ember\"}]}}]}\n\n",
         "data: {\"candidates\":[{\"finishReason\":\"STOP\"}]}\n\n"},
    };
    for (const Provider& p : providers) {
        // Two providers times two framings times cut or whole gives eight runs. Each run writes
        // its own document and makes its own store and stream server.
        for (const auto framing : {HeldStreamServer::Framing::Chunked, HeldStreamServer::Framing::Unframed}) {
            for (const bool whole : {false, true}) {
                SCOPED_TRACE(std::string(p.model) +
                             (framing == HeldStreamServer::Framing::Chunked ? " chunked" : " unframed") +
                             (whole ? " whole" : " cut"));
                // No last month is written, so every run asks, and the model picks which
                // provider's stream server is used.
                writeDocument(true, QString(), QString::fromLatin1(p.model));
                secrets->values.insert(QString::fromLatin1(p.key), QStringLiteral("sk-test"));
                HeldStreamServer held(framing);
                const ScopedEnv url(p.urlVariable, held.baseUrl().toUtf8());
                auto store = makeStore();
                std::optional<bool> saved;
                QObject::connect(&store->ai(), &AIOperations::monthlyReportFinished,
                                 [&](bool wasSaved) { saved = wasSaved; });
                // The test waits for the store to connect before pushing anything, so none of the
                // pushed bytes can arrive before a client exists.
                ASSERT_TRUE(waitUntil([&] { return held.hasClient(); }, 10000));
                held.push(p.firstHalf);
                if (whole) {
                    held.push(p.secondHalf + p.end);
                    held.finish();
                } else {
                    // Only half of the second event is sent before the connection drops, so the
                    // end marker never arrives.
                    held.cut(p.secondHalf.left(p.secondHalf.size() / 2));
                }
                ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }, 10000));
                EXPECT_EQ(*saved, whole);
                if (whole) {
                    ASSERT_EQ(store->data().reports.size(), 1);
                    // The whole text is the two halves joined: "## Nov" plus "ember".
                    EXPECT_EQ(store->data().reports[0].body, QStringLiteral("## November"));
                } else {
                    EXPECT_TRUE(store->data().reports.isEmpty());
                }
                EXPECT_EQ(store->data().settings.lastAutoReportMonth, QStringLiteral("2026-12"));
                // Settling before the next run keeps one store's work from overlapping the next
                // store's.
                ASSERT_TRUE(settle(*store));
            }
        }
    }
}

// A one-shot answer cut in its JSON, or short of the length it announced, is no report.
TEST_F(MonthlyReport, ATruncatedOneShotAnswerSavesNothing)
{
    const QByteArray whole = anthropicText(QStringLiteral("## November\nSpent well.\n"));
    for (const bool announcesMore : {false, true}) {
        SCOPED_TRACE(announcesMore ? "announced more" : "cut in its JSON");
        writeDocument(true);
        FakeHttpServer::Reply reply;
        // Both runs send only the first half of a whole reply. The flag alone decides which of the
        // two cuts the fake server makes.
        reply.chunks = {whole.left(whole.size() / 2)};
        reply.cutShort = announcesMore;
        server.enqueue(reply);
        auto store = storeWithKey();
        std::optional<bool> saved;
        QObject::connect(&store->ai(), &AIOperations::monthlyReportFinished, [&](bool wasSaved) { saved = wasSaved; });
        ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }, 10000));
        EXPECT_FALSE(*saved);
        EXPECT_TRUE(store->data().reports.isEmpty());
        // A truncated answer is reported only through the signal: no report is saved and no error
        // is set.
        EXPECT_FALSE(store->lastError());
        ASSERT_TRUE(settle(*store));
    }
}

} // namespace
