// The Lenient readers: the document root and its settings. Each key decodes on its own, so one bad
// value costs that key (or, in a list of records, that record) and never the rest of the file.
#include "core/model/DecodeFaults.h"
#include "core/model/FieldRead.h"
#include "core/model/LargeLists.h"
#include "core/model/RepeatedIds.h"

namespace kv::detail {
namespace {

QString nameOf(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

// Repeated keys found inside the value just read belong to `place`.
void attributeRepeats(JsonReader& r, DecodeFaults* faults, const QString& place)
{
    if (!r.hasRepeatedKeys() || !faults)
        return;
    for (const std::string& key : r.takeRepeatedKeys())
        faults->addRepeatedKey(place, nameOf(key));
}

// The lists inside records: a transaction's splits and a debt's payments are edited by id too.
template <typename List>
void giveRepeatsInsideNewIds(List&, DecodeFaults*)
{
}

template <typename List, typename Record, typename Inner>
void giveRepeatsInsideNewIds(List& records, QList<Inner> Record::*inner, const QString& place, DecodeFaults* faults)
{
    int given = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if ((records.at(i).*inner).size() >= 2)
            given += giveRepeatsNewIds(records[i].*inner);
    }
    if (faults)
        faults->addNewIds(place, given);
}

void giveRepeatsInsideNewIds(TransactionList& records, DecodeFaults* faults)
{
    giveRepeatsInsideNewIds(records, &Transaction::splits, QStringLiteral("transactions[].splits"), faults);
}

void giveRepeatsInsideNewIds(QList<Debt>& records, DecodeFaults* faults)
{
    giveRepeatsInsideNewIds(records, &Debt::payments, QStringLiteral("debts[].payments"), faults);
}

// A list of the document decodes element by element: an element that cannot be read is left out and
// counted, every other one is kept.
template <typename List, typename ReadOne>
Outcome readEach(JsonReader& r, List& out, const QString& place, DecodeFaults* faults, ReadOne readOne)
{
    using T = typename List::value_type;
    if (const Outcome opened = openList(r); opened != Outcome::Ok)
        return opened;
    out.clear();
    int leftOut = 0;
    while (r.nextElement()) {
        if (out.size() == LargeList::kFrom)
            LargeList::reserve(out, r.remainingBytes());
        T& item = out.emplaceBack(prototype<T>());
        if (!readOne(r, item)) {
            out.removeLast();
            ++leftOut;
        }
        attributeRepeats(r, faults, place); // counted per record
    }
    if (faults)
        faults->addRecordsLeftOut(place, leftOut);
    if constexpr (requires(T record) { record.id; }) {
        const int given = giveRepeatsNewIds(out);
        if (faults)
            faults->addNewIds(place, given);
        giveRepeatsInsideNewIds(out, faults);
    }
    if constexpr (std::is_same_v<List, TransactionList>)
        out.refreshIds(); // each record was written after its place was made
    return r.failed() ? Outcome::Bad : Outcome::Ok;
}

Outcome readLenientField(JsonReader& r, QList<QString>& out, const QString& place, DecodeFaults* faults)
{
    return readEach(r, out, place, faults, readText);
}

template <typename T>
requires requires(JsonReader& r, T& t)
{
    readRecord(r, t);
}
Outcome readLenientField(JsonReader& r, QList<T>& out, const QString& place, DecodeFaults* faults)
{
    return readEach(r, out, place, faults, [](JsonReader& reader, T& record) { return readRecord(reader, record); });
}

Outcome readLenientField(JsonReader& r, TransactionList& out, const QString& place, DecodeFaults* faults)
{
    return readEach(r, out, place, faults,
                    [](JsonReader& reader, Transaction& record) { return readRecord(reader, record); });
}

Outcome readLenientField(JsonReader& r, AppSettings& out, const QString&, DecodeFaults* faults)
{
    // A settings value that is not an object, or null, gives the default settings.
    if (r.readNull())
        return Outcome::Null;
    return readRecord(r, out, faults) ? Outcome::Ok : Outcome::Bad;
}

// The exchange rates, entry by entry: an entry the program cannot convert with (not a number, below
// zero, or beyond the range of any quote it takes, which would swamp every total it enters) is left
// out alone and named, and every other rate keeps converting. A stored 0 is a rate (its currency
// counts for nothing) and is kept. A repeated code keeps its first entry.
Outcome readLenientField(JsonReader& r, QMap<QString, double>& out, const QString& place, DecodeFaults* faults)
{
    if (r.readNull())
        return Outcome::Null;
    if (!r.beginObject()) {
        r.skipValue();
        return Outcome::Bad;
    }
    QMap<QString, double> rates;
    KeySet seen;
    std::string_view key;
    while (r.nextKey(key)) {
        if (!seen.insert(key)) {
            r.noteRepeatedKey(key);
            r.skipValue();
            continue;
        }
        double rate = 0;
        bool consumed = false;
        const bool number = r.readNumber(rate, consumed);
        if (!number && !consumed)
            r.skipValue();
        if (number && plausible::isStoredRate(rate)) {
            rates.insert(nameOf(key), rate == 0 ? 0.0 : rate); // -0 is stored as 0
        } else if (faults) {
            faults->addEntryLeftOut(place, nameOf(key));
        }
    }
    if (r.failed())
        return Outcome::Bad;
    out = std::move(rates);
    return Outcome::Ok;
}

template <typename F>
Outcome readLenientField(JsonReader& r, F& out, const QString&, DecodeFaults*)
{
    return readKept<F>(r, out);
}

// Each key decodes on its own; a null or unreadable value leaves the field at its default. A key
// written twice keeps its first value. `prefix` names the object's keys in the faults ("settings.").
template <typename T>
bool readLenient(JsonReader& r, T& out, DecodeFaults* faults, const QString& prefix)
{
    if (!r.beginObject()) {
        r.skipValue();
        return false;
    }
    static const T defaults{};
    const FieldTable& table = fieldTable<T>();
    // Where repeated keys of this object itself are reported: the root, or the settings.
    const QString here = prefix.isEmpty() ? QString() : prefix.chopped(1);
    quint32 present = 0;
    int expected = 0;
    KeySet others;
    std::string_view key;
    while (r.nextKey(key)) {
        const int index = table.find(key, expected);
        const bool repeated = index < 0 ? !others.insert(key) : (present & (quint32(1) << index)) != 0;
        if (index < 0 || repeated) {
            const QString name = nameOf(key);
            if (repeated && faults)
                faults->addRepeatedKey(here, name);
            else if (repeated)
                r.noteRepeatedKey(key);
            r.skipValue();
            attributeRepeats(r, faults, here.isEmpty() ? name : here);
            continue;
        }
        expected = index + 1;
        present |= quint32(1) << index;
        const std::string_view fieldName = table.names[size_t(index)];
        const QString place = prefix + QLatin1String(fieldName.data(), qsizetype(fieldName.size()));
        visitField(out, index, [&](auto& field) {
            const Outcome o = readLenientField(r, field, place, faults);
            if (o != Outcome::Ok) {
                visitField(defaults, index, [&](const auto& def) {
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(def)>,
                                                 std::remove_cvref_t<decltype(field)>>)
                        field = def;
                });
            }
            if (o == Outcome::Bad && faults)
                faults->addUnreadable(place);
        });
        // Repeats inside a record were counted per record; what is left lies in other values.
        attributeRepeats(r, faults, here.isEmpty() ? place : here);
    }
    return !r.failed();
}

} // namespace

bool readRecord(JsonReader& r, AppSettings& out, DecodeFaults* faults)
{
    const bool read = readLenient(r, out, faults, QStringLiteral("settings."));
    holdLongTextsShortened(out);
    return read;
}

bool readDocument(JsonReader& r, AppData& out, DecodeFaults& faults)
{
    return readLenient(r, out, &faults, QString());
}

} // namespace kv::detail
