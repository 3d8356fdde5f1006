#pragma once

#include <cstddef>

namespace qvplatform {

// A large chart builds hundreds of megabytes of objects in a few seconds, and the kernel clears
// each fresh page at its first touch, on the thread that touches it: on a virtual machine that
// is a fifth of the time from a file to its first view. A helper thread asks the kernel to make
// pages present ahead of their use, so that the clearing runs on another core while the program
// goes on. Making a page present never changes what it holds, so a range may be asked for at any
// time, in use or not; a range that is gone by then is refused by the kernel and forgotten.
// Where the kernel cannot do it (before Linux 5.14, or another system), nothing happens.

// Asks for fresh memory that the caller will fill soon (a pool's next region) to be made present.
void PrefaultSoon(void* start, std::size_t bytes);

// Room of less than this that ReserveSoon makes is only reserved: a small list's room mostly
// lies in pages the heap has touched already, and asking costs the helpers more than it saves.
constexpr std::size_t kLeastRoomAsked = std::size_t(256) << 10;

// Gives a vector (or any container with reserve, capacity and contiguous data) room for count
// elements at once, and asks for the room past its elements to be made present while the
// caller goes on: a list of a large chart's worth grown an element at a time is copied as it
// doubles, and each of its fresh pages is faulted in on the thread that fills it.
template <class TValues>
void ReserveSoon(TValues& values, std::size_t count)
{
    if (count <= values.capacity()) {
        return;
    }
    values.reserve(count);
    const std::size_t room = (values.capacity() - values.size()) * sizeof(*values.data());
    if (room >= kLeastRoomAsked) {
        PrefaultSoon(values.data() + values.size(), room);
    }
}

// While one lives on any thread, malloc's heap grows well ahead of its use and the helper makes
// each new part present as it appears. For work that builds much (reading a chart, laying one
// out); cheap to make, so scopes may nest.
class CPrefaultScope {
public:
    CPrefaultScope();
    ~CPrefaultScope();
    CPrefaultScope(const CPrefaultScope&) = delete;
    CPrefaultScope& operator=(const CPrefaultScope&) = delete;
};

// The room malloc keeps free past its use at the top of each of its heaps once a scope has lived:
// 0 before, or where the helper cannot work. Memory a heap frees at its top stays with it up to
// that much.
std::size_t HeapLead();

// Ranges made present by the helper so far, and whether it can work here (for tests).
std::size_t PrefaultedRanges();
bool PrefaultWorksHere();

}  // namespace qvplatform
