#pragma once

#include <cstddef>

namespace qvplatform {

// Has the kernel back fresh memory before the program first writes to it, on a thread of its
// own. Opening a large chart builds several hundred megabytes of objects; each first write to a
// fresh page makes the kernel zero it, which on virtual machines costs more than the work done in
// the page. Done ahead, on another core, the main thread finds the pages there.
//
// StartPagePrefetch keeps the heap's room above its top (malloc grows the heap some tens of
// megabytes at a time) backed as it grows. PrefetchPages asks the same for a mapping the caller
// has just made (a pool's region). Both are only advice: contents never change, and on a kernel
// without the request, in a sanitizer build or without glibc they do nothing.
void StartPagePrefetch();
void PrefetchPages(void* start, std::size_t bytes);

}  // namespace qvplatform
