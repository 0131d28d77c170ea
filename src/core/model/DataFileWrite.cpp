/*
 * Serialises model records to JSON through JsonWriter, writing one object per record with its
 * fields in the order forEachField gives them. writeObject hands each field to writeField, which
 * picks the plain or the std::optional overload. writeValue then dispatches on the field's type:
 * scalars go straight to the writer, enums become their table text and nested records recurse
 * through writeRecord. Lists become arrays, and string-keyed maps become objects with keys sorted
 * by code point. Texts held shortened are written back through longtexts::original.
 */
#include "core/model/CodecInternal.h"
#include "core/model/CodecSchema.h"
#include "core/model/EnumStrings.h"
#include "core/model/LongTexts.h"

#include <algorithm>
#include <vector>

namespace kv::detail {
namespace {

// A text held shortened goes back as it was read.
void writeValue(JsonWriter& w, const QString& v)
{
    w.value(longtexts::original(v));
}
void writeValue(JsonWriter& w, double v)
{
    w.value(v);
}
void writeValue(JsonWriter& w, bool v)
{
    w.value(v);
}
void writeValue(JsonWriter& w, const QUuid& v)
{
    w.value(v);
}
void writeValue(JsonWriter& w, const QDateTime& v)
{
    w.value(v);
}

template <typename E>
requires std::is_enum_v<E>
void writeValue(JsonWriter& w, E v)
{
    // Linear search of the type's enum table, so the text written is the one paired with this
    // value there.
    for (const auto& [value, text] : enumTable(E{}).entries) {
        if (value == v) {
            w.value(std::string_view(text));
            return;
        }
    }
    // Out-of-range values cannot come from the reader; write the first case rather than garbage.
    w.value(std::string_view(enumTable(E{}).entries[0].second));
}

// Taken for any type that has a writeRecord overload, which lets a record field hold another
// record or a list of them.
template <typename T>
requires requires(JsonWriter& w, const T& t)
{
    writeRecord(w, t);
}
void writeValue(JsonWriter& w, const T& record)
{
    writeRecord(w, record);
}

template <typename List>
requires std::is_same_v<List, QList<typename List::value_type>> || std::is_same_v<List, TransactionList>
void writeValue(JsonWriter& w, const List& list)
{
    w.beginArray();
    for (const auto& item : list)
        writeValue(w, item);
    w.endArray();
}

// Map keys in code-point order: compare their UTF-8 bytes (QString's own order is by UTF-16 unit,
// which differs above the surrogate range).
// A key held shortened goes back as it was read, in the place its original sorts to.
template <typename V>
void writeValue(JsonWriter& w, const QMap<QString, V>& map)
{
    w.beginObject();
    bool inOrder = true;
    // Below 0xD800, UTF-16 unit order, code-point order and UTF-8 byte order agree, so QMap's own
    // order can be written directly. Any higher unit, or a U+2026, sends the map down the sorting
    // path.
    for (auto it = map.cbegin(); it != map.cend() && inOrder; ++it) {
        for (const QChar c : it.key()) {
            if (c.unicode() >= 0xD800 || c == QChar(0x2026)) {
                inOrder = false;
                break;
            }
        }
    }
    if (inOrder) {
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            w.key(it.key());
            writeValue(w, it.value());
        }
    } else {
        // Pairs each original key with its entry, then sorts indices by the UTF-8 bytes of that
        // original, whose byte order follows code points.
        std::vector<std::pair<QString, typename QMap<QString, V>::const_iterator>> keys;
        keys.reserve(size_t(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            keys.emplace_back(longtexts::original(it.key()), it);
        std::vector<std::pair<QByteArray, size_t>> sorted;
        sorted.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            sorted.emplace_back(keys[i].first.toUtf8(), i);
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [bytes, i] : sorted) {
            w.key(keys[i].first);
            writeValue(w, keys[i].second.value());
        }
    }
    w.endObject();
}

template <typename T>
void writeField(JsonWriter& w, std::string_view name, const T& value)
{
    w.key(name);
    writeValue(w, value);
}

// Absent optional values are left out, never written as null.
template <typename T>
void writeField(JsonWriter& w, std::string_view name, const std::optional<T>& value)
{
    if (!value)
        return;
    w.key(name);
    writeValue(w, *value);
}

template <typename T>
void writeObject(JsonWriter& w, const T& record)
{
    w.beginObject();
    // Overload resolution on each field's type chooses between the two writeField forms; a
    // std::optional field takes the more specialised one.
    forEachField(record, [&](std::string_view name, const auto& field) { writeField(w, name, field); });
    w.endObject();
}

} // namespace

void writeRecord(JsonWriter& w, const Transaction& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const Split& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const Account& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const DebtPayment& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const Debt& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const Holding& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const Budget& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const RecurringRule& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const WishlistItem& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const SavingsGoal& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const CategoryRule& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const SavedReport& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const Contact& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const ChatMessage& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const AppSettings& in)
{
    writeObject(w, in);
}
void writeRecord(JsonWriter& w, const AppData& in)
{
    writeObject(w, in);
}

} // namespace kv::detail
