/*
 * Turns an AI answer's inline Markdown into rich text. The text is split on backticks and each
 * piece is HTML-escaped; the pieces outside code spans then pass through emphasis, which turns
 * links, bold and italic into tags.
 */
#include "gui/planning/wishlist/InlineMarkdown.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace kv::markdown {

namespace {

bool linkable(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

// Emphasis inside a stretch of text that holds no code span.
QString emphasis(const QString& escaped)
{
    static const QRegularExpression link(QStringLiteral("\\[([^\\]\\n]+)\\]\\(([^)\\s]+)\\)"));
    static const QRegularExpression bold(QStringLiteral("\\*\\*(?=\\S)(.+?)(?<=\\S)\\*\\*"));
    static const QRegularExpression boldUnderscore(QStringLiteral("__(?=\\S)(.+?)(?<=\\S)__"));
    static const QRegularExpression italic(QStringLiteral("\\*(?=\\S)([^*\\n]+?)(?<=\\S)\\*"));
    static const QRegularExpression italicUnderscore(QStringLiteral("(?<![\\w])_(?=\\S)([^_\\n]+?)(?<=\\S)_(?![\\w])"));

    QString out;
    qsizetype last = 0;
    auto it = link.globalMatch(escaped);
    while (it.hasNext()) {
        const auto m = it.next();
        out += escaped.mid(last, m.capturedStart() - last);
        // The address was escaped with the rest; read it back as typed before checking it.
        QString address = m.captured(2);
        address.replace(QLatin1String("&amp;"), QLatin1String("&"));
        if (linkable(address)) {
            out += QStringLiteral("<a href=\"") + QUrl(address).toString(QUrl::FullyEncoded).toHtmlEscaped() +
                   QStringLiteral("\">") + m.captured(1) + QStringLiteral("</a>");
        } else {
            // An address that fails linkable keeps only its words, dropping the brackets and the
            // address.
            out += m.captured(1);
        }
        last = m.capturedEnd();
    }
    out += escaped.mid(last);
    // Bold runs before italic, so "**x**" becomes <b>x</b> instead of two single-asterisk italics.
    out.replace(bold, QStringLiteral("<b>\\1</b>"));
    out.replace(boldUnderscore, QStringLiteral("<b>\\1</b>"));
    out.replace(italic, QStringLiteral("<i>\\1</i>"));
    out.replace(italicUnderscore, QStringLiteral("<i>\\1</i>"));
    return out;
}

} // namespace

QString inlineToHtml(const QString& text)
{
    // Code spans are taken out first: nothing inside them is emphasis or a link.
    const QStringList parts = text.split(QLatin1Char('`'));
    QString html;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString escaped = parts.at(i).toHtmlEscaped();
        // A piece at an odd index is code only when a closing backtick follows. "a `b` c `d" gives
        // the parts a, b, c and d: b becomes code, while d, with no closing tick, gets its
        // backtick back as text.
        const bool code = i % 2 == 1 && i + 1 < parts.size();
        if (code)
            html += QStringLiteral("<code>") + escaped + QStringLiteral("</code>");
        else
            html += (i % 2 == 1 ? QStringLiteral("`") : QString()) + emphasis(escaped);
    }
    // Line breaks become <br> last, after every piece has been joined.
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

} // namespace kv::markdown
