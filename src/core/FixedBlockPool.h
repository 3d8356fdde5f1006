#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ywx {

// Fixed-size blocks for small objects, one free list per size, carved from aligned slabs. A
// chart of 100,000 boxes makes a million model objects of a handful of sizes; taking them from
// slabs keeps them out of the general heap, where each would be one more small allocation among
// the reader's strings and trees that come and go, and keeps a project's objects close together.
// Slabs are cut from regions of 4 MB mapped from the system, several at a time (a heap
// allocation aligned to its size would leave touched remnants around each). A slab whose last
// object goes waits for the next slab of any size (one empty slab per size is kept, so that
// taking and giving back one object does not make and free a slab each time); once every slab
// cut from a region waits, the region gives its pages back in one call, since giving pages back
// costs a call per range that is far dearer than the range. Any thread may take and give back.
class CFixedBlockPool {
public:
    // Objects above this size come from the general heap.
    static constexpr std::size_t kLargest = 1024;
    // The default step between sizes, and the alignment of every block with it.
    static constexpr std::size_t kGrain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    // The finer step a pool may be made with: room for a free-list link.
    static constexpr std::size_t kFineGrain = sizeof(void*);
    static constexpr std::size_t kSlabBytes = std::size_t(64) << 10;

    CFixedBlockPool() = default;
    // With the fine grain a block of a size that kGrain does not divide is aligned to the fine
    // grain only; one whose size it divides is still aligned to kGrain. That suits objects,
    // whose size is always a multiple of their alignment, and saves the rounding up to kGrain
    // of every object of such a size.
    explicit CFixedBlockPool(std::size_t grain);
    ~CFixedBlockPool();
    CFixedBlockPool(const CFixedBlockPool&) = delete;
    CFixedBlockPool& operator=(const CFixedBlockPool&) = delete;

    void* Allocate(std::size_t bytes);
    // bytes is the size that was asked for when the object was taken.
    void Free(void* object, std::size_t bytes) noexcept;
    // The same without the size, for the rare path that lacks it (an object whose constructor
    // failed after a non-throwing new): the slab's own size, or the general heap for an object
    // that no slab holds.
    void FreeUnsized(void* object) noexcept;

    // Objects taken and not given back, and bytes of slabs held (for tests).
    std::size_t LiveObjects();
    std::size_t SlabBytes();

private:
    struct SSlab;
    struct SFreeObject {
        SFreeObject* next;
    };
    static constexpr std::size_t kSizeClasses = kLargest / kFineGrain;

    std::size_t ClassOf(std::size_t bytes) const { return ((bytes - 1) >> m_grainShift); }
    std::size_t SizeOfClass(std::size_t sizeClass) const { return (sizeClass + 1) << m_grainShift; }
    static constexpr std::size_t kRegionSlabs = 64;
    static constexpr std::size_t kRegionBytes = kRegionSlabs * kSlabBytes;
    struct SRegion {
        char* start = nullptr;
        std::size_t cut = 0;       // slabs cut from the start so far
        std::vector<char*> spare;  // slabs given back, pages kept
        bool listed = false;       // among the regions with spare slabs
    };
    // Memory for one slab: a spare one, the next of a region, or of a new region.
    char* TakeSlabMemory();
    // A new region, listed among those with slabs to cut.
    SRegion* MapRegion();
    // Maps the next regions to hand out.
    void ReserveRegions();
    static constexpr std::size_t kMostReserved = 16;
    SRegion& RegionOf(const void* memory);
    void GiveBackSlabMemory(char* memory) noexcept;
    SSlab* NewSlab(std::size_t sizeClass);
    void ReleaseSlab(SSlab* slab);
    void LinkRoomy(SSlab* slab);
    void UnlinkRoomy(SSlab* slab);
    SSlab* SlabOf(void* object) const;
    void FreeInSlab(SSlab* slab, void* object, std::size_t size) noexcept;

    // log2 of the step between sizes.
    std::size_t m_grainShift = GrainShift(kGrain);
    static constexpr std::size_t GrainShift(std::size_t grain)
    {
        std::size_t shift = 0;
        while ((std::size_t(1) << shift) < grain) {
            ++shift;
        }
        return shift;
    }

    // Taking and giving back are a few loads and stores: a lock of one exchange, and a plain
    // store to leave it, costs less than a mutex's two locked operations per object, which a
    // chart's million objects feel. A thread that finds it taken (another thread, or a slab
    // being mapped) yields until it is free.
    class CSpinLock {
    public:
        void lock() noexcept
        {
            while (m_taken.exchange(true, std::memory_order_acquire)) {
                while (m_taken.load(std::memory_order_relaxed)) {
                    std::this_thread::yield();
                }
            }
        }
        void unlock() noexcept { m_taken.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> m_taken{false};
    };
    CSpinLock m_mutex;
    // Per size, the slabs that still have room, the one taken from first at the head.
    SSlab* m_roomy[kSizeClasses] = {};
    std::size_t m_live = 0;
    // The start of every slab in use, for the unsized path.
    std::unordered_set<std::uintptr_t> m_slabStarts;
    // Regions by start; the regions with spare slabs (an entry may have run out since), and the
    // regions with slabs still to cut.
    std::unordered_map<std::uintptr_t, SRegion> m_regions;
    std::vector<SRegion*> m_withSpare;
    std::vector<SRegion*> m_empty;
    // Regions mapped and not yet handed out, from m_reserved on.
    char* m_reserved = nullptr;
    std::size_t m_reservedRegions = 0;
};

}  // namespace ywx
