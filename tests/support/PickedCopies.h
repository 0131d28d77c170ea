#pragma once

// Large files chosen in the real rows and sheets: a gate that holds the copy's worker while the
// window must keep answering, files of the sizes a user may pick, and what the process has read.

#include "core/store/PickedFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace kv::test {

// Holds the worker of every copy of a chosen file at its first check (before the file is opened)
// until released, and records where that check ran. Once it is reached, a timer of interval 0 on the
// GUI thread must tick three times before the worker goes on: the window answers while the copy is
// under way, or the test never ends.
class CopyGate
{
public:
    CopyGate()
    {
        PickedFileCopy::setWorkerProbeForTesting([this] { check(); });
        m_ticker.setInterval(0);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            if (m_reached.load() && m_releasesOnTicks && ++m_ticks == 3)
                release();
        });
        m_ticker.start();
    }
    ~CopyGate()
    {
        release();
        PickedFileCopy::setWorkerProbeForTesting({});
        // Nothing of a worker that outlives the test may reach the gate.
        QThreadPool::globalInstance()->waitForDone();
    }
    CopyGate(const CopyGate&) = delete;
    CopyGate& operator=(const CopyGate&) = delete;

    // Holds the worker until release() instead of until the ticks.
    void holdUntilReleased() { m_releasesOnTicks = false; }
    void release() { m_open.release(1'000'000); }

    bool reached() const { return m_reached.load(); }
    bool ranOnGuiThread() const { return m_onGuiThread.load(); }
    int ticksWhileHeld() const { return m_ticks; }

private:
    void check()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            // Copied on the GUI thread: waiting here would wait for ourselves.
            m_onGuiThread = true;
            return;
        }
        if (m_reached.exchange(true))
            return;
        m_open.acquire();
    }

    QTimer m_ticker;
    int m_ticks = 0;
    bool m_releasesOnTicks = true;
    QSemaphore m_open;
    std::atomic<bool> m_reached{false};
    std::atomic<bool> m_onGuiThread{false};
};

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
