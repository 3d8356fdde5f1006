#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

namespace nsLayout {

class CLayoutMaker;
class CMakerPool;

// The children of a maker: owning pointers in one array. Every maker of a tree holds one and most
// hold none (the leaves), so the list is two words: the array remembers in front of its first
// element the pool it came from (the run open when it was first made, the general heap outside a
// run), and the count and capacity share a word. An array from a pool holds that pool alive.
class CMakerList {
public:
    using value_type = std::unique_ptr<CLayoutMaker>;
    using iterator = value_type*;
    using const_iterator = const value_type*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    CMakerList() = default;
    CMakerList(const CMakerList&) = delete;
    CMakerList& operator=(const CMakerList&) = delete;
    ~CMakerList() { ReleaseStorage(); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_capacity; }

    value_type& operator[](size_t i)
    {
        assert(i < m_size);
        return m_data[i];
    }
    const value_type& operator[](size_t i) const
    {
        assert(i < m_size);
        return m_data[i];
    }
    value_type& front() { return (*this)[0]; }
    const value_type& front() const { return (*this)[0]; }
    value_type& back() { return (*this)[m_size - 1]; }
    const value_type& back() const { return (*this)[m_size - 1]; }

    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    void push_back(value_type&& maker)
    {
        if (m_size == m_capacity) {
            Grow(m_capacity == 0 ? 1 : size_t(m_capacity) * 2);
        }
        ::new (static_cast<void*>(m_data + m_size)) value_type(std::move(maker));
        ++m_size;
    }
    void reserve(size_t count)
    {
        if (count > m_capacity) {
            Grow(count);
        }
    }
    // Destroys the makers and keeps the array.
    void clear()
    {
        if (m_size != 0) {
            DestroyAll();
        }
    }
    // Removes the maker at it; the later ones move up.
    iterator erase(iterator it);
    // Destroys the makers and gives the array back.
    void ReleaseStorage()
    {
        clear();
        if (m_data != nullptr) {
            FreeStorage();
        }
    }

    // The most makers a list holds.
    static constexpr size_t kMaxSize = UINT32_MAX / 2;

private:
    void Grow(size_t capacity);
    void DestroyAll();
    void FreeStorage();

    value_type* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};

}  // namespace nsLayout
