#pragma once

#include <QPoint>
#include <QSize>
#include <cstdint>

#include "util/CDPoint.h"
#include "util/CDSize.h"

namespace ywx {

class CQVSelection;

// What the scene reads of the chart view that it draws into. The view implements it; the scene
// never sees the view's class.
class IChartDrawView {
public:
    // Zoom mode of the overview (pan-over) window.
    static constexpr int kZoomModePanOver = 1;

    virtual ~IChartDrawView() = default;
    virtual CQVSelection* GetSelection() = 0;
    virtual int GetZoomMode() const = 0;
    // Device units per chart unit.
    virtual double GetZoomFactor() const = 0;
    // The client area in pixels and the chart's page in inches, for the overview's fit.
    virtual QSize GetClientSize() const = 0;
    virtual CDSize GetPageSize() const = 0;
    virtual bool ShowsPageFrameOnly() const = 0;
    // A device point in chart units.
    virtual CDPoint DevicePointToChart(QPoint device) = 0;
    // 0 when nothing is edited in place; 1 or 2 while an element is, 2 when the chart must
    // leave the edited area alone entirely.
    virtual int GetInPlaceEditingFlag() const { return 0; }
    // The page shown or printed, counted from 0 in the view's page list.
    virtual int GetCurrentPageIndex() const { return 0; }
    // Whether lengths are shown in inches (the user's locale uses U.S. units).
    virtual bool MeasuresInInches() const { return true; }
    // For page fields: the page number of the chart with the storage key in the view's print
    // list (1 plus the pages listed before it) and the pages of the whole list; false when the
    // view keeps no print list.
    virtual bool GetPrintPageNumbers(int64_t /*chartKey*/, int& /*number*/, int& /*count*/)
    {
        return false;
    }
};

}  // namespace ywx
