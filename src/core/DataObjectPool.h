#pragma once

#include <cstddef>

namespace ywx {

// The memory of data objects: from a process-wide pool of fixed-size blocks (FixedBlockPool.h),
// or from the general heap in builds with the address sanitizer, which then sees every object's
// life and every leak on its own.
void* AllocateDataObject(std::size_t bytes);
void FreeDataObject(void* object, std::size_t bytes) noexcept;
void FreeDataObjectUnsized(void* object) noexcept;

}  // namespace ywx
