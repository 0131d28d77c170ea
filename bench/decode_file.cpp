// Decodes a data file once and reports time and the peak memory the decoding added on top of the
// file's own bytes: kv_decode_file <path>
#include "core/model/DataFile.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/resource.h>

namespace {

// Peak and current resident set size in kB, from /proc/self/status.
long statusField(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Minor page faults so far: on some virtual machines each costs tens of microseconds, so a cold
// decode's time is as much the kernel's as the decoder's.
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void resetPeak()
{
    // Writing 5 to clear_refs resets VmHWM to the current RSS (Linux 4.0+).
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_decode_file <path>\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    resetPeak();
    const long before = statusField("VmRSS");
    const long faultsBefore = pageFaults();
    QElapsedTimer timer;
    timer.start();
    auto doc = kv::DataFile::decode(bytes);
    const qint64 ms = timer.elapsed();
    const long faults = pageFaults() - faultsBefore;
    const long peak = statusField("VmHWM");
    if (!doc) {
        std::fprintf(stderr, "%s\n", qPrintable(doc.error().message));
        return 1;
    }
    std::printf("file %.1f MB, %lld transactions, decode %lld ms, peak extra %.1f MB (%.2fx file), %ld page faults\n",
                bytes.size() / 1e6, qint64(doc.value().data.transactions.size()), ms, (peak - before) / 1e3,
                (peak - before) * 1e3 / double(bytes.size()), faults);
    return 0;
}
