#include "core/store/FileOps.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

// A file of several megabytes is read into a block of its own; what comes back must be the file,
// byte for byte, at any size around the point where that starts.
TEST(LargeFileRead, ReadsEveryByteOfALargeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const qsizetype size : {qsizetype(4) << 20, (qsizetype(4) << 20) + 1, (qsizetype(9) << 20) + 12345}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator rng{quint32(size)};
        for (char& c : bytes)
            c = char(rng.bounded(256));
        const QString path = dir.filePath(QStringLiteral("big.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), size);
        file.close();

        const auto read = fileops::readAll(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read.value().size(), size);
        EXPECT_TRUE(read.value() == bytes);
    }
}
