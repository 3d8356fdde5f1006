#pragma once

#include <memory>

namespace ywx {

class CDataFactory;
class XChPosition;

// Keeps a project's sub-charts in line with the positions marked as sub-chart roots. The
// project makes one at construction and deletes it with itself.
class XSubChartKeeper {
public:
    virtual ~XSubChartKeeper() = default;
    // Brings the sub-charts in line with the split marks at the end of the outermost edit.
    virtual void Reconcile() = 0;
    // The split mark of a position was set (or its group must be looked at again) or cleared
    // during the running edit. A keeper that follows no marks ignores them.
    virtual void OnSplitSet(XChPosition* /*position*/) {}
    virtual void OnSplitCleared(XChPosition* /*position*/) {}
};

// Makes the keeper of a project; null when none can be made.
using SubChartKeeperMaker = std::unique_ptr<XSubChartKeeper> (*)(CDataFactory* project);

inline SubChartKeeperMaker& SubChartKeeperMakerSlot()
{
    static SubChartKeeperMaker maker = nullptr;
    return maker;
}

// Installed once at start-up by the storage code; answers the maker installed before.
inline SubChartKeeperMaker SetSubChartKeeperMaker(SubChartKeeperMaker maker)
{
    const SubChartKeeperMaker old = SubChartKeeperMakerSlot();
    SubChartKeeperMakerSlot() = maker;
    return old;
}

inline std::unique_ptr<XSubChartKeeper> MakeSubChartKeeper(CDataFactory* project)
{
    const SubChartKeeperMaker maker = SubChartKeeperMakerSlot();
    return maker ? maker(project) : nullptr;
}

}  // namespace ywx
