#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "core/XVariant.h"
#include "styles/CStyle.h"
#include "styles/Win32Values.h"

namespace ywx {

// The chart-wide settings of one chart (kind 41). Unlike most records, a new record already holds
// usable values in most fields, whatever its mask.
class CChartStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskChartSwitch = 0x01,
        kMaskChartFlag2 = 0x02,
        kMaskChartValue1 = 0x04,
        kMaskChartValue2 = 0x08,
        kMaskBoxCode = 0x10,
        kMaskColors = 0x20,  // noColors with both colours
        kMaskChartValue3 = 0x40,
        kMaskChartFlag3 = 0x80,
        kMaskChartValue4 = 0x100,
        kMaskObjectRefs = 0x200,  // both references
        kMaskCounts = 0x400,      // both counts
        kMaskChartValue5 = 0x800,
        kMaskEmptyBoxFlag = 0x1000,
        kMaskFlagsAndRatio = 0x2000,  // flagA, flagB and ratio
        kMaskChartFlag4 = 0x4000,
        kMaskChartData = 0x10000,
    };
    // Bit 0x8000 has no field.
    static constexpr uint32_t kAllFieldsMask = 0x17FFF;

    // Two ratios closer than this are the same ratio.
    static constexpr double kRatioTolerance = 1e-6;

    // The pair of lengths, in inches, that the box code takes from a chart's box code.
    struct CBoxCodeLengths {
        double first;
        double second;
    };
    static CBoxCodeLengths GetBoxCodeLengths(int32_t boxCode);

    explicit CChartStyle(uint32_t initialMask);
    CChartStyle(const CChartStyle&) = default;
    CChartStyle& operator=(const CChartStyle&) = default;
    ~CChartStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CChartStyle& CopyFrom(const CChartStyle& src);
    CChartStyle& FillFrom(const CChartStyle& src);
    CChartStyle& IntersectWith(const CChartStyle& src);
    bool IsEqual(const CChartStyle& src) const;

    uint32_t mask;
    uint8_t chartSwitch = 0;
    uint8_t chartFlag2 = 0;
    int32_t chartValue1 = 0;
    int32_t chartValue2 = 5;
    int32_t boxCode = 0;
    uint8_t noColors = 1;  // set: the two colours do not count
    COLORREF color1 = kNoColor;
    COLORREF color2 = kNoColor;
    int32_t chartValue3 = -1;
    uint8_t chartFlag3 = 0;
    int32_t chartValue4 = 0;
    XPtr<XObj> objectRef1;
    XPtr<XObj> objectRef2;
    int16_t count1 = 1;
    int16_t count2 = 1;
    uint8_t emptyBoxFlag = 1;
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    double ratio = 0.625;
    int16_t chartValue5 = 0;
    uint8_t chartFlag4 = 0;
    XVariant chartData;
};

// Registers the property of the chart style kind.
void RegisterChartStyleKinds();

}  // namespace ywx
