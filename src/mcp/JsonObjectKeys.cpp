#include "JsonObjectKeys.h"

namespace kv::mcp {

namespace {

// Objects with more keys than this look their keys up in a hash instead of a list.
constexpr size_t kListedKeys = 16;

} // namespace

void JsonObjectKeys::clear()
{
    m_listed.clear();
    m_hashed.clear();
    m_owned.clear();
    m_ascending = true;
}

bool JsonObjectKeys::insert(std::string_view key, bool inPlace, std::string_view& kept)
{
    // Both programs write keys in sorted order: while each key comes after the one before, none can
    // have come before, so it is only listed.
    if (m_ascending && (m_listed.empty() || m_listed.back() < key)) {
        if (!inPlace) {
            key = m_owned.emplace_back(key);
        }
        m_listed.push_back(key);
        kept = key;
        return true;
    }
    if (m_ascending) {
        m_ascending = false;
        if (m_listed.size() > kListedKeys) {
            m_hashed.insert(m_listed.begin(), m_listed.end());
            m_listed.clear();
        }
    }
    if (m_hashed.empty()) {
        for (const std::string_view seen : m_listed) {
            if (seen == key) {
                return false;
            }
        }
    } else if (m_hashed.count(key) != 0) {
        return false;
    }
    if (!inPlace) {
        key = m_owned.emplace_back(key);
    }
    if (!m_hashed.empty()) {
        m_hashed.insert(key);
    } else if (m_listed.size() < kListedKeys) {
        m_listed.push_back(key);
    } else {
        m_hashed.insert(m_listed.begin(), m_listed.end());
        m_hashed.insert(key);
        m_listed.clear();
    }
    kept = key;
    return true;
}

} // namespace kv::mcp
