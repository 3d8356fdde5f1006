#pragma once

#include <cstddef>
#include <list>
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
    bool Empty() const { return m_order.empty(); }
    size_t Size() const { return m_order.size(); }
    bool Contains(T* item) const { return m_where.count(item) != 0; }
    T* Front() const { return m_order.empty() ? nullptr : m_order.front(); }
    T* Back() const { return m_order.empty() ? nullptr : m_order.back(); }

    void PushBack(T* item) { Insert(m_order.end(), item); }
    // Puts the item right before place, or at the end when place is not listed.
    void InsertBefore(T* item, T* place)
    {
        auto at = Where(place);
        Insert(at ? *at : m_order.end(), item);
    }
    // Puts the item right after place, or at the front when place is not listed.
    void InsertAfter(T* item, T* place)
    {
        auto at = Where(place);
        Insert(at ? std::next(*at) : m_order.begin(), item);
    }
    // Takes out every entry of the item; false when it is not listed.
    bool Erase(T* item)
    {
        auto found = m_where.find(item);
        if (found == m_where.end()) {
            return false;
        }
        for (auto it : found->second) {
            m_order.erase(it);
        }
        m_where.erase(found);
        m_viewValid = false;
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
        return next == m_order.end() ? nullptr : *next;
    }
    T* Prev(T* item) const
    {
        auto at = Where(item);
        return !at || *at == m_order.begin() ? nullptr : *std::prev(*at);
    }
    void Clear()
    {
        m_order.clear();
        m_where.clear();
        m_viewValid = false;
    }
    // The items in order. The reference stays valid; its content is renewed by the next call
    // after a change.
    const std::vector<T*>& View() const
    {
        if (!m_viewValid) {
            m_view.assign(m_order.begin(), m_order.end());
            m_viewValid = true;
        }
        return m_view;
    }

private:
    using Iterator = typename std::list<T*>::iterator;

    const Iterator* Where(T* item) const
    {
        auto found = item ? m_where.find(item) : m_where.end();
        return found == m_where.end() || found->second.empty() ? nullptr : &found->second.front();
    }
    void Insert(Iterator at, T* item)
    {
        m_where[item].push_back(m_order.insert(at, item));
        m_viewValid = false;
    }

    std::list<T*> m_order;
    std::unordered_map<T*, std::vector<Iterator>> m_where;
    mutable std::vector<T*> m_view;
    mutable bool m_viewValid = true;
};

}  // namespace ywx
