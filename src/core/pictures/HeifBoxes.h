#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// The boxes of an ISO base media file (HEIF) and the data of its items, read from the bytes as
// they lie: every read is checked against the end of what holds it, so a file that says a field
// lies further than its box reaches stops the reading, never the program.
namespace kv::pictures::heifboxes {

// Big-endian fields between two places of `bytes`.
class BoxCursor
{
public:
    BoxCursor(const QByteArray& bytes, qsizetype begin, qsizetype end);

    bool ok() const { return m_ok; }
    qsizetype pos() const { return m_pos; }
    qsizetype left() const { return m_ok ? m_end - m_pos : 0; }

    // An unsigned field of `bytes` (0 to 8) bytes.
    quint64 read(int bytes);
    quint8 u8() { return quint8(read(1)); }
    quint16 u16() { return quint16(read(2)); }
    quint32 u32() { return quint32(read(4)); }
    QByteArray fourcc();
    void skip(qsizetype bytes);

private:
    const uchar* m_data;
    qsizetype m_pos;
    qsizetype m_end;
    bool m_ok = true;
};

struct Box
{
    QByteArray type;
    qsizetype payload = 0; // where the box's content starts
    qsizetype end = 0;
};

// The boxes between `begin` and `end`, in order; none after the first that does not fit.
QList<Box> boxesIn(const QByteArray& bytes, qsizetype begin, qsizetype end);

// Where an item's data lies: offset and length of each extent (a length of 0 runs to the end).
using Extents = QList<QPair<quint64, quint64>>;

// An item's data read in order, from its first extent to its last, where it lies in `source`,
// without a copy. `source` must outlive the cursor.
class ExtentCursor
{
public:
    ExtentCursor(const QByteArray& source, const Extents& extents);

    bool atEnd() const { return m_extent >= m_extents.size(); }
    // The next `count` bytes; fewer at the end.
    QByteArray take(qint64 count);
    // Passes `count` bytes; false when fewer were left.
    bool skip(qint64 count);

private:
    void advance(qsizetype step);

    const QByteArray& m_source;
    QList<QPair<qsizetype, qsizetype>> m_extents; // offset and length within the source
    qsizetype m_extent = 0;
    qsizetype m_at = 0; // within the current extent
};

} // namespace kv::pictures::heifboxes
