/*
 * Implements the chart-wide style: copying, filling in missing fields, reducing to what two styles
 * share, and comparing. Plain fields go through a table, while the colours and the ratio are
 * handled beside it because they do not compare by simple equality. IntersectWith and IsEqual both
 * rest on DifferingBits and differ only in the ratio test they pass to it. Some mask bits cover
 * several members, and these are copied and judged as one.
 */
#include "styles/CChartStyle.h"

#include <cmath>

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// The fields with the plain rules; the colours and the ratio have rules of their own.
const CStyleFieldList kChartFields{
    CStyleField{CChartStyle::kMaskChartSwitch, &CChartStyle::chartSwitch},
    CStyleField{CChartStyle::kMaskChartFlag2, &CChartStyle::chartFlag2},
    CStyleField{CChartStyle::kMaskChartValue1, &CChartStyle::chartValue1},
    CStyleField{CChartStyle::kMaskChartValue2, &CChartStyle::chartValue2},
    CStyleField{CChartStyle::kMaskBoxCode, &CChartStyle::boxCode},
    CStyleField{CChartStyle::kMaskChartValue3, &CChartStyle::chartValue3},
    CStyleField{CChartStyle::kMaskChartFlag3, &CChartStyle::chartFlag3},
    CStyleField{CChartStyle::kMaskChartValue4, &CChartStyle::chartValue4},
    CStyleField{CChartStyle::kMaskObjectRefs, &CChartStyle::objectRef1},
    CStyleField{CChartStyle::kMaskObjectRefs, &CChartStyle::objectRef2},
    CStyleField{CChartStyle::kMaskCounts, &CChartStyle::count1},
    CStyleField{CChartStyle::kMaskCounts, &CChartStyle::count2},
    CStyleField{CChartStyle::kMaskChartValue5, &CChartStyle::chartValue5},
    CStyleField{CChartStyle::kMaskEmptyBoxFlag, &CChartStyle::emptyBoxFlag},
    CStyleField{CChartStyle::kMaskFlagsAndRatio, &CChartStyle::flagA},
    CStyleField{CChartStyle::kMaskFlagsAndRatio, &CChartStyle::flagB},
    CStyleField{CChartStyle::kMaskChartFlag4, &CChartStyle::chartFlag4},
    CStyleField{CChartStyle::kMaskChartData, &CChartStyle::chartData},
};

// Once both styles carry the same non-zero noColors, the colours are ignored, so styles with
// different leftover colours still match.
bool SameColors(const CChartStyle& a, const CChartStyle& b)
{
    if (a.noColors != b.noColors) {
        return false;
    }
    return a.noColors != 0 || (a.color1 == b.color1 && a.color2 == b.color2);
}

void CopyColors(CChartStyle& dst, const CChartStyle& src)
{
    dst.noColors = src.noColors;
    dst.color1 = src.color1;
    dst.color2 = src.color2;
}

// The bits, among bits, whose fields differ, the ratio judged by its own rule.
template <class RatioDiffers>
uint32_t DifferingBits(const CChartStyle& a, const CChartStyle& b, uint32_t bits,
                       RatioDiffers ratioDiffers)
{
    // The table already covers flagA and flagB, so their shared bit is set when either flag
    // differs, whatever the ratio test says.
    uint32_t result = kChartFields.Differing(a, b, bits);
    if ((bits & CChartStyle::kMaskColors) && !SameColors(a, b)) {
        result |= CChartStyle::kMaskColors;
    }
    if ((bits & CChartStyle::kMaskFlagsAndRatio) && ratioDiffers(std::fabs(a.ratio - b.ratio))) {
        result |= CChartStyle::kMaskFlagsAndRatio;
    }
    return result;
}

}  // namespace

// Code 0, the initial boxCode of a chart style, has no case and takes the default pair, as does an
// unknown code.
CChartStyle::CBoxCodeLengths CChartStyle::GetBoxCodeLengths(int32_t boxCode)
{
    enum : int32_t { kBoxCode1 = 1, kBoxCode2 = 2, kBoxCode3 = 3, kBoxCode4 = 4, kBoxCode5 = 5 };
    switch (boxCode) {
        case kBoxCode1:
            return {0.25, 0.25};
        case kBoxCode2:
            return {0.4, 0.11};
        case kBoxCode3:
        case kBoxCode4:
            return {0, 0};
        case kBoxCode5:
            return {0.8, 0.19};
        default:
            return {0.25, 0.22};
    }
}

CChartStyle::CChartStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CChartStyle& CChartStyle::CopyFrom(const CChartStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CChartStyle& CChartStyle::FillFrom(const CChartStyle& src)
{
    // Only fields this style lacks are taken. With mask 0x21 and a source mask of 0x2030, add is
    // 0x2010: the box code, flags and ratio are copied, the colours stay, and the mask becomes
    // 0x2031.
    const uint32_t add = src.mask & ~mask;
    kChartFields.Copy(*this, src, add);
    if (add & kMaskColors) {
        CopyColors(*this, src);
    }
    if (add & kMaskFlagsAndRatio) {
        ratio = src.ratio;
    }
    // Limiting the added bits keeps a source from bringing in 0x8000, which has no field.
    mask |= add & kAllFieldsMask;
    return *this;
}

CChartStyle& CChartStyle::IntersectWith(const CChartStyle& src)
{
    // The mask is cut to the common bits first, so that only fields set in both styles are
    // compared. Differing fields then lose their bit but keep their value.
    mask &= src.mask & kAllFieldsMask;
    // NaN ratios never match.
    mask &= ~DifferingBits(*this, src, mask, [](double d) { return !(d <= kRatioTolerance); });
    return *this;
}

bool CChartStyle::IsEqual(const CChartStyle& src) const
{
    // Fields whose bit is clear do not count. The ratio test is strict here: a difference of
    // exactly kRatioTolerance is unequal, though IntersectWith would keep the field.
    return mask == src.mask &&
           DifferingBits(*this, src, mask, [](double d) { return !(d < kRatioTolerance); }) == 0;
}

void RegisterChartStyleKinds()
{
    RegisterPropertyKinds<CChartStyle, kPropChartStyle>();
}

}  // namespace ywx
