// QuorbMCP's standard-input transport: newline-delimited JSON-RPC as a client writes it, read from a
// file descriptor, dispatched, and answered on another.
#include "FuzzSupport.h"
#include "McpHarness.h"

#include "StdioTransport.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

kv::fuzz::McpHarness* harness = nullptr;
int devNull = -1;

// Small enough that over-long lines are reached with inputs of a few kilobytes.
constexpr qsizetype kMaxLine = 512;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Ahead of UTC: a local day early in year 1 begins in year 0 in UTC.
    kv::fuzz::setUp("Asia/Tokyo");
    harness = new kv::fuzz::McpHarness();
    devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0)
        kv::fuzz::fail("cannot open /dev/null", __FILE__, __LINE__);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int in = ::memfd_create("mcp-stdin", MFD_CLOEXEC);
    if (in < 0)
        kv::fuzz::fail("memfd_create failed", __FILE__, __LINE__);
    if (size > 0 && ::write(in, data, size) != ssize_t(size))
        kv::fuzz::fail("cannot write the input", __FILE__, __LINE__);
    ::lseek(in, 0, SEEK_SET);
    harness->prepare();
    kv::mcp::runStdio(harness->server(), in, devNull, kMaxLine);
    harness->checkWritten();
    ::close(in);
    return 0;
}
