#include "model/CodecInternal.h"
#include "model/CodecSchema.h"
#include "model/EnumStrings.h"
#include "model/HexDigits.h"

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

enum class Outcome
{
    Ok,
    Null, // null for a non-optional field; the value is consumed
    Bad,  // present but unreadable; the value is consumed
};

template <typename T>
struct IsOptional : std::false_type
{
};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type
{
};

// Each reader consumes exactly one value.
Outcome readField(JsonReader& r, QString& out)
{
    if (r.readString(out))
        return Outcome::Ok;
    if (r.readNull())
        return Outcome::Null;
    r.skipValue();
    return Outcome::Bad;
}

Outcome readField(JsonReader& r, double& out)
{
    bool consumed = false;
    if (r.readNumber(out, consumed))
        return Outcome::Ok;
    if (consumed)
        return Outcome::Bad;
    if (r.readNull())
        return Outcome::Null;
    r.skipValue();
    return Outcome::Bad;
}

Outcome readField(JsonReader& r, bool& out)
{
    if (r.readBool(out))
        return Outcome::Ok;
    if (r.readNull())
        return Outcome::Null;
    r.skipValue();
    return Outcome::Bad;
}

Outcome readField(JsonReader& r, QUuid& out)
{
    std::string_view bytes;
    if (r.readStringBytes(bytes)) {
        const auto id = parseUuid(bytes);
        if (!id)
            return Outcome::Bad;
        out = *id;
        return Outcome::Ok;
    }
    if (r.readNull())
        return Outcome::Null;
    r.skipValue();
    return Outcome::Bad;
}

Outcome readField(JsonReader& r, QDateTime& out)
{
    std::string_view bytes;
    if (r.readStringBytes(bytes)) {
        auto instant = parseInstant(bytes);
        if (!instant)
            return Outcome::Bad;
        out = std::move(*instant);
        return Outcome::Ok;
    }
    if (r.readNull())
        return Outcome::Null;
    r.skipValue();
    return Outcome::Bad;
}

template <typename E>
requires std::is_enum_v<E> Outcome readField(JsonReader& r, E& out)
{
    std::string_view bytes;
    if (r.readStringBytes(bytes)) {
        for (const auto& [value, text] : enumTable(E{}).entries) {
            if (bytes == text) {
                out = value;
                return Outcome::Ok;
            }
        }
        return Outcome::Bad;
    }
    if (r.readNull())
        return Outcome::Null;
    r.skipValue();
    return Outcome::Bad;
}

template <typename T>
Outcome readField(JsonReader& r, std::optional<T>& out)
{
    if (r.readNull()) {
        out.reset();
        return Outcome::Ok;
    }
    T value{};
    const Outcome o = readField(r, value);
    if (o == Outcome::Ok)
        out = std::move(value);
    return o;
}

// A list fails as a whole when one element fails; the rest of it is still read past.
template <typename T, typename ReadOne>
Outcome readList(JsonReader& r, QList<T>& out, ReadOne readOne)
{
    if (r.readNull())
        return Outcome::Null;
    if (!r.beginArray()) {
        r.skipValue();
        return Outcome::Bad;
    }
    out.clear();
    bool ok = true;
    while (r.nextElement()) {
        if (!ok) {
            r.skipValue();
            continue;
        }
        T item;
        if (readOne(r, item))
            out.append(std::move(item));
        else
            ok = false;
    }
    if (!ok)
        out.clear();
    return ok && !r.failed() ? Outcome::Ok : Outcome::Bad;
}

Outcome readField(JsonReader& r, QList<QString>& out)
{
    return readList(r, out, [](JsonReader& reader, QString& s) {
        if (reader.readString(s))
            return true;
        reader.skipValue();
        return false;
    });
}

template <typename T>
requires requires(JsonReader& r, T& t)
{
    readRecord(r, t);
}
Outcome readField(JsonReader& r, QList<T>& out)
{
    return readList(r, out, [](JsonReader& reader, T& record) { return readRecord(reader, record); });
}

// A map fails as a whole when one value fails.
template <typename V>
Outcome readField(JsonReader& r, QMap<QString, V>& out)
{
    if (r.readNull())
        return Outcome::Null;
    if (!r.beginObject()) {
        r.skipValue();
        return Outcome::Bad;
    }
    out.clear();
    bool ok = true;
    std::string_view key;
    while (r.nextKey(key)) {
        if (!ok) {
            r.skipValue();
            continue;
        }
        QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        V value{};
        if (readField(r, value) == Outcome::Ok)
            out.insert(std::move(name), std::move(value));
        else
            ok = false;
    }
    return ok && !r.failed() ? Outcome::Ok : Outcome::Bad;
}

template <typename T>
quint32 requiredMask()
{
    quint32 mask = 0;
    int i = 0;
    T probe{};
    forEachField(probe, [&](std::string_view, auto& field) {
        if (!IsOptional<std::remove_cvref_t<decltype(field)>>::value)
            mask |= quint32(1) << i;
        ++i;
    });
    return mask;
}

template <typename T>
bool readStyledRecord(JsonReader& r, T& out)
{
    if (!r.beginObject()) {
        r.skipValue();
        return false;
    }
    constexpr Style style = styleOf<T>();
    static const quint32 required = style == Style::Strict ? requiredMask<T>() : 0;
    bool ok = true;
    quint32 seen = 0;
    std::string_view key;
    while (r.nextKey(key)) {
        if (!ok) {
            r.skipValue();
            continue;
        }
        bool matched = false;
        int index = 0;
        forEachField(out, [&](std::string_view name, auto& field) {
            if (!matched && name == key) {
                matched = true;
                switch (readField(r, field)) {
                case Outcome::Ok:
                    seen |= quint32(1) << index;
                    break;
                case Outcome::Null:
                    if (style == Style::Strict)
                        ok = false;
                    break;
                case Outcome::Bad:
                    ok = false;
                    break;
                }
            }
            ++index;
        });
        if (!matched)
            r.skipValue();
    }
    if (r.failed())
        return false;
    if ((seen & required) != required)
        return false;
    return ok;
}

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
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

} // namespace

std::optional<QUuid> parseUuid(std::string_view t)
{
    if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
        return std::nullopt;
    uchar bytes[16];
    int b = 0;
    for (size_t i = 0; i < 36 && b < 16;) {
        if (t[i] == '-') {
            ++i;
            continue;
        }
        const int hi = hexDigitValue(t[i]);
        const int lo = hexDigitValue(t[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[b++] = uchar(hi << 4 | lo);
        i += 2;
    }
    if (b != 16)
        return std::nullopt;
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
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return std::nullopt;

    size_t i = 19;
    int millis = 0;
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
        offsetSeconds = (oh * 60 + om) * 60 * (t[i] == '-' ? -1 : 1);
        i += 6;
    } else {
        return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    const qint64 secs = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 +
                        second - offsetSeconds;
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

namespace {

// Lenient: each key decodes on its own; a null or unreadable value leaves the field at its default.
template <typename T>
bool readLenient(JsonReader& r, T& out, QStringList* faults, const QString& prefix)
{
    if (!r.beginObject()) {
        r.skipValue();
        return false;
    }
    static const T defaults{};
    std::string_view key;
    while (r.nextKey(key)) {
        bool matched = false;
        forEachField(out, [&](std::string_view name, auto& field) {
            if (matched || name != key)
                return;
            matched = true;
            using F = std::remove_cvref_t<decltype(field)>;
            F value{};
            Outcome o;
            if constexpr (std::is_same_v<F, AppSettings>) {
                // A settings value that is not an object, or null, gives the default settings.
                if (r.readNull())
                    o = Outcome::Null;
                else
                    o = readRecord(r, value, faults) ? Outcome::Ok : Outcome::Bad;
            } else {
                o = readField(r, value);
            }
            // Null and unreadable both give the default (the last occurrence of a repeated key wins).
            if (o == Outcome::Ok) {
                field = std::move(value);
            } else {
                forEachField(defaults, [&](std::string_view defaultName, const auto& def) {
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(def)>, F>) {
                        if (defaultName == name)
                            field = def;
                    }
                });
            }
            if (o == Outcome::Bad && faults)
                faults->append(prefix + QString::fromLatin1(name.data(), qsizetype(name.size())));
        });
        if (!matched)
            r.skipValue();
    }
    return !r.failed();
}

} // namespace

bool readRecord(JsonReader& r, AppSettings& out, QStringList* faults)
{
    return readLenient(r, out, faults, QStringLiteral("settings."));
}

bool readDocument(JsonReader& r, AppData& out, QStringList& faults)
{
    return readLenient(r, out, &faults, QString());
}

} // namespace kv::detail
