/*
 * Turns text into rich text that allows only inline Markdown forms. The text is HTML-escaped
 * first. Code spans and then allowed links are cut out into numbered markers, emphasis is applied
 * to what is left, and the markers are replaced by their finished HTML. Putting pieces aside this
 * way keeps the characters inside a code span or a link's URL from being read as emphasis.
 */
#include "gui/widgets/InlineMarkdown.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace kv {
namespace {

// Finished pieces (code spans, links) stand in the text as a marker the other forms cannot match.
constexpr QChar kMark = QChar(0xE000);

// Returns the marker for the stored piece; its number is the piece's index, e.g. the first piece
// becomes mark, "0", mark.
QString placeholder(QStringList& pieces, const QString& html)
{
    pieces.append(html);
    return kMark + QString::number(pieces.size() - 1) + kMark;
}

QString emphasis(QString text)
{
    // Strong runs before emphasis so "**x**" is not read as two single stars; the lazy match turns
    // "**a** and **b**" into two tags.
    static const QRegularExpression strong(QStringLiteral(R"(\*\*(?=\S)(.+?)(?<=\S)\*\*|__(?=\S)(.+?)(?<=\S)__)"));
    // The underscore form must not touch a word character on either side, so snake_case_names stay
    // as written.
    static const QRegularExpression em(
        QStringLiteral(R"(\*(?=[^\s*])([^*\n]+?)(?<=[^\s*])\*|(?<![\w])_(?=[^\s_])([^_\n]+?)(?<=[^\s_])_(?![\w]))"));
    const auto apply = [](QString& s, const QRegularExpression& re, const QString& tag) {
        QString out;
        qsizetype last = 0;
        auto it = re.globalMatch(s);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += s.mid(last, m.capturedStart() - last);
            // Group 1 belongs to the star form and group 2 to the underscore form; isNull tells
            // which one matched.
            const QString inner = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
            out += QStringLiteral("<%1>%2</%1>").arg(tag, inner);
            last = m.capturedEnd();
        }
        out += s.mid(last);
        s = out;
    };
    apply(text, strong, QStringLiteral("b"));
    apply(text, em, QStringLiteral("i"));
    return text;
}

QString unescape(QString text)
{
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // "&amp;" goes last so "&amp;lt;" becomes "&lt;" and not "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

bool InlineMarkdown::isAllowedLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

QString InlineMarkdown::toHtml(const QString& markdown)
{
    QString text = markdown;
    // Marker characters in the input are dropped so user text cannot forge a placeholder.
    text.remove(kMark);
    // toHtmlEscaped leaves single quotes alone, so they are escaped here; unescape turns them back
    // for URLs.
    text = text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    QStringList pieces;

    // Code spans are set aside first: "`*x*`" becomes <code>*x*</code> with its stars left
    // literal.
    static const QRegularExpression code(QStringLiteral("`([^`\n]+)`"));
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]\n]+)\]\(([^)\s]+)\))"));
    QString staged;
    qsizetype last = 0;
    for (auto it = code.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        staged += text.mid(last, m.capturedStart() - last);
        staged += placeholder(pieces, QStringLiteral("<code>") + m.captured(1) + QStringLiteral("</code>"));
        last = m.capturedEnd();
    }
    staged += text.mid(last);

    QString linked;
    last = 0;
    for (auto it = link.globalMatch(staged); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        linked += staged.mid(last, m.capturedStart() - last);
        // The URL is parsed from the unescaped text, then re-encoded and escaped again for the
        // href attribute.
        const QUrl url(unescape(m.captured(2)), QUrl::StrictMode);
        if (isAllowedLink(url)) {
            const QString href = url.toString(QUrl::FullyEncoded).toHtmlEscaped();
            linked += placeholder(pieces, QStringLiteral("<a href=\"%1\">%2</a>").arg(href, emphasis(m.captured(1))));
        } else {
            // A refused link stays as its escaped text, and emphasis may still apply to it.
            linked += m.captured(0);
        }
        last = m.capturedEnd();
    }
    linked += staged.mid(last);

    QString html = emphasis(linked);
    static const QRegularExpression marker(QString(kMark) + QStringLiteral("(\\d+)") + QString(kMark));
    // A link's label may hold a code span: two passes put both back.
    QString out = html;
    for (int pass = 0; pass < 2; ++pass) {
        QString next;
        last = 0;
        for (auto it = marker.globalMatch(out); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            next += out.mid(last, m.capturedStart() - last);
            next += pieces.value(m.captured(1).toInt());
            last = m.capturedEnd();
        }
        next += out.mid(last);
        out = next;
    }
    // The pre-wrap span keeps runs of spaces, and each newline becomes a <br>.
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<span style=\"white-space: pre-wrap;\">") + out + QStringLiteral("</span>");
}

} // namespace kv
