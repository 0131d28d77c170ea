/*
 * Reads big-endian fields from a range of bytes and walks the boxes found there. BoxCursor marks
 * itself failed on any read that would pass its end, and boxesIn stops at the first header that
 * fails or overruns. ExtentCursor joins an item's extents into one stream read in order and reads
 * them in place in the source.
 */
#include "core/pictures/HeifBoxes.h"

namespace kv::pictures::heifboxes {

BoxCursor::BoxCursor(const QByteArray& bytes, qsizetype begin, qsizetype end)
    : m_data(reinterpret_cast<const uchar*>(bytes.constData()))
    , m_pos(begin)
    , m_end(qMin(end, bytes.size()))
{
}

quint64 BoxCursor::read(int bytes)
{
    // Once failed, the cursor stays failed and every later read returns 0. Asking for a u32 with 3
    // bytes left fails without moving the position.
    if (!m_ok || bytes < 0 || bytes > 8 || left() < bytes) {
        m_ok = false;
        return 0;
    }
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | m_data[m_pos++];
    return value;
}

QByteArray BoxCursor::fourcc()
{
    const quint32 code = u32();
    QByteArray text(4, '\0');
    for (int i = 0; i < 4; ++i)
        text[i] = char((code >> (24 - 8 * i)) & 0xff);
    return text;
}

void BoxCursor::skip(qsizetype bytes)
{
    if (bytes < 0 || left() < bytes)
        m_ok = false;
    else
        m_pos += bytes;
}

QList<Box> boxesIn(const QByteArray& bytes, qsizetype begin, qsizetype end)
{
    QList<Box> boxes;
    end = qMin(end, bytes.size());
    qsizetype at = begin;
    // Eight bytes is the smallest header: a 32-bit size followed by the type.
    while (end - at >= 8) {
        BoxCursor cursor(bytes, at, end);
        quint64 size = cursor.u32();
        const QByteArray type = cursor.fourcc();
        // A size of 1 means a 64-bit size follows the type. A size of 0 means the box runs to the
        // end.
        if (size == 1)
            size = cursor.read(8);
        else if (size == 0)
            size = quint64(end - at);
        const qsizetype header = cursor.pos() - at;
        // The header takes 8 or 16 bytes. A box whose size is smaller than its own header, or that
        // reaches past the end, ends the walk.
        if (!cursor.ok() || size < quint64(header) || size > quint64(end - at))
            break;
        boxes.append(Box{type, cursor.pos(), at + qsizetype(size)});
        at += qsizetype(size);
    }
    return boxes;
}

ExtentCursor::ExtentCursor(const QByteArray& source, const Extents& extents)
    : m_source(source)
{
    for (const auto& [offset, length] : extents) {
        // This extent and all those after it are dropped.
        if (offset >= quint64(source.size()))
            break;
        const quint64 available = quint64(source.size()) - offset;
        // Never empty: a length of 0 runs to the end, and the offset lies before it.
        m_extents.append({qsizetype(offset), qsizetype(length == 0 ? available : qMin(length, available))});
    }
}

QByteArray ExtentCursor::take(qint64 count)
{
    QByteArray out;
    while (count > 0 && !atEnd()) {
        const auto& [offset, length] = m_extents.at(m_extent);
        // With 10 bytes asked, an extent of length 6 and m_at at 2, this step takes 4 and the rest
        // comes from the next extent.
        const qsizetype step = qsizetype(qMin<qint64>(count, length - m_at));
        out.append(m_source.constData() + offset + m_at, step);
        advance(step);
        count -= step;
    }
    return out;
}

bool ExtentCursor::skip(qint64 count)
{
    while (count > 0 && !atEnd()) {
        const qsizetype step = qsizetype(qMin<qint64>(count, m_extents.at(m_extent).second - m_at));
        advance(step);
        count -= step;
    }
    return count == 0;
}

void ExtentCursor::advance(qsizetype step)
{
    m_at += step;
    // Each stored extent is non-empty, so every step is at least 1 and the loops always end.
    if (m_at >= m_extents.at(m_extent).second) {
        ++m_extent;
        m_at = 0;
    }
}

} // namespace kv::pictures::heifboxes
