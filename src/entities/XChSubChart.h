#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XPtr.h"
#include "model/XChart.h"
#include "styles/StyleValues.h"

namespace ywx {

class CBoxStyle;
class CShadowStyle;
class CSubChartStyle;
class XChHierarchy;
class XChPosition;
class XChScenario;
class XChSubTitle;

// A sub-chart (type -41): a named page of a chart that shows the branch below its anchor
// position, with seven sub-titles, its own root position and its box look. The id, the
// storage key (high half kStorageKeyType, low half the storage number) and the name are the
// data object's (AsDataObject(): GetId, GetStorageKey, HasName, GetDisplayName).
//
// Out arguments receive a counted reference or are cleared; "found" answers are booleans.
// The bodies here are the answers of objects that are no full sub-chart: nothing.
class XChSubChart : public virtual XObj {
public:
    // High half of a sub-chart's storage key.
    static constexpr int32_t kStorageKeyType = -48;
    // Number of sub-titles every sub-chart carries: 0 title, 1-3 headers, 4-6 footers.
    static constexpr int32_t kSubTitleCount = 7;

    // The sub-titles (type -40) in title-id order; an empty iterator when there are none.
    virtual bool GetSubTitles(XPtr<XIterator>& out);
    virtual bool FindSubTitle(int32_t titleId, XPtr<XChSubTitle>& out);

    // Looks: box style (kind 0), box shadow (kind 1) and page settings (kind 7). The fields
    // named by the record's mask (0 for all) are filled; false with the mask cleared.
    virtual bool GetBoxStyle(CBoxStyle& style);
    virtual bool GetBoxShadowStyle(CShadowStyle& style);
    virtual bool GetSubChartStyle(CSubChartStyle& style);

    // Owners: the chart, its hierarchy and that hierarchy's scenario.
    virtual bool GetChart(XPtr<XChart>* out);
    virtual bool GetHierarchy(XPtr<XChHierarchy>& out);
    virtual bool GetScenario(XPtr<XChScenario>& out);

    // The sub-chart the anchor lies in (true when there is one); `second` is always cleared.
    virtual bool GetParentSubChart(XPtr<XChSubChart>& parent, XPtr<XObj>* second = nullptr);
    // The parent sub-chart, and for an anchor of link kind 1 the link target of the entry that
    // continues the anchor's owner; true only when that target was found.
    virtual bool GetParentAndLinkTarget(XPtr<XChSubChart>& parent, XPtr<XObj>& target);
    // The position the sub-chart links from: the anchor, or for link kind 1 the entry that
    // continues the anchor's owner; false when unlinked.
    virtual bool GetLinkPosition(XPtr<XChPosition>& out);
    virtual bool GetAnchorPosition(XPtr<XChPosition>& out);
    // The sub-charts whose parent is this one, in the order of the chart's first (stored) or
    // second (shown) list; false when the chart does not list this one there.
    virtual bool GetChildSubCharts(XPtr<XIterator>& out);
    virtual bool GetShownChildSubCharts(XPtr<XIterator>& out);

    // The chart's auxiliary lines whose two ends both show on this sub-chart, in chart order;
    // false with the out cleared when there are none.
    virtual bool GetAuxLines(XPtr<XIterator>& out);
    // The chart's drawings.
    virtual bool GetChartDrawings(XPtr<XIterator>& out);
    // The chart's drawings bound to this sub-chart or to a position on it, in chart order;
    // true also when empty.
    virtual bool GetBoundDrawings(XPtr<XIterator>& out);
    // GetChartDrawings when the project's sub-chart looks are chart-wide, else GetBoundDrawings.
    virtual bool GetDrawings(XPtr<XIterator>& out);
    // Asks the chart for a drawing on this sub-chart; the chart's answer, -1 when none was made.
    virtual int32_t CreateDrawing(const SDrawingRequest& /*request*/) { return -1; }

    // The largest level among the boxes the sub-chart shows; 0 when it shows none.
    virtual int32_t GetMaxLevel() { return 0; }
    // Sets the offset (property 89) as one recorded change.
    virtual void SetOffset(const CPairD& /*offset*/) {}
    // Walks the positions from the top position (the shown one when shownOrder is set), each
    // before its children; with onlyBoxKinds only positions of link kinds 2 to 4 are visited.
    virtual void ForEachPosition(PositionVisitor /*visitor*/, void* /*data*/, bool /*onlyBoxKinds*/,
                                 bool /*shownOrder*/)
    {
    }
    // The chart's top position when this sub-chart heads the chart's first (stored) or second
    // (shown) list, else the root position; null for none.
    virtual XChPosition* GetTopPosition() { return nullptr; }
    virtual XChPosition* GetShownTopPosition() { return nullptr; }
    // The root position has no child positions.
    virtual bool IsEmpty() { return true; }

    // The sub-chart's own root position (id -1); null while it has none.
    virtual XChPosition* GetRootPosition() { return nullptr; }
    // Binds (or, with null, unbinds) the root position as the chart model files it.
    virtual void SetRootPosition(XChPosition* /*position*/) {}

protected:
    ~XChSubChart() override = default;
};

}  // namespace ywx
