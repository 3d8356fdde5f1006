/*
 * Builds a small chart model in memory, with positions and drawings a test can alter, and a chart
 * over it whose boxes stand at known places. The model hands its drawings to the chart through
 * iterators, in one list for the page and one for those bound to positions. Sizes and bounds
 * written to a drawing change its rectangle, so the next style read returns them, and each write
 * is also logged. SFreeChart ties model, positions and chart together.
 */
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "boxes/CQVBox.h"
#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "styles/CDrawingStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/Win32Values.h"
#include "util/CDRect.h"

namespace freetest {

using namespace ywx;

inline CTextStyle DefaultTextStyle()
{
    CTextStyle style(CTextStyle::kAllFieldsMask);
    style.SetFaceName(u"Arial");
    style.logFont.lfHeight = -13;
    style.logFont.lfWeight = kFontWeightNormal;
    style.align = kTextAlignLeft;
    return style;
}

// A model drawing whose style, text and rectangle a test sets; it notes the sizes and
// rectangles written to it and whether recording was suspended meanwhile.
template <class Base>
class CFreeDrawingOf : public Base {
public:
    using Base::Base;

    int32_t GetDrawingType() override { return m_type; }
    // Copies the fields below whatever the caller asked for and leaves the rest of the style
    // alone. The rectangle comes from m_rect, so it reflects earlier SetSize and SetBounds calls.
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
        style.flag10 = m_hidden;
        style.flag11 = m_noWrap;
        return true;
    }
    // Keeps the left top corner: a rectangle (2, 1, 4, 2) given the size (3, 5) becomes (2, 1, 5,
    // 6). SetBounds logs to its own list, but both add to m_writesRecorded, which therefore
    // follows the order of all writes.
    void SetSize(const CDPoint& size) override
    {
        m_sizes.push_back(size);
        m_writesRecorded.push_back(IsRecorded());
        m_rect.right = m_rect.left + size.x;
        m_rect.bottom = m_rect.top + size.y;
    }
    void SetBounds(const CDRect& bounds) override
    {
        m_bounds.push_back(bounds);
        m_writesRecorded.push_back(IsRecorded());
        m_rect = bounds;
    }
    bool GetTextStyle(CTextStyle& style) override
    {
        style = m_textStyle;
        return true;
    }
    bool GetTextShadowStyle(CShadowStyle& style) override
    {
        // An empty mask together with false tells the caller that no shadow field is set.
        style.mask = 0;
        return false;
    }
    bool GetRichText(XVariant& out, int32_t /*option*/) override
    {
        // Runs before the text is copied, so a callback that changes m_text affects this very
        // read. GetPlainText does not call it.
        if (m_onRead) {
            m_onRead();
        }
        out.SetString(m_text);
        return true;
    }
    bool GetPlainText(XVariant& out, int32_t /*option*/) override
    {
        out.SetString(m_text);
        return true;
    }

    // Binds the drawing to the box of a position.
    void BindTo(XObj* position)
    {
        m_anchorKind = CDrawingStyle::kAnchorPosition;
        m_anchor = position;
    }

    int32_t m_type = kDrawingShape;
    CDRect m_rect;
    int32_t m_horizontal = 0;
    int32_t m_vertical = 0;
    int32_t m_anchorKind = CDrawingStyle::kAnchorNone;
    // Not owned: the bound object must outlive the drawing's use of it.
    XObj* m_anchor = nullptr;
    uint8_t m_hidden = 0;
    uint8_t m_noWrap = 0;
    QString m_text;
    CTextStyle m_textStyle = DefaultTextStyle();
    std::function<void()> m_onRead;
    std::vector<CDPoint> m_sizes;
    std::vector<CDRect> m_bounds;
    // Per write: whether the data factory would have recorded it.
    std::vector<bool> m_writesRecorded;

private:
    bool IsRecorded()
    {
        // The cast goes across from the drawing interface to the data object. A Base that is not a
        // CDataUnknown, or has no factory, gives null here, and its writes count as not recorded.
        auto* data = dynamic_cast<CDataUnknown*>(static_cast<XChDrawing*>(this));
        CDataFactory* factory = data != nullptr ? data->GetDataFactory() : nullptr;
        return factory != nullptr && !factory->IsRecordingSuspended();
    }
};

// Joins the object base and the drawing interface into the single base class the template takes.
class CPlainDrawingBase : public CObj, public XChDrawing {};
using CFreeDrawing = CFreeDrawingOf<CPlainDrawingBase>;

// The drawing starts unbound and in no list. BindTo sets only its anchor; the test must also put
// it into m_free or m_anchored for the model to report it.
inline XPtr<CFreeDrawing> MakeDrawing(int32_t type, const CDRect& rect)
{
    XPtr<CFreeDrawing> drawing(new CFreeDrawing);
    drawing->m_type = type;
    drawing->m_rect = rect;
    return drawing;
}

// A position with children and a state word.
class CFreePosition final : public CObj, public XChPosition {
public:
    explicit CFreePosition(CFreePosition* parent = nullptr) : m_parent(parent) {}
    int32_t GetKind() override { return 2; }
    int32_t GetKindCode() override { return 2; }
    int32_t GetLinkKind() override { return 2; }
    XChPosition* GetParentPosition() override { return m_parent; }
    uint32_t GetState(bool /*effective*/) override { return m_state; }
    // Fills a new list on each call, so children added later do not show up in an iterator already
    // handed out.
    void GetChildren(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const auto& child : m_children) {
            list->Add(static_cast<XChPosition*>(child.Get()));
        }
        list->Reset();
        out = XPtr<XIterator>::Cast(list.Root());
    }
    // The parent owns the child, and the child points back without owning. The returned pointer
    // survives growth of the vector, which moves only the smart pointers.
    CFreePosition* Add()
    {
        m_children.emplace_back(new CFreePosition(this));
        return m_children.back().Get();
    }

    CFreePosition* m_parent;
    uint32_t m_state = 0;
    std::vector<XPtr<CFreePosition>> m_children;
};

class CFreeModel final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    // Succeeds even without drawings and then gives an empty list.
    bool GetFreeDrawings(XPtr<XIterator>& out) override
    {
        out = List(m_free);
        return true;
    }
    bool GetAnchoredDrawings(XPtr<XIterator>& out) override
    {
        out = List(m_anchored);
        return true;
    }

    XPtr<CFreePosition> m_root{new CFreePosition};
    // The page's drawings and those bound to positions.
    std::vector<XPtr<CFreeDrawing>> m_free;
    std::vector<XPtr<CFreeDrawing>> m_anchored;

private:
    static XPtr<XIterator> List(const std::vector<XPtr<CFreeDrawing>>& items)
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const auto& item : items) {
            list->Add(static_cast<XChDrawing*>(item.Get()));
        }
        list->Reset();
        return XPtr<XIterator>::Cast(list.Root());
    }
};

// A chart whose layout leaves the boxes where a test puts them.
class CHandPlacedChart final : public CQVChart {
public:
    using CQVChart::CQVChart;
    void Layout(const CLayoutInfo& /*info*/) override {}
};

// A 10 by 7.5 inch page with a root box at (2, 1, 4, 2), a child box a at (5, 3, 6, 4) and a
// child b of a at (7, 5, 8, 6).
struct SFreeChart {
    SFreeChart()
    {
        // The positions must exist before Rebuild, which makes their boxes, and the boxes before
        // SetRect, since the result of Box is used unchecked.
        a = model->m_root->Add();
        b = a->Add();
        chart.Rebuild();
        Box(model->m_root.Get())->SetRect(2, 1, 4, 2);
        Box(a)->SetRect(5, 3, 6, 4);
        Box(b)->SetRect(7, 5, 8, 6);
        chart.SetContentSize({10, 7.5});
    }
    CQVBox* Box(XObj* position)
    {
        // Null when no box is found or the element found is not a CQVBox.
        return dynamic_cast<CQVBox*>(chart.FindBoxByPosition(position, 7));
    }

    // Declared before chart, which is built from it; members are destroyed in reverse, so the
    // chart goes first.
    XPtr<CFreeModel> model{new CFreeModel};
    CFreePosition* a;
    CFreePosition* b;
    CHandPlacedChart chart{model.Get()};
};

}  // namespace freetest
