/*
 * Scans a UTF-8 XML part token by token without copying it. next() checks the sticky failed and
 * ended flags, a pending self-closing end and the stack of open element names, then hands the
 * bytes at m_pos to the prolog, start-tag, end-tag or text reader. Those readers record only byte
 * spans into the buffer and move m_pos. scanText also counts the UTF-16 units each text will need,
 * so attribute() and appendText() size their output once and decode afterwards. The constructor
 * keeps only the buffer's pointer and size, so the QByteArray must outlive the scanner.
 */
#include "core/imports/XmlScanner.h"

#include <cstring>

namespace kv {

namespace {

// Beyond these the part is left to the full reader: no workbook part comes near them.
constexpr qsizetype kMaxNameLength = 1024;
// startTag fails on the 65th attribute of one element.
constexpr qsizetype kMaxAttributes = 64;
// Bounds m_open: startTag fails when a 257th element would be open at once. Self-closing elements
// are never pushed, so they do not count.
constexpr std::size_t kMaxDepth = 256;

using uchar8 = unsigned char;

// The four XML white-space bytes, skipped between markup tokens.
bool isSpace(uchar8 c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Names start with an ASCII letter or underscore only; readName also refuses a name that runs into
// a byte of 0x80 or above.
bool isNameStart(uchar8 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(uchar8 c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The XML 1.0 Char range. It leaves out surrogates, U+FFFE, U+FFFF and the C0 controls other than
// tab, line feed and carriage return.
bool isXmlChar(char32_t u)
{
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0x10FFFF);
}

// A multi-byte UTF-8 sequence at s (avail bytes): its length and code point, or 0 when it is not
// well-formed UTF-8 or not a character XML allows.
int utf8Sequence(const uchar8* s, qsizetype avail, char32_t* cp)
{
    const uchar8 c = s[0];
    int length = 0;
    char32_t value = 0;
    uchar8 low = 0x80;
    uchar8 high = 0xBF;
    // Starting at 0xC2 refuses the overlong two-byte leads 0xC0 and 0xC1.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        value = c & 0x0F;
        // After 0xE0 the second byte must be at least 0xA0, which refuses overlong three-byte
        // forms.
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        value = c & 0x07;
        // After 0xF0 the second byte must be at least 0x90 (no overlong forms), and after 0xF4 at
        // most 0x8F, which caps at U+10FFFF.
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // Only the second byte gets the narrowed range; later bytes only need to be continuation
    // bytes. Example: E2 82 AC gives 2, then 0x82, then 0x20AC, with length 3.
    if (avail < length || s[1] < low || s[1] > high)
        return 0;
    value = (value << 6) | (s[1] & 0x3F);
    for (int i = 2; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (s[i] & 0x3F);
    }
    if (!isXmlChar(value))
        return 0;
    *cp = value;
    return length;
}

// The reference at s[0] == '&' (avail bytes): its length and character, or 0 for anything but the
// five predefined entities and character references to characters XML allows.
int reference(const uchar8* s, qsizetype avail, char32_t* cp)
{
    struct Named
    {
        const char* text;
        int length;
        char16_t ch;
    };
    static constexpr Named kNamed[] = {
        {"&lt;", 4, u'<'}, {"&gt;", 4, u'>'}, {"&amp;", 5, u'&'}, {"&apos;", 6, u'\''}, {"&quot;", 6, u'"'},
    };
    if (avail >= 2 && s[1] == '#') {
        const bool hex = avail >= 3 && s[2] == 'x';
        qsizetype i = hex ? 3 : 2;
        const qsizetype first = i;
        char32_t value = 0;
        // At most 8 digits are read, so the value cannot overflow char32_t. A ninth digit leaves i
        // on a digit rather than ';', and the reference is refused.
        for (; i < avail && i - first < 8; ++i) {
            const uchar8 d = s[i];
            int digit = -1;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            if (digit < 0)
                break;
            value = value * (hex ? 16 : 10) + char32_t(digit);
        }
        // Example: "&#x41;" reads 4 and 1 into 0x41 and stops with i at 5 on ';', so the length is
        // 6. Only a lowercase x marks hex.
        if (i == first || i >= avail || s[i] != ';' || !isXmlChar(value))
            return 0;
        *cp = value;
        return int(i + 1);
    }
    // The stored text includes the ';', so "&amp" without it matches nothing and the reference is
    // refused.
    for (const Named& named : kNamed) {
        if (avail >= named.length && std::memcmp(s, named.text, std::size_t(named.length)) == 0) {
            *cp = named.ch;
            return named.length;
        }
    }
    return 0;
}

// Checks the text from `pos` up to the byte `stop` ('<' for content, the quote for an attribute
// value) and measures it; the span's size is -1 when it holds anything the scanner does not read.
XmlScanner::Span scanText(const uchar8* s, qsizetype pos, qsizetype size, uchar8 stop)
{
    const bool attribute = stop != '<';
    XmlScanner::Span span;
    span.begin = pos;
    // The size stays -1 unless the stop byte is found. Every early return, and running off the
    // end, therefore reports a refusal.
    span.size = -1;
    while (pos < size) {
        const uchar8 c = s[pos];
        if (c == stop) {
            span.size = pos - span.begin;
            return span;
        }
        if (c >= 0x20 && c < 0x80) {
            if (c == '&') {
                char32_t cp = 0;
                const int length = reference(s + pos, size - pos, &cp);
                if (length == 0)
                    return span;
                span.plain = false;
                // A character at or above U+10000 needs a surrogate pair, so it counts two units.
                span.units += cp >= 0x10000 ? 2 : 1;
                pos += length;
                continue;
            }
            if (c == '<')
                return span; // only reached in an attribute value
            // "]]>" may not appear in content.
            if (c == ']' && !attribute && pos + 2 < size && s[pos + 1] == ']' && s[pos + 2] == '>')
                return span;
            ++span.units;
            ++pos;
            continue;
        }
        if (c == '\t' || c == '\n') {
            // In an attribute, tab and line feed become spaces when decoded, so the raw bytes are
            // no longer the text.
            span.plain = span.plain && !attribute;
            ++span.units;
            ++pos;
            continue;
        }
        if (c == '\r') {
            // A line end is one line feed, whatever the writer used.
            span.plain = false;
            // CR LF is consumed as one unit, matching decode, which writes one character for it.
            pos += pos + 1 < size && s[pos + 1] == '\n' ? 2 : 1;
            ++span.units;
            continue;
        }
        // Any other control byte is refused.
        if (c < 0x20)
            return span;
        char32_t cp = 0;
        const int length = utf8Sequence(s + pos, size - pos, &cp);
        if (length == 0)
            return span;
        span.units += cp >= 0x10000 ? 2 : 1;
        pos += length;
    }
    return span;
}

// Example: U+1F600 minus 0x10000 is 0xF600. That gives the high unit 0xD800+0x3D = 0xD83D and the
// low unit 0xDC00+0x200 = 0xDE00.
void put(char16_t*& out, char32_t cp)
{
    if (cp >= 0x10000) {
        *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
        *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        *out++ = char16_t(cp);
    }
}

// Writes a span scanText accepted as UTF-16: textSize() code units.
void decode(const uchar8* s, const XmlScanner::Span& span, bool attribute, char16_t* out)
{
    // Relies on scanText having accepted the span, so reference and utf8Sequence always return a
    // nonzero length here. It writes exactly span.units code units.
    const qsizetype end = span.begin + span.size;
    for (qsizetype pos = span.begin; pos < end;) {
        const uchar8 c = s[pos];
        char32_t cp = c;
        if (c == '&') {
            pos += reference(s + pos, end - pos, &cp);
        } else if (c == '\r') {
            pos += pos + 1 < end && s[pos + 1] == '\n' ? 2 : 1;
            // Attribute values normalise a line end to a space; content keeps it as a line feed.
            cp = attribute ? u' ' : u'\n';
        } else if (c < 0x80) {
            if (attribute && (c == '\t' || c == '\n'))
                cp = u' ';
            ++pos;
        } else {
            pos += utf8Sequence(s + pos, end - pos, &cp);
        }
        put(out, cp);
    }
}

} // namespace

XmlScanner::XmlScanner(const QByteArray& xml)
    : m_data(xml.constData())
    , m_size(xml.size())
{
}

// Sets the sticky failure that next() checks first, so every later call also answers Unsupported.
XmlScanner::Token XmlScanner::fail()
{
    m_failed = true;
    return Token::Unsupported;
}

void XmlScanner::skipSpace()
{
    while (m_pos < m_size && isSpace(uchar8(m_data[m_pos])))
        ++m_pos;
}

bool XmlScanner::readName(Span* span)
{
    // NCName, or prefix:NCName, in ASCII.
    const qsizetype begin = m_pos;
    bool colon = false;
    if (m_pos >= m_size || !isNameStart(uchar8(m_data[m_pos])))
        return false;
    ++m_pos;
    while (m_pos < m_size) {
        const uchar8 c = uchar8(m_data[m_pos]);
        // One colon is allowed, and only when a name start follows it. A second colon ends the
        // name, and the check below then refuses it.
        if (c == ':' && !colon && m_pos + 1 < m_size && isNameStart(uchar8(m_data[m_pos + 1]))) {
            colon = true;
            m_pos += 2;
            continue;
        }
        if (!isNameChar(c))
            break;
        ++m_pos;
    }
    // The name must be followed by some byte, be at most 1024 bytes long, and not run into a
    // non-ASCII byte or a colon. For example, "a:b:c" and "a:" both fail.
    if (m_pos >= m_size || m_pos - begin > kMaxNameLength || uchar8(m_data[m_pos]) >= 0x80 || m_data[m_pos] == ':')
        return false;
    span->begin = begin;
    span->size = m_pos - begin;
    return true;
}

// prolog has already checked that "<?xml" is followed by white space; the first step skips those
// five bytes.
bool XmlScanner::declaration()
{
    // <?xml version="1.0" [encoding="UTF-8"] [standalone="yes"|"no"]?>, nothing else.
    m_pos += 5;
    const char* const keys[] = {"version", "encoding", "standalone"};
    int next = 0;
    for (;;) {
        const qsizetype before = m_pos;
        skipSpace();
        if (m_size - m_pos >= 2 && m_data[m_pos] == '?' && m_data[m_pos + 1] == '>') {
            m_pos += 2;
            // A declaration without at least a version is refused.
            return next > 0;
        }
        Span key;
        // m_pos == before means no white space preceded the key, and the key is then refused.
        if (m_pos == before || !readName(&key) || m_pos + 1 >= m_size || m_data[m_pos] != '=')
            return false;
        const char quote = m_data[m_pos + 1];
        if (quote != '"' && quote != '\'')
            return false;
        const qsizetype valueBegin = m_pos + 2;
        qsizetype valueEnd = valueBegin;
        // Values longer than 16 bytes are refused, because valueEnd then stops short of the quote.
        while (valueEnd < m_size && m_data[valueEnd] != quote && valueEnd - valueBegin < 16)
            ++valueEnd;
        if (valueEnd >= m_size || m_data[valueEnd] != quote)
            return false;
        const QLatin1StringView name(m_data + key.begin, key.size);
        const QLatin1StringView value(m_data + valueBegin, valueEnd - valueBegin);
        // The search starts at next, so keys must come in the order version, encoding, standalone,
        // each at most once, with version first. Example: after version and standalone, next is 3,
        // so a later encoding finds index 3 and fails.
        int index = next;
        while (index < 3 && name != QLatin1StringView(keys[index]))
            ++index;
        if (index == 3 || (next == 0 && index != 0))
            return false;
        if ((index == 0 && value != QLatin1StringView("1.0")) ||
            (index == 1 && value.compare(QLatin1StringView("UTF-8"), Qt::CaseInsensitive) != 0) ||
            (index == 2 && value != QLatin1StringView("yes") && value != QLatin1StringView("no")))
            return false;
        next = index + 1;
        m_pos = valueEnd + 1;
    }
}

bool XmlScanner::prolog()
{
    // Skips a UTF-8 byte-order mark before anything else.
    if (m_size >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0)
        m_pos = 3;
    if (m_size - m_pos >= 6 && std::memcmp(m_data + m_pos, "<?xml", 5) == 0 && isSpace(uchar8(m_data[m_pos + 5])) &&
        !declaration())
        return false;
    skipSpace();
    // After the declaration only white space may come before the root start tag. A comment,
    // document type or other processing instruction fails here, since '!' and '?' are not name
    // starts.
    return m_pos + 1 < m_size && m_data[m_pos] == '<' && isNameStart(uchar8(m_data[m_pos + 1]));
}

XmlScanner::Token XmlScanner::next()
{
    if (m_failed)
        return Token::Unsupported;
    if (m_ended)
        return Token::EndDocument;
    // A self-closing tag returned StartElement last time, and this call gives its EndElement. The
    // document's root is done if no element is left open.
    if (m_emptyElement) {
        m_emptyElement = false;
        m_rootDone = m_open.empty();
        return Token::EndElement;
    }
    // With nothing open, either the root has closed and only white space may follow, or this is
    // the first call, which reads the prolog and the root's start tag.
    if (m_open.empty()) {
        if (m_rootDone) {
            skipSpace();
            if (m_pos != m_size)
                return fail();
            m_ended = true;
            return Token::EndDocument;
        }
        if (m_started || !prolog())
            return fail();
        m_started = true;
        return startTag();
    }
    // Running out of bytes while elements are still open is a failure.
    if (m_pos >= m_size)
        return fail();
    if (m_data[m_pos] != '<')
        return text();
    if (m_pos + 1 < m_size && m_data[m_pos + 1] == '/')
        return endTag();
    return startTag();
}

XmlScanner::Token XmlScanner::startTag()
{
    ++m_pos; // '<'
    if (!readName(&m_name))
        return fail();
    m_attributes.clear();
    for (;;) {
        // before is used to require white space between the name or previous attribute and each
        // attribute.
        const qsizetype before = m_pos;
        skipSpace();
        if (m_pos >= m_size)
            return fail();
        if (m_data[m_pos] == '>') {
            ++m_pos;
            break;
        }
        if (m_data[m_pos] == '/') {
            if (m_pos + 1 >= m_size || m_data[m_pos + 1] != '>')
                return fail();
            m_pos += 2;
            m_emptyElement = true;
            break;
        }
        Attribute attribute;
        if (m_pos == before || !readName(&attribute.name) || m_pos + 1 >= m_size || m_data[m_pos] != '=')
            return fail();
        const uchar8 quote = uchar8(m_data[m_pos + 1]);
        if (quote != '"' && quote != '\'')
            return fail();
        attribute.value = scanText(reinterpret_cast<const uchar8*>(m_data), m_pos + 2, m_size, quote);
        if (attribute.value.size < 0)
            return fail();
        // Moves past the closing quote, which scanText stopped on.
        m_pos = attribute.value.begin + attribute.value.size + 1;
        const QLatin1StringView name(m_data + attribute.name.begin, attribute.name.size);
        // Duplicates are found by comparing qualified-name bytes with every earlier attribute. The
        // 64-attribute cap bounds this quadratic look.
        for (const Attribute& other : m_attributes) {
            if (QLatin1StringView(m_data + other.name.begin, other.name.size) == name)
                return fail(); // a repeated attribute is a fault
        }
        if (m_attributes.size() >= kMaxAttributes)
            return fail();
        m_attributes.append(attribute);
    }
    // Only elements with content are pushed, so endTag matches against elements that are really
    // open.
    if (!m_emptyElement) {
        if (m_open.size() >= kMaxDepth)
            return fail();
        m_open.push_back(m_name);
    }
    return Token::StartElement;
}

XmlScanner::Token XmlScanner::endTag()
{
    m_pos += 2; // "</"
    if (!readName(&m_name))
        return fail();
    // White space is allowed between the name and '>'.
    skipSpace();
    if (m_pos >= m_size || m_data[m_pos] != '>')
        return fail();
    ++m_pos;
    // next() only calls endTag when m_open is not empty, so back() is valid.
    const Span& open = m_open.back();
    // Names must match byte for byte, prefix included.
    if (open.size != m_name.size ||
        std::memcmp(m_data + open.begin, m_data + m_name.begin, std::size_t(m_name.size)) != 0)
        return fail();
    m_open.pop_back();
    m_rootDone = m_open.empty();
    return Token::EndElement;
}

XmlScanner::Token XmlScanner::text()
{
    // m_text ends before the '<', so m_pos is left on the next tag. White space between elements
    // also comes back as Characters.
    m_text = scanText(reinterpret_cast<const uchar8*>(m_data), m_pos, m_size, '<');
    if (m_text.size < 0)
        return fail();
    m_pos += m_text.size;
    return Token::Characters;
}

QStringView XmlScanner::attribute(QLatin1StringView qualifiedName)
{
    for (const Attribute& a : m_attributes) {
        if (QLatin1StringView(m_data + a.name.begin, a.name.size) != qualifiedName)
            continue;
        // Decodes into the reused m_value buffer, so the view returned by an earlier call is
        // overwritten. A missing attribute and an empty value both give an empty view.
        m_value.resize(a.value.units);
        decode(reinterpret_cast<const uchar8*>(m_data), a.value, true, m_value.data());
        return {m_value.data(), m_value.size()};
    }
    return {};
}

void XmlScanner::appendText(QString& to) const
{
    // QString::fromUtf8 drops a byte-order mark at the start of what it is given, but inside a
    // part U+FEFF is a character of the text like any other, as the full XML reader keeps it: a
    // text that starts with one is decoded here.
    const auto* text = reinterpret_cast<const uchar8*>(m_data + m_text.begin);
    const bool startsWithMark = m_text.size >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF;
    // The fast path replaces `to` outright, so it is taken only when `to` is empty and the bytes
    // need no decoding.
    if (m_text.plain && to.isEmpty() && !startsWithMark) {
        to = QString::fromUtf8(m_data + m_text.begin, m_text.size);
        return;
    }
    const qsizetype old = to.size();
    // Otherwise the text is decoded in place after the existing contents, and the count from
    // scanText sizes it exactly.
    to.resize(old + m_text.units);
    decode(reinterpret_cast<const uchar8*>(m_data), m_text, false, reinterpret_cast<char16_t*>(to.data()) + old);
}

bool XmlScanner::restIsUtf8() const
{
    const auto* s = reinterpret_cast<const uchar8*>(m_data);
    // ASCII bytes pass without checks; only multi-byte sequences are checked, from the current
    // position to the end.
    for (qsizetype pos = m_pos; pos < m_size;) {
        if (s[pos] < 0x80) {
            ++pos;
            continue;
        }
        char32_t cp = 0;
        const int length = utf8Sequence(s + pos, m_size - pos, &cp);
        if (length == 0)
            return false; // or a character XML refuses: the full reader decides
        pos += length;
    }
    return true;
}

} // namespace kv
