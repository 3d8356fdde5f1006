#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace qvtest {

inline std::size_t PageBytes()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Pages of a mapping that are present; 0 when the kernel cannot tell.
inline std::size_t PresentPages(void* start, std::size_t bytes)
{
    const std::size_t page = PageBytes();
    std::vector<unsigned char> present((bytes + page - 1) / page);
    if (mincore(start, bytes, present.data()) != 0) {
        return 0;
    }
    std::size_t count = 0;
    for (unsigned char state : present) {
        count += state & 1;
    }
    return count;
}

}  // namespace qvtest
