#pragma once

#include "core/XPtr.h"

namespace ywx {

// A sub-chart of a chart.
class XChSubChart : public virtual XObj {
public:
    // The chart that owns the sub-chart.
    virtual bool GetChart(XPtr<XObj>* /*out*/) { return false; }

protected:
    ~XChSubChart() override = default;
};

}  // namespace ywx
