#pragma once

#include <QByteArray>

namespace kv::test {

// The CRC-32 of gzip members and PNG chunks, for tests that write those formats by hand.
inline quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace kv::test
