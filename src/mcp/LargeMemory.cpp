#include "LargeMemory.h"

#include <cstdint>
#include <sys/mman.h>

namespace kv::mcp {

namespace {

std::size_t wholeHugePages(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* allocateLarge(std::size_t bytes)
{
    const std::size_t size = wholeHugePages(bytes == 0 ? 1 : bytes);
    // One huge page more than needed, then the ends are given back so the block starts on a
    // huge-page boundary.
    const std::size_t mapped = size + kHugePage;
    void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) {
        ::munmap(mapping, aligned - start);
    }
    // The block is reached from the mapping's own pointer, not rebuilt from an integer.
    char* const block = static_cast<char*>(mapping) + (aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + size) {
        ::munmap(block + size, end - (aligned + size));
    }
    // Only advice: where huge pages are off this is ordinary memory.
    ::madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void releaseLarge(void* memory, std::size_t bytes)
{
    if (memory) {
        ::munmap(memory, wholeHugePages(bytes == 0 ? 1 : bytes));
    }
}

} // namespace kv::mcp
