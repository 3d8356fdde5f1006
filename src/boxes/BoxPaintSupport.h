#pragma once

// Small questions the box drawing and hit-testing files all ask of the chart and the drawing
// context, kept in one place so that they answer alike.

#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "styles/CChartStyle.h"

namespace ywx {

// The string of the "Also reports to:" list's heading, which both measuring and drawing use.
constexpr int kAlsoReportsToHeadingId = 3059;

// Drawing for paper or an image, where no selection or other screen-only mark shows; a null
// context is the screen.
inline bool IsOutput(const ChartDrawContext* context)
{
    return context != nullptr && context->IsOutput();
}

// Both chart switches that let box decorations show are on.
inline bool DecorationsOn(const CQVChart* chart)
{
    return chart != nullptr && chart->GetDecorationSwitch1() && chart->GetDecorationSwitch2();
}

// Reads every field of the chart's style; on failure, or without a chart, the style's mask is
// cleared so that no field of it counts.
inline bool ReadChartStyle(const CQVChart* chart, CChartStyle& style)
{
    style.mask = CChartStyle::kAllFieldsMask;
    if (chart == nullptr || !chart->GetChartStyle(style)) {
        style.mask = 0;
        return false;
    }
    return true;
}

}  // namespace ywx
