#include "LayoutCheck.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace kv::mcp {

namespace {

// The layout writer's escaping (JsonLayout.cpp) of UTF-8 text: only what JSON requires, control
// characters without a short form as \u00xx.
std::string escaped(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && c != '"' && c != '\\') {
            out.push_back(c);
            continue;
        }
        out.push_back('\\');
        switch (c) {
        case '"':
        case '\\':
            out.push_back(c);
            break;
        case '\b':
            out.push_back('b');
            break;
        case '\f':
            out.push_back('f');
            break;
        case '\n':
            out.push_back('n');
            break;
        case '\r':
            out.push_back('r');
            break;
        case '\t':
            out.push_back('t');
            break;
        default:
            out.append("u00");
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
            break;
        }
    }
    out.push_back('"');
    return out;
}

} // namespace

bool LayoutCheck::isSpaces(const char* from, const char* to)
{
    static const std::string spaces(size_t(2) * kMaxDepth, ' ');
    const auto length = size_t(to - from);
    return length <= spaces.size() && std::memcmp(from, spaces.data(), length) == 0;
}

void LayoutCheck::key(int depth, std::string_view text, bool first)
{
    std::string_view& last = m_lastKey[size_t(depth)];
    m_matches = m_matches && (first || last < text);
    last = text;
}

void LayoutCheck::escapedString(std::string_view source, std::string_view text)
{
    m_matches = m_matches && escaped(text) == source;
}

void LayoutCheck::number(std::string_view source, double value)
{
    if (!m_matches) {
        return;
    }
    // Qt reads -0 as 0, and keeps whole numbers beyond 2^53 as integers, which the layout writes
    // apart from the rest; neither occurs in a document the programs write for money.
    constexpr double kExact = 9007199254740992.0; // 2^53
    if ((value == 0 && std::signbit(value)) || std::fabs(value) > kExact) {
        m_matches = false;
        return;
    }
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    m_matches = source == std::string_view(text, size_t(written.ptr - text));
}

} // namespace kv::mcp
