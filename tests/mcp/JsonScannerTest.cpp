/*
 * Tests the byte-level JSON scanner in checking mode, in layout mode and as a hand-driven reader.
 * The agreement test gives each case to both checkDocument and kv::DataFile::decode and expects
 * the same verdict from each. The repeated-key test requires a duplicate-key error however the
 * keys are spelt or ordered. The layout test starts from a file made by kv::DataFile::encode and
 * alters it one detail at a time. It compares scannedInLayout with whether layoutDocument gives
 * back the same bytes. The last two tests call beginObject, nextKey and the typed reads by hand,
 * and show that a fault makes every later call fail.
 */
#include "JsonScanner.h"
#include "DataFile.h"
#include "JsonLayout.h"
#include "McpTestSupport.h"

#include "core/model/DataFile.h"

#include <cstring>
#include <string>

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

// Builds a root object whose member "a" holds depth - 1 nested lists, so the document is depth
// levels deep counting the root: nested(3) gives {"a":[[]]}. The callers pass 256 and 257, on
// either side of the limit the cases expect.
QByteArray nested(int depth)
{
    return "{\"a\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

// Builds count members "k0":0, "k1":1, … and appends `last` as raw text before the closing brace.
// Each generated member ends with a comma, so `last` must be one whole member or the object gets a
// trailing comma. With count 39, `last` is the 40th key.
QByteArray objectWithKeys(int count, const QByteArray& last)
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i) {
        // Keys are unpadded decimals, so "k10" sorts before "k9" in byte order; unlike
        // ascendingKeys, these keys are not ascending.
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
        // Padding to three digits makes byte order follow numeric order below 1000: "k009" comes
        // before "k010".
        const QByteArray digits = QByteArray::number(i).rightJustified(3, '0');
        // The escaped spelling must name the same key as the plain one, since the case that
        // repeats "k039" unescaped after escaped keys expects a duplicate.
        text += (escaped ? "\"\\u006b" : "\"k") + digits + "\":" + QByteArray::number(i) + ",";
    }
    return text + then + "}";
}

// Whether the scanner finds every byte in the layout both programs write; false for no document.
bool scannedInLayout(QByteArrayView bytes)
{
    // Check mode makes the scanner also judge every byte against the layout; skipValue reads the
    // whole root value.
    JsonScanner scanner(bytes, JsonScanner::Layout::Check);
    scanner.skipValue();
    // atEnd is false after trailing bytes and after any fault, as the fault test shows, so
    // inLayout only counts for a document that was read to its end.
    return scanner.atEnd() && scanner.inLayout();
}

// What QuorbMCP's writer makes of the document the bytes hold.
QByteArray rewritten(const QByteArray& bytes)
{
    // A document Qt cannot parse gives an empty object here, so the rewrite is then that of "{}".
    return layoutDocument(QJsonDocument::fromJson(bytes).object());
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
        // Whether both readers must accept these bytes as a document.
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
    // Each case must get the same verdict from both readers. So a case passes only when
    // checkDocument and the application agree with each other and with the table. For example, 256
    // levels is accepted and 257 is refused by both.
    for (const auto& c : cases) {
        EXPECT_EQ(checkDocument(c.bytes).ok(), c.document) << c.label;
        EXPECT_EQ(kv::DataFile::decode(c.bytes).ok(), c.document) << c.label << " (the application)";
    }
}

// Keys are compared after escapes are resolved and with case kept, and a key is never matched
// against a prefix of itself. Duplicates are sought in small and 40-member objects, in ascending
// and unordered ones, and in values no tool reads.
TEST(JsonScanner, RepeatedKeysAreFoundHoweverTheyAreWritten)
{
    const struct
    {
        const char* label;
        QByteArray bytes;
        // Whether the bytes are a sound document; every false case holds a repeated key.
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
    // A refused case must fail because of the repeated key and not some other fault, so the error
    // text must begin with that message; the byte offset after it is not checked here.
    for (const auto& c : cases) {
        const Status status = checkDocument(c.bytes);
        EXPECT_EQ(status.ok(), c.document) << c.label;
        if (!c.document) {
            EXPECT_TRUE(status.error().startsWith(u"a key appears twice in one object at byte ")) << c.label;
        }
    }
}

// A document both programs wrote is in the layout; a byte that either would write otherwise is not.
// Where the scanner says a document is in the layout, QuorbMCP's writer gives back the same bytes:
// that is what lets a write put its change into them. Some numbers the writer keeps as they are
// count as another layout all the same (a whole rewrite is always right).
TEST(JsonScanner, TellsWhetherEveryByteIsInTheLayoutBothProgramsWrite)
{
    // The document holds strings needing escapes (quote, backslash, tab, a control byte, DEL) and
    // characters outside ASCII. It also holds subcategory keys whose UTF-8 order differs from
    // their UTF-16 order, large and tiny numbers, and 4000-character notes. Together these make
    // the encoded file use much of the writer's layout.
    kv::AppData doc;
    doc.settings.baseCurrency = QStringLiteral("EUR");
    doc.settings.userName = QString::fromUtf8("Zo\xC3\xAB \"Q\" \\ tab\there \xF0\x9F\x98\x80 \x01 end\x7f");
    // Keys in the order of their UTF-8 bytes: capitals before small letters, U+FFFF before U+10000
    // (which UTF-16, writing it as a pair of surrogates, would put first).
    doc.settings.subcategories = {{QStringLiteral("\U00010000"), {QStringLiteral("a")}},
                                  {QStringLiteral("\uFFFF"), {}},
                                  {QStringLiteral("Zed"), {QStringLiteral("z")}},
                                  {QStringLiteral("alpha"), {QStringLiteral("line\nbreak")}}};
    doc.fxRates.insert(QStringLiteral("JPY"), 0.0061);
    doc.fxRates.insert(QStringLiteral("XAU"), 100000);
    for (int i = 0; i < 3; ++i) {
        kv::Transaction tx;
        tx.payee = QStringLiteral("Shop %1").arg(i);
        tx.amount = i == 0 ? 123456789.12 : 0.0001 * (i + 1);
        tx.note = QString(4000, u'n');
        tx.tags = {QStringLiteral("\"quoted\"")};
        doc.transactions.append(tx);
    }
    // The reference file: every variant below is made from these bytes.
    const QByteArray application = kv::DataFile::encode(doc).value();
    // Replaces only the first place `from` occurs. EXPECT_GE catches a pattern the file lacks, so
    // each variant really differs from the application's file.
    const auto replaced = [&application](const char* from, const char* to) {
        QByteArray bytes = application;
        const qsizetype at = bytes.indexOf(from);
        EXPECT_GE(at, 0) << from;
        return bytes.replace(at, qsizetype(std::strlen(from)), to);
    };
    // Qt's compact and indented writings hold the same data in other layouts.
    const QByteArray compact = QJsonDocument::fromJson(application).toJson(QJsonDocument::Compact);
    const QByteArray qtIndented = QJsonDocument::fromJson(application).toJson(QJsonDocument::Indented);
    QByteArray crlf = application;
    // Every line break becomes CR LF; the data stays the same.
    crlf.replace("\n", "\r\n");

    const struct
    {
        const char* label;
        QByteArray bytes;
        bool inLayout;
        bool rewrittenTheSame; // layoutDocument gives back these bytes
    } cases[] = {
        {"the application's file", application, true, true},
        {"QuorbMCP's writing of it", rewritten(application), true, true},
        {"an empty document", "{}", true, true},
        {"an empty list and object", "{\n  \"a\" : [],\n  \"b\" : {}\n}", true, true},
        {"compact", compact, false, false},
        {"Qt's indented layout", qtIndented, false, false},
        {"a line break at the end", application + "\n", false, false},
        {"a byte-order mark", "\xEF\xBB\xBF" + application, false, false},
        {"a space before the root", " " + application, false, false},
        {"CR LF line breaks", crlf, false, false},
        {"one more space of indent", replaced("\n    {", "\n     {"), false, false},
        {"a tab at a colon", replaced("\" : ", "\"\t: "), false, false},
        {"no space before a colon", replaced("\" : ", "\": "), false, false},
        {"an empty list opened", "{\n  \"a\" : [\n  ]\n}", false, false},
        {"an empty root opened", "{\n}", false, false},
        {"keys out of order", "{\n  \"b\" : 1,\n  \"a\" : 2\n}", false, false},
        {"U+FFFF before U+10000", "{\n  \"\xEF\xBF\xBF\" : 1,\n  \"\xF0\x90\x80\x80\" : 2\n}", true, true},
        {"U+10000 before U+FFFF", "{\n  \"\xF0\x90\x80\x80\" : 1,\n  \"\xEF\xBF\xBF\" : 2\n}", false, false},
        {"1e+05 as the writer writes it", "{\n  \"a\" : 1e+05\n}", true, true},
        {"100000 written out", "{\n  \"a\" : 100000\n}", false, false},
        {"1.0", "{\n  \"a\" : 1.0\n}", false, false},
        {"1.5E2", "{\n  \"a\" : 1.5E2\n}", false, false},
        {"-0", "{\n  \"a\" : -0\n}", false, false},
        {"a subnormal", "{\n  \"a\" : 2.5e-310\n}", true, true},
        {"a whole number past 2^53", "{\n  \"a\" : 9007199254740993\n}", false, true},
        {"an escaped letter", replaced("Shop 1", "Sh\\u006fp 1"), false, false},
        {"an escaped slash", "{\n  \"a\" : \"a\\/b\"\n}", false, false},
        {"a control character in small hex", "{\n  \"a\" : \"\\u001f\"\n}", true, true},
        {"a control character in capital hex", "{\n  \"a\" : \"\\u001F\"\n}", false, false},
        {"a line break escaped in hex", "{\n  \"a\" : \"\\u000a\"\n}", false, false},
        {"an escaped pair of surrogates", "{\n  \"a\" : \"\\ud83d\\ude00\"\n}", false, false},
        {"an escaped key", "{\n  \"\\u0061\" : 1\n}", false, false},
    };
    // Every case must first be a sound document, so inLayout judges layout alone. The round trip
    // through layoutDocument is then checked too. The number past 2^53 shows the two can differ:
    // the scanner says it is not in the layout, yet the rewrite gives back the same bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(checkDocument(c.bytes).ok());
        EXPECT_EQ(scannedInLayout(c.bytes), c.inLayout);
        EXPECT_EQ(rewritten(c.bytes) == c.bytes, c.rewrittenTheSame);
    }
    // A damaged document is in no layout.
    EXPECT_FALSE(scannedInLayout("{\n  \"a\" : 1,\n  \"a\" : 2\n}"));
    EXPECT_FALSE(scannedInLayout(application.left(application.size() - 1)));
}

// A typed read of the wrong kind returns false and leaves the value in place, so the caller can
// try another read on the same value.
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
    // The escape makes the decoded text differ from the input bytes, and inPlace reports false for
    // it.
    ASSERT_TRUE(scanner.readString(text, &inPlace));
    EXPECT_EQ(text, "t\xC3\xA9xt");
    EXPECT_FALSE(inPlace);

    ASSERT_TRUE(scanner.nextKey(key));
    EXPECT_EQ(key, "n");
    EXPECT_FALSE(scanner.readString(text));
    // -1.25e2 is exactly -125, so an exact comparison holds.
    ASSERT_TRUE(scanner.readNumber(number));
    EXPECT_EQ(number, -125.0);

    // The key is read but not checked; the value must be the Boolean.
    ASSERT_TRUE(scanner.nextKey(key));
    EXPECT_FALSE(scanner.readNull());
    ASSERT_TRUE(scanner.readBool(flag));
    EXPECT_TRUE(flag);

    ASSERT_TRUE(scanner.nextKey(key));
    EXPECT_FALSE(scanner.readBool(flag));
    EXPECT_TRUE(scanner.readNull());

    ASSERT_TRUE(scanner.nextKey(key));
    EXPECT_EQ(key, "o");
    // skipValue passes over the whole nested object, including its list and the empty object
    // inside it.
    scanner.skipValue();
    // With no member left, nextKey meets the closing brace and returns false. The scanner is then
    // at the end with no fault and an empty errorText.
    EXPECT_FALSE(scanner.nextKey(key));
    EXPECT_TRUE(scanner.atEnd());
    EXPECT_FALSE(scanner.failed());
    EXPECT_EQ(scanner.errorText(), QString());
}

TEST(JsonScanner, AFaultStopsEverythingAfterIt)
{
    // Offsets count from 0 and point at the offending byte. Here '{' is 0, '[' is 5 and the comma
    // after 2 is 9, so the '}' that wrongly closes the list is byte 10.
    JsonScanner scanner(QByteArrayView(R"({"a":[1,2,}],"b":"c"})"));
    scanner.skipValue();
    EXPECT_TRUE(scanner.failed());
    EXPECT_EQ(scanner.errorText(), QStringLiteral("unexpected character at byte 10"));
    std::string_view key;
    // After the fault every read fails and peek reports Invalid.
    EXPECT_FALSE(scanner.nextKey(key));
    EXPECT_EQ(scanner.peek(), JsonScanner::Kind::Invalid);
    // atEnd stays false, so a caller that checks only atEnd cannot take a failed scan for a
    // finished one.
    EXPECT_FALSE(scanner.atEnd());
}
