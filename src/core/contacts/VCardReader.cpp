#include "VCardReader.h"

#include "core/contacts/ContactLists.h"
#include "core/contacts/ContactsError.h"
#include "core/imports/ImportedFields.h"
#include "core/model/DataFile.h"
#include "core/model/HexDigits.h"
#include "core/model/Plausible.h"
#include "core/model/RegularFile.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <optional>
#include <string>

namespace kv::contacts::vcard {

namespace {

struct Property
{
    QByteArray name;          // upper-cased, without group
    QList<QByteArray> params; // as written, upper-cased
    QByteArray value;         // raw bytes, still encoded
};

bool isQuotedPrintable(const QList<QByteArray>& params)
{
    for (const QByteArray& p : params) {
        if (p == "QUOTED-PRINTABLE" || p == "ENCODING=QUOTED-PRINTABLE")
            return true;
    }
    return false;
}

QByteArray charsetOf(const QList<QByteArray>& params)
{
    for (const QByteArray& p : params) {
        if (p.startsWith("CHARSET="))
            return p.mid(8).replace('"', QByteArray());
    }
    return {};
}

QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 2 < in.size() && hexDigitValue(in.at(i + 1)) >= 0 && hexDigitValue(in.at(i + 2)) >= 0) {
            out += char(hexDigitValue(in.at(i + 1)) * 16 + hexDigitValue(in.at(i + 2)));
            i += 2;
        } else if (i + 1 >= in.size()) {
            // a soft break at the very end
        } else {
            out += c;
        }
    }
    return out;
}

// Bytes to text: the declared charset when Qt knows it, else UTF-8, else Windows-1252 (older
// exports write their own code page without saying so).
QString decodeText(const QByteArray& bytes, const QByteArray& charset)
{
    if (!charset.isEmpty()) {
        QStringDecoder declared(charset.constData(), QStringDecoder::Flag::Stateless);
        if (declared.isValid()) {
            QString text = declared.decode(bytes);
            if (!declared.hasError())
                return text;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252", QStringDecoder::Flag::Stateless);
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

// Splits at unescaped `separator` and resolves the backslash escapes of versions 3.0 and 4.0.
QStringList components(const QString& value, QChar separator)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            if (next == QLatin1Char('n') || next == QLatin1Char('N'))
                current += QLatin1Char('\n');
            else
                current += next;
        } else if (c == separator) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

QString unescaped(const QString& value)
{
    return components(value, QChar(0)).join(QString());
}

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text.at(start) == QLatin1Char(' ') || text.at(start) == QLatin1Char('\t')))
        ++start;
    while (end > start && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QLatin1Char('\t')))
        --end;
    return text.mid(start, end - start);
}

std::optional<Property> readProperty(const QByteArray& line)
{
    // The value starts at the first colon outside a quoted parameter value.
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == '"')
            quoted = !quoted;
        else if (line.at(i) == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return std::nullopt;
    QList<QByteArray> head = line.left(colon).split(';');
    Property property;
    QByteArray name = head.takeFirst().trimmed().toUpper();
    const qsizetype dot = name.lastIndexOf('.');
    property.name = dot >= 0 ? name.mid(dot + 1) : name;
    for (const QByteArray& p : head)
        property.params << p.trimmed().toUpper();
    property.value = line.mid(colon + 1);
    return property;
}

struct Card
{
    QString formatted;
    std::optional<QStringList> structured;
    QString nickname;
    QString organisation;
    std::optional<QString> email;
    std::optional<QString> phone;
    QString uid;
    QString abuid;
};

QString textOf(const Property& p)
{
    QByteArray raw = p.value;
    if (isQuotedPrintable(p.params))
        raw = decodeQuotedPrintable(raw);
    return decodeText(raw, charsetOf(p.params));
}

void take(Card& card, const Property& p)
{
    if (p.name == "FN") {
        card.formatted = unescaped(textOf(p));
    } else if (p.name == "N") {
        if (!card.structured)
            card.structured = components(textOf(p), QLatin1Char(';'));
    } else if (p.name == "NICKNAME") {
        if (card.nickname.isEmpty())
            card.nickname = components(textOf(p), QLatin1Char(',')).value(0);
    } else if (p.name == "ORG") {
        if (card.organisation.isEmpty())
            card.organisation = components(textOf(p), QLatin1Char(';')).value(0);
    } else if (p.name == "EMAIL") {
        if (!card.email)
            card.email = unescaped(textOf(p)).trimmed();
    } else if (p.name == "TEL") {
        if (!card.phone) {
            QString phone = unescaped(textOf(p)).trimmed();
            if (phone.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                phone = phone.mid(4);
            card.phone = phone;
        }
    } else if (p.name == "UID") {
        card.uid = unescaped(textOf(p)).trimmed();
    } else if (p.name == "X-ABUID") {
        card.abuid = unescaped(textOf(p)).trimmed();
    }
}

QString nameOf(const Card& card)
{
    QString name;
    if (card.structured) {
        const QStringList& n = *card.structured;
        QStringList personal;
        for (const QString& part : {n.value(1), n.value(2), n.value(0)}) {
            if (!part.isEmpty())
                personal << part;
        }
        name = personal.join(QLatin1Char(' '));
    }
    // The emptiness tests look at the values as written; only the chosen one is trimmed.
    if (name.isEmpty())
        name = card.formatted;
    if (name.isEmpty())
        name = card.nickname;
    if (name.isEmpty())
        name = card.organisation;
    return trimBlanks(name);
}

QString hashKey(const Contact& c)
{
    const QByteArray basis = (c.name + QChar(0x1f) + c.email + QChar(0x1f) + c.phone).toUtf8();
    return QStringLiteral("hash-") +
           QString::fromLatin1(QCryptographicHash::hash(basis, QCryptographicHash::Sha1).toHex().left(24));
}

// Lines with their folds undone: a line that starts with a blank continues the one before; in
// quoted-printable values a line ending in "=" continues on the next. One pass: each physical line
// is appended once and the head of a logical line (what precedes its first colon) is looked at once,
// so a line folded many times costs no more than its length.
QList<QByteArray> unfoldedLines(const QByteArray& bytes, const std::atomic<bool>* cancel)
{
    QList<QByteArray> lines;
    lines.reserve(bytes.count('\n') + 1); // grown at once, not copied at each doubling
    qsizetype pos = 0;
    qsizetype headScanned = 0;    // how much of the current logical line was searched for its colon
    bool headFound = false;       // its first colon has been seen
    bool quotedPrintable = false; // its head asks for quoted-printable
    bool softBreak = false;
    qsizetype seen = 0;
    while (pos < bytes.size()) {
        if (cancel && (++seen & 0x3ff) == 0 && cancel->load(std::memory_order_relaxed))
            return {};
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (softBreak && !lines.isEmpty()) {
            lines.last().chop(1); // the "="
            lines.last().append(line);
        } else if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t') && !lines.isEmpty()) {
            lines.last().append(line.sliced(1));
        } else {
            lines << line.toByteArray();
            headScanned = 0;
            headFound = false;
            quotedPrintable = false;
        }
        const QByteArray& last = lines.last();
        if (!headFound) {
            const qsizetype colon = last.indexOf(':', headScanned);
            headScanned = last.size();
            if (colon > 0) {
                headFound = true;
                quotedPrintable = last.left(colon).toUpper().contains("QUOTED-PRINTABLE");
            } else if (colon == 0) {
                headFound = true; // no name before the colon: no encoding either
            }
        }
        softBreak = quotedPrintable && last.endsWith('=');
    }
    return lines;
}

QByteArray asUtf8(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return QString(utf16.decode(bytes.mid(2))).toUtf8();
    }
    return bytes;
}

// The longest key kept of a card: "mac:", the key and a suffix "#" and up to ten digits together
// stay within the bound of any text read from the file.
constexpr qsizetype kMaxKeyChars = importedfields::kMaxFieldChars - 15;

} // namespace

ReadResult parse(const QByteArray& input, const std::atomic<bool>* cancel)
{
    ReadResult result;
    QSet<QString> keysUsed;
    // Per key as written: the suffix to try next, so a key repeated many times is never searched
    // from "#2" again.
    QHash<QString, int> nextSuffix;
    std::optional<Card> card;
    int nested = 0;
    const auto finishCard = [&] {
        ++result.cards;
        Contact contact;
        contact.name = nameOf(*card);
        if (contact.name.isEmpty()) {
            ++result.skipped;
            card.reset();
            return;
        }
        contact.email = card->email.value_or(QString());
        contact.phone = card->phone.value_or(QString());
        contact.source = fileSource;
        importedfields::capFields(contact);
        // Cut before the suffix is chosen, so two long keys alike in their start still get keys of
        // their own, and short enough that the prefix and any suffix fit in the bound.
        QString key = plausible::cappedText(!card->uid.isEmpty() ? card->uid : card->abuid, kMaxKeyChars);
        if (key.isEmpty())
            key = hashKey(contact);
        if (keysUsed.contains(key)) {
            int& next = nextSuffix[key];
            int n = qMax(next, 2);
            while (keysUsed.contains(key + QStringLiteral("#%1").arg(n)))
                ++n;
            next = n + 1;
            key += QStringLiteral("#%1").arg(n);
        }
        keysUsed.insert(key);
        contact.googleResourceName = QStringLiteral("mac:") + key;
        result.contacts.append(std::move(contact));
        card.reset();
    };

    const QList<QByteArray> lines = unfoldedLines(asUtf8(input), cancel);
    // Room for every card at once: a list of a million contacts grown one at a time is copied at
    // each step under the allocator's lock, which other threads (the GUI thread too) wait for.
    qsizetype begins = 0;
    for (const QByteArray& line : lines)
        begins += line.size() >= 11 && line.trimmed().compare("BEGIN:VCARD", Qt::CaseInsensitive) == 0 ? 1 : 0;
    result.contacts.reserve(begins);
    qsizetype seen = 0;
    for (const QByteArray& line : lines) {
        if (cancel && (++seen & 0x3ff) == 0 && cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            return result;
        }
        const QByteArray trimmed = line.trimmed().toUpper();
        if (trimmed == "BEGIN:VCARD") {
            if (card) {
                ++nested; // a card inside a card (2.1 AGENT): its lines are not this card's
                continue;
            }
            card.emplace();
            continue;
        }
        if (trimmed == "END:VCARD") {
            if (nested > 0)
                --nested;
            else if (card)
                finishCard();
            continue;
        }
        if (!card || nested > 0)
            continue;
        if (const std::optional<Property> property = readProperty(line))
            take(*card, *property);
    }
    if (cancel && cancel->load(std::memory_order_relaxed)) {
        result.cancelled = true;
        return result;
    }
    if (card)
        finishCard(); // a last card without END:VCARD still counts
    return result;
}

Result<QByteArray> fileBytes(const QString& path)
{
    QFile file;
    if (!regularfile::open(file, path))
        return makeError(contactsFileDomain, 1, QStringLiteral("The contacts file could not be opened."));
    if (file.size() > maxFileBytes)
        return makeError(contactsFileDomain, 2, QStringLiteral("The contacts file is larger than 64 MB."));
    QByteArray bytes = file.read(maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return makeError(contactsFileDomain, 1, QStringLiteral("The contacts file could not be read."));
    if (bytes.size() > maxFileBytes)
        return makeError(contactsFileDomain, 2, QStringLiteral("The contacts file is larger than 64 MB."));
    return bytes;
}

Result<ReadResult> readBytes(const QByteArray& bytes, const std::atomic<bool>* cancel)
{
    ReadResult read = parse(bytes, cancel);
    if (read.cancelled)
        return makeError(contactsFileDomain, 4, QStringLiteral("Reading the contacts file was stopped."));
    if (read.cards == 0)
        return makeError(contactsFileDomain, 3, QStringLiteral("The file holds no contacts (vCard)."));
    return read;
}

Result<ReadResult> readFile(const QString& path, const std::atomic<bool>* cancel)
{
    Result<QByteArray> bytes = fileBytes(path);
    if (!bytes)
        return bytes.error();
    return readBytes(bytes.value(), cancel);
}

namespace {

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

QByteArrayView trimmedView(QByteArrayView line)
{
    while (!line.isEmpty() && isBlankByte(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && isBlankByte(line.back()))
        line.chop(1);
    return line;
}

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A name value that surely reads as a non-empty name: a letter or digit before any backslash (an
// escape could turn it into something else) in one of the first `parts` parts split at ';'. For N the
// first three parts are the family, given and middle names the contact's name is made of.
bool surelyNamed(QByteArrayView value, int parts)
{
    int part = 0;
    for (const char c : value) {
        if (c == '\\')
            return false;
        if (c == ';' && ++part >= parts)
            return false;
        if (isAsciiAlnum(c))
            return true;
    }
    return false;
}

} // namespace

int cardsSurelyNamed(const QByteArray& input)
{
    QByteArrayView bytes(input);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return 0; // read as text only once converted: nothing is counted for certain
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);

    // The cards as parse() walks them, line by logical line; only what decides a name is looked at.
    int sure = 0;
    bool inCard = false;
    int nested = 0;
    bool sawN = false;
    bool nSure = false;
    bool fnSure = false;
    const auto onLine = [&](QByteArrayView line) {
        const QByteArrayView trimmed = trimmedView(line);
        if (trimmed.compare("BEGIN:VCARD", Qt::CaseInsensitive) == 0) {
            if (inCard) {
                ++nested;
            } else {
                inCard = true;
                sawN = nSure = fnSure = false;
            }
            return;
        }
        if (trimmed.compare("END:VCARD", Qt::CaseInsensitive) == 0) {
            if (nested > 0) {
                --nested;
            } else if (inCard) {
                if (sawN ? nSure : fnSure)
                    ++sure;
                inCard = false;
            }
            return;
        }
        if (!inCard || nested > 0)
            return;
        // The property's name and value where readProperty finds them.
        bool quoted = false;
        qsizetype colon = -1;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) == '"') {
                quoted = !quoted;
            } else if (line.at(i) == ':' && !quoted) {
                colon = i;
                break;
            }
        }
        if (colon <= 0)
            return;
        const QByteArrayView head = line.first(colon);
        const qsizetype semicolon = head.indexOf(';');
        QByteArrayView name = trimmedView(semicolon < 0 ? head : head.first(semicolon));
        if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
            name = name.sliced(dot + 1);
        // With parameters the value may be encoded or in another character set: not counted.
        const bool plain = semicolon < 0;
        const QByteArrayView value = line.sliced(colon + 1);
        if (name.compare("N", Qt::CaseInsensitive) == 0) {
            if (!sawN) {
                sawN = true; // the first N is the card's
                nSure = plain && surelyNamed(value, 3);
            }
        } else if (name.compare("FN", Qt::CaseInsensitive) == 0) {
            fnSure = plain && surelyNamed(value, 1); // the last FN is the card's
        }
    };

    // Lines unfolded as unfoldedLines() does, one logical line at a time in a buffer of its own.
    std::string current;
    bool have = false;
    qsizetype headScanned = 0;
    bool headFound = false;
    bool quotedPrintable = false;
    bool softBreak = false;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (softBreak && have) {
            current.pop_back(); // the "="
            current.append(line.data(), size_t(line.size()));
        } else if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t') && have) {
            current.append(line.data() + 1, size_t(line.size() - 1));
        } else {
            if (have)
                onLine(QByteArrayView(current.data(), qsizetype(current.size())));
            current.assign(line.data(), size_t(line.size()));
            have = true;
            headScanned = 0;
            headFound = false;
            quotedPrintable = false;
        }
        if (!headFound) {
            const QByteArrayView logical(current.data(), qsizetype(current.size()));
            const qsizetype colon = logical.indexOf(':', headScanned);
            headScanned = logical.size();
            if (colon > 0) {
                headFound = true;
                constexpr qsizetype kWord = 16; // "QUOTED-PRINTABLE": a shorter head cannot hold it
                quotedPrintable =
                    colon >= kWord && logical.first(colon).toByteArray().toUpper().contains("QUOTED-PRINTABLE");
            } else if (colon == 0) {
                headFound = true;
            }
        }
        softBreak = quotedPrintable && !current.empty() && current.back() == '=';
    }
    if (have)
        onLine(QByteArrayView(current.data(), qsizetype(current.size())));
    return sure;
}

qint64 leastContactBytes()
{
    // The shortest contact a card gives: a one-letter name and key, nothing else. One more record
    // in a list costs what the second of two costs.
    Contact least;
    least.name = QStringLiteral("x");
    least.source = fileSource;
    least.googleResourceName = QStringLiteral("mac:x");
    return DataFile::listedBytes(QList<Contact>{least, least}) - DataFile::listedBytes(QList<Contact>{least});
}

} // namespace kv::contacts::vcard
