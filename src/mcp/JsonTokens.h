#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv::mcp {

// The tokens of JSON text that take more than a glance, strings and numbers, under the rules the
// application's decoder applies. Each starts at the token's first byte and, when it is well
// formed, leaves `pos` just past it; otherwise it says what is wrong and where.

struct TokenFault
{
    const char* reason;
    const char* at;
};

// At the opening quote. The string's UTF-8 bytes, escapes resolved: a slice of the text itself
// (`inPlace`) when it holds no escape, else in `scratch`. The UTF-8 must be strict (no overlong
// forms, no encoded surrogates, nothing above U+10FFFF) and a \u escape of a surrogate must be one
// half of a pair.
std::optional<TokenFault> lexString(const char*& pos, const char* end, std::string& scratch, std::string_view& out,
                                    bool& inPlace);

// At the sign or first digit. The number must also be one a double holds without overflowing to
// infinity or vanishing to zero (1e400, 1e-400); it is converted when `value` is given.
std::optional<TokenFault> lexNumber(const char*& pos, const char* end, double* value);

} // namespace kv::mcp
