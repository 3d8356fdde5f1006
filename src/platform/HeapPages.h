#pragma once

#include <cstddef>

namespace qvplatform {

// Starts the program again with glibc's malloc asking the kernel for huge pages, when the kernel
// hands them out only on request. A chart of many persons builds hundreds of megabytes of small
// objects; with 4 KB pages each first touch of a page is a fault of its own, and on virtual
// machines those faults cost far more than the work done in the page. glibc reads its tunables
// once, when the program loads, so the only way to set one is to run again with it. Returns
// (and the program goes on as it is) when the tunable is already set, when the kernel gives
// huge pages to every heap anyway or never does, when the allocator is not glibc's (sanitizer
// builds), or when the program cannot be run again. argv must end with a null pointer.
void UseHugeHeapPages(char** argv);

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
