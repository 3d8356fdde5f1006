#pragma once

#include <utility>

#include "scene/CQVElement.h"
#include "scene/ElementLists.h"

namespace ywx {

// A branch of the box tree: a box with the group boxes of its children. This form holds what
// the layout's branch measurements read; the box tree builds on it.
class CQVGroupBox : public CQVElement {
public:
    explicit CQVGroupBox(CQVChart* chart) : CQVElement(chart) {}

    int GetKind() const override { return ekGroupBox; }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = m_rect;
        return rect;
    }
    void SetRect(const CDRect& rect) { m_rect = rect; }

    bool IsCollapsed() const { return m_collapsed; }
    void SetCollapsed(bool on) { m_collapsed = on; }

    // The child group boxes in order; not owned here.
    const CQVGroupBoxList& GetChildGroups() const { return m_children; }
    void AddChildGroup(CQVGroupBox* child) { m_children.AddTail(child); }

    // The branch's extent in box cells (columns, rows) that the layout stored.
    std::pair<int, int> GetCellExtent() const { return m_cellExtent; }
    void SetCellExtent(std::pair<int, int> extent) { m_cellExtent = extent; }

private:
    CDRect m_rect;
    bool m_collapsed = false;
    CQVGroupBoxList m_children;
    std::pair<int, int> m_cellExtent{0, 0};
};

}  // namespace ywx
