#pragma once

#include <cstdint>
#include <memory>

#include "boxes/content/ContentPool.h"
#include "core/XPtr.h"
#include "scene/CQVElement.h"
#include "scene/ElementLists.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"

namespace ywxl6 {
class ILSItem;
}

namespace ywx {

class IContentArranger;
class IContentBox;
class IElementLayoutContext;

// One element of a box's content, made by the box's arranger from an item of the box content
// layout and placed in a cell of its grid. Holds one reference to the item.
class CQVBoxElement : public CQVElement {
public:
    QV_CONTENT_POOLED

    CQVBoxElement(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger);
    ~CQVBoxElement() override;

    CDRect& GetRect(CDRect& rect) const override
    {
        rect = CDRect();
        return rect;
    }

    virtual XObj* GetExtension() const { return nullptr; }
    virtual int GetProfileId() const { return -1; }
    virtual CDPoint& GetSize(CDPoint& out) const
    {
        out = CDPoint();
        return out;
    }
    virtual bool GetMarkFlag() const { return false; }
    virtual void SetMarkFlag(bool /*on*/) {}
    virtual bool IsMeasured() const { return false; }
    // The outer size for an available width; wraps tells whether the text took several lines.
    virtual CDPoint& Measure(CDPoint& out, bool& wraps, double width,
                             IElementLayoutContext* context);
    virtual void Place(const CDRect& /*rect*/) {}
    virtual void SetHeight(double /*height*/) {}
    ywxl6::ILSItem* GetItem() const { return m_item.Get(); }
    virtual XObj* GetStyleItem() const { return nullptr; }

    bool IsInFooterBand() const { return column == -1 || column == -2; }
    bool IsInHeaderBand() const { return column == -3 || column == -4; }
    bool IsInBand() const { return IsInHeaderBand() || IsInFooterBand(); }

    IContentBox* GetBox() const { return m_box; }
    IContentArranger* GetArranger() const { return m_arranger; }

    // Filled by the arranger after construction. A chart holds millions of elements: the
    // grid's counts are at most a few hundred and the flags are bits, so an element stays
    // small enough for its text measure place (see CQVLabel) at no cost.
    // The flags first: they fill the byte the element's own flags leave.
    bool spansCells : 1 = false;
    bool ownBackground : 1 = false;
    bool lastInCell : 1 = false;
    bool firstInCell : 1 = false;
    bool reachBoxEdge : 1 = true;
    int16_t row = 0;
    int16_t column = 0;

    // The width of the cell border line on a side of the element (0: none), set by the arranger.
    enum ELineSide : int { kLineLeft, kLineTop, kLineRight, kLineBottom, kLineSides };
    float GetLineWidth(ELineSide side) const { return m_rare ? m_rare->lineWidths[side] : 0.0f; }
    void SetLineWidth(ELineSide side, float width);
    void ClearLineWidths();

protected:
    // What few elements of a chart hold: cell border lines, a caption, a shadow's outsets, a
    // text origin apart from the element's origin, a search's found range. A chart holds
    // millions of elements, so these live apart and an element without them holds only the
    // empty pointer.
    struct SRareState {
        CDRect shadowOutset;
        CDPoint captionSize;
        CDPoint textOrigin;
        int foundStart = -1;
        int foundLength = 0;
        float lineWidths[kLineSides] = {0, 0, 0, 0};
        bool ownTextOrigin = false;
    };
    const SRareState* GetRareState() const { return m_rare.get(); }
    SRareState& TakeRareState();

    // Labels answer for the box's chart.
    CQVChart* GetBoxChart() const override { return nullptr; }

    // m_box (see CQVElement) is the box.
    IContentArranger* m_arranger;
    XPtr<ywxl6::ILSItem> m_item;
    std::unique_ptr<SRareState> m_rare;
};

using CQVBoxElementList = CQVPtrList<CQVBoxElement>;

// Deletes every element of the list from head to tail, then empties it.
void DeleteElements(CQVBoxElementList& list);

}  // namespace ywx
