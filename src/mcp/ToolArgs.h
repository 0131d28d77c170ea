#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace kv::mcp {

// A numeric argument by the reading conventions (a Boolean counts as 1 or 0), or absent.
inline std::optional<double> numberArgument(const QJsonObject& args, QStringView key)
{
    const QJsonValue value = args.value(key);
    if (value.isDouble()) {
        return value.toDouble();
    }
    if (value.isBool()) {
        return value.toBool() ? 1.0 : 0.0;
    }
    return std::nullopt;
}

} // namespace kv::mcp
