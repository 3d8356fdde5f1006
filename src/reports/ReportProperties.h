#pragma once

#include <cstdint>

namespace ywx {

// Property ids of a report definition. They are stored in files and undo records and never
// change; the low four bits give the kind of the value.
enum EReportProperty : int32_t {
    kReportPropCriteria = 17,  // the criteria expression's stored form
    kReportPropHeaderFont = 42,
    kReportPropHeaderFormat = 58,
    kReportPropText36Font = 74,
    kReportPropText36Format = 90,
    kReportPropColumnFont = 106,
    kReportPropColumnFormat = 122,
    kReportPropCountFont = 138,
    kReportPropCountFormat = 154,
    kReportPropFlags = 160,
    kReportPropOddBackground = 186,
    kReportPropEvenBackground = 202,
    kReportPropAuxValue = 212,
    kReportPropAuxSize = 233,  // two doubles
    kReportPropTotalWidth = 244,
    kReportPropCountWidth = 260,
    kReportPropFieldWidth = 276,
    kReportPropTotalCountFont = 298,
    kReportPropTotalCountFormat = 314,
    kReportPropOwnFont = 330,
    kReportPropOwnFormat = 346,
    kReportPropLoLevel1 = 356,
    kReportPropLoLevel2 = 372,
    kReportPropHiLevel1 = 388,
    kReportPropHiLevel2 = 404,
    kReportPropPredefinedName = 419,
    kReportPropHidden = 432,  // 1: left out of the Reports panel's list
};

// The value of the hidden flag that leaves a report out of the panel's list.
constexpr uint8_t kReportHidden = 1;

// Property ids of a report's grouping level.
enum ERepGroupProperty : int32_t {
    kRepGroupPropFlags = 20,
    kRepGroupPropType = 36,
    kRepGroupPropOptions = 52,
    kRepGroupPropFont = 74,
    kRepGroupPropFormat = 90,
    kRepGroupPropWidth = 100,
};

// Property ids of a grouping level's summary.
enum ERepSummaryProperty : int32_t {
    kRepSummaryPropFont = 26,
    kRepSummaryPropFormat = 42,
    kRepSummaryPropField = 58,  // appends a field; written once per field
};

// Property id of a sort key.
constexpr int32_t kRepSortPropDescend = 16;

// Property ids of a report column.
enum ERepSelProperty : int32_t {
    kRepSelPropFont = 26,
    kRepSelPropFormat = 42,
    kRepSelPropWidth = 52,
};

// Item ids that stand for no field: the grouping level of the whole report, and a level, key or
// column without a field.
constexpr int32_t kReportLevelId = -1;
constexpr int32_t kItemWithoutField = -2;

// The summary kinds of a grouping level, which are the summaries' ids.
enum ERepSummaryKind : int32_t {
    kSummaryTotals = 0,
    kSummaryAverage = 1,
    kSummaryMinimum = 2,
    kSummaryMaximum = 3,
    kSummaryKindCount = 4,
};

// Change flags a report announces: its content, and a width of an item.
constexpr uint32_t kReportChangedContent = 4;
constexpr uint32_t kReportChangedWidth = 32;

// Format versions at which report properties were added.
constexpr int32_t kReportVersionLevels = 0x600F2;      // level limits, peers flag, fieldless items
constexpr int32_t kReportVersionPredefined = 0x900F2;  // predefined name and hidden flag

// Texts of a new report's name and of the names a report reader makes up (string table ids).
constexpr int kStrNewReportName = 7039;
constexpr int kStrReportNameFormat = 3305;

}  // namespace ywx
