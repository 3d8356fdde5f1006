#pragma once

#include <cstdint>

namespace ywx {

// The style kinds that each kind of data object carries, in the order the object lists them:
// what an object answers when asked which style properties it has. Each function stores the
// static list in out (null when it is empty) and returns its count.

// Field definitions by field type (the second byte of the type word); -1 gives the project's
// list, an unknown type none.
int GetFieldDefPropIds(const int32_t** out, int fieldType);
// Drawings by drawing kind; -1 gives the auxiliary line's list, an unknown kind none.
int GetDrawingPropIds(const int32_t** out, int drawingKind);
// A displayed field (a field format, a field of a box design) by the value kind of its field.
int GetFieldValPropIds(const int32_t** out, int valueKind);
// -1 the sub-chart, 0 to 6 its titles, anything else none.
int GetSubChartPropIds(const int32_t** out, int titleIndex);
// -1 the profile, else a profile item by the value kind of its field.
int GetProfilePropIds(const int32_t** out, int itemKind);
// An index item by the value kind of its field.
int GetIndexItemPropIds(const int32_t** out, int valueKind);
// Positions by link kind: 1 to 5 and 10 (any position; designs ask with it) the full list,
// 6 (a group box) its branch kinds, anything else none.
int GetPositionPropIds(const int32_t** out, int linkKind);
// -1 the drawing table, else a table cell by its item kind.
int GetTablePropIds(const int32_t** out, int itemKind);

// The objects whose list does not depend on a selector.
enum class EStyleListOwner {
    kProject,
    kAuxLine,
    kDrawingLegend,
    kDrawingLegendItem,
    kRefGroup,
    kProfile,
    kIndex,
    kFieldVal,
    kChartRules,
    kConnector,
    kChart,
    kSubChart,
    kBoxLayout,  // the older box layout
    kItemLabel,
    kItemField,
    kSeparator,  // and grid lines
    kRepSummary,
    kRepGroupItem,  // and report selection items
    kRepSortItem,
    kReport,
    kSummaryItem,
};
int GetOtherPropIds(const int32_t** out, EStyleListOwner owner);

// The selectors for which per-category defaults exist: field types -1, 1 to 13 and drawing
// kinds -1, 1 to 8.
int GetFieldTypeSelectors(const int32_t** out);
int GetDrawingKindSelectors(const int32_t** out);

}  // namespace ywx
