#pragma once

#include <algorithm>
#include <list>

namespace ywx {

class CQVElement;
class CQVBox;
class CQVGroupBox;
class CQVPrintElem;
class CQVFreeObj;
class CQVAuxLine;
class CQVLineLabel;

// An ordered list of scene elements that may own them: an owning list deletes its elements when
// cleared or destroyed; a list built for a query only forgets them.
template <class T>
class CQVPtrList {
public:
    using iterator = typename std::list<T*>::iterator;
    using const_iterator = typename std::list<T*>::const_iterator;

    explicit CQVPtrList(bool owning = false) : m_owning(owning) {}
    ~CQVPtrList() { Clear(); }
    CQVPtrList(const CQVPtrList&) = delete;
    CQVPtrList& operator=(const CQVPtrList&) = delete;

    void SetOwning(bool owning) { m_owning = owning; }
    bool IsOwning() const { return m_owning; }

    void AddTail(T* element) { m_items.push_back(element); }
    void AddHead(T* element) { m_items.push_front(element); }
    iterator InsertBefore(iterator at, T* element) { return m_items.insert(at, element); }
    // Takes the element out without deleting it; false when it is not held.
    bool Remove(T* element)
    {
        const auto it = std::find(m_items.begin(), m_items.end(), element);
        if (it == m_items.end()) {
            return false;
        }
        m_items.erase(it);
        return true;
    }
    bool Contains(const T* element) const
    {
        return std::find(m_items.begin(), m_items.end(), element) != m_items.end();
    }
    // Deletes the elements when the list owns them, then empties it.
    void Clear()
    {
        std::list<T*> items;
        items.swap(m_items);
        if (m_owning) {
            for (T* element : items) {
                delete element;
            }
        }
    }
    // Empties the list without deleting anything.
    void RemoveAll() { m_items.clear(); }

    bool IsEmpty() const { return m_items.empty(); }
    size_t GetCount() const { return m_items.size(); }
    T* GetHead() const { return m_items.empty() ? nullptr : m_items.front(); }
    T* GetTail() const { return m_items.empty() ? nullptr : m_items.back(); }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    std::list<T*> m_items;
    bool m_owning;
};

using CQVElementList = CQVPtrList<CQVElement>;
using CQVBoxList = CQVPtrList<CQVBox>;
using CQVGroupBoxList = CQVPtrList<CQVGroupBox>;
using CQVPrintElementList = CQVPtrList<CQVPrintElem>;
using CQVFreeObjList = CQVPtrList<CQVFreeObj>;
using CQVAuxLineList = CQVPtrList<CQVAuxLine>;
using CQVLineLabelList = CQVPtrList<CQVLineLabel>;

}  // namespace ywx
