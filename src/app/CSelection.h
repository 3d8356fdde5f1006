#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/XPtr.h"
#include "storage/SaveServices.h"
#include "util/CDRect.h"

namespace ywx {

class CQVChart;
class CQVSelection;
class CQVView;
class XChart;
class XChSubChart;

// The selection of a chart view as the copy machinery reads it: copying a selection and
// printing one both build a new chart book from it. It lives for one copy or print, normally
// on the caller's stack, and holds no reference to the view or its selection.
class CSelection final : public CObj, public XSelection {
public:
    // Without a selection the view's current one is taken. With placedDrawings free drawings
    // are reported where they stand on the chart instead of with their stored geometry.
    CSelection(CQVView* view, CQVSelection* selection, bool placedDrawings);

    // The sub-chart entry of the chart the view shows; null without a view.
    XObj* GetRootSubChart() override;
    // The model objects of the selected elements, focus element first; the objects set with
    // SetObjects when there are some.
    void GetSelectedObjects(XPtr<XIterator>& out) override;
    // 0 without an object, for the whole drawing or with placed drawings; otherwise the
    // drawing's two flag groups combined.
    int32_t GetDrawingFlags(XObj* object, bool whole) override;
    // The stored rectangle; with the whole flag or placed drawings the rectangle where the
    // drawing's element stands on the shown chart, relative to its anchor.
    void GetDrawingRect(SDrawingRect& out, XObj* object, bool whole) override;
    bool CanCopy(XObj* /*object*/) override { return true; }

    CQVSelection* GetSelection() const { return m_selection; }
    // The objects to copy in place of the selected elements' own, in this order.
    void SetObjects(std::vector<XPtr<XObj>> objects) { m_objects = std::move(objects); }

private:
    CQVView* m_view;
    CQVSelection* m_selection;
    bool m_placedDrawings;
    std::optional<std::vector<XPtr<XObj>>> m_objects;
};

// The sub-chart entry that a scene shows: the chart's first shown entry for a scene of the
// whole chart, else the entry whose root position the scene was built from. Null when none.
XChSubChart* FindShownSubChart(const CQVChart* scene);
// Whether a chart prints together with its sub-charts: the page options of its own sub-chart
// ask for uniform sub-chart pages and not for a scale by percent.
bool PrintsWithSubCharts(XChart* chart);
// Whether the chart's sub-chart list (its own entry included) holds exactly one entry.
bool HasSingleSubChart(XChart* chart);
// The drawing's stored rectangle (left, top, right, bottom); empty for anything else.
CDRect ReadDrawingStyleRect(XObj* object);

}  // namespace ywx
