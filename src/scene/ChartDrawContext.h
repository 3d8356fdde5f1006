#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

#include "scene/RectIndex.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"

class QPaintDevice;

namespace ywx {

class CQVSelection;
class IChartDrawView;
class CPrintPage;
class ChartPrintJob;

// Passes of a walk over the box tree.
enum EDrawPass : int {
    kPassShadows = 0,
    kPassLines = 1,
    kPassFreeFormBoxes = 2,
    kPassTreeBoxes = 3,
    kPassAuxLineLabels = 4,
    kPassAll = 5,
};

// A linked field drawn off screen: where it lies on the output's page (page units of the
// surface) and the link it opens.
struct SLinkRegion {
    QRectF pageRect;
    QString link;
    int fieldId = -1;
};

// What every drawing and hit test of the scene carries: for whom and how it draws, and what
// the drawing code remembers on the way. Made on the stack by the code that starts a paint or
// hit test; never shared between threads.
struct ChartDrawContext {
    CQVSelection* selection = nullptr;
    IChartDrawView* view = nullptr;
    const CPrintPage* page = nullptr;
    QPaintDevice* referenceDC = nullptr;  // measures text when set
    const CDRect* clipRect = nullptr;
    const CDRect* clipRect2 = nullptr;  // the in-place edited element's area, left out of the clip
    bool clipToGraphics = false;
    std::vector<CDRect> lineRects;
    std::vector<QRect> deviceRects;
    int pass = kPassTreeBoxes;
    int hitMode = 0;
    double scale = 1.0;
    double textScale = -1.0;  // counts only above 1e-6
    bool overview = false;
    bool offScreen = false;
    bool forWindowsMetafile = false;
    bool fixedDashes = false;
    bool showBackground = true;
    bool drawChildren = true;
    bool hideSelection = false;
    bool hideGuides = false;
    bool dimmed = false;
    bool pageFrameOnly = false;
    bool designPreview = false;
    bool drawingPage = false;
    bool hairlines = false;
    bool freeObjectsScaled = false;
    bool useTargetRect = false;
    bool showComments = true;
    bool ignoreClipRect2 = false;
    // Set while the chart paints connecting lines segment by segment from its index: a box then
    // leaves its own connector alone.
    bool skipConnectors = false;
    QPoint lastDevicePoint{0, 0};
    CDPoint lastChartPoint{0.0, 0.0};
    CDPoint styleScale{1.0, 1.0};
    bool showFieldNames = false;
    // Filled by linked fields while drawing off screen, for outputs that keep links.
    std::vector<SLinkRegion> linkRegions;
    // Grids over lineRects (inches) and deviceRects (pixels) that the line output keeps, so a
    // line consults only the rectangles near it.
    CRectIndex lineRectIndex{kLineRectCell};
    CRectIndex deviceRectIndex{kDeviceRectCell};
    // ---- Printable pages ----
    // The job whose page is being printed; null when not printing. Not owned.
    ChartPrintJob* printJob = nullptr;
    // Set while a page is recorded into a picture file that keeps links.
    bool linkOutput = false;
    // Page texts draw once, skipping their second pass.
    bool singlePass = false;
    // Set by elements that changed the surface's transform and gave it back.
    bool transformChanged = false;
    // The two output options a page recording is asked for, passed on unchanged.
    uint8_t outputOption1 = 0;
    uint8_t outputOption2 = 0;
    static constexpr double kLineRectCell = 0.5;
    static constexpr double kDeviceRectCell = 128.0;

    void InitFromView(IChartDrawView* view);
    void InitFromScale(double scale, CQVSelection* selection);

    // Whether a rectangle is too small on the device for its content to be drawn.
    bool IsTooSmall(const CDRect& rect) const;
    bool IsNegligible(const CDPoint& point, double a, double b) const;
    bool IsSamePoint(const CDPoint& p, const CDPoint& q) const;
    // A device point in chart units through the view, the last answer cached. Without a view
    // the answer is (0, 0).
    CDPoint DeviceToChart(int x, int y);

    bool IsLinePass() const { return pass == kPassLines || pass == kPassAll; }
    bool IsShadowPass() const { return pass == kPassShadows; }
    bool IsFullWalk() const { return pass == kPassTreeBoxes || pass == kPassAll; }
    // Output for a picture, bitmap or printer, with no interactive state.
    bool IsOutput() const { return offScreen || hideSelection; }
    // The text scale when it counts, else 1.
    double EffectiveTextScale() const;
    // Formatted text is laid out exactly (at screen resolution, then scaled) for pictures,
    // printers and recordings that keep links.
    bool WantsExactText() const { return offScreen || hideSelection || linkOutput; }
};

}  // namespace ywx
