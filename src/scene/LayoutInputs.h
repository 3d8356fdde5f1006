#pragma once

#include <cstdint>

#include "scene/CQVChartAttr.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"
#include "util/CDSize.h"

namespace ywx {

class CLayoutInfo;

// What a chart's layout pass followed from, as the chart saw it when the pass ended: a later
// layout whose inputs compare equal, of a scene still where that pass left it, would compute
// the same boxes, lines and page again, and keeps them instead.
struct SLayoutInputs {
    // Every change to any project (styles, design items, chart settings, values, positions).
    uint64_t modelStamp = 0;
    // The chart's own changes the model does not see (scene rebuilt, page settings set).
    uint64_t chartGeneration = 0;
    // The read scopes' conditions (expand-all, suspended recording, split lists).
    uint64_t readConditions = 0;
    // The request.
    int32_t reason = 0;
    bool rebuildContent = false;
    bool resetBoxes = false;
    bool suppressSpare = false;
    bool printing = false;
    bool hasMinimumSize = false;
    CDSize minimumSize;
    // The view and display options the passes read.
    uint32_t viewOptions = 0;
    CQVChartAttr attr;
    const void* pageTarget = nullptr;
    const void* parentChart = nullptr;
    // The passes work in inches: the chart's zoom only converts their results for drawing and
    // is no input.
    CDPoint screenDpi;
    CDSize drillMarkSize;
    int displayMode = 0;
    double listHeadingHeight = 0.0;
    double decorationGap = 0.0;

    bool operator==(const SLayoutInputs&) const = default;
};

// What a chart keeps of its last layout pass.
struct SLayoutMemo {
    SLayoutInputs inputs;
    // Where the pass left the boxes, lines, free objects and page.
    uint64_t resultPrint = 0;
    bool valid = false;
};

// Whether a request may be answered with the results of an earlier pass: one that hands the
// pass something of its own (page settings, a requesting element, a record context, set level
// sizes) or asks for the page settings again always runs.
bool IsKeepableLayoutRequest(const CLayoutInfo& info);

// Fills the request's part of the inputs.
void FillLayoutRequestInputs(const CLayoutInfo& info, SLayoutInputs& inputs);

// Mixes one value into a running fingerprint.
inline uint64_t MixLayoutPrint(uint64_t print, uint64_t value)
{
    constexpr uint64_t kPrime = 0x100000001b3ULL;
    print ^= value + 0x9e3779b97f4a7c15ULL + (print << 6) + (print >> 2);
    return print * kPrime;
}
uint64_t MixLayoutPrint(uint64_t print, double value);
uint64_t MixLayoutPrint(uint64_t print, const CDRect& rect);
uint64_t MixLayoutPrint(uint64_t print, const CDPoint& point);

}  // namespace ywx
