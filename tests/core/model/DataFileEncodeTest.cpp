/*
 * Tests for writing the data file: the exact text layout, keys sorted at every level, number and
 * date formats, and refusal of values that cannot be written. They also cover dropping absent
 * optionals, nulls and unknown keys, replacing lone surrogates, and the JSON object form used for
 * merging. Most cases write through `encodeOk` or `DataFile::encodeRecord`, then read the output
 * back with `decodeOk` to show that what was written reads the same.
 */
#include "ModelTestUtil.h"

#include "core/model/CodecSchema.h"
#include "core/model/JsonReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <limits>

using namespace kv;
using kv::test::decodeOk;
using kv::test::encodeOk;
using kv::test::utc;

namespace {

// Given in lower case so the tests can show that ids are always written upper case.
const QUuid kEncodedId("{0e8f7d6c-5b4a-4321-8fed-cba987654321}");

// Walks a JSON text and checks that every object's keys come in strictly ascending byte order.
void expectSortedKeys(detail::JsonReader& r)
{
    using K = detail::JsonReader::Kind;
    // Every value, scalars included, is consumed here, so the reader stays positioned on the next
    // key or element when this returns.
    if (r.peek() == K::Object) {
        r.beginObject();
        // Keys are compared as UTF-8 bytes in `std::string`, and byte order of UTF-8 matches code
        // point order.
        std::string previous;
        bool first = true;
        std::string_view key;
        while (r.nextKey(key)) {
            const std::string k(key);
            // The comparison is strict, so a repeated key fails as well as an out-of-order one.
            EXPECT_TRUE(first || previous < k) << previous << " before " << k;
            previous = k;
            first = false;
            expectSortedKeys(r);
        }
    } else if (r.peek() == K::Array) {
        r.beginArray();
        while (r.nextElement())
            expectSortedKeys(r);
    } else {
        r.skipValue();
    }
}

} // namespace

TEST(DataFileEncode, EmptyDocumentLayout)
{
    const QByteArray out = encodeOk(AppData{});
    EXPECT_TRUE(out.startsWith("{\n  \"accounts\" : [],\n  \"budgets\" : [],\n"));
    EXPECT_TRUE(out.contains("\n  \"fxRates\" : {},\n"));
    EXPECT_TRUE(out.contains("\n    \"accountLogos\" : {},\n    \"apiKey\" : \"\",\n"));
    EXPECT_TRUE(out.contains("\n    \"roundUpTo\" : 1,\n"));
    EXPECT_TRUE(out.endsWith("  \"wishlist\" : []\n}"));
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    // Thirteen root keys, the same count `fieldNames<AppData>` reports in the next test.
    EXPECT_EQ(root.size(), 13);
    // `AppSettings` lists 25 field names; the two optional ones are absent from a default
    // document, which leaves 23.
    EXPECT_EQ(root.value("settings").toObject().size(), 23); // no roundUpGoalID, no googleTokenExpiry
}

TEST(DataFileEncode, EveryRecordListsItsKeysSorted)
{
    // The writer relies on these lists being in order; a new field in the wrong place would
    // silently break the sorted layout.
    const QList<QStringList> lists{
        detail::fieldNames<Transaction>(), detail::fieldNames<Split>(),         detail::fieldNames<Account>(),
        detail::fieldNames<DebtPayment>(), detail::fieldNames<Debt>(),          detail::fieldNames<Holding>(),
        detail::fieldNames<Budget>(),      detail::fieldNames<RecurringRule>(), detail::fieldNames<WishlistItem>(),
        detail::fieldNames<SavingsGoal>(), detail::fieldNames<CategoryRule>(),  detail::fieldNames<SavedReport>(),
        detail::fieldNames<Contact>(),     detail::fieldNames<ChatMessage>(),   detail::fieldNames<AppSettings>(),
        detail::fieldNames<AppData>()};
    // Counts in the same order as `lists`; Transaction's 17 includes the optional
    // `transferAccountID`, which is why its JSON object later has 16.
    const QList<int> sizes{17, 4, 9, 4, 13, 8, 6, 8, 11, 8, 6, 4, 6, 3, 25, 13};
    for (int i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(lists[i].size(), sizes[i]) << lists[i].join(',').toStdString();
        // Comparing UTF-8 bytes rather than `QString`s checks the same order the writer emits.
        for (int k = 1; k < lists[i].size(); ++k)
            EXPECT_LT(lists[i][k - 1].toUtf8(), lists[i][k].toUtf8());
    }
}

TEST(DataFileEncode, TransactionFormsExactly)
{
    Transaction t;
    t.id = kEncodedId;
    // The added 999 ms do not appear in the expected text, so fractions of a second are dropped.
    t.date = utc(2025, 3, 1, 9, 30).addMSecs(999);
    t.payee = QString::fromUtf8("Caf\u00e9 \"Luna\"\t/\\\x01");
    t.amount = 12;
    t.tags = {"a"};
    t.cleared = true;
    auto json = DataFile::encodeRecord(t);
    // The first encoding has no transfer account; it only has to succeed.
    ASSERT_TRUE(json.ok());
    const QByteArray expected = "{\n"
                                "  \"amount\" : 12,\n"
                                "  \"attachment\" : \"\",\n"
                                "  \"category\" : \"Other\",\n"
                                "  \"cleared\" : true,\n"
                                "  \"companions\" : [],\n"
                                "  \"currency\" : \"USD\",\n"
                                "  \"date\" : \"2025-03-01T09:30:00Z\",\n"
                                "  \"id\" : \"0E8F7D6C-5B4A-4321-8FED-CBA987654321\",\n"
                                "  \"image\" : \"\",\n"
                                "  \"note\" : \"\",\n"
                                "  \"payee\" : \"Caf\xC3\xA9 \\\"Luna\\\"\\t/\\\\\\u0001\",\n"
                                "  \"splits\" : [],\n"
                                "  \"subcategory\" : \"\",\n"
                                "  \"tags\" : [\n"
                                "    \"a\"\n"
                                "  ],\n"
                                "  \"transferAccountID\" : \"0E8F7D6C-5B4A-4321-8FED-CBA987654321\",\n"
                                "  \"type\" : \"Expense\"\n"
                                "}";
    // Set only now, so that the compared encoding includes the optional key, while `accountID`,
    // still unset, stays out.
    t.transferAccountID = kEncodedId;
    EXPECT_EQ(DataFile::encodeRecord(t).value(), expected);
}

TEST(DataFileEncode, NumbersUseTheShortestRoundTripForm)
{
    // Large and small magnitudes switch to exponent form with a sign and at least two exponent
    // digits, for example 1.5e-7 as `1.5e-07`.
    const std::pair<double, const char*> cases[] = {
        {12.0, "12"},    {0.1, "0.1"},        {-5.25, "-5.25"},
        {1e11, "1e+11"}, {1.5e-7, "1.5e-07"}, {123456789.125, "123456789.125"},
    };
    for (const auto& [value, text] : cases) {
        AppData d;
        d.settings.monthlyIncomeHint = value;
        const QByteArray out = encodeOk(d);
        EXPECT_TRUE(out.contains(QByteArray("\"monthlyIncomeHint\" : ") + text + ",\n")) << text;
        // Exact equality after reading back shows that the shortest text loses no bits.
        EXPECT_EQ(decodeOk(out).data.settings.monthlyIncomeHint, value);
    }
}

TEST(DataFileEncode, NonFiniteNumberFailsTheWholeDocument)
{
    const double values[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double bad : values) {
        AppData d;
        d.fxRates.insert("EUR", bad);
        auto r = DataFile::encode(d);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, DataFile::NotWritable);
        // The message may name either the place or the reason.
        EXPECT_TRUE(r.error().message.contains("fxRates") || r.error().message.contains("not finite"));

        // A bad number nested two levels down, in a debt's payment, fails the whole document too.
        AppData d2;
        Debt debt;
        DebtPayment p;
        p.amount = bad;
        debt.payments.append(p);
        d2.debts.append(debt);
        EXPECT_FALSE(DataFile::encode(d2).ok());
    }
}

TEST(DataFileEncode, InstantsThatCannotBeWrittenFailRatherThanCorrupt)
{
    Transaction t;
    // A null instant has no text form, so encoding fails.
    t.date = QDateTime();
    EXPECT_FALSE(DataFile::encodeRecord(t).ok());
    // Year 10000 would need five digits.
    t.date = QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_FALSE(DataFile::encodeRecord(t).ok());
    // The lower end still writes, with the year zero-padded to four digits.
    t.date = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(DataFile::encodeRecord(t).value().contains("\"0001-01-01T00:00:00Z\""));
    // Local and offset instants are written in UTC; fractions are dropped, never rounded up.
    t.date = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, 3600);
    // 23:59:59.999 at +01:00 is 22:59:59.999 UTC; dropping the fraction gives 22:59:59, not
    // 23:00:00.
    EXPECT_TRUE(DataFile::encodeRecord(t).value().contains("\"2024-12-31T22:59:59Z\""));
    t.date = QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC);
    // One millisecond before the epoch goes back to the earlier second; cutting toward zero would
    // have written 1970-01-01T00:00:00Z.
    EXPECT_TRUE(DataFile::encodeRecord(t).value().contains("\"1969-12-31T23:59:59Z\""));
}

TEST(DataFileEncode, AbsentOptionalsAreLeftOutAndNullsDisappear)
{
    // Nulls given for optional fields are read as absent; the empty goal and the transaction have
    // no optional ids at all.
    const QByteArray in = R"({"settings":{"roundUpGoalID":null},"debts":[{"dueDate":null}],
        "wishlist":[{"targetDate":null}],"goals":[{}],"transactions":[{"accountID":null}]})";
    const QByteArray out = encodeOk(decodeOk(in).data);
    for (const char* key :
         {"roundUpGoalID", "googleTokenExpiry", "dueDate", "targetDate", "accountID", "transferAccountID"})
        EXPECT_FALSE(out.contains(key)) << key;
    // Nothing in the output is written as null.
    EXPECT_FALSE(out.contains("null"));
}

TEST(DataFileEncode, LowerCaseUuidsComeBackUpperCaseAndUnknownKeysGo)
{
    // `mystery` is unknown inside a record and `extra` is unknown at the root.
    const QByteArray in = R"({"budgets":[{"id":"0e8f7d6c-5b4a-4321-8fed-cba987654321","mystery":1}],"extra":{}})";
    const QByteArray out = encodeOk(decodeOk(in).data);
    EXPECT_TRUE(out.contains("\"0E8F7D6C-5B4A-4321-8FED-CBA987654321\""));
    EXPECT_FALSE(out.contains("mystery"));
    EXPECT_FALSE(out.contains("extra"));
}

TEST(DataFileEncode, MapKeysSortByCodePoint)
{
    AppData d;
    // U+FF21 sorts after U+1F600 in UTF-16 order but before it by code point.
    d.settings.merchantLogos = {{QString::fromUtf8("\U0001F600"), "smile.png"},
                                {QString::fromUtf8("\uFF21"), "a.png"},
                                {"Zed", "z.png"},
                                {"abc", "b.png"}};
    const QByteArray out = encodeOk(d);
    detail::JsonReader r(out);
    // `Zed` must also come before `abc`, since upper-case letters have lower bytes.
    expectSortedKeys(r);
    // Reaching the end shows the walk consumed the whole document.
    EXPECT_TRUE(r.atEnd());
    // Those bytes are the UTF-8 forms of U+FF21 and U+1F600.
    EXPECT_LT(out.indexOf("\xEF\xBC\xA1"), out.indexOf("\xF0\x9F\x98\x80"));
    EXPECT_EQ(decodeOk(out).data.settings.merchantLogos, d.settings.merchantLogos);
}

TEST(DataFileEncode, LoneSurrogateInMemoryIsWrittenAsReplacementCharacter)
{
    AppData d;
    Contact c;
    // A high surrogate with no low one after it.
    c.name = QString(QChar(0xD800)) + "x";
    d.contacts.append(c);
    const QByteArray out = encodeOk(d);
    // EF BF BD is U+FFFD in UTF-8, followed by the untouched `x`.
    EXPECT_TRUE(out.contains("\"\xEF\xBF\xBDx\""));
    // The replacement is valid text, so the file reads back with no faults.
    EXPECT_TRUE(decodeOk(out).faults.isEmpty());
}

TEST(DataFileEncode, JsonObjectsForMerging)
{
    Transaction t;
    t.id = kEncodedId;
    t.accountID = kEncodedId;
    auto obj = DataFile::toJsonObject(t);
    ASSERT_TRUE(obj.ok());
    EXPECT_EQ(obj.value().value("id").toString(), "0E8F7D6C-5B4A-4321-8FED-CBA987654321");
    EXPECT_EQ(obj.value().size(), 16); // no transferAccountID
    auto back = DataFile::fromJsonObject<Transaction>(obj.value());
    ASSERT_TRUE(back.ok());
    // Written dates keep whole seconds only, so the in-memory date is cut to match before it is
    // compared and before it goes into `d`.
    t.date = QDateTime::fromSecsSinceEpoch(t.date.toSecsSinceEpoch(), Qt::UTC);
    EXPECT_EQ(back.value().date.toSecsSinceEpoch(), t.date.toSecsSinceEpoch());

    AppData d;
    d.transactions.append(t);
    auto root = DataFile::toJsonObject(d);
    ASSERT_TRUE(root.ok());
    auto again = DataFile::fromJsonObject(root.value());
    ASSERT_TRUE(again.ok());
    // This equality relies on the date having been cut to seconds first.
    EXPECT_EQ(again.value().data, d);
}
