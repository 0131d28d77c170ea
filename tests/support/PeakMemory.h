#pragma once

#include <QFile>
#include <QtGlobal>

namespace kv::test {

// How far the process's resident memory rose at its peak while one piece of work ran: Linux keeps
// the peak (VmHWM) and lets a process reset it to what it holds now, so the growth is measured
// from here, not from whatever an earlier test of the suite reached.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        m_start = field("VmRSS:");
    }

    // Megabytes the peak rose above the resident memory at the start.
    qint64 growthMB() const { return qMax<qint64>(0, field("VmHWM:") - m_start) / 1024; }

private:
    // A "kB" figure of /proc/self/status.
    static qint64 field(const char* name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong();
        }
        return 0;
    }

    qint64 m_start = 0;
};

} // namespace kv::test
