/*
 * Turns JSON objects from the data file into model records, and parses the UUID and timestamp
 * texts their fields use. Each public readRecord overload hands its record to readStyledRecord.
 * That function walks the object's keys through the record's FieldTable and reads each known field
 * with readField via visitField. For a record that read, it then runs takeDefaults and
 * holdLongTextsShortened. styleOf picks at compile time whether missing or null fields fall back
 * to defaults or fail the record. parseUuid and parseInstant check layout and ranges character by
 * character, and give no value on any deviation.
 */
#include "core/model/FieldRead.h"
#include "core/model/HexDigits.h"

#include <cstdint>

namespace kv::detail {
namespace {

enum class Style
{
    Defaults, // missing or null: the field's default; unreadable: the record fails
    Strict,   // every non-optional key required and non-null
};

template <typename T>
constexpr Style styleOf()
{
    if constexpr (std::is_same_v<T, Transaction> || std::is_same_v<T, Debt> || std::is_same_v<T, Budget> ||
                  std::is_same_v<T, WishlistItem> || std::is_same_v<T, SavingsGoal>)
        return Style::Defaults;
    else
        return Style::Strict;
}

// Reads one record in its style. A key written twice keeps its first value and is reported to the
// reader; the record itself still reads.
template <typename T>
bool readStyledRecord(JsonReader& r, T& out)
{
    // Anything other than an object is skipped whole, so the reader stands after this value and
    // the caller can go on with the next record.
    if (!r.beginObject()) {
        r.skipValue();
        return false;
    }
    constexpr Style style = styleOf<T>();
    const FieldTable& table = fieldTable<T>();
    bool ok = true;
    // Bit i stands for table index i, so every index must stay under 32 for the shift below.
    quint32 present = 0; // keys met, readable or not
    quint32 read = 0;    // fields that took a value from the file
    int expected = 0;
    KeySet others;
    std::string_view key;
    while (r.nextKey(key, table.likely(expected))) {
        const int index = table.find(key, expected);
        if (index < 0) {
            if (!others.insert(key))
                r.noteRepeatedKey(key);
            r.skipValue();
            continue;
        }
        expected = index + 1;
        const quint32 bit = quint32(1) << index;
        // A repeated known key is skipped before it can overwrite the value read first.
        if (present & bit) {
            r.noteRepeatedKey(key);
            r.skipValue();
            continue;
        }
        present |= bit;
        // Once the record has failed, later values are still skipped rather than returning early,
        // so the whole object is consumed and repeated keys in it are still reported.
        if (!ok) {
            r.skipValue();
            continue;
        }
        visitField(out, index, [&](auto& field) {
            switch (readField(r, field)) {
            case Outcome::Ok:
                read |= bit;
                break;
            // Null leaves the field's bit out of read: under Defaults, takeDefaults then fills the
            // field; under Strict, the record fails.
            case Outcome::Null:
                if (style == Style::Strict)
                    ok = false;
                break;
            case Outcome::Bad:
                ok = false;
                break;
            }
        });
    }
    if (r.failed() || !ok)
        return false;
    // Strict needs every non-optional bit in read: with nonOptional 0b1011 and read 0b0011, the
    // AND gives 0b0011, which is not equal, so the record fails.
    if (style == Style::Strict && (read & table.nonOptional) != table.nonOptional)
        return false;
    takeDefaults(out, read);
    holdLongTextsShortened(out);
    return true;
}

// Value of n ASCII decimal digits at p, or -1 if any is not a digit; callers pass at most 4, so
// the sum cannot overflow.
int digitsValue(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Days from 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's days_from_civil).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Counts years from March so the leap day ends a year; for example, 2000-03-01 gives era 5,
    // yoe 0, doy 0, doe 0 and 5*146097-719468 = 11017 days.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// Hex digit values by byte, -1 for any other byte.
constexpr std::array<qint16, 256> kHexValues = [] {
    std::array<qint16, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = static_cast<qint16>(hexDigitValue(char(c)));
    return table;
}();

} // namespace

std::optional<QUuid> parseUuid(std::string_view t)
{
    if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
        return std::nullopt;
    // Where each of the sixteen bytes starts in the text.
    static constexpr int kAt[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    uchar bytes[16];
    int bad = 0;
    for (int b = 0; b < 16; ++b) {
        const int hi = kHexValues[static_cast<unsigned char>(t[size_t(kAt[b])])];
        const int lo = kHexValues[static_cast<unsigned char>(t[size_t(kAt[b]) + 1])];
        bad |= hi | lo; // negative when either is not a digit
        bytes[b] = uchar(unsigned(hi) << 4 | unsigned(lo));
    }
    // All sixteen bytes are converted before this check; one bad digit anywhere makes bad negative
    // and discards the whole result.
    if (bad < 0)
        return std::nullopt;
    // Bytes assemble big-endian as they stand in the text: text starting 01234567 gives a first
    // field of 0x01234567.
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
                 ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10],
                 bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}
std::optional<QDateTime> parseInstant(std::string_view t)
{
    // yyyy-MM-ddTHH:mm:ss then [.fraction] then Z or +HH:MM / -HH:MM
    if (t.size() < 20)
        return std::nullopt;
    const char* p = t.data();
    if (p[4] != '-' || p[7] != '-' || (p[10] != 'T' && p[10] != 't') || p[13] != ':' || p[16] != ':')
        return std::nullopt;
    const int year = digitsValue(p, 4), month = digitsValue(p + 5, 2), day = digitsValue(p + 8, 2);
    const int hour = digitsValue(p + 11, 2), minute = digitsValue(p + 14, 2), second = digitsValue(p + 17, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Day limits follow Gregorian leap years: 2024-02-29 passes, while 1900-02-29 fails because
    // 1900 divides by 100 but not by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return std::nullopt;

    size_t i = 19;
    int millis = 0;
    // Any number of fraction digits is accepted, but only the first three count: .5 becomes 500 ms
    // and .123456 becomes 123 ms.
    if (i < t.size() && t[i] == '.') {
        ++i;
        const size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            if (i - start < 3)
                millis = millis * 10 + (t[i] - '0');
            ++i;
        }
        const size_t n = i - start;
        if (n == 0)
            return std::nullopt;
        for (size_t k = n; k < 3; ++k)
            millis *= 10;
    }
    if (i >= t.size())
        return std::nullopt;
    int offsetSeconds = 0;
    if (t[i] == 'Z' || t[i] == 'z') {
        ++i;
    } else if (t[i] == '+' || t[i] == '-') {
        if (t.size() - i != 6 || t[i + 3] != ':')
            return std::nullopt;
        const int oh = digitsValue(p + i + 1, 2), om = digitsValue(p + i + 4, 2);
        if (oh < 0 || oh > 23 || om < 0 || om > 59)
            return std::nullopt;
        // The offset is subtracted below, so 12:00+02:00 becomes 10:00 UTC.
        offsetSeconds = (oh * 60 + om) * 60 * (t[i] == '-' ? -1 : 1);
        i += 6;
    } else {
        return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    const qint64 secs = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + qint64(hour) * 3600 +
                        qint64(minute) * 60 + second - offsetSeconds;
    return QDateTime::fromMSecsSinceEpoch(secs * 1000 + millis, Qt::UTC);
}
bool readRecord(JsonReader& r, Transaction& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, Split& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, Account& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, DebtPayment& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, Debt& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, Holding& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, Budget& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, RecurringRule& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, WishlistItem& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, SavingsGoal& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, CategoryRule& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, SavedReport& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, Contact& out)
{
    return readStyledRecord(r, out);
}
bool readRecord(JsonReader& r, ChatMessage& out)
{
    return readStyledRecord(r, out);
}

} // namespace kv::detail
