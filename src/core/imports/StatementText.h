#pragma once

#include "core/imports/ImportLimits.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv::StatementText {

// Asked between steps of a long read (pages, parts of a workbook); true stops the read.
using CancelCheck = std::function<bool()>;

// Bounds on one read. The AI reader sends a small part of the text anyway; these only stop a file
// that would hold the reader (or the editor that shows the text) for minutes or take gigabytes.
inline constexpr int kMaxPdfPages = 1000;
// The PDF library reads a document whole into memory; a statement of a thousand pages, scanned
// pictures included, stays well under this.
inline constexpr qint64 kMaxPdfBytes = 128LL * 1024 * 1024;
inline constexpr qsizetype kMaxTextChars = importlimits::kMaxTextChars;

// The statement files the import accepts, in the order the file chooser lists them.
const QStringList& acceptedExtensions();

inline const QString pdfFailureMessage = QStringLiteral(
    "Couldn't read text from this PDF. If it's a scanned image, export a CSV/Excel statement instead, or paste the "
    "rows.");
inline const QString emailFailureMessage =
    QStringLiteral("Couldn't read this email. Open it and paste the transaction text instead.");
inline const QString tooMuchTextMessage =
    QStringLiteral("This file holds more text than a statement import can read (over 8 million characters). "
                   "Export a shorter period instead, or paste the rows.");
inline const QString tooManyPagesMessage =
    QStringLiteral("This PDF has more than 1000 pages, more than a statement import can read. Export a shorter "
                   "period instead, or paste the rows.");
inline const QString pdfTooLargeMessage =
    QStringLiteral("This PDF is larger than a statement import can read (over 128 MB). Export a shorter period "
                   "instead, or paste the rows.");
inline const QString cancelledMessage = QStringLiteral("Reading the file was cancelled.");

// What reading one chosen file gave: the text for the editor, or the message to show. Exactly one
// of the two is set.
struct FileText
{
    std::optional<QString> text;
    std::optional<QString> error;
};

// Reads a statement file by its extension (compared in lower case; the contents are never
// sniffed): xlsx rows as tab-separated lines, pdf and eml through their extractors, anything else
// as strict UTF-8 text, unchanged. A PDF of more than kMaxPdfBytes bytes or kMaxPdfPages pages, or a text of more than
// kMaxTextChars characters, is refused with its message; a read that `cancelled` stops gives
// cancelledMessage. Takes long on large files: call it off the GUI thread.
FileText readFile(const QString& path, const CancelCheck& cancelled = {});

// Text of every page that has some, each followed by a line feed; empty for a document without
// text; none when the document cannot be opened (missing, corrupt or password-protected) or passes
// a bound of readFile.
std::optional<QString> textFromPDF(const QString& path);

// The document text from its pages' texts as the PDF library returns them: each page that has
// some text loses its own trailing line ends and gets exactly one; a page without text adds
// nothing.
QString joinPageTexts(const QStringList& pageTexts);

// Readable text of an e-mail file: UTF-8, else Latin-1; quoted-printable decoded over the whole
// file; when the result holds a "<" it is read as HTML. None when the file cannot be read.
std::optional<QString> textFromEML(const QString& path);
// The same for the bytes of an e-mail file already read.
QString textFromEMLData(const QByteArray& bytes);

// Plain text of an HTML document. Written by hand so nothing is ever fetched: no images, styles,
// frames or links are loaded. Scripts, styles and comments are dropped, block elements end
// lines, table cells are separated by tabs, entities are decoded.
QString htmlToText(const QString& html);

// Strict UTF-8 decoding: none when the bytes are not valid UTF-8.
std::optional<QString> decodeUtf8(const QByteArray& bytes);

} // namespace kv::StatementText
