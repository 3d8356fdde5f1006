#include "storage/xml/BlockMemory.h"

#include <new>
#include <utility>

#include "platform/AlignedMapping.h"
#include "platform/PagePrefault.h"

namespace QVML {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A mapping of the size on huge pages where the kernel gives them, made present ahead of use.
// Null when nothing can be mapped.
char* MapAlignedOrNull(std::size_t bytes)
{
    char* const base = qvplatform::MapAlignedRegion(bytes, kHugePage);
    if (base != nullptr) {
        qvplatform::PrefaultSoon(base, bytes);
    }
    return base;
}

char* MapAligned(std::size_t bytes)
{
    char* const base = MapAlignedOrNull(bytes);
    if (!base) {
        throw std::bad_alloc();
    }
    return base;
}

}  // namespace

CBlockRegions::~CBlockRegions()
{
    for (const SRegion& region : m_regions) {
        Unmap(region);
    }
    DropSpare();
}

void CBlockRegions::DropSpare()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_spare.base) {
        Unmap(m_spare);
        m_spare = SRegion{};
    }
}

void CBlockRegions::Unmap(const SRegion& region)
{
    qvplatform::UnmapRegion(region.base, region.bytes);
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
        m_regions.reserve(m_regions.size() + 1);
        SRegion region;
        if (bytes <= m_regionBytes) {
            if (m_spare.base) {
                region = std::exchange(m_spare, SRegion{});
            } else {
                region.base = MapAligned(m_regionBytes);
                region.bytes = m_regionBytes;
            }
            m_regions.push_back(region);
            // Only advice: without it the next region is mapped when needed.
            if (char* const spare = MapAlignedOrNull(m_regionBytes)) {
                m_spare.base = spare;
                m_spare.bytes = m_regionBytes;
            }
        } else {
            const std::size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
            region.base = MapAligned(size);
            region.bytes = size;
            m_regions.push_back(region);
        }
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
