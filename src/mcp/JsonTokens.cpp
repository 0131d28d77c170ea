/*
 * Lexes JSON strings and numbers from raw bytes, refusing anything the decoder would refuse.
 * lexString scans a plain run with the kStops table and, if it reaches the closing quote without a
 * backslash, returns a slice of the input. At the first backslash it hands over to lexEscapes,
 * which copies what was already scanned into the caller's scratch and decodes the rest there. Both
 * paths check non-ASCII bytes through lexUtf8Sequence. lexNumber walks the number grammar itself
 * and calls from_chars only when a value is wanted or the number could be out of range.
 */
#include "JsonTokens.h"

#include <charconv>

namespace kv::mcp {

namespace {

// Without an exponent, a number with at most this many digits lies well inside the range of a
// double, so only longer ones and those with an exponent need converting to be checked.
constexpr int kSafeDigits = 300;

// Bytes that end the plain run of a string: the quote, the backslash, control characters and
// the first byte of every multi-byte UTF-8 sequence.
struct StringStops
{
    // Indexed by the byte read as unsigned; true means the fast scanning loops must stop and look
    // at the byte.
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
// Built at compile time, so the table costs nothing at run time and is never initialised twice.
constexpr StringStops kStops;

// Returns -1 for a byte that is not a hex digit, which readHex4 turns into a malformed escape
// fault.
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

// Only receives code points up to U+10FFFF that are not lone surrogates, because lexEscapes pairs
// or rejects surrogates first. Example: U+00E9 becomes 0xC3 0xA9.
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

// At a byte of 0x80 or above inside a string: checks one UTF-8 sequence and steps over it.
std::optional<TokenFault> lexUtf8Sequence(const char*& pos, const char* end)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pos);
    const unsigned char c = p[0];
    int extra;
    char32_t cp;
    // Lead bytes 0x80..0xC1 and 0xF5..0xFF fall to the fault. 0xC0 and 0xC1 could only begin
    // overlong two-byte forms, and 0xF5 and above would encode past U+10FFFF.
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
        return TokenFault{"invalid UTF-8 in a string", pos};
    }
    // The lead byte and its `extra` continuation bytes must all lie before `end`.
    if (end - pos <= extra) {
        return TokenFault{"invalid UTF-8 in a string", pos};
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return TokenFault{"invalid UTF-8 in a string", pos};
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // No overlong forms, no encoded surrogates, nothing above U+10FFFF.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
        // Example: ED A0 80 decodes to 0xD800, an encoded surrogate, and E0 80 80 decodes to 0, an
        // overlong form.
        return TokenFault{"invalid UTF-8 in a string", pos};
    }
    pos += extra + 1;
    return std::nullopt;
}

// At the first backslash of a string that began at `start`: decodes the whole string into `scratch`.
std::optional<TokenFault> lexEscapes(const char*& pos, const char* end, const char* start, std::string& scratch)
{
    // Starts again from the string's first byte: the plain bytes before the backslash are already
    // validated and go first into scratch.
    scratch.assign(start, size_t(pos - start));
    // Consumes exactly four hex digits. On failure `pos` is not advanced, so the fault points at
    // the start of the digits.
    const auto readHex4 = [&pos, end](char32_t& unit) {
        if (end - pos < 4) {
            return false;
        }
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(pos[i]);
            if (h < 0) {
                return false;
            }
            unit = (unit << 4) | char32_t(h);
        }
        pos += 4;
        return true;
    };
    for (;;) {
        const char* run = pos;
        while (pos < end && !kStops.stop[static_cast<unsigned char>(*pos)]) {
            ++pos;
        }
        scratch.append(run, size_t(pos - run));
        if (pos >= end) {
            return TokenFault{"unterminated string", pos};
        }
        const unsigned char c = static_cast<unsigned char>(*pos);
        if (c == '"') {
            ++pos;
            return std::nullopt;
        }
        if (c < 0x20) {
            return TokenFault{"control character in a string", pos};
        }
        if (c >= 0x80) {
            const char* sequence = pos;
            if (auto fault = lexUtf8Sequence(pos, end)) {
                return fault;
            }
            // A validated sequence is copied unchanged, since its bytes are already UTF-8.
            scratch.append(sequence, size_t(pos - sequence));
            continue;
        }
        // A backslash.
        if (end - pos < 2) {
            return TokenFault{"unterminated string", pos};
        }
        // `pos` moves past both the backslash and the escape letter before the switch, so faults
        // below point past the letter.
        const char escape = pos[1];
        pos += 2;
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            scratch.push_back(escape);
            break;
        case 'b':
            scratch.push_back('\b');
            break;
        case 'f':
            scratch.push_back('\f');
            break;
        case 'n':
            scratch.push_back('\n');
            break;
        case 'r':
            scratch.push_back('\r');
            break;
        case 't':
            scratch.push_back('\t');
            break;
        case 'u': {
            char32_t unit;
            if (!readHex4(unit)) {
                return TokenFault{"malformed \\u escape", pos};
            }
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                return TokenFault{"lone low surrogate in a \\u escape", pos};
            }
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (end - pos < 6 || pos[0] != '\\' || pos[1] != 'u') {
                    return TokenFault{"lone high surrogate in a \\u escape", pos};
                }
                pos += 2;
                char32_t low;
                if (!readHex4(low)) {
                    return TokenFault{"malformed \\u escape", pos};
                }
                if (low < 0xDC00 || low > 0xDFFF) {
                    return TokenFault{"lone high surrogate in a \\u escape", pos};
                }
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(scratch, unit);
            break;
        }
        default:
            // `pos - 1` points back at the unknown escape letter.
            return TokenFault{"invalid escape in a string", pos - 1};
        }
    }
}

} // namespace

// At the opening quote: consumes the string and yields its UTF-8 bytes.
std::optional<TokenFault> lexString(const char*& pos, const char* end, std::string& scratch, std::string_view& out,
                                    bool& inPlace)
{
    ++pos;
    const char* start = pos;
    for (;;) {
        while (pos < end && !kStops.stop[static_cast<unsigned char>(*pos)]) {
            ++pos;
        }
        if (pos >= end) {
            return TokenFault{"unterminated string", pos};
        }
        const unsigned char c = static_cast<unsigned char>(*pos);
        if (c == '"') {
            // With no escape seen, `out` points into the input and stays valid as long as the
            // input does.
            out = std::string_view(start, size_t(pos - start));
            inPlace = true;
            ++pos;
            return std::nullopt;
        }
        if (c == '\\') {
            break;
        }
        if (c < 0x20) {
            return TokenFault{"control character in a string", pos};
        }
        if (auto fault = lexUtf8Sequence(pos, end)) {
            return fault;
        }
    }
    // `pos` is at the backslash here, and lexEscapes rebuilds the string from `start`.
    if (auto fault = lexEscapes(pos, end, start, scratch)) {
        return fault;
    }
    // `out` views the caller's scratch, so it is invalid once that buffer is reused by another
    // escaped string.
    out = std::string_view(scratch);
    inPlace = false;
    return std::nullopt;
}

// Checks the number's grammar and range; converts it when `value` is given.
std::optional<TokenFault> lexNumber(const char*& pos, const char* end, double* value)
{
    const char* start = pos;
    const char* p = pos;
    // Counts integer and fraction digits only; the exponent's digits are taken out again after
    // they are matched.
    int digits = 0;
    const auto runOfDigits = [&] {
        const char* first = p;
        while (p < end && *p >= '0' && *p <= '9') {
            ++p;
        }
        digits += int(p - first);
        return p - first;
    };
    // Reads `*p` without a bounds check, so the caller must have `pos` on a byte inside the text.
    if (*p == '-') {
        ++p;
    }
    // A leading zero stands alone: for "01" this stops after the 0 and succeeds, leaving the 1 as
    // the next byte.
    if (p < end && *p == '0') {
        ++p;
        ++digits;
    } else if (runOfDigits() == 0) {
        return TokenFault{"malformed number", p};
    }
    if (p < end && *p == '.') {
        ++p;
        if (runOfDigits() == 0) {
            return TokenFault{"malformed number", p};
        }
    }
    bool exponent = false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        exponent = true;
        ++p;
        if (p < end && (*p == '+' || *p == '-')) {
            ++p;
        }
        const int before = digits;
        if (runOfDigits() == 0) {
            return TokenFault{"malformed number", p};
        }
        digits = before;
    }
    pos = p;
    // Example: "12345.678" has 8 digits and no exponent, so without `value` it is never converted.
    // A 309-digit integer could exceed the largest double, so it is converted.
    if (!value && !exponent && digits <= kSafeDigits) {
        return std::nullopt;
    }
    double converted = 0;
    // A parse that stops short of `p` is also treated as a fault, since the grammar above already
    // accepted everything up to `p`.
    const auto [stop, error] = std::from_chars(start, p, converted);
    // Out of range either way (1e400, 1e-400): the application cannot read it as a number.
    if (error != std::errc() || stop != p) {
        return TokenFault{"number out of range", start};
    }
    if (value) {
        *value = converted;
    }
    return std::nullopt;
}

} // namespace kv::mcp
