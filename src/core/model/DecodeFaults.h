#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// Where a data file that decoded could not be taken as it was written: values that took their
// defaults, list elements that were left out and keys written more than once. A caller about to
// overwrite a file with faults must keep the original bytes first; the faults say what is missing.
class DecodeFaults
{
public:
    enum class Kind
    {
        // The value of `place` (a top-level key, "settings" or "settings.<key>") could not be read
        // and took its default.
        Unreadable,
        // `count` elements of the list `place` could not be read and were left out; the others were
        // kept.
        RecordsLeftOut,
        // `key` appears more than once in one object; the first occurrence was read, the others were
        // read past. `place` is where that object lies: "" for the root, else the top-level key
        // whose value holds it. `count` counts the objects (for a list, its records). Past a few
        // dozen different keys the rest are counted under an empty `key`.
        RepeatedKey,
        // The document as a whole could not be decoded; `place` holds the reason. Only the store
        // records this, for a file it kept aside.
        NotDecoded,
        // `count` records of the list `place` ("transactions[].splits" and "debts[].payments" for the
        // lists inside a record) had the id of an earlier record of their list and were given new
        // ids; the first record of each id kept it, and with it whatever refers to that id.
        NewIds,
        // The entry `key` of the map `place` ("fxRates": its code) could not be used and was left
        // out; the other entries were kept. Past a few dozen different keys the rest are counted
        // under an empty `key`.
        EntryLeftOut,
    };

    struct Fault
    {
        Kind kind = Kind::Unreadable;
        QString place;
        QString key;
        int count = 0;

        bool operator==(const Fault&) const = default;
    };

    void addUnreadable(const QString& place);
    void addRecordsLeftOut(const QString& place, int count);
    void addRepeatedKey(const QString& place, const QString& key);
    void addNewIds(const QString& place, int count);
    void addEntryLeftOut(const QString& place, const QString& key);
    static DecodeFaults notDecoded(const QString& reason);

    bool isEmpty() const { return m_faults.isEmpty(); }
    const QList<Fault>& faults() const { return m_faults; }

    // Each top-level key ("transactions", "fxRates") and setting ("settings.baseCurrency") whose
    // value was not taken whole, once, in the order the faults were found.
    QStringList places() const;
    // Elements of the list `place` that were left out.
    int recordsLeftOut(const QString& place) const;
    // Whether the value of `place` took its default as a whole.
    bool isUnreadable(const QString& place) const;
    // Records of the list `place` that were given new ids.
    int newIds(const QString& place) const;
    // Keys of the map `place` whose entries were left out, as far as they are named.
    QStringList entriesLeftOut(const QString& place) const;

    // The faults in words for the user, without a final full stop: "1 transaction could not be read
    // and was left out; the setting "baseCurrency" could not be read and is back to its default".
    QString describe() const;

    bool operator==(const DecodeFaults&) const = default;

private:
    void addCount(Kind kind, const QString& place, int count);
    int countOf(Kind kind, const QString& place) const;

    QList<Fault> m_faults;
};

} // namespace kv
