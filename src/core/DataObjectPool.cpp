#include "core/DataObjectPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "core/FixedBlockPool.h"
#include "platform/AlignedMapping.h"
#include "platform/PagePrefault.h"

// The sanitizer's macros do nothing in a build without it.
#include <sanitizer/asan_interface.h>

namespace ywx {

// A slab's bookkeeping sits at its start; the objects follow. Slabs are aligned to their size,
// so that an object finds its slab from its own address.
struct CFixedBlockPool::SSlab {
    SSlab* prev = nullptr;
    SSlab* next = nullptr;
    SFreeObject* free = nullptr;
    char* bump = nullptr;
    char* end = nullptr;
    std::size_t sizeClass = 0;
    std::size_t live = 0;
    bool roomy = false;
};

namespace {

constexpr std::size_t RoundUp(std::size_t bytes, std::size_t grain)
{
    return (bytes + grain - 1) / grain * grain;
}

}  // namespace

CFixedBlockPool::CFixedBlockPool(std::size_t grain)
    : m_grainShift(GrainShift(std::clamp(grain, kFineGrain, kGrain)))
{
}

CFixedBlockPool::~CFixedBlockPool()
{
    // Objects still taken go with their slabs.
    for (std::uintptr_t start : m_slabStarts) {
        auto* slab = reinterpret_cast<SSlab*>(start);
        ASAN_UNPOISON_MEMORY_REGION(slab, kSlabBytes);
        slab->~SSlab();
    }
    for (const auto& [start, region] : m_regions) {
        // The next mapping at these addresses must not find them poisoned.
        ASAN_UNPOISON_MEMORY_REGION(region.start, kRegionBytes);
        ::munmap(region.start, kRegionBytes);
    }
    if (m_reservedRegions != 0) {
        ::munmap(m_reserved, m_reservedRegions * kRegionBytes);
    }
}

CFixedBlockPool::SRegion& CFixedBlockPool::RegionOf(const void* memory)
{
    const auto start =
        reinterpret_cast<std::uintptr_t>(memory) & ~static_cast<std::uintptr_t>(kRegionBytes - 1);
    return m_regions.find(start)->second;
}

char* CFixedBlockPool::TakeSlabMemory()
{
    while (!m_withSpare.empty()) {
        SRegion& region = *m_withSpare.back();
        if (!region.spare.empty()) {
            char* memory = region.spare.back();
            region.spare.pop_back();
            return memory;
        }
        region.listed = false;
        m_withSpare.pop_back();
    }
    // Every region listed here has slabs still to cut.
    SRegion* carving = m_empty.empty() ? MapRegion() : m_empty.front();
    char* memory = carving->start + carving->cut * kSlabBytes;
    ++carving->cut;
    if (carving->cut == kRegionSlabs) {
        m_empty.erase(std::find(m_empty.begin(), m_empty.end(), carving));
    } else if (carving->cut == kRegionSlabs / 2 && m_empty.size() == 1) {
        // A pool that is filling maps its next region while this one still has half its slabs,
        // and a helper makes that region's pages present on another core meanwhile: clearing
        // fresh pages at their first touch is a large part of what a large chart's objects cost.
        try {
            SRegion* next = MapRegion();
            qvplatform::PrefaultSoon(next->start, kRegionBytes);
        } catch (const std::bad_alloc&) {
            // Only a head start: the region is mapped when it is needed.
        }
    }
    return memory;
}

void CFixedBlockPool::ReserveRegions()
{
    // Each change to the process's memory map waits for every thread that is faulting pages in
    // (and for the helper that makes pages present) to let the map go: a few milliseconds each
    // while a large chart is read. So regions are mapped several at a time, more as the pool
    // grows, and their huge-page advice is given once for them all.
    const std::size_t count = std::clamp<std::size_t>(m_regions.size(), 1, kMostReserved);
    const std::size_t bytes = count * kRegionBytes;
    // On large pages where the kernel gives them: a region whose pages come 2 MB at a time takes
    // a five-hundredth of the page faults, which is most of what a large chart's first objects
    // cost.
    char* start = qvplatform::MapAlignedRegion(bytes, kRegionBytes);
    if (start == nullptr) {
        throw std::bad_alloc();
    }
    m_reserved = start;
    m_reservedRegions = count;
}

CFixedBlockPool::SRegion* CFixedBlockPool::MapRegion()
{
    m_regions.reserve(m_regions.size() + 1);
    m_withSpare.reserve(m_regions.size() + 1);
    m_empty.reserve(m_regions.size() + 1);
    if (m_reservedRegions == 0) {
        ReserveRegions();
    }
    char* start = m_reserved;
    const auto key = reinterpret_cast<std::uintptr_t>(start);
    SRegion& region = m_regions[key];
    try {
        region.start = start;
        region.spare.reserve(kRegionSlabs);
    } catch (...) {
        m_regions.erase(key);
        throw;
    }
    m_empty.push_back(&region);
    m_reserved += kRegionBytes;
    --m_reservedRegions;
    return &region;
}

void CFixedBlockPool::GiveBackSlabMemory(char* memory) noexcept
{
    // Every vector here had its room reserved when the region was made.
    SRegion& region = RegionOf(memory);
    region.spare.push_back(memory);
    if (region.spare.size() < region.cut) {
        if (!region.listed) {
            region.listed = true;
            m_withSpare.push_back(&region);
        }
        return;
    }
    // Nothing of the region is in use: its pages go back, and it is cut anew from its start.
    ::madvise(region.start, region.cut * kSlabBytes, MADV_DONTNEED);
    const bool wasFull = region.cut == kRegionSlabs;
    region.spare.clear();
    region.cut = 0;
    if (wasFull) {
        m_empty.push_back(&region);
    }
}

CFixedBlockPool::SSlab* CFixedBlockPool::NewSlab(std::size_t sizeClass)
{
    char* memory = TakeSlabMemory();
    try {
        m_slabStarts.insert(reinterpret_cast<std::uintptr_t>(memory));
    } catch (...) {
        GiveBackSlabMemory(memory);
        throw;
    }
    auto* slab = new (memory) SSlab;
    slab->sizeClass = sizeClass;
    slab->bump = memory + RoundUp(sizeof(SSlab), kGrain);
    slab->end = memory + kSlabBytes;
    ASAN_POISON_MEMORY_REGION(slab->bump, static_cast<std::size_t>(slab->end - slab->bump));
    return slab;
}

void CFixedBlockPool::ReleaseSlab(SSlab* slab)
{
    m_slabStarts.erase(reinterpret_cast<std::uintptr_t>(slab));
    ASAN_UNPOISON_MEMORY_REGION(slab, kSlabBytes);
    slab->~SSlab();
    GiveBackSlabMemory(reinterpret_cast<char*>(slab));
}

void CFixedBlockPool::LinkRoomy(SSlab* slab)
{
    SSlab*& head = m_roomy[slab->sizeClass];
    slab->prev = nullptr;
    slab->next = head;
    if (head) {
        head->prev = slab;
    }
    head = slab;
    slab->roomy = true;
}

void CFixedBlockPool::UnlinkRoomy(SSlab* slab)
{
    if (slab->prev) {
        slab->prev->next = slab->next;
    } else {
        m_roomy[slab->sizeClass] = slab->next;
    }
    if (slab->next) {
        slab->next->prev = slab->prev;
    }
    slab->prev = slab->next = nullptr;
    slab->roomy = false;
}

void* CFixedBlockPool::Allocate(std::size_t bytes)
{
    if (bytes == 0 || bytes > kLargest) {
        return ::operator new(bytes);
    }
    const std::size_t sizeClass = ClassOf(bytes);
    const std::size_t size = SizeOfClass(sizeClass);
    std::lock_guard<CSpinLock> lock(m_mutex);
    SSlab* slab = m_roomy[sizeClass];
    if (!slab) {
        slab = NewSlab(sizeClass);
        LinkRoomy(slab);
    }
    void* object = nullptr;
    if (SFreeObject* freed = slab->free) {
        ASAN_UNPOISON_MEMORY_REGION(freed, size);
        slab->free = freed->next;
        object = freed;
    } else {
        object = slab->bump;
        slab->bump += size;
        ASAN_UNPOISON_MEMORY_REGION(object, size);
    }
    ++slab->live;
    ++m_live;
    if (!slab->free && static_cast<std::size_t>(slab->end - slab->bump) < size) {
        UnlinkRoomy(slab);
    }
    return object;
}

CFixedBlockPool::SSlab* CFixedBlockPool::SlabOf(void* object) const
{
    return reinterpret_cast<SSlab*>(reinterpret_cast<std::uintptr_t>(object) &
                                    ~static_cast<std::uintptr_t>(kSlabBytes - 1));
}

void CFixedBlockPool::Free(void* object, std::size_t bytes) noexcept
{
    if (object == nullptr) {
        return;
    }
    if (bytes == 0 || bytes > kLargest) {
        ::operator delete(object);
        return;
    }
    std::lock_guard<CSpinLock> lock(m_mutex);
    FreeInSlab(SlabOf(object), object, SizeOfClass(ClassOf(bytes)));
}

void CFixedBlockPool::FreeUnsized(void* object) noexcept
{
    if (object == nullptr) {
        return;
    }
    {
        std::lock_guard<CSpinLock> lock(m_mutex);
        SSlab* slab = SlabOf(object);
        if (m_slabStarts.count(reinterpret_cast<std::uintptr_t>(slab)) != 0) {
            FreeInSlab(slab, object, SizeOfClass(slab->sizeClass));
            return;
        }
    }
    ::operator delete(object);
}

void CFixedBlockPool::FreeInSlab(SSlab* slab, void* object, std::size_t size) noexcept
{
    auto* freed = static_cast<SFreeObject*>(object);
    freed->next = slab->free;
    slab->free = freed;
    ASAN_POISON_MEMORY_REGION(object, size);
    --slab->live;
    --m_live;
    if (!slab->roomy) {
        LinkRoomy(slab);
    }
    // An empty slab goes unless it is the only one of its size with room.
    if (slab->live == 0 && (slab->prev || slab->next)) {
        UnlinkRoomy(slab);
        ReleaseSlab(slab);
    }
}

std::size_t CFixedBlockPool::LiveObjects()
{
    std::lock_guard<CSpinLock> lock(m_mutex);
    return m_live;
}

std::size_t CFixedBlockPool::SlabBytes()
{
    std::lock_guard<CSpinLock> lock(m_mutex);
    return m_slabStarts.size() * kSlabBytes;
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooledDataObjects = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooledDataObjects = false;
#else
constexpr bool kPooledDataObjects = true;
#endif
#else
constexpr bool kPooledDataObjects = true;
#endif

// Never destroyed: objects may be given back while statics go. Data objects come in a few
// sizes of many objects each; the fine grain keeps each from being rounded up to 16 bytes.
CFixedBlockPool& DataObjectPool()
{
    static auto* pool = new CFixedBlockPool(CFixedBlockPool::kFineGrain);
    return *pool;
}

}  // namespace

void* AllocateDataObject(std::size_t bytes)
{
    if constexpr (!kPooledDataObjects) {
        return ::operator new(bytes);
    }
    return DataObjectPool().Allocate(bytes);
}

void FreeDataObject(void* object, std::size_t bytes) noexcept
{
    if constexpr (!kPooledDataObjects) {
        ::operator delete(object, bytes);
        return;
    }
    DataObjectPool().Free(object, bytes);
}

void FreeDataObjectUnsized(void* object) noexcept
{
    if constexpr (!kPooledDataObjects) {
        ::operator delete(object);
        return;
    }
    DataObjectPool().FreeUnsized(object);
}

}  // namespace ywx
