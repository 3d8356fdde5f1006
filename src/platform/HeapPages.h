#pragma once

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

}  // namespace qvplatform
