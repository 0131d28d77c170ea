#pragma once

#include <array>
#include <string_view>

namespace kv::mcp {

// Whether the bytes a JsonScanner reads are, every one of them, the bytes layoutDocument writes for
// the same document (see JsonLayout.h): then a write may put its change into those bytes and leave
// every other byte as it is, and the file is what a whole rewrite would have written. The scanner
// reports each stretch of whitespace, key, string and number as it reads them; the first that the
// layout would write otherwise ends the match for good.
//
// It errs one way only: a few numbers the layout writes in a form of their own (-0, whole numbers
// beyond 2^53) count as another layout, so a document holding one is rewritten whole.
class LayoutCheck
{
public:
    static constexpr int kMaxDepth = 256;

    bool matches() const { return m_matches; }
    void mismatch() { m_matches = false; }

    // The whitespace in [from, to): nothing for `indent` < 0, else a line break and two spaces per level.
    void gap(const char* from, const char* to, int indent)
    {
        if (!m_matches) {
            return;
        }
        const auto length = to - from;
        if (indent < 0) {
            m_matches = length == 0;
            return;
        }
        m_matches = length == 1 + 2 * indent && *from == '\n' && isSpaces(from + 1, to);
    }
    // The whitespace around the colon of a member: one space.
    void space(const char* from, const char* to) { m_matches = m_matches && to - from == 1 && *from == ' '; }

    // A key of the object at `depth` (its first when `first`), its text resolved; the text must stay
    // valid until the object closes. Keys follow each other in the order of their UTF-8 bytes, the
    // order the application writes and a parsed QJsonObject keeps (not that of UTF-16, which puts
    // characters beyond U+FFFF before U+E000..U+FFFF).
    void key(int depth, std::string_view text, bool first);
    // A string whose source, quotes included, holds an escape, and its text resolved.
    void escapedString(std::string_view source, std::string_view text);
    // A number as written and its value.
    void number(std::string_view source, double value);

private:
    static bool isSpaces(const char* from, const char* to);

    bool m_matches = true;
    std::array<std::string_view, kMaxDepth + 1> m_lastKey{};
};

} // namespace kv::mcp
