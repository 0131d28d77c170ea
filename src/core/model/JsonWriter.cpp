/*
 * Builds indented JSON in one growing byte buffer: callers open and close containers, write keys
 * and values in document order, then take() the bytes. The write pointer m_ptr runs between the
 * buffer's start and m_end; each method reserves room first, writes through a raw pointer and then
 * sets m_ptr itself. m_depth, m_first and m_afterKey pick the separators: a value after a key
 * stays on the key's line, and every other entry gets a comma if it is not first, then a new
 * indented line. A value that cannot be written records the first failure and writes a
 * placeholder, so the text stays well formed.
 */
#include "core/model/JsonWriter.h"

#include "core/model/LargeLists.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kv::detail {

namespace {

// A whole document's output is tens of megabytes written once from front to back; in huge pages
// that costs a few hundred page faults instead of thousands.
void adviseIfLarge(const QByteArray& buffer)
{
    constexpr qsizetype kLarge = qsizetype(4) << 20;
    // Buffers under 4 MiB are left as they are.
    if (buffer.size() >= kLarge)
        adviseHugePages(buffer.constData(), size_t(buffer.size()));
}

} // namespace

JsonWriter::JsonWriter(qsizetype reserve)
{
    // At least 64 bytes, so grow's doubling never starts from zero, where it would loop forever.
    m_buffer.resize(qMax<qsizetype>(reserve, 64));
    adviseIfLarge(m_buffer);
    m_ptr = m_buffer.data();
    m_end = m_ptr + m_buffer.size();
}

JsonWriter::JsonWriter(qsizetype reserve, int depth)
    : JsonWriter(reserve)
{
    // Starts as though depth containers were already open, so the text written is indented to sit
    // at that depth.
    m_depth = depth;
}

void JsonWriter::grow(qsizetype n)
{
    const qsizetype used = m_ptr - m_buffer.data();
    qsizetype size = m_buffer.size();
    // Doubles until the free space covers n: with 100 of 128 bytes used and n = 50, the size
    // becomes 256.
    while (size - used < n)
        size *= 2;
    m_buffer.resize(size);
    adviseIfLarge(m_buffer);
    // Both pointers are rebuilt from data() because resize may move the buffer.
    m_ptr = m_buffer.data() + used;
    m_end = m_buffer.data() + size;
}

void JsonWriter::put(const char* data, qsizetype n)
{
    std::memcpy(reserve(n), data, size_t(n));
    m_ptr += n;
}

void JsonWriter::fail(const QString& why)
{
    if (!m_failed) {
        m_failed = true;
        m_failure = why;
    }
}

QByteArray JsonWriter::take()
{
    m_buffer.truncate(m_ptr - m_buffer.data());
    // With the pointers cleared, the writer must not be written to after this.
    m_ptr = m_end = nullptr;
    return std::move(m_buffer);
}

void JsonWriter::newline(int depth)
{
    // Depth 3 gives a newline and six spaces, both covered by one reserve.
    const qsizetype indent = 2 * qsizetype(depth);
    char* p = reserve(1 + indent);
    *p++ = '\n';
    std::memset(p, ' ', size_t(indent));
    m_ptr = p + indent;
}

void JsonWriter::beforeValue()
{
    // A value after a key shares the key's line; clearing the flag gives the next entry its
    // separator.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // A root value needs no comma or line break.
    if (m_depth == 0)
        return;
    if (!m_first)
        put(',');
    m_first = false;
    newline(m_depth);
}

void JsonWriter::beginObject()
{
    beforeValue();
    put('{');
    ++m_depth;
    m_first = true;
}

void JsonWriter::endObject()
{
    --m_depth;
    // An empty object stays "{}" on one line, because m_first is still true from beginObject.
    if (!m_first)
        newline(m_depth);
    put('}');
    m_first = false;
}

void JsonWriter::beginArray()
{
    beforeValue();
    put('[');
    ++m_depth;
    m_first = true;
}

void JsonWriter::endArray()
{
    --m_depth;
    if (!m_first)
        newline(m_depth);
    put(']');
    m_first = false;
}

void JsonWriter::key(std::string_view name)
{
    if (!m_first)
        put(',');
    m_first = false;
    newline(m_depth);
    // Five bytes besides the name: the opening quote, then the four of "\" : ". The name is copied
    // without escaping, so it must hold no quote, backslash or control byte.
    char* p = reserve(qsizetype(name.size()) + 5);
    *p++ = '"';
    std::memcpy(p, name.data(), name.size());
    p += name.size();
    constexpr std::string_view kAfterName = "\" : ";
    m_ptr = std::copy(kAfterName.cbegin(), kAfterName.cend(), p);
    m_afterKey = true;
    // Used only to name the key in the message for a non-finite number.
    m_currentKey = name;
}

void JsonWriter::key(const QString& name)
{
    if (!m_first)
        put(',');
    m_first = false;
    newline(m_depth);
    writeString(name);
    put(" : ", 3);
    m_afterKey = true;
    // A QString key is not recorded, so a failure after it gets the generic message.
    m_currentKey = {};
}

void JsonWriter::writeString(const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    const qsizetype n = text.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    // Worst case per UTF-16 unit is six bytes (\u00XX); a surrogate pair gives four bytes for two.
    char* p = reserve(6 * n + 2);
    *p++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *p++ = char(c);
                continue;
            }
            *p++ = '\\';
            switch (c) {
            case '"':
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                break;
            case '\b':
                *p++ = 'b';
                break;
            case '\f':
                *p++ = 'f';
                break;
            case '\n':
                *p++ = 'n';
                break;
            case '\r':
                *p++ = 'r';
                break;
            case '\t':
                *p++ = 't';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = hex[c >> 4];
                *p++ = hex[c & 0xF];
                break;
            }
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            char32_t cp = 0xFFFD; // a lone surrogate cannot be written as UTF-8
            // A high surrogate followed by a low one is combined and both units are consumed; any
            // other surrogate unit becomes U+FFFD and takes the three-byte branch below.
            if (c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
                ++i;
            }
            if (cp >= 0x10000) {
                *p++ = char(0xF0 | (cp >> 18));
                *p++ = char(0x80 | ((cp >> 12) & 0x3F));
                *p++ = char(0x80 | ((cp >> 6) & 0x3F));
                *p++ = char(0x80 | (cp & 0x3F));
            } else {
                *p++ = char(0xE0 | (cp >> 12));
                *p++ = char(0x80 | ((cp >> 6) & 0x3F));
                *p++ = char(0x80 | (cp & 0x3F));
            }
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    *p++ = '"';
    m_ptr = p;
}

void JsonWriter::value(const QString& text)
{
    beforeValue();
    writeString(text);
}

void JsonWriter::value(std::string_view asciiText)
{
    beforeValue();
    // Written between quotes with no escaping, so the text must need none.
    char* p = reserve(qsizetype(asciiText.size()) + 2);
    *p++ = '"';
    std::memcpy(p, asciiText.data(), asciiText.size());
    p += asciiText.size();
    *p++ = '"';
    m_ptr = p;
}

void JsonWriter::value(double number)
{
    beforeValue();
    if (!std::isfinite(number)) {
        // Writes 0 so the document still parses; the message names the most recent key written
        // from a plain name, if there is one.
        fail(m_currentKey.empty() ? QStringLiteral("a number is not finite")
                                  : QStringLiteral("the number \"%1\" is not finite")
                                        .arg(QString::fromLatin1(m_currentKey.data(), qsizetype(m_currentKey.size()))));
        put('0');
        return;
    }
    // Shortest text that reads back to the same double; integral values carry no ".0".
    char* p = reserve(32);
    // 32 bytes exceed the longest shortest form of a double, for example
    // "-2.2250738585072014e-308" at 24 characters. 3.0 comes out as "3", and 1e20 as "1e+20",
    // which readNumber accepts.
    const auto result = std::to_chars(p, p + 32, number);
    m_ptr = result.ptr;
}

void JsonWriter::value(bool flag)
{
    beforeValue();
    if (flag)
        put("true", 4);
    else
        put("false", 5);
}

void JsonWriter::value(const QUuid& id)
{
    beforeValue();
    static const char hex[] = "0123456789ABCDEF";
    // Quotes around 36 uppercase hex characters and hyphens in groups of 8-4-4-4-12, without
    // braces.
    char* p = reserve(38);
    *p++ = '"';
    auto byte = [&](unsigned v) {
        *p++ = hex[(v >> 4) & 0xF];
        *p++ = hex[v & 0xF];
    };
    // Most significant byte first: a data1 of 0x12345678 gives "12345678".
    byte(id.data1 >> 24);
    byte(id.data1 >> 16);
    byte(id.data1 >> 8);
    byte(id.data1);
    *p++ = '-';
    byte(id.data2 >> 8);
    byte(id.data2);
    *p++ = '-';
    byte(id.data3 >> 8);
    byte(id.data3);
    *p++ = '-';
    byte(id.data4[0]);
    byte(id.data4[1]);
    *p++ = '-';
    for (int i = 2; i < 8; ++i)
        byte(id.data4[i]);
    *p++ = '"';
    m_ptr = p;
}

namespace {

// Proleptic Gregorian date of a day count since 1970-01-01 (Howard Hinnant's civil_from_days).
void civilFromDays(qint64 z, qint64& y, unsigned& m, unsigned& d)
{
    // mp counts months from March, so January and February belong to the following y, hence the
    // final increment; day 0 gives mp 10, month 1, day 1 and y 1969 + 1, which is 1970-01-01.
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += (m <= 2);
}

} // namespace

void JsonWriter::value(const QDateTime& instant)
{
    beforeValue();
    if (!instant.isValid()) {
        fail(QStringLiteral("an instant is not valid"));
        put("null", 4);
        return;
    }
    const qint64 ms = instant.toMSecsSinceEpoch();
    // Whole seconds, rounding toward the past so a fraction never moves the written second ahead.
    qint64 secs = ms / 1000;
    if (ms % 1000 < 0)
        --secs;
    // Example: ms = -1 gives secs = -1, then days = -1 and rem = 86399, which is
    // 1969-12-31T23:59:59Z.
    qint64 days = secs / 86400;
    qint64 rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    qint64 y;
    unsigned mo, d;
    civilFromDays(days, y, mo, d);
    // The year is written as exactly four digits, so only years 1 to 9999 fit; any other year
    // gives null and a failure.
    if (y < 1 || y > 9999) {
        fail(QStringLiteral("an instant lies outside the years 1 to 9999"));
        put("null", 4);
        return;
    }
    const unsigned hh = unsigned(rem / 3600), mi = unsigned(rem / 60 % 60), ss = unsigned(rem % 60);
    // Twenty characters, "YYYY-MM-DDTHH:MM:SSZ", between two quotes.
    char* p = reserve(22);
    auto two = [&](unsigned v) {
        *p++ = char('0' + v / 10);
        *p++ = char('0' + v % 10);
    };
    *p++ = '"';
    // A year of 2024 is written as "20" then "24".
    two(unsigned(y / 100));
    two(unsigned(y % 100));
    *p++ = '-';
    two(mo);
    *p++ = '-';
    two(d);
    *p++ = 'T';
    two(hh);
    *p++ = ':';
    two(mi);
    *p++ = ':';
    two(ss);
    *p++ = 'Z';
    *p++ = '"';
    m_ptr = p;
}

} // namespace kv::detail
