#include "platform/AlignedMapping.h"

#include <sys/mman.h>

#include <cstdint>

namespace qvplatform {

char* MapAlignedRegion(std::size_t bytes, std::size_t alignment)
{
    if (bytes == 0) {
        return nullptr;
    }
    // Mapped larger by the alignment, then cut to the bound at both ends.
    const std::size_t mapped = bytes + alignment;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
    if (aligned > start) {
        ::munmap(raw, aligned - start);
    }
    const std::uintptr_t end = aligned + bytes;
    if (start + mapped > end) {
        ::munmap(reinterpret_cast<void*>(end), start + mapped - end);
    }
    auto* base = reinterpret_cast<char*>(aligned);
#if defined(MADV_HUGEPAGE)
    // Only advice: without large pages the region works the same.
    ::madvise(base, bytes, MADV_HUGEPAGE);
#endif
    return base;
}

void UnmapRegion(void* start, std::size_t bytes)
{
    if (start != nullptr && bytes != 0) {
        ::munmap(start, bytes);
    }
}

}  // namespace qvplatform
