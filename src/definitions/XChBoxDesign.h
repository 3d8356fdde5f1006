#pragma once

#include <cstdint>

#include "core/CDataUnknown.h"
#include "core/XPtr.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"

namespace ywx {

// A box design: a chart's design of one level, its sub-chart design or a restriction's target.
class XChBoxDesign : public virtual XObj {
public:
    // The design item for a field id (-1: the box itself; for a sub-chart design the part).
    virtual bool GetDesignItem(int32_t /*fieldId*/, XPtr<XChDesignItem>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // The design's design list (child of type -50) with the id.
    virtual bool GetDesignList(int32_t /*id*/, XPtr<XChDesignList>& out)
    {
        out.ResetObjectPtr();
        return false;
    }

protected:
    ~XChBoxDesign() override = default;
};

// Makes a chart's sub-chart design (type -49, id -41) under the chart, not yet attached; on
// success out holds the only reference. The box designs install it once at start-up.
using SubChartDesignMaker = bool (*)(CDataUnknown* chart, XPtr<CDataUnknown>& out);

inline SubChartDesignMaker& SubChartDesignMakerSlot()
{
    static SubChartDesignMaker maker = nullptr;
    return maker;
}

// Answers the maker installed before.
inline SubChartDesignMaker SetSubChartDesignMaker(SubChartDesignMaker maker)
{
    const SubChartDesignMaker old = SubChartDesignMakerSlot();
    SubChartDesignMakerSlot() = maker;
    return old;
}

inline bool MakeSubChartDesign(CDataUnknown* chart, XPtr<CDataUnknown>& out)
{
    out.ResetObjectPtr();
    const SubChartDesignMaker maker = SubChartDesignMakerSlot();
    return maker && maker(chart, out) && out;
}

}  // namespace ywx
