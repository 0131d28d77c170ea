/*
 * Reads frame sizes out of HEVC parameter sets without decoding anything. BitCursor strips
 * emulation-prevention bytes and hands out fixed-width and Exp-Golomb fields. frameOf uses it to
 * step over the fields that come before a sequence parameter set's width and height, and
 * configurationOf walks the unit arrays of an hvcC payload, keeping the largest frame any of them
 * gives.
 */
#include "core/pictures/HevcStream.h"

#include "core/pictures/HeifBoxes.h"
#include "core/pictures/PictureFormats.h"

#include <QList>

#include <limits>

namespace kv::pictures::hevc {
namespace {

// Reads the bits of a parameter set, its emulation-prevention bytes taken out.
class BitCursor
{
public:
    explicit BitCursor(const QByteArray& escaped)
    {
        int zeros = 0;
        for (char c : escaped) {
            // A 03 after two zero bytes is dropped and the zero count resets: 00 00 03 01 becomes
            // 00 00 01.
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
            // Running past the last bit yields 0 and marks the cursor failed; nothing sets it
            // back, so ok() stays false.
            if (m_at >= qsizetype(m_bytes.size()) * 8) {
                m_ok = false;
                return 0;
            }
            // Bits are taken most significant first: m_at >> 3 picks the byte, 7 − (m_at & 7) the
            // bit within it.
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
            // More than 32 leading zeros is refused, keeping the shift and the suffix within
            // range.
            if (++zeros > 32) {
                m_ok = false;
                return 0;
            }
        }
        // Bits 00111 give two zeros, then a suffix of 11: (1 << 2) − 1 + 3 = 6.
        return (quint64(1) << zeros) - 1 + bits(zeros);
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

} // namespace

int unitType(const QByteArray& unit)
{
    // The type is bits 1 to 6 of the first byte: 0x42 gives 0x42 >> 1 = 33, a sequence parameter
    // set.
    return unit.size() < 2 ? -1 : (quint8(unit.at(0)) >> 1) & 0x3f;
}

QSize frameOf(const QByteArray& unit)
{
    if (unitType(unit) != sequenceParameterSet || unit.size() < 3)
        return {};
    BitCursor sps(unit.mid(2)); // after the two-byte unit header
    sps.bits(4);                // video parameter set
    // The 3-bit field read here also bounds both sub-layer loops below.
    const int subLayers = int(sps.bits(3));
    sps.bits(1);
    sps.bits(88 + 8); // the general profile, tier and level
    QList<bool> profiles;
    QList<bool> levels;
    for (int i = 0; i < subLayers; ++i) {
        profiles.append(sps.bits(1));
        levels.append(sps.bits(1));
    }
    // With any sub-layers the flag pairs are padded to eight: with 2, 12 padding bits follow.
    if (subLayers > 0)
        sps.bits(2 * (8 - subLayers));
    for (int i = 0; i < subLayers; ++i)
        sps.bits((profiles.at(i) ? 88 : 0) + (levels.at(i) ? 8 : 0));
    sps.number(); // its own id
    // A chroma format of 3 carries one extra flag before the size.
    if (sps.number() == 3)
        sps.bits(1);
    const quint64 width = sps.number();
    const quint64 height = sps.number();
    // A read past the end, or a size of 0 or beyond int, gives an invalid size.
    if (!sps.ok() || width == 0 || height == 0 || width > quint64(std::numeric_limits<int>::max()) ||
        height > quint64(std::numeric_limits<int>::max()))
        return {};
    return QSize(int(width), int(height));
}

Configuration configurationOf(const QByteArray& hvcC)
{
    Configuration configuration;
    heifboxes::BoxCursor c(hvcC, 0, hvcC.size());
    c.skip(21);
    // The low two bits plus one give the length size, so a byte of 0xFF gives 4.
    configuration.lengthSize = (c.u8() & 3) + 1;
    const int arrays = c.u8();
    for (int a = 0; a < arrays && c.ok(); ++a) {
        c.u8(); // the array's type: each unit's own header is what the decoder reads
        const int units = c.u16();
        for (int u = 0; u < units && c.ok(); ++u) {
            const int length = c.u16();
            const qsizetype at = c.pos();
            // A unit whose stated length runs past the payload fails the cursor and ends both
            // loops unread.
            c.skip(length);
            if (c.ok())
                configuration.largest = largerForBounds(configuration.largest, frameOf(hvcC.mid(at, length)));
        }
    }
    return configuration;
}

} // namespace kv::pictures::hevc
