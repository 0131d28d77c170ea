#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <optional>

namespace kv::mcp {

// The data file is read untyped and leniently: a member of the wrong JSON type reads as the
// caller's default, so a hand-edited or newer file never stops the server.

QString stringValue(const QJsonObject& object, QStringView key, const QString& fallback = {});
// A JSON Boolean counts as 1 or 0; anything else that is not a number gives the fallback.
double numberValue(const QJsonObject& object, QStringView key, double fallback = 0);
std::optional<bool> boolValue(const QJsonObject& object, QStringView key);
std::optional<QJsonObject> objectValue(const QJsonObject& object, QStringView key);
// An array holding even one element that is not an object reads as absent.
std::optional<QJsonArray> listOfObjects(const QJsonObject& object, QStringView key);
// Absent reads as empty.
QJsonArray listOfObjectsOrEmpty(const QJsonObject& object, QStringView key);

// Whole part of a double, rounded toward zero and clamped to the 64-bit range.
std::int64_t wholePart(double value);

// "%.2f": two decimals, a point, no grouping, independent of the process locale.
QString money2(double value);

// Every number in the value is finite (JSON cannot represent anything else).
bool allNumbersFinite(const QJsonValue& value);

} // namespace kv::mcp
