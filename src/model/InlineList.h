#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace ywx {

// A list of plain values, contiguous, whose first value lives in the list itself. A record is
// nearly always shown by one box and a person nearly always has one record: their lists hold one
// pointer, which a heap block of its own per list would cost four times over. A longer list moves
// to the heap and grows as a vector does. Erasing keeps the order of the rest.
template <class T>
class CInlineList {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    CInlineList() = default;
    CInlineList(const CInlineList&) = delete;
    CInlineList& operator=(const CInlineList&) = delete;
    ~CInlineList() { Release(); }

    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t index) { return m_data[index]; }
    const T& operator[](std::size_t index) const { return m_data[index]; }
    T& front() { return m_data[0]; }
    const T& front() const { return m_data[0]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }

    void push_back(T value)
    {
        if (m_size == m_capacity) {
            Grow();
        }
        m_data[m_size++] = value;
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        auto* from = const_cast<T*>(first);
        auto* to = const_cast<T*>(last);
        std::copy(to, end(), from);
        m_size -= static_cast<uint32_t>(to - from);
        return from;
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }

private:
    void Grow()
    {
        const uint32_t capacity = m_capacity * 2;
        auto grown = std::make_unique<T[]>(capacity);
        std::copy(begin(), end(), grown.get());
        Release();
        m_data = grown.release();
        m_capacity = capacity;
    }
    void Release()
    {
        if (m_data != &m_inline) {
            delete[] m_data;
        }
        m_data = &m_inline;
    }

    T m_inline{};
    T* m_data = &m_inline;
    // 32 bits each keep the list the size of a vector.
    uint32_t m_size = 0;
    uint32_t m_capacity = 1;
};

}  // namespace ywx
