/*
 * Reads newline-delimited JSON requests from one file descriptor and writes one reply line per
 * answered request to another. LineReader keeps unread bytes in a buffer from a start offset:
 * next() hands out lines and calls fill() for 64 KiB more whenever no newline is buffered. A line
 * longer than the cap is dropped whole by discarding until its newline. runStdio skips blank,
 * over-long, malformed and non-object lines, and stops at end of input or when a reply cannot be
 * written.
 */
#include "StdioTransport.h"

#include "DataFile.h"
#include "McpServer.h"
#include "RequestId.h"

#include <QJsonDocument>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace kv::mcp {

namespace {

constexpr qsizetype kChunk = qsizetype(64) * 1024;

} // namespace

LineReader::LineReader(int fd, qsizetype maxLine)
    : m_fd(fd)
    , m_maxLine(maxLine)
{
}

bool LineReader::fill()
{
    // Dropping the consumed prefix first means the buffer holds only unread bytes, so memory
    // tracks the cap rather than the whole input.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + kChunk);
    ssize_t got;
    for (;;) {
        got = ::read(m_fd, m_buffer.data() + old, size_t(kChunk));
        if (got >= 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        // A client may hand over its pipe in non-blocking mode: no input yet is not the end.
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitUntilReady(m_fd, POLLIN)) {
            break;
        }
    }
    // On end of input or an error `got` is at most zero, so the buffer shrinks back to its old
    // size.
    m_buffer.resize(old + (got > 0 ? got : 0));
    return got > 0;
}

LineReader::Next LineReader::next(QByteArray& line)
{
    for (;;) {
        const qsizetype newline = m_buffer.indexOf('\n', m_start);
        if (newline >= 0) {
            // The newline that ends a discarded line yields a single TooLong and no content.
            const bool skipped = m_discarding;
            m_discarding = false;
            if (!skipped) {
                line = m_buffer.mid(m_start, newline - m_start);
                if (line.endsWith('\r')) {
                    line.chop(1);
                }
            }
            m_start = newline + 1;
            if (m_start == m_buffer.size()) {
                m_buffer.clear();
                m_start = 0;
            }
            if (skipped) {
                return Next::TooLong;
            }
            // A line that came in whole with its newline can still exceed the cap, for example 12
            // bytes against a cap of 10.
            if (line.size() > m_maxLine) {
                return Next::TooLong;
            }
            return Next::Line;
        }
        // Without a newline, more than the cap buffered can only belong to an over-long line.
        if (m_buffer.size() - m_start > m_maxLine) {
            // Keep nothing of an over-long line; skip to its end.
            m_discarding = true;
            m_buffer.clear();
            m_start = 0;
        }
        // A failed read counts as end of input, and m_eof keeps later calls from reading again.
        if (m_eof || !fill()) {
            m_eof = true;
            // A last line with no trailing newline is still handed out.
            if (m_buffer.size() > m_start && !m_discarding) {
                line = m_buffer.mid(m_start);
                m_buffer.clear();
                m_start = 0;
                if (line.endsWith('\r')) {
                    line.chop(1);
                }
                return Next::Line;
            }
            if (m_discarding) {
                m_discarding = false;
                return Next::TooLong;
            }
            return Next::End;
        }
    }
}

void runStdio(McpServer& server, int inFd, int outFd, qsizetype maxLine)
{
    LineReader reader(inFd, maxLine);
    QByteArray line;
    for (;;) {
        const LineReader::Next next = reader.next(line);
        if (next == LineReader::Next::End) {
            return;
        }
        if (next == LineReader::Next::TooLong || line.isEmpty()) {
            continue;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            continue;
        }
        const std::optional<QJsonObject> reply = server.handle(document.object());
        if (!reply) {
            continue;
        }
        QByteArray bytes = serializedReply(*reply, rawRequestId(line));
        // The newline ends the reply so the client can split replies by line.
        bytes.append('\n');
        if (!writeAll(outFd, bytes).ok()) {
            // The client is gone; nobody is left to answer.
            return;
        }
    }
}

} // namespace kv::mcp
