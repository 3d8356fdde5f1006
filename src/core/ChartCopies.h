#pragma once

#include <cstdint>

#include "core/CFullCopy.h"

namespace ywx {

class CDataUnknown;

// Copies every child of the type that the source lists into the target's child of the same
// type and id, made there when the target has none.
void CopyChildrenOfType(CDataUnknown* source, CDataUnknown* target, int32_t typeCode);

// Copies a chart into another chart of the same scenario. A target in another hierarchy first
// receives that hierarchy's restriction set, records and line formats under their ids, so
// that the copied positions find their records.
class CChartCopy : public CFullCopy {
public:
    explicit CChartCopy(CDataUnknown* target) : CFullCopy(target, 0) {}

    void Run(CDataUnknown* sourceChart);
};

// Copies a branch of positions below a target position. Positions are placed by the branch
// walk itself, from an explicit work list, so a deep chain never deepens the call stack.
class CBranchCopy : public CFullCopy {
public:
    explicit CBranchCopy(CDataUnknown* target) : CFullCopy(target, 0) {}

    // asChild: the source itself becomes a child of the target; otherwise the source's data go
    // into the target and its sub-positions below it. finish: the source chart's drawings,
    // the line formats whose ends arrived and the auxiliary lines follow the branch.
    void Run(CDataUnknown* sourcePosition, bool asChild, bool finish);

    // Positions are left to the branch walk.
    void OnChild(CDataUnknown* child) override;

private:
    void Finish(CDataUnknown* sourcePosition);
};

// Copies a sub-chart into another sub-chart: the branch below its root goes below the target's
// root, and the drawings anchored to it go into the target's chart.
class CSubChartCopy : public CFullCopy {
public:
    explicit CSubChartCopy(CDataUnknown* target) : CFullCopy(target, 0) {}

    void Run(CDataUnknown* sourceSubChart);

    // The root position is copied as a branch into the target's root.
    void OnChild(CDataUnknown* child) override;
};

}  // namespace ywx
