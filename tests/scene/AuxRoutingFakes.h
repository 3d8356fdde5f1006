#pragma once

// A chart of boxes placed by hand with auxiliary lines between them, for the routing, overlap
// and hit tests (and their benchmarks): a root position with a flat row of child positions,
// one record per position, lines joining records.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "../model/HeldSubChart.h"
#include "boxes/CQVBox.h"
#include "core/XIterator.h"
#include "entities/XChAuxLine.h"
#include "model/CRecord.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/AuxLineRouting.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChart.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CLineStyle.h"

namespace auxtest {

using namespace ywx;

template <class T>
XPtr<XIterator> ListOf(const std::vector<XPtr<T>>& items)
{
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (const auto& item : items) {
        list->Add(static_cast<XObj*>(item.Get()));
    }
    list->Reset();
    return XPtr<XIterator>::Cast(list.Root());
}

class CRoutePosition final : public CObj, public XChPosition {
public:
    CRoutePosition(CDataUnknown* subChart, CRoutePosition* parent)
        : m_subChart(subChart), m_parent(parent)
    {
    }
    int32_t GetKind() override { return 2; }
    int32_t GetKindCode() override { return 2; }
    int32_t GetLinkKind() override { return 2; }
    XChPosition* GetParentPosition() override { return m_parent; }
    uint32_t GetState(bool /*effective*/) override { return m_state; }
    void GetChildren(XPtr<XIterator>& out) override { out = ListOf(m_children); }
    CDataUnknown* GetSubChartObject() override { return m_subChart; }
    int32_t GetId() override { return m_id; }
    bool GetLinkedPosition(int32_t /*flag*/, XPtr<XObj>& out) override
    {
        out = XPtr<XObj>(static_cast<XChPosition*>(m_linked));
        return m_linked != nullptr;
    }
    CRoutePosition* Add()
    {
        m_children.emplace_back(new CRoutePosition(m_subChart, this));
        return m_children.back().Get();
    }

    CDataUnknown* m_subChart;
    CRoutePosition* m_parent;
    uint32_t m_state = 0;
    int32_t m_id = -1;
    CRoutePosition* m_linked = nullptr;
    std::vector<XPtr<CRoutePosition>> m_children;
};

class CRouteLine : public CObj, public XChAuxLine {
public:
    bool GetAuxLineStyle(CAuxLineStyle& style) override
    {
        style.edgeOne = m_edgeOne;
        style.positionOne = m_one;
        style.edgeTwo = m_edgeTwo;
        style.positionTwo = m_two;
        style.auxMode = m_mode;
        style.auxDisplacement.SetDoubleArray(static_cast<int32_t>(m_offsets.size()),
                                             m_offsets.data());
        return true;
    }
    bool GetLineStyle(CLineStyle& style) override
    {
        style.style = kPenSolid;
        style.width = m_width;
        style.color = m_colour;
        return true;
    }

    XPtr<XObj> m_one;
    XPtr<XObj> m_two;
    uint8_t m_edgeOne = kAuxSideRight;
    uint8_t m_edgeTwo = kAuxSideLeft;
    int32_t m_mode = 0;
    std::vector<double> m_offsets;
    double m_width = 1.0 / 72;
    uint32_t m_colour = 0xFF0000;
};

class CRouteModel final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    bool GetAuxLines(XPtr<XIterator>& out) override
    {
        out = ListOf(m_lines);
        return true;
    }
    XPtr<CRoutePosition> m_root;
    std::vector<XPtr<CRouteLine>> m_lines;
};

// A chart whose layout puts the boxes where the test placed them, then routes the lines; it
// counts as live so that hit tests answer.
class CRouteChart final : public CQVChart {
public:
    using CQVChart::CQVChart;
    void Layout(const CLayoutInfo& /*info*/) override
    {
        if (m_place) {
            m_place();
        }
        RouteAuxLines();
    }
    bool IsReadyToDraw() const override { return m_live; }
    CDRect GetContentBounds(bool /*withFreeObjects*/, bool /*includeFreeForm*/,
                            CDRect* withoutComments) const override
    {
        if (withoutComments != nullptr) {
            *withoutComments = m_bounds;
        }
        return m_bounds;
    }

    std::function<void()> m_place;
    CDRect m_bounds;
    bool m_live = true;
};

inline XPtr<CRecord> MakeRouteRecord(int32_t id, XChPosition* position)
{
    XPtr<CDataUnknown> made;
    CRecord::Creator(nullptr, id, made);
    XPtr<CRecord> record(dynamic_cast<CRecord*>(made.Get()));
    record->BindPosition(position);
    return record;
}

// count boxes under a root; box i is the i-th child. Place them with Place, add lines with
// AddLine, then Rebuild.
struct SRouteScene {
    explicit SRouteScene(int count)
    {
        model->m_root = XPtr<CRoutePosition>(new CRoutePosition(subChart.Get(), nullptr));
        for (int i = 0; i < count; ++i) {
            positions.push_back(model->m_root->Add());
            records.push_back(MakeRouteRecord(100 + i, positions.back()));
        }
        rects.resize(static_cast<size_t>(count));
        chart.m_place = [this] { ApplyRects(); };
    }
    void Place(int i, const CDRect& rect) { rects[static_cast<size_t>(i)] = rect; }
    CRouteLine* AddLine(int from, int to, uint8_t edgeOne, uint8_t edgeTwo, int32_t mode = 0)
    {
        XPtr<CRouteLine> line(new CRouteLine);
        line->m_one = XPtr<XObj>(static_cast<XObj*>(records[static_cast<size_t>(from)].Get()));
        line->m_two = XPtr<XObj>(static_cast<XObj*>(records[static_cast<size_t>(to)].Get()));
        line->m_edgeOne = edgeOne;
        line->m_edgeTwo = edgeTwo;
        line->m_mode = mode;
        model->m_lines.push_back(line);
        return line.Get();
    }
    void ApplyRects()
    {
        // The root stays far away from the boxes under test.
        if (CQVBox* root = BoxOf(model->m_root.Get())) {
            root->SetRect(-100, -100, -99, -99);
        }
        chart.m_bounds = CDRect();
        for (size_t i = 0; i < rects.size(); ++i) {
            chart.m_bounds = i == 0 ? rects[i]
                                    : CDRect(std::min(chart.m_bounds.left, rects[i].left),
                                             std::min(chart.m_bounds.top, rects[i].top),
                                             std::max(chart.m_bounds.right, rects[i].right),
                                             std::max(chart.m_bounds.bottom, rects[i].bottom));
            if (CQVBox* box = BoxOf(positions[i])) {
                box->SetRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
            }
        }
    }
    // Builds the scene, places the boxes and routes the lines.
    void Rebuild()
    {
        chart.Rebuild();
        chart.RebuildIndex();
    }
    CQVBox* BoxOf(XObj* position) const
    {
        return dynamic_cast<CQVBox*>(chart.FindBoxByPosition(position, kWalkInner));
    }
    CQVBox* Box(int i) const { return BoxOf(positions[static_cast<size_t>(i)]); }
    CQVAuxLine* Line(int i)
    {
        auto it = chart.GetAuxLines().begin();
        std::advance(it, i);
        return *it;
    }

    XPtr<CDataUnknown> subChart{new qvtest::CPlainSubChart(nullptr, 1, kTypeSubChart)};
    XPtr<CRouteModel> model{new CRouteModel};
    std::vector<CRoutePosition*> positions;
    std::vector<XPtr<CRecord>> records;
    std::vector<CDRect> rects;
    CRouteChart chart{model.Get()};
};

// A line element that carries a label of a given rectangle.
class CLabelElement final : public CQVElement {
public:
    explicit CLabelElement(const CDRect& rect, int kind = ekNone)
        : CQVElement(nullptr), m_rect(rect), m_kind(kind)
    {
    }
    int GetKind() const override { return m_kind; }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = m_rect;
        return rect;
    }
    CDRect m_rect;
    int m_kind;
};

class CLabelledLine final : public CQVAuxLine {
public:
    CLabelledLine(XChAuxLine* model, CQVChart* chart, const CDRect& label, int kind = ekNone)
        : CQVAuxLine(model, chart), m_label(label, kind)
    {
    }
    CQVElement* GetLabel() const override { return const_cast<CLabelElement*>(&m_label); }
    CLabelElement m_label;
};

}  // namespace auxtest
