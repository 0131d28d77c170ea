/*
 * Turns HTML into plain text in one pass over its characters. Tags are found, named and mapped to
 * a kind of break, and hidden elements are skipped up to their closing tag. Entities are decoded,
 * and every other character goes through whitespace folding. Converter carries the state shared
 * across the pass: the output, a pending space, the depth of pre elements and the count of cells
 * in the current table row. After the pass, lines lose trailing spaces and tabs, and runs of blank
 * lines fold to one.
 */
#include "core/imports/StatementText.h"

#include <QHash>

#include <optional>

namespace kv::StatementText {
namespace {

// The break a tag asks for: none, a forced line feed, a line start, a blank line, a tab between
// cells, or a line start that also resets the cell count.
enum class Break
{
    None,
    Hard,
    Line,
    Paragraph,
    Cell,
    Row
};

// Inline tags such as span or b are absent from the table and give None, adding nothing; the
// caller passes the name lowercased.
Break breakFor(const QString& tag)
{
    static const QHash<QString, Break> table = {
        {QStringLiteral("br"), Break::Hard},
        {QStringLiteral("tr"), Break::Row},
        {QStringLiteral("li"), Break::Line},
        {QStringLiteral("dt"), Break::Line},
        {QStringLiteral("dd"), Break::Line},
        {QStringLiteral("div"), Break::Line},
        {QStringLiteral("p"), Break::Paragraph},
        {QStringLiteral("h1"), Break::Paragraph},
        {QStringLiteral("h2"), Break::Paragraph},
        {QStringLiteral("h3"), Break::Paragraph},
        {QStringLiteral("h4"), Break::Paragraph},
        {QStringLiteral("h5"), Break::Paragraph},
        {QStringLiteral("h6"), Break::Paragraph},
        {QStringLiteral("table"), Break::Paragraph},
        {QStringLiteral("ul"), Break::Paragraph},
        {QStringLiteral("ol"), Break::Paragraph},
        {QStringLiteral("blockquote"), Break::Paragraph},
        {QStringLiteral("pre"), Break::Paragraph},
        {QStringLiteral("hr"), Break::Paragraph},
        {QStringLiteral("section"), Break::Line},
        {QStringLiteral("article"), Break::Line},
        {QStringLiteral("header"), Break::Line},
        {QStringLiteral("footer"), Break::Line},
        {QStringLiteral("tbody"), Break::Line},
        {QStringLiteral("thead"), Break::Line},
        {QStringLiteral("td"), Break::Cell},
        {QStringLiteral("th"), Break::Cell},
    };
    return table.value(tag, Break::None);
}

// Elements whose content is never text a reader sees.
bool isHiddenContent(const QString& tag)
{
    return tag == u"script" || tag == u"style" || tag == u"head" || tag == u"title" || tag == u"noscript" ||
           tag == u"template" || tag == u"xml";
}

// A name missing from the table gives none, and the '&' then stays as text; "shy" maps to empty,
// so a soft hyphen vanishes.
std::optional<QString> entityText(const QString& name)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QString(QChar(0x00A0))},
        {QStringLiteral("euro"), QString(QChar(0x20AC))},
        {QStringLiteral("pound"), QString(QChar(0x00A3))},
        {QStringLiteral("yen"), QString(QChar(0x00A5))},
        {QStringLiteral("cent"), QString(QChar(0x00A2))},
        {QStringLiteral("copy"), QString(QChar(0x00A9))},
        {QStringLiteral("reg"), QString(QChar(0x00AE))},
        {QStringLiteral("trade"), QString(QChar(0x2122))},
        {QStringLiteral("ndash"), QString(QChar(0x2013))},
        {QStringLiteral("mdash"), QString(QChar(0x2014))},
        {QStringLiteral("hellip"), QString(QChar(0x2026))},
        {QStringLiteral("lsquo"), QString(QChar(0x2018))},
        {QStringLiteral("rsquo"), QString(QChar(0x2019))},
        {QStringLiteral("ldquo"), QString(QChar(0x201C))},
        {QStringLiteral("rdquo"), QString(QChar(0x201D))},
        {QStringLiteral("bull"), QString(QChar(0x2022))},
        {QStringLiteral("middot"), QString(QChar(0x00B7))},
        {QStringLiteral("times"), QString(QChar(0x00D7))},
        {QStringLiteral("laquo"), QString(QChar(0x00AB))},
        {QStringLiteral("raquo"), QString(QChar(0x00BB))},
        {QStringLiteral("deg"), QString(QChar(0x00B0))},
        {QStringLiteral("shy"), QString()},
        {QStringLiteral("zwnj"), QString(QChar(0x200C))},
        {QStringLiteral("zwj"), QString(QChar(0x200D))},
        {QStringLiteral("minus"), QString(QChar(0x2212))},
    };
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return std::nullopt;
    return it.value();
}

// Decodes the entity starting at `pos` (the '&'); on success appends its text and returns the
// position after it, otherwise returns `pos`.
qsizetype decodeEntity(const QString& html, qsizetype pos, QString& out)
{
    const qsizetype n = html.size();
    qsizetype end = pos + 1;
    // The name ends at ';', at a character that is not a letter, digit or '#', or after 12
    // characters, so "& more" never reaches a ';'.
    while (end < n && end - pos <= 12 && html[end] != u';' && (html[end].isLetterOrNumber() || html[end] == u'#'))
        ++end;
    // No ';' or an empty name, as in "&;", decodes nothing.
    if (end >= n || html[end] != u';' || end == pos + 1)
        return pos;
    const QString body = html.mid(pos + 1, end - pos - 1);
    if (body.startsWith(u'#')) {
        bool ok = false;
        // "&#233;" and "&#xE9;" both give é (0xE9 = 233); "&#;" fails because toUInt rejects empty
        // digits.
        const uint code = (body.size() > 1 && (body[1] == u'x' || body[1] == u'X')) ? body.mid(2).toUInt(&ok, 16)
                                                                                    : body.mid(1).toUInt(&ok, 10);
        // Zero, values past 0x10FFFF and surrogate codes are not characters, so the reference
        // stays literal.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return pos;
        const char32_t c = char32_t(code);
        out += QString::fromUcs4(&c, 1);
        return end + 1;
    }
    if (const auto text = entityText(body)) {
        out += *text;
        return end + 1;
    }
    return pos;
}

// One Converter per call: its members carry state across the whole run.
class Converter
{
public:
    QString run(const QString& html);

private:
    void text(QChar c);
    void lineBreak(Break kind, bool closing);

    QString m_out;
    // Set by whitespace outside pre; at most one space is written, just before the next visible
    // character.
    bool m_pendingSpace = false;
    // Depth of open pre elements; while above 0, whitespace is kept as it is.
    int m_pre = 0;
    // Cells opened in the current row, so the first cell gets no tab before it.
    int m_cellInRow = 0;
};

void Converter::text(QChar c)
{
    // Outside pre, a run of whitespace becomes one pending flag, so "a \n  b" gives "a b".
    if (m_pre == 0 && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f')) {
        m_pendingSpace = true;
        return;
    }
    // The pending space is dropped at the start of the output, at a line start and after a cell's
    // tab.
    if (m_pendingSpace && !m_out.isEmpty() && !m_out.endsWith(u'\n') && !m_out.endsWith(u'\t'))
        m_out += u' ';
    m_pendingSpace = false;
    m_out += c;
}

void Converter::lineBreak(Break kind, bool closing)
{
    // A break drops the pending space and trailing spaces, so no line ends with the space before a
    // tag.
    m_pendingSpace = false;
    while (m_out.endsWith(u' '))
        m_out.chop(1);
    const bool atLineStart = m_out.isEmpty() || m_out.endsWith(u'\n');
    switch (kind) {
    case Break::Hard:
        m_out += u'\n';
        break;
    case Break::Row:
        m_cellInRow = 0;
        if (!atLineStart)
            m_out += u'\n';
        break;
    case Break::Cell:
        // Cells are separated when the next one opens, so an empty cell still takes its place.
        if (!closing && m_cellInRow++ > 0)
            m_out += u'\t';
        break;
    case Break::Line:
        if (!atLineStart)
            m_out += u'\n';
        break;
    case Break::Paragraph:
        // This leaves exactly one blank line: "a" becomes "a\n\n", "a\n" gets one more line feed,
        // and empty output stays empty.
        if (!m_out.isEmpty() && !m_out.endsWith(QLatin1String("\n\n")))
            m_out += m_out.endsWith(u'\n') ? QStringLiteral("\n") : QStringLiteral("\n\n");
        break;
    case Break::None:
        break;
    }
}

QString Converter::run(const QString& html)
{
    const qsizetype n = html.size();
    qsizetype i = 0;
    QString hiddenUntil; // closing tag name while inside a hidden element
    while (i < n) {
        const QChar c = html[i];
        if (c == u'<' && i + 1 < n) {
            const QChar next = html[i + 1];
            // An unclosed comment hides the rest of the document.
            if (html.mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype close = html.indexOf(QLatin1String("-->"), i + 4);
                i = close < 0 ? n : close + 3;
                continue;
            }
            // Only these characters after '<' start a tag; in "a < b" the '<' is text.
            if (next.isLetter() || next == u'/' || next == u'!' || next == u'?') {
                // Find the end of the tag, skipping quoted attribute values. A quote opens a value
                // only right after "=" (spaces allowed between), as browsers read it: an apostrophe
                // in an address such as <o'brien@example.com> must not swallow the text after it.
                qsizetype j = i + 1;
                QChar quote;
                QChar lastNonSpace;
                while (j < n) {
                    const QChar d = html[j];
                    if (!quote.isNull()) {
                        if (d == quote)
                            quote = QChar();
                    } else if ((d == u'"' || d == u'\'') && lastNonSpace == u'=') {
                        quote = d;
                    } else if (d == u'>') {
                        break;
                    }
                    if (!d.isSpace())
                        lastNonSpace = d;
                    ++j;
                }
                const bool closing = next == u'/';
                qsizetype k = i + (closing ? 2 : 1);
                qsizetype nameStart = k;
                // For "<!DOCTYPE" or "<?xml" the name is empty, since '!' and '?' are not letters,
                // so the tag gives no break.
                while (k < j && (html[k].isLetterOrNumber()))
                    ++k;
                const QString name = html.mid(nameStart, k - nameStart).toLower();
                // An unclosed tag runs to the end of the input, so nothing after it is text.
                i = j < n ? j + 1 : n;
                // Inside a hidden element, nested tags are skipped too, and the first closing tag
                // with the same name ends it.
                if (!hiddenUntil.isEmpty()) {
                    if (closing && name == hiddenUntil)
                        hiddenUntil.clear();
                    continue;
                }
                // A tag ending in "/>", such as <script/>, has no content to hide.
                if (!closing && isHiddenContent(name) && !(j > 0 && html[j - 1] == u'/')) {
                    hiddenUntil = name;
                    continue;
                }
                if (name == u"pre")
                    m_pre = std::max(0, m_pre + (closing ? -1 : 1));
                const Break kind = breakFor(name);
                if (kind != Break::None)
                    lineBreak(kind, closing);
                continue;
            }
        }
        // Hidden content, entities included, adds nothing.
        if (!hiddenUntil.isEmpty()) {
            ++i;
            continue;
        }
        if (c == u'&') {
            QString decoded;
            const qsizetype after = decodeEntity(html, i, decoded);
            if (after != i) {
                // Decoded characters take the same path as literal ones; &nbsp; gives U+00A0,
                // which text() does not fold, so it survives as a character.
                for (QChar d : decoded)
                    text(d);
                i = after;
                continue;
            }
        }
        // A '&' that decodes to nothing is written as itself.
        text(c);
        ++i;
    }

    // Trailing spaces on each line go; more than one blank line in a row is folded.
    QStringList lines = m_out.split(u'\n');
    QStringList kept;
    int blank = 0;
    for (QString& line : lines) {
        while (line.endsWith(u' ') || line.endsWith(u'\t'))
            line.chop(1);
        // Only the first empty line of a run is kept, so "a\n\n\n\nb" becomes "a\n\nb".
        blank = line.isEmpty() ? blank + 1 : 0;
        if (blank <= 1)
            kept.append(line);
    }
    return kept.join(u'\n');
}

} // namespace

QString htmlToText(const QString& html)
{
    return Converter().run(html);
}

} // namespace kv::StatementText
