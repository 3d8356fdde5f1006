/*
 * Presents a view's selection, or a substituted object list, to the copy and print code as model
 * objects, drawing flags and drawing rectangles. Drawing geometry is read through one style
 * helper, which asks the model only for the fields named in the style's mask. In placed mode the
 * stored rectangle is then shifted to where the scene element stands. The free functions find the
 * sub-chart entry behind a scene and test how a chart's sub-charts print.
 */
#include "app/CSelection.h"

#include "core/XIterator.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/CQVFreeObj.h"
#include "scene/CQVSelection.h"
#include "styles/CDrawingStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

// The page fields of a sub-chart's style, of which only the options word is read here.
constexpr uint32_t kPageFieldsMask = 0x1FF00;
constexpr uint32_t kDrawingRectMask = CDrawingStyle::kMaskTop | CDrawingStyle::kMaskLeft |
                                      CDrawingStyle::kMaskRight | CDrawingStyle::kMaskBottom;

// The caller picks the fields through the mask it builds the style with. On false, which includes
// null and anything but a drawing, the style's fields must not be used.
bool ReadDrawingStyle(XObj* object, CDrawingStyle& style)
{
    auto* drawing = object != nullptr ? dynamic_cast<XChDrawing*>(object) : nullptr;
    return drawing != nullptr && drawing->GetDrawingStyle(style);
}

std::vector<XPtr<XObj>> SubChartsOf(XChart* chart)
{
    XPtr<XIterator> entries;
    if (chart == nullptr || !chart->GetSubCharts(entries)) {
        return {};
    }
    return ItemsOf(entries.Get());
}

}  // namespace

// The view's selection is looked up once, here. Both pointers are plain, so view and selection
// must outlive this object.
CSelection::CSelection(CQVView* view, CQVSelection* selection, bool placedDrawings)
    : m_view(view),
      m_selection(selection != nullptr || view == nullptr ? selection : view->GetSelection()),
      m_placedDrawings(placedDrawings)
{
}

XObj* CSelection::GetRootSubChart()
{
    if (m_view == nullptr) {
        return nullptr;
    }
    XChSubChart* entry = FindShownSubChart(m_view->GetChart());
    return entry != nullptr ? static_cast<XObj*>(entry) : nullptr;
}

void CSelection::GetSelectedObjects(XPtr<XIterator>& out)
{
    XPtr<CStdListIterator> items(new CStdListIterator);
    // This tests whether SetObjects was called, not whether it gave anything: an empty list set
    // there yields no objects and does not fall back to the selection.
    if (m_objects) {
        for (const XPtr<XObj>& object : *m_objects) {
            items->Add(object.Get());
        }
    } else if (m_selection != nullptr) {
        for (CQVElement* element : m_selection->GetElementList()) {
            if (XObj* data = element != nullptr ? element->GetData() : nullptr) {
                items->Add(data);
            }
        }
    }
    // Rewinds the list so that the receiver's first Next gives the first item.
    items->Reset();
    out = XPtr<XIterator>::Cast(items.Root());
}

int32_t CSelection::GetDrawingFlags(XObj* object, bool whole)
{
    if (object == nullptr || whole || m_placedDrawings) {
        return 0;
    }
    CDrawingStyle style(CDrawingStyle::kMaskFlagsLow | CDrawingStyle::kMaskFlagsHigh);
    if (!ReadDrawingStyle(object, style)) {
        return 0;
    }
    return style.flagsLow | style.flagsHigh;
}

void CSelection::GetDrawingRect(SDrawingRect& out, XObj* object, bool whole)
{
    // Cleared first, so that the early returns leave a default rectangle and not the caller's old
    // values.
    out = SDrawingRect{};
    if (m_view == nullptr || object == nullptr) {
        return;
    }
    CDRect rect = ReadDrawingStyleRect(object);
    if (whole || m_placedDrawings) {
        CQVChart* scene = m_view->GetChart();
        if (scene == nullptr) {
            return;
        }
        auto* element = dynamic_cast<CQVFreeObj*>(scene->FindElement(object, false));
        // An object without a free element on the scene keeps its stored rectangle.
        if (element != nullptr) {
            // Where the element stands now, relative to the point its rectangle is kept
            // against: a drawing moved on the chart reports its new place.
            CDRect placed;
            element->GetRect(placed);
            const CDPoint anchor = element->GetAnchorOrigin();
            // Only the position changes; width and height stay as stored. With a stored rectangle
            // of (10, 20, 110, 70), an element at (300, 200) and an anchor at (250, 150), the
            // offset is (40, 30) and the result (50, 50, 150, 100).
            rect.Offset(placed.left - anchor.x - rect.left, placed.top - anchor.y - rect.top);
        }
    }
    out = SDrawingRect{rect.left, rect.top, rect.right, rect.bottom};
}

XChSubChart* FindShownSubChart(const CQVChart* scene)
{
    XChart* chart = scene != nullptr ? scene->GetModelChart() : nullptr;
    if (chart == nullptr) {
        return nullptr;
    }
    XChPosition* root = scene->GetRootModelObject();
    if (root == nullptr) {
        XPtr<XChSubChart> first;
        if (chart->GetFirstShownSubChart(first) && first) {
            return first.Get();
        }
    }
    for (const XPtr<XObj>& item : SubChartsOf(chart)) {
        auto* entry = dynamic_cast<XChSubChart*>(item.Get());
        // Without a root the first sub-chart entry in the list matches, which covers a chart that
        // reports no shown entry. With a root only the entry built on that same position will do.
        if (entry != nullptr && (root == nullptr || entry->GetRootPosition() == root)) {
            // The chart's list holds its entries: the pointer outlives the iterator.
            return entry;
        }
    }
    return nullptr;
}

bool PrintsWithSubCharts(XChart* chart)
{
    XPtr<XChSubChart> own;
    if (chart == nullptr || !chart->GetMainSubChart(own) || !own) {
        return false;
    }
    XPropAuto<CPropT<CSubChartStyle, kPropSubChartStyle>> style(kPageFieldsMask);
    if (!own->GetSubChartStyle(style)) {
        return false;
    }
    return (style.options & CSubChartStyle::kPageUniformSubCharts) != 0 &&
           (style.options & CSubChartStyle::kPageScaleByPercent) == 0;
}

bool HasSingleSubChart(XChart* chart)
{
    // A null chart or a failed read gives an empty list and so answers false.
    return SubChartsOf(chart).size() == 1;
}

CDRect ReadDrawingStyleRect(XObj* object)
{
    CDrawingStyle style(kDrawingRectMask);
    if (!ReadDrawingStyle(object, style)) {
        return CDRect();
    }
    return CDRect(style.left, style.top, style.right, style.bottom);
}

}  // namespace ywx
