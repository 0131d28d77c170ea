#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kv::detail {

// Keys met in one JSON object, to notice one written twice. Objects are small, so they are searched
// in place; a large one switches to hashing so a hostile file cannot make the check quadratic.
class KeySet
{
public:
    // False when `key` was already there.
    bool insert(std::string_view key)
    {
        if (!m_large.empty())
            return m_large.emplace(key).second;
        if (std::find(m_small.cbegin(), m_small.cend(), key) != m_small.cend())
            return false;
        m_small.emplace_back(key);
        if (m_small.size() > kSmall) {
            m_large.insert(m_small.begin(), m_small.end());
            m_small.clear();
        }
        return true;
    }

private:
    static constexpr size_t kSmall = 32;
    std::vector<std::string> m_small;
    std::unordered_set<std::string> m_large;
};

} // namespace kv::detail
