/*
 * Feeds bytes into one buffer, hands each finished line to the handler and keeps only the
 * unfinished tail; finish() flushes that tail and resets the reader so it can start a new stream.
 * A "\r" that ends one chunk is remembered, so a "\n" at the start of the next chunk is not read
 * as an empty line.
 */
#include "LineReader.h"

#include <utility>

namespace kv {

LineReader::LineReader(LineHandler onLine)
    : m_onLine(std::move(onLine))
{
}

void LineReader::append(const QByteArray& chunk)
{
    if (chunk.isEmpty())
        return;
    m_buffer.append(chunk);
    // For example, with "a\r" then "\nb", the first call emits "a" and this step skips the "\n",
    // so no empty line appears between them.
    if (m_pendingCR) {
        m_pendingCR = false;
        if (m_offset < m_buffer.size() && m_buffer.at(m_offset) == '\n') {
            ++m_offset;
            m_scanFrom = m_offset;
        }
    }
    const char* data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    // Scanning resumes after the bytes already checked, so each byte is examined only once across
    // calls.
    qsizetype i = std::max(m_scanFrom, m_offset);
    while (i < size) {
        const char c = data[i];
        if (c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        m_onLine(QByteArray(data + m_offset, i - m_offset));
        // The handler may not touch the buffer, so `data` stays valid.
        if (c == '\r') {
            if (i + 1 < size) {
                if (data[i + 1] == '\n')
                    ++i;
            } else {
                m_pendingCR = true;
            }
        }
        m_offset = ++i;
    }
    m_scanFrom = size;
    // Drop consumed bytes once they outweigh the tail, keeping each byte's total moves bounded.
    if (m_offset > 0 && m_offset >= m_buffer.size() - m_offset) {
        m_buffer.remove(0, m_offset);
        m_scanFrom -= m_offset;
        m_offset = 0;
    }
}

void LineReader::finish()
{
    if (m_offset < m_buffer.size())
        m_onLine(m_buffer.mid(m_offset));
    m_buffer.clear();
    m_offset = 0;
    m_scanFrom = 0;
    m_pendingCR = false;
}

} // namespace kv
