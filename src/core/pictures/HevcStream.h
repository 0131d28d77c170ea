#pragma once

#include <QByteArray>
#include <QSize>

// What an HEVC stream tells its decoder about the frames it will build, read from its parameter
// sets without decoding anything.
namespace kv::pictures::hevc {

// The type a coded unit's own two-byte header gives it: what the decoder goes by, whatever list
// the unit came in. -1 for a unit too short to have one.
int unitType(const QByteArray& unit);
inline constexpr int sequenceParameterSet = 33;

// The frame size a sequence parameter set (a whole coded unit, its header first) describes;
// invalid when it does not read, and then no decoder can use it either.
QSize frameOf(const QByteArray& unit);

// What a decoder configuration (the payload of an hvcC box) gives the decoder.
struct Configuration
{
    // The largest frame any of its sequence parameter sets describes (a later one with the same id
    // replaces an earlier one); invalid when none reads.
    QSize largest;
    // The length of the size written before each coded unit of the data.
    int lengthSize = 4;
};
Configuration configurationOf(const QByteArray& hvcC);

} // namespace kv::pictures::hevc
