#pragma once

// The rectangles a chart paint keeps lines out of, as device pixels, shared by every line of
// that paint. A whole chart drawn into a small picture lays tens of thousands of rectangles under
// a few thousand pixels: without this each whole-pixel line looked up, mapped and cut out
// thousands of them near it, one line after another.

namespace ywx {

struct ChartDrawContext;

// For the time of a chart's paint the whole-pixel line output of this context keeps what it
// learns about the context's line rectangles (their device pixels) from one line to the next.
// Scopes nest; outside of one each line works from the rectangles alone.
class CDeviceLineCutScope {
public:
    explicit CDeviceLineCutScope(const ChartDrawContext* context);
    ~CDeviceLineCutScope();
    CDeviceLineCutScope(const CDeviceLineCutScope&) = delete;
    CDeviceLineCutScope& operator=(const CDeviceLineCutScope&) = delete;
};

// The context's line rectangles were cleared: what the scopes learnt of them is dropped.
void ForgetDeviceLineCuts(const ChartDrawContext& context);

}  // namespace ywx
