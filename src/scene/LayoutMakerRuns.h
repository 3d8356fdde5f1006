#pragma once

#include <memory>

namespace ywx {
class CQVGroupBox;
class CLayoutInfo;
}  // namespace ywx

namespace nsLayout {

// The root of a branch's tree of layout makers, as the layout builds it.
class ILayoutMakerRoot {
public:
    virtual ~ILayoutMakerRoot() = default;
    // The notify phase that finishes a deferred arrangement.
    virtual void Notify() = 0;
};

// Builds and, unless deferred, runs the maker tree of a branch. The layout registers it once at
// start-up.
using BuildLayoutMakerTreeFn = std::unique_ptr<ILayoutMakerRoot> (*)(ywx::CQVGroupBox* branch,
                                                                     ywx::CLayoutInfo* info,
                                                                     bool deferred);
void RegisterLayoutMakerTreeBuilder(BuildLayoutMakerTreeFn builder);

// Arranges a branch now; false when no layout is registered.
bool RunLayoutMaker(ywx::CQVGroupBox* branch, ywx::CLayoutInfo* info);
// Starts a branch whose arrangement finishes later; null when no layout is registered.
std::unique_ptr<ILayoutMakerRoot> CreateDeferredLayoutMaker(ywx::CQVGroupBox* branch,
                                                            ywx::CLayoutInfo* info);
// Takes the maker out of its holder, runs its notify phase and destroys it.
void FinishDeferredLayoutMaker(std::unique_ptr<ILayoutMakerRoot>& holder);

}  // namespace nsLayout
