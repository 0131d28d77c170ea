#include "JsonScanner.h"

#include <charconv>
#include <cstring>

namespace kv::mcp {

namespace {

// Objects with more keys than this look their keys up in a hash instead of a list.
constexpr size_t kListedKeys = 16;
// Without an exponent, a number with at most this many digits lies well inside the range of a
// double, so only longer ones and those with an exponent need converting to be checked.
constexpr int kSafeDigits = 300;

// Bytes that end the plain run of a string: the quote, the backslash, control characters and
// the first byte of every multi-byte UTF-8 sequence.
struct StringStops
{
    bool stop[256] = {};
    constexpr StringStops()
    {
        for (int c = 0; c < 0x20; ++c) {
            stop[c] = true;
        }
        for (int c = 0x80; c < 0x100; ++c) {
            stop[c] = true;
        }
        stop[int('"')] = true;
        stop[int('\\')] = true;
    }
};
constexpr StringStops kStops;

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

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

void JsonScanner::KeySet::clear()
{
    listed.clear();
    hashed.clear();
    owned.clear();
}

bool JsonScanner::KeySet::insert(std::string_view key, bool inPlace)
{
    if (hashed.empty()) {
        for (const std::string_view seen : listed) {
            if (seen == key) {
                return false;
            }
        }
    } else if (hashed.count(key) != 0) {
        return false;
    }
    if (!inPlace) {
        owned.emplace_back(key);
        key = owned.back();
    }
    if (!hashed.empty()) {
        hashed.insert(key);
    } else if (listed.size() < kListedKeys) {
        listed.push_back(key);
    } else {
        hashed.insert(listed.begin(), listed.end());
        hashed.insert(key);
        listed.clear();
    }
    return true;
}

JsonScanner::JsonScanner(QByteArrayView bytes)
    : m_begin(bytes.data())
    , m_pos(bytes.data())
    , m_end(bytes.data() + bytes.size())
{
    // A UTF-8 byte-order mark is harmless; some editors add one, and the application skips it too.
    if (m_end - m_pos >= 3 && std::memcmp(m_pos, "\xEF\xBB\xBF", 3) == 0) {
        m_pos += 3;
    }
}

QString JsonScanner::errorText() const
{
    if (!m_failed) {
        return {};
    }
    return QStringLiteral("%1 at byte %2").arg(QString::fromLatin1(m_reason)).arg(m_errorOffset);
}

void JsonScanner::fail(const char* reason)
{
    fail(reason, m_pos);
}

void JsonScanner::fail(const char* reason, const char* at)
{
    if (m_failed) {
        return;
    }
    m_failed = true;
    m_reason = reason;
    m_errorOffset = at - m_begin;
    // Park at the end so no later call reads anything.
    m_pos = m_end;
}

void JsonScanner::skipWhitespace()
{
    while (m_pos < m_end && (*m_pos == ' ' || *m_pos == '\n' || *m_pos == '\r' || *m_pos == '\t')) {
        ++m_pos;
    }
}

JsonScanner::Kind JsonScanner::peek()
{
    if (m_failed) {
        return Kind::Invalid;
    }
    skipWhitespace();
    if (m_pos >= m_end) {
        return Kind::Invalid;
    }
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

bool JsonScanner::enter(char open)
{
    if (peek() != (open == '{' ? Kind::Object : Kind::Array)) {
        return false;
    }
    if (m_depth >= kMaxDepth) {
        fail("nesting too deep");
        return false;
    }
    ++m_pos;
    ++m_depth;
    m_isObject[m_depth] = open == '{';
    m_first[m_depth] = true;
    if (open == '{') {
        if (m_keys.size() <= size_t(m_depth)) {
            m_keys.resize(size_t(m_depth) + 1);
        }
        m_keys[size_t(m_depth)].clear();
    }
    return true;
}

bool JsonScanner::beginObject()
{
    return enter('{');
}

bool JsonScanner::beginArray()
{
    return enter('[');
}

bool JsonScanner::nextKey(std::string_view& key)
{
    if (m_failed) {
        return false;
    }
    skipWhitespace();
    if (m_pos >= m_end) {
        fail("unexpected end of data");
        return false;
    }
    if (*m_pos == '}') {
        ++m_pos;
        --m_depth;
        return false;
    }
    if (m_first[m_depth]) {
        m_first[m_depth] = false;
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
    const char* keyStart = m_pos;
    bool inPlace = true;
    if (!scanString(key, inPlace)) {
        return false;
    }
    KeySet& keys = m_keys[size_t(m_depth)];
    if (!keys.insert(key, inPlace)) {
        fail("a key appears twice in one object", keyStart);
        return false;
    }
    if (!inPlace) {
        // The scratch buffer is reused by the next string; the set keeps its own copy.
        key = keys.owned.back();
    }
    skipWhitespace();
    if (m_pos >= m_end || *m_pos != ':') {
        fail("expected ':'");
        return false;
    }
    ++m_pos;
    return true;
}

bool JsonScanner::nextElement()
{
    if (m_failed) {
        return false;
    }
    skipWhitespace();
    if (m_pos >= m_end) {
        fail("unexpected end of data");
        return false;
    }
    if (m_first[m_depth]) {
        if (*m_pos == ']') {
            ++m_pos;
            --m_depth;
            return false;
        }
        m_first[m_depth] = false;
        return true;
    }
    if (*m_pos == ']') {
        ++m_pos;
        --m_depth;
        return false;
    }
    if (*m_pos != ',') {
        fail("expected ',' or ']'");
        return false;
    }
    ++m_pos;
    skipWhitespace();
    if (m_pos < m_end && *m_pos == ']') {
        fail("trailing comma");
        return false;
    }
    return true;
}

// At a byte of 0x80 or above inside a string: checks one UTF-8 sequence and steps over it.
bool JsonScanner::scanUtf8Sequence()
{
    const auto* p = reinterpret_cast<const unsigned char*>(m_pos);
    const unsigned char c = p[0];
    int extra;
    char32_t cp;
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
        fail("invalid UTF-8 in a string");
        return false;
    }
    if (m_end - m_pos <= extra) {
        fail("invalid UTF-8 in a string");
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            fail("invalid UTF-8 in a string");
            return false;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // No overlong forms, no encoded surrogates, nothing above U+10FFFF.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
        fail("invalid UTF-8 in a string");
        return false;
    }
    m_pos += extra + 1;
    return true;
}

// At the opening quote: consumes the string and yields its UTF-8 bytes.
bool JsonScanner::scanString(std::string_view& out, bool& inPlace)
{
    ++m_pos;
    const char* start = m_pos;
    for (;;) {
        while (m_pos < m_end && !kStops.stop[static_cast<unsigned char>(*m_pos)]) {
            ++m_pos;
        }
        if (m_pos >= m_end) {
            fail("unterminated string");
            return false;
        }
        const unsigned char c = static_cast<unsigned char>(*m_pos);
        if (c == '"') {
            out = std::string_view(start, size_t(m_pos - start));
            inPlace = true;
            ++m_pos;
            return true;
        }
        if (c == '\\') {
            break;
        }
        if (c < 0x20) {
            fail("control character in a string");
            return false;
        }
        if (!scanUtf8Sequence()) {
            return false;
        }
    }
    if (!scanEscapes(start)) {
        return false;
    }
    out = std::string_view(m_scratch);
    inPlace = false;
    return true;
}

// At the first backslash of a string that began at `start`: decodes the rest into m_scratch.
bool JsonScanner::scanEscapes(const char* start)
{
    m_scratch.assign(start, size_t(m_pos - start));
    const auto readHex4 = [this](char32_t& unit) {
        if (m_end - m_pos < 4) {
            return false;
        }
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(m_pos[i]);
            if (h < 0) {
                return false;
            }
            unit = (unit << 4) | char32_t(h);
        }
        m_pos += 4;
        return true;
    };
    for (;;) {
        const char* run = m_pos;
        while (m_pos < m_end && !kStops.stop[static_cast<unsigned char>(*m_pos)]) {
            ++m_pos;
        }
        m_scratch.append(run, size_t(m_pos - run));
        if (m_pos >= m_end) {
            fail("unterminated string");
            return false;
        }
        const unsigned char c = static_cast<unsigned char>(*m_pos);
        if (c == '"') {
            ++m_pos;
            return true;
        }
        if (c < 0x20) {
            fail("control character in a string");
            return false;
        }
        if (c >= 0x80) {
            const char* sequence = m_pos;
            if (!scanUtf8Sequence()) {
                return false;
            }
            m_scratch.append(sequence, size_t(m_pos - sequence));
            continue;
        }
        // A backslash.
        if (m_end - m_pos < 2) {
            fail("unterminated string");
            return false;
        }
        const char escape = m_pos[1];
        m_pos += 2;
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            m_scratch.push_back(escape);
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
            char32_t unit;
            if (!readHex4(unit)) {
                fail("malformed \\u escape");
                return false;
            }
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                fail("lone low surrogate in a \\u escape");
                return false;
            }
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (m_end - m_pos < 6 || m_pos[0] != '\\' || m_pos[1] != 'u') {
                    fail("lone high surrogate in a \\u escape");
                    return false;
                }
                m_pos += 2;
                char32_t low;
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
            m_pos -= 1;
            fail("invalid escape in a string");
            return false;
        }
    }
}

// Checks the number's grammar and range; converts it when `value` is given.
bool JsonScanner::scanNumber(double* value)
{
    const char* start = m_pos;
    const char* p = m_pos;
    int digits = 0;
    const auto runOfDigits = [&] {
        const char* first = p;
        while (p < m_end && *p >= '0' && *p <= '9') {
            ++p;
        }
        digits += int(p - first);
        return p - first;
    };
    if (*p == '-') {
        ++p;
    }
    if (p < m_end && *p == '0') {
        ++p;
        ++digits;
    } else if (runOfDigits() == 0) {
        fail("malformed number", p);
        return false;
    }
    if (p < m_end && *p == '.') {
        ++p;
        if (runOfDigits() == 0) {
            fail("malformed number", p);
            return false;
        }
    }
    bool exponent = false;
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        exponent = true;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-')) {
            ++p;
        }
        const int before = digits;
        if (runOfDigits() == 0) {
            fail("malformed number", p);
            return false;
        }
        digits = before;
    }
    m_pos = p;
    if (!value && !exponent && digits <= kSafeDigits) {
        return true;
    }
    double converted = 0;
    const auto [end, error] = std::from_chars(start, p, converted);
    // Out of range either way (1e400, 1e-400): the application cannot read it as a number.
    if (error != std::errc() || end != p) {
        fail("number out of range", start);
        return false;
    }
    if (value) {
        *value = converted;
    }
    return true;
}

bool JsonScanner::scanLiteral(std::string_view literal)
{
    if (size_t(m_end - m_pos) < literal.size() || std::memcmp(m_pos, literal.data(), literal.size()) != 0) {
        fail("invalid literal");
        return false;
    }
    m_pos += literal.size();
    return true;
}

bool JsonScanner::readString(std::string_view& utf8, bool* inPlace)
{
    if (peek() != Kind::String) {
        return false;
    }
    bool slice = true;
    const bool ok = scanString(utf8, slice);
    if (inPlace) {
        *inPlace = slice;
    }
    return ok;
}

bool JsonScanner::readNumber(double& value)
{
    if (peek() != Kind::Number) {
        return false;
    }
    return scanNumber(&value);
}

bool JsonScanner::readBool(bool& value)
{
    const Kind kind = peek();
    if (kind == Kind::True) {
        value = true;
        return scanLiteral("true");
    }
    if (kind == Kind::False) {
        value = false;
        return scanLiteral("false");
    }
    return false;
}

bool JsonScanner::readNull()
{
    if (peek() != Kind::Null) {
        return false;
    }
    return scanLiteral("null");
}

void JsonScanner::skipValue()
{
    // Iterative, so skipping costs no stack whatever the nesting.
    const int base = m_depth;
    for (;;) {
        std::string_view text;
        bool inPlace = true;
        switch (peek()) {
        case Kind::Object:
            enter('{');
            break;
        case Kind::Array:
            enter('[');
            break;
        case Kind::String:
            scanString(text, inPlace);
            break;
        case Kind::Number:
            scanNumber(nullptr);
            break;
        case Kind::True:
            scanLiteral("true");
            break;
        case Kind::False:
            scanLiteral("false");
            break;
        case Kind::Null:
            scanLiteral("null");
            break;
        case Kind::Invalid:
            fail(m_pos >= m_end ? "unexpected end of data" : "unexpected character");
            break;
        }
        // Close what ended; stop at the next value still to read, or when back at the start.
        for (;;) {
            if (m_failed || m_depth == base) {
                return;
            }
            std::string_view key;
            if (m_isObject[m_depth] ? nextKey(key) : nextElement()) {
                break;
            }
        }
    }
}

bool JsonScanner::atEnd()
{
    if (m_failed) {
        return false;
    }
    skipWhitespace();
    if (m_pos != m_end) {
        fail("unexpected data after the root value");
        return false;
    }
    return true;
}

} // namespace kv::mcp
