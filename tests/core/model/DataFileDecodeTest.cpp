/*
 * Checks how DataFile decodes whole documents and single records: which values take defaults,
 * which make a record unreadable, and where each fault is reported. Each case table feeds a
 * parameterised test through GetParam, and PrintTo gives each case a readable name. Documents go
 * through decodeOk and are judged by faults.places() plus an optional check on the decoded
 * AppData. A ScopedClock pins the current time because a missing date takes it.
 */
#include "ModelTestUtil.h"

#include <functional>

using namespace kv;
using kv::test::decodeOk;
using kv::test::utc;
using kv::test::wrap;

namespace {

// The fixture ids are written in upper and lower case, and both must compare equal to this one.
const QUuid kId("{0E8F7D6C-5B4A-4321-8FED-CBA987654321}");

struct DocCase
{
    const char* name;
    QByteArray json;
    QStringList faults;
    std::function<void(const AppData&)> check;
};

void PrintTo(const DocCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecodeDocument : public testing::TestWithParam<DocCase>
{
};

TEST_P(DecodeDocument, ReadsWithItsDefaults)
{
    // The clock is pinned so a default that reads the current time is the same on every run.
    ScopedClock clock(utc(2025, 6, 1, 12));
    const DocCase& c = GetParam();
    const DecodedDocument doc = decodeOk(c.json);
    EXPECT_EQ(doc.faults.places(), c.faults);
    if (c.check)
        c.check(doc.data);
}

QByteArray tx(const QByteArray& fields)
{
    // Turns a field list into a document holding one transaction.
    return wrap("transactions", "[{" + fields + "}]");
}

// A default-constructed AppSettings, compared against whenever settings should read as untouched.
const AppSettings kDefaults;

// clang-format off
const DocCase kDocCases[] = {
    {"EmptyObject", "{}", {}, [](const AppData& d) {
         // An empty object reads as a default AppData with no faults.
         EXPECT_EQ(d, AppData{});
     }},
    {"NullKeysAreDefaultsNotFaults", R"({"transactions":null,"fxRates":null,"settings":null})", {}, [](const AppData& d) {
         EXPECT_TRUE(d.transactions.isEmpty());
         EXPECT_EQ(d.settings, kDefaults);
     }},
    {"OneBadTransactionCostsOnlyItself",
     R"({"transactions":[{"payee":"a","type":"Expense"},{"payee":"b","type":"expense"},{"payee":"c"}],
         "budgets":[{"category":"Dining"}],"settings":{"userName":"Kofi"}})",
     {"transactions"}, [](const AppData& d) {
         // The lower-case type costs only its own record. The records on either side, and the keys
         // after the list, are kept.
         ASSERT_EQ(d.transactions.size(), 2);
         EXPECT_EQ(d.transactions[0].payee, "a");
         EXPECT_EQ(d.transactions[1].payee, "c");
         ASSERT_EQ(d.budgets.size(), 1);
         EXPECT_EQ(d.budgets[0].category, "Dining");
         EXPECT_EQ(d.settings.userName, "Kofi");
     }},
    {"SettingsNotAnObject", R"({"settings":"dark mode"})", {"settings"}, [](const AppData& d) {
         EXPECT_EQ(d.settings, kDefaults);
     }},
    {"BadSettingTakesItsDefault", R"({"settings":{"baseCurrency":5,"userName":"Ama","roundUpTo":2.5}})",
     {"settings.baseCurrency"}, [](const AppData& d) {
         EXPECT_EQ(d.settings.baseCurrency, "USD");
         EXPECT_EQ(d.settings.userName, "Ama");
         EXPECT_EQ(d.settings.roundUpTo, 2.5);
     }},
    {"OneBadSubcategoryEntryEmptiesTheMap",
     R"({"settings":{"subcategories":{"Dining":["Lunch"],"Travel":"Flights"},"userName":"Ama"}})",
     {"settings.subcategories"}, [](const AppData& d) {
         // Unlike fxRates below, one bad entry in the subcategories map discards the whole map.
         EXPECT_TRUE(d.settings.subcategories.isEmpty());
         EXPECT_EQ(d.settings.userName, "Ama");
     }},
    {"RateWrittenAsTextIsLeftOutAlone", R"({"fxRates":{"USD":1,"EUR":"1.1"}})", {"fxRates"}, [](const AppData& d) {
         EXPECT_EQ(d.fxRates, (QMap<QString, double>{{"USD", 1.0}}));
     }},
    {"HugeNumberIsLeftOutNotInfinite", R"({"fxRates":{"USD":1,"XXX":1e400}})", {"fxRates"}, [](const AppData& d) {
         // 1e400 overflows a double, so that one rate is dropped instead of becoming infinite.
         EXPECT_EQ(d.fxRates, (QMap<QString, double>{{"USD", 1.0}}));
     }},
    {"NullOptionalSettingIsAbsent", R"({"settings":{"roundUpGoalID":null,"googleTokenExpiry":null}})", {}, [](const AppData& d) {
         // Null for an optional setting means the value is absent, with no fault.
         EXPECT_FALSE(d.settings.roundUpGoalID);
         EXPECT_FALSE(d.settings.googleTokenExpiry);
     }},
    {"UnknownKeysAreIgnored", R"({"theme":"dark","settings":{"legacy":[1,{"x":null}]},"budgets":[{"category":"Rent","extra":{}}]})",
     {}, [](const AppData& d) {
         // Unknown keys at any level, including inside a record, are skipped silently.
         ASSERT_EQ(d.budgets.size(), 1);
     }},
    {"EveryListIsItsOwnFault",
     R"({"budgets":[{"monthlyLimit":"200"}],"wishlist":[{"priority":"Urgent"}],"recurring":[{}],"goals":[{"targetDate":"2025-01-01"}],
         "contacts":[{"id":"0e8f7d6c-5b4a-4321-8fed-cba987654321"}],"accounts":{},"debts":[{"kind":"i owe"}],"rules":[{"contains":"x"}],
         "reports":[7],"holdings":"none","transactions":[{"id":""}],"settings":{"notificationsEnabled":"yes"}})",
     {"budgets", "wishlist", "recurring", "goals", "contacts", "accounts", "debts", "rules", "reports", "holdings",
      "transactions", "settings.notificationsEnabled"}, nullptr},
    {"RepeatedKeyIsAFaultAndTheFirstWins", R"({"settings":{"userName":"A","userName":"B"}})", {"settings"}, [](const AppData& d) {
         // The repeat is reported under "settings", and the first userName is kept.
         EXPECT_EQ(d.settings.userName, "A");
     }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(DataFile, DecodeDocument, testing::ValuesIn(kDocCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TxCase
{
    const char* name;
    QByteArray fields;
    bool readable;
    std::function<void(const Transaction&)> check;
};

void PrintTo(const TxCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecodeTransaction : public testing::TestWithParam<TxCase>
{
};

// An unreadable record leaves the list empty, with one fault at "transactions" and a count of 1. A
// readable one gives exactly one transaction and no faults at all.
TEST_P(DecodeTransaction, FollowsTheDefaultsStyle)
{
    const QDateTime now = utc(2025, 6, 1, 12);
    ScopedClock clock(now);
    const TxCase& c = GetParam();
    const DecodedDocument doc = decodeOk(tx(c.fields));
    if (!c.readable) {
        EXPECT_TRUE(doc.data.transactions.isEmpty());
        EXPECT_EQ(doc.faults.places(), QStringList{"transactions"});
        EXPECT_EQ(doc.faults.recordsLeftOut("transactions"), 1);
        return;
    }
    ASSERT_EQ(doc.data.transactions.size(), 1);
    EXPECT_TRUE(doc.faults.isEmpty());
    if (c.check)
        c.check(doc.data.transactions[0]);
}

// clang-format off
const TxCase kTxCases[] = {
    {"EmptyObjectTakesDefaults", "", true, [](const Transaction& t) {
         EXPECT_FALSE(t.id.isNull());
         // A missing id gets a fresh non-null one and a missing date takes the pinned clock.
         // Category, currency and type fall back to "Other", "USD" and Expense, with no account.
         EXPECT_EQ(t.date, utc(2025, 6, 1, 12));
         EXPECT_EQ(t.category, "Other");
         EXPECT_EQ(t.currency, "USD");
         EXPECT_EQ(t.type, TxType::Expense);
         EXPECT_FALSE(t.accountID);
     }},
    {"McpMinimalObject",
     R"("id":"0e8f7d6c-5b4a-4321-8fed-cba987654321","date":"2025-03-01T21:15:00+02:00","payee":"Cafe","category":"Dining",
        "amount":42.5,"currency":"EUR","type":"Income","note":"n","accountID":"0e8f7d6c-5b4a-4321-8fed-cba987654321")",
     true, [](const Transaction& t) {
         EXPECT_EQ(t.id, kId);
         // The +02:00 offset is converted to UTC, so 21:15 local becomes 19:15 UTC.
         EXPECT_EQ(t.date, utc(2025, 3, 1, 19, 15));
         EXPECT_EQ(t.type, TxType::Income);
         EXPECT_EQ(t.accountID, kId);
         EXPECT_TRUE(t.tags.isEmpty());
     }},
    {"LowerCaseTypeFails", R"("type":"expense")", false, nullptr},
    {"NullTypeIsExpense", R"("type":null)", true, [](const Transaction& t) { EXPECT_EQ(t.type, TxType::Expense); }},
    {"EmptyAccountIdFails", R"("accountID":"")", false, nullptr},
    {"MalformedUuidFails", R"("id":"0e8f7d6c5b4a-4321-8fed-cba987654321-")", false, nullptr},
    {"UuidWithBracesFails", R"("id":"{0e8f7d6c-5b4a-4321-8fed-cba98765432}")", false, nullptr},
    {"NullAccountIdIsNoWallet", R"("accountID":null)", true, [](const Transaction& t) { EXPECT_FALSE(t.accountID); }},
    {"IntegerAmount", R"("amount":12)", true, [](const Transaction& t) { EXPECT_EQ(t.amount, 12.0); }},
    {"NegativeAmountStays", R"("amount":-5)", true, [](const Transaction& t) { EXPECT_EQ(t.amount, -5.0); }},
    {"ExponentAmount", R"("amount":1.25E2)", true, [](const Transaction& t) { EXPECT_EQ(t.amount, 125.0); }},
    {"AmountAsTextFails", R"("amount":"12")", false, nullptr},
    {"AmountTooLargeFails", R"("amount":1e400)", false, nullptr},
    {"SplitWithoutSubcategoryFails", R"("splits":[{"id":"0E8F7D6C-5B4A-4321-8FED-CBA987654321","category":"A","amount":1}])", false, nullptr},
    {"SplitWithNullAmountFails", R"("splits":[{"id":"0E8F7D6C-5B4A-4321-8FED-CBA987654321","category":"A","subcategory":"","amount":null}])", false, nullptr},
    {"NullSplitsIsEmpty", R"("splits":null)", true, [](const Transaction& t) { EXPECT_TRUE(t.splits.isEmpty()); }},
    {"TagsWithNonTextFail", R"("tags":["a",1])", false, nullptr},
    {"ClearedAsNumberFails", R"("cleared":1)", false, nullptr},
    {"DateWithoutTimeFails", R"("date":"2025-03-01")", false, nullptr},
    {"DateAsNumberFails", R"("date":1740800000)", false, nullptr},
    {"DateFreeTextFails", R"("date":"yesterday")", false, nullptr},
    {"DateWithFraction", R"("date":"2025-03-01T09:30:00.123456Z")", true, [](const Transaction& t) {
         // Fractional seconds are kept to milliseconds only, so 123456 microseconds read as 123
         // ms.
         EXPECT_EQ(t.date, utc(2025, 3, 1, 9, 30).addMSecs(123));
     }},
    {"DateNegativeOffset", R"("date":"2025-03-01T23:30:00-05:30")", true, [](const Transaction& t) {
         // A −05:30 offset moves 23:30 forward by 5 h 30 min, to 05:00 UTC the next day.
         EXPECT_EQ(t.date, utc(2025, 3, 2, 5, 0));
     }},
    {"DateImpossibleDayFails", R"("date":"2025-02-29T00:00:00Z")", false, nullptr},
    {"DateLeapSecondFails", R"("date":"2025-06-30T23:59:60Z")", false, nullptr},
    {"DateWithoutZoneFails", R"("date":"2025-03-01T09:30:00")", false, nullptr},
    {"DateTrailingTextFails", R"("date":"2025-03-01T09:30:00Zjunk")", false, nullptr},
    {"EscapedKeyStillMatches", R"("pay\u0065e":"Shop")", true, [](const Transaction& t) { EXPECT_EQ(t.payee, "Shop"); }},
    {"EscapesInText", R"("note":"a\"b\\c\/d\n\u00e9\ud83d\ude00")", true, [](const Transaction& t) {
         // Escapes are decoded in text, and a surrogate-pair escape joins into one character.
         EXPECT_EQ(t.note, QString::fromUtf8("a\"b\\c/d\n\u00e9\U0001F600"));
     }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(DataFile, DecodeTransaction, testing::ValuesIn(kTxCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataFileDecode, TransactionElementThatIsNotAnObject)
{
    // A non-object element costs only itself, and the object beside it is read.
    const DecodedDocument doc = decodeOk(wrap("transactions", R"([{"payee":"a"}, "b"])"));
    ASSERT_EQ(doc.data.transactions.size(), 1);
    EXPECT_EQ(doc.data.transactions[0].payee, "a");
    EXPECT_EQ(doc.faults.places(), QStringList{"transactions"});
    EXPECT_EQ(doc.faults.recordsLeftOut("transactions"), 1);
}

struct DecodeListCase
{
    const char* name;
    const char* key;
    QByteArray list;
    bool readable;
};

void PrintTo(const DecodeListCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecodeRecordStyles : public testing::TestWithParam<DecodeListCase>
{
};

TEST_P(DecodeRecordStyles, AcceptOrRejectTheList)
{
    const DecodeListCase& c = GetParam();
    const DecodedDocument doc = decodeOk(wrap(c.key, c.list));
    // A readable list must yield no faults at all. On a mismatch, the fault places are printed
    // joined by commas.
    EXPECT_EQ(doc.faults.isEmpty(), c.readable) << doc.faults.places().join(',').toStdString();
}

#define ID "\"id\":\"0E8F7D6C-5B4A-4321-8FED-CBA987654321\""
#define DATE "\"2025-01-01T00:00:00Z\""
// clang-format off
const DecodeListCase kListCases[] = {
    {"AccountComplete", "accounts", "[{" ID ",\"name\":\"Amex\",\"type\":\"Credit Card\",\"openingBalance\":0,\"currency\":\"USD\",\"creditLimit\":0,\"includeInNetWorth\":true,\"archived\":false,\"note\":\"\"}]", true},
    {"AccountWithoutNote", "accounts", "[{" ID ",\"name\":\"Amex\",\"type\":\"Credit Card\",\"openingBalance\":0,\"currency\":\"USD\",\"creditLimit\":0,\"includeInNetWorth\":true,\"archived\":false}]", false},
    {"AccountTypeWrongCase", "accounts", "[{" ID ",\"name\":\"Amex\",\"type\":\"credit card\",\"openingBalance\":0,\"currency\":\"USD\",\"creditLimit\":0,\"includeInNetWorth\":true,\"archived\":false,\"note\":\"\"}]", false},
    {"DebtMinimal", "debts", "[{" ID ",\"counterparty\":\"Bank\",\"principal\":1000}]", true},
    {"DebtKindWrongCase", "debts", "[{\"kind\":\"owed to me\"}]", false},
    {"DebtKindOwedToMe", "debts", "[{\"kind\":\"Owed To Me\",\"installmentFrequency\":\"Yearly\"}]", true},
    {"DebtPaymentMissingNote", "debts", "[{\"payments\":[{" ID ",\"date\":" DATE ",\"amount\":5}]}]", false},
    {"DebtNullDueDate", "debts", "[{\"dueDate\":null,\"payments\":null}]", true},
    {"HoldingComplete", "holdings", "[{" ID ",\"name\":\"BTC\",\"symbol\":\"bitcoin\",\"kind\":\"Crypto\",\"quantity\":1,\"costBasis\":1,\"currentPrice\":1,\"currency\":\"USD\"}]", true},
    {"HoldingNullQuantity", "holdings", "[{" ID ",\"name\":\"BTC\",\"symbol\":\"bitcoin\",\"kind\":\"Crypto\",\"quantity\":null,\"costBasis\":1,\"currentPrice\":1,\"currency\":\"USD\"}]", false},
    {"BudgetOnlyCategory", "budgets", "[{\"category\":\"Dining\"}]", true},
    {"BudgetLimitAsText", "budgets", "[{\"monthlyLimit\":\"300\"}]", false},
    {"RecurringComplete", "recurring", "[{" ID ",\"name\":\"Gym\",\"amount\":30,\"type\":\"Expense\",\"category\":\"Health\",\"frequency\":\"Bi-weekly\",\"nextDate\":" DATE ",\"enabled\":true}]", true},
    {"RecurringWithoutEnabled", "recurring", "[{" ID ",\"name\":\"Gym\",\"amount\":30,\"type\":\"Expense\",\"category\":\"Health\",\"frequency\":\"Monthly\",\"nextDate\":" DATE "}]", false},
    {"RecurringNullNextDate", "recurring", "[{" ID ",\"name\":\"Gym\",\"amount\":30,\"type\":\"Expense\",\"category\":\"Health\",\"frequency\":\"Monthly\",\"nextDate\":null,\"enabled\":true}]", false},
    {"RecurringFrequencyWithoutHyphen", "recurring", "[{" ID ",\"name\":\"Gym\",\"amount\":30,\"type\":\"Expense\",\"category\":\"Health\",\"frequency\":\"Biweekly\",\"nextDate\":" DATE ",\"enabled\":true}]", false},
    {"WishNullPriority", "wishlist", "[{\"priority\":null}]", true},
    {"WishUnknownPriority", "wishlist", "[{\"priority\":\"Urgent\"}]", false},
    {"GoalEmpty", "goals", "[{}]", true},
    {"GoalMalformedTargetDate", "goals", "[{\"targetDate\":\"2025-13-01T00:00:00Z\"}]", false},
    {"RuleOddFieldValue", "rules", "[{" ID ",\"contains\":\"\",\"field\":\"merchant\",\"category\":\"A\",\"subcategory\":\"\",\"enabled\":false}]", true},
    {"RuleWithoutSubcategory", "rules", "[{" ID ",\"contains\":\"uber\",\"field\":\"any\",\"category\":\"A\",\"enabled\":true}]", false},
    {"ReportEmptyBody", "reports", "[{" ID ",\"created\":" DATE ",\"title\":\"T\",\"body\":\"\"}]", true},
    {"ReportCreatedNotADate", "reports", "[{" ID ",\"created\":\"last week\",\"title\":\"T\",\"body\":\"\"}]", false},
    {"ContactOtherSource", "contacts", "[{" ID ",\"name\":\"A\",\"email\":\"\",\"phone\":\"\",\"source\":\"outlook\",\"googleResourceName\":\"\"}]", true},
    {"ContactWithoutPhone", "contacts", "[{" ID ",\"name\":\"A\",\"email\":\"\",\"source\":\"manual\",\"googleResourceName\":\"\"}]", false},
    {"ContactNullSource", "contacts", "[{" ID ",\"name\":\"A\",\"email\":\"\",\"phone\":\"\",\"source\":null,\"googleResourceName\":\"\"}]", false},
};
// clang-format on
#undef ID
#undef DATE

// Required fields differ by kind: accounts need note, recurring needs enabled, rules need
// subcategory and contacts need phone. Enum text must match in case and spelling. Null passes for
// optional fields such as dueDate or priority, but not for nextDate, quantity or source.
INSTANTIATE_TEST_SUITE_P(DataFile, DecodeRecordStyles, testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataFileDecode, RecordWithoutIdGetsANewOneEachLoad)
{
    const QByteArray json = wrap("budgets", R"([{"category":"Dining"}])");
    // Each decode makes a new id for a record without one. value(0) would return a default budget
    // if the list came back empty, which the isNull check catches.
    const auto a = decodeOk(json).data.budgets.value(0).id;
    const auto b = decodeOk(json).data.budgets.value(0).id;
    EXPECT_FALSE(a.isNull());
    EXPECT_NE(a, b);
}

TEST(DataFileDecode, SingleRecords)
{
    auto debt = DataFile::decodeRecord<Debt>(R"({"counterparty":"Bank","principal":1000})");
    ASSERT_TRUE(debt.ok());
    // A debt with only counterparty and principal takes the IOwe kind, USD and no due date.
    EXPECT_EQ(debt.value().kind, DebtKind::IOwe);
    EXPECT_EQ(debt.value().currency, "USD");
    EXPECT_FALSE(debt.value().dueDate);

    auto contact = DataFile::decodeRecord<Contact>(R"({"name":"A"})");
    ASSERT_FALSE(contact.ok());
    // A contact with only a name is missing required fields, so decodeRecord refuses it.
    EXPECT_EQ(contact.error().code, DataFile::RecordUnreadable);

    // Input that does not parse as JSON reports NotJson, which is kept apart from
    // RecordUnreadable.
    EXPECT_EQ(DataFile::decodeRecord<Split>("{").error().code, DataFile::NotJson);
}

} // namespace
