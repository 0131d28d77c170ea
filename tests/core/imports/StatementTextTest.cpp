/*
 * Tests how statement files become plain text. `readFile` picks a reader by extension, ignoring
 * case, for PDF, workbook, CSV/TXT/TSV and e-mail files, and returns either text or an error
 * message. `textFromPDF`, `textFromEML`, `joinPageTexts` and `htmlToText` are also checked on
 * their own. `StatementFiles` writes each input into a temporary directory that goes away with the
 * fixture. The last test puts a FIFO under every accepted extension to check that no reader waits
 * on one.
 */
#include "core/imports/StatementText.h"
#include "core/imports/Xlsx.h"

#include "FifoGuard.h"
#include "Printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

namespace st = kv::StatementText;

const QString kStatementFixtures = QStringLiteral(KV_FIXTURES_DIR "/imports/");

class StatementFiles : public ::testing::Test
{
protected:
    // Writes the bytes to a file in the temporary directory and returns its path. If opening
    // fails, the test is marked failed but the path is still returned.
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

// The FIFO test below loops over this same list, so every accepted extension is covered there.
TEST(StatementText, AcceptedExtensionsInOrder)
{
    EXPECT_EQ(st::acceptedExtensions(), (QStringList{"pdf", "xlsx", "csv", "txt", "tsv", "eml"}));
}

// Each page's text ends in exactly one line feed. `readFile` on a copy with an upper-case
// extension gives the same text and no error.
TEST_F(StatementFiles, PdfPagesEachEndWithALineFeed)
{
    const auto text = st::textFromPDF(kStatementFixtures + "statement.pdf");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "Statement March 2024\n2024-03-05 Cafe Latte -4.50\n2024-03-06 Salary 2500.00\n");

    // Same file through the chooser path, upper-case extension included.
    QFile::copy(kStatementFixtures + "statement.pdf", m_dir.filePath("March.PDF"));
    const auto read = st::readFile(m_dir.filePath("March.PDF"));
    EXPECT_EQ(read.text, text);
    EXPECT_FALSE(read.error.has_value());
}

// Trailing line ends are stripped from each page, pages left empty are dropped, and each remaining
// page ends with one LF. In the fourth case, "a\r" loses its CR, but the CR LF inside the third
// page stays. A leading LF also stays.
TEST(StatementText, PageTextsJoinWithOneLineEndEach)
{
    struct
    {
        QStringList pages;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{"", "\n", "\r\n"}, ""},
        {{"one\n\n", "two"}, "one\ntwo\n"},
        {{"a\r", "", "b\r\n\nc\n"}, "a\nb\r\n\nc\n"},
        {{"\nleading kept"}, "\nleading kept\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(st::joinPageTexts(c.pages), QString::fromUtf8(c.text)) << c.pages.join("|").toStdString();
}

// An image-only PDF gives an empty string from `textFromPDF`, which `readFile` turns into the PDF
// failure message. Broken and absent files give no value at all.
TEST_F(StatementFiles, PdfWithoutTextOrUnreadable)
{
    EXPECT_EQ(st::textFromPDF(kStatementFixtures + "image-only.pdf"), QString());
    EXPECT_EQ(st::readFile(kStatementFixtures + "image-only.pdf").error, st::pdfFailureMessage);
    EXPECT_FALSE(st::readFile(kStatementFixtures + "image-only.pdf").text.has_value());

    const QString broken = file("broken.pdf", "%PDF-1.4\nnot really a pdf");
    EXPECT_FALSE(st::textFromPDF(broken).has_value());
    EXPECT_EQ(st::readFile(broken).error, st::pdfFailureMessage);
    EXPECT_FALSE(st::textFromPDF(m_dir.filePath("absent.pdf")).has_value());
}

// The body is decoded from quoted-printable, then read as HTML. Head, style, script, comment and
// image vanish, entities resolve, and table cells become tab-separated lines. The header lines are
// read as HTML text too, so they fold onto one line and the angle-bracketed sender address is
// dropped as a tag.
TEST_F(StatementFiles, EmailWithQuotedPrintableHtml)
{
    const QByteArray eml = "From: Bank <alerts@bank.example>\r\n"
                           "Subject: Your statement\r\n"
                           "Content-Type: text/html; charset=utf-8\r\n"
                           "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                           "<html><head><style>td{color:red}</style><title>T</title></head><body>=\r\n"
                           "<img src=3D\"https://tracker.example/pixel.gif\">"
                           "<p>Caf=C3=A9 &amp; Bar</p><table><tr><td>2024-03-05</td><td>-4.50</td></tr>=\r\n"
                           "<tr><td>2024-03-06</td><td>2&nbsp;500.00</td></tr></table>"
                           "<script>alert(1)</script><!-- hidden --></body></html>\r\n";
    const auto text = st::textFromEML(file("statement.eml", eml));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QString::fromUtf8("From: Bank Subject: Your statement Content-Type: text/html; charset=utf-8 "
                                       "Content-Transfer-Encoding: quoted-printable\n\n"
                                       "Caf\u00e9 & Bar\n\n"
                                       "2024-03-05\t-4.50\n"
                                       "2024-03-06\t2\u00a0500.00"));
}

// `textFromEMLData` is the in-memory form of the reader. Each case isolates one fallback.
TEST_F(StatementFiles, EmailPlainTextAndFallbacks)
{
    // No "<": returned after quoted-printable decoding alone, headers included.
    const QByteArray plain = "Subject: hi\nAmount: 4=2E50 =E2=82=AC\n";
    EXPECT_EQ(st::textFromEML(file("plain.eml", plain)), QString::fromUtf8("Subject: hi\nAmount: 4.50 \u20ac\n"));

    // Not UTF-8: read as Latin-1.
    const QByteArray latin1 = "Subject: caf\xe9\n";
    EXPECT_EQ(st::textFromEML(file("latin.eml", latin1)), QString::fromUtf8("Subject: caf\u00e9\n"));

    // The HTML reader yields nothing: the decoded text is used.
    const QByteArray onlyTags = "<a@b.example>";
    EXPECT_EQ(st::textFromEML(file("tags.eml", onlyTags)), "<a@b.example>");

    // The bytes read the same as the file.
    EXPECT_EQ(st::textFromEMLData(latin1), st::textFromEML(file("latin-again.eml", latin1)));

    // Unreadable or blank: the e-mail message.
    EXPECT_FALSE(st::textFromEML(m_dir.filePath("absent.eml")).has_value());
    EXPECT_EQ(st::readFile(m_dir.filePath("absent.eml")).error, st::emailFailureMessage);
    EXPECT_EQ(st::readFile(file("blank.eml", " \n\t\n")).error, st::emailFailureMessage);
}

// Text files come back unchanged, CR LF included. Bytes that are not valid UTF-8 refuse the file
// with a message naming it. A file built by following each ASCII byte with a zero byte is refused
// rather than transcoded.
TEST_F(StatementFiles, TextFilesAreStrictUtf8AndUnchanged)
{
    const QByteArray tsv = "Date\tAmount\r\n2024-03-05\t-4.50\r\n\xe2\x82\xac\n";
    const auto read = st::readFile(file("s.tsv", tsv));
    EXPECT_EQ(read.text, QString::fromUtf8(tsv));
    EXPECT_FALSE(read.error.has_value());

    EXPECT_EQ(st::readFile(file("s.csv", "a,b\n")).text, "a,b\n");
    EXPECT_EQ(st::readFile(file("empty.txt", "")).text, "");

    const QString latin1 = file("legacy.csv", "caf\xe9,4.50\n");
    const auto refused = st::readFile(latin1);
    EXPECT_FALSE(refused.text.has_value());
    EXPECT_EQ(refused.error, QString::fromUtf8("The file \u201clegacy.csv\u201d couldn\u2019t be opened using text "
                                               "encoding Unicode (UTF-8)."));

    QByteArray utf16("\xff\xfe", 2);
    for (char c : QByteArray("Date,Amount\n"))
        utf16.append(c).append('\0');
    EXPECT_TRUE(st::readFile(file("utf16.txt", utf16)).error.has_value());

    EXPECT_TRUE(st::readFile(m_dir.filePath("absent.txt")).error.has_value());
}

// Each workbook row becomes a line of tab-joined cells. Here the one-cell second row still ends in
// a tab, matching the two-column first row, and the last line has no trailing LF. An empty sheet
// reads as empty text without error.
TEST_F(StatementFiles, WorkbookRowsBecomeTabSeparatedLines)
{
    using kv::XLSX::Cell;
    const QString path = m_dir.filePath("s.xlsx");
    ASSERT_TRUE(
        kv::XLSX::write({kv::XLSX::Sheet{"S", {{Cell::text("a"), Cell::text("b")}, {Cell::text("c")}}}}, path).ok());
    EXPECT_EQ(st::readFile(path).text, "a\tb\nc\t");

    const QString empty = m_dir.filePath("empty.xlsx");
    ASSERT_TRUE(kv::XLSX::write({kv::XLSX::Sheet{"S", {}}}, empty).ok());
    const auto none = st::readFile(empty);
    EXPECT_EQ(none.text, "");
    EXPECT_FALSE(none.error.has_value());

    EXPECT_EQ(st::readFile(file("fake.xlsx", "nope")).error, "Could not unzip xlsx file.");
}

// Whitespace runs collapse outside pre, p and br become line breaks, and table rows become lines
// with tab-joined cells. A bare < or > that starts no tag stays as text, and a quoted > inside an
// attribute does not end the tag. Numeric entities for zero, a surrogate or past Unicode stay as
// written. Results are compared after trimming.
TEST(HtmlToText, Table)
{
    struct
    {
        const char* html;
        const char* text;
    } cases[] = {
        {"<p>one</p><p>two</p>", "one\n\ntwo"},
        {"a<br>b<br/>c", "a\nb\nc"},
        {"  lots   of\n\n spaces  ", "lots of spaces"},
        {"<b>bold</b> and <i>it</i>", "bold and it"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"&lt;tag&gt; &#233;&#x20AC; &unknown; & alone", "<tag> \u00e9\u20ac &unknown; & alone"},
        {"<script>var x = '<p>';</script>kept", "kept"},
        {"<style>p{}</style><!-- c --><div>kept</div>", "kept"},
        {"x<pre>  keep\n  this</pre>", "x\n\n  keep\n  this"},
        {"<ul><li>a</li><li>b</li></ul>", "a\nb"},
        {"<a href=\"x>y\">link</a>", "link"},
        {"<a title = 'x>y'>link</a>", "link"},
        {"From: <o'brien@example.com><p>Paid 5</p><p>Bob's card</p>", "From:\n\nPaid 5\n\nBob's card"},
        {"<table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td></td><td>3</td></tr></table>", "A\tB\n1\t\t3"},
        {"<img src=\"http://127.0.0.1:1/x.png\" alt=\"pic\">", ""},
        {"&#0; &#xD800; &#99999999;", "&#0; &#xD800; &#99999999;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(st::htmlToText(QString::fromUtf8(c.html)).trimmed(), QString::fromUtf8(c.text)) << c.html;
}

} // namespace

namespace {

// A FIFO under every name an import accepts is refused without waiting for a writer.
TEST(StatementFifo, EveryKindOfFileRefusesAFifo)
{
    // Each extension gets a FIFO under the same base name, and the read must return an error and
    // no text. The txt case also checks the exact message.
    QTemporaryDir dir;
    for (const QString& ext : st::acceptedExtensions()) {
        const QString path = dir.filePath(QStringLiteral("statement.") + ext);
        kv::test::FifoGuard fifo(path);
        ASSERT_TRUE(fifo.made()) << ext.toStdString();
        const auto read = st::readFile(path);
        EXPECT_FALSE(fifo.rescued()) << ext.toStdString();
        EXPECT_FALSE(read.text.has_value()) << ext.toStdString();
        EXPECT_TRUE(read.error.has_value()) << ext.toStdString();
        if (ext == u"txt") {
            EXPECT_EQ(read.error, QString::fromUtf8("The file \u201cstatement.txt\u201d couldn\u2019t be opened: "
                                                    "\u201cstatement.txt\u201d is not a regular file."));
        }
    }
    // `readFirstSheet` is also checked directly, outside `readFile`.
    const QString workbook = dir.filePath(QStringLiteral("ledger.xlsx"));
    kv::test::FifoGuard fifo(workbook);
    EXPECT_FALSE(kv::XLSX::readFirstSheet(workbook).ok());
    EXPECT_FALSE(fifo.rescued());
}

} // namespace
