#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/XPtr.h"
#include "model/CPosition.h"
#include "storage/xml/CBox.h"
#include "storage/xml/CBrn.h"
#include "storage/xml/CLbl.h"
#include "storage/xml/CPrs.h"
#include "storage/xml/CSpc.h"
#include "storage/xml/CSub.h"
#include "storage/xml/CXml.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QV4 {

// A list that grows at both ends: the front part is kept reversed, so both ends add in constant
// time. A deque would do, but it allocates a fixed block even while empty, and most records of a
// chart have no children.
template <class T>
class CFrontBackList {
public:
    template <class List, class Value>
    class CIterator {
    public:
        CIterator(List* list, size_t index) : m_list(list), m_index(index) {}
        Value& operator*() const { return (*m_list)[m_index]; }
        Value* operator->() const { return &(*m_list)[m_index]; }
        CIterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const CIterator& other) const { return m_index == other.m_index; }
        bool operator!=(const CIterator& other) const { return m_index != other.m_index; }

    private:
        List* m_list;
        size_t m_index;
    };
    using iterator = CIterator<CFrontBackList, T>;
    using const_iterator = CIterator<const CFrontBackList, const T>;

    bool empty() const { return m_front.empty() && m_back.empty(); }
    size_t size() const { return m_front.size() + m_back.size(); }
    T& operator[](size_t index)
    {
        return index < m_front.size() ? m_front[m_front.size() - 1 - index]
                                      : m_back[index - m_front.size()];
    }
    const T& operator[](size_t index) const
    {
        return index < m_front.size() ? m_front[m_front.size() - 1 - index]
                                      : m_back[index - m_front.size()];
    }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    void push_front(T value) { m_front.push_back(std::move(value)); }
    void push_back(T value) { m_back.push_back(std::move(value)); }
    void clear()
    {
        m_front.clear();
        m_back.clear();
    }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    std::vector<T> m_front;
    std::vector<T> m_back;
};

// A box or group of the hierarchy section: what its element says, the styles it names, its
// children as they are built, and the position made for it. It is also the position layout
// the box gets, so that it can be applied as one property.
class CPos final : public CXml, public ywx::CPropT<ywx::CPosLayout, ywx::kPropPositionLayout> {
public:
    enum EKind : int32_t { kKindCoBox = 1, kKindBox = 4, kKindGroup = 6 };

    explicit CPos(Node node) : CXml(node) {}
    // Takes the children apart without recursion: a chain is as deep as the file makes it.
    ~CPos() override;

    QString parentId;
    QString typeWord = QStringLiteral("box");
    int32_t kind = kKindBox;
    bool startsSubChart = false;
    bool selected = false;
    ywx::XPtr<CLbl> layout;
    ywx::XPtr<CPrs> person;
    ywx::XPtr<CBox> box;
    ywx::XPtr<CSub> chart;
    ywx::XPtr<CSpc> space;
    ywx::XPtr<CBrn> branch;
    // Empty until the build pass makes it; the root's is the main sub-chart's root.
    ywx::XPtr<ywx::CPosition> model;
    // Co-boxes and assistants groups go to the front, everything else to the back.
    CFrontBackList<ywx::XPtr<CPos>> children;
};

}  // namespace QV4
