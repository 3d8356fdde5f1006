#pragma once

#include <cstdint>

#include "styles/CStyle.h"
#include "styles/StyleValues.h"

namespace ywx {

// How a sub-chart is put on paper (kind 7): centring, margins, paper, page tiling and scale.
class CSubChartStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskCenterHorizontally = 0x01,
        kMaskCenterVertically = 0x02,
        kMaskMargins = 0x10,
        kMaskPairA = 0x20,
        kMaskSubChartPair = 0x40,
        kMaskPageOptions = 0x100,
        kMaskOrientation = 0x200,
        kMaskPaper = 0x400,  // paperSize and paperExtent
        kMaskPageMargins = 0x800,
        kMaskPageOverlap = 0x1000,
        kMaskPageAcross = 0x2000,
        kMaskPageDown = 0x4000,
        kMaskScale1 = 0x8000,
        kMaskScale2 = 0x10000,
    };
    static constexpr uint32_t kAllFieldsMask = 0x1FF73;

    // Bits of the options word.
    enum : uint32_t {
        kOptionCenterHorizontally = 0x01,
        kOptionCenterVertically = 0x02,
        // The page-setup choices, one field together.
        kPageMinimumMargins = 0x08,
        kPageCenterHorizontally = 0x10,
        kPageCenterVertically = 0x20,
        kPageDownThenOver = 0x40,
        kPageScaleByPercent = 0x80,
        kPageUniformSubCharts = 0x100,
        kPageUniformMasterElements = 0x200,
        kPagePrintComments = 0x1000,
        kPageOptionsMask = 0x13F8,
    };

    enum EOrientation : int32_t {
        kOrientationPortrait = 1,
        kOrientationLandscape = 2,
    };

    // Paper codes of the print device mode; a custom paper has its size in paperExtent.
    enum EPaperCode : int32_t {
        kPaperCustom = 0,
        kPaperLetter = 1,
        kPaperA4 = 9,
    };

    explicit CSubChartStyle(uint32_t initialMask);
    CSubChartStyle(const CSubChartStyle&) = default;
    CSubChartStyle& operator=(const CSubChartStyle&) = default;
    ~CSubChartStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CSubChartStyle& CopyFrom(const CSubChartStyle& src);
    CSubChartStyle& FillFrom(const CSubChartStyle& src);
    // The paper extents count only for two custom papers.
    CSubChartStyle& IntersectWith(const CSubChartStyle& src);
    bool IsEqual(const CSubChartStyle& src) const;

    bool CenterHorizontally() const { return (options & kOptionCenterHorizontally) != 0; }
    bool CenterVertically() const { return (options & kOptionCenterVertically) != 0; }
    void SetCenterHorizontally(bool on) { SetOption(kOptionCenterHorizontally, on); }
    void SetCenterVertically(bool on) { SetOption(kOptionCenterVertically, on); }

    uint32_t mask;
    uint32_t options = 0;
    CQuadD margins;
    CPairD pairA;
    CPairD subChartPair;
    int32_t orientation = kOrientationPortrait;  // EOrientation
    int32_t paperSize = kPaperCustom;            // EPaperCode
    CPairD paperExtent;                          // (width, height) in inches
    CQuadD pageMargins;
    double pageOverlap = 0.0;
    int32_t pageAcross = 0;
    int32_t pageDown = 0;
    int32_t scale1 = 0;  // percent of the actual size
    int32_t scale2 = 0;

private:
    void SetOption(uint32_t bit, bool on) { options = on ? options | bit : options & ~bit; }
    uint32_t Differing(const CSubChartStyle& src, uint32_t bits) const;
};

// Registers the property of the sub-chart kind.
void RegisterSubChartStyleKinds();

}  // namespace ywx
