#include "core/pictures/HeifLayout.h"

#include "core/pictures/PictureFormats.h"

#include <limits>

namespace kv::pictures {
namespace {

// Reads big-endian fields of a box with every access checked against its end: a file that says a
// field lies further than the box reaches stops the reading, never the program.
class BoxCursor
{
public:
    BoxCursor(const QByteArray& bytes, qsizetype begin, qsizetype end)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData()))
        , m_pos(begin)
        , m_end(qMin(end, bytes.size()))
    {
    }

    bool ok() const { return m_ok; }
    qsizetype pos() const { return m_pos; }
    qsizetype left() const { return m_ok ? m_end - m_pos : 0; }

    quint64 read(int bytes)
    {
        if (!m_ok || bytes < 0 || bytes > 8 || left() < bytes) {
            m_ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | m_data[m_pos++];
        return value;
    }
    quint8 u8() { return quint8(read(1)); }
    quint16 u16() { return quint16(read(2)); }
    quint32 u32() { return quint32(read(4)); }
    QByteArray fourcc()
    {
        const quint32 code = u32();
        QByteArray text(4, '\0');
        for (int i = 0; i < 4; ++i)
            text[i] = char((code >> (24 - 8 * i)) & 0xff);
        return text;
    }
    void skip(qsizetype bytes)
    {
        if (bytes < 0 || left() < bytes)
            m_ok = false;
        else
            m_pos += bytes;
    }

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
QList<Box> boxesIn(const QByteArray& bytes, qsizetype begin, qsizetype end)
{
    QList<Box> boxes;
    end = qMin(end, bytes.size());
    qsizetype at = begin;
    while (end - at >= 8) {
        BoxCursor cursor(bytes, at, end);
        quint64 size = cursor.u32();
        const QByteArray type = cursor.fourcc();
        if (size == 1)
            size = cursor.read(8);
        else if (size == 0)
            size = quint64(end - at);
        const qsizetype header = cursor.pos() - at;
        if (!cursor.ok() || size < quint64(header) || size > quint64(end - at))
            break;
        boxes.append(Box{type, cursor.pos(), at + qsizetype(size)});
        at += qsizetype(size);
    }
    return boxes;
}

constexpr int kMaxDerivationDepth = 1; // a grid or identity of coded pictures, nothing deeper

bool isCoded(const QByteArray& type)
{
    return type == "hvc1";
}

// Reads the bits of an HEVC parameter set, its emulation-prevention bytes taken out.
class BitCursor
{
public:
    explicit BitCursor(const QByteArray& escaped)
    {
        int zeros = 0;
        for (char c : escaped) {
            if (zeros >= 2 && quint8(c) == 3) {
                zeros = 0;
                continue;
            }
            m_bytes.append(c);
            zeros = c == 0 ? zeros + 1 : 0;
        }
    }
    bool ok() const { return m_ok; }
    quint32 bits(int count)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_at >= qsizetype(m_bytes.size()) * 8) {
                m_ok = false;
                return 0;
            }
            value = (value << 1) | ((quint8(m_bytes.at(m_at >> 3)) >> (7 - (m_at & 7))) & 1);
            ++m_at;
        }
        return value;
    }
    // An unsigned Exp-Golomb number.
    quint64 number()
    {
        int zeros = 0;
        while (m_ok && bits(1) == 0) {
            if (++zeros > 32) {
                m_ok = false;
                return 0;
            }
        }
        return (quint64(1) << zeros) - 1 + bits(zeros);
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// The picture size a decoder configuration (hvcC) gives in its sequence parameter set; invalid
// when it holds none that reads.
QSize codedSize(const QByteArray& bytes, qsizetype begin, qsizetype end)
{
    BoxCursor c(bytes, begin, end);
    c.skip(22);
    const int arrays = c.u8();
    for (int a = 0; a < arrays && c.ok(); ++a) {
        const int type = c.u8() & 0x3f;
        const int units = c.u16();
        for (int u = 0; u < units && c.ok(); ++u) {
            const int length = c.u16();
            const qsizetype at = c.pos();
            c.skip(length);
            if (!c.ok() || type != 33 || length < 3)
                continue;
            BitCursor sps(bytes.mid(at + 2, length - 2)); // after the two-byte unit header
            sps.bits(4);                                  // video parameter set
            const int subLayers = int(sps.bits(3));
            sps.bits(1);
            sps.bits(88 + 8); // the general profile, tier and level
            QList<bool> profiles;
            QList<bool> levels;
            for (int i = 0; i < subLayers; ++i) {
                profiles.append(sps.bits(1));
                levels.append(sps.bits(1));
            }
            if (subLayers > 0)
                sps.bits(2 * (8 - subLayers));
            for (int i = 0; i < subLayers; ++i)
                sps.bits((profiles.at(i) ? 88 : 0) + (levels.at(i) ? 8 : 0));
            sps.number(); // its own id
            if (sps.number() == 3)
                sps.bits(1);
            const quint64 width = sps.number();
            const quint64 height = sps.number();
            if (sps.ok() && width > 0 && height > 0 && width <= quint64(std::numeric_limits<int>::max()) &&
                height <= quint64(std::numeric_limits<int>::max()))
                return QSize(int(width), int(height));
        }
    }
    return {};
}

qint64 pixelsIn(const QSize& size)
{
    return qint64(size.width()) * size.height();
}

// Sums of sizes a file states can pass any integer; past the largest they stay there.
qint64 plus(qint64 a, qint64 b)
{
    return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

} // namespace

std::optional<HeifLayout> HeifLayout::read(const QByteArray& bytes)
{
    HeifLayout layout;
    layout.m_bytes = bytes;
    for (const Box& box : boxesIn(bytes, 0, bytes.size())) {
        if (box.type == "meta")
            return layout.readMeta(bytes, box.payload, box.end) ? std::optional(layout) : std::nullopt;
    }
    return std::nullopt;
}

bool HeifLayout::readMeta(const QByteArray& bytes, qsizetype begin, qsizetype end)
{
    // meta is a full box: version and flags first.
    if (end - begin < 4)
        return false;
    const QList<Box> children = boxesIn(bytes, begin + 4, end);
    struct Property
    {
        QSize declared; // an ispe
        QSize coded;    // an hvcC
    };
    QList<Property> properties; // by property index (1-based)
    QList<QPair<quint32, QList<int>>> associations;
    for (const Box& box : children) {
        BoxCursor c(bytes, box.payload, box.end);
        if (box.type == "pitm") {
            const int version = c.u8();
            c.skip(3);
            m_primary = version == 0 ? c.u16() : c.u32();
        } else if (box.type == "iinf") {
            const int version = c.u8();
            c.skip(3);
            c.skip(version == 0 ? 2 : 4);
            for (const Box& infe : boxesIn(bytes, c.pos(), box.end)) {
                if (infe.type != "infe")
                    continue;
                BoxCursor e(bytes, infe.payload, infe.end);
                const int infeVersion = e.u8();
                e.skip(3);
                if (infeVersion < 2)
                    continue; // no item type in the older forms
                const quint32 id = infeVersion == 2 ? e.u16() : e.u32();
                e.skip(2); // protection index
                const QByteArray type = e.fourcc();
                if (e.ok())
                    m_items[id].type = type;
            }
        } else if (box.type == "iloc") {
            const int version = c.u8();
            c.skip(3);
            const quint8 sizes = c.u8();
            const quint8 more = c.u8();
            const int offsetSize = sizes >> 4;
            const int lengthSize = sizes & 0x0f;
            const int baseOffsetSize = more >> 4;
            const int indexSize = (version == 1 || version == 2) ? (more & 0x0f) : 0;
            const quint32 count = version < 2 ? c.u16() : c.u32();
            for (quint32 i = 0; i < count && c.ok(); ++i) {
                const quint32 id = version < 2 ? c.u16() : c.u32();
                int construction = 0;
                if (version == 1 || version == 2)
                    construction = c.u16() & 0x0f;
                c.skip(2); // data reference index
                const quint64 base = c.read(baseOffsetSize);
                const quint16 extents = c.u16();
                QList<QPair<quint64, quint64>> list;
                for (quint16 x = 0; x < extents && c.ok(); ++x) {
                    c.read(indexSize);
                    const quint64 offset = c.read(offsetSize);
                    const quint64 length = c.read(lengthSize);
                    if (offset > std::numeric_limits<quint64>::max() - base)
                        return false;
                    list.append({base + offset, length});
                }
                if (!c.ok())
                    return false;
                Item& item = m_items[id];
                item.construction = construction;
                item.extents = list;
            }
        } else if (box.type == "idat") {
            m_idat = bytes.mid(box.payload, box.end - box.payload);
        } else if (box.type == "iref") {
            const int version = c.u8();
            c.skip(3);
            for (const Box& ref : boxesIn(bytes, c.pos(), box.end)) {
                BoxCursor r(bytes, ref.payload, ref.end);
                const int idSize = version == 0 ? 2 : 4;
                const quint32 from = quint32(r.read(idSize));
                const quint16 count = r.u16();
                QList<quint32> to;
                for (quint16 i = 0; i < count && r.ok(); ++i)
                    to.append(quint32(r.read(idSize)));
                if (!r.ok())
                    return false;
                if (ref.type == "dimg")
                    m_derivedFrom[from] += to;
                else if (ref.type == "auxl")
                    for (quint32 master : to)
                        m_auxiliaries[master].append(from);
            }
        } else if (box.type == "iprp") {
            for (const Box& part : boxesIn(bytes, box.payload, box.end)) {
                if (part.type == "ipco") {
                    for (const Box& property : boxesIn(bytes, part.payload, part.end)) {
                        QSize size;
                        if (property.type == "hvcC")
                            properties.append({QSize(), codedSize(bytes, property.payload, property.end)});
                        else if (property.type == "ispe") {
                            BoxCursor p(bytes, property.payload, property.end);
                            p.skip(4);
                            const quint32 w = p.u32();
                            const quint32 h = p.u32();
                            if (p.ok() && w > 0 && h > 0 && w <= quint32(std::numeric_limits<int>::max()) &&
                                h <= quint32(std::numeric_limits<int>::max()))
                                size = QSize(int(w), int(h));
                        }
                        if (property.type != "hvcC")
                            properties.append({size, QSize()});
                    }
                } else if (part.type == "ipma") {
                    BoxCursor a(bytes, part.payload, part.end);
                    const int version = a.u8();
                    const quint32 flags = quint32(a.read(3));
                    const quint32 entries = a.u32();
                    for (quint32 i = 0; i < entries && a.ok(); ++i) {
                        const quint32 id = version < 1 ? a.u16() : a.u32();
                        const quint8 count = a.u8();
                        QList<int> indexes;
                        for (quint8 k = 0; k < count && a.ok(); ++k)
                            indexes.append((flags & 1) ? (a.u16() & 0x7fff) : (a.u8() & 0x7f));
                        if (a.ok())
                            associations.append({id, indexes});
                    }
                }
            }
        }
        if (!c.ok())
            return false;
    }
    for (const auto& [id, indexes] : associations) {
        auto item = m_items.find(id);
        if (item == m_items.end())
            continue;
        for (int index : indexes) {
            if (index < 1 || index > properties.size())
                continue;
            const Property& property = properties.at(index - 1);
            if (property.declared.isValid())
                item->declared = property.declared;
            if (property.coded.isValid())
                item->coded = property.coded;
        }
    }
    return m_primary != 0 && m_items.contains(m_primary);
}

QByteArray HeifLayout::itemData(quint32 id, qsizetype wanted) const
{
    const auto item = m_items.constFind(id);
    if (item == m_items.cend())
        return {};
    const QByteArray& source = item->construction == 0 ? m_bytes : m_idat;
    if (item->construction > 1)
        return {};
    QByteArray data;
    for (const auto& [offset, length] : item->extents) {
        if (data.size() >= wanted || offset >= quint64(source.size()))
            break;
        // A length of 0 runs to the end of what holds the data.
        const quint64 available = quint64(source.size()) - offset;
        const quint64 take =
            qMin<quint64>(length == 0 ? available : qMin(length, available), quint64(wanted - data.size()));
        data.append(source.constData() + offset, qsizetype(take));
    }
    return data;
}

std::optional<HeifLayout::Cost> HeifLayout::codedCost(quint32 id) const
{
    const auto item = m_items.constFind(id);
    if (item == m_items.cend() || !isCoded(item->type) || !item->declared.isValid())
        return std::nullopt;
    // The decoder builds the picture its stream describes, whatever the item declares; a stream
    // without readable parameters is decoded by nobody here.
    if (!item->coded.isValid() || !fitsBounds(item->coded))
        return std::nullopt;
    return Cost{item->declared, qMax(pixelsIn(item->declared), pixelsIn(item->coded))};
}

std::optional<HeifLayout::Cost> HeifLayout::derivedCost(quint32 id, int depth) const
{
    const auto item = m_items.constFind(id);
    if (item == m_items.cend())
        return std::nullopt;
    if (isCoded(item->type))
        return codedCost(id);
    if (depth >= kMaxDerivationDepth)
        return std::nullopt;
    const QList<quint32> parts = m_derivedFrom.value(id);
    if (parts.isEmpty())
        return std::nullopt;

    Cost cost;
    if (item->type == "iden") {
        if (parts.size() != 1)
            return std::nullopt;
        return derivedCost(parts.first(), depth + 1);
    }
    if (item->type == "grid") {
        const QByteArray data = itemData(id, 12);
        if (data.size() < 8)
            return std::nullopt;
        BoxCursor c(data, 0, data.size());
        c.skip(1);
        const bool wide = c.u8() & 1;
        const int rows = c.u8() + 1;
        const int columns = c.u8() + 1;
        const quint64 width = wide ? c.u32() : c.u16();
        const quint64 height = wide ? c.u32() : c.u16();
        if (!c.ok() || qsizetype(rows) * columns != parts.size() || width == 0 || height == 0 ||
            width > quint64(std::numeric_limits<int>::max()) || height > quint64(std::numeric_limits<int>::max()))
            return std::nullopt;
        cost.canvas = QSize(int(width), int(height));
    } else if (item->type == "iovl") {
        const QByteArray head = itemData(id, 2);
        if (head.size() < 2 || head.at(0) != 0)
            return std::nullopt;
        const int field = (head.at(1) & 1) ? 4 : 2;
        const QByteArray data = itemData(id, 2 + 8 + 2 * field);
        BoxCursor c(data, 0, data.size());
        c.skip(2 + 8); // version, flags, background colour
        const quint64 width = c.read(field);
        const quint64 height = c.read(field);
        if (!c.ok() || width == 0 || height == 0 || width > quint64(std::numeric_limits<int>::max()) ||
            height > quint64(std::numeric_limits<int>::max()))
            return std::nullopt;
        cost.canvas = QSize(int(width), int(height));
    } else {
        return std::nullopt;
    }
    cost.pixels = pixelsIn(cost.canvas);
    for (quint32 part : parts) {
        const auto partCost = codedCost(part);
        if (!partCost)
            return std::nullopt;
        cost.pixels = plus(cost.pixels, partCost->pixels);
    }
    return cost;
}

std::optional<HeifLayout::Cost> HeifLayout::cost(quint32 id) const
{
    std::optional<Cost> cost = derivedCost(id, 0);
    if (!cost)
        return std::nullopt;
    // The decoder adds an alpha plane from the item's auxiliary picture.
    for (quint32 auxiliary : m_auxiliaries.value(id)) {
        if (auxiliary == id)
            return std::nullopt;
        const auto extra = derivedCost(auxiliary, 0);
        if (!extra)
            return std::nullopt;
        cost->pixels = plus(cost->pixels, extra->pixels);
    }
    return cost;
}

} // namespace kv::pictures
