// The scanner that reads plain workbook parts gives what QXmlStreamReader gives: the same cells,
// the same shared strings, the same reason to stop and the same words for a fault.
#include "core/imports/Xlsx.h"
#include "core/imports/XlsxParsers.h"

#include "Printers.h"

#include <gtest/gtest.h>

namespace {

using kv::ParseOptions;
using kv::ParseStop;
using kv::SharedStringsParser;
using kv::SheetParser;
using kv::XLSX::Rows;

// The default prolog is a UTF-8 declaration ending in CR LF, and the root carries a default
// namespace, an r prefix, an mc:Ignorable attribute and a dimension element before sheetData, so
// every case is read inside the surroundings a written sheet has. Passing another prolog, an empty
// one included, changes only what comes before the root.
QByteArray
scannerSheetXml(const QByteArray& rows,
                const QByteArray& prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n")
{
    return prolog +
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" mc:Ignorable=\"x14ac\">"
           "<dimension ref=\"A1:F3\"/><sheetData>" +
           rows + "</sheetData></worksheet>";
}

// Index 0 gives "Date" and index 1 "Café"; a t="s" cell whose index is past the end, such as 9 in
// shared_strings, comes out as an empty cell rather than a fault.
const QStringList kShared{QStringLiteral("Date"), QStringLiteral("Caf\u00e9"), QString(), QStringLiteral("x")};

// The rows a parse returns, kept with the stop record it fills through its out-parameter, so both
// readings can be compared field by field.
struct Read
{
    Rows rows;
    ParseStop stop;
};

// The stop is written through a pointer into the same Read, so one returned value carries both
// results of the call.
Read readSheet(const QByteArray& xml, ParseOptions options)
{
    Read read;
    read.rows = SheetParser::parse(xml, kShared, options, &read.stop);
    return read;
}

// The sheet as the scanner reads it, after checking QXmlStreamReader reads it the same way.
Read readBothWays(const QByteArray& xml, ParseOptions options = {}, const char* name = "")
{
    // Default options take the scanner; setting streamReaderOnly then sends the same bytes through
    // QXmlStreamReader as the reference reading.
    Read fast = readSheet(xml, options);
    options.streamReaderOnly = true;
    const Read reference = readSheet(xml, options);
    // Rows, stop reason and fault detail must all agree, each message tagged with the case name.
    // Only the scanner's reading is returned, so a caller's own expectations test the fast path.
    EXPECT_EQ(fast.rows, reference.rows) << name;
    EXPECT_EQ(fast.stop.reason, reference.stop.reason) << name;
    EXPECT_EQ(fast.stop.detail, reference.stop.detail) << name;
    return fast;
}

// The expected grids show the rules both readers keep: a cell's reference places it by column, so
// gaps become empty strings and rows are padded to the widest row; a later cell with the same
// reference replaces the earlier one (C1 is 3, then 4); a lowercase reference counts; cells
// without r fill from column A; XFE, one column past XFD, is dropped; numbers keep their written
// text ("1.5E-3"); a formula cell gives its cached value; a sheet whose only row is numbered 2
// yields a single row.
TEST(SheetScanner, CellsOfEveryKind)
{
    struct
    {
        // Label for failure messages, here and inside readBothWays.
        const char* name;
        QByteArray rows;
        // Outer list is rows in order, inner list the cell texts from column A.
        Rows expected;
    } cases[] = {
        {"inline_strings",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> Coffee </t></is></c>"
         "<c r=\"B1\" t=\"inlineStr\"><is><r><t>a</t></r><r><rPr><b/></rPr><t>b</t></r></is></c></row>",
         {{" Coffee ", "ab"}}},
        {"shared_strings",
         "<row><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>9</v></c></row>",
         {{"Caf\u00e9", ""}}},
        {"numbers_and_dates",
         "<row r=\"2\" spans=\"1:3\" x14ac:dyDescent=\"0.25\"><c r=\"A2\" s=\"1\"><v>45292</v></c>"
         "<c r=\"B2\"><v>-12.5</v></c><c r=\"C2\"><v>1.5E-3</v></c></row>",
         {{"45292", "-12.5", "1.5E-3"}}},
        {"booleans_errors_formulas",
         "<row><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"e\"><v>#DIV/0!</v></c>"
         "<c r=\"C1\" t=\"str\"><f>A1&amp;\"x\"</f><v>1x</v></c></row>",
         {{"1", "#DIV/0!", "1x"}}},
        {"empty_cells_and_rows",
         "<row r=\"1\"><c r=\"A1\"/><c r=\"C1\"><v>3</v></c></row><row r=\"2\"/><row r=\"3\"><c r=\"B3\" "
         "t=\"inlineStr\"><is><t/></is></c></row>",
         {{"", "", "3"}, {"", "", ""}}},
        {"out_of_order_refs",
         "<row><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>4</v></c></row>"
         "<row><c r=\"b2\"><v>2</v></c></row>",
         {{"1", "", "4"}, {"", "2", ""}}},
        {"no_refs", "<row><c><v>7</v></c></row>", {{"7"}}},
        {"beyond_xfd", "<row><c r=\"A1\"><v>1</v></c><c r=\"XFE1\"><v>2</v></c></row>", {{"1"}}},
        {"references_and_line_ends",
         "<row><c r=\"A1\" t=\"inlineStr\"><is><t>&lt;&gt;&amp;&apos;&quot;&#233;&#x1F600;&#xe9;</t></is></c>"
         "<c r=\"B1\" t=\"inlineStr\"><is><t>one\r\ntwo\rthree\n\tfour</t></is></c></row>",
         {{"<>&'\"\u00e9\U0001F600\u00e9", "one\ntwo\nthree\n\tfour"}}},
        {"utf8_of_every_length",
         "<row><c r=\"A1\" t=\"inlineStr\"><is><t>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xc2\x80</t></is></c></row>",
         {{"\u00e9\u20ac\U0001F600\u0080"}}},
        {"attribute_forms",
         "<row><c r='B1'\n\tt = \"s\"><v>0</v></c><c t='inlineStr' r=\"&#67;1\" ><is><t>c</t></is></c></row>",
         {{"", "Date", "c"}}},
        {"prefixed_elements_are_not_cells",
         "<row><x:c r=\"A1\"><x:v>1</x:v></x:c><c r=\"B1\"><v>2</v></c></row>",
         {{"", "2"}}},
        // A text made once is shared by the cells that repeat it; a cell that goes on with more
        // runs gets its own.
        {"repeated_texts",
         "<row><c r=\"A1\" t=\"inlineStr\"><is><t>ab</t></is></c><c r=\"B1\"><v>ab</v></c></row>"
         "<row><c r=\"A2\" t=\"inlineStr\"><is><r><t>ab</t></r><r><t>c</t></r></is></c><c r=\"B2\" "
         "t=\"inlineStr\"><is><t>ab</t></is></c></row>",
         {{"ab", "ab"}, {"abc", "ab"}}},
        {"value_inside_text", "<row><c r=\"A1\" t=\"str\"><t>a<v>b</v>c</t></c></row>", {{"b"}}},
        // U+FEFF inside a part is a character of the text, also at a text's start: a value that
        // starts with one is no shared-string index but a damaged cell.
        {"byte_order_mark_in_text",
         "<row><c r=\"A1\" t=\"inlineStr\"><is><t>\xef\xbb\xbfShop</t></is></c><c r=\"B1\" t=\"s\">"
         "<v>\xef\xbb\xbf"
         "0</v></c><c r=\"C1\"><v>\xef\xbb\xbf</v></c></row>",
         {{QChar(0xFEFF) + QStringLiteral("Shop"), QString(), QString(QChar(0xFEFF))}}},
    };
    // Each case is checked twice: readBothWays makes the two readers agree, and this expectation
    // pins what they agree on.
    for (const auto& c : cases)
        EXPECT_EQ(readBothWays(scannerSheetXml(c.rows), {}, c.name).rows, c.expected) << c.name;
}

// Each prolog wraps the same single cell, so any prolog the scanner handled differently would show
// as a row other than "1" or as a disagreement with QXmlStreamReader.
TEST(SheetScanner, PrologsAndDocumentsItReads)
{
    const QByteArray row = "<row><c r=\"A1\"><v>1</v></c></row>";
    const QByteArray prologs[] = {
        "",
        "\xef\xbb\xbf",
        "<?xml version=\"1.0\"?>",
        "<?xml version='1.0' encoding='utf-8'?>\n\n",
        "\xef\xbb\xbf<?xml version=\"1.0\" standalone=\"no\" ?>",
    };
    // Whitespace with CR LF after the root is added to every case to show that trailing blanks end
    // the part normally.
    for (const QByteArray& prolog : prologs)
        EXPECT_EQ(readBothWays(scannerSheetXml(row, prolog) + " \r\n").rows, (Rows{{"1"}})) << prolog.toStdString();
}

// Whatever the scanner does not read goes to QXmlStreamReader, which reads it or names the fault.
TEST(SheetScanner, EverythingElseEndsAsQXmlStreamReaderEndsIt)
{
    const QByteArray good = "<row><c r=\"A1\"><v>1</v></c></row>";
    // Each input holds something the scanner hands over (a comment, CDATA, a processing
    // instruction, a DOCTYPE, another declared encoding) or breaks XML rules: an unclosed v, a
    // repeated attribute, attributes with no space between, an undefined entity, a reference to
    // character 0, a literal ]]>, a control character, a name with two colons, a part cut short by
    // chopped(10), content after the root, whitespace before the declaration, version 1.1,
    // declaration attributes out of order, empty input and 300 '<'.
    const QByteArray cases[] = {
        scannerSheetXml("<!-- a comment -->" + good),
        scannerSheetXml("<row><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<b>]]></t></is></c></row>"),
        scannerSheetXml("<?pi data?>" + good),
        scannerSheetXml(good, "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e \"x\">]>"),
        scannerSheetXml("<row><c r=\"A1\" t=\"inlineStr\"><is><t>Caf\xe9</t></is></c></row>",
                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
        scannerSheetXml(good + "<row><c r=\"A2\" t=\"inlineStr\"><is><t>Caf\xe9</t></is></c></row>"),
        scannerSheetXml(good + "<row><c r=\"A2\" t=\"inlineStr\"><is><t>\xed\xa0\x80</t></is></c></row>"),
        scannerSheetXml(good + "<row><c r=\"A2\" t=\"inlineStr\"><is><t>\xef\xbf\xbe</t></is></c></row>"),
        scannerSheetXml(good + "<row><c r=\"A2\"><v>1</c></row>"),
        scannerSheetXml(good + "<row><c r=\"A2\" r=\"B2\"><v>1</v></c></row>"),
        scannerSheetXml(good + "<row><c r=\"A2\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row>"),
        scannerSheetXml(good + "<row><c r=\"A2\" t=\"inlineStr\"><is><t>&#0;</t></is></c></row>"),
        scannerSheetXml(good + "<row><c r=\"A2\" t=\"inlineStr\"><is><t>a]]>b</t></is></c></row>"),
        scannerSheetXml(good + "<row><c r=\"A2\" t=\"inlineStr\"><is><t>a\x01</t></is></c></row>"),
        scannerSheetXml(good + "<row><c r=\"A<2\"><v>1</v></c></row>"),
        scannerSheetXml(good + "<row><c r=\"A2\"t=\"s\"><v>1</v></c></row>"),
        scannerSheetXml(good + "<row><c:x:y r=\"A2\"><v>1</v></c:x:y></row>"),
        scannerSheetXml(good + "<row><caf\xc3\xa9/></row>"),
        scannerSheetXml(good + "<row><c r=\"A2\"><v>2</v></c></row>").chopped(10),
        scannerSheetXml(good) + "<worksheet/>",
        scannerSheetXml(good) + "text",
        "  " + scannerSheetXml(good),
        scannerSheetXml(good, "<?xml version=\"1.1\"?>"),
        scannerSheetXml(good, "<?xml encoding=\"UTF-8\" version=\"1.0\"?>"),
        QByteArray(),
        QByteArray("<"),
        QByteArray(300, '<'),
    };
    // Nothing is expected beyond agreement; the last 60 bytes of each input label its failures.
    for (const QByteArray& xml : cases)
        readBothWays(xml, {}, xml.right(60).constData());
}

// Every row has a shared-string cell in A (index 1, "Café") and its row number in F, so each of
// the 200 rows spans six columns and the grid holds 200 × 6 = 1200 cells: a bound of 1200 fits and
// 1199 stops. The texts come to 4 × 200 = 800 characters plus 9 + 180 + 303 = 492 digits, 1292 in
// all, which fits under 2000 and passes 1000. A single cell at XFD, with only 401 cells written,
// is enough to pass 1200. When a bound is hit and the part later holds a fault, the reason given
// is Malformed.
TEST(SheetScanner, BoundsStopItAsTheyStopQXmlStreamReader)
{
    QByteArray many;
    for (int r = 1; r <= 200; ++r)
        many += "<row><c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>1</v></c><c r=\"F" + QByteArray::number(r) +
                "\"><v>" + QByteArray::number(r) + "</v></c></row>";
    struct
    {
        const char* name;
        QByteArray xml;
        qint64 maxCells;
        qint64 maxTextChars;
        // The reason both readers must report; -1 is passed for the bound a case does not test.
        ParseStop::Reason reason;
    } cases[] = {
        {"fits", scannerSheetXml(many), 1200, 2000, ParseStop::Reason::None},
        {"too_many_cells", scannerSheetXml(many), 1199, -1, ParseStop::Reason::TooManyCells},
        {"one_stray_wide_cell", scannerSheetXml("<c r=\"XFD1\"><v>1</v></c>" + many), 1200, -1,
         ParseStop::Reason::TooManyCells},
        {"too_much_text", scannerSheetXml(many), -1, 1000, ParseStop::Reason::TooMuchText},
        // QXmlStreamReader refuses a part whose encoding is faulty anywhere, before its first
        // element; a read the text bound stops early ends the same way.
        {"too_much_text_then_bad_encoding",
         scannerSheetXml(many + "<row><c t=\"inlineStr\"><is><t>\xff</t></is></c></row>"), -1, 1000,
         ParseStop::Reason::Malformed},
        {"too_many_cells_then_fault", scannerSheetXml(many + "<row>"), 100, -1, ParseStop::Reason::Malformed},
    };
    for (const auto& c : cases) {
        ParseOptions options;
        options.maxCells = c.maxCells;
        options.maxTextChars = c.maxTextChars;
        const Read read = readBothWays(c.xml, options, c.name);
        EXPECT_EQ(read.stop.reason, c.reason) << c.name;
        if (c.reason == ParseStop::Reason::None) {
            // With nothing stopping the read, all 200 rows come back.
            EXPECT_EQ(read.rows.size(), 200) << c.name;
        }
    }
}

// Each input is parsed once by the scanner and once through QXmlStreamReader, and the string
// lists, stop reasons and details must match, as readBothWays checks for sheets.
TEST(SharedStringsScanner, ReadsAsQXmlStreamReaderReads)
{
    const QByteArray cases[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst "
        "xmlns=\"http://schemas.openxmlformats.org/"
        "spreadsheetml/2006/main\" count=\"4\" uniqueCount=\"4\"><si><t>Date</t></si><si><r><rPr><b/></rPr><t>Caf"
        "</t></r><r><t xml:space=\"preserve\">\xc3\xa9 &amp; bar</t></r></si><si><t/></si><si><t>x</t><rPh sb=\"0\" "
        "eb=\"1\"><t>y</t></rPh></si><si/></sst>",
        "<sst><si><t>ab</t></si><si><r><t>ab</t></r><r><t>c</t></r></si><si><t>ab</t></si></sst>",
        "<sst><si><t>a</t></si><!-- note --><si><t>b</t></si></sst>",
        "<sst><si><t>a</t></si><si><t>Caf\xe9</t></si></sst>",
        "<sst><si><t>a</t></si><si><t>b</t></si>",
        "<sst><si><t>a&#1;</t></si></sst>",
    };
    for (const QByteArray& xml : cases) {
        ParseOptions options;
        ParseStop fastStop;
        const QStringList fast = SharedStringsParser::parse(xml, options, &fastStop);
        options.streamReaderOnly = true;
        ParseStop referenceStop;
        EXPECT_EQ(fast, SharedStringsParser::parse(xml, options, &referenceStop)) << xml.toStdString();
        EXPECT_EQ(fastStop.reason, referenceStop.reason) << xml.toStdString();
        EXPECT_EQ(fastStop.detail, referenceStop.detail) << xml.toStdString();
    }
    // Runs of one item are joined ("Caf" + "é & bar"), the text inside rPh is appended too ("x" +
    // "y"), and both <t/> and a bare <si/> give empty strings, so five items give five entries.
    EXPECT_EQ(SharedStringsParser::parse(cases[0]), (QStringList{"Date", "Caf\u00e9 & bar", "", "xy", ""}));
    // Repeated texts come back as separate entries in order, whether plain or split into runs.
    EXPECT_EQ(SharedStringsParser::parse(cases[1]), (QStringList{"ab", "abc", "ab"}));
}

} // namespace
