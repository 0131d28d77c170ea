/*
 * Shared helpers for the model tests: printers so failing checks show Qt strings as text, a
 * fixture reader, and decode and encode wrappers that record a failure with the codec's message
 * yet still return an empty value, so the test goes on.
 */
#pragma once

#include "core/model/DataFile.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// Googletest finds PrintTo by argument-dependent lookup, so the overloads must live in Qt's own
// namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// Only the first 2000 bytes are printed, with an ellipsis when cut, so a failure on a large
// document stays readable.
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.left(2000).toStdString() << (b.size() > 2000 ? "...\"" : "\"");
}
QT_END_NAMESPACE

namespace kv::test {

inline QByteArray readFixture(const QString& name)
{
    QFile f(QStringLiteral(KV_FIXTURES_DIR "/model/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Decodes bytes that must decode; fails the test otherwise.
inline DecodedDocument decodeOk(const QByteArray& bytes)
{
    auto result = DataFile::decode(bytes);
    EXPECT_TRUE(result.ok()) << (result.ok() ? std::string() : result.error().message.toStdString());
    // On failure the default document is returned, so later checks run against empty data.
    return result.ok() ? result.value() : DecodedDocument{};
}

inline QByteArray encodeOk(const AppData& data)
{
    auto result = DataFile::encode(data);
    EXPECT_TRUE(result.ok()) << (result.ok() ? std::string() : result.error().message.toStdString());
    return result.ok() ? result.value() : QByteArray();
}

// A whole document around one list, e.g. wrapList("transactions", "[{...}]").
inline QByteArray wrap(const char* key, const QByteArray& json)
{
    return QByteArray("{\"") + key + "\":" + json + "}";
}

inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace kv::test
