/*
 * Forwards a branch's arrangement to one registered builder function, either run at once or
 * deferred until its root is notified.
 */
#include "scene/LayoutMakerRuns.h"

namespace nsLayout {

namespace {

// Stays null until registration; a later registration replaces the earlier one.
BuildLayoutMakerTreeFn g_builder = nullptr;

}  // namespace

void RegisterLayoutMakerTreeBuilder(BuildLayoutMakerTreeFn builder)
{
    g_builder = builder;
}

bool RunLayoutMaker(ywx::CQVGroupBox* branch, ywx::CLayoutInfo* info)
{
    if (g_builder == nullptr) {
        return false;
    }
    g_builder(branch, info, false);  // the root maker is destroyed here
    return true;
}

std::unique_ptr<ILayoutMakerRoot> CreateDeferredLayoutMaker(ywx::CQVGroupBox* branch,
                                                            ywx::CLayoutInfo* info)
{
    return g_builder != nullptr ? g_builder(branch, info, true) : nullptr;
}

void FinishDeferredLayoutMaker(std::unique_ptr<ILayoutMakerRoot>& holder)
{
    // Emptying the holder first leaves it null while Notify runs, so finishing the same holder
    // again does nothing.
    std::unique_ptr<ILayoutMakerRoot> maker = std::move(holder);
    if (maker) {
        maker->Notify();
    }
}

}  // namespace nsLayout
