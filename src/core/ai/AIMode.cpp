/*
 * Converts AIMode to and from its stored string. fromString walks all() and compares each entry
 * with toString, so the two cannot disagree. A new mode has to be added to both the array in all()
 * and the switch in toString.
 */
#include "AIMode.h"

namespace kv::AIModes {

const std::array<AIMode, 4>& all()
{
    static const std::array<AIMode, 4> modes{AIMode::Chat, AIMode::Coach, AIMode::Roast, AIMode::Forecast};
    return modes;
}

QString toString(AIMode mode)
{
    switch (mode) {
    case AIMode::Chat:
        return QStringLiteral("Chat");
    case AIMode::Coach:
        return QStringLiteral("Coach");
    case AIMode::Roast:
        return QStringLiteral("Roast");
    case AIMode::Forecast:
        return QStringLiteral("Forecast");
    }
    // Reached only for a value outside the enum. The empty string matches no mode in fromString.
    return QString();
}

std::optional<AIMode> fromString(const QString& text)
{
    for (AIMode mode : all()) {
        if (toString(mode) == text)
            return mode;
    }
    return std::nullopt;
}

} // namespace kv::AIModes
