#pragma once

#include "JsonScanner.h"
#include "Snapshot.h"

#include <QHash>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv::mcp {

// Reads values by the data file's lenient rules: a value of the wrong kind is still checked but
// skipped, leaving the caller's default; a JSON Boolean counts as 1 or 0 where a number is wanted;
// a list holding even one element that is not an object reads as no list.
class LenientReader
{
public:
    // Texts go to `texts`, each distinct one once (see TextId); bare dates read in `zone`.
    LenientReader(JsonScanner& scanner, std::vector<QString>& texts, const QTimeZone& zone);

    void readText(TextId& out);
    void readText(QString& out);
    void readNumber(double& out);
    void readBool(std::optional<bool>& out);
    // A text that is no date reads as none.
    void readDate(std::optional<Instant>& out);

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

private:
    JsonScanner& m_scanner;
    std::vector<QString>& m_texts;
    QTimeZone m_zone;
    std::unordered_map<std::string_view, TextId> m_textIds; // texts without escapes, by their bytes
    QHash<QString, TextId> m_escapedTextIds;
    std::unordered_map<std::string, std::optional<Instant>> m_days;
};

} // namespace kv::mcp
