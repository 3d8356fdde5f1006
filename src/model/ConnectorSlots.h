#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

#include "core/SortedIdMap.h"
#include "model/PositionCodes.h"

namespace ywx {

class CDataUnknown;

// The connectors of a box by id, ascending. Every box has exactly the connectors 0 to 6, so
// each has a slot of its own in the box instead of an entry of a sorted list in a heap block
// per box, and finding one by id is an index. A connector of another id (only a damaged file
// or a stored step can ask for one) is kept in a sorted list made for it. It answers like the
// sorted id map for the calls that use it; inserting or erasing invalidates iterators.
class CConnectorSlots {
public:
    static constexpr int kSlotCount = kConnectorCount;

    using key_type = int;
    using mapped_type = CDataUnknown*;
    using value_type = std::pair<int, CDataUnknown*>;

    // Walks the entries in id order: those below the slots, the slots in use, those above.
    // It keeps the entry it stands on, so that a walk reads pairs as from a map.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CConnectorSlots::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;

        reference operator*() const { return m_entry; }
        pointer operator->() const { return &m_entry; }
        const_iterator& operator++()
        {
            ++m_index;
            Settle();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        friend class CConnectorSlots;
        const_iterator(const CConnectorSlots* owner, std::size_t index)
            : m_owner(owner), m_index(index)
        {
            Settle();
        }
        // Moves on to the first entry in use at or after the index, and reads it.
        void Settle()
        {
            if (!m_owner) {
                return;
            }
            const std::size_t end = m_owner->EndIndex();
            while (m_index < end && !m_owner->EntryAt(m_index, m_entry)) {
                ++m_index;
            }
        }

        const CConnectorSlots* m_owner = nullptr;
        std::size_t m_index = 0;
        value_type m_entry{0, nullptr};
    };
    using iterator = const_iterator;

    CConnectorSlots() = default;
    CConnectorSlots(const CConnectorSlots&) = delete;
    CConnectorSlots& operator=(const CConnectorSlots&) = delete;

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(nullptr, EndIndex()); }

    std::size_t size() const
    {
        std::size_t count = m_others ? m_others->size() : 0;
        for (CDataUnknown* slot : m_slots) {
            count += slot ? 1 : 0;
        }
        return count;
    }
    bool empty() const { return size() == 0; }

    // The connector of the id; null for none.
    CDataUnknown* Find(int id) const
    {
        if (IsSlotId(id)) {
            return m_slots[static_cast<std::size_t>(id)];
        }
        if (!m_others) {
            return nullptr;
        }
        auto it = m_others->find(id);
        return it == m_others->end() ? nullptr : it->second;
    }
    const_iterator find(int id) const
    {
        if (!Find(id)) {
            return end();
        }
        return const_iterator(this, IndexOf(id));
    }
    // The first entry whose id is above the id.
    const_iterator upper_bound(int id) const
    {
        if (id < 0) {
            const std::size_t below =
                m_others ? static_cast<std::size_t>(m_others->upper_bound(id) - m_others->begin())
                         : 0;
            return const_iterator(this, below);
        }
        if (id < kSlotCount - 1) {
            return const_iterator(this, LowCount() + static_cast<std::size_t>(id) + 1);
        }
        const std::size_t above =
            m_others ? static_cast<std::size_t>(m_others->upper_bound(id) - m_others->begin()) : 0;
        return const_iterator(this, above + kSlotCount);
    }

    // Files the connector under the id unless the id is taken; answers the entry of the id and
    // whether it is new.
    std::pair<const_iterator, bool> emplace(int id, CDataUnknown* connector)
    {
        if (Find(id)) {
            return {find(id), false};
        }
        if (IsSlotId(id)) {
            m_slots[static_cast<std::size_t>(id)] = connector;
        } else {
            if (!m_others) {
                m_others = std::make_unique<CSortedIdMap<CDataUnknown>>();
            }
            m_others->emplace(id, connector);
        }
        return {find(id), true};
    }
    std::size_t erase(int id)
    {
        if (IsSlotId(id)) {
            CDataUnknown*& slot = m_slots[static_cast<std::size_t>(id)];
            const bool had = slot != nullptr;
            slot = nullptr;
            return had ? 1 : 0;
        }
        return m_others ? m_others->erase(id) : 0;
    }
    void erase(const_iterator it) { erase(it->first); }
    void clear()
    {
        m_slots.fill(nullptr);
        m_others.reset();
    }

private:
    static bool IsSlotId(int id) { return id >= 0 && id < kSlotCount; }

    // Entries of the sorted list below the slots.
    std::size_t LowCount() const
    {
        return m_others ? static_cast<std::size_t>(m_others->lower_bound(0) - m_others->begin())
                        : 0;
    }
    // Indices run over the list's entries below the slots, the slots, and the list's entries
    // above them.
    std::size_t EndIndex() const { return kSlotCount + (m_others ? m_others->size() : 0); }
    std::size_t IndexOf(int id) const
    {
        if (IsSlotId(id)) {
            return LowCount() + static_cast<std::size_t>(id);
        }
        const std::size_t at =
            static_cast<std::size_t>(m_others->lower_bound(id) - m_others->begin());
        return id < 0 ? at : at + kSlotCount;
    }
    // The entry at the index; false for a slot not in use.
    bool EntryAt(std::size_t index, value_type& out) const
    {
        const std::size_t low = LowCount();
        if (index >= low && index < low + kSlotCount) {
            const int id = static_cast<int>(index - low);
            CDataUnknown* slot = m_slots[index - low];
            out = {id, slot};
            return slot != nullptr;
        }
        const std::size_t listed = index < low ? index : index - kSlotCount;
        out = *(m_others->begin() + static_cast<std::ptrdiff_t>(listed));
        return true;
    }

    std::array<CDataUnknown*, kSlotCount> m_slots{};
    std::unique_ptr<CSortedIdMap<CDataUnknown>> m_others;
};

}  // namespace ywx
