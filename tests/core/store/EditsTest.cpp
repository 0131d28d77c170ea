/*
 * Tests edits made through the store's public calls: where added and updated transactions land by
 * date, deletion with undo and the banner that reports it, bulk re-categorisation, exchange rates
 * and money text, the AI keys and the default model they lead to, and equality of ledger
 * drill-downs. Each Edits test starts from a store holding three transactions, T0 at noon, T1 a
 * day earlier and T2 two days earlier. ids keeps their ids in stored order.
 */
#include "ScopedZone.h"
#include "StoreTestSupport.h"

#include "core/store/RatesService.h"
#include "core/store/SecretsService.h"

#include <QLocale>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kEditNoon = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

class Edits : public StoreFixture
{
protected:
    void SetUp() override
    {
        store = makeStore(5000); // no save during the test
        for (int i = 0; i < 3; ++i)
            store->add(makeTx(QStringLiteral("T%1").arg(i), kEditNoon.addDays(-i)));
        // The store holds its transactions newest first, so ids reads T0, T1, T2, and the tests
        // index it in that order.
        ids = {};
        for (const Transaction& t : store->data().transactions)
            ids << t.id;
    }
    // Payees in stored order, so a test can check the whole order in one comparison.
    QStringList payees() const
    {
        QStringList out;
        for (const Transaction& t : store->data().transactions)
            out << t.payee;
        return out;
    }
    std::unique_ptr<AppStore> store;
    QList<QUuid> ids;
};

} // namespace

// "Same as T1" has T1's date and lands after T1, so among equal dates the transaction added
// earlier stays first. Oldest goes to the end and Newest to the front.
TEST_F(Edits, AddKeepsNewestFirstAndStableForEqualDates)
{
    store->add(makeTx(QStringLiteral("Oldest"), kEditNoon.addDays(-30)));
    store->add(makeTx(QStringLiteral("Same as T1"), kEditNoon.addDays(-1)));
    store->add(makeTx(QStringLiteral("Newest"), kEditNoon.addDays(1)));
    EXPECT_EQ(payees(), (QStringList{"Newest", "T0", "T1", "Same as T1", "T2", "Oldest"}));
}

// Moving T2 five days ahead puts it at the front. Updating an id the store does not hold leaves
// the revision unchanged, so no save follows.
TEST_F(Edits, UpdateMovesByDateAndIgnoresUnknownIds)
{
    Transaction t = store->data().transactions.at(2);
    t.date = kEditNoon.addDays(5);
    store->update(t);
    EXPECT_EQ(payees(), (QStringList{"T2", "T0", "T1"}));

    const quint64 rev = store->revision();
    store->update(makeTx(QStringLiteral("Stranger"), kEditNoon));
    EXPECT_EQ(store->revision(), rev);
}

// Only ids the store holds are counted: the second batch names three ids but removes two, so the
// banner says 2. An undo restores just the latest batch, so T0 stays deleted, and a second undo
// changes nothing.
TEST_F(Edits, DeleteUndoAndBannerTexts)
{
    const quint64 rev = store->revision();
    store->deleteTransactions({});
    EXPECT_GT(store->revision(), rev); // an empty delete still schedules a save
    EXPECT_EQ(payees().size(), 3);

    store->notices().deleteWithUndo({ids[0]});
    EXPECT_EQ(store->notices().undoBanner().value_or(QString()), QStringLiteral("Deleted 1 transaction"));
    store->notices().deleteWithUndo({ids[1], ids[2], QUuid::createUuid()});
    EXPECT_EQ(store->notices().undoBanner().value_or(QString()), QStringLiteral("Deleted 2 transactions"));
    EXPECT_TRUE(payees().isEmpty());

    store->notices().undoDelete(); // only the second batch comes back
    EXPECT_EQ(payees(), (QStringList{"T1", "T2"}));
    EXPECT_FALSE(store->notices().undoBanner().has_value());
    const quint64 afterUndo = store->revision();
    store->notices().undoDelete();
    EXPECT_EQ(store->revision(), afterUndo);

    // A delete that matched nothing still shows a banner, and undoing it leaves that banner in
    // place.
    store->notices().deleteWithUndo({QUuid::createUuid()});
    EXPECT_EQ(store->notices().undoBanner().value_or(QString()), QStringLiteral("Deleted 0 transactions"));
    store->notices().undoDelete(); // nothing to restore: the banner stays
    EXPECT_EQ(store->notices().undoBanner().value_or(QString()), QStringLiteral("Deleted 0 transactions"));
}

// Once a notice replaces the delete banner, Undo no longer restores the deletion, and T0 stays
// gone.
TEST_F(Edits, ANoticeInTheBannerForgetsTheDeletionItsUndoWouldRestore)
{
    store->notices().deleteWithUndo({ids[0]});
    EXPECT_TRUE(store->notices().canUndoDelete());
    int announced = 0;
    QObject::connect(&store->notices(), &LedgerNotices::undoBannerChanged, [&announced] { ++announced; });

    store->notices().showNotice(QStringLiteral("Recategorized 0 transactions by rules"));
    EXPECT_EQ(store->notices().undoBanner().value_or(QString()),
              QStringLiteral("Recategorized 0 transactions by rules"));
    EXPECT_FALSE(store->notices().canUndoDelete());
    store->notices().undoDelete();
    EXPECT_EQ(payees(), (QStringList{"T1", "T2"}));

    // The same text again still announces itself, so a banner on screen drops its Undo.
    store->notices().deleteWithUndo({ids[1]});
    store->notices().showNotice(QStringLiteral("Recategorized 0 transactions by rules"));
    store->notices().showNotice(QStringLiteral("Recategorized 0 transactions by rules"));
    // Four announcements: the first notice, the second delete and both repeats of the notice. The
    // undo that restored nothing announced none.
    EXPECT_EQ(announced, 4);
    EXPECT_FALSE(store->notices().canUndoDelete());
}

// The unknown id is skipped, and transaction 1, which was not selected, keeps its subcategory.
TEST_F(Edits, BulkRecategorizeClearsSubcategoryEvenForTheSameCategory)
{
    store->edit(DocumentChange::Transactions, [](AppData& d) {
        d.transactions[0].category = QStringLiteral("Food");
        d.transactions[0].subcategory = QStringLiteral("Lunch");
        d.transactions[1].subcategory = QStringLiteral("Keep");
    });
    store->bulkRecategorize({ids[0], QUuid::createUuid()}, QStringLiteral("Food"));
    EXPECT_EQ(store->data().transactions[0].category, QStringLiteral("Food"));
    EXPECT_EQ(store->data().transactions[0].subcategory, QString());
    EXPECT_EQ(store->data().transactions[1].subcategory, QStringLiteral("Keep"));
}

TEST_F(Edits, RatesAndMoneyText)
{
    store->edit(DocumentChange::FxRates, [](AppData& d) {
        d.fxRates.insert(QStringLiteral("USD"), 7);
        d.fxRates.insert(QStringLiteral("EUR"), 0);
        d.fxRates.insert(QStringLiteral("usd"), 2);
    });
    // The stored 7 for USD reads as 1 and EUR's 0 stays 0. The lower-case "usd" is a key of its
    // own, and an unknown code reads 1.
    EXPECT_EQ(store->rates().rate(QStringLiteral("USD")), 1);
    EXPECT_EQ(store->rates().rate(QStringLiteral("EUR")), 0);
    EXPECT_EQ(store->rates().rate(QStringLiteral("usd")), 2);
    EXPECT_EQ(store->rates().rate(QStringLiteral("XYZ")), 1);
    store->rates().changeBaseCurrency(QStringLiteral("USD"), RatesService::Refresh::WhenUnknown, nullptr, {});
    EXPECT_EQ(store->data().fxRates.value(QStringLiteral("USD")), 1);

    const test::ScopedLocale usEnglish;
    // 0.125 and 0.375 are exact in binary, so they show that halves round to the even cent. -0.004
    // keeps its minus sign while -0.0 does not.
    const std::pair<double, const char*> cases[] = {
        {-20, "-$20.00"}, {1234.5, "$1,234.50"}, {1234567.891, "$1,234,567.89"}, {-0.004, "-$0.00"}, {-0.0, "$0.00"},
        {0.125, "$0.12"}, {0.375, "$0.38"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(money::format(value, QStringLiteral("$")), QString::fromUtf8(text)) << value;
    EXPECT_EQ(money::format(12, QStringLiteral("XTS ")), QStringLiteral("XTS 12.00"));
}

TEST_F(Edits, AIKeysAndModelChoice)
{
    // Each row gives the Anthropic, OpenAI and Google keys and the model set, then the default
    // model the store should hold afterwards.
    struct Case
    {
        QString anthropic, openai, google, model, expected;
    };
    // Traced rows: with only a Google key, a Claude model becomes gemini-2.0-flash; with only an
    // OpenAI key, an unknown model becomes gpt-4o while gpt-4o-mini is kept; with an Anthropic
    // key, gpt-4o becomes claude-opus-4-8 even though a Google key is present.
    const Case cases[] = {
        {"", "", "", "claude-opus-4-8", "claude-opus-4-8"},  {"", "", "g", "claude-opus-4-8", "gemini-2.0-flash"},
        {"", "o", "", "gpt-4o-mini", "gpt-4o-mini"},         {"a", "", "g", "gpt-4o", "claude-opus-4-8"},
        {"a", "", "", "not-a-model", "not-a-model"},         {"", "o", "", "not-a-model", "gpt-4o"},
        {" ", "", "", "claude-opus-4-8", "claude-opus-4-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.toStdString() + " -> " + c.expected.toStdString());
        store->edit(DocumentChange::Settings, [&](AppData& d) {
            d.settings.openAIKey = c.openai;
            d.settings.googleKey = c.google;
            d.settings.defaultModel = c.model;
        });
        store->secrets().setAIKey(AIProvider::Anthropic, c.anthropic);
        // The expectation uses plain emptiness, so an Anthropic key of one space counts as a key.
        EXPECT_EQ(store->secrets().anyAIKey(), !(c.anthropic + c.openai + c.google).isEmpty());
        EXPECT_EQ(store->data().settings.defaultModel, c.expected);
        const auto keys = store->secrets().aiKeys();
        EXPECT_EQ(keys.anthropic, c.anthropic);
        EXPECT_EQ(keys.openai, c.openai);
        EXPECT_EQ(keys.google, c.google);
        EXPECT_EQ(store->secrets().hasKey(QStringLiteral("gemini-2.0-flash")), !c.google.isEmpty());
    }
}

// Drill-downs compare every field, the label included, so "Jan" differs from "January".
TEST(TxDrilldown, EqualityOverAllFields)
{
    const QDateTime a(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    const TxDrilldown d1{QStringLiteral("Expense"), a, a.addMonths(1), QStringLiteral("January")};
    TxDrilldown d2 = d1;
    EXPECT_EQ(d1, d2);
    d2.label = QStringLiteral("Jan");
    EXPECT_NE(d1, d2);
    // Instants compare as instants, whatever zone they carry.
    TxDrilldown d3 = d1;
    // The same instant written with a one-hour offset still compares equal.
    d3.start = a.toOffsetFromUtc(3600);
    EXPECT_EQ(d1, d3);
}
