#pragma once

#include "JsonScanner.h"
#include "LenientValues.h"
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

// The lenient values (LenientValues) with the texts and dates of a snapshot: texts kept once each
// and cut to what is shown, bare dates read in the document's zone.
class LenientReader : public LenientValues
{
public:
    // Texts go to `texts`, each distinct one once (see TextId); bare dates read in `zone`.
    LenientReader(JsonScanner& scanner, std::vector<QString>& texts, const QTimeZone& zone);

    void readText(TextId& out);
    void readText(QString& out);
    // A text that is no date reads as none.
    void readDate(std::optional<Instant>& out);

private:
    std::vector<QString>& m_texts;
    QTimeZone m_zone;
    std::unordered_map<std::string_view, TextId> m_textIds; // texts without escapes, by their bytes
    QHash<QString, TextId> m_escapedTextIds;
    std::unordered_map<std::string, std::optional<Instant>> m_days;
};

} // namespace kv::mcp
