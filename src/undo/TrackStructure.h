#pragma once

#include <cstddef>
#include <cstdint>

namespace ywx {

class CChart;
class CHierarchy;
class CPosition;
class CProject;
class CTracking;
class CDataUnknown;

// The hierarchy operations the co-manager solver and the relation fixers restructure with,
// each applied in every chart of the position's hierarchy. A position without a hierarchy is
// left alone.
namespace TrackStructure {

CProject* ProjectOf(CDataUnknown* object);
CTracking* TrackingOf(CDataUnknown* object);
CHierarchy* HierarchyOf(CPosition* position);
CChart* ChartOf(CPosition* position);
// The root of the chart's second spare sub-chart, where restructuring parks positions.
CPosition* ParkingOf(CPosition* position);

// The children besides the assistants group box.
size_t MemberCount(const CPosition* position);
// The same count with the members of a group box counted in its place.
size_t BoxMemberCount(const CPosition* position);
bool HoldsGroup(const CPosition* position);
bool IsAssistantsCode(int32_t code);

// Re-links the position under the parent; with cleanup a group left behind with at most one
// member is dissolved.
void MovePosition(CPosition* position, CPosition* parent, bool cleanup);
void SetGroupBox(CPosition* position, bool on, int32_t code, int32_t id, int32_t flag);
void SetBranchArrangement(CPosition* position, int32_t code, int32_t id);
// A new co-box of the position; null when none was made.
CPosition* AddCoManager(CPosition* position, int32_t id);
// A new assistants group box of the position; null when none was made.
CPosition* AddAssistantGroup(CPosition* position, int32_t id);
void RemovePosition(CPosition* position);
// Deletes the object through the project's delete command.
void DeleteThroughCommand(CDataUnknown* object);
// Applies the collapsed switch of the position's layout.
void SetCollapsed(CPosition* position, bool collapsed);

}  // namespace TrackStructure
}  // namespace ywx
