#pragma once

#include <cstdint>

namespace ywx {

// The style property kinds. The numbers are stored in files and undo records and never change.
// Each kind holds one style record class, named beside it; several kinds share a record class.
enum EXProperty : int32_t {
    kPropBoxStyle = 0,                 // CBoxStyle
    kPropBoxShadow = 1,                // CShadowStyle
    kPropLineStyle = 2,                // CLineStyle
    kPropLineShadow = 3,               // CShadowStyle
    kPropTextStyle = 4,                // CTextStyle
    kPropTextShadow = 5,               // CShadowStyle
    kPropImageStyle = 6,               // CQvImageStyle
    kPropSubChartStyle = 7,            // CSubChartStyle
    kPropSubTitleStyle = 8,            // CSubTitleStyle
    kPropDrawingStyle = 9,             // CDrawingStyle
    kPropFieldDefStyle = 10,           // CFieldDefStyle
    kPropDateTimeFormat = 11,          // CDateTimeStyle
    kPropAmountFormat = 12,            // CAmountStyle
    kPropMoneyFormat = 13,             // CMoneyStyle
    kPropFieldValStyle = 14,           // CFieldValStyle
    kPropNameFormat = 15,              // CNameStyle
    kPropBranchStyle = 16,             // CBranchLayout
    kPropBranchSpacing = 17,           // CSpacingStyle
    kPropPositionLayout = 18,          // CPosLayout
    kPropLSBoxLayoutStyle = 19,        // CLSBoxLayoutStyle
    kPropItemLineStyle1 = 20,          // CLineStyle
    kPropItemLineStyle2 = 21,          // CLineStyle
    kPropLSItemStyle = 22,             // CLSItemStyle
    kPropProjectStyle = 23,            // CProjectStyle
    kPropL5PositionStyle = 24,         // CL5PosStyle
    kPropGroupLayout = 25,             // CGroupLayout
    kPropDesignItemStyle = 26,         // CDesignItemStyle
    kPropFormulaStyle = 27,            // CFormulaStyle
    kPropTextStyle2 = 28,              // CTextStyle
    kPropProfileItemStyle = 29,        // CProfileItemStyle
    kPropProfileStyle = 30,            // CProfileStyle
    kPropExpGroupStyle = 31,           // CExpGroupStyle
    kPropPictureImage = 32,            // CPictureImage
    kPropAuxLineStyle = 33,            // CAuxLineStyle
    kPropRepGroupStyle = 34,           // CRepGroupStyle
    kPropReportTextStyle1 = 35,        // CTextStyle
    kPropReportTextStyle2 = 36,        // CTextStyle
    kPropReportTextStyle3 = 37,        // CTextStyle
    kPropReportTextStyle4 = 38,        // CTextStyle
    kPropReportStyle = 39,             // CReportStyle
    kPropNoKind = 40,                  // not a kind: never created
    kPropChartStyle = 41,              // CChartStyle
    kPropIndexItemStyle = 42,          // CIndexItemStyle
    kPropIndexStyle = 43,              // CIndexStyle
    kPropConstantStyle = 44,           // CConstantStyle
    kPropDrawingTableStyle = 45,       // CDrawingTableStyle
    kPropDrawingTableItemStyle = 46,   // CDrawingTableItemStyle
    kPropDrawingLegendItemStyle = 47,  // CDrawingLegendItemStyle
    kPropL6BoxLayoutStyle = 48,        // CL6BoxLayoutStyle
    kPropL6CellStyle = 49,             // CL6CellStyle
    kPropL6ItemStyle = 50,             // CL6ItemStyle
    kPropL6PositionStyle = 51,         // CL6PosStyle
    kPropSplitStyle = 52,              // CSplitStyle
    kPropFormula6 = 53,                // CFormula6
    kPropPictureStyle = 54,            // CPictureStyle
    kPropPictureShadow = 55,           // CShadowStyle
    kPropTextShadow2 = 56,             // CShadowStyle
    kPropSummaryStyle = 57,            // CSummaryStyle
    kPropSummaryItemStyle = 58,        // CSummaryItemStyle
    kPropTrackingStyle = 59,           // CTrackingStyle
    kPropLineLabelStyle = 60,          // CLineLabelStyle
    kPropIncrementStyle = 61,          // CIncrementStyle
    kPropStagingAreaItemStyle = 62,    // CStagingAreaItemStyle
};

// Entries of the property creator table: the kinds 0 to 62.
inline constexpr int kPropertyKindTableSize = kPropStagingAreaItemStyle + 1;

// True for the 62 kinds (0 to 62 without 40).
constexpr bool IsPropertyKind(int kind)
{
    return kind >= kPropBoxStyle && kind <= kPropStagingAreaItemStyle && kind != kPropNoKind;
}

// True for the kinds that may be created by kind: all 62, so that any property can be cloned.
constexpr bool IsCreatablePropertyKind(int kind)
{
    return IsPropertyKind(kind);
}

}  // namespace ywx
