#include "core/store/FileOps.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator rng{quint32(size)};
    for (char& c : bytes)
        c = char(rng.bounded(256));
    return bytes;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A file of several megabytes is read into a block of its own; what comes back must be the file,
// byte for byte, at any size around the point where that starts.
TEST(LargeFile, ReadsEveryByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const qsizetype size : {qsizetype(4) << 20, (qsizetype(4) << 20) + 1, (qsizetype(9) << 20) + 12345}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = randomBytes(size);
        const QString path = dir.filePath(QStringLiteral("big.json"));
        write(path, bytes);

        const auto read = fileops::readAll(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read.value().size(), size);
        EXPECT_TRUE(read.value() == bytes);
    }
}

// A copy goes over in pieces; it arrives whole whatever the size against the piece, and a copy that
// fails halfway leaves the old target as it was and no temporary behind.
TEST(LargeFile, CopiesInPiecesAndFailsWithoutHarm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString from = dir.filePath(QStringLiteral("data.json"));
    const QString to = dir.filePath(QStringLiteral("data.json.bak"));
    for (const qsizetype size : {qsizetype(0), qsizetype(1) << 20, (qsizetype(3) << 20) + 5}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = randomBytes(size);
        write(from, bytes);
        ASSERT_TRUE(fileops::copyAtomically(from, to).ok());
        EXPECT_TRUE(contents(to) == bytes);
    }

    const QByteArray before = contents(to);
    write(from, randomBytes(qsizetype(2) << 20));
    fileops::setWriteFaultForTesting([](const QString&) { return QStringLiteral("The disk is full."); });
    const Status failed = fileops::copyAtomically(from, to);
    fileops::setWriteFaultForTesting({});
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(contents(to) == before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    EXPECT_FALSE(fileops::copyAtomically(dir.filePath(QStringLiteral("missing.json")), to).ok());
    EXPECT_TRUE(contents(to) == before);
}
