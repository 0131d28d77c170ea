#pragma once

#include <QHash>
#include <QUuid>

namespace kv {

// The local calendar day (julian day number) of each transaction, remembered by id and instant:
// working a day out needs the time zone, and the ledger asks for every transaction again after
// each change of the document.
class LedgerDays
{
public:
    LedgerDays();

    // The local day of the instant `ms` (milliseconds since the epoch) of transaction `id`.
    qint64 dayOf(const QUuid& id, qint64 ms);
    // The local day of an instant, without remembering it.
    qint64 localDay(qint64 ms);
    void forget(const QUuid& id) { m_days.remove(id); }
    // Drops everything when far more is remembered than `live` transactions need.
    void trim(qsizetype live);
    qsizetype size() const { return m_days.size(); }

private:
    struct Entry
    {
        qint64 ms = 0;
        qint64 day = 0;
    };

    int offsetSeconds(qint64 bucket);

    QHash<QUuid, Entry> m_days;
    QHash<qint64, int> m_offsets; // UTC offset by half hour of UTC
    qint64 m_lastBucket;
    int m_lastOffset = 0;
};

} // namespace kv
