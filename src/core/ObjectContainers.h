#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "model/CIndexedOrder.h"
#include "model/ObjectMap.h"
#include "undo/XAction.h"

namespace ywx {

// Children kept by id in id order; the map holds one reference on every child.
template <class T>
using CIdMap = CObjectMap<T>;

// Children kept in attach order, each id at most once; the list holds one reference on every
// child. The id index answers lookups, and the order is indexed as well, so that finding,
// taking out or moving a child and asking for its neighbours walk nothing: a project may hold a
// hundred thousand field definitions, deleted or moved one by one. The ordered view for readers
// is made on demand and kept until the next change.
template <class T>
class CIdList {
public:
    // A copy would share nothing of the order's index; lists are moved, never copied.
    CIdList() = default;
    CIdList(const CIdList&) = delete;
    CIdList& operator=(const CIdList&) = delete;
    CIdList(CIdList&&) = default;
    CIdList& operator=(CIdList&&) = default;

    const std::vector<T*>& Items() const { return m_order.View(); }
    size_t Size() const { return m_order.Size(); }
    bool Empty() const { return m_order.Empty(); }
    T* Front() const { return m_order.Front(); }
    T* Back() const { return m_order.Back(); }
    T* FindById(int32_t id) const
    {
        auto it = m_byId.find(id);
        return it == m_byId.end() ? nullptr : it->second;
    }
    bool Contains(T* object) const { return object && FindById(object->GetId()) == object; }
    // Whether the object stands in the list, whatever the id index says.
    bool Holds(T* object) const { return object && m_order.Contains(object); }
    // The neighbours of the object; null at either end or when it is not listed.
    T* Prev(T* object) const { return m_order.Prev(object); }
    T* Next(T* object) const { return m_order.Next(object); }

    // The list's own bookkeeping; references are the caller's business.
    void Append(T* object)
    {
        m_order.PushBack(object);
        m_byId.emplace(object->GetId(), object);
    }
    // Puts the object right after place, or at the front when place is null or not listed.
    void InsertAfter(T* object, T* place)
    {
        m_order.InsertAfter(object, place);
        m_byId.emplace(object->GetId(), object);
    }
    // Puts the object right before place, or at the end when place is null or not listed.
    void InsertBefore(T* object, T* place)
    {
        m_order.InsertBefore(object, place);
        m_byId.emplace(object->GetId(), object);
    }
    // Takes the object out; false when it was not listed.
    bool Remove(T* object)
    {
        if (!m_order.Erase(object)) {
            return false;
        }
        auto indexed = m_byId.find(object->GetId());
        if (indexed != m_byId.end() && indexed->second == object) {
            m_byId.erase(indexed);
        }
        return true;
    }
    // Empties the list and hands its items, with their references, to the caller.
    std::vector<T*> TakeAll()
    {
        std::vector<T*> items = m_order.View();
        m_order.Clear();
        m_byId.clear();
        return items;
    }

private:
    CIndexedOrder<T> m_order;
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

// Iterator over an id list that sees the list's later changes, as an iterator over a plain
// vector would: it asks for the ordered view at every step, which is renewed after a change.
template <class T>
class CIdListIterator final : public CObj, public XIterator {
public:
    CIdListIterator(XObj* owner, const CIdList<T>* list) : m_owner(owner), m_list(list) {}

    bool Next(XPtr<XObj>& out) override
    {
        const std::vector<T*>& items = m_list->Items();
        if (m_pos >= items.size()) {
            out.ResetObjectPtr();
            return false;
        }
        XObj* root = detail::RootOf(items[m_pos++]);
        if (root) {
            root->AddRef();
        }
        out.Attach(root);  // releases what the holder had
        return true;
    }
    bool Reset() override
    {
        m_pos = 0;
        return !m_list->Empty();
    }
    int GetCount() override { return static_cast<int>(m_list->Size()); }

private:
    XPtr<XObj> m_owner;
    const CIdList<T>* m_list;
    size_t m_pos = 0;
};

template <class T>
void MakeListIterator(XObj* owner, const CIdList<T>& list, XPtr<XIterator>& out)
{
    out = XPtr<XIterator>(new CIdListIterator<T>(owner, &list));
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

// Moves the object right behind the neighbour, or to the front without one. previous receives
// the element that stood before the object (null when it was first), which is what undoing
// the move needs. False, with previous null, when nothing moves.
template <class T>
bool MoveAfter(CIdList<T>& list, T* object, T* neighbour, XPtr<CDataUnknown>* previous)
{
    if (previous) {
        previous->ResetObjectPtr();
    }
    if (!object || object == neighbour || !list.Holds(object)) {
        return false;
    }
    T* before = list.Prev(object);
    if (before == neighbour) {
        return false;
    }
    if (previous) {
        *previous = XPtr<CDataUnknown>(before);
    }
    list.Remove(object);
    list.InsertAfter(object, neighbour);
    return true;
}

// Moves the object right before the neighbour, or to the end without one; previous as in
// MoveAfter.
template <class T>
bool MoveBefore(CIdList<T>& list, T* object, T* neighbour, XPtr<CDataUnknown>* previous)
{
    if (previous) {
        previous->ResetObjectPtr();
    }
    if (!object || object == neighbour || !list.Holds(object)) {
        return false;
    }
    if (list.Next(object) == neighbour) {
        return false;
    }
    if (previous) {
        *previous = XPtr<CDataUnknown>(list.Prev(object));
    }
    list.Remove(object);
    list.InsertBefore(object, neighbour);
    return true;
}

}  // namespace ywx
