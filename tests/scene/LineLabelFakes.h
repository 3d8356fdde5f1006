#pragma once

// Drawings, positions and connectors for the tests of line labels and free lines: a chart of a
// root with children whose boxes the test places by hand, connecting-line segments made on the
// root's connector for the children's connectors, and drawings that answer the styles a test
// gives them.

#include <map>
#include <vector>

#include "../ListIterators.h"
#include "../layout/FreeObjectFakes.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "core/XVariant.h"
#include "entities/XChConnector.h"
#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVConnector.h"
#include "scene/CQVConnectorSegment.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"

namespace labeltest {

using namespace ywx;

// A drawing of a kind with its rectangle, anchor codes, binding, text, line look and bound
// drawings.
class CLabelDrawing final : public CObj, public XChDrawing {
public:
    explicit CLabelDrawing(int32_t type, XObj* anchor = nullptr,
                           int32_t anchorKind = CDrawingStyle::kAnchorNone)
        : m_type(type), m_anchor(anchor), m_anchorKind(anchorKind)
    {
    }

    int32_t GetDrawingType() override { return m_type; }
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        style.drawingKind = m_type;
        style.flagsLow = m_horizontal;
        style.flagsHigh = m_vertical;
        style.anchorKind = m_anchorKind;
        style.anchor = XPtr<XObj>(m_anchor);
        style.left = m_rect.left;
        style.top = m_rect.top;
        style.right = m_rect.right;
        style.bottom = m_rect.bottom;
        return true;
    }
    bool GetRichText(XVariant& out, int32_t /*option*/) override
    {
        out = XVariant::InitString(m_text);
        return true;
    }
    bool GetLineStyle(CLineStyle& style) override
    {
        if (m_type != kDrawingLine) {
            style.mask = 0;
            return false;
        }
        const uint32_t wanted = style.mask;
        style.CopyFrom(m_line);
        style.mask = wanted & m_line.mask;
        return true;
    }
    bool GetLineShadowStyle(CShadowStyle& style) override
    {
        const uint32_t wanted = style.mask;
        style.CopyFrom(m_shadow);
        style.mask = wanted & m_shadow.mask;
        return m_shadow.mask != 0;
    }
    bool GetBoundDrawings(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChDrawing>(m_bound);
        return true;
    }
    void SetBounds(const CDRect& bounds) override
    {
        ++m_writes;
        m_rect = bounds;
    }
    void SetSize(const CDPoint& size) override
    {
        ++m_writes;
        m_rect.right = m_rect.left + size.x;
        m_rect.bottom = m_rect.top + size.y;
    }

    // A label drawing bound to this one.
    CLabelDrawing* AddLabel(const QString& text = {})
    {
        m_bound.emplace_back(
            new CLabelDrawing(kDrawingLineLabel, this, CDrawingStyle::kAnchorClass4096));
        m_bound.back()->m_text = text;
        return m_bound.back().Get();
    }

    int32_t m_type;
    XObj* m_anchor;
    int32_t m_anchorKind;
    int m_horizontal = 0;
    int m_vertical = 0;
    CDRect m_rect;
    QString m_text;
    CLineStyle m_line{CLineStyle::kAllFieldsMask};
    CShadowStyle m_shadow{0};
    std::vector<XPtr<CLabelDrawing>> m_bound;
    int m_writes = 0;
};

class CLabelPosition;

// A connecting line of a position: its id, its owner and whether it is hidden.
class CLabelConnector final : public CObj, public XChConnector {
public:
    CLabelConnector(int32_t id, CLabelPosition* owner) : m_id(id), m_owner(owner) {}
    int32_t GetId() override { return m_id; }
    bool GetPosition(XPtr<XChPosition>& out) override;
    int32_t GetModeBit() override { return m_hidden ? 1 : 0; }

    int32_t m_id;
    CLabelPosition* m_owner;
    bool m_hidden = false;
};

// A position with children, an id and the connecting lines a test gives it.
class CLabelPosition final : public CObj, public XChPosition {
public:
    explicit CLabelPosition(CLabelPosition* parent = nullptr, int32_t id = 0)
        : m_parent(parent), m_id(id)
    {
    }
    int32_t GetId() override { return m_id; }
    int32_t GetKind() override { return 2; }
    int32_t GetKindCode() override { return 2; }
    int32_t GetLinkKind() override { return 2; }
    XChPosition* GetParentPosition() override { return m_parent; }
    uint32_t GetState(bool /*effective*/) override { return 0; }
    void GetChildren(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChPosition>(m_children);
    }
    bool FindConnector(int32_t id, XPtr<XChConnector>* out) override
    {
        const auto it = m_connectors.find(id);
        if (it == m_connectors.end()) {
            if (out != nullptr) {
                out->ResetObjectPtr();
            }
            return false;
        }
        if (out != nullptr) {
            *out = XPtr<XChConnector>(it->second.Get());
        }
        return true;
    }
    bool GetLinkedPosition(int32_t /*flag*/, XPtr<XObj>& out) override
    {
        out = XPtr<XObj>(static_cast<XChPosition*>(m_linked));
        return m_linked != nullptr;
    }

    CLabelPosition* Add(int32_t id = 0)
    {
        m_children.emplace_back(new CLabelPosition(this, id));
        return m_children.back().Get();
    }
    CLabelConnector* Connector(int32_t id)
    {
        auto& held = m_connectors[id];
        if (held.IsNull()) {
            held = XPtr<CLabelConnector>(new CLabelConnector(id, this));
        }
        return held.Get();
    }

    CLabelPosition* m_parent;
    int32_t m_id;
    CLabelPosition* m_linked = nullptr;
    std::vector<XPtr<CLabelPosition>> m_children;
    std::map<int32_t, XPtr<CLabelConnector>> m_connectors;
};

inline bool CLabelConnector::GetPosition(XPtr<XChPosition>& out)
{
    out = XPtr<XChPosition>(m_owner);
    return m_owner != nullptr;
}

class CLabelModel final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    XPtr<CLabelPosition> m_root{new CLabelPosition};
};

// A chart of a root and the given number of children, the boxes placed by hand: the root at
// (0, 0, 1, 1), child i at (2i, 2, 2i + 1, 3).
struct SLabelChart {
    explicit SLabelChart(int children = 2)
    {
        for (int i = 0; i < children; ++i) {
            kids.push_back(model->m_root->Add(100 + i));
        }
        chart.Rebuild();
        Box(model->m_root.Get())->SetRect(0, 0, 1, 1);
        for (int i = 0; i < children; ++i) {
            Box(kids[static_cast<size_t>(i)])->SetRect(2.0 * i, 2, 2.0 * i + 1, 3);
        }
    }
    CQVBox* Box(XObj* position)
    {
        return dynamic_cast<CQVBox*>(
            chart.FindBoxByPosition(position, kWalkHidden | kWalkCollapsed | kWalkInner));
    }
    // A segment on the root's connector for the child's connector of the id.
    CQVConnectorSegment* Segment(CLabelPosition* child, int32_t id, const CDPoint& a,
                                 const CDPoint& b)
    {
        child->Connector(id);
        CQVGroupBox* root = Box(model->m_root.Get());
        auto* segment =
            dynamic_cast<CQVConnectorSegment*>(root->GetConnector().CreateSegment(Box(child), id));
        segment->SetPoints(a.x, a.y, b.x, b.y);
        return segment;
    }
    // A label drawing bound to the position.
    CLabelDrawing* LabelFor(XObj* position, const QString& text = {})
    {
        drawings.emplace_back(
            new CLabelDrawing(kDrawingLineLabel, position, CDrawingStyle::kAnchorPosition));
        drawings.back()->m_text = text;
        return drawings.back().Get();
    }

    XPtr<CLabelModel> model{new CLabelModel};
    std::vector<CLabelPosition*> kids;
    std::vector<XPtr<CLabelDrawing>> drawings;
    qvtest::CUnlaidChart chart{model.Get()};
};

}  // namespace labeltest
