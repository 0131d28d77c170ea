#include "LenientReader.h"

#include "Bounds.h"

#include <limits>

namespace kv::mcp {

LenientReader::LenientReader(JsonScanner& scanner, std::vector<QString>& texts, const QTimeZone& zone)
    : LenientValues(scanner)
    , m_texts(texts)
    , m_zone(zone)
{
}

void LenientReader::readText(TextId& out)
{
    std::string_view utf8;
    bool inPlace = true;
    if (!scanner().readString(utf8, &inPlace)) {
        scanner().skipValue();
        return;
    }
    if (utf8.empty()) {
        out = 0;
        return;
    }
    // Texts repeat across thousands of rows: each distinct one is decoded and kept once.
    if (inPlace) {
        const auto [it, added] = m_textIds.try_emplace(utf8, TextId(m_texts.size()));
        if (added) {
            m_texts.push_back(bounds::shownText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
        }
        out = it->second;
        return;
    }
    // Escapes resolved: the bytes live only until the next read, so the key is the text itself.
    const QString text = bounds::shownText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    auto it = m_escapedTextIds.constFind(text);
    if (it == m_escapedTextIds.constEnd()) {
        it = m_escapedTextIds.insert(text, TextId(m_texts.size()));
        m_texts.push_back(text);
    }
    out = it.value();
}

void LenientReader::readText(QString& out)
{
    TextId id = std::numeric_limits<TextId>::max();
    readText(id);
    if (id != std::numeric_limits<TextId>::max()) {
        out = m_texts[id];
    }
}

void LenientReader::readDate(std::optional<Instant>& out)
{
    std::string_view text;
    if (!scanner().readString(text)) {
        scanner().skipValue();
        return;
    }
    if (text.size() != 10) {
        out = parseIsoInstant(text);
        return;
    }
    // A bare day needs the zone's rules; the few distinct ones are worked out once each.
    const std::string key(text);
    auto it = m_days.find(key);
    if (it == m_days.end()) {
        it = m_days.emplace(key, parseDate(text, m_zone)).first;
    }
    out = it->second;
}

} // namespace kv::mcp
