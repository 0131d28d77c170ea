#include "JsonScanner.h"

#include "JsonTokens.h"

#include <cstring>

namespace kv::mcp {

JsonScanner::JsonScanner(QByteArrayView bytes, Layout layout)
    : m_begin(bytes.data())
    , m_pos(bytes.data())
    , m_end(bytes.data() + bytes.size())
{
    // Unchecked, the layout counts as not matched from the start, so each report costs nothing.
    m_checkLayout = layout == Layout::Check;
    if (!m_checkLayout) {
        m_layout.mismatch();
    }
    // A UTF-8 byte-order mark is harmless; some editors add one, and the application skips it too.
    // Neither program writes one, nor whitespace before the root.
    if (m_end - m_pos >= 3 && std::memcmp(m_pos, "\xEF\xBB\xBF", 3) == 0) {
        m_pos += 3;
        m_layout.mismatch();
    }
    if (m_pos < m_end && (*m_pos == ' ' || *m_pos == '\n' || *m_pos == '\r' || *m_pos == '\t')) {
        m_layout.mismatch();
    }
    // Nor anything after the root's closing brace. A file one line break longer than the layout
    // (an editor's habit) is known to differ before its first byte, so the scan does no work for
    // the layout that only its last byte would undo.
    if (m_pos == m_end || m_end[-1] != '}') {
        m_layout.mismatch();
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
    const char* gap = m_pos;
    skipWhitespace();
    if (m_pos >= m_end) {
        fail("unexpected end of data");
        return false;
    }
    const bool first = m_first[m_depth];
    // The layout: "{}" when empty, else each member on a line of its own, indented by its depth.
    if (*m_pos == '}') {
        m_layout.gap(gap, m_pos, first ? -1 : m_depth - 1);
        ++m_pos;
        --m_depth;
        return false;
    }
    if (first) {
        m_first[m_depth] = false;
    } else if (*m_pos == ',') {
        m_layout.gap(gap, m_pos, -1);
        ++m_pos;
        gap = m_pos;
        skipWhitespace();
    } else {
        fail("expected ',' or '}'");
        return false;
    }
    m_layout.gap(gap, m_pos, m_depth);
    if (m_pos >= m_end || *m_pos != '"') {
        fail("expected a key");
        return false;
    }
    const char* keyStart = m_pos;
    bool inPlace = true;
    if (!scanString(key, inPlace)) {
        return false;
    }
    // An escaped key's bytes are reused by the next string; the set keeps its own copy.
    if (!m_keys[size_t(m_depth)].insert(key, inPlace, key)) {
        fail("a key appears twice in one object", keyStart);
        return false;
    }
    if (checkingLayout()) {
        m_layout.key(m_depth, key, first);
    }
    gap = m_pos;
    skipWhitespace();
    if (m_pos >= m_end || *m_pos != ':') {
        fail("expected ':'");
        return false;
    }
    // `"key" : value`
    m_layout.space(gap, m_pos);
    ++m_pos;
    if (checkingLayout()) {
        gap = m_pos;
        skipWhitespace();
        m_layout.space(gap, m_pos);
    }
    return true;
}

bool JsonScanner::nextElement()
{
    if (m_failed) {
        return false;
    }
    const char* gap = m_pos;
    skipWhitespace();
    if (m_pos >= m_end) {
        fail("unexpected end of data");
        return false;
    }
    // The layout: "[]" when empty, else each element on a line of its own, indented by its depth.
    if (m_first[m_depth]) {
        if (*m_pos == ']') {
            m_layout.gap(gap, m_pos, -1);
            ++m_pos;
            --m_depth;
            return false;
        }
        m_layout.gap(gap, m_pos, m_depth);
        m_first[m_depth] = false;
        return true;
    }
    if (*m_pos == ']') {
        m_layout.gap(gap, m_pos, m_depth - 1);
        ++m_pos;
        --m_depth;
        return false;
    }
    if (*m_pos != ',') {
        fail("expected ',' or ']'");
        return false;
    }
    m_layout.gap(gap, m_pos, -1);
    ++m_pos;
    gap = m_pos;
    skipWhitespace();
    if (m_pos < m_end && *m_pos == ']') {
        fail("trailing comma");
        return false;
    }
    m_layout.gap(gap, m_pos, m_depth);
    return true;
}

// At the opening quote: consumes the string and yields its UTF-8 bytes.
bool JsonScanner::scanString(std::string_view& out, bool& inPlace)
{
    const char* start = m_pos;
    if (const auto fault = lexString(m_pos, m_end, m_scratch, out, inPlace)) {
        fail(fault->reason, fault->at);
        return false;
    }
    // Without an escape the text is its own source, which is how the layout writes it.
    if (!inPlace && checkingLayout()) {
        m_layout.escapedString(std::string_view(start, size_t(m_pos - start)), out);
    }
    return true;
}

// Checks the number's grammar and range; converts it when `value` is given.
bool JsonScanner::scanNumber(double* value)
{
    const char* start = m_pos;
    double converted = 0;
    // A number only the layout wants is converted only while the layout can still match: most
    // numbers a scan skips need no conversion for their check.
    const bool checked = checkingLayout();
    if (checked && !value) {
        value = &converted;
    }
    if (const auto fault = lexNumber(m_pos, m_end, value)) {
        fail(fault->reason, fault->at);
        return false;
    }
    if (checked) {
        m_layout.number(std::string_view(start, size_t(m_pos - start)), *value);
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
    // Nothing follows the root's closing brace, not even a line break.
    m_layout.gap(m_pos, m_end, -1);
    skipWhitespace();
    if (m_pos != m_end) {
        fail("unexpected data after the root value");
        return false;
    }
    return true;
}

} // namespace kv::mcp
