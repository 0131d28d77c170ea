#pragma once

#include <QByteArray>

#include <functional>

namespace kv {

// Splits a byte stream into text lines as chunks arrive. Only the unfinished tail is kept:
// consumed bytes are dropped in bulk, so a long stream costs linear time, never quadratic.
// Line breaks are "\n", "\r\n" or a lone "\r"; the emitted line holds no break.
class LineReader
{
public:
    using LineHandler = std::function<void(const QByteArray& line)>;

    explicit LineReader(LineHandler onLine);

    void append(const QByteArray& chunk);
    // Emits a last line that had no break after it.
    void finish();

    qsizetype bufferedBytes() const { return m_buffer.size() - m_offset; }

private:
    LineHandler m_onLine;
    QByteArray m_buffer;
    qsizetype m_offset = 0;   // start of the first unconsumed byte
    qsizetype m_scanFrom = 0; // bytes before this offset are known to hold no break
    bool m_pendingCR = false; // last chunk ended in "\r": a leading "\n" of the next belongs to it
};

} // namespace kv
