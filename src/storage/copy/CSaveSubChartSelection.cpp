/*
 * Presents the content of one sub-chart as a selection. The constructor gathers the boxes, the
 * bound drawings, on the main sub-chart also the free drawings, and the auxiliary lines into
 * m_items once. GetSelectedObjects hands out that fixed list, while flags and rectangles are read
 * from the drawing at each call. A set of the pointers seen keeps an object reached by two routes
 * from being listed twice.
 */
#include "storage/copy/CSaveSubChartSelection.h"

#include <unordered_set>

#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XSaveChoice.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "styles/CDrawingStyle.h"

namespace ywx {

namespace {

// The drawing type of a line's label, which a copy marks among its flags.
constexpr int32_t kDrawingTypeLineLabel = 8;
constexpr int32_t kLineLabelFlag = 0x4000;

void AppendAll(XIterator* items, std::vector<XPtr<XObj>>& out, std::unordered_set<XObj*>& seen)
{
    for (const XPtr<XObj>& item : ItemsOf(items)) {
        if (seen.insert(item.Get()).second) {
            out.push_back(item);
        }
    }
}

// The caller constructs the style with the masks of the fields it wants. The answer is false for
// null, for an object that is no drawing, and when the drawing gives no style.
bool ReadDrawingStyle(XObj* object, CDrawingStyle& style)
{
    auto* drawing = object ? dynamic_cast<XChDrawing*>(object) : nullptr;
    return drawing && drawing->GetDrawingStyle(style);
}

}  // namespace

CSaveSubChartSelection::CSaveSubChartSelection(XSaveChoice& choice) : m_choice(&choice)
{
    auto* subChart = dynamic_cast<XChSubChart*>(choice.GetSaveObject());
    if (!subChart) {
        // m_subChart stays empty here, which Make turns into a null selection.
        return;
    }
    m_subChart = XPtr<XObj>(choice.GetSaveObject());
    std::unordered_set<XObj*> seen;
    // The boxes, only while the chart still lists the sub-chart as its own.
    XPtr<XChart> chart;
    XPtr<XChSubChart> listed;
    CDataUnknown* data = subChart->AsDataObject();
    // A matching id alone is not enough: the object that the chart lists under it must be this
    // one.
    if (data && subChart->GetChart(&chart) && chart && chart->FindSubChart(data->GetId(), listed) &&
        listed.EqualsObject(subChart)) {
        struct SCollect {
            std::vector<XPtr<XObj>>* items;
            std::unordered_set<XObj*>* seen;
        } collect{&m_items, &seen};
        subChart->ForEachPosition(
            [](XChPosition* position, void* context) {
                auto* target = static_cast<SCollect*>(context);
                XObj* item = position ? static_cast<XObj*>(position) : nullptr;
                if (item && target->seen->insert(item).second) {
                    target->items->emplace_back(item);
                }
            },
            &collect, true, false);
    }
    XPtr<XIterator> bound;
    subChart->GetBoundDrawings(bound);
    AppendAll(bound.Get(), m_items, seen);
    // The chart's main sub-chart is the page of the drawings that no box or sub-chart holds.
    XPtr<XChSubChart> main;
    // The chart may be set even though the listing test above failed; the boxes are then left out,
    // but this comparison still runs.
    if (chart && chart->GetMainSubChart(main) && main.EqualsObject(subChart)) {
        XPtr<XIterator> all;
        subChart->GetChartDrawings(all);
        for (const XPtr<XObj>& item : ItemsOf(all.Get())) {
            CDrawingStyle style(CDrawingStyle::kMaskAnchor);
            // A drawing whose style cannot be read counts as free. Bound drawings came in above
            // already, and the seen set drops them here.
            const bool free = !ReadDrawingStyle(item.Get(), style) ||
                              style.anchorKind == CDrawingStyle::kAnchorNone ||
                              style.anchorKind == CDrawingStyle::kAnchorClass0;
            if (free && seen.insert(item.Get()).second) {
                m_items.push_back(item);
            }
        }
    }
    XPtr<XIterator> lines;
    if (subChart->GetAuxLines(lines)) {
        AppendAll(lines.Get(), m_items, seen);
    }
}

XPtr<XSelection> CSaveSubChartSelection::Make(XSaveChoice& choice)
{
    XPtr<CSaveSubChartSelection> selection(new CSaveSubChartSelection(choice));
    if (!selection->m_subChart) {
        return {};
    }
    return XPtr<XSelection>(selection.Get());
}

void CSaveSubChartSelection::GetSelectedObjects(XPtr<XIterator>& out)
{
    // Each call fills a new iterator, so callers do not share a position.
    XPtr<CFakeIterator> items(new CFakeIterator);
    for (const XPtr<XObj>& item : m_items) {
        items->Add(item.Get());
    }
    out = XPtr<XIterator>(items.Get());
}

int32_t CSaveSubChartSelection::GetDrawingFlags(XObj* object, bool /*isLabel*/)
{
    CDrawingStyle style(CDrawingStyle::kMaskFlagsLow | CDrawingStyle::kMaskFlagsHigh);
    int32_t flags = 0;
    if (ReadDrawingStyle(object, style)) {
        flags = style.flagsLow | style.flagsHigh;
    }
    auto* drawing = object ? dynamic_cast<XChDrawing*>(object) : nullptr;
    if (drawing && drawing->GetDrawingType() == kDrawingTypeLineLabel) {
        // Flags 0x1 and 0x2 on a line label give 0x4003; a line label with no readable style gives
        // 0x4000.
        flags |= kLineLabelFlag;
    }
    return flags;
}

void CSaveSubChartSelection::GetDrawingRect(SDrawingRect& out, XObj* object, bool /*isLabel*/)
{
    CDrawingStyle style(CDrawingStyle::kMaskTop | CDrawingStyle::kMaskLeft |
                        CDrawingStyle::kMaskRight | CDrawingStyle::kMaskBottom);
    // Reset first, so an object without a readable style does not leave old coordinates in out.
    out = SDrawingRect{};
    if (ReadDrawingStyle(object, style)) {
        out = SDrawingRect{style.left, style.top, style.right, style.bottom};
    }
}

}  // namespace ywx
