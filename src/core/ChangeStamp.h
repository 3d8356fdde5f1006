#pragma once

#include <cstdint>

namespace ywx {

// Grows with every change a data factory hears of (objects added, removed or changed, a change
// recorded), in any project: what is derived from model objects stays valid while it stays the
// same.
uint64_t GetModelChangeStamp();

}  // namespace ywx
