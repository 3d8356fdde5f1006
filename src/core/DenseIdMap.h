#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace ywx {

// Pointers kept by int id, ascending, for the maps of a project that hold an entry per person
// or per box: a chart of 100,000 persons would cost a tree node (some 64 bytes with the heap's
// own) per entry and a walk of scattered nodes per lookup. Ids are numbered densely from small
// values in practice, so the ids from 0 up to a bound that follows the entry count have a slot
// each in one vector (a lookup is an index); any other id (negative, or far beyond what the
// count explains, as a damaged file may give) goes to an ordinary map, which stays empty
// otherwise. It answers like the std::map it replaces for the calls that use it. Erasing never
// moves other entries; an iterator keeps the entry it stands on and finds the next one by id,
// so that erasing the entry it stands on, or any other, leaves it usable.
template <class T>
class CDenseIdMap {
public:
    using key_type = int;
    using mapped_type = T*;
    using value_type = std::pair<int, T*>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CDenseIdMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;

        reference operator*() const { return m_entry; }
        pointer operator->() const { return &m_entry; }
        const_iterator& operator++()
        {
            if (m_owner) {
                *this = m_owner->upper_bound(m_entry.first);
            }
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& other) const
        {
            return m_owner == other.m_owner && (!m_owner || m_entry.first == other.m_entry.first);
        }

    private:
        friend class CDenseIdMap;
        const_iterator(const CDenseIdMap* owner, value_type entry) : m_owner(owner), m_entry(entry)
        {
        }

        // Null at the end.
        const CDenseIdMap* m_owner = nullptr;
        value_type m_entry{0, nullptr};
    };
    using iterator = const_iterator;

    CDenseIdMap() = default;
    CDenseIdMap(const CDenseIdMap&) = delete;
    CDenseIdMap& operator=(const CDenseIdMap&) = delete;
    CDenseIdMap(CDenseIdMap&& other) noexcept { swap(other); }
    CDenseIdMap& operator=(CDenseIdMap&& other) noexcept
    {
        CDenseIdMap moved(std::move(other));
        swap(moved);
        return *this;
    }

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    void clear()
    {
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_others.clear();
        m_count = 0;
        m_firstUsed = 0;
    }
    void swap(CDenseIdMap& other) noexcept
    {
        m_slots.swap(other.m_slots);
        m_others.swap(other.m_others);
        std::swap(m_count, other.m_count);
        std::swap(m_firstUsed, other.m_firstUsed);
    }

    const_iterator begin() const { return FirstFrom(std::numeric_limits<int>::min()); }
    const_iterator end() const { return const_iterator(); }

    const_iterator find(int id) const
    {
        T* found = Find(id);
        return found ? const_iterator(this, {id, found}) : end();
    }
    std::size_t count(int id) const { return Find(id) ? 1 : 0; }
    // The first entry whose id is above the id.
    const_iterator upper_bound(int id) const
    {
        if (id == std::numeric_limits<int>::max()) {
            return end();
        }
        return FirstFrom(id + 1);
    }
    // The first entry whose id is the id or above it.
    const_iterator lower_bound(int id) const { return FirstFrom(id); }

    // Files the pointer under the id unless the id is taken; answers the entry of the id and
    // whether it is new. A null pointer is not kept.
    std::pair<const_iterator, bool> emplace(int id, T* value)
    {
        if (T* held = Find(id)) {
            return {const_iterator(this, {id, held}), false};
        }
        if (!value) {
            return {end(), false};
        }
        if (id >= 0 && static_cast<std::size_t>(id) >= m_slots.size() && FitsDense(id)) {
            GrowTo(static_cast<std::size_t>(id) + 1);
        }
        if (IsSlotId(id)) {
            m_slots[static_cast<std::size_t>(id)] = value;
            m_firstUsed = std::min(m_firstUsed, static_cast<std::size_t>(id));
        } else {
            m_others.emplace(id, value);
        }
        ++m_count;
        return {const_iterator(this, {id, value}), true};
    }
    std::size_t erase(int id)
    {
        if (IsSlotId(id)) {
            T*& slot = m_slots[static_cast<std::size_t>(id)];
            if (!slot) {
                return 0;
            }
            slot = nullptr;
            --m_count;
            return 1;
        }
        const std::size_t erased = m_others.erase(id);
        m_count -= erased;
        return erased;
    }
    void erase(const_iterator it)
    {
        if (it.m_owner == this) {
            erase(it->first);
        }
    }

private:
    // The dense part may span this many slots per entry (and a start of its own), so that a
    // few scattered ids cannot make it large.
    static constexpr std::size_t kSlotsPerEntry = 4;
    static constexpr std::size_t kDenseStart = 4096;

    bool IsSlotId(int id) const { return id >= 0 && static_cast<std::size_t>(id) < m_slots.size(); }
    bool FitsDense(int id) const
    {
        return static_cast<std::size_t>(id) < kDenseStart + kSlotsPerEntry * (m_count + 1);
    }
    T* Find(int id) const
    {
        if (IsSlotId(id)) {
            return m_slots[static_cast<std::size_t>(id)];
        }
        if (m_others.empty()) {
            return nullptr;
        }
        auto it = m_others.find(id);
        return it == m_others.end() ? nullptr : it->second;
    }
    // Makes room for the slots up to size, doubling so that a growing map moves its slots a
    // few times only; entries of the ordinary map that now have a slot move into it.
    void GrowTo(std::size_t size)
    {
        const std::size_t old = m_slots.size();
        std::size_t grown = std::max<std::size_t>({size, old * 2, 64});
        // Never beyond what the count allows: the doubling may not undo the bound.
        grown = std::max(size, std::min(grown, kDenseStart + kSlotsPerEntry * (m_count + 1)));
        m_slots.resize(grown, nullptr);
        if (m_slots.size() == old) {
            return;
        }
        auto it = m_others.lower_bound(static_cast<int>(old));
        while (it != m_others.end() && static_cast<std::size_t>(it->first) < m_slots.size()) {
            m_slots[static_cast<std::size_t>(it->first)] = it->second;
            m_firstUsed = std::min(m_firstUsed, static_cast<std::size_t>(it->first));
            it = m_others.erase(it);
        }
    }
    // The first entry whose id is at least id; end() for none.
    const_iterator FirstFrom(int id) const
    {
        if (id < 0) {
            auto below = m_others.lower_bound(id);
            if (below != m_others.end() && below->first < 0) {
                return const_iterator(this, *below);
            }
            id = 0;
        }
        std::size_t index = static_cast<std::size_t>(id);
        if (index <= m_firstUsed) {
            // Everything below the first used slot is empty: begin() after erasing the front
            // entries costs no scan of the emptied slots.
            index = m_firstUsed;
        }
        while (index < m_slots.size() && !m_slots[index]) {
            ++index;
        }
        if (static_cast<std::size_t>(id) <= m_firstUsed) {
            m_firstUsed = std::min(index, m_slots.size());
        }
        if (index < m_slots.size()) {
            return const_iterator(this, {static_cast<int>(index), m_slots[index]});
        }
        const int from = static_cast<int>(std::max(static_cast<std::size_t>(id), m_slots.size()));
        auto above = m_others.lower_bound(from);
        return above == m_others.end() ? end() : const_iterator(this, *above);
    }

    // Slot i holds the entry of id i; null for none.
    std::vector<T*> m_slots;
    // Entries whose ids have no slot, by id.
    std::map<int, T*> m_others;
    std::size_t m_count = 0;
    // No slot below this index is in use.
    mutable std::size_t m_firstUsed = 0;
};

}  // namespace ywx
