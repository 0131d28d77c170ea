// A damaged data file loses only what is damaged: a record that cannot be read costs that record,
// never its list, and a key written twice is read once and reported.
#include "ModelTestUtil.h"

#include <functional>

using namespace kv;
using kv::test::decodeOk;
using kv::test::utc;
using kv::test::wrap;

namespace {

// 5000 records keep the middle position (2500) far from both ends, so a fault there cannot be
// mistaken for one at the edge of the list.
constexpr int kCount = 5000;

QUuid idOf(int i)
{
    // Only the first field varies with i, so each index gets its own id. The same index always
    // gives the same id, which lets the expected transaction be rebuilt for comparison.
    return QUuid(uint(0x10000000 + i), 0x1111, 0x4222, 0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66);
}

Transaction transaction(int i)
{
    Transaction t;
    t.id = idOf(i);
    // One hour per index spreads the dates, and `1 + i % 97` keeps amounts between 1 and 97, never
    // zero.
    t.date = utc(2025, 1, 1).addSecs(qint64(i) * 3600);
    t.payee = QStringLiteral("Payee %1").arg(i);
    t.amount = 1 + i % 97;
    t.category = QStringLiteral("Dining");
    // Every tenth transaction carries one split, so the round trip also covers a nested list.
    if (i % 10 == 0)
        t.splits = {Split{QUuid(uint(0x20000000 + i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), "Food", "", 1}};
    return t;
}

// The transactions list as the file holds it, with element `bad` replaced by `badElement`.
QByteArray transactionsWith(int bad, const QByteArray& badElement)
{
    QByteArray list = "[";
    for (int i = 0; i < kCount; ++i) {
        if (i > 0)
            list += ",\n";
        // Good elements are written by encodeRecord itself, so they match exactly what the encoder
        // produces. The bad one is spliced in as raw text.
        list += i == bad ? badElement : DataFile::encodeRecord(transaction(i)).value();
    }
    // A `bad` outside 0..kCount-1, such as −1, replaces nothing and gives the whole readable list.
    return list + "]";
}

// Each entry breaks exactly one rule of a transaction: a quoted amount, a numeric date, a
// malformed id, a lower-case type, a non-object element, a split missing its fields, a non-text
// tag, or a number that overflows a double.
struct Badness
{
    const char* name;
    QByteArray element; // %1 is replaced by the element's id
};

// clang-format off
const Badness kBadness[] = {
    {"AmountAsText", R"({"id":"%1","payee":"Bad","amount":"12.50"})"},
    {"DateAsNumber", R"({"id":"%1","payee":"Bad","date":5})"},
    {"MalformedId", R"({"id":"%1-0","payee":"Bad"})"},
    {"TypeInLowerCase", R"({"id":"%1","payee":"Bad","type":"expense"})"},
    {"NotAnObject", R"("%1")"},
    {"UnreadableSplit", R"({"id":"%1","payee":"Bad","splits":[{"category":"Food"}]})"},
    {"TagThatIsNotText", R"({"id":"%1","payee":"Bad","tags":["work",7]})"},
    {"AmountTooLarge", R"({"id":"%1","payee":"Bad","amount":1e999})"},
};
// clang-format on

struct Position
{
    const char* name;
    int index;
};

// Covers the first, the middle and the last index, so a bad element is tried at both edges of the
// list and away from them.
const Position kPositions[] = {{"First", 0}, {"Middle", kCount / 2}, {"Last", kCount - 1}};

class OneBadTransaction : public testing::TestWithParam<std::tuple<Position, Badness>>
{
};

TEST_P(OneBadTransaction, CostsOnlyThatTransaction)
{
    const auto& [position, badness] = GetParam();
    const int bad = position.index;
    QByteArray element = badness.element;
    // The id goes in without braces, so nothing but the deliberate fault makes the record
    // unreadable. For MalformedId, the "-0" after the placeholder spoils the id.
    element.replace("%1", idOf(bad).toString(QUuid::WithoutBraces).toLatin1());
    // The budgets and settings after the list show that a fault inside the transactions does not
    // stop reading the rest of the document.
    const QByteArray json = "{\"transactions\":" + transactionsWith(bad, element) +
                            ",\"budgets\":[{\"category\":\"Rent\"}],\"settings\":{\"userName\":\"Ama\"}}";

    const DecodedDocument doc = decodeOk(json);
    ASSERT_EQ(doc.data.transactions.size(), kCount - 1);
    // Every other transaction is there, whole and in the file's order.
    for (int i = 0, at = 0; i < kCount; ++i) {
        if (i == bad)
            continue;
        ASSERT_EQ(doc.data.transactions.at(at++), transaction(i)) << "transaction " << i;
    }
    EXPECT_EQ(doc.data.budgets.size(), 1);
    EXPECT_EQ(doc.data.settings.userName, "Ama");
    // The fault is reported under the list's key alone, with no index.
    EXPECT_EQ(doc.faults.places(), QStringList{"transactions"});
    EXPECT_EQ(doc.faults.recordsLeftOut("transactions"), 1);
    EXPECT_EQ(doc.faults.describe(), "1 transaction could not be read and was left out");

    // What is written back holds every readable transaction and reads back cleanly.
    const DecodedDocument saved = decodeOk(DataFile::encode(doc.data).value());
    EXPECT_TRUE(saved.clean());
    EXPECT_EQ(saved.data, doc.data);
}

// Combine gives 3 × 8 = 24 instances, each named position then badness, for example
// "MiddleAmountAsText".
INSTANTIATE_TEST_SUITE_P(DataFile, OneBadTransaction,
                         testing::Combine(testing::ValuesIn(kPositions), testing::ValuesIn(kBadness)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// One good and one bad element for every list of the document; the good ones around it stay.
struct ListCase
{
    const char* key;
    QByteArray good;
    QByteArray bad;
    // Picks the list that matches the key, because AppData's lists hold different element types.
    std::function<qsizetype(const AppData&)> size;
};

// Lets gtest print a failing case by its key instead of dumping the raw bytes.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.key;
}

class OneBadElementInEveryList : public testing::TestWithParam<ListCase>
{
};

TEST_P(OneBadElementInEveryList, KeepsTheOthers)
{
    const ListCase& c = GetParam();
    // Good, bad, good puts a survivor on each side of the bad element. wrap places the list under
    // the key.
    const QByteArray json = wrap(c.key, "[" + c.good + "," + c.bad + "," + c.good + "]");
    const DecodedDocument doc = decodeOk(json);
    // Two of the three elements survive.
    EXPECT_EQ(c.size(doc.data), 2);
    EXPECT_EQ(doc.faults.places(), QStringList{c.key});
    EXPECT_EQ(doc.faults.recordsLeftOut(c.key), 1);
}

// One fixed id and timestamp are spliced into the JSON literals below, then undefined so the
// macros do not leak past the table.
#define ID "\"id\":\"0E8F7D6C-5B4A-4321-8FED-CBA987654321\""
#define DATE "\"2025-01-01T00:00:00Z\""
// clang-format off
const ListCase kLists[] = {
    {"transactions", "{\"payee\":\"a\"}", "{\"cleared\":\"yes\"}", [](const AppData& d) { return d.transactions.size(); }},
    {"budgets", "{\"category\":\"Rent\"}", "{\"monthlyLimit\":\"300\"}", [](const AppData& d) { return d.budgets.size(); }},
    {"wishlist", "{\"name\":\"Bike\"}", "{\"priority\":\"Urgent\"}", [](const AppData& d) { return d.wishlist.size(); }},
    {"recurring", "{" ID ",\"name\":\"Gym\",\"amount\":30,\"type\":\"Expense\",\"category\":\"Health\",\"frequency\":\"Monthly\",\"nextDate\":" DATE ",\"enabled\":true}",
     "{" ID ",\"name\":\"Gym\"}", [](const AppData& d) { return d.recurring.size(); }},
    {"goals", "{\"name\":\"Car\"}", "{\"targetDate\":\"2025-13-01T00:00:00Z\"}", [](const AppData& d) { return d.goals.size(); }},
    {"contacts", "{" ID ",\"name\":\"A\",\"email\":\"\",\"phone\":\"\",\"source\":\"manual\",\"googleResourceName\":\"\"}",
     "{" ID ",\"name\":\"B\"}", [](const AppData& d) { return d.contacts.size(); }},
    {"accounts", "{" ID ",\"name\":\"Cash\",\"type\":\"Cash\",\"openingBalance\":0,\"currency\":\"USD\",\"creditLimit\":0,\"includeInNetWorth\":true,\"archived\":false,\"note\":\"\"}",
     "{" ID ",\"name\":\"Cash\",\"type\":\"cash\",\"openingBalance\":0,\"currency\":\"USD\",\"creditLimit\":0,\"includeInNetWorth\":true,\"archived\":false,\"note\":\"\"}",
     [](const AppData& d) { return d.accounts.size(); }},
    {"debts", "{\"counterparty\":\"Bank\",\"principal\":1000}", "{\"kind\":\"i owe\"}", [](const AppData& d) { return d.debts.size(); }},
    {"rules", "{" ID ",\"contains\":\"uber\",\"field\":\"any\",\"category\":\"Transport\",\"subcategory\":\"\",\"enabled\":true}",
     "{" ID ",\"contains\":\"uber\"}", [](const AppData& d) { return d.rules.size(); }},
    {"reports", "{" ID ",\"created\":" DATE ",\"title\":\"T\",\"body\":\"\"}", "{" ID ",\"created\":\"last week\",\"title\":\"T\",\"body\":\"\"}",
     [](const AppData& d) { return d.reports.size(); }},
    {"holdings", "{" ID ",\"name\":\"BTC\",\"symbol\":\"bitcoin\",\"kind\":\"Crypto\",\"quantity\":1,\"costBasis\":1,\"currentPrice\":1,\"currency\":\"USD\"}",
     "{" ID ",\"name\":\"BTC\",\"quantity\":null}", [](const AppData& d) { return d.holdings.size(); }},
};
// clang-format on
#undef ID
#undef DATE

// Each list case breaks one rule of its kind: text where a number belongs, an unknown priority,
// missing required fields, month 13, a lower-case enum, a non-date creation time, or a null
// quantity.
INSTANTIATE_TEST_SUITE_P(DataFile, OneBadElementInEveryList, testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(DataFileDamage, NestedListsCostTheirRecord)
{
    // A split or a payment is part of its record's figures: a record that lost one would be written
    // back as if whole, so the record is left out instead, and the others stay.
    const DecodedDocument doc = decodeOk(R"({
        "transactions":[{"payee":"a"},{"payee":"split","splits":[{"category":"A"}]},{"payee":"c"}],
        "debts":[{"title":"x","payments":[{"amount":5}]},{"title":"y"}]})");
    // The transaction with the unreadable split is left out, while both of its neighbours stay in
    // order.
    ASSERT_EQ(doc.data.transactions.size(), 2);
    EXPECT_EQ(doc.data.transactions[0].payee, "a");
    EXPECT_EQ(doc.data.transactions[1].payee, "c");
    ASSERT_EQ(doc.data.debts.size(), 1);
    EXPECT_EQ(doc.data.debts[0].title, "y");
    EXPECT_EQ(doc.faults.recordsLeftOut("transactions"), 1);
    EXPECT_EQ(doc.faults.recordsLeftOut("debts"), 1);
    // Faults are joined with "; " and come in the order the two lists appear here, each counted
    // and put in words.
    EXPECT_EQ(doc.faults.describe(), "1 transaction could not be read and was left out; "
                                     "1 debt could not be read and was left out");
}

// Unlike records, a settings list loses only its non-text entries and keeps the rest. The place is
// named with a "settings." prefix.
TEST(DataFileDamage, SettingsListsKeepTheirReadableEntries)
{
    const DecodedDocument doc = decodeOk(
        R"({"settings":{"customExpenseCategories":["Pets",5,"Kids"],"hiddenDefaultCategories":[null,"Gifts"],"userName":"Ama"}})");
    EXPECT_EQ(doc.data.settings.customExpenseCategories, (QList<QString>{"Pets", "Kids"}));
    EXPECT_EQ(doc.data.settings.hiddenDefaultCategories, (QList<QString>{"Gifts"}));
    EXPECT_EQ(doc.data.settings.userName, "Ama");
    EXPECT_EQ(doc.faults.places(),
              (QStringList{"settings.customExpenseCategories", "settings.hiddenDefaultCategories"}));
    EXPECT_EQ(doc.faults.describe(), "1 custom expense category could not be read and was left out; "
                                     "1 hidden category could not be read and was left out");
}

TEST(DataFileDamage, ARepeatedListKeepsItsFirstOccurrence)
{
    // A second "transactions" key with an empty list follows the full one. The first is read, so
    // all 5000 records stay.
    const QByteArray json = "{\"transactions\":" + transactionsWith(-1, {}) + ",\"transactions\":[]}";
    const DecodedDocument doc = decodeOk(json);
    EXPECT_EQ(doc.data.transactions.size(), kCount);
    // The document is not clean even though nothing was lost: the repeat alone is a fault.
    EXPECT_FALSE(doc.clean());
    EXPECT_EQ(doc.faults.places(), QStringList{"transactions"});
    EXPECT_EQ(doc.faults.describe(), "the key “transactions” appears more than once (the first one was read)");
}

struct RepeatCase
{
    const char* name;
    QByteArray json;
    QStringList places;
    // May be null when a case needs only its fault places checked.
    std::function<void(const AppData&)> check;
};

void PrintTo(const RepeatCase& c, std::ostream* os)
{
    *os << c.name;
}

class RepeatedKey : public testing::TestWithParam<RepeatCase>
{
};

TEST_P(RepeatedKey, KeepsTheFirstValue)
{
    const RepeatCase& c = GetParam();
    const DecodedDocument doc = decodeOk(c.json);
    EXPECT_FALSE(doc.clean());
    EXPECT_EQ(doc.faults.places(), c.places);
    // check is called only when set, which covers the cases given nullptr.
    if (c.check)
        c.check(doc.data);
}

// clang-format off
const RepeatCase kRepeats[] = {
    {"TopLevel", R"({"budgets":[{"category":"A"}],"budgets":[]})", {"budgets"}, [](const AppData& d) { EXPECT_EQ(d.budgets.size(), 1); }},
    {"Setting", R"({"settings":{"userName":"First","userName":"Second"}})", {"settings"}, [](const AppData& d) {
         // The first value wins at every depth. That holds inside settings, for the settings
         // object itself, for record fields, for a key spelt with an escape, in a nested payment
         // and in map keys.
         EXPECT_EQ(d.settings.userName, "First");
     }},
    {"SettingsObject", R"({"settings":{"userName":"First"},"settings":{"userName":"Second"}})", {"settings"}, [](const AppData& d) {
         EXPECT_EQ(d.settings.userName, "First");
     }},
    {"RecordField", R"({"transactions":[{"payee":"a","amount":1,"amount":2},{"payee":"b"}]})", {"transactions"}, [](const AppData& d) {
         ASSERT_EQ(d.transactions.size(), 2);
         EXPECT_EQ(d.transactions[0].amount, 1);
     }},
    {"EscapedSpellingOfTheSameKey", R"({"transactions":[{"payee":"a","pay\u0065e":"b"}]})", {"transactions"}, [](const AppData& d) {
         ASSERT_EQ(d.transactions.size(), 1);
         EXPECT_EQ(d.transactions[0].payee, "a");
     }},
    {"NestedRecord", R"({"debts":[{"title":"x","payments":[{"id":"0E8F7D6C-5B4A-4321-8FED-CBA987654321","date":"2025-01-01T00:00:00Z","amount":5,"amount":6,"note":""}]}]})",
     {"debts"}, [](const AppData& d) {
         ASSERT_EQ(d.debts.size(), 1);
         ASSERT_EQ(d.debts[0].payments.size(), 1);
         EXPECT_EQ(d.debts[0].payments[0].amount, 5);
     }},
    {"MapKey", R"({"fxRates":{"USD":1,"EUR":1.1,"EUR":0.9}})", {"fxRates"}, [](const AppData& d) { EXPECT_EQ(d.fxRates.value("EUR"), 1.1); }},
    {"SettingsMapKey", R"({"settings":{"merchantLogos":{"cafe":"a.png","cafe":"b.png"}}})", {"settings"}, [](const AppData& d) {
         // The place reported is always the top-level key, here "settings", never the map inside
         // it.
         EXPECT_EQ(d.settings.merchantLogos.value("cafe"), "a.png");
     }},
    {"UnknownKeyInARecord", R"({"budgets":[{"category":"A","extra":1,"extra":2}]})", {"budgets"}, [](const AppData& d) {
         EXPECT_EQ(d.budgets.size(), 1);
     }},
    {"UnknownTopLevelKey", R"({"theme":1,"theme":2,"budgets":[]})", {"theme"}, nullptr},
    {"InsideAnIgnoredValue", R"({"theme":{"dark":true,"dark":false},"budgets":[]})", {"theme"}, nullptr},
    {"InsideAnUnknownSetting", R"({"settings":{"legacy":[{"a":1,"a":1}],"userName":"Ama"}})", {"settings"}, [](const AppData& d) {
         // A repeat inside a setting that is not known still marks "settings" while known settings
         // are read.
         EXPECT_EQ(d.settings.userName, "Ama");
     }},
    {"InsideALeftOutRecord", R"({"budgets":[{"monthlyLimit":"x","note":"a","note":"b"},{"category":"B"}]})", {"budgets"}, [](const AppData& d) {
         // The record is left out anyway for its text limit, yet the repeat inside it is still
         // reported under "budgets".
         EXPECT_EQ(d.budgets.size(), 1);
     }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(DataFile, RepeatedKey, testing::ValuesIn(kRepeats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataFileDamage, RepeatedKeysAreCountedPerRecordAndNamedInWords)
{
    const DecodedDocument doc = decodeOk(R"({
        "transactions":[{"payee":"a","note":"x","note":"y"},{"payee":"b"},{"note":"1","note":"2","payee":"c","payee":"d"}],
        "settings":{"userName":"A","userName":"B"}})");
    // No record is lost: in a list, a repeated key costs only the later value.
    EXPECT_EQ(doc.data.transactions.size(), 3);
    // Repeats are counted per record for each key. "note" repeats in 2 transactions and "payee" in
    // 1, and the settings are named in words.
    EXPECT_EQ(doc.faults.describe(),
              "the key “note” appears more than once in 2 transactions (the first one was read); "
              "the key “payee” appears more than once in 1 transaction (the first one was read); "
              "the key “userName” appears more than once in the settings (the first one was read)");
}

TEST(DataFileDamage, ASingleRecordWithARepeatedKeyIsNotRead)
{
    // Unlike document decoding, a single record with a repeated key is refused with
    // RecordUnreadable. This holds at top level, in settings and in a nested payment.
    const auto record = DataFile::decodeRecord<Transaction>(R"({"payee":"a","payee":"b"})");
    ASSERT_FALSE(record.ok());
    EXPECT_EQ(record.error().code, DataFile::RecordUnreadable);
    EXPECT_FALSE(DataFile::decodeRecord<AppSettings>(R"({"userName":"a","userName":"b"})").ok());
    EXPECT_FALSE(DataFile::decodeRecord<Debt>(R"({"payments":[{"amount":1,"amount":2}]})").ok());
}

TEST(DataFileDamage, ManyDifferentRepeatedKeysStayBounded)
{
    // A hostile file repeating thousands of different keys is still read quickly and reported in a
    // few lines.
    QByteArray object = "{";
    // Builds 20000 distinct keys, each written twice. The object appears both under an ignored top
    // key and as a budget record.
    for (int i = 0; i < 20000; ++i)
        object += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":1,\"k" + QByteArray::number(i) + "\":2";
    object += "}";
    const DecodedDocument doc = decodeOk("{\"theme\":" + object + ",\"budgets\":[" + object + "]}");
    EXPECT_FALSE(doc.clean());
    // However many distinct repeats there are, the report stays at no more than 40 entries and
    // under 1000 characters.
    EXPECT_LE(doc.faults.faults().size(), 40);
    EXPECT_LT(doc.faults.describe().size(), 1000);
}

TEST(DataFileDamage, DescribesEveryKindOfFault)
{
    const DecodedDocument doc = decodeOk(R"({"accounts":{},"fxRates":[],"settings":{"baseCurrency":5},
        "wishlist":[{"priority":"Urgent"},{"priority":"Now"}]})");
    // Shows each kind of fault. A list given an object, and a map given a list, are lost whole. A
    // wrongly typed setting goes back to its default. Unreadable wishes are counted, and the count
    // decides singular or plural.
    EXPECT_EQ(doc.faults.describe(), "the list of wallets could not be read; the exchange rates could not be read; "
                                     "the setting “baseCurrency” could not be read and is back to its default; "
                                     "2 wishes could not be read and were left out");
    // Settings that are not an object are reset as a whole.
    const DecodedDocument settings = decodeOk(R"({"settings":7})");
    EXPECT_EQ(settings.faults.describe(), "the settings could not be read and are back to their defaults");
}

} // namespace
