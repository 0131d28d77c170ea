#pragma once

#include <cstddef>
#include <new>

namespace kv::mcp {

// Memory for the few large blocks a tool call needs (the file's bytes, its rows), placed so the
// system may back it with huge pages. A 50 MB data file then costs a few dozen page faults instead
// of some twelve thousand, and walking it misses the address cache far less; on a virtual machine
// those faults are most of the cost of reading the file.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Rounded up to whole huge pages, aligned to one; null when the system has no memory to give.
void* allocateLarge(std::size_t bytes);
// `bytes` as given to allocateLarge.
void releaseLarge(void* memory, std::size_t bytes);

// For containers that may grow large; small requests go to the ordinary heap.
template <typename T>
struct LargeAllocator
{
    using value_type = T;
    static constexpr std::size_t kLargeFrom = std::size_t(1) << 20;

    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kLargeFrom) {
            return static_cast<T*>(::operator new(bytes));
        }
        void* memory = allocateLarge(bytes);
        if (!memory) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < kLargeFrom) {
            ::operator delete(memory);
            return;
        }
        releaseLarge(memory, bytes);
    }

    template <typename U>
    bool operator==(const LargeAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace kv::mcp
