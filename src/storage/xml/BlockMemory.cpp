#include "storage/xml/BlockMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "platform/PagePrefault.h"

namespace QVML {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A mapping of the size at an address aligned to the huge page, so that all of it may lie on
// huge pages.
char* MapAligned(std::size_t bytes)
{
    const std::size_t mapped = bytes + kHugePage;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) {
        ::munmap(raw, aligned - start);
    }
    const std::uintptr_t end = aligned + bytes;
    if (start + mapped > end) {
        ::munmap(reinterpret_cast<void*>(end), start + mapped - end);
    }
    auto* base = reinterpret_cast<char*>(aligned);
#if defined(MADV_HUGEPAGE)
    // Only advice: without huge pages the region works the same.
    ::madvise(base, bytes, MADV_HUGEPAGE);
#endif
    qvplatform::PrefaultSoon(base, bytes);
    return base;
}

}  // namespace

CBlockRegions::~CBlockRegions()
{
    for (const SRegion& region : m_regions) {
        Unmap(region);
    }
}

void CBlockRegions::Unmap(const SRegion& region)
{
    ::munmap(region.base, region.bytes);
}

char* CBlockRegions::Take(std::size_t bytes)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_regions.empty() || m_regions.back().used + bytes > m_regions.back().bytes) {
        // The region cut last takes no more: it goes once its blocks are given back, or now.
        if (!m_regions.empty() && m_regions.back().live == 0) {
            Unmap(m_regions.back());
            m_regions.pop_back();
        }
        const std::size_t size =
            bytes <= m_regionBytes ? m_regionBytes : (bytes + kHugePage - 1) & ~(kHugePage - 1);
        m_regions.reserve(m_regions.size() + 1);
        SRegion region;
        region.base = MapAligned(size);
        region.bytes = size;
        m_regions.push_back(region);
    }
    SRegion& region = m_regions.back();
    char* block = region.base + region.used;
    region.used += bytes;
    ++region.live;
    return block;
}

void CBlockRegions::Give(char* block)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Blocks are mostly given back in the order they were taken: the oldest regions first.
    for (size_t i = 0; i < m_regions.size(); ++i) {
        SRegion& region = m_regions[i];
        if (block < region.base || block >= region.base + region.bytes) {
            continue;
        }
        if (--region.live == 0 && i + 1 < m_regions.size()) {
            Unmap(region);
            m_regions.erase(m_regions.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

}  // namespace QVML
