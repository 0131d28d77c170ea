#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <optional>

namespace kv {

// The assistant's modes; the stored string is also the picker's label.
enum class AIMode
{
    Chat,
    Coach,
    Roast,
    Forecast,
};

namespace AIModes {

const std::array<AIMode, 4>& all();
QString toString(AIMode mode);
// Exact, case-sensitive match of a stored string.
std::optional<AIMode> fromString(const QString& text);

} // namespace AIModes

inline size_t qHash(AIMode mode, size_t seed = 0)
{
    return qHash(AIModes::toString(mode), seed);
}

} // namespace kv
