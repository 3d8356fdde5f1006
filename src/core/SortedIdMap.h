#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace ywx {

// Pointers kept by int id, ascending, in one sorted vector: the few connectors, field formats
// and field values of every box and person cost one block each instead of a tree node per
// entry, and walking them touches no scattered memory. It answers like the std::map it
// replaces for the calls that use it; inserting or erasing moves the entries after the place,
// and invalidates iterators, so it suits small maps only.
template <class T>
class CSortedIdMap {
public:
    using key_type = int;
    using mapped_type = T*;
    using value_type = std::pair<int, T*>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }
    void reserve(size_t count) { m_entries.reserve(count); }
    void swap(CSortedIdMap& other) noexcept { m_entries.swap(other.m_entries); }

    iterator lower_bound(int id)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), id, KeyBelow);
    }
    const_iterator lower_bound(int id) const
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), id, KeyBelow);
    }
    iterator upper_bound(int id)
    {
        return std::upper_bound(m_entries.begin(), m_entries.end(), id, KeyAbove);
    }
    const_iterator upper_bound(int id) const
    {
        return std::upper_bound(m_entries.begin(), m_entries.end(), id, KeyAbove);
    }
    iterator find(int id)
    {
        auto it = lower_bound(id);
        return it != m_entries.end() && it->first == id ? it : m_entries.end();
    }
    const_iterator find(int id) const
    {
        auto it = lower_bound(id);
        return it != m_entries.end() && it->first == id ? it : m_entries.end();
    }
    size_t count(int id) const { return find(id) == end() ? 0 : 1; }

    // Files the value under the id unless the id is taken; answers the entry of the id and
    // whether it is new.
    std::pair<iterator, bool> emplace(int id, T* value)
    {
        // Ids mostly come in ascending order: the end is tried first.
        if (m_entries.empty() || m_entries.back().first < id) {
            m_entries.emplace_back(id, value);
            return {std::prev(m_entries.end()), true};
        }
        auto it = lower_bound(id);
        if (it != m_entries.end() && it->first == id) {
            return {it, false};
        }
        return {m_entries.emplace(it, id, value), true};
    }
    iterator erase(iterator it) { return m_entries.erase(it); }
    size_t erase(int id)
    {
        auto it = find(id);
        if (it == m_entries.end()) {
            return 0;
        }
        m_entries.erase(it);
        return 1;
    }

private:
    static bool KeyBelow(const value_type& entry, int id) { return entry.first < id; }
    static bool KeyAbove(int id, const value_type& entry) { return id < entry.first; }

    std::vector<value_type> m_entries;
};

}  // namespace ywx
