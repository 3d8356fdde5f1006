#pragma once

#include <cstdint>

#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XPtr.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "model/XChPosition.h"

namespace ywx {

// A design map as its users see it (box designs, position designs, the sub-chart design and
// the project's defaults): design lists keyed by the field they style, -1 for the box.
class XChBoxDesign : public virtual XObj {
public:
    virtual int64_t GetStorageKey() { return -1; }
    // -1 for designs that have no number of their own; box designs answer their id.
    virtual int32_t GetId() { return -1; }
    // The design as a position, so that a box can be drawn from it; only box designs answer.
    virtual bool GetAsPosition(XPtr<XChPosition>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // The design lists in id order.
    virtual void GetDesignLists(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }
    // The design list with the id (-1: the box itself; for a sub-chart design a title slot).
    virtual bool FindDesignList(int32_t /*id*/, XPtr<XChDesignList>& out)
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
