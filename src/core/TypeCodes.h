#pragma once

#include <cstdint>

namespace ywx {

// Type codes of the stored classes. They are written into files and undo records and never
// change.
enum ETypeCode : int32_t {
    kTypeNone = -1,
    kTypeTracking = -6,
    kTypeSummary = -7,
    kTypePerson = -8,
    kTypeOffice = -9,  // also the id space shared by hierarchies, records, charts and positions
    kTypeIndex = -10,
    kTypeReport = -11,
    kTypeProfile = -12,
    kTypeClamping = -13,
    kTypeRefGroup = -14,
    kTypeBoxDesign = -15,
    kTypeEasyDesign = -16,
    kTypeScenario = -17,
    kTypeFieldDef = -18,
    kTypeBoxLayout = -19,
    kTypeSpacingFmt = -20,
    kTypeSubChartFmt = -21,
    kTypeShadow = -22,
    kTypeBoxFmt = -23,
    kTypeBckFmt = -24,
    kTypeLineFmt = -25,
    kTypeArrowFmt = -26,
    kTypeTextFmt = -27,
    kTypeLogFont = -28,
    kTypeMoneyFmt = -29,
    kTypeAmountFmt = -30,
    kTypePictureFmt = -31,
    kTypePictureUrl = -32,
    kTypeConstant = -33,
    kTypeChartCache = -34,
    kTypeAuthor = -35,
    kTypeDrawing = -36,
    kTypeFieldFmt = -37,
    kTypeConnector = -38,
    kTypePosition = -39,
    kTypeSubTitle = -40,
    kTypeSubChart = -41,
    kTypeChart = -42,
    kTypeAuxLine = -43,
    kTypeAuxFmt = -44,
    kTypeRecord = -45,
    kTypeFieldVal = -46,
    kTypeHierarchy = -47,
    kTypeProject = -48,
    kTypeDesignMap = -49,
    kTypeDesignList = -50,
    kTypeDesignItem = -51,
    kTypeClampingItem = -52,
    kTypeProfileItem = -53,
    kTypeIndexItem = -54,
    kTypeRepSummary = -55,
    kTypeRepSelItem = -56,
    kTypeRepSortItem = -57,
    kTypeRepGroupItem = -58,
    kTypeItemField = -59,
    kTypeItemLabel = -60,
    kTypeSeparator = -61,
    kTypeItemsRow = -62,
    kTypeRowsCell = -63,
    kTypeGridLine = -64,
    kTypeDrawingLegend = 4001,
    kTypeDrawingLegendItem = 4002,
    kTypeDrawingTable = 4003,
    kTypeDrawingTableItem = 4004,
    kTypeSummaryItem = 4005,
    kTypeTrackItem = 4006,
    kTypeTrackDoing = 4007,
    kTypeStagingAreaItem = 4008,
    kTypeL6Root = 4010,
    kTypeL6Cell = 4011,
    kTypeL6Item = 4012,
    kTypeCriteria = 4020,
};

// Codes 0 to 4000 and from 10000 on are option objects, whose type code is their option code.
constexpr int32_t kFirstBuiltinHighCode = 4001;
constexpr int32_t kLastBuiltinHighCode = 9999;

// Whether creations and deletions of objects of this type are announced to the watch paths.
constexpr bool IsWatchedTypeCode(int32_t typeCode)
{
    return typeCode < 0 || (typeCode >= kFirstBuiltinHighCode && typeCode <= kLastBuiltinHighCode);
}

// Ids of the constants' id space that are never handed out: the built-in "TODAY" constant and
// two values that packed expressions read as the variables RELLEVEL and ABSLEVEL.
constexpr int32_t kConstantIdToday = 100;
constexpr int32_t kConstantIdRelLevel = 0x4C455208;
constexpr int32_t kConstantIdAbsLevel = 0x53424108;

// Id of the project object within its own factory.
constexpr int32_t kProjectId = 0;
// An id of -1 given to a creation asks for the next free id of the type.
constexpr int32_t kNextFreeId = -1;
// Ids at or above the ceiling, as a file may name them, do not move an id counter: one such id
// would otherwise leave no new ids at all. New ids stay below it.
constexpr int32_t kIdCeiling = 0x7FFF0000;
// The answer for the next free id of an id space whose counter has reached the ceiling; a
// creation with it is refused.
constexpr int32_t kNoFreeId = INT32_MIN;

}  // namespace ywx
