#pragma once

#include <cstdint>

namespace ywx {

// Grows with every change a data factory hears of (objects added, removed or changed, a change
// recorded), in any project: what is derived from model objects stays valid while it stays the
// same.
uint64_t GetModelChangeStamp();

// While one lives, the changes its thread makes do not move the stamp one by one: they move it
// once, as the outermost one ends. A project's load makes hundreds of thousands of changes that
// nothing derived from the model sees before the load is over, and moving a stamp that any
// thread may read costs a locked operation each.
class CModelChangeBatch {
public:
    CModelChangeBatch();
    ~CModelChangeBatch();
    CModelChangeBatch(const CModelChangeBatch&) = delete;
    CModelChangeBatch& operator=(const CModelChangeBatch&) = delete;
};

}  // namespace ywx
