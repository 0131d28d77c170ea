#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>

#include <optional>

namespace kv::pictures {

// What the HEIF reader builds when it decodes one image item, read from the container's own
// boxes before anything is decoded. The size an item declares (its ispe property) is not what the
// decoder allocates: a grid's or an overlay's canvas is written in the item's data, and a coded
// picture's size in its HEVC sequence parameters, so a file may declare 64 × 48 and build
// 16384 × 16384 either way. This reads what the decoder will read, so the bound is checked
// against the real work. Only HEVC-coded pictures (HEIC) are decoded here.
//
// The decoder takes every parameter set it is given, in order, and a later one replaces an
// earlier one of the same id: those of each hvcC property the item has (it uses the first, but the
// order of properties is the file's), and those inside the item's own data. So a coded picture
// counts as the largest frame any of them describes.
//
// The decoder's own reading of the boxes takes time that grows with the square of the number of
// items, and decoding a grid costs a decoder for each tile: a file of a few hundred kilobytes can
// hold twenty thousand tiles. So the number of items and of tiles is bounded by what a picture
// within the bound needs, and checked before they are read.
class HeifLayout
{
public:
    // A picture at the bound (8192 × 8192) cut in tiles of 512 × 512, as phones cut their photos.
    // Each tile costs the decoder a decoder of its own, with a thread: a few milliseconds whatever
    // its size, so the bound is what a grid of tiny tiles costs.
    static constexpr int maxTiles = 256;
    // Its tiles, as many again for an alpha plane or a second picture in the file (a depth map, a
    // gain map), and the few items beside them (previews, metadata).
    static constexpr int maxItems = 2 * maxTiles + 64;
    // The units of coded data a coded picture may hold: a tile is one slice, or a few.
    static constexpr int maxUnits = 256;

    struct Cost
    {
        QSize canvas;      // the picture the decoder assembles
        qint64 pixels = 0; // everything it decodes for it: the canvas, each tile and any alpha plane
        QSize largest;     // the largest picture it builds on the way, the canvas or a coded frame
        int decoders = 0;  // the coded pictures it decodes, each by a decoder of its own
    };

    // The layout of a HEIF file; none when its boxes cannot be read.
    static std::optional<HeifLayout> read(const QByteArray& bytes);

    quint32 primary() const { return m_primary; }
    // What decoding `item` costs; none for an item the reader does not decode here: a missing one,
    // one without a declared size, a derivation of a derivation, or a kind other than a coded
    // picture, a grid of coded pictures or an identity of a coded picture.
    std::optional<Cost> cost(quint32 item) const;

private:
    struct Item
    {
        QByteArray type;
        QSize declared; // ispe
        // The largest frame its coded stream describes (the HEVC sequence parameters of its hvcC
        // properties and of its own data); invalid when none of its hvcC reads, or its data
        // cannot be read through (framesInData).
        QSize coded;
        QList<int> lengthSizes; // of the units in its data, as its hvcC properties state them
        int construction = 0;
        QList<QPair<quint64, quint64>> extents; // offset, length
    };

    bool readMeta(const QByteArray& bytes, qsizetype begin, qsizetype end);
    std::optional<Cost> codedCost(quint32 item) const;
    std::optional<Cost> derivedCost(quint32 item, int depth) const;
    // The first `wanted` bytes of an item's data (fewer when it has fewer).
    QByteArray itemData(quint32 item, qsizetype wanted) const;
    // The largest frame the parameter sets in an item's own data describe: invalid when it has
    // none; none when it holds more than maxUnits units, or lies in another item's data, where this
    // reader does not look.
    std::optional<QSize> framesInData(const Item& item) const;

    QByteArray m_bytes;
    QByteArray m_idat;
    quint32 m_primary = 0;
    QHash<quint32, Item> m_items;
    QHash<quint32, QList<quint32>> m_derivedFrom; // dimg: item -> the items it is made of
    QHash<quint32, QList<quint32>> m_auxiliaries; // auxl: item -> its auxiliary images (alpha, depth)
};

} // namespace kv::pictures
