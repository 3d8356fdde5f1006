#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class XChPosition;

// What hierarchies and scenarios need of a chart.
class XChart : public virtual XObj {
public:
    // The root position of the chart's top sub-chart; null for none.
    virtual XChPosition* GetRootPosition() = 0;
    // The project-wide storage number the chart received when it was made.
    virtual int32_t GetStorageNumber() = 0;

protected:
    ~XChart() override = default;
};

}  // namespace ywx
