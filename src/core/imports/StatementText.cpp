/*
 * Turns a statement file the user chose into plain text for the editor, or a message saying why it
 * couldn't. readFile picks a reader by the lower-cased extension. A workbook's first sheet is read
 * under this import's own bounds and joined into tab-separated lines. A PDF is read from checked
 * bytes one page at a time. An e-mail is decoded and stripped of HTML, and anything else must be
 * strict UTF-8. Each path checks its bound before the costly step where it can and again on the
 * result, and every outcome is a FileText with exactly one of text or error set.
 */
#include "core/imports/StatementText.h"

#include "core/imports/Csv.h"
#include "core/imports/Xlsx.h"
#include "core/model/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <poppler/qt6/poppler-qt6.h>

namespace kv::StatementText {

const QStringList& acceptedExtensions()
{
    // Built on the first call and kept, so the returned reference stays valid for as long as the
    // program runs.
    static const QStringList list{QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("csv"),
                                  QStringLiteral("txt"), QStringLiteral("tsv"),  QStringLiteral("eml")};
    return list;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    // The stateless flag keeps no partial sequence for a later call, so bytes cut off in the
    // middle of a character count as an error rather than being silently held back.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

namespace {

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

constexpr qint64 kMaxFileBytes = importlimits::kMaxFileBytes;

// Sets only the error, which keeps FileText's rule that exactly one of its two members is set.
FileText failure(const QString& message)
{
    FileText result;
    result.error = message;
    return result;
}

// The rows as tab-separated lines; none when that text would pass the bound, which is checked
// before anything is joined.
std::optional<QString> joinRows(const XLSX::Rows& rows)
{
    // Each row adds its cell count for its separators; for example, ["a","bc",""] counts 3 + 1 + 2
    // + 0 = 6, enough for "a\tbc\t" and the line feed before the next row. The last row's line
    // feed is never written, so the total is at most one too high.
    qint64 total = 0;
    for (const QStringList& row : rows) {
        total += row.size(); // the tabs between cells and the line feed after the row
        for (const QString& cell : row)
            total += cell.size();
        // Checked after each row, so a sheet far past the bound stops being summed at the first
        // row that crosses it.
        if (total > kMaxTextChars)
            return std::nullopt;
    }
    QString text;
    text.reserve(qsizetype(total));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            text += u'\n';
        const QStringList& row = rows.at(r);
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += u'\t';
            text += row.at(i);
        }
    }
    return text;
}

FileText readWorkbook(const QString& path, const CancelCheck& cancelled)
{
    // These replace the reader's looser defaults (32 million characters, 20 million cells) with
    // the bounds this import shares with the ledger's imports.
    XLSX::ReadLimits limits;
    limits.maxTextChars = kMaxTextChars;
    limits.maxCells = importlimits::kMaxCells;
    limits.cancelled = cancelled;
    const auto rows = XLSX::readFirstSheet(path, limits);
    if (!rows) {
        // The two errors this import has its own words for are mapped to the shared messages; any
        // other reader error shows its own description.
        if (rows.error().domain == XLSX::errorDomain && rows.error().code == XLSX::TextTooLarge)
            return failure(tooMuchTextMessage);
        if (rows.error().domain == XLSX::errorDomain && rows.error().code == XLSX::Cancelled)
            return failure(cancelledMessage);
        return failure(rows.error().description());
    }
    // This can still fail after the reader accepted the sheet, because the reader's text bound
    // leaves out the tabs and line feeds joinRows adds.
    std::optional<QString> text = joinRows(rows.value());
    if (!text)
        return failure(tooMuchTextMessage);
    FileText result;
    result.text = std::move(*text);
    return result;
}

// An empty sink for the PDF library's debug and error output.
void quietPoppler(const QString&, const QVariant&) {}

enum class PdfRead
{
    Read,
    Unopened,
    TooLarge,
    TooManyPages,
    TooMuchText,
    Cancelled,
};

// Writes `text` only when it returns Read. The static local runs the library setup once, on the
// first call, even when reads run on several threads.
PdfRead readPdf(const QString& path, const CancelCheck& cancelled, QString* text)
{
    // The library reports damaged files on stderr; the caller shows its own message instead.
    static const bool quiet = (Poppler::setDebugErrorFunction(quietPoppler, QVariant()), true);
    Q_UNUSED(quiet);
    // The library would open the path itself, and wait on a FIFO; it gets the checked bytes instead.
    QFile file;
    if (!regularfile::open(file, path))
        return PdfRead::Unopened;
    // The size is checked before anything is read, and again after the read of at most one byte
    // past the bound, so a file that grew in between is still refused.
    if (file.size() > kMaxPdfBytes)
        return PdfRead::TooLarge;
    const QByteArray bytes = file.read(kMaxPdfBytes + 1); // kept alive as long as the document
    if (bytes.size() > kMaxPdfBytes)
        return PdfRead::TooLarge;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    // A password-protected document is treated like one that cannot be opened.
    if (!document || document->isLocked())
        return PdfRead::Unopened;
    const int pages = document->numPages();
    // The page count is checked before any page's text is extracted.
    if (pages > kMaxPdfPages)
        return PdfRead::TooManyPages;
    QStringList pageTexts;
    qint64 total = 0;
    for (int i = 0; i < pages; ++i) {
        if (cancelled && cancelled())
            return PdfRead::Cancelled;
        std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            continue;
        pageTexts.append(page->text(QRectF()));
        // The extra one is the line end that joinPageTexts adds for each page; the page's own
        // trailing line ends are still counted here, so the total can only run high.
        total += pageTexts.last().size() + 1;
        if (total > kMaxTextChars)
            return PdfRead::TooMuchText;
    }
    *text = joinPageTexts(pageTexts);
    return PdfRead::Read;
}

FileText readPdfFile(const QString& path, const CancelCheck& cancelled)
{
    QString text;
    switch (readPdf(path, cancelled, &text)) {
    case PdfRead::Read:
        break;
    case PdfRead::Unopened:
        return failure(pdfFailureMessage);
    case PdfRead::TooLarge:
        return failure(pdfTooLargeMessage);
    case PdfRead::TooManyPages:
        return failure(tooManyPagesMessage);
    case PdfRead::TooMuchText:
        return failure(tooMuchTextMessage);
    case PdfRead::Cancelled:
        return failure(cancelledMessage);
    }
    // A PDF with no text layer is an error here, although textFromPDF returns its empty text.
    if (isBlank(text))
        return failure(pdfFailureMessage);
    FileText result;
    result.text = std::move(text);
    return result;
}

// The file's bytes; none when it cannot be opened (with the reason in `error`) or is larger than a
// statement text may be.
std::optional<QByteArray> readBytes(const QString& path, QString* error, bool* tooLarge)
{
    QFile file;
    if (const Status opened = regularfile::open(file, path); !opened) {
        *error = opened.error().message;
        return std::nullopt;
    }
    if (file.size() > kMaxFileBytes) {
        *tooLarge = true;
        return std::nullopt;
    }
    return file.read(kMaxFileBytes + 1);
}

} // namespace

FileText readFile(const QString& path, const CancelCheck& cancelled)
{
    const QFileInfo info(path);
    // The extension is the part after the last dot, lower-cased, so "May.Statement.CSV" is read as
    // csv.
    const QString ext = info.suffix().toLower();
    if (ext == u"xlsx")
        return readWorkbook(path, cancelled);
    if (ext == u"pdf")
        return readPdfFile(path, cancelled);

    QString openError;
    bool tooLarge = false;
    // The size is checked before the eml and plain-text branches split, so both refuse an
    // oversized file with the same message.
    const std::optional<QByteArray> bytes = readBytes(path, &openError, &tooLarge);
    if (tooLarge)
        return failure(tooMuchTextMessage);
    if (ext == u"eml") {
        // An e-mail that cannot be opened gets the e-mail message, not the reason the open failed.
        if (!bytes)
            return failure(emailFailureMessage);
        QString text = textFromEMLData(*bytes);
        if (isBlank(text))
            return failure(emailFailureMessage);
        // A file under the byte bound can still decode to more characters than the text bound
        // allows; the e-mail path checks this on its final text.
        if (text.size() > kMaxTextChars)
            return failure(tooMuchTextMessage);
        FileText result;
        result.text = std::move(text);
        return result;
    }
    if (!bytes)
        return failure(
            QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened: %2").arg(info.fileName(), openError));
    std::optional<QString> text = decodeUtf8(*bytes);
    if (!text)
        return failure(
            QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened using text encoding Unicode (UTF-8).")
                .arg(info.fileName()));
    // For example, a 20 MB ASCII file passes the 32-million-byte check but decodes to 20 million
    // characters, which is over the 8-million-character bound.
    if (text->size() > kMaxTextChars)
        return failure(tooMuchTextMessage);
    FileText result;
    result.text = std::move(*text);
    return result;
}

std::optional<QString> textFromPDF(const QString& path)
{
    QString text;
    // Runs with no cancel check, and any refusal, including a bound, becomes none.
    if (readPdf(path, {}, &text) != PdfRead::Read)
        return std::nullopt;
    return text;
}

QString joinPageTexts(const QStringList& pageTexts)
{
    QString text;
    // Taken by value, so chopping the line ends leaves the caller's list as it was; for example,
    // ["a\r\n", "", "b"] gives "a\nb\n".
    for (QString pageText : pageTexts) {
        // The library ends a page's last line itself; each page gets exactly one line end here.
        while (pageText.endsWith(u'\n') || pageText.endsWith(u'\r'))
            pageText.chop(1);
        // A page without a text layer (a scanned image) adds nothing, not even a line end.
        if (pageText.isEmpty())
            continue;
        text += pageText;
        text += u'\n';
    }
    return text;
}

std::optional<QString> textFromEML(const QString& path)
{
    QFile file;
    if (!regularfile::open(file, path))
        return std::nullopt;
    return textFromEMLData(file.readAll());
}

QString textFromEMLData(const QByteArray& bytes)
{
    // Latin-1 maps every byte to a character, so the fallback always gives text.
    const QString raw = decodeUtf8(bytes).value_or(QString::fromLatin1(bytes));
    // Decoded over the whole text, headers included, before the check for markup.
    QString decoded = CSV::decodeQuotedPrintable(raw);
    if (!decoded.contains(u'<'))
        return decoded;
    const QString plain = htmlToText(decoded).trimmed();
    // HTML that gives no visible text falls back to the decoded source, so markup-only mail is
    // never turned into nothing.
    return plain.isEmpty() ? decoded : plain;
}

} // namespace kv::StatementText
