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
class HeifLayout
{
public:
    struct Cost
    {
        QSize canvas;      // the picture the decoder assembles
        qint64 pixels = 0; // everything it decodes for it: the canvas, each tile and any alpha plane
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
        QSize coded;    // what its coded stream says it holds (the HEVC sequence parameters)
        int construction = 0;
        QList<QPair<quint64, quint64>> extents; // offset, length
    };

    bool readMeta(const QByteArray& bytes, qsizetype begin, qsizetype end);
    std::optional<Cost> codedCost(quint32 item) const;
    std::optional<Cost> derivedCost(quint32 item, int depth) const;
    // The first `wanted` bytes of an item's data (fewer when it has fewer).
    QByteArray itemData(quint32 item, qsizetype wanted) const;

    QByteArray m_bytes;
    QByteArray m_idat;
    quint32 m_primary = 0;
    QHash<quint32, Item> m_items;
    QHash<quint32, QList<quint32>> m_derivedFrom; // dimg: item -> the items it is made of
    QHash<quint32, QList<quint32>> m_auxiliaries; // auxl: item -> its auxiliary images (alpha, depth)
};

} // namespace kv::pictures
