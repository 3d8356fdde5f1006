#pragma once

#include <cstdint>

#include "styles/CChartStyle.h"

namespace ywx {

// The chart style values that boxes read for their decorations and drill marks, by meaning.
namespace boxchart {

inline constexpr uint32_t kMaskMarkKind = CChartStyle::kMaskBoxCode;
inline constexpr uint32_t kMaskMarkColours = CChartStyle::kMaskColors;
inline constexpr uint32_t kMaskDrillTextMode = CChartStyle::kMaskChartValue3;
inline constexpr uint32_t kMaskDrillTextSide = CChartStyle::kMaskChartFlag3;
inline constexpr uint32_t kMaskListFields = CChartStyle::kMaskObjectRefs;
inline constexpr uint32_t kMaskCollapseOption = CChartStyle::kMaskEmptyBoxFlag;

// Drill-text modes.
inline constexpr int kNoDrillTexts = -1;
inline constexpr int kDrillTextName = 0;
inline constexpr int kDrillTextNumber = 1;
inline constexpr int kDrillTextNameNumber = 2;
inline constexpr int kDrillTextNumberName = 3;

// 0 to 5; 3 and 4 put the mark into a bottom corner of the box.
inline int MarkKind(const CChartStyle& s)
{
    return (s.mask & kMaskMarkKind) ? s.boxCode : 0;
}
inline bool IsCornerMarkKind(int kind)
{
    return kind == 3 || kind == 4;
}
inline bool MarkOwnColours(const CChartStyle& s)
{
    return !(s.mask & kMaskMarkColours) || s.noColors != 0;
}
inline COLORREF MarkFillColour(const CChartStyle& s)
{
    return s.color1;
}
inline COLORREF MarkLineColour(const CChartStyle& s)
{
    return s.color2;
}
inline int DrillTextMode(const CChartStyle& s)
{
    return (s.mask & kMaskDrillTextMode) ? s.chartValue3 : kNoDrillTexts;
}
inline int DrillTextSide(const CChartStyle& s)
{
    return (s.mask & kMaskDrillTextSide) ? s.chartFlag3 : 0;
}
inline bool CollapseOption(const CChartStyle& s)
{
    return !(s.mask & kMaskCollapseOption) || s.emptyBoxFlag != 0;
}

}  // namespace boxchart

}  // namespace ywx
