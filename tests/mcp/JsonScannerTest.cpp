#include "JsonScanner.h"
#include "DataFile.h"
#include "McpTestSupport.h"

#include "core/model/DataFile.h"

#include <string>

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

QByteArray nested(int depth)
{
    return "{\"a\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

QByteArray objectWithKeys(int count, const QByteArray& last)
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i) {
        text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
    }
    return text + last + "}";
}

// `count` keys in ascending order ("k000", "k001", …; written with an escape when `escaped`), then
// the members in `then`.
QByteArray ascendingKeys(int count, bool escaped, const QByteArray& then)
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i) {
        const QByteArray digits = QByteArray::number(i).rightJustified(3, '0');
        text += (escaped ? "\"\\u006b" : "\"k") + digits + "\":" + QByteArray::number(i) + ",";
    }
    return text + then + "}";
}

} // namespace

// Where the two readers must agree: QuorbMCP never calls a file damaged that the application reads,
// and never reads one the application keeps aside.
TEST(JsonScanner, AgreesWithTheApplicationOnWhatIsADocument)
{
    const struct
    {
        const char* label;
        QByteArray bytes;
        bool document;
    } cases[] = {
        {"empty object", "{}", true},
        {"whitespace around", " \t\r\n{}\n ", true},
        {"byte-order mark", "\xEF\xBB\xBF{}", true},
        {"NUL escape", R"({"a":"x\u0000y"})", true},
        {"every escape", R"({"a":"\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00"})", true},
        {"UTF-8 up to U+10FFFF", "{\"a\":\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"}", true},
        {"numbers", R"({"a":[0,-0,1.5,-2e3,1E+2,5e-324,1.7976931348623157e308]})", true},
        {"literals", R"({"a":[true,false,null]})", true},
        {"256 levels", nested(256), true},
        {"same key in sibling and nested objects", R"({"a":{"a":{"a":1}},"b":{"a":2}})", true},
        {"nothing", "", false},
        {"only whitespace", "  ", false},
        {"root is a list", "[]", false},
        {"root is a number", "5", false},
        {"257 levels", nested(257), false},
        {"raw NUL byte", QByteArray("{\"a\":\"x\0y\"}", 11), false},
        {"raw control character", "{\"a\":\"x\x1fy\"}", false},
        {"lone high surrogate", R"({"a":"\ud800"})", false},
        {"lone low surrogate", R"({"a":"\udc00"})", false},
        {"high surrogate then no low one", R"({"a":"\ud800\u0041"})", false},
        {"encoded surrogate", "{\"a\":\"\xED\xA0\x80\"}", false},
        {"overlong slash", "{\"a\":\"\xC0\xAF\"}", false},
        {"beyond U+10FFFF", "{\"a\":\"\xF4\x90\x80\x80\"}", false},
        {"cut UTF-8", "{\"a\":\"\xE2\x82\"}", false},
        {"bad escape", R"({"a":"\x"})", false},
        {"short \\u escape", R"({"a":"\u12"})", false},
        {"leading zero", R"({"a":01})", false},
        {"plus sign", R"({"a":+1})", false},
        {"bare point", R"({"a":.5})", false},
        {"point without digits", R"({"a":1.})", false},
        {"exponent without digits", R"({"a":1e})", false},
        {"minus alone", R"({"a":-})", false},
        {"NaN", R"({"a":NaN})", false},
        {"Infinity", R"({"a":Infinity})", false},
        {"trailing comma in a list", R"({"a":[1,]})", false},
        {"trailing comma in an object", R"({"a":1,})", false},
        {"missing comma", R"({"a":1 "b":2})", false},
        {"single quotes", "{'a':1}", false},
        {"unquoted key", "{a:1}", false},
        {"cut short", R"({"a":[1,2)", false},
        {"two roots", "{}{}", false},
        {"misspelt literal", R"({"a":tru})", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkDocument(c.bytes).ok(), c.document) << c.label;
        EXPECT_EQ(kv::DataFile::decode(c.bytes).ok(), c.document) << c.label << " (the application)";
    }
}

TEST(JsonScanner, RepeatedKeysAreFoundHoweverTheyAreWritten)
{
    const struct
    {
        const char* label;
        QByteArray bytes;
        bool document;
    } cases[] = {
        {"small object", R"({"a":1,"b":2,"a":3})", false},
        {"one escaped", R"({"key":1,"k\u0065y":2})", false},
        {"both escaped", R"({"\u006b":1,"\u006B":2})", false},
        {"escaped, not equal", R"({"\u006b":1,"K":2})", true},
        {"differ in case", R"({"Key":1,"key":2})", true},
        {"prefix of another", R"({"ab":1,"a":2,"abc":3})", true},
        {"deep inside a list", R"({"x":[[{"n":1,"m":2,"n":3}]]})", false},
        {"in a value no tool reads", R"({"futureFeature":{"v":1,"v":2}})", false},
        {"the 40th key repeats the 1st", objectWithKeys(39, R"("k0":0)"), false},
        {"the 40th key repeats the 38th, escaped", objectWithKeys(39, R"("k\u00337":0)"), false},
        {"40 different keys", objectWithKeys(39, R"("k39":0)"), true},
        // Keys in ascending order, as both programs write them, until one repeats.
        {"ascending, then the first again", R"({"a":1,"b":2,"c":3,"a":4})", false},
        {"ascending, then the last again", R"({"a":1,"b":2,"c":3,"c":4})", false},
        {"40 ascending, then the 3rd again", ascendingKeys(40, false, R"("k002":0)"), false},
        {"40 ascending escaped, then the 40th again", ascendingKeys(40, true, R"("k039":0)"), false},
        {"out of order once, then a key from before", R"({"a":1,"c":2,"b":3,"a":4})", false},
        {"40 ascending, one out of order, then a key from before", ascendingKeys(40, false, R"("j":0,"k017":0)"),
         false},
        {"40 ascending, then new keys in any order", ascendingKeys(40, true, R"("z":0,"j":1,"k040":2)"), true},
    };
    for (const auto& c : cases) {
        const Status status = checkDocument(c.bytes);
        EXPECT_EQ(status.ok(), c.document) << c.label;
        if (!c.document) {
            EXPECT_TRUE(status.error().startsWith(u"a key appears twice in one object at byte ")) << c.label;
        }
    }
}

TEST(JsonScanner, TypedReadsLeaveOtherKindsForTheCaller)
{
    JsonScanner scanner(QByteArrayView(R"({"s":"t\u00e9xt","n":-1.25e2,"b":true,"z":null,"o":{"k":[1,{}]}})"));
    ASSERT_TRUE(scanner.beginObject());
    std::string_view key;
    std::string_view text;
    double number = 0;
    bool flag = false;
    bool inPlace = true;

    ASSERT_TRUE(scanner.nextKey(key));
    EXPECT_EQ(key, "s");
    EXPECT_FALSE(scanner.readNumber(number));
    EXPECT_FALSE(scanner.beginArray());
    ASSERT_TRUE(scanner.readString(text, &inPlace));
    EXPECT_EQ(text, "t\xC3\xA9xt");
    EXPECT_FALSE(inPlace);

    ASSERT_TRUE(scanner.nextKey(key));
    EXPECT_EQ(key, "n");
    EXPECT_FALSE(scanner.readString(text));
    ASSERT_TRUE(scanner.readNumber(number));
    EXPECT_EQ(number, -125.0);

    ASSERT_TRUE(scanner.nextKey(key));
    EXPECT_FALSE(scanner.readNull());
    ASSERT_TRUE(scanner.readBool(flag));
    EXPECT_TRUE(flag);

    ASSERT_TRUE(scanner.nextKey(key));
    EXPECT_FALSE(scanner.readBool(flag));
    EXPECT_TRUE(scanner.readNull());

    ASSERT_TRUE(scanner.nextKey(key));
    EXPECT_EQ(key, "o");
    scanner.skipValue();
    EXPECT_FALSE(scanner.nextKey(key));
    EXPECT_TRUE(scanner.atEnd());
    EXPECT_FALSE(scanner.failed());
    EXPECT_EQ(scanner.errorText(), QString());
}

TEST(JsonScanner, AFaultStopsEverythingAfterIt)
{
    JsonScanner scanner(QByteArrayView(R"({"a":[1,2,}],"b":"c"})"));
    scanner.skipValue();
    EXPECT_TRUE(scanner.failed());
    EXPECT_EQ(scanner.errorText(), QStringLiteral("unexpected character at byte 10"));
    std::string_view key;
    EXPECT_FALSE(scanner.nextKey(key));
    EXPECT_EQ(scanner.peek(), JsonScanner::Kind::Invalid);
    EXPECT_FALSE(scanner.atEnd());
}
