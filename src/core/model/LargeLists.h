#pragma once

#include <QList>

namespace kv {

// Large blocks come from the heap and freed ones stay there for reuse, instead of each being mapped
// afresh and handed back: a page touched for the first time is costly (most of all under a
// hypervisor), and the ledger rebuilds lists of 100k entries per change. Call it first thing in
// main(); it does nothing where the C library offers no such setting.
void keepLargeBlocksForReuse();

} // namespace kv

namespace kv::detail {

// Asks the kernel to back [data, data + bytes) with huge pages where it offers them (Linux
// transparent huge pages). Only a hint: nothing changes where they are not available.
void adviseHugePages(const void* data, size_t bytes);

// A list of records that has turned out long (the ledger of a large file) gets room up front for
// as many more records as the rest of the input could plausibly hold, in huge pages: one block
// touched once, with a few hundred page faults where 4 KiB pages would take thousands. Only the
// pages that records are written to become memory; room left over is address space, not memory.
// It also gets room in front of its first record: the ledger is kept newest first, so a new
// transaction goes in at the top, and without that room the first one moves all the others.
struct LargeList
{
    static constexpr qsizetype kFrom = 4096;          // records read before a list counts as long
    static constexpr qsizetype kFrontRoom = 4096;     // records that can go in at the top before it grows
    static constexpr qsizetype kBytesPerRecord = 384; // a little under a transaction as written
    static constexpr qsizetype kMaxMore = 1 << 20;    // a huge file asks for no more address space than this

    template <typename T>
    static void reserve(QList<T>& list, qsizetype remainingBytes)
    {
        regrow(list, moreFor(remainingBytes));
    }
    // A list of its own kind (TransactionList) reserves room for as many more the same way.
    template <typename List>
    requires requires(List& l) { l.reserveMore(qsizetype(0)); }
    static void reserve(List& list, qsizetype remainingBytes) { list.reserveMore(moreFor(remainingBytes)); }
    static qsizetype moreFor(qsizetype remainingBytes) { return qMin(remainingBytes / kBytesPerRecord, kMaxMore) + 1; }

    // Moves (or, from a list shared with another, copies) the records into a new block with room in
    // front and `more` records' room behind.
    template <typename T>
    static void regrow(QList<T>& list, qsizetype more)
    {
        QList<T> roomy;
        roomy.reserve(kFrontRoom + list.size() + more);
        adviseHugePages(roomy.constData(), size_t(roomy.capacity()) * sizeof(T));
        roomy.resize(kFrontRoom);
        if (list.isDetached()) {
            for (T& item : list)
                roomy.append(std::move(item));
        } else {
            for (const T& item : std::as_const(list))
                roomy.append(item);
        }
        // Taking records off the front of a list only moves where it begins: the room stays.
        if (roomy.size() > kFrontRoom)
            roomy.remove(0, kFrontRoom);
        else
            roomy.clear();
        list = std::move(roomy);
    }
};

} // namespace kv::detail
