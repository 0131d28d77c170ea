/*
 * Checks two rules the store keeps whatever way a change arrives: the base currency is worth 1 in
 * the rate table, and the preferred AI model belongs to a provider that has a key. Each case first
 * prepares a state, then runs one entry point while every documentChanged signal is counted. The
 * store must fix the rule in that same announced change, never in a second one. The currency cases
 * each get their own store and folders, while the key cases share one store and overwrite all keys
 * and the model before each case.
 */
#include "StoreTestSupport.h"

using namespace kv;
using namespace kv::test;

using Invariants = StoreFixture;

namespace {

// This suite has always given the sync folder longer than the default wait.
constexpr int kSyncTimeoutMs = 20000;

// A document as another program may write it: its base currency has no rate of 1 in the table.
AppData withoutBaseRate(const QString& base)
{
    AppData d;
    d.settings.baseCurrency = base;
    d.settings.userName = QStringLiteral("Elsewhere");
    // For base "USD" the table is {USD: 1.1}; for "EUR" it is {USD: 1.1, EUR: 0.5}; either way the
    // base's own rate is not 1, so the store has to set it.
    d.fxRates = {{QStringLiteral("USD"), 1.1}};
    if (base != QStringLiteral("USD"))
        d.fxRates.insert(base, 0.5);
    return d;
}

} // namespace

// Whichever way a document or a base currency comes in, the base is worth 1 of itself, and the
// store announces that in the same change as the document, not in a second one a caller must ask for.
TEST_F(Invariants, TheBaseCurrencyKeepsItsRateInOneChange)
{
    struct Case
    {
        const char* name;
        QString base;
        std::function<void(AppStore&, const QString& dataFile, const QString& folder)> prepare;
        // The entry point; false when it could not finish.
        std::function<bool(AppStore&, const QString& folder)> run;
    };
    const auto encoded = [](const QString& base) { return DataFile::encode(withoutBaseRate(base)).value(); };
    const QList<Case> cases = {
        {"connecting a folder that holds data", QStringLiteral("EUR"),
         [&](AppStore&, const QString&, const QString& folder) {
             // Written before the folder is connected, so setFolder finds data already there and
             // loads it.
             fileops::writeAtomically(folder + QStringLiteral("/data.json"), encoded(QStringLiteral("EUR")));
         },
         [](AppStore& s, const QString& folder) {
             return runSync(
                 s, [&] { s.syncFolder().setFolder(folder); }, kSyncTimeoutMs);
         }},
        {"reloading a file another program wrote", QStringLiteral("GBP"),
         [&](AppStore&, const QString& dataFile, const QString&) {
             // Overwrites the store's local data file behind its back; reloadFromDisk then reads
             // these bytes in.
             fileops::writeAtomically(dataFile, encoded(QStringLiteral("GBP")));
         },
         [](AppStore& s, const QString&) {
             return runSync(
                 s, [&] { s.syncFolder().reloadFromDisk(); }, kSyncTimeoutMs);
         }},
        {"choosing a base the table knows", QStringLiteral("EUR"),
         [](AppStore& s, const QString&, const QString&) {
             s.edit(DocumentChange::FxRates, [](AppData& d) {
                 // EUR is in the table at 1.25, so switching to it must still leave EUR at exactly
                 // 1.0, as checked below.
                 d.fxRates = {{QStringLiteral("USD"), 1}, {QStringLiteral("EUR"), 1.25}};
             });
         },
         [](AppStore& s, const QString&) {
             s.rates().changeBaseCurrency(QStringLiteral("EUR"), RatesService::Refresh::WhenUnknown, nullptr, {});
             return true;
         }},
        {"choosing the base it already has", QStringLiteral("USD"),
         [](AppStore& s, const QString&, const QString&) {
             // USD is already the base but holds 3, so choosing the same base again must still
             // bring its rate back to 1.
             s.edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates = {{QStringLiteral("USD"), 3}}; });
         },
         [](AppStore& s, const QString&) {
             s.rates().changeBaseCurrency(QStringLiteral("USD"), RatesService::Refresh::WhenUnknown, nullptr, {});
             return true;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own per case, so no case reads what another wrote.
        const QString root = tmp.filePath(QStringLiteral("case%1").arg(++n));
        AppStore::Options o = options();
        o.locations = StoreLocations{root + QStringLiteral("/data"), root + QStringLiteral("/defaults.conf")};
        const QString folder = root + QStringLiteral("/sync");
        QDir().mkpath(folder);
        AppStore store(o);
        // Settling before and after prepare keeps startup work and the preparing edit out of the
        // signals counted below.
        ASSERT_TRUE(settle(store));
        c.prepare(store, o.locations.localDataFile(), folder);
        ASSERT_TRUE(settle(store));

        QList<DocumentChange> announced;
        auto counting = QObject::connect(&store, &AppStore::documentChanged,
                                         [&](const DocumentChange& change) { announced.append(change); });
        const bool finished = c.run(store, folder);
        QObject::disconnect(counting);
        ASSERT_TRUE(finished);
        EXPECT_EQ(store.data().settings.baseCurrency, c.base);
        EXPECT_EQ(store.data().fxRates.value(c.base), 1.0);
        // Exactly one: a rate fix sent as its own later signal would make this 2.
        ASSERT_EQ(announced.size(), 1);
        EXPECT_TRUE(announced.first().touches(DocumentChange::FxRates));
        ASSERT_TRUE(settle(store));
    }
}

// Whatever key is typed, the preferred model stays one whose provider has a key, in the same change.
TEST_F(Invariants, SettingAnAIKeyKeepsAUsableModel)
{
    struct Case
    {
        const char* name;
        AIProvider provider;
        QString key;
        QString anthropic, openai, google, model;
        QString expected;
    };
    // Read "first key, for another provider" as: no keys at all, model claude-opus-4-8; setting
    // the OpenAI key "o" must move the model to gpt-4o. "clearing the last key" leaves no provider
    // with a key, so the model stays where it was.
    const QList<Case> cases = {
        {"first key, for another provider", AIProvider::OpenAI, "o", "", "", "", "claude-opus-4-8", "gpt-4o"},
        {"a Gemini key alone", AIProvider::Google, "g", "", "", "", "claude-opus-4-8", "gemini-2.0-flash"},
        {"a key for the chosen model's provider", AIProvider::Anthropic, "a", "", "o", "", "claude-opus-4-8",
         "claude-opus-4-8"},
        {"clearing the chosen model's key", AIProvider::OpenAI, "", "a", "o", "", "gpt-4o-mini", "claude-opus-4-8"},
        {"clearing the last key", AIProvider::Google, "", "", "", "g", "gemini-2.0-flash", "gemini-2.0-flash"},
        {"another provider's key leaves a usable choice", AIProvider::Google, "g", "", "o", "", "gpt-4o-mini",
         "gpt-4o-mini"},
    };
    // One store for all cases; the edit below resets all three keys and the model, so no case
    // inherits another's keys.
    auto store = makeStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->edit(DocumentChange::Settings, [&](AppData& d) {
            d.settings.apiKey = c.anthropic;
            d.settings.openAIKey = c.openai;
            d.settings.googleKey = c.google;
            d.settings.defaultModel = c.model;
        });
        // Counting starts after the preparing edit, so only signals from setAIKey are counted.
        const auto announced = countSignal(store.get(), &AppStore::documentChanged);
        store->secrets().setAIKey(c.provider, c.key);
        EXPECT_EQ(*announced, 1);
        EXPECT_EQ(store->data().settings.defaultModel, c.expected);
        // Only the chosen provider's key takes the new value; the other two keep what the case
        // prepared.
        EXPECT_EQ(store->secrets().aiKeys().anthropic, c.provider == AIProvider::Anthropic ? c.key : c.anthropic);
        EXPECT_EQ(store->secrets().aiKeys().openai, c.provider == AIProvider::OpenAI ? c.key : c.openai);
        EXPECT_EQ(store->secrets().aiKeys().google, c.provider == AIProvider::Google ? c.key : c.google);
    }
}
