#pragma once

#include <map>
#include <type_traits>
#include <vector>

#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/ChildIdMap.h"
#include "core/ExactCast.h"
#include "core/ResultCodes.h"
#include "core/XIterator.h"
#include "undo/XAction.h"

namespace ywx {

// Children kept by id, ascending; the map holds one reference on every child.
template <class T>
using CObjectMap = std::map<int, T*>;
// The same for the many objects that have a few children each, keyed by their own ids (a
// person's values).
template <class T>
using CSmallObjectMap = CChildIdMap<T>;

// An iterator over the map that keeps the owner alive; true when one was stored.
template <class Map, class T = std::remove_pointer_t<typename Map::mapped_type>>
bool MapGetObjects(const Map& map, XObj* owner, XPtr<XIterator>& out)
{
    out = XPtr<XIterator>(new CMapIterator<T, Map>(owner, &map));
    out->Reset();
    return true;
}

// Files the child under its id and keeps a reference on it; false when the child is no T, and
// when another child holds the id: replacing it would free an object that the rest of the
// project still knows.
template <class Map, class T = std::remove_pointer_t<typename Map::mapped_type>>
bool MapAttachChild(Map& map, CDataUnknown* child)
{
    T* typed = nullptr;
    if constexpr (std::is_base_of_v<CDataUnknown, T>) {
        // Children are nearly always of the map's own class: one class comparison, not a
        // search of the hierarchy per child a load files.
        typed = ExactCast<T>(child);
    } else {
        typed = dynamic_cast<T*>(child);
    }
    if (!typed) {
        return false;
    }
    auto [it, inserted] = map.emplace(child->GetId(), typed);
    if (!inserted) {
        // The same child filed again is no second one.
        if (it->second == typed) {
            return true;
        }
        if (CDataFactory* factory = child->GetDataFactory()) {
            factory->SetLastError(kErrIdTaken, false);
        }
        return false;
    }
    typed->AddRef();
    return true;
}

// Files the child under its id in place of the child there, which is detached first, so that
// nothing keeps a link to the child it replaces; false when the child is no T. For maps whose
// entries a newer child of the same id stands in for (a file's value for the fresh one).
template <class Map, class T = std::remove_pointer_t<typename Map::mapped_type>>
bool MapReplaceChild(Map& map, CDataUnknown* child)
{
    auto it = map.find(child->GetId());
    if (it != map.end() && static_cast<CDataUnknown*>(it->second) != child) {
        XPtr<CDataUnknown> former(static_cast<CDataUnknown*>(it->second));
        map.erase(it);
        former->Detach();
        former->Release();
    }
    return MapAttachChild(map, child);
}

// Takes the child into an owner's slot for one child of its kind; false when the slot holds
// another, which stays.
inline bool AttachSingleChild(XPtr<CDataUnknown>& slot, CDataUnknown* child)
{
    if (slot && slot.Get() != child) {
        if (CDataFactory* factory = child->GetDataFactory()) {
            factory->SetLastError(kErrIdTaken, false);
        }
        return false;
    }
    slot = XPtr<CDataUnknown>(child);
    return true;
}

// Takes the child out of the map, detaches it and drops the map's reference. A child that is
// not in the map is left alone.
template <class Map, class T = std::remove_pointer_t<typename Map::mapped_type>>
void MapDetachChild(Map& map, CDataUnknown* child)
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
template <class I, class Map, class T = std::remove_pointer_t<typename Map::mapped_type>>
bool LookupObjectById(const Map& map, int id, XPtr<I>& out)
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
template <class Map, class T = std::remove_pointer_t<typename Map::mapped_type>>
void EnumerateObjectMapToVisitor(const Map& map, XAction& visitor)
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
template <class Map, class T = std::remove_pointer_t<typename Map::mapped_type>>
void MapReleaseAll(Map& map)
{
    Map children;
    children.swap(map);
    for (const auto& [id, child] : children) {
        child->Release();
    }
}

}  // namespace ywx
