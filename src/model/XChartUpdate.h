#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class CProject;
class XCommand;
class XIterator;

// What the end of an edit asks of a chart (type -42) to bring its arrangement up to date.
class XChartUpdate : public virtual XObj {
public:
    // The object the chart's arrangement starts from; null when the chart has none.
    virtual CDataUnknown* GetChartRoot() = 0;
    // Whether the chart's second root object is empty (false when there is none).
    virtual bool IsSecondRootEmpty() = 0;
    // Marks the positions by the chart's reference group (or clears the marks without one).
    virtual bool RefreshRefGroupMarks() = 0;
    // Sets or clears the second-form mark of the positions the group marked; flag is unused.
    virtual bool ApplyRefGroupHighlight(bool flag) = 0;
    virtual void FixLevels() = 0;
    virtual void RecalculateFormulas() = 0;
    // Lets every position from the chart's root refresh its derived connection state.
    virtual void RefreshConnections() = 0;
    // Rebuilds the chart's lists of sub-charts and of shown sub-charts.
    virtual void RebuildSubChartLists() = 0;
    virtual void GetSubCharts(XPtr<XIterator>& out) = 0;

protected:
    ~XChartUpdate() override = default;
};

// What the end of an edit and the project's commands ask of a position (type -39).
class XPositionUpdate : public virtual XObj {
public:
    // Tidy-up passes of the commit over children arranged in groups: group numbers and size,
    // then the order of left and right groups.
    virtual void NormalizeGroupedArrangement() = 0;
    virtual void SortGroupChildren() = 0;
    // The sub-chart at the top of the position's owners; null when the top is no sub-chart.
    virtual CDataUnknown* FindOwningSubChart() = 0;
    virtual bool IsDeletable() = 0;
    // Deletes the position with its branch.
    virtual void DeleteWithBranch() = 0;
    // The position this one is a subordinate of; null at the top.
    virtual CDataUnknown* GetParentPosition() = 0;
    // The positions directly below, in their order.
    virtual void GetSubordinates(std::vector<XPtr<CDataUnknown>>& out) = 0;
    // The first (0) and second (1) special subordinate links; null when unset.
    virtual CDataUnknown* GetSpecialSubordinate(int32_t which) = 0;
    virtual bool HasSubPosition() = 0;

protected:
    ~XPositionUpdate() override = default;
};

// A drawing's two lists of members, as the sort command orders them.
class XDrawingMembers : public virtual XObj {
public:
    // Sorts each list stably by the ordering given.
    virtual void SortMembers(const std::function<bool(XObj*, XObj*)>& less) = 0;

protected:
    ~XDrawingMembers() override = default;
};

// Compares objects of one type for the project's sort command.
class XCompare : public virtual XObj {
public:
    // The type code of the objects compared.
    virtual int32_t GetComparedType() = 0;
    // Negative, zero or positive.
    virtual int32_t Compare(XObj* first, XObj* second) = 0;

protected:
    ~XCompare() override = default;
};

// The chart-model commands that the project only dispatches: re-parenting, the coded chart
// operation and the subtree move. Installed once at start-up by the chart model.
using ChartCommandHandler = void (*)(CProject& project, const XCommand& command);

inline ChartCommandHandler& ChartCommandHandlerSlot()
{
    static ChartCommandHandler handler = nullptr;
    return handler;
}

// Answers the handler installed before.
inline ChartCommandHandler SetChartCommandHandler(ChartCommandHandler handler)
{
    const ChartCommandHandler old = ChartCommandHandlerSlot();
    ChartCommandHandlerSlot() = handler;
    return old;
}

}  // namespace ywx
