#pragma once

#include <cstddef>

namespace qvplatform {

// Memory of its own from the system, at an address that is a multiple of `alignment` (a power
// of two, a multiple of the page), offered to the kernel for large pages: for pools of large
// charts, whose blocks would otherwise be touched a small page at a time, and whose memory goes
// back to the system the moment it is given back, whatever the heap's own thresholds have
// become meanwhile. `bytes` is a multiple of the page. Null when nothing can be mapped.
char* MapAlignedRegion(std::size_t bytes, std::size_t alignment);
// Gives back a region of MapAlignedRegion, or a whole-page part of one.
void UnmapRegion(void* start, std::size_t bytes);

}  // namespace qvplatform
