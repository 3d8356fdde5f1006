#pragma once

#include <memory>

namespace ywx {

class CDataFactory;

// Keeps a project's sub-charts in line with the positions marked as sub-chart roots. The
// project makes one at construction and deletes it with itself.
class XSubChartKeeper {
public:
    virtual ~XSubChartKeeper() = default;
    virtual void Reconcile() = 0;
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
