#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kv::StatementText {

// The statement files the import accepts, in the order the file chooser lists them.
const QStringList& acceptedExtensions();

inline const QString pdfFailureMessage = QStringLiteral(
    "Couldn't read text from this PDF. If it's a scanned image, export a CSV/Excel statement instead, or paste the "
    "rows.");
inline const QString emailFailureMessage =
    QStringLiteral("Couldn't read this email. Open it and paste the transaction text instead.");

// What reading one chosen file gave: the text for the editor, or the message to show. Exactly one
// of the two is set.
struct FileText
{
    std::optional<QString> text;
    std::optional<QString> error;
};

// Reads a statement file by its extension (compared in lower case; the contents are never
// sniffed): xlsx rows as tab-separated lines, pdf and eml through their extractors, anything else
// as strict UTF-8 text, unchanged.
FileText readFile(const QString& path);

// Text of every page that has some, each followed by a line feed; empty for a document without
// text; none when the document cannot be opened (missing, corrupt or password-protected).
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
