#include "core/store/LogoDomain.h"

#include "core/model/TextTrim.h"

#include <QStringList>
#include <QUrl>

namespace kv::logodomain {
namespace {

constexpr qsizetype kMaxHost = 253;
constexpr qsizetype kMaxPart = 63;

// Each code gets a fixed sentence; Length leaves the switch and builds its line from kMaxHost and
// kMaxPart, so the text follows the limits.
Error refused(ErrorCode code)
{
    switch (code) {
    case Empty:
        return Error{errorDomain, code, QStringLiteral("Enter a website, such as chase.com.")};
    case Spaces:
        return Error{errorDomain, code, QStringLiteral("A website has no spaces.")};
    case Characters:
        return Error{errorDomain, code, QStringLiteral("A website has only letters, digits, hyphens and dots.")};
    case Shape:
        return Error{errorDomain, code,
                     QStringLiteral("Each part of a website between dots starts and ends with a letter or digit.")};
    case Length:
        break;
    }
    return Error{
        errorDomain, Length,
        QStringLiteral("A website has at most %1 characters, and %2 between two dots.").arg(kMaxHost).arg(kMaxPart)};
}

// Letters of any script, decimal digits and combining marks pass, so names in other scripts reach
// the toAce check; '-' and '.' are the only punctuation let through, so ':' or '%' fail here.
bool isHostCharacter(char32_t c)
{
    if (c == U'-' || c == U'.')
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
        return true;
    default:
        return false;
    }
}

} // namespace

QString normalized(const QString& typed)
{
    QString d = trimSpacesAndTabs(typed).toLower();
    d.remove(QStringLiteral("https://"));
    d.remove(QStringLiteral("http://"));
    d.remove(QStringLiteral("www."));
    // Only the first slash counts: "chase.com/cards/gold" becomes "chase.com".
    const qsizetype slash = d.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        d.truncate(slash);
    // An empty text stays empty so host reports Empty; "Acme" becomes "acme.com".
    if (!d.isEmpty() && !d.contains(QLatin1Char('.')))
        d += QStringLiteral(".com");
    return d;
}

Result<QString> host(const QString& typed)
{
    const QString d = normalized(typed);
    if (d.isEmpty())
        return refused(Empty);
    // Judged by code point, so a character outside the basic plane is tested whole rather than as
    // two surrogate halves.
    const QList<uint> points = d.toUcs4();
    // Spaces are looked for before other characters, so "my shop.com" reports Spaces rather than
    // Characters.
    for (uint c : points) {
        if (QChar::isSpace(c))
            return refused(Spaces);
    }
    for (uint c : points) {
        if (!isHostCharacter(c))
            return refused(Characters);
    }
    // Empty parts are kept by split, so "a..b" or a leading or trailing dot yields an empty part
    // and Shape.
    const QStringList parts = d.split(QLatin1Char('.'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part.startsWith(QLatin1Char('-')) || part.endsWith(QLatin1Char('-')))
            return refused(Shape);
    }
    if (d.size() > kMaxHost)
        return refused(Length);
    for (const QString& part : parts) {
        if (part.size() > kMaxPart)
            return refused(Length);
    }
    // The name as it is sent, letters of other scripts written as "xn--" parts, must keep to the
    // same lengths; one that cannot be written so is no name.
    const QByteArray ace = QUrl::toAce(d);
    // An empty result means the name has no "xn--" form at all.
    if (ace.isEmpty())
        return refused(Characters);
    if (ace.size() > kMaxHost)
        return refused(Length);
    for (const QByteArray& part : ace.split('.')) {
        if (part.size() > kMaxPart)
            return refused(Length);
    }
    return d;
}

} // namespace kv::logodomain
