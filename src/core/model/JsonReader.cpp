/*
 * Parses JSON on demand: the caller opens containers with beginObject or beginArray, steps through
 * them with nextKey or nextElement, and takes each value with a typed read or skipValue. Every
 * method advances one cursor, m_pos, over the caller's bytes. m_depth and m_first track the open
 * container and whether its first entry is still to come, so a closing brace or bracket must be
 * met through nextKey or nextElement for the depth to unwind. Strings are scanned eight bytes at a
 * time; strings with escapes are decoded into a scratch buffer that the next such string
 * overwrites. The first fault moves the cursor to the end, so later calls find nothing to read.
 */
#include "core/model/JsonReader.h"
#include "core/model/HexDigits.h"
#include "core/model/KeySet.h"
#include "core/model/SameBytes.h"

#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kv::detail {

namespace {

// Eight bytes at a time: a data file is mostly runs of indentation and plain text.
constexpr quint64 kOnes = 0x0101010101010101ull;
// Top bit of each byte: every mark below is reported there, one bit per byte.
constexpr quint64 kHighs = 0x8080808080808080ull;

// Both callers first check that eight bytes remain; memcpy permits any alignment.
quint64 load8(const char* p)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    return qFromLittleEndian(v); // byte i of the input is byte i of the value
}

// High bit set in each byte that is zero. A borrow can also mark bytes above a real zero byte, so
// only the lowest mark is exact; callers only ever use the lowest.
quint64 zeroBytes(quint64 v)
{
    // Example: a 0x00 byte minus 0x01 borrows to 0xFF, and ~0x00 keeps the top bit, so it marks; a
    // byte of 0x22 gives 0x21 with the top bit clear, so it does not.
    return (v - kOnes) & ~v & kHighs;
}

// The same for bytes below 0x20; bytes from 0x80 up never mark.
quint64 controlBytes(quint64 v)
{
    // Example: 0x0A minus 0x20 is 0xEA, top bit set, and ~0x0A has it too, so a newline marks; a
    // space gives 0x00 and stays unmarked.
    return (v - kOnes * 0x20) & ~v & kHighs;
}

int firstMarked(quint64 marks)
{
    // Index of the lowest marked byte: a mark in byte 2 sits at bit 23, and 23 trailing zeros
    // divided by 8 gives 2.
    return int(qCountTrailingZeroBits(marks) / 8);
}

} // namespace

JsonReader::JsonReader(QByteArrayView bytes)
    : m_begin(bytes.data())
    , m_pos(bytes.data())
    , m_end(bytes.data() + bytes.size())
{
    // A UTF-8 byte-order mark is harmless; some editors add one.
    if (m_end - m_pos >= 3 && std::memcmp(m_pos, "\xEF\xBB\xBF", 3) == 0)
        m_pos += 3;
}

QString JsonReader::errorText() const
{
    if (!m_failed)
        return {};
    // Example: a fault at offset 17 reads "expected ':' at byte 17"; offsets count from m_begin,
    // so a skipped byte-order mark is included.
    return QStringLiteral("%1 at byte %2").arg(QString::fromLatin1(m_reason)).arg(m_errorOffset);
}

void JsonReader::fail(const char* reason)
{
    // Only the first fault is kept, so the reported offset is where parsing first went wrong.
    if (m_failed)
        return;
    m_failed = true;
    m_reason = reason;
    m_errorOffset = m_pos - m_begin;
    // Park at the end so no later call reads anything.
    m_pos = m_end;
}

// Locals rather than m_pos in the loops: a char read may alias any member, so the compiler would
// reload and store m_pos at every byte.
void JsonReader::skipWhitespaceRun()
{
    const char* p = m_pos;
    const char* const end = m_end;
    while (p < end) {
        const char c = *p;
        if (c == ' ') {
            ++p;
            // Indentation: eight spaces at a time.
            while (end - p >= 8) {
                // XOR with eight spaces zeroes each space, so the first nonzero byte is the first
                // other character; six spaces then a quote give 6, and the outer loop then looks
                // at the quote.
                const quint64 others = load8(p) ^ (kOnes * ' ');
                if (others != 0) {
                    p += firstMarked(others);
                    break;
                }
                p += 8;
            }
        } else if (c == '\n' || c == '\r' || c == '\t') {
            ++p;
        } else {
            // Any other byte, control bytes included, ends the run and is left for the caller's
            // grammar checks.
            break;
        }
    }
    m_pos = p;
}

// Classifies by the first byte alone; the read that consumes the value checks the rest, so "nope"
// peeks as Null and then fails in readLiteral.
JsonReader::Kind JsonReader::peek()
{
    if (m_failed)
        return Kind::Invalid;
    skipWhitespace();
    if (m_pos >= m_end)
        return Kind::Invalid;
    switch (*m_pos) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
        return Kind::True;
    case 'f':
        return Kind::False;
    case 'n':
        return Kind::Null;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        return Kind::Number;
    default:
        return Kind::Invalid;
    }
}

bool JsonReader::enter(char open)
{
    if (peek() != (open == '{' ? Kind::Object : Kind::Array))
        return false;
    // The limit is checked before the increment, so m_depth never exceeds kMaxDepth and m_first,
    // with kMaxDepth + 1 entries, stays in range; this also bounds skipValue's recursion.
    if (m_depth >= kMaxDepth) {
        fail("nesting too deep");
        return false;
    }
    ++m_pos;
    ++m_depth;
    // A new container has seen no entry yet, so its first key or element takes no comma.
    m_first[m_depth] = true;
    return true;
}

bool JsonReader::beginObject()
{
    return enter('{');
}

bool JsonReader::beginArray()
{
    return enter('[');
}

bool JsonReader::nextKey(std::string_view& key, std::string_view likely)
{
    if (m_failed)
        return false;
    skipWhitespace();
    if (m_pos >= m_end) {
        fail("unexpected end of data");
        return false;
    }
    // '}' closes at once only before any key, so "{}" ends here; after a key, a ',' or '}' must
    // follow, and a ',' must lead to a quoted key, so a trailing comma fails as "expected a key".
    if (m_first[m_depth]) {
        if (*m_pos == '}') {
            ++m_pos;
            --m_depth;
            return false;
        }
        m_first[m_depth] = false;
    } else if (*m_pos == '}') {
        ++m_pos;
        --m_depth;
        return false;
    } else if (*m_pos == ',') {
        ++m_pos;
        skipWhitespace();
    } else {
        fail("expected ',' or '}'");
        return false;
    }
    if (m_pos >= m_end || *m_pos != '"') {
        fail("expected a key");
        return false;
    }
    // The exact bytes of a plain ASCII name need no scanning and no checks.
    const size_t n = likely.size();
    // The byte after the expected name must be the closing quote, so a likely "id" does not match
    // the key "identity"; the size check keeps m_pos[n + 1] inside the input.
    if (n > 0 && size_t(m_end - m_pos) > n + 1 && m_pos[n + 1] == '"' && sameBytes(m_pos + 1, likely.data(), n)) {
        // The key then views the caller's likely bytes rather than the input.
        key = likely;
        m_pos += n + 2;
    } else if (!scanString(key)) {
        return false;
    }
    if (m_end - m_pos >= 3 && m_pos[0] == ' ' && m_pos[1] == ':' && m_pos[2] == ' ') {
        m_pos += 3; // the writer's own layout
    } else {
        skipWhitespace();
        if (m_pos >= m_end || *m_pos != ':') {
            fail("expected ':'");
            return false;
        }
        ++m_pos;
    }
    skipWhitespace();
    // A key with no value after it is a fault here rather than a Kind::Invalid later.
    if (m_pos >= m_end) {
        fail("unexpected end of data");
        return false;
    }
    return true;
}

bool JsonReader::nextElement()
{
    if (m_failed)
        return false;
    skipWhitespace();
    if (m_pos >= m_end) {
        fail("unexpected end of data");
        return false;
    }
    // ']' is tested before the first-entry flag so "[]" closes at once. A stray ',' before the
    // first element is not checked here: the value read that follows rejects it.
    if (*m_pos == ']') {
        ++m_pos;
        --m_depth;
        return false;
    }
    if (m_first[m_depth]) {
        m_first[m_depth] = false;
    } else if (*m_pos == ',') {
        ++m_pos;
        skipWhitespace();
        // After a comma another element must follow, so "[1,]" fails here.
        if (m_pos < m_end && *m_pos == ']') {
            fail("trailing comma");
            return false;
        }
    } else {
        fail("expected ',' or ']'");
        return false;
    }
    if (m_pos >= m_end) {
        fail("unexpected end of data");
        return false;
    }
    return true;
}

namespace {

// Encodes one code point as one to four bytes; U+00E9 gives 0xC3 0xA9 (0xC0 | 0x03, 0x80 | 0x29).
// Its only caller combines surrogate pairs and rejects lone surrogates before calling.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF.
bool JsonReader::validateUtf8(const char* begin, const char* end)
{
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    while (p < e) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        char32_t cp;
        // 0xC0 and 0xC1 can only start overlong two-byte forms, and 0xF5 and above only values
        // past U+10FFFF; these, like stray continuation bytes 0x80–0xBF, fail here.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and its continuation bytes must all lie before e, so a sequence cut short
        // at the end of the string fails.
        if (e - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            const unsigned char cc = p[i];
            if ((cc & 0xC0) != 0x80)
                return false;
            // Example: E2 82 AC builds 0x02, then 0x82, then 0x20AC, which passes the range checks
            // below.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Three-byte values below 0x800 and four-byte values below 0x10000 are overlong; ED A0 80
        // decodes to 0xD800, an encoded surrogate, and fails.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += extra + 1;
    }
    return true;
}

// At an opening quote: consumes the string and yields its UTF-8 bytes.
bool JsonReader::scanString(std::string_view& out)
{
    const char* const start = m_pos + 1; // after the opening quote
    const char* const end = m_end;
    const char* p = start;
    bool ascii = true;
    for (;;) {
        // The wide loop stops at the first quote, backslash or control byte; bytes from 0x80 up
        // pass through and only clear ascii.
        while (end - p >= 8) {
            const quint64 v = load8(p);
            const quint64 marks = zeroBytes(v ^ (kOnes * '"')) | zeroBytes(v ^ (kOnes * '\\')) | controlBytes(v);
            if (marks != 0) {
                const int n = firstMarked(marks);
                // Only bytes before the mark count toward ascii: for n = 3 the mask keeps the top
                // bits of bytes 0 to 2, and for n = 0 it is empty.
                ascii = ascii && (v & kHighs & ((quint64(1) << (8 * n)) - 1)) == 0;
                p += n;
                break;
            }
            ascii = ascii && (v & kHighs) == 0;
            p += 8;
        }
        // Fewer than eight bytes remain, or a mark was found; the rest is handled one byte at a
        // time.
        if (p >= end) {
            m_pos = p;
            fail("unterminated string");
            return false;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"')
            break;
        if (c == '\\') {
            m_pos = p;
            // The ascii state of the prefix is handed over, so an all-ASCII prefix skips UTF-8
            // validation on the slow path.
            return scanEscapedString(start, ascii, out);
        }
        if (c < 0x20) {
            m_pos = p;
            fail("control character in a string");
            return false;
        }
        if (c >= 0x80)
            ascii = false;
        ++p;
    }
    m_pos = p + 1; // after the closing quote
    m_stringAscii = ascii;
    // UTF-8 is checked once over the whole string, and only if a byte from 0x80 up was seen; on
    // failure the reported offset is the closing quote.
    if (!ascii && !validateUtf8(start, p)) {
        m_pos = p;
        fail("invalid UTF-8 in a string");
        return false;
    }
    m_stringEscaped = false;
    // The result views the input itself; no bytes are copied on this path.
    out = std::string_view(start, size_t(p - start));
    return true;
}

// At the first backslash of the string that began at `start`.
bool JsonReader::scanEscapedString(const char* start, bool ascii, std::string_view& out)
{
    m_stringEscaped = true;
    // Decoded text is always reported as non-ASCII, whatever it holds.
    m_stringAscii = false;
    // Slow path: escapes present. Copy the plain prefix, then decode the rest.
    if (!ascii && !validateUtf8(start, m_pos)) {
        fail("invalid UTF-8 in a string");
        return false;
    }
    // Every escaped string reuses m_scratch, so the view from the previous escaped string is no
    // longer valid from here on.
    m_scratch.assign(start, size_t(m_pos - start));
    while (m_pos < m_end) {
        const unsigned char c = static_cast<unsigned char>(*m_pos);
        if (c == '"') {
            ++m_pos;
            out = std::string_view(m_scratch);
            return true;
        }
        if (c < 0x20) {
            fail("control character in a string");
            return false;
        }
        // A plain run is copied whole and validated once; it stops at the same bytes the fast path
        // stops at.
        if (c != '\\') {
            const char* runStart = m_pos;
            bool runAscii = true;
            while (m_pos < m_end && *m_pos != '"' && *m_pos != '\\' && static_cast<unsigned char>(*m_pos) >= 0x20) {
                if (static_cast<unsigned char>(*m_pos) >= 0x80)
                    runAscii = false;
                ++m_pos;
            }
            if (!runAscii && !validateUtf8(runStart, m_pos)) {
                fail("invalid UTF-8 in a string");
                return false;
            }
            m_scratch.append(runStart, size_t(m_pos - runStart));
            continue;
        }
        // Escape.
        if (m_end - m_pos < 2) {
            fail("unterminated string");
            return false;
        }
        const char e = m_pos[1];
        m_pos += 2;
        switch (e) {
        case '"':
            m_scratch.push_back('"');
            break;
        case '\\':
            m_scratch.push_back('\\');
            break;
        case '/':
            m_scratch.push_back('/');
            break;
        case 'b':
            m_scratch.push_back('\b');
            break;
        case 'f':
            m_scratch.push_back('\f');
            break;
        case 'n':
            m_scratch.push_back('\n');
            break;
        case 'r':
            m_scratch.push_back('\r');
            break;
        case 't':
            m_scratch.push_back('\t');
            break;
        case 'u': {
            // Reads exactly four hex digits and moves m_pos only on success; "00e9" gives 0xE9.
            auto readHex4 = [this](char32_t& unit) {
                if (m_end - m_pos < 4)
                    return false;
                unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = hexDigitValue(m_pos[i]);
                    if (h < 0)
                        return false;
                    unit = (unit << 4) | char32_t(h);
                }
                m_pos += 4;
                return true;
            };
            char32_t unit;
            if (!readHex4(unit)) {
                fail("malformed \\u escape");
                return false;
            }
            // A low surrogate is valid only right after a high one, and the branch below consumes
            // that pair itself.
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                fail("lone low surrogate in a \\u escape");
                return false;
            }
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                char32_t low;
                // A high surrogate must be followed at once by another escape: a backslash, a 'u'
                // and four digits, six bytes in all.
                if (m_end - m_pos < 6 || m_pos[0] != '\\' || m_pos[1] != 'u') {
                    fail("lone high surrogate in a \\u escape");
                    return false;
                }
                m_pos += 2;
                if (!readHex4(low)) {
                    fail("malformed \\u escape");
                    return false;
                }
                if (low < 0xDC00 || low > 0xDFFF) {
                    fail("lone high surrogate in a \\u escape");
                    return false;
                }
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(m_scratch, unit);
            break;
        }
        default:
            // Steps back so the fault offset points at the escape letter rather than the byte
            // after it.
            m_pos -= 1;
            fail("invalid escape in a string");
            return false;
        }
    }
    // The input ran out inside the string.
    fail("unterminated string");
    return false;
}

bool JsonReader::readStringBytes(std::string_view& out)
{
    // A value of another kind stays in place; only whitespace before it has been consumed.
    if (peek() != Kind::String)
        return false;
    return scanString(out);
}

bool JsonReader::readString(QString& out)
{
    std::string_view bytes;
    if (!readStringBytes(bytes))
        return false;
    // An empty string becomes a null QString without touching the pool.
    if (bytes.empty())
        out = QString();
    else if (m_stringEscaped)
        out = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    else
        out = m_pool.text(bytes, m_stringAscii); // the bytes lie in the input, which outlives the pool
    return true;
}

bool JsonReader::readNumber(double& out, bool& consumed)
{
    consumed = false;
    if (peek() != Kind::Number)
        return false;
    const char* start = m_pos;
    const char* p = m_pos;
    // Moves p over a run of digits and returns its length; zero means the grammar needed a digit
    // here and found none.
    auto digits = [&] {
        const char* d = p;
        while (p < m_end && *p >= '0' && *p <= '9')
            ++p;
        return p - d;
    };
    if (*p == '-')
        ++p;
    // A leading 0 stands alone: in "012" only "0" is taken, and the '1' is left where the caller's
    // next step expects a ',' or a closing bracket.
    if (p < m_end && *p == '0') {
        ++p;
    } else if (digits() == 0) {
        m_pos = p;
        fail("malformed number");
        return false;
    }
    if (p < m_end && *p == '.') {
        ++p;
        if (digits() == 0) {
            m_pos = p;
            fail("malformed number");
            return false;
        }
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (digits() == 0) {
            m_pos = p;
            fail("malformed number");
            return false;
        }
    }
    // The grammar is met, so the text counts as consumed even if conversion fails below.
    m_pos = p;
    consumed = true;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(start, p, value);
    // For 1e400, from_chars reports result_out_of_range; the result is false with consumed already
    // true, and no fault is recorded.
    if (ec != std::errc() || ptr != p)
        return false;
    out = value;
    return true;
}

bool JsonReader::readBool(bool& out)
{
    const Kind k = peek();
    if (k != Kind::True && k != Kind::False)
        return false;
    const bool value = k == Kind::True;
    // readLiteral checks the whole word, so "fals" is a fault rather than a value of the wrong
    // kind.
    if (!readLiteral(value ? "true" : "false"))
        return false;
    out = value;
    return true;
}

bool JsonReader::readNull()
{
    return peek() == Kind::Null && readLiteral("null");
}

bool JsonReader::readLiteral(std::string_view word)
{
    // The whole word is compared only when that many bytes remain, so a word cut short by the end
    // of the data fails.
    if (m_end - m_pos >= qsizetype(word.size()) && std::memcmp(m_pos, word.data(), word.size()) == 0) {
        m_pos += word.size();
        return true;
    }
    fail("invalid literal");
    return false;
}

void JsonReader::skipValue()
{
    switch (peek()) {
    case Kind::Object: {
        if (!beginObject())
            return;
        // Each skipped object has its own key set, so a name that recurs in sibling objects is not
        // a repeat.
        KeySet keys;
        std::string_view key;
        while (nextKey(key)) {
            // insert returning false means the name already appeared in this object.
            if (!keys.insert(key))
                noteRepeatedKey(key);
            skipValue();
        }
        return;
    }
    case Kind::Array:
        if (!beginArray())
            return;
        while (nextElement())
            skipValue();
        return;
    case Kind::String: {
        std::string_view s;
        // Results are dropped here. A grammar fault is already recorded by fail(), and a number
        // too large for a double still counts as skipped.
        scanString(s);
        return;
    }
    case Kind::Number: {
        double d;
        bool consumed;
        readNumber(d, consumed);
        return;
    }
    case Kind::True:
    case Kind::False: {
        bool b;
        readBool(b);
        return;
    }
    case Kind::Null:
        readNull();
        return;
    case Kind::Invalid:
        // Invalid here means the end of the data or a byte that starts no value; after an earlier
        // fault, fail() does nothing.
        fail(m_pos >= m_end ? "unexpected end of data" : "unexpected character");
        return;
    }
}

void JsonReader::noteRepeatedKey(std::string_view key)
{
    // A few names are enough to report; a hostile file could repeat thousands of different keys.
    constexpr size_t kKept = 16;
    // At most kKept distinct names are kept, but the flag records every repeat, so
    // hasRepeatedKeys() stays true even when the list is full.
    if (m_repeated.size() < kKept && std::find(m_repeated.cbegin(), m_repeated.cend(), key) == m_repeated.cend())
        m_repeated.emplace_back(key);
    m_anyRepeated = true;
}

std::vector<std::string> JsonReader::takeRepeatedKeys()
{
    // Clears both the flag and the list, so the next batch starts empty.
    m_anyRepeated = false;
    return std::exchange(m_repeated, {});
}

bool JsonReader::atEnd()
{
    // Needed because fail() parks m_pos at the end, which the check below would otherwise take as
    // success.
    if (m_failed)
        return false;
    skipWhitespace();
    if (m_pos != m_end) {
        fail("unexpected data after the root value");
        return false;
    }
    return true;
}

} // namespace kv::detail
