#pragma once

#include <algorithm>
#include <cassert>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "core/CDataUnknown.h"

namespace ywx {

// Data objects kept by their own id, ascending, in one sorted vector of pointers. It answers
// like CSortedIdMap, but as the key is the object's id it keeps no copy of it: a box has a
// field format for every field and a person a value, and each entry is half the size. An
// entry's id must not change while it is in the map. Entries are handed out as (id, object)
// pairs made on the spot, so an entry cannot be changed through an iterator.
template <class T>
class CChildIdMap {
    using Entries = std::vector<T*>;

public:
    using key_type = int;
    using mapped_type = T*;
    using value_type = std::pair<int, T*>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::pair<int, T*>;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;
        // What -> answers: the entry, held for the length of the expression.
        struct pointer {
            value_type entry;
            const value_type* operator->() const { return &entry; }
        };

        const_iterator() = default;
        explicit const_iterator(typename Entries::const_iterator at) : m_at(at) {}

        value_type operator*() const { return {IdOf(*m_at), *m_at}; }
        pointer operator->() const { return {**this}; }
        value_type operator[](difference_type n) const { return *(*this + n); }

        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator& operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return a.m_at - b.m_at;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) = default;
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) = default;

        typename Entries::const_iterator Base() const { return m_at; }

    private:
        typename Entries::const_iterator m_at{};
    };
    using iterator = const_iterator;

    const_iterator begin() const { return const_iterator(m_entries.begin()); }
    const_iterator end() const { return const_iterator(m_entries.end()); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }
    void reserve(size_t count) { m_entries.reserve(count); }
    void swap(CChildIdMap& other) noexcept { m_entries.swap(other.m_entries); }

    const_iterator lower_bound(int id) const
    {
        return const_iterator(
            std::lower_bound(m_entries.begin(), m_entries.end(), id,
                             [](const T* entry, int key) { return IdOf(entry) < key; }));
    }
    const_iterator upper_bound(int id) const
    {
        return const_iterator(
            std::upper_bound(m_entries.begin(), m_entries.end(), id,
                             [](int key, const T* entry) { return key < IdOf(entry); }));
    }
    const_iterator find(int id) const
    {
        // The ids of a box's formats and a person's values are those of the chart's fields,
        // nearly dense: the entry as far from the first as its id is from the first's is tried
        // before the search.
        if (!m_entries.empty()) {
            const int first = IdOf(m_entries.front());
            if (id >= first) {
                const auto guess = static_cast<size_t>(static_cast<int64_t>(id) - first);
                if (guess < m_entries.size() && IdOf(m_entries[guess]) == id) {
                    return const_iterator(m_entries.begin() + static_cast<std::ptrdiff_t>(guess));
                }
            }
        }
        const_iterator it = lower_bound(id);
        return it != end() && IdOf(*it.Base()) == id ? it : end();
    }
    size_t count(int id) const { return find(id) == end() ? 0 : 1; }

    // Files the object under its id unless the id is taken; answers the entry of the id and
    // whether it is new. The id given must be the object's own.
    std::pair<const_iterator, bool> emplace(int id, T* value)
    {
        assert(value && IdOf(value) == id);
        // Ids mostly come in ascending order: the end is tried first.
        if (m_entries.empty() || IdOf(m_entries.back()) < id) {
            m_entries.push_back(value);
            return {std::prev(end()), true};
        }
        const_iterator it = lower_bound(id);
        if (it != end() && IdOf(*it.Base()) == id) {
            return {it, false};
        }
        return {const_iterator(m_entries.insert(it.Base(), value)), true};
    }
    const_iterator erase(const_iterator it) { return const_iterator(m_entries.erase(it.Base())); }
    size_t erase(int id)
    {
        const_iterator it = find(id);
        if (it == end()) {
            return 0;
        }
        m_entries.erase(it.Base());
        return 1;
    }

private:
    static int IdOf(const T* entry) { return static_cast<const CDataUnknown*>(entry)->ObjectId(); }

    Entries m_entries;
};

}  // namespace ywx
