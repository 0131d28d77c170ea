#pragma once

// Shared by every fuzz target: the fuzzer's bytes in the shapes the program receives them, one
// set-up, and checks whose failure stops the run so libFuzzer keeps the input.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kv::fuzz {

// An owned, terminated copy, as a network reply or a file read hands bytes over.
inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The bytes read as UTF-8 (invalid sequences replaced), as text fields and pasted text arrive.
inline QString text(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

[[noreturn]] inline void fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

// The zone and locale, fixed in the process itself so a saved input replays the same way when the
// target is run by hand; KV_FUZZ_TZ runs a target in another zone. Qt's own warnings about
// malformed input are expected by the thousand and would drown the fuzzer's output.
inline void setUp(const char* zone = "UTC")
{
    const QByteArray chosen = qgetenv("KV_FUZZ_TZ");
    qputenv("TZ", chosen.isEmpty() ? QByteArray(zone) : chosen);
    ::tzset();
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

} // namespace kv::fuzz

// A promise of the code under test that must hold for every input.
#define KV_FUZZ_CHECK(condition)                                                                                       \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::kv::fuzz::fail(#condition, __FILE__, __LINE__);                                                          \
    } while (false)
