#pragma once

#include "ScopedEnv.h"

#include <QByteArray>
#include <QLocale>
#include <QtGlobal>

#include <ctime>

namespace kv::test {

// Switches the process time zone for one scope. Suites run in UTC (CTest sets TZ); a case about
// local days or months names the zone it is about.
class ScopedZone
{
public:
    explicit ScopedZone(const char* zone)
        : m_env("TZ", zone)
    {
        ::tzset();
    }

private:
    // Members go in the reverse of their order: TZ is put back first, then read again.
    struct Reread
    {
        ~Reread() { ::tzset(); }
    } m_reread;
    ScopedEnv m_env;
};

// Switches the default QLocale for one scope. Money, number and date texts in tests are written
// for US English unless a case names another locale.
class ScopedLocale
{
public:
    explicit ScopedLocale(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates))
    {
        QLocale::setDefault(locale);
    }
    ~ScopedLocale() { QLocale::setDefault(m_old); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_old = QLocale();
};

} // namespace kv::test
