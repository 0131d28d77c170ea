/*
 * Checks the workbook writer from its small helpers up to whole files on disk: column names,
 * number text, text escaping, the exact bytes of every package part, and the results of writing
 * and failing to write. The package tests build the zip in memory with package() and pull single
 * parts back out through entry(), so each part is compared byte for byte. The file tests go
 * through write() and read back with readFirstSheet(), so writer and reader are checked against
 * each other. Error cases look at the returned error's code, domain and message, and at what is
 * left in the destination folder.
 */
#include "core/imports/Xlsx.h"
#include "core/imports/ZipReader.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

using kv::XLSX::Cell;
using kv::XLSX::Sheet;

// Failures are recorded as non-fatal expectations, so a missing part still returns whatever data
// the failed read carries and the caller's comparison fails as well.
QByteArray entry(const QByteArray& package, const char* name)
{
    kv::ZipReader zip(1 << 26, 1 << 27);
    EXPECT_TRUE(zip.openData(package));
    const auto e = zip.read(name);
    EXPECT_EQ(e.status, kv::ZipReader::Status::Ok) << name;
    return e.data;
}

// Names are zero-based and run like base 26 with no zero digit: 25 is Z and 26 rolls over to AA.
// For XFD, X=24, F=6, D=4 give 24·676 + 6·26 + 4 = 16384 columns, so index 16383 is the last.
TEST(ColumnName, Table)
{
    const std::pair<int, const char*> cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},   {27, "AB"},    {51, "AZ"},
                                                 {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [index, name] : cases)
        EXPECT_EQ(kv::XLSX::columnName(index), name) << index;
}

// Whole values keep ".0"; other values use the fewest digits that read back. Exponent form starts
// at 1e17 and at 1e-5, with a sign and at least two exponent digits ("1e+20", "1e-07"), while
// 123456789012.0 and 0.0001 stay plain.
TEST(NumberText, ShortestRoundTrip)
{
    const std::pair<double, const char*> cases[] = {
        {12, "12.0"},
        {100, "100.0"},
        {0.1, "0.1"},
        {1234.56, "1234.56"},
        {12.5, "12.5"},
        {-3, "-3.0"},
        {0, "0.0"},
        {1e20, "1e+20"},
        {1e-7, "1e-07"},
        {123456789012.0, "123456789012.0"},
        {100000, "100000.0"},
        {1e6, "1000000.0"},
        {2500000.5, "2500000.5"},
        {0.0001, "0.0001"},
        {-1e5, "-100000.0"},
        {1e17, "1e+17"},
        {0.00001, "1e-05"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(kv::XLSX::numberText(value), text) << value;
    for (double v :
         {0.1 + 0.2, 1.0 / 3.0, 6.02214076e23, 5e-324, 0x1p54, 0.00012345678901234567, -1.7976931348623157e308})
        EXPECT_EQ(kv::XLSX::numberText(v).toDouble(), v);
}

// Markup characters become entities, though the apostrophe is kept; text that already looks like
// an entity is escaped again; spaces, LF and tab are kept; control characters, NUL, U+FFFE and a
// lone surrogate are dropped while a full surrogate pair stays. CR is written as &#13;, since an
// XML reader turns a literal CR into LF.
TEST(Escape, MarkupAndForbiddenCharacters)
{
    EXPECT_EQ(kv::XLSX::escape("a & b < c > d \" e ' f"), "a &amp; b &lt; c &gt; d &quot; e ' f");
    EXPECT_EQ(kv::XLSX::escape("&amp;"), "&amp;amp;");
    EXPECT_EQ(kv::XLSX::escape("  lead\nline\ttab"), "  lead\nline\ttab");
    EXPECT_EQ(kv::XLSX::escape(QString::fromUtf8("bell\x07 nul") + QChar(0) + QChar(0xFFFE) + "x"), "bell nulx");
    EXPECT_EQ(kv::XLSX::escape("cr\r"), "cr&#13;");
    EXPECT_EQ(kv::XLSX::escape(QString::fromUtf8("\U0001F4B0") + QChar(0xD800) + "!"),
              QString::fromUtf8("\U0001F4B0!"));
}

// Every part but the workbook relationships starts with this declaration and a newline.
const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Four sheets make the sheetId, rId and sheetN numbering run 1 to 4. The name "A & B" is escaped
// in workbook.xml, the empty third row is still written as <row r="3"></row>, and a sheet with no
// rows gets an empty sheetData.
TEST(WritePackage, PartsAreExact)
{
    QList<Sheet> sheets;
    for (const char* name : {"A & B", "Two", "Three", "Four"})
        sheets.append(Sheet{QString::fromUtf8(name), {}});
    sheets[0].rows = {{Cell::text("Date"), Cell::text("Amount")}, {Cell::text("x<y"), Cell::number(12.5)}, {}};
    const auto pkg = kv::XLSX::package(sheets);
    ASSERT_TRUE(pkg.ok());

    EXPECT_EQ(
        entry(pkg.value(), "[Content_Types].xml"),
        QByteArray(kDecl) +
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>\n"
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet2.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet3.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
            "<Override PartName=\"/xl/worksheets/sheet4.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>\n"
            "</Types>");
    EXPECT_EQ(entry(pkg.value(), "_rels/.rels"),
              QByteArray(kDecl) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
                  "<Relationship Id=\"rId1\" "
                  "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                  "Target=\"xl/workbook.xml\"/>\n"
                  "</Relationships>");
    EXPECT_EQ(entry(pkg.value(), "xl/workbook.xml"),
              QByteArray(kDecl) +
                  "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\n"
                  "<sheets><sheet name=\"A &amp; B\" sheetId=\"1\" r:id=\"rId1\"/>"
                  "<sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>"
                  "<sheet name=\"Four\" sheetId=\"4\" r:id=\"rId4\"/></sheets>\n"
                  "</workbook>");
    // The relationships are joined with no newlines, unlike the other parts, so the expected text
    // is built the same way.
    QByteArray rels =
        QByteArray(kDecl) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 1; i <= 4; ++i) {
        const QByteArray n = QByteArray::number(i);
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" +
                n + ".xml\"/>";
    }
    rels += "</Relationships>";
    EXPECT_EQ(entry(pkg.value(), "xl/_rels/workbook.xml.rels"), rels);
    EXPECT_EQ(entry(pkg.value(), "xl/worksheets/sheet1.xml"),
              QByteArray(kDecl) +
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                  "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Date</t></is></c>"
                  "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Amount</t></is></c></row>"
                  "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">x&lt;y</t></is></c>"
                  "<c r=\"B2\"><v>12.5</v></c></row>"
                  "<row r=\"3\"></row>"
                  "</sheetData></worksheet>");
    EXPECT_EQ(entry(pkg.value(), "xl/worksheets/sheet4.xml"),
              QByteArray(kDecl) + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                  "<sheetData></sheetData></worksheet>");
}

// 28 cells reach AB, past the Z-to-AA rollover. The infinite and NaN cells are left out entirely,
// so D1 and E1 are absent, while an empty text cell is still written in full.
TEST(WritePackage, WideRowsAndNonFiniteNumbers)
{
    QList<Cell> wide;
    for (int i = 0; i < 28; ++i)
        wide.append(Cell::number(i));
    wide[3] = Cell::number(std::numeric_limits<double>::infinity());
    wide[4] = Cell::number(std::nan(""));
    const auto pkg = kv::XLSX::package({Sheet{"S", {wide, {Cell::text("")}}}});
    ASSERT_TRUE(pkg.ok());
    const QByteArray sheet = entry(pkg.value(), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<c r=\"Z1\"><v>25.0</v></c><c r=\"AA1\"><v>26.0</v></c><c r=\"AB1\"><v>27.0</v></c>"));
    EXPECT_FALSE(sheet.contains("r=\"D1\""));
    EXPECT_FALSE(sheet.contains("r=\"E1\""));
    EXPECT_FALSE(sheet.contains("inf"));
    EXPECT_FALSE(sheet.contains("nan"));
    EXPECT_TRUE(sheet.contains("<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"></t></is></c>"));
}

// CR LF inside the text comes back unchanged because escape writes CR as &#13;. Numbers come back
// as numberText wrote them ("12.0", "-1e-09"), the short last row is padded to the header's three
// columns, and only the first sheet is read.
TEST(WritePackage, RoundTripThroughOurReader)
{
    const QString tricky = QString::fromUtf8("  caf\u00e9 & <b> \"q\" 'a'\nline\r\nwin \U0001F4B0");
    const QList<QList<Cell>> rows{
        {Cell::text("Date"), Cell::text("Payee"), Cell::text("Amount")},
        {Cell::text("2024-03-05"), Cell::text(tricky), Cell::number(12)},
        {Cell::text(""), Cell::text("x"), Cell::number(0.1)},
        {Cell::number(-1e-9), Cell::number(1e300)},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    ASSERT_TRUE(kv::XLSX::write({Sheet{"Transactions", rows}, Sheet{"Other", {{Cell::text("no")}}}}, path).ok());
    const auto back = kv::XLSX::readFirstSheet(path);
    ASSERT_TRUE(back.ok()) << back.error().message.toStdString();
    const kv::XLSX::Rows expected{
        {"Date", "Payee", "Amount"},
        {"2024-03-05", tricky, "12.0"},
        {"", "x", "0.1"},
        {"-1e-09", "1e+300", ""},
    };
    EXPECT_EQ(back.value(), expected);
}

// The second write is narrower than the first, so reading back one cell shows the file was
// replaced rather than merged, and the listing shows no other file left in the folder.
TEST(WritePackage, ReplacesTheFileAndReportsWriteFailures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    ASSERT_TRUE(kv::XLSX::write({Sheet{"S", {{Cell::text("first"), Cell::text("extra")}}}}, path).ok());
    ASSERT_TRUE(kv::XLSX::write({Sheet{"S", {{Cell::text("second")}}}}, path).ok());
    EXPECT_EQ(kv::XLSX::readFirstSheet(path).value(), (kv::XLSX::Rows{{"second"}}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"book.xlsx"}); // no temp left behind

    // A destination that cannot be written: the error comes back and nothing is created.
    const QString blocked = dir.filePath("missing-folder/book.xlsx");
    // The parent folder does not exist, so the write cannot create the file.
    const auto failed = kv::XLSX::write({Sheet{"S", {}}}, blocked);
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(QFile::exists(blocked));
    EXPECT_FALSE(failed.error().message.isEmpty());

    // Nothing to write is refused before touching the destination.
    const auto empty = kv::XLSX::write({}, path);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().code, kv::XLSX::NoSheets);
    EXPECT_EQ(kv::XLSX::readFirstSheet(path).value(), (kv::XLSX::Rows{{"second"}}));
}

TEST(WritePackage, ZipFailureCarriesTheLibraryStatus)
{
    // Two entries with one name is something libzip refuses (ZIP_ER_EXISTS, 10).
    const auto zip = kv::XLSX::detail::zipEntries({{"a.xml", "1"}, {"a.xml", "2"}});
    ASSERT_FALSE(zip.ok());
    EXPECT_EQ(zip.error().domain, "XLSX");
    // The error keeps the writer's own domain and code; the library's status shows only in the
    // description text.
    EXPECT_EQ(zip.error().code, 1);
    EXPECT_EQ(zip.error().description(), "zip failed (status 10)");
}

} // namespace
