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
    static const QStringList list{QStringLiteral("pdf"), QStringLiteral("xlsx"), QStringLiteral("csv"),
                                  QStringLiteral("txt"), QStringLiteral("tsv"),  QStringLiteral("eml")};
    return list;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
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

QString joinRows(const XLSX::Rows& rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList& row : rows)
        lines.append(row.join(u'\t'));
    return lines.join(u'\n');
}

} // namespace

FileText readFile(const QString& path)
{
    const QFileInfo info(path);
    const QString ext = info.suffix().toLower();
    FileText result;
    if (ext == u"xlsx") {
        const auto rows = XLSX::readFirstSheet(path);
        if (rows)
            result.text = joinRows(rows.value());
        else
            result.error = rows.error().description();
        return result;
    }
    if (ext == u"pdf") {
        const auto text = textFromPDF(path);
        if (!text || isBlank(*text))
            result.error = pdfFailureMessage;
        else
            result.text = *text;
        return result;
    }
    if (ext == u"eml") {
        const auto text = textFromEML(path);
        if (!text || isBlank(*text))
            result.error = emailFailureMessage;
        else
            result.text = *text;
        return result;
    }
    QFile file;
    if (const Status opened = regularfile::open(file, path); !opened) {
        result.error =
            QStringLiteral("The file “%1” couldn’t be opened: %2").arg(info.fileName(), opened.error().message);
        return result;
    }
    const auto text = decodeUtf8(file.readAll());
    if (!text)
        result.error = QStringLiteral("The file “%1” couldn’t be opened using text encoding Unicode (UTF-8).")
                           .arg(info.fileName());
    else
        result.text = *text;
    return result;
}

namespace {

void quietPoppler(const QString&, const QVariant&) {}

} // namespace

std::optional<QString> textFromPDF(const QString& path)
{
    // The library reports damaged files on stderr; the caller shows its own message instead.
    static const bool quiet = (Poppler::setDebugErrorFunction(quietPoppler, QVariant()), true);
    Q_UNUSED(quiet);
    // The library would open the path itself, and wait on a FIFO; it gets the checked bytes instead.
    QFile file;
    if (!regularfile::open(file, path))
        return std::nullopt;
    const QByteArray bytes = file.readAll(); // kept alive as long as the document
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked())
        return std::nullopt;
    QStringList pageTexts;
    const int pages = document->numPages();
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<Poppler::Page> page = document->page(i);
        if (page)
            pageTexts.append(page->text(QRectF()));
    }
    return joinPageTexts(pageTexts);
}

QString joinPageTexts(const QStringList& pageTexts)
{
    QString text;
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
    const QString raw = decodeUtf8(bytes).value_or(QString::fromLatin1(bytes));
    QString decoded = CSV::decodeQuotedPrintable(raw);
    if (!decoded.contains(u'<'))
        return decoded;
    const QString plain = htmlToText(decoded).trimmed();
    return plain.isEmpty() ? decoded : plain;
}

} // namespace kv::StatementText
