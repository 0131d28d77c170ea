// Whatever lies on disk, decoding gives a clear error or the lenient defaults: never a crash and
// never a read outside the buffer. This suite also runs under AddressSanitizer and UBSan.
#include "ModelTestUtil.h"

#include <QRandomGenerator>

using namespace kv;
using kv::test::decodeOk;
using kv::test::readFixture;

namespace {

// One rejected-input case. The name becomes the gtest test name through the lambda in
// INSTANTIATE_TEST_SUITE_P, so it must be a unique, valid identifier. The code is the DataFile
// error that decode must report.
struct BadInput
{
    const char* name;
    // Raw bytes handed to decode. The NulByte case passes an explicit length of 8 so that its
    // trailing NUL byte is kept.
    QByteArray bytes;
    int code; // DataFile error code
};

// gtest finds this overload by argument-dependent lookup. Failure messages then show only the case
// name instead of the raw bytes, which can be very large or unprintable.
void PrintTo(const BadInput& c, std::ostream* os)
{
    *os << c.name;
}

// Empty fixture: each entry of kBadInputs becomes one instance of the test below.
class RejectedInput : public testing::TestWithParam<BadInput>
{
};

TEST_P(RejectedInput, FailsWithAClearError)
{
    const auto result = DataFile::decode(GetParam().bytes);
    // ASSERT rather than EXPECT, so error() is read only from a result that has failed.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain, "DataFile");
    EXPECT_EQ(result.error().code, GetParam().code);
    EXPECT_FALSE(result.error().message.isEmpty());
}

// clang-format off
const BadInput kBadInputs[] = {
    {"Empty", "", DataFile::NotJson},
    {"OnlyWhitespace", " \n\t ", DataFile::NotJson},
    {"PlainText", "hello", DataFile::NotJson},
    {"RootArray", "[]", DataFile::RootNotObject},
    {"RootString", "\"{}\"", DataFile::RootNotObject},
    {"RootNumber", "42", DataFile::RootNotObject},
    {"RootNull", "null", DataFile::RootNotObject},
    {"RootArrayThenGarbage", "[] x", DataFile::NotJson},
    {"TwoRoots", "{} {}", DataFile::NotJson},
    {"Truncated", R"({"transactions":[{"payee":"a")", DataFile::NotJson},
    {"TrailingCommaObject", R"({"a":1,})", DataFile::NotJson},
    {"TrailingCommaArray", R"({"a":[1,]})", DataFile::NotJson},
    {"LeadingComma", R"({"a":[,1]})", DataFile::NotJson},
    {"MissingColon", R"({"a" 1})", DataFile::NotJson},
    {"SingleQuotes", "{'a':1}", DataFile::NotJson},
    {"Comment", "{/* c */}", DataFile::NotJson},
    {"LeadingZero", R"({"a":01})", DataFile::NotJson},
    {"BareMinus", R"({"a":-})", DataFile::NotJson},
    {"DotWithoutDigits", R"({"a":1.})", DataFile::NotJson},
    {"ExponentWithoutDigits", R"({"a":1e})", DataFile::NotJson},
    {"PlusSign", R"({"a":+1})", DataFile::NotJson},
    {"NaNLiteral", R"({"a":NaN})", DataFile::NotJson},
    {"Infinity", R"({"a":Infinity})", DataFile::NotJson},
    {"BadLiteral", R"({"a":tru})", DataFile::NotJson},
    {"LiteralGlued", R"({"a":truex})", DataFile::NotJson},
    {"ControlCharInString", QByteArray("{\"a\":\"x\ny\"}"), DataFile::NotJson},
    {"BadEscape", R"({"a":"\x"})", DataFile::NotJson},
    {"ShortUnicodeEscape", R"({"a":"\u12"})", DataFile::NotJson},
    {"LoneHighSurrogate", R"({"a":"\ud83d"})", DataFile::NotJson},
    {"LoneHighSurrogateThenText", R"({"a":"\ud83dxxxxxx"})", DataFile::NotJson},
    {"HighSurrogateThenNonLow", R"({"a":"\ud83d\u0041"})", DataFile::NotJson},
    {"LoneLowSurrogate", R"({"a":"\ude00"})", DataFile::NotJson},
    {"LoneSurrogateInKey", R"({"\ud800":1})", DataFile::NotJson},
    {"InvalidUtf8Byte", QByteArray("{\"a\":\"\xFF\"}"), DataFile::NotJson},
    {"TruncatedUtf8", QByteArray("{\"a\":\"\xC3\"}"), DataFile::NotJson},
    {"OverlongUtf8", QByteArray("{\"a\":\"\xC0\xAF\"}"), DataFile::NotJson},
    {"EncodedSurrogateUtf8", QByteArray("{\"a\":\"\xED\xA0\x80\"}"), DataFile::NotJson},
    {"AboveUnicodeUtf8", QByteArray("{\"a\":\"\xF4\x90\x80\x80\"}"), DataFile::NotJson},
    {"InvalidUtf8AfterEscape", QByteArray("{\"a\":\"\\n\xFE\"}"), DataFile::NotJson},
    {"InvalidUtf8InKey", QByteArray("{\"\xFF\":1}"), DataFile::NotJson},
    {"NulByte", QByteArray("{\"a\":1}\0", 8), DataFile::NotJson},
    {"DeepArrays", QByteArray(100000, '['), DataFile::NotJson},
    {"DeepObjects", QByteArray("{\"a\":").repeated(5000) + "1" + QByteArray("}").repeated(5000), DataFile::NotJson},
    {"DeepInsideAList", "{\"transactions\":" + QByteArray(300, '[') + QByteArray(300, ']') + "}", DataFile::NotJson},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(DataFile, RejectedInput, testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataFileRobustness, AcceptableOddities)
{
    // A byte-order mark, surrounding whitespace, nesting within the limit and huge numbers in
    // ignored keys are all fine.
    EXPECT_TRUE(decodeOk("\xEF\xBB\xBF {} \n").faults.isEmpty());
    // One object plus 200 arrays makes 201 levels and is accepted. DeepInsideAList puts 300 arrays
    // under a key and is rejected, so the nesting limit lies between the two.
    const QByteArray nested = "{\"x\":" + QByteArray(200, '[') + QByteArray(200, ']') + "}";
    EXPECT_TRUE(DataFile::decode(nested).ok());
    // 1e400 is beyond the largest double and -1e-400 is below the smallest subnormal, yet neither
    // may raise a fault.
    EXPECT_TRUE(decodeOk(R"({"x":1e400,"y":-1e-400})").faults.isEmpty());
    // Valid four-byte UTF-8 and escaped pairs read as text.
    const auto doc = decodeOk("{\"settings\":{\"userName\":\"\xF0\x9F\x98\x80\\ud83d\\ude00\"}}");
    // The raw four-byte sequence and the escaped surrogate pair must give the same character, so
    // both spellings decode alike.
    EXPECT_EQ(doc.data.settings.userName, QString::fromUtf8("\U0001F600\U0001F600"));
}

// Each listed key is given each JSON kind in three places: directly, as fields of a record inside
// it and as a settings entry. Decode must succeed every time, so a wrong kind at any level does
// not fail the file.
TEST(DataFileRobustness, WrongKindsAtEveryLevel)
{
    // One of each JSON kind, plus empty and non-empty containers, so code that expects an array or
    // object also meets elements of the wrong shape.
    const QByteArray values[] = {"null", "true", "0", "-1.5", "\"t\"", "[]", "{}", "[null]", "[{}]", "{\"a\":[]}"};
    const char* keys[] = {"transactions", "budgets", "wishlist", "recurring", "goals",   "contacts", "accounts",
                          "debts",        "rules",   "reports",  "holdings",  "fxRates", "settings"};
    for (const char* key : keys) {
        for (const QByteArray& v : values) {
            SCOPED_TRACE(std::string(key) + " = " + v.toStdString());
            // Only ok() is checked here, so faults reported for a fallback are allowed.
            EXPECT_TRUE(DataFile::decode(kv::test::wrap(key, v)).ok());
            // The same value as each field of a record and of the settings.
            EXPECT_TRUE(DataFile::decode(kv::test::wrap(key, "[{\"id\":" + v + ",\"date\":" + v +
                                                                 ",\"payments\":[{\"date\":" + v + "}]}]"))
                            .ok());
            // The list name is reused as a settings key, giving for example
            // {"settings":{"budgets":null}}.
            EXPECT_TRUE(DataFile::decode("{\"settings\":{\"" + QByteArray(key) + "\":" + v + "}}").ok());
        }
    }
}

TEST(DataFileRobustness, EveryTruncationOfARealFileFailsCleanly)
{
    const QByteArray full = readFixture("hand-edited.json");
    // n stops at size()-1, so the complete file is never decoded in this loop.
    for (qsizetype n = 0; n < full.size(); ++n) {
        const QByteArray cut = full.left(n); // a separate allocation, so ASan sees any overread
        const auto result = DataFile::decode(cut);
        // Every prefix is decoded under the sanitizers, but failure is required only for lengths 1
        // to size()-2. The empty prefix and the one lacking only the final byte are left
        // unchecked.
        if (n > 0 && n < full.size() - 1) {
            EXPECT_FALSE(result.ok()) << "prefix of " << n << " bytes";
        }
    }
}

TEST(DataFileRobustness, RandomMutationsNeverCrash)
{
    const QByteArray base = readFixture("hand-edited.json");
    // A fixed seed yields the same 3000 mutants on every run, so any failure can be reproduced.
    QRandomGenerator rng(7);
    // JSON punctuation, escape and hex characters, the letters of literals and numbers, whitespace
    // and a few non-ASCII bytes. Edits therefore tend to reach parser branches rather than only
    // making plain garbage.
    const char alphabet[] = "{}[]\",:\\u0123456789abcdefABCDEFtrnl-+.eE \n\x80\xC3\xFF\xED";
    int decoded = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray m = base;
        // bounded(4) yields 0 to 3, so each mutant gets 1 to 4 edits, each applied to the already
        // edited bytes.
        const int edits = 1 + int(rng.bounded(4));
        for (int e = 0; e < edits; ++e) {
            const int pos = int(rng.bounded(quint32(m.size())));
            // sizeof counts the terminating NUL, and subtracting 1 keeps it out of the draw.
            const char c = alphabet[rng.bounded(quint32(sizeof(alphabet) - 1))];
            // The three branches overwrite one byte, insert one byte, or delete 1 to 8 bytes.
            // QByteArray::remove cuts at the end when the count runs past it.
            switch (rng.bounded(3)) {
            case 0:
                m[pos] = c;
                break;
            case 1:
                m.insert(pos, c);
                break;
            default:
                m.remove(pos, 1 + int(rng.bounded(8u)));
                break;
            }
        }
        const auto result = DataFile::decode(m);
        if (result.ok()) {
            ++decoded;
            // Whatever decoded must encode and read back the same.
            const auto out = DataFile::encode(result.value().data);
            // ASSERT ends the test at the first failed encode, so out.value() is never read from a
            // failure.
            ASSERT_TRUE(out.ok());
            const auto again = DataFile::decode(out.value());
            ASSERT_TRUE(again.ok());
            // The second encoding is compared with the first, so output is a fixed point after one
            // decode even when the mutant was not canonical.
            EXPECT_EQ(DataFile::encode(again.value().data).value(), out.value());
        }
    }
    // Fails if every mutant was rejected, since the round-trip branch above would then never have
    // run.
    EXPECT_GT(decoded, 0);
}

} // namespace
