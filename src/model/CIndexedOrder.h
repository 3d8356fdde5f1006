#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ywx {

// An ordered list of plain pointers whose entries are found through an index, so that taking an
// item out, moving it next to another and asking for its neighbours cost no walk of the list. A
// chart may hold a hundred thousand drawings; its lists must not be scanned per drawing. The
// ordered view for readers is built on demand and kept until the next change.
template <class T>
class CIndexedOrder {
public:
    CIndexedOrder() = default;
    CIndexedOrder(CIndexedOrder&&) noexcept = default;
    CIndexedOrder& operator=(CIndexedOrder&&) noexcept = default;

    bool Empty() const { return !m_data || m_data->order.empty(); }
    size_t Size() const { return m_data ? m_data->order.size() : 0; }
    bool Contains(T* item) const { return m_data && m_data->where.count(item) != 0; }
    T* Front() const { return Empty() ? nullptr : m_data->order.front(); }
    T* Back() const { return Empty() ? nullptr : m_data->order.back(); }

    void PushBack(T* item) { Insert(Data().order.end(), item); }
    // Puts the item right before place, or at the end when place is not listed.
    void InsertBefore(T* item, T* place)
    {
        auto at = Where(place);
        Insert(at ? *at : Data().order.end(), item);
    }
    // Puts the item right after place, or at the front when place is not listed.
    void InsertAfter(T* item, T* place)
    {
        auto at = Where(place);
        Insert(at ? std::next(*at) : Data().order.begin(), item);
    }
    // Takes out every entry of the item; false when it is not listed.
    bool Erase(T* item)
    {
        if (!m_data) {
            return false;
        }
        auto found = m_data->where.find(item);
        if (found == m_data->where.end()) {
            return false;
        }
        for (auto it : found->second) {
            m_data->order.erase(it);
        }
        m_data->where.erase(found);
        m_data->viewValid = false;
        return true;
    }
    // The neighbours of the item's first entry; null at either end or when it is not listed.
    T* Next(T* item) const
    {
        auto at = Where(item);
        if (!at) {
            return nullptr;
        }
        auto next = std::next(*at);
        return next == m_data->order.end() ? nullptr : *next;
    }
    T* Prev(T* item) const
    {
        auto at = Where(item);
        return !at || *at == m_data->order.begin() ? nullptr : *std::prev(*at);
    }
    void Clear()
    {
        if (m_data) {
            m_data->order.clear();
            m_data->where.clear();
            m_data->viewValid = false;
        }
    }
    // The items in order. The reference stays valid; its content is renewed by the next call
    // after a change.
    const std::vector<T*>& View() const
    {
        if (!m_data) {
            // Most lists stay empty (the drawings bound to a box); they share one empty view
            // until their first entry.
            static const std::vector<T*> kEmpty;
            return kEmpty;
        }
        if (!m_data->viewValid) {
            m_data->view.assign(m_data->order.begin(), m_data->order.end());
            m_data->viewValid = true;
        }
        return m_data->view;
    }

private:
    using Iterator = typename std::list<T*>::iterator;

    // Made with the first entry: an empty list costs one pointer.
    struct SData {
        std::list<T*> order;
        std::unordered_map<T*, std::vector<Iterator>> where;
        mutable std::vector<T*> view;
        mutable bool viewValid = true;
    };

    SData& Data()
    {
        if (!m_data) {
            m_data = std::make_unique<SData>();
        }
        return *m_data;
    }
    const Iterator* Where(T* item) const
    {
        if (!m_data || !item) {
            return nullptr;
        }
        auto found = m_data->where.find(item);
        return found == m_data->where.end() || found->second.empty() ? nullptr
                                                                     : &found->second.front();
    }
    void Insert(Iterator at, T* item)
    {
        SData& data = Data();
        data.where[item].push_back(data.order.insert(at, item));
        data.viewValid = false;
    }

    std::unique_ptr<SData> m_data;
};

}  // namespace ywx
