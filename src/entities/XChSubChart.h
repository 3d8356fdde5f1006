#pragma once

#include "core/XObj.h"

namespace ywx {

// A sub-chart of a chart.
class XChSubChart : public virtual XObj {
protected:
    ~XChSubChart() override = default;
};

}  // namespace ywx
