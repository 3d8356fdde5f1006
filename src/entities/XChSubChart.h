#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XPtr.h"

namespace ywx {

class XChPosition;

// A sub-chart of a chart: one part of the page with its own root position.
class XChSubChart : public virtual XObj {
public:
    // The chart that owns the sub-chart.
    virtual bool GetChart(XPtr<XObj>* /*out*/) { return false; }
    // The sub-chart's root position; null while none is bound to it.
    virtual XChPosition* GetRootPosition() { return nullptr; }
    // The largest level of the sub-chart's positions; 0 when it has none.
    virtual int32_t GetDeepestLevel() { return 0; }

    // Binds (or, with null, unbinds) the sub-chart's root position.
    virtual void SetRootPosition(XChPosition* /*position*/) {}

    // The drawings anchored to the sub-chart itself or to a position inside it.
    virtual bool GetAnchoredDrawings(XPtr<XIterator>& out)
    {
        out.ResetObjectPtr();
        return false;
    }

protected:
    ~XChSubChart() override = default;
};

}  // namespace ywx
