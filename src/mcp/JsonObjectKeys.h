#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kv::mcp {

// The keys met so far in one open JSON object, to find one that repeats. While the keys come in
// ascending order (as both programs write them) a key only has to come after the one before; once
// the order breaks, small objects compare in a short list and an object that grows large switches
// to a hash.
class JsonObjectKeys
{
public:
    JsonObjectKeys() = default;
    // The views point into m_owned: a copy would keep views into the original's strings.
    JsonObjectKeys(const JsonObjectKeys&) = delete;
    JsonObjectKeys& operator=(const JsonObjectKeys&) = delete;

    void clear();
    // False when `key` was met before in this object. A key that is not `inPlace` (its bytes are
    // about to be reused) is copied; `kept` is the view that stays valid until clear().
    bool insert(std::string_view key, bool inPlace, std::string_view& kept);

private:
    std::vector<std::string_view> m_listed;
    std::unordered_set<std::string_view> m_hashed;
    std::deque<std::string> m_owned;
    bool m_ascending = true; // every key so far came after the one before; all are in m_listed
};

} // namespace kv::mcp
