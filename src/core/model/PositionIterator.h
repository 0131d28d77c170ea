#pragma once

#include <QtGlobal>

#include <compare>
#include <iterator>
#include <type_traits>

namespace kv {

// A random-access iterator over a list read by position: it holds the list and a position, and
// reads through the list's at() (or, writing, its operator[]) each time, so a change of the
// list's inner layout can never leave it pointing at a moved element. A list whose at() works an
// element out rather than holding it (`ByValue`) is read by value.
template <typename List, typename Value, bool Const, bool ByValue = false>
class PositionIterator
{
    using Owner = std::conditional_t<Const, const List, List>;

public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Value;
    using difference_type = qsizetype;
    using pointer = std::conditional_t<Const, const Value*, Value*>;
    using reference = std::conditional_t<ByValue, Value, std::conditional_t<Const, const Value&, Value&>>;

    PositionIterator() = default;
    PositionIterator(Owner* list, qsizetype index)
        : m_list(list)
        , m_index(index)
    {
    }
    reference operator*() const
    {
        if constexpr (Const)
            return m_list->at(m_index);
        else
            return (*m_list)[m_index];
    }
    pointer operator->() const requires(!ByValue) { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }
    PositionIterator& operator++() { return ++m_index, *this; }
    PositionIterator operator++(int) { return PositionIterator(m_list, m_index++); }
    PositionIterator& operator--() { return --m_index, *this; }
    PositionIterator operator--(int) { return PositionIterator(m_list, m_index--); }
    PositionIterator& operator+=(difference_type n) { return m_index += n, *this; }
    PositionIterator& operator-=(difference_type n) { return m_index -= n, *this; }
    friend PositionIterator operator+(PositionIterator it, difference_type n) { return it += n; }
    friend PositionIterator operator+(difference_type n, PositionIterator it) { return it += n; }
    friend PositionIterator operator-(PositionIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const PositionIterator& a, const PositionIterator& b)
    {
        return a.m_index - b.m_index;
    }
    friend bool operator==(const PositionIterator& a, const PositionIterator& b) { return a.m_index == b.m_index; }
    friend auto operator<=>(const PositionIterator& a, const PositionIterator& b) { return a.m_index <=> b.m_index; }
    operator PositionIterator<List, Value, true, ByValue>() const requires(!Const)
    {
        return PositionIterator<List, Value, true, ByValue>(m_list, m_index);
    }

private:
    Owner* m_list = nullptr;
    qsizetype m_index = 0;
};

} // namespace kv
