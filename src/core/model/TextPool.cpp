/*
 * Turns byte runs into QStrings through an open-addressed table keyed by the bytes' hash, length
 * and content; a repeated text returns the pooled QString.
 */
#include "core/model/TextPool.h"

#include "core/model/SameBytes.h"

#include <cstring>

namespace kv::detail {
namespace {

QString convert(std::string_view bytes, bool ascii)
{
    if (bytes.empty())
        return QString();
    return ascii ? QString::fromLatin1(bytes.data(), qsizetype(bytes.size()))
                 : QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Eight bytes per step, mixed by multiplication; the texts are at most kMaxLength bytes. Only the
// table's spread depends on it, never a result.
quint32 hashOf(std::string_view bytes)
{
    constexpr quint64 kMix = 0x9E3779B97F4A7C15ull;
    // Seeding with the length keeps a text from hashing like itself with trailing zero bytes,
    // which the zero-padded tail word would not tell apart.
    quint64 h = bytes.size() * kMix;
    const char* p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * kMix;
        h ^= h >> 29;
    }
    if (n > 0) {
        quint64 word = 0;
        std::memcpy(&word, p, n);
        h = (h ^ word) * kMix;
        h ^= h >> 29;
    }
    return quint32(h ^ (h >> 32));
}

} // namespace

TextPool::TextPool() = default;
TextPool::~TextPool() = default;

QString TextPool::text(std::string_view bytes, bool ascii)
{
    if (bytes.empty() || bytes.size() > kMaxLength)
        return convert(bytes, ascii);
    // The first call finds capacity 0 and makes 256 slots; growth stops at kMaxSlots.
    if (m_entries >= m_capacity / 2 && m_capacity < kMaxSlots)
        grow();
    const quint32 hash = hashOf(bytes);
    const auto size = quint32(bytes.size());
    const quint32 mask = m_capacity - 1;
    for (quint32 i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (!slot.data) {
            QString value = convert(bytes, ascii);
            // At the cap with half the slots used, a new text is converted but not kept, so probes
            // still find an empty slot.
            if (m_entries < m_capacity / 2) {
                // The slot points at the caller's bytes rather than copying them.
                slot.data = bytes.data();
                slot.size = size;
                slot.hash = hash;
                slot.value = value;
                ++m_entries;
            }
            return value;
        }
        // Hash and length rule out most slots before the bytes are compared.
        if (slot.hash == hash && slot.size == size && sameBytes(slot.data, bytes.data(), size))
            return slot.value;
    }
}

void TextPool::grow()
{
    const quint32 capacity = m_capacity ? m_capacity * 2 : kFirstSlots;
    auto table = std::make_unique<Slot[]>(capacity);
    for (quint32 i = 0; i < m_capacity; ++i) {
        Slot& old = m_slots[i];
        if (!old.data)
            continue;
        // The stored hash places each entry again without reading its bytes.
        quint32 j = old.hash & (capacity - 1);
        while (table[j].data)
            j = (j + 1) & (capacity - 1);
        table[j] = std::move(old);
    }
    m_slots = std::move(table);
    m_capacity = capacity;
}

} // namespace kv::detail
