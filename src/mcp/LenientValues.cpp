/*
 * Defines the two scalar readers: each reads the expected JSON kind first and otherwise skips the
 * value, leaving `out` as the caller set it.
 */
#include "LenientValues.h"

namespace kv::mcp {

LenientValues::LenientValues(JsonScanner& scanner)
    : m_scanner(scanner)
{
}

void LenientValues::readNumber(double& out)
{
    if (m_scanner.readNumber(out)) {
        return;
    }
    bool flag = false;
    if (m_scanner.readBool(flag)) {
        out = flag ? 1.0 : 0.0;
        return;
    }
    // Neither a number nor a Boolean: the value is skipped and `out` keeps the caller's value.
    m_scanner.skipValue();
}

void LenientValues::readBool(std::optional<bool>& out)
{
    bool flag = false;
    if (m_scanner.readBool(flag)) {
        out = flag;
        return;
    }
    m_scanner.skipValue();
}

} // namespace kv::mcp
