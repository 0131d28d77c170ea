#pragma once

// Files of the sizes a user may pick, and what the process has read of them.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace kv::test {

// A real PNG followed by zero bytes up to `bytes`: a picture every reader takes, as large as a
// camera's or a scanner's, whose header is all anyone needs to read.
inline QByteArray paddedPng(qint64 bytes)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    png.append(QByteArray(qMax<qint64>(0, bytes - png.size()), '\0'));
    return png;
}

inline bool writeChosenFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that claims `bytes` without taking the room (sparse): a gigabyte costs nothing to make,
// and a whole one to read.
inline bool writeSparseFile(const QString& path, qint64 bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(bytes);
}

// What this process has read from files and pipes so far, every thread counted (the kernel's
// count of bytes its read calls returned).
inline qint64 bytesReadByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// Every entry of `folder`, hidden ones (a copy's temporary file) included.
inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace kv::test
