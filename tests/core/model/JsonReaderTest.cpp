// The reader's fast paths (eight bytes at a time, expected keys, shared texts) give exactly what a
// byte-by-byte reading gives, wherever the interesting byte falls.
#include "ModelTestUtil.h"

#include "core/model/JsonReader.h"
#include "core/model/TextPool.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace kv;
using kv::detail::JsonReader;
using kv::test::decodeOk;

namespace {

// What Qt's own parser makes of a user name, as the oracle; nullopt when it refuses the text.
std::optional<QString> oracle(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc.object().value("settings").toObject().value("userName").toString();
}

TEST(JsonReader, EverySpecialByteAtEveryOffsetOfAString)
{
    // Each special byte (or sequence) placed at every offset of strings up to three blocks long,
    // with the string also ending right at the end of the input.
    const QByteArray specials[] = {"\\\"", "\\\\", "\\n",  "\\u00e9", "\xC3\xA9", "\xF0\x9F\x98\x80", "\x01",
                                   "\x1F", "\x7F", "\xC3", "\xFF",    " ",        "\\ud83d\\ude00"};
    for (const QByteArray& special : specials) {
        for (int length = 0; length <= 24; ++length) {
            for (int at = 0; at <= length; ++at) {
                QByteArray text(length, 'a');
                text.insert(at, special);
                const QByteArray json = "{\"settings\":{\"userName\":\"" + text + "\"}}";
                SCOPED_TRACE(json.toStdString());
                // Qt lets raw control characters through; JSON (and this reader) does not.
                const bool control =
                    std::any_of(special.cbegin(), special.cend(), [](char c) { return uchar(c) < 0x20; });
                const auto expected = control ? std::nullopt : oracle(json);
                const auto result = DataFile::decode(json);
                ASSERT_EQ(result.ok(), expected.has_value());
                if (expected) {
                    EXPECT_EQ(result.value().data.settings.userName, *expected);
                }
            }
        }
    }
}

TEST(JsonReader, ExpectedKeysAreMatchedWholeOnly)
{
    // The reader tries the key it expects next first; anything that merely resembles it must still
    // be read as what it is.
    const struct
    {
        const char* json;
        QString payee;
        QString note;
    } cases[] = {
        {R"({"payee":"a","note":"n"})", "a", "n"},
        {R"({"payeeX":"a","note":"n"})", "", "n"},
        {R"({"paye":"a","note":"n"})", "", "n"},
        {R"({"pay\u0065e":"a","note":"n"})", "a", "n"},
        {R"({"payee"   :"a" , "note"	:	"n"})", "a", "n"},
        {"{\"payee\"\n:\n\"a\",\"note\":\"n\"}", "a", "n"},
        {R"({"note":"n","payee":"a"})", "a", "n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto t = DataFile::decodeRecord<Transaction>(c.json);
        ASSERT_TRUE(t.ok());
        EXPECT_EQ(t.value().payee, c.payee);
        EXPECT_EQ(t.value().note, c.note);
    }
    // A key cut off by the end of the input is a syntax fault, however close it is to the name.
    for (const char* cut : {R"({"payee)", R"({"payee")", R"({"payee" )", R"({"payee" :)"}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(DataFile::decodeRecord<Transaction>(cut).error().code, DataFile::NotJson);
    }
}

TEST(JsonReader, RepeatedTextsShareOneCopy)
{
    const DecodedDocument doc =
        decodeOk(R"({"transactions":[{"currency":"EUR","payee":"Shop"},{"currency":"EUR","payee":"Shop"}]})");
    ASSERT_EQ(doc.data.transactions.size(), 2);
    EXPECT_EQ(doc.data.transactions[0].currency.constData(), doc.data.transactions[1].currency.constData());
    EXPECT_EQ(doc.data.transactions[1].payee, "Shop");
}

TEST(JsonReader, APoolFullOfDistinctTextsStillGivesEachItsOwnText)
{
    QByteArray input;
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray text = "text-" + QByteArray::number(i);
        spans.emplace_back(input.size(), text.size());
        input += text;
    }
    kv::detail::TextPool pool;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20000; ++i) {
            const auto [at, size] = spans[size_t(i)];
            ASSERT_EQ(pool.text(std::string_view(input.constData() + at, size_t(size)), true),
                      QStringLiteral("text-%1").arg(i));
        }
    }
    EXPECT_EQ(pool.text("caf\xC3\xA9", false), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_TRUE(pool.text({}, true).isNull());
}

TEST(JsonReader, RecordsWithoutIdOrDateEachGetTheirOwn)
{
    const QDateTime now = kv::test::utc(2025, 6, 1, 12);
    ScopedClock clock(now);
    const DecodedDocument doc = decodeOk(R"({"transactions":[{},{"payee":"b"},{}]})");
    ASSERT_EQ(doc.data.transactions.size(), 3);
    EXPECT_NE(doc.data.transactions[0].id, doc.data.transactions[1].id);
    EXPECT_NE(doc.data.transactions[1].id, doc.data.transactions[2].id);
    for (const Transaction& t : doc.data.transactions)
        EXPECT_EQ(t.date, now);
}

TEST(JsonReader, WhitespaceOfAnyLengthAndKind)
{
    for (int n = 0; n <= 20; ++n) {
        const QByteArray ws = QByteArray(n, ' ') + "\n" + QByteArray(n, ' ') + "\t\r\n" + QByteArray(n, ' ');
        const QByteArray json = ws + "{" + ws + "\"budgets\"" + ws + ":" + ws + "[" + ws + "{" + ws + "\"category\"" +
                                ws + ":" + ws + "\"A\"" + ws + "}" + ws + "]" + ws + "}" + ws;
        const DecodedDocument doc = decodeOk(json);
        ASSERT_EQ(doc.data.budgets.size(), 1) << n;
        EXPECT_EQ(doc.data.budgets[0].category, "A");
    }
}

} // namespace
