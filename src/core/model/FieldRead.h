#pragma once

// Reading the fields of the data file's records: one reader per value form, and the per-record key
// tables the record readers look keys up in. Private to the codec.

#include "core/model/CodecInternal.h"
#include "core/model/CodecSchema.h"
#include "core/model/EnumStrings.h"
#include "core/model/KeySet.h"
#include "core/model/LongTexts.h"
#include "core/model/Plausible.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

namespace kv::detail {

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
inline Outcome readField(JsonReader& r, QString& out)
{
    if (r.readString(out))
        return Outcome::Ok;
    if (r.readNull())
        return Outcome::Null;
    r.skipValue();
    return Outcome::Bad;
}

// Every number of a record is an amount, a balance, a limit, a price or a quantity, each bounded
// where it comes in; a finite but absurd one (1e308) would still overflow every total it joins, so
// it is as unreadable as a number written as text.
inline Outcome readField(JsonReader& r, double& out)
{
    bool consumed = false;
    if (r.readNumber(out, consumed))
        return plausible::isStoredNumber(out) ? Outcome::Ok : Outcome::Bad;
    if (consumed)
        return Outcome::Bad;
    if (r.readNull())
        return Outcome::Null;
    r.skipValue();
    return Outcome::Bad;
}

inline Outcome readField(JsonReader& r, bool& out)
{
    if (r.readBool(out))
        return Outcome::Ok;
    if (r.readNull())
        return Outcome::Null;
    r.skipValue();
    return Outcome::Bad;
}

inline Outcome readField(JsonReader& r, QUuid& out)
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

inline Outcome readField(JsonReader& r, QDateTime& out)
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
            if (!bytes.empty() && bytes.front() == text[0] && bytes == text) {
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

// Reads a T and stores it in `out` only where it read whole: a null or unreadable value leaves `out`
// as it was.
template <typename T, typename Out>
Outcome readKept(JsonReader& r, Out& out)
{
    T value{};
    const Outcome o = readField(r, value);
    if (o == Outcome::Ok)
        out = std::move(value);
    return o;
}

template <typename T>
Outcome readField(JsonReader& r, std::optional<T>& out)
{
    if (r.readNull()) {
        out.reset();
        return Outcome::Ok;
    }
    return readKept<T>(r, out);
}

// A record read into a list starts as a copy of this one: cheap (static texts, no new id), and
// every field it keeps is overwritten by the file or by a fresh default.
template <typename T>
const T& prototype()
{
    static const T proto{};
    return proto;
}

// Enters a list: Ok where one begins, Null for a null, Bad for any other value (consumed).
inline Outcome openList(JsonReader& r)
{
    if (r.readNull())
        return Outcome::Null;
    if (!r.beginArray()) {
        r.skipValue();
        return Outcome::Bad;
    }
    return Outcome::Ok;
}

// A list inside a record is part of the record's value: one element that cannot be read fails the
// list, and so the record (the rest of the list is still read past).
template <typename T, typename ReadOne>
Outcome readWholeList(JsonReader& r, QList<T>& out, ReadOne readOne)
{
    if (const Outcome opened = openList(r); opened != Outcome::Ok)
        return opened;
    out.clear();
    bool ok = true;
    while (r.nextElement()) {
        if (!ok) {
            r.skipValue();
            continue;
        }
        T& item = out.emplaceBack(prototype<T>());
        if (!readOne(r, item))
            ok = false;
    }
    if (!ok)
        out.clear();
    return ok && !r.failed() ? Outcome::Ok : Outcome::Bad;
}

inline bool readText(JsonReader& r, QString& s)
{
    if (r.readString(s))
        return true;
    r.skipValue();
    return false;
}

inline Outcome readField(JsonReader& r, QList<QString>& out)
{
    return readWholeList(r, out, readText);
}

template <typename T>
requires requires(JsonReader& r, T& t)
{
    readRecord(r, t);
}
Outcome readField(JsonReader& r, QList<T>& out)
{
    return readWholeList(r, out, [](JsonReader& reader, T& record) { return readRecord(reader, record); });
}

// A map fails as a whole when one value fails. A repeated key keeps its first value.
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
        QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        if (out.contains(name)) {
            r.noteRepeatedKey(key);
            r.skipValue();
            continue;
        }
        if (!ok) {
            r.skipValue();
            continue;
        }
        V value{};
        if (readField(r, value) == Outcome::Ok)
            out.insert(std::move(name), std::move(value));
        else
            ok = false;
    }
    return ok && !r.failed() ? Outcome::Ok : Outcome::Bad;
}

// The keys of a record type, in the order forEachField visits them, with the fields that are not
// optional marked.
struct FieldTable
{
    static constexpr int kMax = 32;
    std::array<std::string_view, kMax> names{};
    int count = 0;
    quint32 nonOptional = 0;

    // The key expected at `index`: the writer emits keys in table order.
    std::string_view likely(int index) const { return index < count ? names[size_t(index)] : std::string_view(); }

    // The index of `key`; the one after the last match is tried first.
    int find(std::string_view key, int expected) const
    {
        // JsonReader::nextKey hands back the expected name itself when the input spells it.
        if (expected < count && (key.data() == names[size_t(expected)].data() || names[size_t(expected)] == key))
            return expected;
        for (int i = 0; i < count; ++i) {
            if (names[size_t(i)] == key)
                return i;
        }
        return -1;
    }
};

template <typename T>
const FieldTable& fieldTable()
{
    static const FieldTable table = [] {
        FieldTable t;
        forEachField(prototype<T>(), [&](std::string_view name, const auto& field) {
            Q_ASSERT(t.count < FieldTable::kMax);
            if (!IsOptional<std::remove_cvref_t<decltype(field)>>::value)
                t.nonOptional |= quint32(1) << t.count;
            t.names[size_t(t.count++)] = name;
        });
        return t;
    }();
    return table;
}

// Calls f with the field of `record` at table position `index`.
template <typename T, typename F>
void visitField(T& record, int index, F&& f)
{
    int i = 0;
    forEachField(record, [&](std::string_view, auto& field) {
        if (i++ == index)
            f(field);
    });
}

// Gives every field whose bit is not in `read` its default: a new id and the current time where the
// record has them, absent for optional fields.
template <typename T>
void takeDefaults(T& out, quint32 read)
{
    const FieldTable& table = fieldTable<T>();
    if ((table.nonOptional & ~read) == 0) {
        int i = 0;
        forEachField(out, [&](std::string_view, auto& field) {
            if constexpr (IsOptional<std::remove_cvref_t<decltype(field)>>::value) {
                if (!(read & (quint32(1) << i)))
                    field.reset();
            }
            ++i;
        });
        return;
    }
    T fresh{};
    int i = 0;
    forEachField(out, [&](std::string_view, auto& field) {
        const int index = i++;
        if (!(read & (quint32(1) << index)))
            return;
        visitField(fresh, index, [&](auto& target) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(target)>, std::remove_cvref_t<decltype(field)>>)
                target = std::move(field);
        });
    });
    out = std::move(fresh);
}

// The longest text a field is held with in memory (see LongTexts). A saved report's body is long
// form: the program writes reports of up to 2,500 tokens, about 10,000 characters, and the report
// page lays out a body this long at once. Every other text is a name, a note, a category or a code,
// bounded as the texts of an import are.
inline constexpr qsizetype kMaxReportChars = 100'000;

template <typename T>
constexpr qsizetype textLimit(std::string_view field)
{
    if constexpr (std::is_same_v<T, SavedReport>)
        return field == "body" ? kMaxReportChars : plausible::maxTextChars;
    else
        return plausible::maxTextChars;
}

// Numbers, ids, instants, enumerations and records inside a record (shortened as they were read).
template <typename F>
void holdShortened(F&, qsizetype)
{
}

inline void holdShortened(QString& text, qsizetype max)
{
    if (text.size() > max)
        text = longtexts::shortened(std::move(text), max);
}

inline void holdShortened(QList<QString>& texts, qsizetype max)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts.at(i).size() > max)
            texts[i] = longtexts::shortened(texts.at(i), max);
    }
}

template <typename V>
void holdShortened(QMap<QString, V>& map, qsizetype max)
{
    const auto isLong = [max](const QString& text) { return text.size() > max; };
    bool any = false;
    for (auto it = map.cbegin(); it != map.cend() && !any; ++it) {
        any = isLong(it.key());
        if constexpr (std::is_same_v<V, QString>)
            any = any || isLong(it.value());
        else if constexpr (std::is_same_v<V, QList<QString>>)
            any = any || std::any_of(it.value().cbegin(), it.value().cend(), isLong);
    }
    if (!any)
        return;
    // Keys stay distinct: two originals never share a shortened text.
    QMap<QString, V> held;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        V value = it.value();
        holdShortened(value, max);
        held.insert(longtexts::shortened(it.key(), max), std::move(value));
    }
    map = std::move(held);
}

// Every text of `record` longer than its field keeps, shortened; the writer puts the originals back.
template <typename T>
void holdLongTextsShortened(T& record)
{
    forEachField(record, [](std::string_view name, auto& field) { holdShortened(field, textLimit<T>(name)); });
}

} // namespace kv::detail
