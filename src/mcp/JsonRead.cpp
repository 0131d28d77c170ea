/*
 * Reads members of a QJsonObject leniently: a missing or wrong-typed member gives the caller's
 * fallback or nullopt. It also holds number helpers: a clamped whole part, locale-independent
 * two-decimal text, and a recursive check that every number is finite.
 */
#include "JsonRead.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kv::mcp {

QString stringValue(const QJsonObject& object, QStringView key, const QString& fallback)
{
    // value() yields Undefined for a missing key, so missing and wrong-typed members read alike.
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

double numberValue(const QJsonObject& object, QStringView key, double fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble()) {
        return value.toDouble();
    }
    if (value.isBool()) {
        return value.toBool() ? 1.0 : 0.0;
    }
    return fallback;
}

std::optional<bool> boolValue(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isBool()) {
        return value.toBool();
    }
    return std::nullopt;
}

std::optional<QJsonObject> objectValue(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isObject()) {
        return value.toObject();
    }
    return std::nullopt;
}

std::optional<QJsonArray> listOfObjects(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray()) {
        return std::nullopt;
    }
    QJsonArray array = value.toArray();
    // A single non-object rejects the whole list: [{}, 3] reads as absent.
    for (const QJsonValue element : std::as_const(array)) {
        if (!element.isObject()) {
            return std::nullopt;
        }
    }
    return array;
}

QJsonArray listOfObjectsOrEmpty(const QJsonObject& object, QStringView key)
{
    return listOfObjects(object, key).value_or(QJsonArray());
}

std::int64_t wholePart(double value)
{
    // NaN has no whole part and reads as 0; infinities fall into the clamps below.
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (truncated >= 9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (truncated < -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(truncated);
}

QString money2(double value)
{
    // Large enough for the longest fixed-point double (about 310 digits).
    char buffer[400];
    // Fixed format with precision 2 ignores the locale: 1234.5 gives "1234.50".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (result.ec != std::errc()) {
        // QString::number also formats in the C locale, so the fallback keeps the same form.
        return QString::number(value, 'f', 2);
    }
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

bool allNumbersFinite(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        for (const QJsonValue element : array) {
            if (!allNumbersFinite(element)) {
                return false;
            }
        }
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!allNumbersFinite(it.value())) {
                return false;
            }
        }
        return true;
    }
    default:
        // Strings, Booleans and null hold no numbers, so they pass.
        return true;
    }
}

} // namespace kv::mcp
