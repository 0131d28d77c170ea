/*
 * Pins how sheets are read from xlsx packages. SheetParser::parse turns worksheet XML plus a
 * shared-string list into dense rows of text. It has a fast scanner and a QXmlStreamReader path,
 * chosen by ParseOptions::streamReaderOnly, which readBoth holds to the same rows and faults.
 * SharedStringsParser builds the list, while readFirstSheet and readFirstSheetFromData take a
 * whole package under byte caps. A shared-string index the table lacks becomes a FaultyRows entry
 * when the caller passes a list, and an Unreadable error otherwise; the last tests rewrite the
 * sizes a package declares.
 */
#include "core/imports/Xlsx.h"
#include "core/imports/XlsxParsers.h"
#include "core/imports/ZipReader.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace kv::XLSX {
// gtest finds this overload by argument lookup in kv::XLSX, so a failed comparison of FaultyRows
// prints each fault's index and sheet row.
void PrintTo(const FaultyRow& fault, std::ostream* os)
{
    *os << "{index " << fault.index << ", row " << fault.sheetRow << "}";
}
} // namespace kv::XLSX

namespace {

using kv::SheetParser;
using kv::XLSX::Rows;

// KV_FIXTURES_DIR is a string literal joined to "/imports/" at compile time; fixture names are
// appended to it.
const QString kXlsxFixtures = QStringLiteral(KV_FIXTURES_DIR "/imports/");

// Same wrapping as the bounds tests use, but taking a C string, so callers pass constData().
QByteArray readerSheetXml(const char* sheetData)
{
    return QByteArray("<?xml version=\"1.0\"?><worksheet "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>") +
           sheetData + "</sheetData></worksheet>";
}

TEST(ColumnIndex, Table)
{
    // Letters count in bijective base 26 from A = 0, so XFD is 24 × 676 + 6 × 26 + 4 − 1 = 16383,
    // the last column. Any reference past it, however long, gives kMaxColumns, and lower case
    // counts as upper. A reference without ASCII letters, whether empty or led by É, gives 0.
    struct
    {
        const char* ref;
        int index;
    } cases[] = {
        {"A1", 0},
        {"Z9", 25},
        {"AA3", 26},
        {"b2", 1},
        {"AZ1", 51},
        {"ZZ1", 701},
        {"AAA1", 702},
        {"XFD1", 16383},
        {"XFE1", kv::XLSX::kMaxColumns},
        {"ZZZZZZZZZZZZZZZZZZZZ1", kv::XLSX::kMaxColumns},
        {"12", 0},
        {"", 0},
        {"\u00c91", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetParser::columnIndex(QString::fromUtf8(c.ref)), c.index) << c.ref;
}

TEST(SheetParser, DenseRowsFromSparseCells)
{
    // Row 2 empty and dropped; B2 alone widens nothing beyond C.
    const auto rows =
        SheetParser::parse(readerSheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"
                                          "<row r=\"2\"/>"
                                          "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>1</v></c></row>"),
                           {"zero", "one"});
    // Rows are padded to the widest, three columns from C1, so row 3 reads empty, "one" (shared
    // index 1), empty.
    EXPECT_EQ(rows, (Rows{{"1", "", "3"}, {"", "one", ""}}));
}

TEST(SheetParser, CellKinds)
{
    // Each case is one row read with the table {"zero"}. A shared index must be an integer the
    // table holds, and an inline string ignores its v. A boolean stays "1", and a formula gives
    // its cached value. A second cell at the same reference replaces the first, even with another
    // cell in between. Entities are decoded, numeric ones included.
    struct
    {
        const char* name;
        const char* cells;
        QStringList expected;
    } cases[] = {
        {"shared", "<c r=\"A1\" t=\"s\"><v>0</v></c>", {"zero"}},
        // An index the table does not hold reads as empty (its row is faulty, see below).
        {"shared_out_of_range", "<c r=\"A1\" t=\"s\"><v>5</v></c>", {""}},
        {"shared_not_integer", "<c r=\"A1\" t=\"s\"><v>0.0</v></c>", {""}},
        {"inline", "<c r=\"A1\" t=\"inlineStr\"><is><t>hi</t></is></c>", {"hi"}},
        {"inline_rich_runs", "<c r=\"A1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is></c>", {"ab"}},
        {"inline_v_ignored", "<c r=\"A1\" t=\"inlineStr\"><v>x</v><is><t>y</t></is></c>", {"y"}},
        {"bool", "<c r=\"A1\" t=\"b\"><v>1</v></c>", {"1"}},
        {"formula_cached", "<c r=\"A1\"><f>1+1</f><v>2</v></c>", {"2"}},
        {"no_ref", "<c><v>7</v></c>", {"7"}},
        {"later_value_wins", "<c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c>", {"2"}},
        {"later_value_wins_out_of_order",
         "<c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>a</v></c><c r=\"B1\"><v>2</v></c>",
         {"a", "2"}},
        {"entities", "<c r=\"A1\" t=\"inlineStr\"><is><t>&amp;&lt;&#233;</t></is></c>", {"&<\u00e9"}},
    };
    for (const auto& c : cases) {
        const QByteArray xml = readerSheetXml((QByteArray("<row>") + c.cells + "</row>").constData());
        EXPECT_EQ(SheetParser::parse(xml, {"zero"}), Rows{c.expected}) << c.name;
    }
    // A formula without a cached value stores nothing: the row vanishes when it is the only cell.
    EXPECT_TRUE(SheetParser::parse(readerSheetXml("<row><c r=\"A1\"><f>1+1</f></c></row>"), {}).isEmpty());
}

struct BothReads
{
    Rows rows;
    kv::XLSX::FaultyRows faults;
};

// The sheet as the scanner reads it, after checking that QXmlStreamReader reads it alike.
BothReads readBoth(const QByteArray& xml, const QStringList& shared, const std::string& name)
{
    // Default options take the fast scanner, while the second read forces QXmlStreamReader; their
    // rows and faults must match.
    kv::ParseOptions options;
    BothReads fast;
    fast.rows = SheetParser::parse(xml, shared, options, nullptr, &fast.faults);
    options.streamReaderOnly = true;
    BothReads reference;
    reference.rows = SheetParser::parse(xml, shared, options, nullptr, &reference.faults);
    EXPECT_EQ(fast.rows, reference.rows) << name;
    EXPECT_EQ(fast.faults, reference.faults) << name;
    return fast;
}

// `r` is optional on cells and rows: a cell without it is the one after the previous cell of its
// row, a row without it the one after the previous row. Every way of writing the same sheet gives
// the same rows.
TEST(SheetParser, CellsAndRowsWithoutReferencesReadAsTheSameSheet)
{
    // Shared indexes 0 to 4 fill both rows, and 12.5 is a plain number. The last case mixes inline
    // strings, a two-run rich string and an empty row, which is dropped. So every case ends with
    // the same two rows and no faults.
    const QStringList shared{"Date", "Payee", "Amount", "2024-01-05", "Shop"};
    const Rows expected{{"Date", "Payee", "Amount"}, {"2024-01-05", "Shop", "12.5"}};
    struct
    {
        const char* name;
        const char* rows;
    } cases[] = {
        {"references everywhere",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" "
         "t=\"s\"><v>2</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\" t=\"s\"><v>4</v></c>"
         "<c r=\"C2\"><v>12.5</v></c></row>"},
        {"no cell references",
         "<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row><row r=\"2\"><c "
         "t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c><c><v>12.5</v></c></row>"},
        {"no row references",
         "<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
         "</row><row><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\" t=\"s\"><v>4</v></c><c r=\"C2\"><v>12.5</v></c>"
         "</row>"},
        {"no references at all",
         "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row><row><c t=\"s\"><v>3</v>"
         "</c><c t=\"s\"><v>4</v></c><c><v>12.5</v></c></row>"},
        {"first cell referenced, the rest follow",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row><row>"
         "<c r=\"A2\" t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c><c><v>12.5</v></c></row>"},
        {"a middle cell referenced",
         "<row><c t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row><row r=\"2\">"
         "<c t=\"s\"><v>3</v></c><c r=\"B2\" t=\"s\"><v>4</v></c><c><v>12.5</v></c></row>"},
        {"inline strings, empty rows between",
         "<row><c t=\"inlineStr\"><is><t>Date</t></is></c><c t=\"inlineStr\"><is><t>Payee</t></is></c><c "
         "t=\"inlineStr\"><is><t>Amount</t></is></c></row><row/><row><c t=\"inlineStr\"><is><t>2024-01-05</t></is>"
         "</c><c t=\"inlineStr\"><is><r><t>Sh</t></r><r><t>op</t></r></is></c><c><v>12.5</v></c></row>"},
    };
    for (const auto& c : cases) {
        const BothReads read = readBoth(readerSheetXml(c.rows), shared, c.name);
        EXPECT_EQ(read.rows, expected) << c.name;
        EXPECT_TRUE(read.faults.isEmpty()) << c.name;
    }
}

// Where a cell without a reference lands when the cells around it say otherwise.
TEST(SheetParser, ACellWithoutAReferenceFollowsThePreviousCellOfItsRow)
{
    struct
    {
        // Traced cases: after C1, an unreferenced cell lands in D. After C1 then A1, it lands in
        // B, since it follows the previous cell, not the rightmost. A reference of "7" or ""
        // counts as none, and each new row starts at A. Past XFD, XFE1 is dropped and the
        // unreferenced cell after it falls past XFD too; then B1 takes 4 and the next cell takes
        // C.
        const char* name;
        const char* rows;
        Rows expected;
    } cases[] = {
        {"after a gap", "<row><c r=\"C1\"><v>3</v></c><c><v>4</v></c></row>", {{"", "", "3", "4"}}},
        {"after a cell out of order",
         "<row><c r=\"C1\"><v>c</v></c><c r=\"A1\"><v>a</v></c><c><v>b</v></c></row>",
         {{"a", "b", "c"}}},
        {"after a cell without a value", "<row><c/><c><v>b</v></c></row>", {{"", "b"}}},
        {"a reference without letters", "<row><c><v>a</v></c><c r=\"7\"><v>b</v></c></row>", {{"a", "b"}}},
        {"an empty reference", "<row><c><v>a</v></c><c r=\"\"><v>b</v></c></row>", {{"a", "b"}}},
        {"each row starts at A",
         "<row><c><v>a</v></c><c><v>b</v></c></row><row><c><v>c</v></c></row>",
         {{"a", "b"}, {"c", ""}}},
        {"past XFD is ignored",
         "<row><c r=\"A1\"><v>1</v></c><c r=\"XFE1\"><v>2</v></c><c><v>3</v></c><c r=\"B1\"><v>4</v></c><c><v>5</v>"
         "</c></row>",
         {{"1", "4", "5"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readBoth(readerSheetXml(c.rows), {}, c.name).rows, c.expected) << c.name;
}

// A shared-string cell whose index the table does not hold is a damaged cell: it reads as empty and
// its row is listed, with its number in the sheet (rows without `r` counted on from the last).
TEST(SheetParser, SharedStringIndexesTheTableDoesNotHoldAreRowFaults)
{
    // The table holds indexes 0 to 2. Each tested cell sits in sheet row 3 and in the unreferenced
    // row after it, sheet row 4. These are result rows 1 and 2, giving faults {1, 3} and {2, 4}.
    // Any index the table lacks is a fault: 3, a sign, a space, a point, an exponent, letters, and
    // 20-digit values too large for 64 bits. The neighbouring 12.5 is still read, and an empty
    // value names nothing, so it is no fault.
    const QStringList shared{"Date", "Amount", "Shop"};
    struct
    {
        const char* index;
        QString value; // of the cell
        bool faulty;
    } cases[] = {
        {"2", "Shop", false},
        {"", "", false}, // a value element without an index holds nothing
        {"3", "", true},
        {"-1", "", true},
        {"99999999999999999999", "", true},
        {"18446744073709551617", "", true},
        {"0.0", "", true},
        {"1e0", "", true},
        {"+1", "", true},
        {" 1", "", true},
        {"Shop", "", true},
    };
    for (const auto& c : cases) {
        const QByteArray cell = QByteArray("<c t=\"s\"><v>") + c.index + "</v></c><c><v>12.5</v></c>";
        const QByteArray rows = "<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row><row r=\"3\">" +
                                cell + "</row><row>" + cell + "</row>";
        const BothReads read = readBoth(readerSheetXml(rows.constData()), shared, c.index);
        EXPECT_EQ(read.rows, (Rows{{"Date", "Amount"}, {c.value, "12.5"}, {c.value, "12.5"}})) << c.index;
        const kv::XLSX::FaultyRows faults = c.faulty ? kv::XLSX::FaultyRows{{1, 3}, {2, 4}} : kv::XLSX::FaultyRows{};
        EXPECT_EQ(read.faults, faults) << c.index;
    }
}

TEST(SheetParser, ColumnsBeyondXfdAreIgnored)
{
    const auto rows = SheetParser::parse(
        readerSheetXml(
            "<row><c r=\"A1\"><v>1</v></c><c r=\"XFE1\"><v>2</v></c><c r=\"ZZZZZZZZZZZZZZ1\"><v>3</v></c></row>"),
        {});
    // XFE1 and the far longer reference are both dropped, and the row stays one column wide.
    EXPECT_EQ(rows, (Rows{{"1"}}));
}

TEST(SheetParser, WideRowsInReverseOrder)
{
    // Every column of the sheet, right to left, in several rows: each row is read in one pass.
    QByteArray row = "<row>";
    for (int c = kv::XLSX::kMaxColumns - 1; c >= 0; --c)
        row += "<c r=\"" + kv::XLSX::columnName(c).toLatin1() + "1\"><v>" + QByteArray::number(c) + "</v></c>";
    row += "</row>";
    // The eight copies have no r, so each is the row after the one before. Each cell lands at its
    // own column even though the cells are written right to left.
    const auto rows = SheetParser::parse(readerSheetXml(QByteArray(row.repeated(8)).constData()), {});
    ASSERT_EQ(rows.size(), 8);
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), kv::XLSX::kMaxColumns);
        EXPECT_EQ(r.first(), "0");
        EXPECT_EQ(r.last(), QString::number(kv::XLSX::kMaxColumns - 1));
    }
}

TEST(SheetParser, CellCapStopsAHugeDenseTable)
{
    QByteArray many;
    for (int i = 1; i <= 100; ++i)
        many += "<row><c r=\"XFD" + QByteArray::number(i) + "\"><v>1</v></c></row>";
    bool tooLarge = false;
    // Each row is padded out to XFD, 16384 cells, so 100 rows ask for 1,638,400 cells against a
    // cap of 1,000,000. The parse gives no rows and sets the flag.
    EXPECT_TRUE(SheetParser::parse(readerSheetXml(many.constData()), {}, 1'000'000, &tooLarge).isEmpty());
    EXPECT_TRUE(tooLarge);
}

TEST(SheetParser, MalformedXmlKeepsWhatCameBefore)
{
    // The input ends inside the second row's end tag. The first row, closed before the break, is
    // returned.
    const auto rows = SheetParser::parse(
        "<worksheet><sheetData><row><c r=\"A1\"><v>1</v></c></row><row><c r=\"A2\"><v>2</v></c></ro", {});
    EXPECT_EQ(rows, (Rows{{"1"}}));
}

TEST(SharedStrings, RunsJoinedInOrder)
{
    const QByteArray xml = "<sst><si><t>plain</t></si><si><r><t>a</t></r><r><rPr/><t xml:space=\"preserve\"> b</t></r>"
                           "</si><si><t>x</t><rPh><t>y</t></rPh></si><si/></sst>";
    // Runs join in order, keeping the preserved leading space. The rPh text is appended too,
    // giving "xy", and an empty si keeps its slot as "".
    EXPECT_EQ(kv::SharedStringsParser::parse(xml), (QStringList{"plain", "a b", "xy", ""}));
}

TEST(ReadFirstSheet, LibreOfficeWorkbook)
{
    // The Date column reads as its stored numbers, 45292 and 45356.5, not as dates. Rows are
    // padded to seven columns because the last row has text in G, and escaped characters and
    // leading spaces survive.
    const auto rows = kv::XLSX::readFirstSheet(kXlsxFixtures + "libreoffice-statement.xlsx");
    ASSERT_TRUE(rows.ok()) << rows.error().message.toStdString();
    const Rows expected{
        {"Date", "Description", "Amount", "Type", "Note", "", ""},
        {"45292", "Caf\u00e9 & Bar <Downtown>", "-12.5", "Debit", "  leading spaces", "", ""},
        {"45356.5", "Salary", "2500", "", "1", "", ""},
        {"", "", "xy", "", "", "", "Description"},
    };
    EXPECT_EQ(rows.value(), expected);
}

TEST(ReadFirstSheet, HandmadeWorkbookWithInlineStrings)
{
    kv::XLSX::FaultyRows faults;
    // {} takes the default limits. With a fault list the read succeeds and lists result row 1,
    // sheet row 2.
    const auto rows = kv::XLSX::readFirstSheet(kXlsxFixtures + "handmade.xlsx", {}, &faults);
    ASSERT_TRUE(rows.ok()) << rows.error().message.toStdString();
    const Rows expected{
        {"Plain inline", "Bold and plain", "1", "0"},
        {"no reference", "", "", "1.5E-3"}, // no shared-string part: C2's index names nothing
        {"", "&<\u00e9", "", ""},
    };
    EXPECT_EQ(rows.value(), expected);
    EXPECT_EQ(faults, (kv::XLSX::FaultyRows{{1, 2}}));

    // A caller without a list for such rows gets an error naming the row instead.
    const auto refused = kv::XLSX::readFirstSheet(kXlsxFixtures + "handmade.xlsx");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, kv::XLSX::Unreadable);
    EXPECT_EQ(refused.error().message, QStringLiteral("The workbook\u2019s sheet could not be read: a cell in row 2 "
                                                      "names a shared string the workbook does not hold."));
}

TEST(ReadFirstSheet, UnreadableArchivesGiveTheUnzipError)
{
    QTemporaryDir dir;
    const QString notZip = dir.filePath("statement.xlsx");
    {
        QFile f(notZip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Date,Amount\n2024-01-01,5\n");
    }
    // A file of comma-separated text, a path that does not exist and a directory all fail with the
    // unzip error, code 2, as does empty data.
    for (const QString& path : {notZip, dir.filePath("missing.xlsx"), dir.path()}) {
        const auto rows = kv::XLSX::readFirstSheet(path);
        ASSERT_FALSE(rows.ok());
        EXPECT_EQ(rows.error().domain, "XLSX");
        EXPECT_EQ(rows.error().code, 2);
        EXPECT_EQ(rows.error().description(), "Could not unzip xlsx file.");
    }
    EXPECT_EQ(kv::XLSX::readFirstSheetFromData(QByteArray()).error().code, 2);
}

TEST(ReadFirstSheet, MissingWorksheetIsAnError)
{
    // A package with no worksheet part at all.
    const auto zip = kv::XLSX::detail::zipEntries({{"xl/workbook.xml", "<workbook/>"}});
    ASSERT_TRUE(zip.ok());
    const auto rows = kv::XLSX::readFirstSheetFromData(zip.value());
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error().domain, "XLSX");
    EXPECT_EQ(rows.error().code, kv::XLSX::SheetMissing);
}

TEST(ReadFirstSheet, ZipBombFailsFast)
{
    // A sheet entry that inflates far beyond the cap; the declared size is checked first and
    // the inflated bytes are counted as they come, so the read stops early.
    const QByteArray filler(qsizetype{8} * 1024 * 1024, ' ');
    const auto zip = kv::XLSX::detail::zipEntries(
        {{"xl/worksheets/sheet1.xml", readerSheetXml("<row><c><v>1</v></c></row>") + filler}});
    ASSERT_TRUE(zip.ok());
    ASSERT_LT(zip.value().size(), 64 * 1024);

    kv::XLSX::ReadLimits limits;
    limits.maxEntryBytes = qint64{1024} * 1024;
    const auto rows = kv::XLSX::readFirstSheetFromData(zip.value(), limits);
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error().code, 2);
    EXPECT_EQ(rows.error().description(), "Could not unzip xlsx file.");

    // The total cap covers the shared strings and the sheet together.
    const auto both = kv::XLSX::detail::zipEntries(
        {{"xl/sharedStrings.xml", "<sst>" + QByteArray(qsizetype{600} * 1024, ' ') + "</sst>"},
         {"xl/worksheets/sheet1.xml", readerSheetXml("") + QByteArray(qsizetype{600} * 1024, ' ')}});
    ASSERT_TRUE(both.ok());
    // The per-entry cap of 1 MiB set above still holds, and each 600 KiB part is under it. So this
    // failure comes from the 1.2 MiB total exceeding the total cap.
    limits.maxTotalBytes = qint64{1024} * 1024;
    EXPECT_EQ(kv::XLSX::readFirstSheetFromData(both.value(), limits).error().code, 2);
    // With the default caps the same package reads.
    EXPECT_TRUE(kv::XLSX::readFirstSheetFromData(both.value()).ok());
}

} // namespace

namespace {

// Rewrites the sizes that the local header and the central directory declare for every entry, as a
// crafted package does: the inflated size, and the stored size when `stored` is given.
QByteArray withDeclaredSize(QByteArray zip, quint32 size, std::optional<quint32> stored = {})
{
    // Writes value as four little-endian bytes starting at at, the byte order ZIP uses.
    const auto put = [&zip](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((value >> (8 * i)) & 0xff);
    };
    // In each local file header, found by its signature, the compressed size sits at offset 18 and
    // the uncompressed size at 22. The search resumes four bytes further on.
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4)) {
        put(at + 22, size);
        if (stored)
            put(at + 18, *stored);
    }
    // In each central directory record, the same two sizes sit at offsets 20 and 24.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        put(at + 24, size);
        if (stored)
            put(at + 20, *stored);
    }
    return zip;
}

} // namespace

TEST(ZipReader, ADeclaredSizeReservesNoMoreThanTheBytesCanInflateTo)
{
    // A few hundred bytes that claim 128 MB once made the reader set aside 128 MB before inflating.
    const auto zip =
        kv::XLSX::detail::zipEntries({{"xl/worksheets/sheet1.xml", readerSheetXml("<row><c><v>1</v></c></row>")}});
    ASSERT_TRUE(zip.ok());
    // First only the inflated size is false, then both sizes are.
    for (const std::optional<quint32> stored : {std::optional<quint32>(), std::optional<quint32>(3'472'942'080u)}) {
        const QByteArray crafted = withDeclaredSize(zip.value(), 128u * 1024 * 1024, stored);
        ASSERT_LT(crafted.size(), 4096);
        // Caps of 256 MB and 384 MB admit the 128 MB claim. Only the bound on what the real bytes
        // can inflate to keeps the reservation small.
        kv::ZipReader reader(256LL * 1024 * 1024, 384LL * 1024 * 1024);
        ASSERT_TRUE(reader.openData(crafted));
        const kv::ZipReader::Entry entry = reader.read("xl/worksheets/sheet1.xml");
        if (entry.status == kv::ZipReader::Status::Ok) {
            EXPECT_LT(entry.data.capacity(), 1024 * 1024);
        }
        // Checked whatever the status, so a failed read must not have reserved much either.
        EXPECT_LT(reader.lastReservation(), 4 * 1024 * 1024) << "stored size " << (stored ? *stored : 0);
    }
    const QByteArray crafted = withDeclaredSize(zip.value(), 128u * 1024 * 1024);
    // Whatever libzip makes of the lie, the workbook read ends cleanly.
    const auto rows = kv::XLSX::readFirstSheetFromData(crafted);
    if (!rows.ok()) {
        EXPECT_EQ(rows.error().domain, "XLSX");
    }
}
