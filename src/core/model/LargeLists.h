#pragma once

#include <QList>

namespace kv::detail {

// Asks the kernel to back [data, data + bytes) with huge pages where it offers them (Linux
// transparent huge pages). Only a hint: nothing changes where they are not available.
void adviseHugePages(const void* data, size_t bytes);

// A list of records that has turned out long (the ledger of a large file) gets room up front for
// as many more records as the rest of the input could plausibly hold, in huge pages: one block
// touched once, with a few hundred page faults where 4 KiB pages would take thousands. Only the
// pages that records are written to become memory; room left over is address space, not memory.
struct LargeList
{
    static constexpr qsizetype kFrom = 4096;          // records read before a list counts as long
    static constexpr qsizetype kBytesPerRecord = 384; // a little under a transaction as written
    static constexpr qsizetype kMaxMore = 1 << 20;    // a huge file asks for no more address space than this

    template <typename T>
    static void reserve(QList<T>& list, qsizetype remainingBytes)
    {
        list.reserve(list.size() + qMin(remainingBytes / kBytesPerRecord, kMaxMore) + 1);
        adviseHugePages(list.constData(), size_t(list.capacity()) * sizeof(T));
    }
};

} // namespace kv::detail
