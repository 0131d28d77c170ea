#include "core/imports/CsvDate.h"

#include "core/model/DateHelpers.h"

#include <QLocale>

#include <cmath>

namespace kv::CSV {
namespace {

std::optional<QDateTime> localMidnight(const QDate& date)
{
    if (!date.isValid())
        return std::nullopt;
    return dates::startOfDay(date);
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool isDecimalNumber(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype intDigits = 0;
    while (i < n && isAsciiDigit(text[i])) {
        ++i;
        ++intDigits;
    }
    qsizetype fracDigits = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isAsciiDigit(text[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

std::optional<double> parseDecimal(const QString& text)
{
    if (!isDecimalNumber(text))
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isStorableInstant(const QDateTime& instant)
{
    if (!instant.isValid())
        return false;
    const int year = instant.toUTC().date().year();
    return year >= 1 && year <= 9999;
}

namespace {

std::optional<QDateTime> readDate(const QString& text)
{
    if (auto ymd = dates::fromYMD(text))
        return ymd;

    // Month first before day first: 03/04/2024 is the 4th of March, 13/04/2024 falls through.
    static const char* const patterns[] = {
        "MM/dd/yyyy", "dd/MM/yyyy", "M/d/yyyy", "yyyy/MM/dd", "dd.MM.yyyy", "MMM d, yyyy", "d MMM yyyy", "MM-dd-yyyy",
    };
    const QLocale locale;
    for (const char* pattern : patterns) {
        if (auto date = localMidnight(locale.toDate(text, QLatin1String(pattern))))
            return date;
    }
    const QDateTime stamp = locale.toDateTime(text, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (stamp.isValid())
        return stamp.toUTC();

    // Spreadsheet serial day. Whole days are added as calendar days and the fraction from that
    // day's local midnight, so a clock change between 1899 and the date cannot move the day.
    const auto serial = parseDecimal(text);
    if (!serial || !(*serial > 25000.0 && *serial < 80000.0))
        return std::nullopt;
    const double days = std::floor(*serial);
    const qint64 fractionMs = qint64(std::llround((*serial - days) * 86400000.0));
    const auto day = localMidnight(QDate(1899, 12, 30).addDays(qint64(days)));
    if (!day)
        return std::nullopt;
    return day->addMSecs(fractionMs);
}

} // namespace

std::optional<QDateTime> parseDate(const QString& text)
{
    // The patterns' "yyyy" also reads negative years, and a local day at either end of the range
    // can fall outside it in UTC.
    std::optional<QDateTime> date = readDate(text);
    if (date && !isStorableInstant(*date))
        return std::nullopt;
    return date;
}

} // namespace kv::CSV
