/*
 * Builds an xlsx package from a list of sheets and writes it to disk. package() builds four fixed
 * parts (content types, package relationships, workbook, workbook relationships) and one worksheet
 * part per sheet. Sheets are numbered from 1, so sheetN.xml, sheetId N and relationship rIdN line
 * up across the parts. detail::zipEntries then deflates the parts into an in-memory archive, and
 * write() saves those bytes through QSaveFile. Text passes through escape(), numbers through
 * numberText(), and cell references are built with columnName().
 */
#include "core/imports/Xlsx.h"

#include <QSaveFile>

#include <zip.h>

#include <charconv>
#include <cmath>

namespace kv::XLSX {
namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelsNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
const char kOfficeRelsNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// This is the XML 1.0 Char range: control characters other than tab, LF and CR fail it, as do lone
// surrogate code points and U+FFFE/U+FFFF.
bool isXmlChar(char32_t u)
{
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0x10FFFF);
}

void appendEscaped(QByteArray& out, const QString& text)
{
    out.append(escape(text).toUtf8());
}

// Only the workbook and the worksheets need overrides; the relationship parts take their type from
// the rels default.
QByteArray contentTypes(qsizetype sheetCount)
{
    QByteArray out(kDeclaration);
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n";
    out += "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n";
    out += "<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n";
    out += "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>\n";
    for (qsizetype i = 1; i <= sheetCount; ++i) {
        out += "<Override PartName=\"/xl/worksheets/sheet" + QByteArray::number(i) +
               ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    out += "\n</Types>";
    return out;
}

QByteArray packageRels()
{
    QByteArray out(kDeclaration);
    out += QByteArray("<Relationships xmlns=\"") + kRelsNs + "\">\n";
    out += QByteArray("<Relationship Id=\"rId1\" Type=\"") + kOfficeRelsNs +
           "/officeDocument\" Target=\"xl/workbook.xml\"/>\n";
    out += "</Relationships>";
    return out;
}

QByteArray workbook(const QList<Sheet>& sheets)
{
    QByteArray out(kDeclaration);
    out += QByteArray("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kOfficeRelsNs + "\">\n";
    out += "<sheets>";
    // Sheet i gets sheetId and r:id i+1, matching the rIdN entries that workbookRels writes for
    // worksheets/sheetN.xml.
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        out += "<sheet name=\"";
        appendEscaped(out, sheets[i].name);
        out += "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    }
    out += "</sheets>\n</workbook>";
    return out;
}

QByteArray workbookRels(qsizetype sheetCount)
{
    QByteArray out(kDeclaration);
    out += QByteArray("<Relationships xmlns=\"") + kRelsNs + "\">";
    for (qsizetype i = 1; i <= sheetCount; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "<Relationship Id=\"rId" + n + "\" Type=\"" + kOfficeRelsNs + "/worksheet\" Target=\"worksheets/sheet" +
               n + ".xml\"/>";
    }
    out += "</Relationships>";
    return out;
}

QByteArray worksheet(const Sheet& sheet)
{
    QByteArray out(kDeclaration);
    // This is only a capacity guess of about 200 bytes per row; the buffer still grows past it.
    out.reserve(256 + sheet.rows.size() * 200);
    out += QByteArray("<worksheet xmlns=\"") + kMainNs + "\"><sheetData>";
    // The letters for column c are computed once, the first time any row reaches that column.
    QList<QByteArray> columns; // letters reused across rows
    // Every row is written, an empty one as an empty row element. Each cell carries an explicit
    // reference, so a skipped non-finite cell does not shift the cells after it.
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const QByteArray rowNumber = QByteArray::number(r + 1);
        out += "<row r=\"" + rowNumber + "\">";
        const auto& cells = sheet.rows[r];
        for (qsizetype c = 0; c < cells.size(); ++c) {
            while (columns.size() <= c)
                columns.append(columnName(int(columns.size())).toLatin1());
            const Cell& cell = cells[c];
            if (cell.isNumber()) {
                // A value that is not finite has no SpreadsheetML form: the cell is left out.
                if (!std::isfinite(cell.numberValue()))
                    continue;
                out += "<c r=\"" + columns[c] + rowNumber + "\"><v>";
                out += numberText(cell.numberValue()).toLatin1();
                out += "</v></c>";
            } else {
                // Text always goes inline instead of through a shared-string table;
                // xml:space="preserve" keeps leading and trailing spaces.
                out += "<c r=\"" + columns[c] + rowNumber + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
                appendEscaped(out, cell.textValue());
                out += "</t></is></c>";
            }
        }
        out += "</row>";
    }
    out += "</sheetData></worksheet>";
    return out;
}

Error zipError(int status)
{
    return Error{errorDomain, ZipFailed, QStringLiteral("zip failed (status %1)").arg(status)};
}

} // namespace

// Bijective base 26: 0 gives "A", 25 gives "Z", 26 gives "AA" (26%26 = 0 gives A, then 26/26-1 = 0
// gives A), 701 gives "ZZ" and 702 gives "AAA". A negative index is clamped to "A".
QString columnName(int index)
{
    QString name;
    qint64 n = std::max(index, 0);
    for (;;) {
        name.prepend(QChar(u'A' + char16_t(n % 26)));
        if (n <= 25)
            break;
        // There is no zero digit, so after each letter the remaining quotient is shifted down by
        // one.
        n = n / 26 - 1;
    }
    return name;
}

QString numberText(double value)
{
    // A non-finite value gives an empty string; worksheet() skips such cells before calling this.
    if (!std::isfinite(value))
        return QString();
    // Plain decimals from 0.0001 up to 2^54, exponent form outside: a bare shortest form would
    // write amounts such as 100000 as 1e+05.
    const double magnitude = std::fabs(value);
    // Zero is forced to fixed form so it reads "0.0" instead of "0e+00". Without a precision,
    // to_chars gives the shortest text that round-trips in the chosen format, for example 0.1 as
    // "0.1".
    const auto format = (value == 0 || (magnitude >= 1e-4 && magnitude <= 0x1p54)) ? std::chars_format::fixed
                                                                                   : std::chars_format::scientific;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, format);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    // Fixed output of a whole number has no point, so 100000 becomes "100000.0"; scientific text
    // such as "1e-05" already marks itself as a number and is left as is.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        char32_t u = ch.unicode();
        // A valid pair is copied whole before the checks below, which would otherwise drop each
        // half as a surrogate.
        if (ch.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += ch;
            out += text[i + 1];
            ++i;
            continue;
        }
        if (ch.isSurrogate() || !isXmlChar(u))
            continue; // XML 1.0 cannot carry it: dropped
        switch (u) {
        case U'&':
            out += QLatin1String("&amp;");
            break;
        case U'<':
            out += QLatin1String("&lt;");
            break;
        case U'>':
            out += QLatin1String("&gt;");
            break;
        // Apostrophes are left as they are, because every attribute this writer emits is
        // double-quoted.
        case U'"':
            out += QLatin1String("&quot;");
            break;
        // A literal carriage return would be turned into a line feed by an XML reader's line-end
        // normalisation; the character reference keeps it as written.
        case U'\r':
            out += QLatin1String("&#13;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

namespace detail {

Result<QByteArray> zipEntries(const QList<QPair<QString, QByteArray>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    // An empty, growable memory buffer is the archive's destination.
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!target) {
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        return zipError(code);
    }
    // Without this extra reference, zip_close would free the buffer along with the archive, and
    // the written bytes could not be read back.
    zip_source_keep(target); // stays ours after zip_close so the bytes can be read back
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (!archive) {
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        zip_source_free(target);
        zip_source_free(target);
        return zipError(code);
    }
    zip_error_fini(&error);

    // Drops the unfinished archive, then releases the reference taken by zip_source_keep.
    auto fail = [&](int code) {
        zip_discard(archive);
        zip_source_free(target);
        return zipError(code);
    };
    for (const auto& [name, data] : entries) {
        // The entry data lives in `entries` until zip_close, so libzip need not copy it.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!source)
            return fail(zip_error_code_zip(zip_get_error(archive)));
        const QByteArray utf8Name = name.toUtf8();
        // Entry names are stored flagged as UTF-8, so non-ASCII sheet part names survive.
        const zip_int64_t index = zip_file_add(archive, utf8Name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            const int code = zip_error_code_zip(zip_get_error(archive));
            zip_source_free(source);
            return fail(code);
        }
        // Spreadsheet XML is repetitive: the fastest deflate level already shrinks it about
        // tenfold, at a fraction of the default level's time for a 100k-row ledger.
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) < 0)
            return fail(zip_error_code_zip(zip_get_error(archive)));
    }
    // zip_close is where libzip reads each source, compresses it and writes the archive into
    // target, so a fault in any entry can first surface here.
    if (zip_close(archive) < 0)
        return fail(zip_error_code_zip(zip_get_error(archive)));

    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    // The buffer is reopened for reading; its stat size is the full archive length, and all of it
    // is read in one call.
    if (zip_source_stat(target, &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(target) < 0) {
        const int code = zip_error_code_zip(zip_source_error(target));
        zip_source_free(target);
        return zipError(code);
    }
    bytes.resize(qsizetype(st.size));
    const zip_int64_t n = zip_source_read(target, bytes.data(), st.size);
    zip_source_close(target);
    const int code = zip_error_code_zip(zip_source_error(target));
    zip_source_free(target);
    // A short read is reported with the source's own error, or with ZIP_ER_READ when the source
    // recorded none.
    if (n != zip_int64_t(st.size))
        return zipError(code != 0 ? code : ZIP_ER_READ);
    return bytes;
}

} // namespace detail

namespace {

// Shared by package() and write() so both cancel points report the same error.
Error packingCancelled()
{
    return Error{errorDomain, Cancelled, QStringLiteral("Writing the workbook was cancelled.")};
}

// An empty check function means the write is never cancelled.
bool packingStopAsked(const WriteCancelCheck& cancelled)
{
    return cancelled && cancelled();
}

} // namespace

// An empty list fails with NoSheets. Cancellation is checked before each worksheet is built and
// once more before zipping; the zip step itself cannot be interrupted.
Result<QByteArray> package(const QList<Sheet>& sheets, const WriteCancelCheck& cancelled)
{
    if (sheets.isEmpty())
        return Error{errorDomain, NoSheets, QStringLiteral("A workbook needs at least one sheet.")};
    QList<QPair<QString, QByteArray>> entries;
    // Four fixed parts plus one per sheet.
    entries.reserve(4 + sheets.size());
    entries.append({QStringLiteral("[Content_Types].xml"), contentTypes(sheets.size())});
    entries.append({QStringLiteral("_rels/.rels"), packageRels()});
    entries.append({QStringLiteral("xl/workbook.xml"), workbook(sheets)});
    entries.append({QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels(sheets.size())});
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        if (packingStopAsked(cancelled))
            return packingCancelled();
        entries.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), worksheet(sheets[i])});
    }
    if (packingStopAsked(cancelled))
        return packingCancelled();
    return detail::zipEntries(entries);
}

Status write(const QList<Sheet>& sheets, const QString& path, const WriteCancelCheck& cancelled)
{
    Result<QByteArray> bytes = package(sheets, cancelled);
    if (!bytes)
        return bytes.error();
    // Written beside the destination and renamed over it, so a failure keeps the old file.
    QSaveFile file(path);
    // On a failed open or a short write, the temporary file is discarded, and the error carries
    // the QFileDevice error code under the "File" domain.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.value()) != bytes.value().size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Error{QStringLiteral("File"), int(file.error()),
                     QStringLiteral("Could not write the workbook: %1").arg(reason)};
    }
    // Asked once the bytes are out, as late as the rename allows.
    if (packingStopAsked(cancelled)) {
        file.cancelWriting();
        return packingCancelled();
    }
    // Only commit replaces the destination; a failed commit leaves the existing file untouched.
    if (!file.commit()) {
        const QString reason = file.errorString();
        return Error{QStringLiteral("File"), int(file.error()),
                     QStringLiteral("Could not write the workbook: %1").arg(reason)};
    }
    return Done{};
}

} // namespace kv::XLSX
