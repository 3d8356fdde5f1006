#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "model/ObjectMap.h"
#include "undo/XAction.h"

namespace ywx {

// Children kept by id in id order; the map holds one reference on every child.
template <class T>
using CIdMap = CObjectMap<T>;

// Children kept in attach order, each id at most once; the list holds one reference on every
// child. The id index answers lookups without walking the list, so finding a child does not
// grow with the number of children.
template <class T>
class CIdList {
public:
    const std::vector<T*>& Items() const { return m_items; }
    size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    T* Front() const { return m_items.empty() ? nullptr : m_items.front(); }
    T* FindById(int32_t id) const
    {
        auto it = m_byId.find(id);
        return it == m_byId.end() ? nullptr : it->second;
    }
    bool Contains(T* object) const { return object && FindById(object->GetId()) == object; }

    // The list's own bookkeeping; references are the caller's business.
    void Append(T* object)
    {
        m_items.push_back(object);
        m_byId.emplace(object->GetId(), object);
    }
    void InsertAt(size_t pos, T* object)
    {
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(pos), object);
        m_byId.emplace(object->GetId(), object);
    }
    // Takes the object out; answers where it was, or -1.
    std::ptrdiff_t Remove(T* object)
    {
        auto it = std::find(m_items.begin(), m_items.end(), object);
        if (it == m_items.end()) {
            return -1;
        }
        const std::ptrdiff_t pos = it - m_items.begin();
        m_items.erase(it);
        auto indexed = m_byId.find(object->GetId());
        if (indexed != m_byId.end() && indexed->second == object) {
            m_byId.erase(indexed);
        }
        return pos;
    }
    std::ptrdiff_t IndexOf(const T* object) const
    {
        auto it = std::find(m_items.begin(), m_items.end(), object);
        return it == m_items.end() ? -1 : it - m_items.begin();
    }
    // Empties the list and hands its items, with their references, to the caller.
    std::vector<T*> TakeAll()
    {
        std::vector<T*> items;
        items.swap(m_items);
        m_byId.clear();
        return items;
    }

private:
    std::vector<T*> m_items;
    std::unordered_map<int32_t, T*> m_byId;
};

// Files the child under its id with a reference. A second child with a taken id is refused:
// replacing would leave the first attached but unreachable.
template <class T>
bool AttachToMap(CIdMap<T>& map, CDataUnknown* child)
{
    T* typed = dynamic_cast<T*>(child);
    if (!typed || map.count(child->GetId()) != 0) {
        return false;
    }
    typed->AddRef();
    map.emplace(child->GetId(), typed);
    return true;
}


template <class T>
bool FindObjectInListById(const CIdList<T>& list, int32_t id, XPtr<CDataUnknown>* out)
{
    T* found = list.FindById(id);
    if (out) {
        *out = XPtr<CDataUnknown>(found);
    }
    return found != nullptr;
}

// Appends the child with a reference; false when the list already holds its id.
template <class T>
bool AttachToList(CIdList<T>& list, CDataUnknown* child)
{
    T* typed = dynamic_cast<T*>(child);
    if (!typed || FindObjectInListById(list, child->GetId(), nullptr)) {
        return false;
    }
    typed->AddRef();
    list.Append(typed);
    return true;
}

template <class T>
void DetachFromList(CIdList<T>& list, CDataUnknown* child)
{
    T* typed = dynamic_cast<T*>(child);
    if (!typed || !list.Contains(typed)) {
        return;
    }
    list.Remove(typed);
    typed->Detach();
    typed->Release();
}

// Detaches every child of the list, front first. The list is emptied before the first detach,
// so that each child is out of it when its detach work runs and the whole takes linear time.
template <class T>
void DetachAllInList(CIdList<T>& list)
{
    std::vector<T*> items = list.TakeAll();
    for (T* item : items) {
        item->Detach();
        item->Release();
    }
}

// Detaches every child of the map, lowest id first.
template <class T>
void DetachAllInMap(CIdMap<T>& map)
{
    CIdMap<T> items;
    items.swap(map);
    for (auto& [id, item] : items) {
        item->Detach();
        item->Release();
    }
}

template <class T>
void MakeListIterator(XObj* owner, const CIdList<T>& list, XPtr<XIterator>& out)
{
    out = XPtr<XIterator>(new CListIterator<T>(owner, &list.Items()));
}

template <class T>
void MakeMapIterator(XObj* owner, const CIdMap<T>& map, XPtr<XIterator>& out)
{
    out = XPtr<XIterator>(new CMapIterator<T>(owner, &map));
}

// Hands every child that passes the test to the action, in list order.
template <class T>
void ForEachInListIf(const CIdList<T>& list, XAction& action,
                     bool (*test)(CDataUnknown* object, void* data), void* testData)
{
    // The action may change the list, so it walks a snapshot.
    std::vector<XPtr<CDataUnknown>> children(list.Items().begin(), list.Items().end());
    for (const XPtr<CDataUnknown>& child : children) {
        if (!test || test(child.Get(), testData)) {
            action.OnChild(child.Get());
        }
    }
}

namespace detail {
// The position of the object and its previous neighbour, for the moves below; false when the
// move is no move.
template <class T>
bool BeginMove(CIdList<T>& list, T* object, T* neighbour, XPtr<CDataUnknown>* previous,
               std::ptrdiff_t& pos)
{
    if (previous) {
        previous->ResetObjectPtr();
    }
    if (!object || object == neighbour) {
        return false;
    }
    pos = list.IndexOf(object);
    return pos >= 0;
}
}  // namespace detail

// Moves the object right behind the neighbour, or to the front without one. previous receives
// the element that stood before the object (null when it was first), which is what undoing
// the move needs. False, with previous null, when nothing moves.
template <class T>
bool MoveAfter(CIdList<T>& list, T* object, T* neighbour, XPtr<CDataUnknown>* previous)
{
    std::ptrdiff_t pos = -1;
    if (!detail::BeginMove(list, object, neighbour, previous, pos)) {
        return false;
    }
    T* before = pos > 0 ? list.Items()[static_cast<size_t>(pos - 1)] : nullptr;
    if (before == neighbour) {
        return false;
    }
    if (previous) {
        *previous = XPtr<CDataUnknown>(before);
    }
    list.Remove(object);
    const std::ptrdiff_t at = neighbour ? list.IndexOf(neighbour) : -1;
    list.InsertAt(at >= 0 ? static_cast<size_t>(at + 1) : 0, object);
    return true;
}

// Moves the object right before the neighbour, or to the end without one; previous as in
// MoveAfter.
template <class T>
bool MoveBefore(CIdList<T>& list, T* object, T* neighbour, XPtr<CDataUnknown>* previous)
{
    std::ptrdiff_t pos = -1;
    if (!detail::BeginMove(list, object, neighbour, previous, pos)) {
        return false;
    }
    const size_t next = static_cast<size_t>(pos + 1);
    T* after = next < list.Size() ? list.Items()[next] : nullptr;
    if (after == neighbour) {
        return false;
    }
    T* before = pos > 0 ? list.Items()[static_cast<size_t>(pos - 1)] : nullptr;
    if (previous) {
        *previous = XPtr<CDataUnknown>(before);
    }
    list.Remove(object);
    const std::ptrdiff_t at = neighbour ? list.IndexOf(neighbour) : -1;
    list.InsertAt(at >= 0 ? static_cast<size_t>(at) : list.Size(), object);
    return true;
}

}  // namespace ywx
