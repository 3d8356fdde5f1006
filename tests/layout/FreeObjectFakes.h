/*
 * Stands in for the chart, the model drawings and the elements built from them, so that
 * free-object code can run without real geometry. A test describes drawings with CFakeDrawing and
 * may hand them over as an iterator. While a CFakeFreeObjectFactory is alive it is the registered
 * factory, and each element it makes copies its anchor and shown state from the drawing. The
 * elements then work out their rectangles from stored values and an origin table, and record the
 * calls made on them for the test to read back.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../FakePicture.h"
#include "core/XIterator.h"
#include "entities/XChDrawing.h"
#include "layout/IFreeObjectFactory.h"
#include "scene/CQVChart.h"
#include "scene/CQVFreeObj.h"
#include "scene/CQVLineLabel.h"
#include "styles/CDrawingStyle.h"
#include "styles/IPUPicture.h"

namespace qvtest {

// A chart whose rebuild leaves the boxes where the test puts them: its layout does nothing.
class CUnlaidChart final : public ywx::CQVChart {
public:
    using CQVChart::CQVChart;
    void Layout(const ywx::CLayoutInfo& /*info*/) override {}
};

// A free object whose geometry is a stored rectangle relative to its anchor origin: Recalc puts
// it at the origin of its vertical anchor code unless placement is suppressed.
template <class Base>
class CFakeFree : public Base {
public:
    explicit CFakeFree(ywx::CQVChart* chart, const ywx::CDRect& stored = {}, bool boxBound = false)
        : Base(chart), m_stored(stored), m_rect(stored), m_boxBound(boxBound)
    {
    }

    // Zero means no override, so the real base class answers until a test sets m_kind.
    int GetKind() const override { return m_kind != 0 ? m_kind : Base::GetKind(); }
    ywx::XObj* GetData() const override { return m_drawing; }
    ywx::XChDrawing* GetDrawing() const override { return m_drawing; }
    bool FreeObjectIsKind512() const override { return m_boxBound; }
    ywx::XObj* GetAnchorObject() const override { return m_anchor; }
    bool IsAnchorBoxShown() const override { return m_shown; }
    bool IsInFreeFormBranch() const override { return m_freeForm; }
    int GetHorizontalAnchor() const override { return m_horizontal; }
    int GetVerticalAnchor() const override
    {
        // The drawing's own style wins when it can be read. With no drawing, or when the drawing
        // refuses the style, the answer falls back to m_vertical.
        if (m_verticalFromDrawing && m_drawing != nullptr) {
            ywx::CDrawingStyle style(ywx::CDrawingStyle::kMaskFlagsHigh);
            if (m_drawing->GetDrawingStyle(style)) {
                return style.flagsHigh;
            }
        }
        return m_vertical;
    }
    ywx::CDPoint GetAnchorOrigin() const override { return OriginFor(GetVerticalAnchor()); }
    bool GetAnchorOriginFor(int vertical, ywx::CDPoint& origin) const override
    {
        // Succeeds even for a code missing from m_origins, in which case the origin is a default
        // point.
        origin = OriginFor(vertical);
        return true;
    }
    // Shifts the current rectangle and leaves m_stored alone, so the next Recalc discards the
    // move. m_moved keeps the running total regardless: two calls with x = 1 leave m_moved.x at 2,
    // even after a Recalc.
    void OffsetBy(const ywx::CDPoint& delta) override
    {
        m_rect.Offset(delta.x, delta.y);
        m_moved.x += delta.x;
        m_moved.y += delta.y;
    }
    void Recalc() override
    {
        ++m_recalcs;
        // The this-> is required: the base depends on the template parameter, so the bare name
        // would not be looked up there.
        m_recalcPlaced.push_back(this->IsPlacementEnabled());
        // Starting over from the stored rectangle keeps repeated calls from adding up. With a
        // stored left of 1 and an origin x of 3, the left edge is 4 after every placed call, and 1
        // when placement is suppressed.
        m_rect = m_stored;
        if (this->IsPlacementEnabled()) {
            const ywx::CDPoint origin = GetAnchorOrigin();
            m_rect.Offset(origin.x, origin.y);
        }
    }
    void OnLayoutDone() override { ++m_done; }
    ywx::CDRect& GetRect(ywx::CDRect& rect) const override
    {
        rect = m_rect;
        return rect;
    }

    ywx::CDPoint OriginFor(int vertical) const
    {
        // Uses find because operator[] would insert missing codes and cannot be called in a const
        // method.
        const auto found = m_origins.find(vertical);
        return found != m_origins.end() ? found->second : ywx::CDPoint();
    }

    ywx::CDRect m_stored;
    // Equals m_stored until the first Recalc or OffsetBy, so the anchor origin is not in it yet
    // after construction.
    ywx::CDRect m_rect;
    bool m_boxBound;
    bool m_shown = true;
    bool m_freeForm = false;
    int m_kind = 0;
    int m_horizontal = 0;
    int m_vertical = 0;
    // The vertical code is read from the drawing's style, as the real objects do.
    bool m_verticalFromDrawing = false;
    // Origins keyed by vertical anchor code, filled in by the test.
    std::map<int, ywx::CDPoint> m_origins;
    // Plain pointers that this class never frees: the drawing and the anchor must outlive the
    // element's use of them.
    ywx::XChDrawing* m_drawing = nullptr;
    ywx::XObj* m_anchor = nullptr;
    ywx::CDPoint m_moved;
    int m_recalcs = 0;
    // Gets one entry per Recalc, telling whether placement was enabled at that call, so its size
    // matches m_recalcs.
    std::vector<bool> m_recalcPlaced;
    int m_done = 0;
};

using CFakeFreeObj = CFakeFree<ywx::CQVFreeObj>;
using CFakeLineLabelObj = CFakeFree<ywx::CQVLineLabel>;

// A model drawing of a kind, bound to a position or free, perhaps a legend or a picture.
class CFakeDrawing final : public ywx::CObj, public ywx::XChDrawing {
public:
    explicit CFakeDrawing(int32_t type, ywx::XObj* anchor = nullptr)
        : m_type(type), m_anchor(anchor)
    {
    }
    int32_t GetDrawingType() override { return m_type; }
    bool GetDrawingStyle(ywx::CDrawingStyle& style) override
    {
        // The anchor kind follows from m_anchor alone: a null anchor reports a free drawing,
        // anything else one bound to a position.
        style.anchorKind = m_anchor != nullptr ? ywx::CDrawingStyle::kAnchorPosition
                                               : ywx::CDrawingStyle::kAnchorNone;
        style.anchor = ywx::XPtr<ywx::XObj>(m_anchor);
        return true;
    }
    ywx::XChDrawingLegend* GetLegend() override
    {
        // Only ever tested against null.
        return m_legend ? reinterpret_cast<ywx::XChDrawingLegend*>(this) : nullptr;
    }
    bool GetPicture(ywx::XPtr<ywx::XObj>& out) override
    {
        // The output is overwritten even when there is no picture, and the result is then false.
        out = m_picture;
        return !out.IsNull();
    }

    int32_t m_type;
    // Also decides whether an element made by the factory counts as box bound.
    ywx::XObj* m_anchor;
    bool m_legend = false;
    // Copied into the element when it is made, so a later change here does not reach elements that
    // already exist.
    bool m_shown = true;
    ywx::XPtr<ywx::XObj> m_picture;
};

// Makes fake elements and notes what it was asked for: "legend B", "comment", "line",
// "box", "label" (B for a background element).
class CFakeFreeObjectFactory final : public ywx::IFreeObjectFactory {
public:
    // Registration lasts as long as the object, so it has to be alive while the code under test
    // makes elements. The destructor registers null whichever factory is current, so keep one
    // instance at a time.
    CFakeFreeObjectFactory() { ywx::RegisterFreeObjectFactory(this); }
    ~CFakeFreeObjectFactory() override { ywx::RegisterFreeObjectFactory(nullptr); }
    // A copy would not register itself, yet its destructor would still clear the registration of
    // the original.
    CFakeFreeObjectFactory(const CFakeFreeObjectFactory&) = delete;
    CFakeFreeObjectFactory& operator=(const CFakeFreeObjectFactory&) = delete;

    ywx::CQVFreeObj* MakeLegend(ywx::XChDrawing* drawing, ywx::CQVChart* chart,
                                bool background) override
    {
        return Made<CFakeFreeObj>("legend", drawing, chart, background);
    }
    ywx::CQVFreeObj* MakeComment(ywx::XChDrawing* drawing, ywx::CQVChart* chart) override
    {
        return Made<CFakeFreeObj>("comment", drawing, chart, false);
    }
    ywx::CQVFreeObj* MakeFreeLine(ywx::XChDrawing* drawing, ywx::CQVChart* chart,
                                  bool background) override
    {
        return Made<CFakeFreeObj>("line", drawing, chart, background);
    }
    ywx::CQVFreeObj* MakeFreeBox(ywx::XChDrawing* drawing, ywx::CQVChart* chart,
                                 bool background) override
    {
        return Made<CFakeFreeObj>("box", drawing, chart, background);
    }
    ywx::CQVLineLabel* MakeLineLabel(ywx::XChDrawing* drawing, ywx::CQVChart* chart) override
    {
        return Made<CFakeLineLabelObj>("label", drawing, chart, false);
    }

    // Grows in call order and is not cleared here, so a test that makes several passes sees the
    // entries of all of them.
    std::vector<std::string> m_made;

private:
    // Shared by all the Make methods: logs the request, then builds the element type the caller
    // names. The factory keeps no pointer to the result.
    template <class T>
    T* Made(const char* what, ywx::XChDrawing* drawing, ywx::CQVChart* chart, bool background)
    {
        m_made.push_back(std::string(what) + (background ? " B" : ""));
        // Gives null for a drawing that is not a CFakeDrawing. The element then keeps its
        // defaults: not box bound, no anchor, shown.
        auto* fake = dynamic_cast<CFakeDrawing*>(drawing);
        auto* made = new T(chart);
        made->m_drawing = drawing;
        if (fake != nullptr) {
            made->m_boxBound = fake->m_anchor != nullptr;
            made->m_anchor = fake->m_anchor;
            made->m_shown = fake->m_shown;
        }
        return made;
    }
};

// A list iterator over drawings.
inline ywx::XPtr<ywx::XIterator> DrawingList(const std::vector<ywx::XPtr<CFakeDrawing>>& items)
{
    ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
    for (const auto& item : items) {
        list->Add(static_cast<ywx::XChDrawing*>(item.Get()));
    }
    list->Reset();
    return ywx::XPtr<ywx::XIterator>::Cast(list.Root());
}

}  // namespace qvtest
