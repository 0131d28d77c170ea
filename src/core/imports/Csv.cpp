/*
 * Splits comma-separated text into rows of fields, writes one row back with quoting, and decodes
 * quoted-printable text. parse makes one forward scan that keeps the field being built, the
 * current row and a flag for being inside quotes. Line feeds inside quotes are copied into the
 * field, so a quoted note can span lines. Blank rows are filtered only after the whole scan.
 * decodeQuotedPrintable works on UTF-8 bytes, so escaped multi-byte sequences join up before the
 * final decode.
 */
#include "core/imports/Csv.h"

#include "core/model/HexDigits.h"
#include "core/model/TextTrim.h"

#include <QByteArray>

namespace kv::CSV {

namespace {

// A row counts as blank when every character of every field is horizontal space; a row of empty
// fields, such as one read from ",,", is blank too.
bool isBlankRow(const QStringList& fields)
{
    for (const QString& field : fields) {
        for (QChar c : field) {
            if (!isHorizontalSpace(c))
                return false;
        }
    }
    return true;
}

} // namespace

Rows parse(const QString& text)
{
    Rows rows;
    QStringList current;
    QString field;
    bool inQuotes = false;

    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = data[i];
        if (inQuotes) {
            if (c == u'"') {
                // A doubled quote inside quotes is one literal quote: "a""b" reads as a"b.
                if (i + 1 < n && data[i + 1] == u'"') {
                    field += u'"';
                    i += 2;
                    continue;
                }
                // A lone quote only ends quoting; text after it joins the same field, so "ab"cd
                // reads as abcd.
                inQuotes = false;
                ++i;
                continue;
            }
            // Copy the run up to the next quote in one step: long quoted notes stay cheap.
            qsizetype j = i;
            while (j < n && data[j] != u'"')
                ++j;
            field.append(data + i, j - i);
            i = j;
            continue;
        }
        switch (c.unicode()) {
        case u'"':
            inQuotes = true;
            break;
        case u',':
            current.append(field);
            field.clear();
            break;
        // Carriage returns outside quotes are dropped, so CRLF line ends split rows just as LF
        // does; inside quotes they are kept.
        case u'\r':
            break;
        case u'\n':
            current.append(field);
            field.clear();
            rows.append(current);
            current.clear();
            break;
        default: {
            qsizetype j = i + 1;
            while (j < n) {
                const char16_t u = data[j].unicode();
                if (u == u'"' || u == u',' || u == u'\r' || u == u'\n')
                    break;
                ++j;
            }
            field.append(data + i, j - i);
            i = j;
            continue;
        }
        }
        ++i;
    }
    // Text without a final line feed still gives its last row; after a trailing line feed both are
    // empty, so no extra row appears.
    if (!field.isEmpty() || !current.isEmpty()) {
        current.append(field);
        rows.append(current);
    }

    Rows kept;
    kept.reserve(rows.size());
    for (QStringList& r : rows) {
        if (!isBlankRow(r))
            kept.append(std::move(r));
    }
    return kept;
}

QString row(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        const QString& f = fields[i];
        // Quotes are doubled inside a quoted field, so a"b is written "a""b", which parse reads
        // back as a"b.
        if (f.contains(u',') || f.contains(u'"') || f.contains(u'\n')) {
            QString escaped = f;
            escaped.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            line += u'"';
            line += escaped;
            line += u'"';
        } else {
            line += f;
        }
    }
    return line;
}

QString decodeQuotedPrintable(const QString& text)
{
    QString joined = text;
    // Soft breaks go before escapes are read, so "=\n" is never taken for a malformed escape.
    joined.remove(QStringLiteral("=\r\n"));
    joined.remove(QStringLiteral("=\n"));

    // Working on the UTF-8 bytes gives the same result as walking characters: the escape's two
    // characters must be ASCII hex digits, and every other character passes through as its bytes.
    const QByteArray in = joined.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = in[i];
        // Both hex digits must exist; an '=' among the last two bytes stays literal.
        if (c == '=' && i + 2 < n) {
            const int hi = hexDigitValue(in[i + 1]);
            const int lo = hexDigitValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // "=C3=A9" gives bytes 0xC3 0xA9 (12*16+3 = 195), which fromUtf8 reads as é.
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

} // namespace kv::CSV
