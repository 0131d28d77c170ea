/*
 * Reads the boxes of a HEIF file to learn what decoding an image item will cost, before anything
 * is decoded. read finds the top-level meta box, and readMeta fills the item table, the idat
 * bytes, the dimg and auxl references and each item's declared and coded sizes. The coded size
 * also takes in the sequence parameter sets that framesInData finds in the item's own data. cost
 * then walks from an item through derivedCost and codedCost, adding the canvas, each tile and each
 * auxiliary picture into one Cost. read hands out a layout only when readMeta succeeds.
 */
#include "core/pictures/HeifLayout.h"

#include "core/pictures/HeifBoxes.h"
#include "core/pictures/HevcStream.h"
#include "core/pictures/PictureFormats.h"

#include <limits>

namespace kv::pictures {
namespace {

using heifboxes::Box;
using heifboxes::BoxCursor;
using heifboxes::boxesIn;

// With depth starting at 0, a grid, overlay or identity at the top is read, and any derived item
// beneath it is refused by derivedCost.
constexpr int kMaxDerivationDepth = 1; // a grid or identity of coded pictures, nothing deeper

// Enough of a sequence parameter set to reach its frame size, whatever sub-layers it lists.
constexpr qint64 kParameterSetHead = 512;

// Only hvc1 items count as coded pictures; every other type is either derived or not decoded here.
bool isCoded(const QByteArray& type)
{
    return type == "hvc1";
}

// Widened to 64 bits before multiplying, so 65536 × 65536 gives 4294967296 instead of overflowing
// an int.
qint64 pixelsIn(const QSize& size)
{
    return qint64(size.width()) * size.height();
}

// Sums of sizes a file states can pass any integer; past the largest they stay there.
qint64 plus(qint64 a, qint64 b)
{
    // Saturating add: with a = max − 10 and b = 20, a exceeds max − b, so the result is max
    // instead of a wrapped value.
    return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

} // namespace

std::optional<HeifLayout> HeifLayout::read(const QByteArray& bytes)
{
    HeifLayout layout;
    // The whole file is kept so that items of construction 0 can later be read at their file
    // offsets.
    layout.m_bytes = bytes;
    // Only top-level boxes are searched, and the first meta box decides the result at once; a
    // later meta is never read.
    for (const Box& box : boxesIn(bytes, 0, bytes.size())) {
        if (box.type == "meta")
            return layout.readMeta(bytes, box.payload, box.end) ? std::optional(layout) : std::nullopt;
    }
    // A file without a top-level meta box has no items to describe.
    return std::nullopt;
}

// Walks the children of meta once, then joins properties to items by index, and finally widens
// each coded item's frame by what its own data holds. A count above maxItems, a child whose fixed
// fields run short, or a missing primary item fails the whole read.
bool HeifLayout::readMeta(const QByteArray& bytes, qsizetype begin, qsizetype end)
{
    // meta is a full box: version and flags first.
    if (end - begin < 4)
        return false;
    // Children are handled in file order, so a later pitm or idat replaces what an earlier one
    // left.
    const QList<Box> children = boxesIn(bytes, begin + 4, end);
    struct Property
    {
        QSize declared;                                   // an ispe
        std::optional<hevc::Configuration> configuration; // an hvcC
    };
    QList<Property> properties; // by property index (1-based)
    // Each item id with the 1-based property indexes it lists, held until every child is read, so
    // ipma and ipco may come in either order.
    QList<QPair<quint32, QList<int>>> associations;
    for (const Box& box : children) {
        BoxCursor c(bytes, box.payload, box.end);
        if (box.type == "pitm") {
            const int version = c.u8();
            c.skip(3);
            // Version 0 stores the primary id in 16 bits, later versions in 32.
            m_primary = version == 0 ? c.u16() : c.u32();
        } else if (box.type == "iinf") {
            const int version = c.u8();
            c.skip(3);
            // More items than a picture needs are refused before the decoder reads them.
            if ((version == 0 ? c.u16() : c.u32()) > quint32(maxItems))
                return false;
            // Both the count written in the header and the number of boxes actually present are
            // checked, since either can be the larger.
            const QList<Box> entries = boxesIn(bytes, c.pos(), box.end);
            if (entries.size() > maxItems)
                return false;
            for (const Box& infe : entries) {
                if (infe.type != "infe")
                    continue;
                BoxCursor e(bytes, infe.payload, infe.end);
                const int infeVersion = e.u8();
                e.skip(3);
                if (infeVersion < 2)
                    continue; // no item type in the older forms
                // Version 2 writes 16-bit item ids, version 3 and above 32-bit ones.
                const quint32 id = infeVersion == 2 ? e.u16() : e.u32();
                e.skip(2); // protection index
                const QByteArray type = e.fourcc();
                // An entry cut short is dropped without failing the whole read.
                if (e.ok())
                    m_items[id].type = type;
            }
        } else if (box.type == "iloc") {
            const int version = c.u8();
            c.skip(3);
            // Each field width is a nibble: a byte of 0x44 gives four-byte offsets and four-byte
            // lengths.
            const quint8 sizes = c.u8();
            const quint8 more = c.u8();
            const int offsetSize = sizes >> 4;
            const int lengthSize = sizes & 0x0f;
            const int baseOffsetSize = more >> 4;
            // The extent index field exists only in versions 1 and 2.
            const int indexSize = (version == 1 || version == 2) ? (more & 0x0f) : 0;
            const quint32 count = version < 2 ? c.u16() : c.u32();
            if (count > quint32(maxItems))
                return false;
            for (quint32 i = 0; i < count && c.ok(); ++i) {
                const quint32 id = version < 2 ? c.u16() : c.u32();
                // Construction 0 reads from the file itself and 1 from the idat payload; itemData
                // and framesInData refuse anything higher.
                int construction = 0;
                if (version == 1 || version == 2)
                    construction = c.u16() & 0x0f;
                c.skip(2); // data reference index
                const quint64 base = c.read(baseOffsetSize);
                const quint16 extents = c.u16();
                heifboxes::Extents list;
                for (quint16 x = 0; x < extents && c.ok(); ++x) {
                    // The extent index is read only to move past it.
                    c.read(indexSize);
                    const quint64 offset = c.read(offsetSize);
                    const quint64 length = c.read(lengthSize);
                    // Refuses an extent whose base plus offset would wrap past the largest 64-bit
                    // value.
                    if (offset > std::numeric_limits<quint64>::max() - base)
                        return false;
                    list.append({base + offset, length});
                }
                if (!c.ok())
                    return false;
                // An iloc entry for an id that iinf never named still creates an item, with an
                // empty type that nothing here decodes.
                Item& item = m_items[id];
                item.construction = construction;
                item.extents = list;
            }
        } else if (box.type == "idat") {
            // Only the last idat box's payload is kept.
            m_idat = bytes.mid(box.payload, box.end - box.payload);
        } else if (box.type == "iref") {
            const int version = c.u8();
            c.skip(3);
            const QList<Box> references = boxesIn(bytes, c.pos(), box.end);
            if (references.size() > maxItems)
                return false;
            for (const Box& ref : references) {
                BoxCursor r(bytes, ref.payload, ref.end);
                // Version 0 references use 16-bit ids, later versions 32-bit ones.
                const int idSize = version == 0 ? 2 : 4;
                const quint32 from = quint32(r.read(idSize));
                const quint16 count = r.u16();
                QList<quint32> to;
                for (quint16 i = 0; i < count && r.ok(); ++i)
                    to.append(quint32(r.read(idSize)));
                if (!r.ok())
                    return false;
                // dimg maps a derived item to its inputs, appending across repeated boxes; auxl is
                // stored reversed, from the main picture to its auxiliary, so cost can look it up
                // by the main id. Other reference types are ignored.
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
                        // Every property box, known or not, takes one slot, so a 1-based property
                        // index minus one is its place in the list.
                        Property read;
                        if (property.type == "hvcC") {
                            read.configuration =
                                hevc::configurationOf(bytes.mid(property.payload, property.end - property.payload));
                        } else if (property.type == "ispe") {
                            BoxCursor p(bytes, property.payload, property.end);
                            p.skip(4);
                            const quint32 w = p.u32();
                            const quint32 h = p.u32();
                            // A zero dimension or one beyond int leaves declared invalid, and
                            // codedCost then refuses the item.
                            if (p.ok() && w > 0 && h > 0 && w <= quint32(std::numeric_limits<int>::max()) &&
                                h <= quint32(std::numeric_limits<int>::max()))
                                read.declared = QSize(int(w), int(h));
                        }
                        properties.append(read);
                    }
                } else if (part.type == "ipma") {
                    BoxCursor a(bytes, part.payload, part.end);
                    const int version = a.u8();
                    // Flag bit 0 selects 15-bit property indexes in two bytes instead of 7-bit
                    // ones in one; the top bit, the essential marker, is masked off.
                    const quint32 flags = quint32(a.read(3));
                    const quint32 entries = a.u32();
                    if (entries > quint32(maxItems))
                        return false;
                    for (quint32 i = 0; i < entries && a.ok(); ++i) {
                        const quint32 id = version < 1 ? a.u16() : a.u32();
                        const quint8 count = a.u8();
                        QList<int> indexes;
                        for (quint8 k = 0; k < count && a.ok(); ++k)
                            indexes.append((flags & 1) ? (a.u16() & 0x7fff) : (a.u8() & 0x7f));
                        // An entry cut short is dropped without failing the read.
                        if (a.ok())
                            associations.append({id, indexes});
                    }
                }
            }
        }
        // Only the fixed fields read through c (pitm, iinf, iloc and iref headers) can fail the
        // read here.
        if (!c.ok())
            return false;
    }
    // Where an item has a property twice, the decoder takes one and the bound the larger.
    for (const auto& [id, indexes] : associations) {
        auto item = m_items.find(id);
        // Associations naming an unknown item are skipped.
        if (item == m_items.end())
            continue;
        for (int index : indexes) {
            // Index 0 and indexes past the last property are ignored.
            if (index < 1 || index > properties.size())
                continue;
            const Property& property = properties.at(index - 1);
            item->declared = largerForBounds(item->declared, property.declared);
            if (property.configuration) {
                item->coded = largerForBounds(item->coded, property.configuration->largest);
                // Each distinct length size is kept once, so framesInData tries every size any
                // hvcC states.
                if (!item->lengthSizes.contains(property.configuration->lengthSize))
                    item->lengthSizes.append(property.configuration->lengthSize);
            }
        }
    }
    // The decoder is also given the parameter sets a coded picture carries in its own data.
    for (Item& item : m_items) {
        // Items whose hvcC gave no readable frame stay invalid and are not scanned.
        if (!isCoded(item.type) || !item.coded.isValid())
            continue;
        const std::optional<QSize> inData = framesInData(item);
        // When the data cannot be scanned, coded becomes invalid, which makes codedCost refuse the
        // item.
        item.coded = inData ? largerForBounds(item.coded, *inData) : QSize();
    }
    // A primary id of 0, whether never set or written as 0, fails the read, as does a primary that
    // no iinf or iloc entry created.
    return m_primary != 0 && m_items.contains(m_primary);
}

std::optional<QSize> HeifLayout::framesInData(const Item& item) const
{
    // Only constructions 0 and 1 have bytes this reader can reach.
    if (item.construction > 1)
        return std::nullopt;
    const QByteArray& source = item.construction == 0 ? m_bytes : m_idat;
    // The decoder reads a four-byte size before each unit, as nearly every file writes it; a file
    // whose configuration states another is read both ways.
    QList<int> lengthSizes{4};
    for (int size : item.lengthSizes) {
        if (!lengthSizes.contains(size))
            lengthSizes.append(size);
    }
    QSize largest;
    // Each length size is a separate pass over the same extents from their start, and the largest
    // frame found in any pass is kept.
    for (int lengthSize : lengthSizes) {
        heifboxes::ExtentCursor data(source, item.extents);
        for (int units = 0;; ++units) {
            const QByteArray prefix = data.take(lengthSize);
            // A prefix shorter than lengthSize means the data has ended, and that pass stops.
            if (prefix.size() < lengthSize)
                break;
            // Reaching a prefix past maxUnits units in any pass refuses the whole item rather than
            // stopping early.
            if (units == maxUnits)
                return std::nullopt;
            quint64 length = 0;
            // Big-endian: a prefix of 00 00 01 2C gives a length of 300.
            for (char byte : prefix)
                length = (length << 8) | quint8(byte);
            // A unit of length 300 is read whole; one of 100000 has only its first 512 bytes read
            // and the rest skipped.
            const qint64 head = qint64(qMin<quint64>(length, kParameterSetHead));
            const QByteArray unit = data.take(head);
            largest = largerForBounds(largest, hevc::frameOf(unit));
            // A unit shorter than it claims, or a skip past the end of the data, ends the pass;
            // frames read before that still count.
            if (unit.size() < head || !data.skip(qint64(length) - head))
                break;
        }
    }
    return largest;
}

QByteArray HeifLayout::itemData(quint32 id, qsizetype wanted) const
{
    const auto item = m_items.constFind(id);
    // A missing item or one of construction above 1 gives empty bytes, which the callers' size
    // checks then refuse.
    if (item == m_items.cend() || item->construction > 1)
        return {};
    return heifboxes::ExtentCursor(item->construction == 0 ? m_bytes : m_idat, item->extents).take(wanted);
}

std::optional<HeifLayout::Cost> HeifLayout::codedCost(quint32 id) const
{
    const auto item = m_items.constFind(id);
    // A coded item without a valid ispe is refused.
    if (item == m_items.cend() || !isCoded(item->type) || !item->declared.isValid())
        return std::nullopt;
    // The decoder builds the frame its stream describes, whatever the item declares; a stream
    // without readable parameters is decoded by nobody here.
    if (!item->coded.isValid())
        return std::nullopt;
    // Pixels count the larger of the declared and the decoded frame: declaring 64 × 48 while the
    // stream builds 16384 × 16384 counts 268435456. Each coded picture is one decoder.
    return Cost{item->declared, qMax(pixelsIn(item->declared), pixelsIn(item->coded)),
                largerForBounds(item->declared, item->coded), 1};
}

std::optional<HeifLayout::Cost> HeifLayout::derivedCost(quint32 id, int depth) const
{
    const auto item = m_items.constFind(id);
    if (item == m_items.cend())
        return std::nullopt;
    // A coded item is costed directly at any depth.
    if (isCoded(item->type))
        return codedCost(id);
    // At depth 1 this item is already the input of an identity, so a derived input is refused.
    if (depth >= kMaxDerivationDepth)
        return std::nullopt;
    // A grid costs a decoder for each tile: more than a picture needs are not even looked at.
    const QList<quint32> parts = m_derivedFrom.value(id);
    if (parts.isEmpty() || parts.size() > maxTiles)
        return std::nullopt;

    Cost cost;
    // An identity costs whatever its single input costs, read one level deeper, so an identity of
    // a grid is refused.
    if (item->type == "iden") {
        if (parts.size() != 1)
            return std::nullopt;
        return derivedCost(parts.first(), depth + 1);
    }
    if (item->type == "grid") {
        // Grid data is version, flags, rows − 1, columns − 1, then width and height in 16 or 32
        // bits: 8 bytes in the narrow form, 12 in the wide.
        const QByteArray data = itemData(id, 12);
        if (data.size() < 8)
            return std::nullopt;
        BoxCursor c(data, 0, data.size());
        c.skip(1);
        const bool wide = c.u8() & 1;
        // Rows and columns are stored minus one: bytes 1 and 3 mean a 2 × 4 grid, which must have
        // exactly 8 dimg inputs.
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
        // Only version 0 overlays are read; flag bit 0 selects 32-bit instead of 16-bit size
        // fields.
        if (head.size() < 2 || head.at(0) != 0)
            return std::nullopt;
        const int field = (head.at(1) & 1) ? 4 : 2;
        // Two bytes of version and flags, eight of background colour, then width and height: 14
        // bytes narrow, 18 wide.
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
        // Any other derived type is not decoded here.
        return std::nullopt;
    }
    // The canvas is counted on top of its tiles: a 2 × 2 grid of 512 × 512 tiles on a 1024 × 1024
    // canvas counts 1048576 + 4 × 262144 = 2097152 pixels and 4 decoders.
    cost.pixels = pixelsIn(cost.canvas);
    cost.largest = cost.canvas;
    for (quint32 part : parts) {
        // Each input must be a coded picture; codedCost refuses anything else, so a grid of grids
        // fails.
        const auto partCost = codedCost(part);
        if (!partCost)
            return std::nullopt;
        cost.pixels = plus(cost.pixels, partCost->pixels);
        cost.largest = largerForBounds(cost.largest, partCost->largest);
        cost.decoders += partCost->decoders;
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
        // An item listed as its own auxiliary is refused.
        if (auxiliary == id)
            return std::nullopt;
        // Each auxiliary is costed as a picture of its own, coded or derived, and added to the
        // main one; auxiliaries of an auxiliary are not followed. One that cannot be costed
        // refuses the whole item.
        const auto extra = derivedCost(auxiliary, 0);
        if (!extra)
            return std::nullopt;
        cost->pixels = plus(cost->pixels, extra->pixels);
        cost->largest = largerForBounds(cost->largest, extra->largest);
        cost->decoders += extra->decoders;
    }
    return cost;
}

} // namespace kv::pictures
