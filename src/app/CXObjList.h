#pragma once

#include <cstddef>
#include <deque>

#include "core/XIterator.h"
#include "core/XObj.h"

namespace ywx {

// A list of model objects that can be walked like any model iteration. It neither adds nor
// releases references: whoever fills it keeps the objects alive while it is used.
class CXObjList final : public CAutoObj, public XIterator {
public:
    CXObjList() = default;
    ~CXObjList() override { RemoveAll(); }
    CXObjList(const CXObjList&) = delete;
    CXObjList& operator=(const CXObjList&) = delete;

    void AddHead(XObj* object) { m_items.push_front(object); }
    void AddTail(XObj* object) { m_items.push_back(object); }
    void RemoveAll()
    {
        m_items.clear();
        m_position = 0;
    }
    bool IsEmpty() const { return m_items.empty(); }
    size_t Size() const { return m_items.size(); }
    XObj* GetAt(size_t index) const { return index < m_items.size() ? m_items[index] : nullptr; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // XIterator: the walk hands out references of its own.
    bool Next(XPtr<XObj>& out) override
    {
        if (m_position >= m_items.size()) {
            out = nullptr;
            return false;
        }
        out = XPtr<XObj>(m_items[m_position++]);
        return true;
    }
    bool Reset() override
    {
        m_position = 0;
        return !m_items.empty();
    }
    int GetCount() override { return static_cast<int>(m_items.size()); }

private:
    std::deque<XObj*> m_items;
    size_t m_position = 0;
};

}  // namespace ywx
