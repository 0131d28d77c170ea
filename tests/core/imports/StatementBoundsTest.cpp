// How much one statement file may cost to read, and a read the caller stops.
#include "core/imports/StatementText.h"
#include "core/imports/Xlsx.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>

namespace {

namespace st = kv::StatementText;

const QString kFixtures = QStringLiteral(KV_FIXTURES_DIR "/imports/");

// A PDF of `pages` empty pages, each its own object, with a correct cross-reference table.
QByteArray emptyPdf(int pages)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const auto object = [&](const QByteArray& body) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(i + 3) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    for (int i = 0; i < pages; ++i)
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

class StatementBounds : public ::testing::Test
{
protected:
    QString file(const QString& name, const QByteArray& bytes)
    {
        QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(StatementBounds, LargeFilesAreRefusedWithAMessage)
{
    const QByteArray overText(st::kMaxTextChars + 1, 'a');
    struct
    {
        QString name;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"too-many-pages.pdf", emptyPdf(st::kMaxPdfPages + 1), st::tooManyPagesMessage},
        {"pages-without-text.pdf", emptyPdf(3), st::pdfFailureMessage},
        {"long.txt", overText, st::tooMuchTextMessage},
        {"long.csv", overText, st::tooMuchTextMessage},
        {"long.eml", overText, st::tooMuchTextMessage},
        {"huge.txt", QByteArray(4 * st::kMaxTextChars + 1, 'a'), st::tooMuchTextMessage},
    };
    for (const auto& c : cases) {
        const st::FileText read = st::readFile(file(c.name, c.bytes));
        EXPECT_FALSE(read.text.has_value()) << c.name.toStdString();
        EXPECT_EQ(read.error, c.error) << c.name.toStdString();
    }
    // A PDF past its byte bound is refused by its size, before the library reads a byte of it (the
    // file is sparse: it takes no disk).
    const QString hugePdf = file("huge.pdf", emptyPdf(1));
    {
        QFile f(hugePdf);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(st::kMaxPdfBytes + 1));
    }
    EXPECT_EQ(st::readFile(hugePdf).error, st::pdfTooLargeMessage);

    // Right at the bound a text still reads.
    const st::FileText atBound = st::readFile(file("bound.txt", QByteArray(st::kMaxTextChars, 'a')));
    ASSERT_TRUE(atBound.text.has_value());
    EXPECT_EQ(atBound.text->size(), st::kMaxTextChars);
}

TEST_F(StatementBounds, ACancelledReadStopsAtItsNextCheck)
{
    std::atomic<int> asked = 0;
    const st::CancelCheck cancelNow = [&asked] {
        ++asked;
        return true;
    };
    EXPECT_EQ(st::readFile(kFixtures + "statement.pdf", cancelNow).error, st::cancelledMessage);
    EXPECT_EQ(asked.load(), 1) << "before the first page";

    // A workbook long enough to be asked during its parse.
    QByteArray sheet = "<worksheet><sheetData>";
    for (int r = 1; r <= 5000; ++r)
        sheet += "<row><c><v>" + QByteArray::number(r) + "</v></c></row>";
    sheet += "</sheetData></worksheet>";
    const auto zip = kv::XLSX::detail::zipEntries({{"xl/worksheets/sheet1.xml", sheet}});
    ASSERT_TRUE(zip.ok());
    const QString workbook = file("long.xlsx", zip.value());
    EXPECT_EQ(st::readFile(workbook, cancelNow).error, st::cancelledMessage);
    const st::FileText whole = st::readFile(workbook, [] { return false; });
    ASSERT_TRUE(whole.text.has_value());
    EXPECT_EQ(whole.text->count(u'\n'), 4999);
}

// A statement workbook is held to the ledger imports' cell bound, and one whose cells name shared
// strings it does not hold is refused with the row, never read with the index as the cell's text.
TEST_F(StatementBounds, AWorkbookPastTheCellBoundOrWithDamagedCellsIsRefused)
{
    QByteArray wide = "<worksheet><sheetData>";
    for (int r = 1; r <= 150; ++r)
        wide += "<row><c><v>1</v></c><c r=\"XFD" + QByteArray::number(r) + "\"><v>2</v></c></row>";
    wide += "</sheetData></worksheet>";
    const auto tooWide = kv::XLSX::detail::zipEntries({{QStringLiteral("xl/worksheets/sheet1.xml"), wide}});
    const auto damaged = kv::XLSX::detail::zipEntries(
        {{QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>Date</t></si></sst>"},
         {QStringLiteral("xl/worksheets/sheet1.xml"),
          "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c></row><row><c t=\"s\"><v>-1</v></c></row>"
          "</sheetData></worksheet>"}});
    ASSERT_TRUE(tooWide.ok() && damaged.ok());
    const struct
    {
        QString path;
        QString error;
    } cases[] = {
        {file(QStringLiteral("wide.xlsx"), tooWide.value()),
         QStringLiteral("The worksheet is too large to read: its rows and columns make more than 2 million cells.")},
        {file(QStringLiteral("damaged.xlsx"), damaged.value()),
         QStringLiteral("The workbook\u2019s sheet could not be read: a cell in row 2 names a shared string the "
                        "workbook does not hold.")},
    };
    for (const auto& c : cases) {
        const st::FileText read = st::readFile(c.path);
        EXPECT_FALSE(read.text.has_value()) << c.path.toStdString();
        EXPECT_EQ(read.error, std::optional<QString>(c.error));
    }
}
