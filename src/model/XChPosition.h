#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CDataUnknown;

// Kinds of positions as the backbone reads them.
enum EPositionKind : int32_t {
    kPositionKindGroupRecord = 1,  // the position of a group record
    kPositionKindAssistant = 2,    // never among the backbone downs
    kPositionKindGrouping = 6,     // a grouping position, whose children are its members
};

// What the hierarchy, its records and the field values need of a position (a box of a chart).
// Positions hand out plain pointers that stay valid while their chart lives.
class XChPosition : public virtual XObj {
public:
    virtual int32_t GetKind() = 0;
    // The record the position stands for; null for none.
    virtual CDataUnknown* GetRecordObject() = 0;
    virtual CDataUnknown* GetChartObject() = 0;
    virtual CDataUnknown* GetSubChartObject() = 0;
    // Drops the cached content and layout of the box.
    virtual void ResetCachedLayout() = 0;
    virtual XChPosition* GetParentPosition() = 0;
    // The number of children; memberCount receives the members of the group position.
    virtual int32_t GetChildCount(int32_t& memberCount) = 0;
    // The child at the index and its kind; null past the end.
    virtual XChPosition* GetChildKind(int32_t index, int32_t& kind) = 0;
    // The member at the index of the position's group; null past the end.
    virtual XChPosition* GetGroupMember(int32_t index) = 0;
    // The nearest ancestor of kind 1 to 4 and its kind; null for none.
    virtual XChPosition* GetBackboneAncestor(int32_t& kind) = 0;
    // The position of the same record in the chart; null for none.
    virtual XChPosition* GetTwinInChart(CDataUnknown* chart) = 0;
    // The box that shows the position: itself, or the multi-record box hosting it.
    virtual XChPosition* GetDisplayedForm() = 0;

protected:
    ~XChPosition() override = default;
};

}  // namespace ywx
