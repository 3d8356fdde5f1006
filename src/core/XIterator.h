#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "core/XPtr.h"

namespace ywx {

// Iterator over a model collection. Collections are never handed out as containers: the
// iterator keeps the collection's owner alive while it is walked.
class XIterator : public virtual XObj {
public:
    XIterator* AsIterator() override { return this; }
    // Stores the next element with a reference and advances; at the end stores null, false.
    virtual bool Next(XPtr<XObj>& out) = 0;
    // Back to the first element; true when there is one.
    virtual bool Reset() = 0;
    virtual int GetCount() = 0;
};

// Iterator over an int-keyed map, in key order.
class XMapIterator : public XIterator {
public:
    virtual bool NextWithKey(int& key, XPtr<XObj>& out) = 0;
    virtual bool Rewind() = 0;
    virtual int GetMapCount() = 0;

    bool Next(XPtr<XObj>& out) override
    {
        int key = -1;
        return NextWithKey(key, out);
    }
    bool Reset() override { return Rewind(); }
    int GetCount() override { return GetMapCount(); }
};

// Iterator over a list that belongs to the owner (a vector or a deque of T*); it sees later
// changes of the list.
template <class T, class List = std::vector<T*>>
class CListIterator final : public CObj, public XIterator {
public:
    CListIterator(XObj* owner, const List* list) : m_owner(owner), m_list(list)
    {
        CListIterator::Reset();
    }

    bool Next(XPtr<XObj>& out) override
    {
        if (!m_list || m_pos >= m_list->size()) {
            out.ResetObjectPtr();
            return false;
        }
        XObj* root = detail::RootOf((*m_list)[m_pos++]);
        if (root) {
            root->AddRef();
        }
        out.Attach(root);  // releases what the holder had
        return true;
    }
    bool Reset() override
    {
        m_pos = 0;
        return m_list && !m_list->empty();
    }
    int GetCount() override { return m_list ? static_cast<int>(m_list->size()) : 0; }

private:
    XPtr<XObj> m_owner;
    const List* m_list;
    size_t m_pos = 0;
};

// Iterator over the owner's int-keyed map in key order. It remembers the last key it gave, so
// that entries added or removed during the walk do not invalidate it.
template <class T, class Map = std::map<int, T*>>
class CMapIterator final : public CObj, public XMapIterator {
public:
    CMapIterator(XObj* owner, const Map* map) : m_owner(owner), m_map(map)
    {
        CMapIterator::Rewind();
    }

    bool NextWithKey(int& key, XPtr<XObj>& out) override
    {
        auto it = m_map ? (m_started ? m_map->upper_bound(m_lastKey) : m_map->begin())
                        : typename Map::const_iterator();
        if (!m_map || it == m_map->end()) {
            key = -1;
            out.ResetObjectPtr();
            return false;
        }
        m_started = true;
        m_lastKey = it->first;
        key = it->first;
        XObj* root = detail::RootOf(it->second);
        if (root) {
            root->AddRef();
        }
        out.Attach(root);  // releases what the holder had
        return true;
    }
    bool Rewind() override
    {
        m_started = false;
        return m_map && !m_map->empty();
    }
    int GetMapCount() override { return m_map ? static_cast<int>(m_map->size()) : 0; }

private:
    XPtr<XObj> m_owner;
    const Map* m_map;
    bool m_started = false;
    int m_lastKey = 0;
};

// Iterator over a list filled by whoever creates it. Unlike a collection's iterator it holds a
// reference to each element, so an element cannot go away while the list is walked. A null
// element ends the walk.
class CStdListIterator : public CObj, public XIterator {
public:
    CStdListIterator() = default;

    void Add(XObj* object) { m_list.emplace_back(object); }
    bool Next(XPtr<XObj>& out) override;
    bool Reset() override;
    int GetCount() override { return static_cast<int>(m_list.size()); }

private:
    std::vector<XPtr<XObj>> m_list;
    size_t m_pos = 0;
};

// An iterator over one object, or an empty iterator.
class CFakeIterator final : public CStdListIterator {
public:
    explicit CFakeIterator(XObj* object = nullptr)
    {
        if (object) {
            Add(object);
        }
    }
};

// A list iterator that can live on the stack or inside another object: it holds one reference
// to itself, so releases of references that others took never destroy it.
class CAutoStdListIterator final : public CStdListIterator {
public:
    CAutoStdListIterator() { AddRef(); }
};

// A list of roots walked from a position that is null until the first Reset. The list holds
// no references.
class CXAnyObjList final : public CObj, public XIterator {
public:
    void Add(XObj* object) { m_list.push_back(object); }
    // At a null position answers false and leaves the out pointer as it was.
    bool Next(XPtr<XObj>& out) override;
    bool Reset() override;
    int GetCount() override { return static_cast<int>(m_list.size()); }

private:
    static constexpr size_t kNullPos = static_cast<size_t>(-1);
    std::vector<XObj*> m_list;
    size_t m_pos = kNullPos;
};

// Stack holder through which callers walk an iterator: the iterator's collection stores its
// iterator into Iterator(), then NextObject() steps through the data objects.
class XIterHolder {
public:
    XIterHolder() = default;
    XIterHolder(const XIterHolder&) = delete;
    XIterHolder& operator=(const XIterHolder&) = delete;
    ~XIterHolder()
    {
        m_current.ResetObjectPtr();
        m_iter.ResetObjectPtr();
    }

    XPtr<XIterator>& Iterator() { return m_iter; }
    // The next element that is a data object; false at the end or without an iterator.
    bool NextObject();
    // The current element (its data object), no reference.
    CDataUnknown* Current() const { return m_current ? m_current->AsDataObject() : nullptr; }
    XObj* CurrentRoot() const { return m_current.Get(); }
    // Rewinds the walk and answers the number of elements.
    int Count();

private:
    XPtr<XIterator> m_iter;
    XPtr<XObj> m_current;
};

// Every object the iterator gives, from its start, nulls left out.
std::vector<XPtr<XObj>> ItemsOf(XIterator* iterator);

// What a command or notice names: the items of an iterator, or else the one object itself.
std::vector<XPtr<XObj>> ItemsOrSelf(XObj* target);

}  // namespace ywx
