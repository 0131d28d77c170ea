#pragma once

#include "JsonScanner.h"
#include "McpResult.h"

#include <optional>
#include <string_view>

namespace kv::mcp {

// Reads values by the data file's lenient rules: a value of the wrong kind is still checked but
// skipped, leaving the caller's default; a JSON Boolean counts as 1 or 0 where a number is wanted;
// a list holding even one element that is not an object reads as no list. Texts are left to the
// reader that uses it, which knows what it keeps of them.
class LenientValues
{
public:
    explicit LenientValues(JsonScanner& scanner);

    void readNumber(double& out);
    void readBool(std::optional<bool>& out);

    // The document's root object member by member, then the end of the bytes. Fails, naming the
    // fault, where the root is no object or anything but white space follows it.
    template <typename ReadMember>
    Status readRoot(ReadMember readMember)
    {
        if (m_scanner.peek() != JsonScanner::Kind::Object) {
            m_scanner.skipValue();
            if (m_scanner.atEnd()) {
                return Status::failure(QStringLiteral("its root is not a JSON object"));
            }
            return Status::failure(m_scanner.errorText());
        }
        m_scanner.beginObject();
        std::string_view key;
        while (m_scanner.nextKey(key)) {
            readMember(key);
        }
        if (!m_scanner.atEnd()) {
            return Status::failure(m_scanner.errorText());
        }
        return Status::success();
    }

    // Members of an object value; anything else is skipped and leaves the defaults.
    template <typename ReadMember>
    void readObject(ReadMember readMember)
    {
        if (!m_scanner.beginObject()) {
            m_scanner.skipValue();
            return;
        }
        std::string_view name;
        while (m_scanner.nextKey(name)) {
            readMember(name);
        }
    }

    // False, with `rows` empty, when the value is not a list of objects.
    template <typename Rows, typename ReadMember>
    bool readListOfObjects(Rows& rows, ReadMember readMember)
    {
        if (!m_scanner.beginArray()) {
            m_scanner.skipValue();
            return false;
        }
        bool usable = true;
        while (m_scanner.nextElement()) {
            if (usable && m_scanner.beginObject()) {
                typename Rows::value_type& row = rows.emplace_back();
                std::string_view name;
                while (m_scanner.nextKey(name)) {
                    readMember(row, name);
                }
                continue;
            }
            if (usable) {
                usable = false;
                Rows().swap(rows);
            }
            m_scanner.skipValue();
        }
        return usable && !m_scanner.failed();
    }

protected:
    JsonScanner& scanner() const { return m_scanner; }

private:
    JsonScanner& m_scanner;
};

} // namespace kv::mcp
