/*
 * Pulls a JSON object out of a model's free-form reply, reads the message from a provider's JSON
 * error body, and appends a schema to a system prompt, together with helpers for truncation,
 * today's date and key masking. CharacterSearch backs extractJSON: it finds a needle by plain
 * UTF-16 search and accepts a hit only when both ends sit on grapheme boundaries.
 * truncateCharacters counts characters with the same grapheme segmentation.
 */
#include "AIText.h"

#include "core/ai/AIService.h"
#include "core/model/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>

namespace kv {

namespace {

const QString kFence = QStringLiteral("```");

// Finds ASCII needles only where they stand as whole characters: a brace followed by a
// combining mark is another character and does not count.
class CharacterSearch
{
public:
    explicit CharacterSearch(const QString& text)
        : m_text(text)
        , m_finder(QTextBoundaryFinder::Grapheme, text)
    {
    }

    bool isWhole(qsizetype pos, qsizetype length)
    {
        // Both ends are tested: a hit that starts inside a cluster fails the first check, and one
        // whose last unit is followed by a combining mark fails the second.
        m_finder.setPosition(pos);
        if (!m_finder.isAtBoundary())
            return false;
        m_finder.setPosition(pos + length);
        return m_finder.isAtBoundary();
    }

    qsizetype indexOf(const QString& needle)
    {
        // A hit that is not whole moves the search on by one unit, so a later whole occurrence is
        // still found; -1 when there is none.
        for (qsizetype i = m_text.indexOf(needle); i >= 0; i = m_text.indexOf(needle, i + 1)) {
            if (isWhole(i, needle.size()))
                return i;
        }
        return -1;
    }

    qsizetype lastIndexOf(const QString& needle)
    {
        // Stops at 0 instead of asking lastIndexOf from -1, which in Qt starts again at the end of
        // the string and would loop forever.
        for (qsizetype i = m_text.lastIndexOf(needle); i >= 0; i = i > 0 ? m_text.lastIndexOf(needle, i - 1) : -1) {
            if (isWhole(i, needle.size()))
                return i;
        }
        return -1;
    }

private:
    const QString& m_text;
    QTextBoundaryFinder m_finder;
};

} // namespace

QString AIService::extractJSON(const QString& reply)
{
    // Traced on 'Sure:\n```json\n{"a":1}\n```': the text after the first fence is
    // 'json\n{"a":1}\n```', the tag is dropped, the closing fence cuts it to '\n{"a":1}\n', and
    // the brace search returns '{"a":1}'.
    QString t = reply.trimmed();
    {
        CharacterSearch search(t);
        const qsizetype fence = search.indexOf(kFence);
        if (fence >= 0) {
            QString rest = t.mid(fence + kFence.size());
            if (rest.left(4).toLower() == QLatin1String("json") && CharacterSearch(rest).isWhole(0, 4))
                rest = rest.mid(4);
            CharacterSearch restSearch(rest);
            const qsizetype closing = restSearch.indexOf(kFence);
            if (closing >= 0)
                rest = rest.left(closing);
            t = rest;
        }
    }
    CharacterSearch search(t);
    const qsizetype open = search.indexOf(QStringLiteral("{"));
    const qsizetype close = search.lastIndexOf(QStringLiteral("}"));
    // First whole '{' to last whole '}' takes in nested objects; with no such pair in that order,
    // the trimmed text comes back as is.
    if (open >= 0 && close >= 0 && open < close)
        return t.mid(open, close - open + 1);
    return t.trimmed();
}

std::optional<QString> AIService::extractErrorMessage(const QString& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    // Only a body shaped as {"error":{"message":string}} yields a message; anything else,
    // including text that is not JSON, gives none.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue inner = doc.object().value(QLatin1String("error"));
    if (!inner.isObject())
        return std::nullopt;
    const QJsonValue message = inner.toObject().value(QLatin1String("message"));
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

QString AIService::jsonSystem(const QString& system, const QJsonObject& schema)
{
    // QJsonObject keeps its keys sorted, so the compact form is the sorted one.
    const QString serialised = QString::fromUtf8(QJsonDocument(schema).toJson(QJsonDocument::Compact));
    return system + QStringLiteral("\n\n") +
           QStringLiteral("Respond with ONLY a JSON object — no prose, no markdown code fences — ") +
           QStringLiteral("that conforms to this JSON Schema:") + QStringLiteral("\n") + serialised;
}

namespace aitext {

QString truncateCharacters(const QString& text, int limit)
{
    // Every character is at least one UTF-16 unit, so short texts need no scan.
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype cut = 0;
    // Each step moves one grapheme on, and the end of the text is itself a boundary. For example,
    // 'e' + U+0301 + 'x' (3 units) with limit 2 ends with cut 3 and comes back whole.
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text; // fewer than `limit` characters
        cut = next;
        ++count;
    }
    if (cut >= text.size())
        return text;
    return text.left(cut) + QStringLiteral("\n…(truncated)…");
}

QString todayYMD()
{
    return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

QString redact(const QString& text, const QString& secret)
{
    // Real keys are long; masking a short one would garble ordinary words of the message.
    if (secret.size() < 8 || !text.contains(secret))
        return text;
    QString copy = text;
    return copy.replace(secret, QStringLiteral("[redacted]"));
}

} // namespace aitext

} // namespace kv
