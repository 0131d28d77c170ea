#pragma once

#include <QString>

#include <memory>
#include <string_view>

namespace kv::detail {

// Short texts that a data file repeats thousands of times (currencies, categories, payees, tags)
// become one shared QString each, so a large file costs one allocation per distinct text rather than
// one per occurrence. The pool refers to the bytes it was given, which must outlive it; it stops
// taking new texts once full, so a file of unique texts costs only the failed look-ups.
class TextPool
{
public:
    static constexpr size_t kMaxLength = 48;

    TextPool();
    ~TextPool();
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // The text of the UTF-8 `bytes` (`ascii` when no byte is above 0x7F).
    QString text(std::string_view bytes, bool ascii);

private:
    struct Slot
    {
        const char* data = nullptr;
        quint32 size = 0;
        quint32 hash = 0;
        QString value;
    };
    // Starts small, since most readers see a single record, and doubles up to kMaxSlots; at most
    // half the slots are ever used, so a probe always ends.
    static constexpr quint32 kFirstSlots = 1u << 8;
    static constexpr quint32 kMaxSlots = 1u << 14;

    void grow();

    std::unique_ptr<Slot[]> m_slots;
    quint32 m_capacity = 0;
    quint32 m_entries = 0;
};

} // namespace kv::detail
