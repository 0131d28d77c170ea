// What a workbook may cost to read: text that shared strings expand to, parts that are not the
// XML a workbook holds, and a read the caller stops.
#include "core/imports/StatementText.h"
#include "core/imports/Xlsx.h"
#include "core/imports/XlsxParsers.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>

namespace {

using kv::XLSX::ReadLimits;

// Wraps row markup in a spreadsheetml worksheet behind a prolog the caller can replace, as the
// entity and encoding cases do. The case loops wrap a sheet only when it does not already begin
// with "<?xml", so a case may give either bare rows or a whole sheet.
QByteArray sheetXml(const QByteArray& sheetData, const QByteArray& prolog = "<?xml version=\"1.0\"?>")
{
    return prolog + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

// Builds a table with one si item per entry, so cell value 0 names the first entry. Entries go in
// raw: an empty entry gives an empty item, and bytes that are not UTF-8 reach the parser
// untouched.
QByteArray sharedXml(const QList<QByteArray>& items)
{
    QByteArray xml = "<?xml version=\"1.0\"?><sst>";
    for (const QByteArray& item : items)
        xml += "<si><t>" + item + "</t></si>";
    return xml + "</sst>";
}

// `rows` rows whose every cell names shared string 0.
QByteArray sharedRefs(int rows, int columns = 1)
{
    QByteArray data;
    for (int r = 1; r <= rows; ++r) {
        data += "<row>";
        for (int c = 0; c < columns; ++c)
            data += "<c r=\"" + kv::XLSX::columnName(c).toLatin1() + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c>";
        data += "</row>";
    }
    return data;
}

// Zips the entries in memory. It uses EXPECT rather than ASSERT because gtest's ASSERT macros only
// work in functions returning void.
QByteArray package(const QList<QPair<QString, QByteArray>>& entries)
{
    const auto zip = kv::XLSX::detail::zipEntries(entries);
    EXPECT_TRUE(zip.ok());
    return zip.value();
}

// Peak resident memory of this process so far, in kB.
qint64 peakRssKb()
{
    // Reads the Linux status file. Where that file cannot be opened the function gives 0, so the
    // memory check in the first test compares 0 with 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

} // namespace

// A 12 KB workbook whose 300 rows all name one 8 MB shared string: once asked for gigabytes as soon
// as its rows were joined or imported.
TEST(WorkbookText, ASmallWorkbookThatExpandsToGigabytesFailsWithAMessage)
{
    // 300 cells each naming an 8,388,608-character string expand to 2,516,582,400 characters, far
    // beyond the bound in the expected message. Yet the deflated package stays under 64 KB,
    // because its text is one repeated byte.
    const QByteArray workbook =
        package({{"xl/sharedStrings.xml", sharedXml({QByteArray(qsizetype(8) * 1024 * 1024, 'x')})},
                 {"xl/worksheets/sheet1.xml", sheetXml(sharedRefs(300))}});
    ASSERT_LT(workbook.size(), 64 * 1024);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement.xlsx"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(workbook);
    }
    // Taken after the workbook is built and written, so only what the two reads add to the peak is
    // measured.
    const qint64 before = peakRssKb();

    const auto rows = kv::XLSX::readFirstSheet(path);
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error().domain, "XLSX");
    EXPECT_EQ(rows.error().code, kv::XLSX::TextTooLarge);
    EXPECT_EQ(rows.error().description(), "The workbook holds too much text to read: its cells add up to more than "
                                          "32 million characters.");

    // The statement import reports the same failure through its own message and gives no text at
    // all, not a partial one.
    const kv::StatementText::FileText read = kv::StatementText::readFile(path);
    EXPECT_FALSE(read.text.has_value());
    EXPECT_EQ(read.error, kv::StatementText::tooMuchTextMessage);

    // The 8 MB string is read (16 MB as text) and copied nowhere: well under 256 MB more at the peak.
    EXPECT_LT(peakRssKb() - before, 256 * 1024);
}

TEST(WorkbookText, TheTextBoundCountsEveryCellAndTheTableItself)
{
    // An empty shared table means no sharedStrings part is added. Against a bound of 1000: 11
    // cells × 100 = 1100 fails while 10 × 100 = 1000 reads, so reaching the bound exactly is
    // allowed. 1001 digits in one value fail, and 11 inline runs of 100 fail while 9 read.
    struct
    {
        const char* name;
        QByteArray shared;
        QByteArray sheet;
        qint64 maxTextChars;
        bool ok;
    } cases[] = {
        {"shared_string_named_by_many_cells", sharedXml({QByteArray(100, 'a')}), sharedRefs(11), 1000, false},
        {"just_under", sharedXml({QByteArray(100, 'a')}), sharedRefs(10), 1000, true},
        {"many_columns", sharedXml({QByteArray(100, 'a')}), sharedRefs(1, 11), 1000, false},
        {"table_itself", sharedXml({QByteArray(600, 'a'), QByteArray(600, 'b')}), sharedRefs(1), 1000, false},
        {"many_empty_items", sharedXml(QList<QByteArray>(63)), sharedRefs(1), 1000, false}, // 63 x 16 > 1000
        {"fewer_empty_items", sharedXml(QList<QByteArray>(62)), sharedRefs(1), 1000, true},
        {"one_long_value", {}, sheetXml("<row><c><v>" + QByteArray(1001, '1') + "</v></c></row>"), 1000, false},
        {"inline_runs",
         {},
         sheetXml("<row><c t=\"inlineStr\"><is>" +
                  QByteArray("<r><t>" + QByteArray(100, 'z') + "</t></r>").repeated(11) + "</is></c></row>"),
         1000,
         false},
        {"inline_runs_under",
         {},
         sheetXml("<row><c t=\"inlineStr\"><is>" +
                  QByteArray("<r><t>" + QByteArray(100, 'z') + "</t></r>").repeated(9) + "</is></c></row>"),
         1000,
         true},
    };
    for (const auto& c : cases) {
        QList<QPair<QString, QByteArray>> entries;
        if (!c.shared.isEmpty())
            entries.append({QStringLiteral("xl/sharedStrings.xml"), c.shared});
        entries.append(
            {QStringLiteral("xl/worksheets/sheet1.xml"), c.sheet.startsWith("<?xml") ? c.sheet : sheetXml(c.sheet)});
        ReadLimits limits;
        limits.maxTextChars = c.maxTextChars;
        // Only maxTextChars changes; every other limit keeps its default-constructed value.
        const auto rows = kv::XLSX::readFirstSheetFromData(package(entries), limits);
        EXPECT_EQ(rows.ok(), c.ok) << c.name;
        // The message is checked only when the read failed as expected, so a wrong ok value is
        // reported once, by the check above. The bound of 1000 is echoed in the text.
        if (!c.ok && !rows.ok()) {
            EXPECT_EQ(rows.error().code, kv::XLSX::TextTooLarge) << c.name;
            EXPECT_EQ(rows.error().description(), "The workbook holds too much text to read: its cells add up to "
                                                  "more than 1000 characters.")
                << c.name;
        }
    }
}

TEST(WorkbookText, ARichInlineStringKeepsAllItsRuns)
{
    // Many runs are joined once, not re-copied at every run.
    const QByteArray runs = QByteArray("<r><t>ab</t></r>").repeated(20000);
    // B1 is the only cell, so the row is an empty column A followed by the 40,000 characters of
    // 20,000 two-character runs. The empty list means there are no shared strings.
    const auto rows =
        kv::SheetParser::parse(sheetXml("<row><c r=\"B1\" t=\"inlineStr\"><is>" + runs + "</is></c></row>"), {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first(), (QStringList{QString(), QStringLiteral("ab").repeated(20000)}));
}

// Parts that are not the XML a workbook holds once gave empty text or no rows without a word.
TEST(WorkbookXml, APartThatCannotBeReadSaysWhichAndWhy)
{
    struct
    {
        const char* name;
        QByteArray shared;
        QByteArray sheet;
        const char* start;
        const char* detail;
    } cases[] = {
        {"entity_in_sheet",
         {},
         sheetXml("<row><c t=\"inlineStr\"><is><t>&e;</t></is></c></row>",
                  "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e \"Coffee\">]>"),
         "The workbook\u2019s sheet could not be read: ",
         "document type"},
        {"latin1_sheet",
         {},
         sheetXml("<row><c t=\"inlineStr\"><is><t>Caf\xe9</t></is></c></row>"),
         "The workbook\u2019s sheet could not be read: ",
         "(line 1)"},
        {"cut_off_sheet",
         {},
         sheetXml("<row><c><v>1</v></c></row>").left(120),
         "The workbook\u2019s sheet could not be read: ",
         "(line 1)"},
        {"entity_in_shared_strings",
         "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY e \"x\">]><sst><si><t>&e;</t></si></sst>", sharedRefs(1),
         "The workbook\u2019s shared strings could not be read: ", "document type"},
        {"latin1_shared_strings", sharedXml({"Caf\xe9"}), sharedRefs(1),
         "The workbook\u2019s shared strings could not be read: ", "(line 1)"},
    };
    for (const auto& c : cases) {
        QList<QPair<QString, QByteArray>> entries;
        if (!c.shared.isEmpty())
            entries.append({QStringLiteral("xl/sharedStrings.xml"), c.shared});
        entries.append(
            {QStringLiteral("xl/worksheets/sheet1.xml"), c.sheet.startsWith("<?xml") ? c.sheet : sheetXml(c.sheet)});
        // Default limits here, so only the XML of a part is at fault, never a cap.
        const auto rows = kv::XLSX::readFirstSheetFromData(package(entries));
        ASSERT_FALSE(rows.ok()) << c.name;
        EXPECT_EQ(rows.error().domain, "XLSX") << c.name;
        EXPECT_EQ(rows.error().code, kv::XLSX::Unreadable) << c.name;
        const QString message = rows.error().description();
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.start))) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.detail))) << c.name << ": " << message.toStdString();
        // Whatever the detail, the message closes as a sentence.
        EXPECT_TRUE(message.endsWith(u'.')) << c.name;
    }
}

TEST(WorkbookXml, AWorkbookDeclaredInLatin1ReadsAsSuch)
{
    // The same \xe9 byte that fails above reads as é once the prolog declares ISO-8859-1, so the
    // decoder follows the declared encoding.
    const QByteArray sheet = sheetXml("<row><c t=\"inlineStr\"><is><t>Caf\xe9</t></is></c></row>",
                                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    const auto rows = kv::XLSX::readFirstSheetFromData(package({{"xl/worksheets/sheet1.xml", sheet}}));
    ASSERT_TRUE(rows.ok()) << rows.error().description().toStdString();
    EXPECT_EQ(rows.value(), (kv::XLSX::Rows{{QStringLiteral("Caf\u00e9")}}));
}

TEST(WorkbookRead, ACancelledReadStopsWithItsOwnError)
{
    const QByteArray workbook =
        package({{"xl/sharedStrings.xml", sharedXml({"a"})}, {"xl/worksheets/sheet1.xml", sheetXml(sharedRefs(5000))}});
    // asked counts calls to the callback, which answers true from its second call on. 5000 rows
    // give the reader many places to ask, so a count of exactly 2 shows nothing is asked after the
    // first true answer.
    std::atomic<int> asked = 0;
    ReadLimits limits;
    limits.cancelled = [&asked] { return ++asked >= 2; };
    const auto rows = kv::XLSX::readFirstSheetFromData(workbook, limits);
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error().code, kv::XLSX::Cancelled);
    EXPECT_EQ(asked.load(), 2) << "it stops at the first check that says so";

    // The same package, with a callback that never cancels, reads all 5000 rows. This shows the
    // failure above came from the callback and not the data.
    limits.cancelled = [] { return false; };
    const auto whole = kv::XLSX::readFirstSheetFromData(workbook, limits);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole.value().size(), 5000);
}
