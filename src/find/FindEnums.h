#pragma once

#include <cstdint>

namespace nsFind {

// The pages of the find window; the values are bits, so a set of modes is an int.
enum EFindMode : int32_t {
    kModeNone = 0,
    kModeFind = 1,
    kModeReplace = 2,
    kModeAdvanced = 4,
};

enum ESearchType : int32_t {
    kSearchSelectAll = 0,  // select every matching box at once
    kSearchOneByOne = 1,   // go to the matching boxes one at a time
};

enum ESearchArea : int32_t {
    kAreaEntireChart = 0,
    kAreaActiveSubChart = 1,
    kAreaSelection = 2,
};

enum EReplaceType : int32_t {
    kReplaceTypeFind = 0,     // no replacement running
    kReplaceTypeReplace = 1,  // a replacement is running
};

enum ESelectionState : int32_t {
    kNothingSelected = 0,
    kSomethingSelected = 1,
};

// The comparison of an advanced row.
enum ECondition : int32_t {
    kConditionNone = -1,
    kConditionContains = 0,
    kConditionEqual = 1,
    kConditionNotEqual = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionGreaterOrEqual = 5,
    kConditionLessOrEqual = 6,
    kConditionEmpty = 7,
    kConditionNotEmpty = 8,
    kConditionHidden = 9,
    kConditionExcludedFromCalculation = 10,
    kConditionExcludedFromCounts = 11,
};

// How an advanced row joins the rows above it.
enum EAdvOperation : int32_t {
    kOperationFirstRow = -1,
    kOperationBlank = 0,
    kOperationOr = 1,
    kOperationAnd = 2,
};

// What a processor searches: every shown field, one field, or the criteria expression.
enum ESearchKind : int32_t {
    kSearchKindAllFields = 0,
    kSearchKindOneField = 1,
    kSearchKindCriteria = 2,
};

}  // namespace nsFind
