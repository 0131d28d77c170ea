/*
 * Checks the CSV text helpers against tables: `parse` turns text into rows of fields, `row` writes
 * one line from fields, and `decodeQuotedPrintable` resolves quoted-printable escapes. The parse
 * table runs as a parameterised suite named per case, so a failure names its input. The round-trip
 * test feeds `row` output back through `parse` to check the two agree.
 */
#include "core/imports/Csv.h"

#include "Printers.h"

#include <gtest/gtest.h>

namespace {

using kv::CSV::Rows;

// One parse input with the rows it must yield. `name` becomes the test-name suffix through the
// generator at the end of the instantiation, so each name must be unique and made of letters,
// digits and underscores.
struct ParseCase
{
    const char* name;
    const char* text;
    Rows expected;
};

class CsvParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(CsvParse, Rows)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(kv::CSV::parse(QString::fromUtf8(c.text)), c.expected) << c.name;
}

// A lone CR outside quotes is dropped, so "a\rb" reads as "ab", while CR LF inside quotes is kept.
// Rows of only commas or whitespace, an ideographic space included, vanish, yet "a," keeps its
// empty second field. An unclosed quote runs to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvParse,
    ::testing::Values(
        ParseCase{"lf", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        ParseCase{"lf_trailing", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        ParseCase{"crlf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        ParseCase{"lone_cr_dropped", "a\rb,c", {{"ab", "c"}}}, ParseCase{"quoted_comma", "\"a,b\",c", {{"a,b", "c"}}},
        ParseCase{"doubled_quote", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
        ParseCase{"quoted_lf", "\"line1\nline2\",x\ny", {{"line1\nline2", "x"}, {"y"}}},
        ParseCase{"quoted_crlf_kept", "\"a\r\nb\"", {{"a\r\nb"}}},
        ParseCase{"quotes_mid_field", "ab\"c,d\"e", {{"abc,de"}}}, ParseCase{"only_comma_blank", ",\nx", {{"x"}}},
        ParseCase{"spaces_tabs_blank", " \t \u3000\nx", {{"x"}}}, ParseCase{"spaces_kept", "  a  ,b", {{"  a  ", "b"}}},
        ParseCase{"empty", "", {}}, ParseCase{"only_line_ends", "\n\r\n\n", {}},
        ParseCase{"trailing_comma", "a,\nb,c", {{"a", ""}, {"b", "c"}}},
        ParseCase{"ragged", "a\nb,c,d\n", {{"a"}, {"b", "c", "d"}}},
        ParseCase{"unclosed_quote", "a,\"b\nc,d", {{"a", "b\nc,d"}}}, ParseCase{"quote_at_end", "a,\"", {{"a", ""}}},
        ParseCase{"non_ascii", "caf\u00e9,\U0001F4B0", {{"caf\u00e9", "\U0001F4B0"}}},
        ParseCase{"blank_quoted_row", "\"  \"\nx", {{"x"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A field is quoted when it holds a comma, a quote or a line feed. A lone CR, a leading space and
// a leading equals sign go out bare, and no fields give an empty line.
TEST(CsvRow, QuotesOnlyWhatNeedsIt)
{
    struct
    {
        QStringList fields;
        QString line;
    } cases[] = {
        {{"a", "b"}, "a,b"},        {{"a,b"}, "\"a,b\""}, {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"x\ny"}, "\"x\ny\""},     {{"x\ry"}, "x\ry"},   {{" lead"}, " lead"},
        {{"=SUM(A1)"}, "=SUM(A1)"}, {{"", ""}, ","},      {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::CSV::row(c.fields), c.line);
}

TEST(CsvRow, RoundTripsThroughParse)
{
    const QStringList fields{"plain", "with,comma", "with \"quote\"", "multi\nline", " lead", ""};
    const QString text = kv::CSV::row(fields) + "\n" + kv::CSV::row({"x"});
    EXPECT_EQ(kv::CSV::parse(text), (Rows{fields, {"x"}}));
}

TEST(QuotedPrintable, Table)
{
    struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"caf=C3=A9", "caf\u00e9"},
        {"caf=c3=a9", "caf\u00e9"},
        {"soft=\nbreak", "softbreak"},
        {"soft=\r\nbreak", "softbreak"},
        {"cr=\ralone", "cr=\ralone"},
        {"a=3Db", "a=b"},
        {"=ZZ stays", "=ZZ stays"},
        {"tail=4", "tail=4"},
        {"tail=", "tail="},
        {"under_score", "under_score"},
        {"already \u00e9", "already \u00e9"},
        {"=E9", "\uFFFD"},
        {"=3D=\n=41", "=A"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::CSV::decodeQuotedPrintable(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
