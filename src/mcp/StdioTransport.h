#pragma once

#include <QByteArray>

namespace kv::mcp {

class McpServer;

// Longest request line taken; a longer one is dropped like a line that is not JSON, and
// memory stays bounded by this cap whatever the client sends.
constexpr qsizetype kMaxStdioLine = qsizetype(8) * 1024 * 1024;

// Splits a file descriptor into lines without their ending (LF or CR LF).
class LineReader
{
public:
    enum class Next
    {
        Line,    // `line` holds the next line
        TooLong, // a line longer than the cap was skipped
        End,     // end of input
    };

    LineReader(int fd, qsizetype maxLine);
    Next next(QByteArray& line);

private:
    bool fill();

    int m_fd;
    qsizetype m_maxLine;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    bool m_discarding = false;
    bool m_eof = false;
};

// Serves newline-delimited JSON-RPC until the input ends: one compact reply line per
// answered request, nothing else on the output.
void runStdio(McpServer& server, int inFd, int outFd, qsizetype maxLine = kMaxStdioLine);

} // namespace kv::mcp
