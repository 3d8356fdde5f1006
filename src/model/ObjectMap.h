#pragma once

#include <map>
#include <type_traits>
#include <vector>

#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "undo/XAction.h"

namespace ywx {

// Children kept by id, ascending; the map holds one reference on every child.
template <class T>
using CObjectMap = std::map<int, T*>;

// An iterator over the map that keeps the owner alive; true when one was stored.
template <class T>
bool MapGetObjects(const CObjectMap<T>& map, XObj* owner, XPtr<XIterator>& out)
{
    out = XPtr<XIterator>(new CMapIterator<T>(owner, &map));
    out->Reset();
    return true;
}

// Files the child under its id and keeps a reference on it; false when the child is no T.
template <class T>
bool MapAttachChild(CObjectMap<T>& map, CDataUnknown* child)
{
    T* typed = dynamic_cast<T*>(child);
    if (!typed) {
        return false;
    }
    typed->AddRef();
    auto [it, inserted] = map.emplace(child->GetId(), typed);
    if (!inserted) {
        // A child filed under a taken id replaces the one there, which loses the map's
        // reference.
        T* old = it->second;
        it->second = typed;
        old->Release();
    }
    return true;
}

// Takes the child out of the map, detaches it and drops the map's reference. A child that is
// not in the map is left alone.
template <class T>
void MapDetachChild(CObjectMap<T>& map, CDataUnknown* child)
{
    if (!child) {
        return;
    }
    auto it = map.find(child->GetId());
    if (it == map.end() || static_cast<CDataUnknown*>(it->second) != child) {
        return;
    }
    T* held = it->second;
    map.erase(it);
    held->Detach();
    held->Release();
}

// The child of the id as interface I; false with an empty out pointer when it is missing or
// no I.
template <class I, class T>
bool LookupObjectById(const CObjectMap<T>& map, int id, XPtr<I>& out)
{
    out.ResetObjectPtr();
    auto it = map.find(id);
    if (it == map.end()) {
        return false;
    }
    if constexpr (std::is_convertible_v<T*, I*>) {
        // A child that is an I needs no run-time type test (a cross cast through the virtual
        // bases costs a hierarchy search per call).
        out = XPtr<I>(it->second);
    } else {
        out = XPtr<I>::Cast(static_cast<XObj*>(it->second));
    }
    return !out.IsNull();
}

// Hands every child to the action, in id order.
template <class T>
void EnumerateObjectMapToVisitor(const CObjectMap<T>& map, XAction& visitor)
{
    // The action may change the map (a copy can re-file children), so it walks a snapshot.
    std::vector<XPtr<CDataUnknown>> children;
    children.reserve(map.size());
    for (const auto& [id, child] : map) {
        children.emplace_back(static_cast<CDataUnknown*>(child));
    }
    for (const XPtr<CDataUnknown>& child : children) {
        visitor.OnChild(child.Get());
    }
}

// Releases every child of a map that its owner is destroyed with.
template <class T>
void MapReleaseAll(CObjectMap<T>& map)
{
    CObjectMap<T> children;
    children.swap(map);
    for (auto& [id, child] : children) {
        child->Release();
    }
}

}  // namespace ywx
