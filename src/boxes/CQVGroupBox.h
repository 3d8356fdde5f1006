#pragma once

#include <memory>
#include <utility>

#include "core/XPtr.h"
#include "layout/IContour.h"
#include "scene/CQVConnector.h"
#include "scene/CQVElement.h"
#include "scene/ElementLists.h"

namespace ywx {

// A branch of the box tree: a box with the group boxes of its children. This form holds what
// the layout's branch measurements read; the box tree builds on it.
class XChPosition;

class CQVGroupBox : public CQVElement, public nsLayout::IContour {
public:
    explicit CQVGroupBox(CQVChart* chart);
    ~CQVGroupBox() override;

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

    // The model position the box shows; null for none.
    XChPosition* GetPosition() const { return m_position.Get(); }
    void SetPosition(XChPosition* position);

    // The connecting-line segments of the branch.
    CQVConnector& GetConnector() { return *m_connector; }
    const CQVConnector& GetConnector() const { return *m_connector; }

private:
    CDRect m_rect;
    bool m_collapsed = false;
    CQVGroupBoxList m_children;
    std::pair<int, int> m_cellExtent{0, 0};
    XPtr<XChPosition> m_position;
    std::unique_ptr<CQVConnector> m_connector;
};

}  // namespace ywx
