#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "core/XVariant.h"
#include "expressions/CExpression.h"
#include "styles/CBackgroundValue.h"
#include "styles/CStyle.h"

namespace ywx {

class XLocaleInfo;

// The page and layout settings of a report (kind 39). Several bits cover two or three fields. The
// record owns its criteria: every copy of the record takes a clone.
class CReportStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskExpand = 0x01,
        kMaskPercentage = 0x02,
        kMaskLandscape = 0x04,
        kMaskCriteria = 0x08,
        kMaskOddRows = 0x10,   // backgroung_odd and countwidth
        kMaskEvenRows = 0x20,  // backgroung_even and fieldwidth
        kMaskPaper = 0x40,     // showgrid, paperKind and paperSize
        kMaskTotal = 0x80,     // totalwidth and includepeers
        kMaskLoLevel = 0x100,
        kMaskHiLevel = 0x200,
        kMaskReportText = 0x400,
        kMaskReportSwitch = 0x800,
    };
    static constexpr uint32_t kAllFieldsMask = 0xFFF;

    // The bits of the report's flag byte that the boolean fields become.
    enum : uint8_t {
        kReportFlagExpand = 0x01,
        kReportFlagPercentage = 0x02,
        kReportFlagLandscape = 0x04,
        kReportFlagShowGrid = 0x40,
        kReportFlagIncludePeers = 0x80,
    };

    // Paper codes of the printing system.
    enum EPaperKind : int32_t {
        kPaperCustom = 0,  // paperSize gives the size
        kPaperLetter = 1,
        kPaperA4 = 9,
    };
    // The paper a new report takes: A4 where the user measures in metric units, else Letter.
    static int32_t DefaultPaperKind(XLocaleInfo* locale);

    explicit CReportStyle(uint32_t initialMask);
    CReportStyle(const CReportStyle& other);
    CReportStyle& operator=(const CReportStyle& other);
    ~CReportStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    // Copies every field; the criteria is cloned, or cleared when src has none.
    CReportStyle& CopyFrom(const CReportStyle& src);
    CReportStyle& FillFrom(const CReportStyle& src);
    // Two reports never share a criteria, not even the same one.
    CReportStyle& IntersectWith(const CReportStyle& src);
    // Criteria compare by identity.
    bool IsEqual(const CReportStyle& src) const;

    uint32_t mask;
    uint8_t expand = 0;
    uint8_t percentage = 0;
    uint8_t landscape = 0;
    uint8_t showgrid = 0;
    XPtr<CExpression> criteria;
    CBackgroundValue backgroung_odd;
    CBackgroundValue backgroung_even;
    int32_t paperKind = kPaperCustom;  // EPaperKind or another paper code
    CSizeD paperSize;                  // used when paperKind is kPaperCustom
    int32_t totalwidth = 0;
    int32_t countwidth = 0;
    int32_t fieldwidth = 0;
    int32_t lolevel[2] = {};
    int32_t hilevel[2] = {};
    uint8_t includepeers = 0;
    XVariant reportText;
    uint8_t reportSwitch = 0;
};

// Registers the property of the report style kind.
void RegisterReportStyleKinds();

}  // namespace ywx
