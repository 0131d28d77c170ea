#include "core/model/LargeLists.h"

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv {

void keepLargeBlocksForReuse()
{
#if defined(__GLIBC__)
    // Blocks under 64 MiB (a 100k ledger's lists and file buffers) come from the heap; up to
    // 32 MiB free at its top is kept for the next change instead of being returned at once.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

} // namespace kv

namespace kv::detail {

void adviseHugePages(const void* data, size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20; // x86-64 and arm64 with 4 KiB base pages
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (start + bytes) & ~(kHuge - 1);
    if (end > begin) {
        // The aligned start as a pointer into the same block, not one made up from a number.
        void* const first = const_cast<char*>(static_cast<const char*>(data)) + (begin - start);
        madvise(first, end - begin, MADV_HUGEPAGE); // a hint; failure changes nothing
    }
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

} // namespace kv::detail
