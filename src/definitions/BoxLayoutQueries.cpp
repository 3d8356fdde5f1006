/*
 * Answers whether the item layouts in a project's boxes refer to a given object, and how many rows
 * and cells such a layout has. The search goes from scenarios to charts to positions, and
 * SearchPosition then reads the box layout row by row, down to the sub-items of its items. One
 * SLayoutSearch travels through the whole walk and carries the result back.
 */
#include "definitions/BoxLayoutQueries.h"

#include <unordered_set>

#include "core/XIterator.h"
#include "core/XProject.h"
#include "entities/XChScenario.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/EXProperty.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSItem.h"

namespace ywx {

namespace {

// Box kinds whose content layouts show items.
constexpr int32_t kFirstShownKind = 2;
constexpr int32_t kLastShownKind = 4;

// Lives for one FindLayoutReference call, across all charts, so a layout shared between charts is
// also read once. The flag only ever turns from false to true.
struct SLayoutSearch {
    XObj* object = nullptr;
    bool found = false;
    std::unordered_set<XObj*> seenLayouts;
};

// A match means the same object, not an equal one. Sub-items that cannot be fetched, or whose
// style does not report the field as set, are passed over.
bool ItemRefersTo(XObj* item, XObj* object)
{
    auto* layoutItem = item ? item->AsLayoutItem() : nullptr;
    if (!layoutItem) {
        return false;
    }
    bool found = false;
    const int32_t count = layoutItem->GetSubItemCount();
    for (int32_t i = 0; i < count; ++i) {
        XPtr<XObj> subItem;
        if (!layoutItem->GetSubItem(i, &subItem) || !subItem) {
            continue;
        }
        CL6ItemStyle style(CL6ItemStyle::kMaskItemObject2);
        if (XObjectGetStyle(subItem.Get(), style, kPropL6ItemStyle) &&
            (style.mask & CL6ItemStyle::kMaskItemObject2) && style.itemObject2 &&
            style.itemObject2.Get() == object) {
            found = true;
        }
    }
    return found;
}

bool RowRefersTo(ywxl6::ILSBoxLayout* layout, int32_t row, int32_t cells, XObj* object)
{
    bool found = false;
    for (int32_t column = 0; column < cells; ++column) {
        XPtr<XObj> item;
        if (layout->GetItemAt(column, row, &item) && item && ItemRefersTo(item.Get(), object)) {
            found = true;
        }
    }
    return found;
}

void SearchPosition(XChPosition* position, void* data)
{
    auto& search = *static_cast<SLayoutSearch*>(data);
    // A null position counts as kind 0 and so fails the range test; kinds 2, 3 and 4 pass.
    const int32_t kind = position ? position->GetKind() : 0;
    if (kind < kFirstShownKind || kind > kLastShownKind) {
        return;
    }
    CL6PosStyle style(0);
    if (!position->GetL6PositionStyle(style, false) || !style.boxLayout) {
        return;
    }
    ywxl6::ILSBoxLayout* layout = style.boxLayout.Get();
    // Boxes of one design share their layout; reading it once is enough.
    if (!search.seenLayouts.insert(layout).second) {
        return;
    }
    const int32_t rows = GetLayoutRowCount(layout);
    const int32_t columns = GetLayoutCellCount(layout, 0);
    for (int32_t row = 0; row < rows; ++row) {
        // The call stands before the flag so that an earlier hit is kept; it does not cut the scan
        // short.
        search.found = RowRefersTo(layout, row, columns, search.object) || search.found;
    }
    // Items in the header and footer bands refer to criteria as well.
    for (int32_t row = kLayoutHeaderRowFirst; row <= kLayoutFooterRowLast; ++row) {
        search.found = RowRefersTo(layout, row, GetLayoutCellCount(layout, row), search.object) ||
                       search.found;
    }
}

}  // namespace

// A style that cannot be read, a row count not reported as set and a negative count all give 0, so
// a caller's loop does not run.
int32_t GetLayoutRowCount(XObj* layout)
{
    CL6BoxLayoutStyle style(CL6BoxLayoutStyle::kMaskRowCount);
    if (!XObjectGetStyle(layout, style, kPropL6BoxLayoutStyle) ||
        !(style.mask & CL6BoxLayoutStyle::kMaskRowCount)) {
        return 0;
    }
    return std::max(0, style.rowCount);
}

// A header or footer row takes its band's own count as its number of cells; any other row takes
// the column count. With a header count of 3, a footer count of 1 and 5 columns, a header row has
// 3 cells, a footer row 1 and a body row 5.
int32_t GetLayoutCellCount(XObj* layout, int32_t row)
{
    CL6BoxLayoutStyle style(CL6BoxLayoutStyle::kMaskHeaderRowCount |
                            CL6BoxLayoutStyle::kMaskFooterRowCount |
                            CL6BoxLayoutStyle::kMaskColumnCount);
    if (!XObjectGetStyle(layout, style, kPropL6BoxLayoutStyle)) {
        return 0;
    }
    int32_t count = 0;
    if (row == kLayoutHeaderRowFirst || row == kLayoutHeaderRowLast) {
        count = style.headerRowCount;
    } else if (row == kLayoutFooterRowFirst || row == kLayoutFooterRowLast) {
        count = style.footerRowCount;
    } else {
        count = style.columnCount;
    }
    return std::max(0, count);
}

// A null project or object answers false at once. The walk hands the search to SearchPosition as
// an untyped pointer, so the type made here and the cast there must stay the same.
bool FindLayoutReference(XProject* project, XObj* object)
{
    if (!project || !object) {
        return false;
    }
    SLayoutSearch search;
    search.object = object;
    XIterHolder scenarios;
    project->GetScenarios(&scenarios.Iterator());
    while (scenarios.NextObject()) {
        auto scenario = XPtr<XChScenario>::Cast(scenarios.CurrentRoot());
        if (!scenario) {
            continue;
        }
        XIterHolder charts;
        scenario->GetCharts(charts.Iterator());
        while (charts.NextObject()) {
            if (auto chart = XPtr<XChart>::Cast(charts.CurrentRoot())) {
                chart->WalkPositions(&SearchPosition, &search, false, false);
            }
        }
    }
    return search.found;
}

}  // namespace ywx
