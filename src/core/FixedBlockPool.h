#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ywx {

// Fixed-size blocks for small objects, one free list per size, carved from aligned slabs. A
// chart of 100,000 boxes makes a million model objects of a handful of sizes; taking them from
// slabs keeps them out of the general heap, where each would be one more small allocation among
// the reader's strings and trees that come and go, and keeps a project's objects close together.
// Slabs are cut from regions mapped from the system a megabyte at a time (a heap allocation
// aligned to its size would leave touched remnants around each). A slab whose last object goes
// gives its pages back to the system and waits, unmapped in nothing but its pages, for the next
// slab of any size (one empty slab per size is kept, so that taking and giving back one object
// does not make and free a slab each time). Any thread may take and give back.
class CFixedBlockPool {
public:
    // Objects above this size come from the general heap.
    static constexpr std::size_t kLargest = 1024;
    static constexpr std::size_t kGrain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    static constexpr std::size_t kSlabBytes = std::size_t(64) << 10;

    CFixedBlockPool() = default;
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
    static constexpr std::size_t kSizeClasses = kLargest / kGrain;

    static std::size_t ClassOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }
    static constexpr std::size_t kRegionSlabs = 16;
    // Memory for one slab: a spare one, or the next of a region.
    char* TakeSlabMemory();
    SSlab* NewSlab(std::size_t sizeClass);
    void ReleaseSlab(SSlab* slab);
    void LinkRoomy(SSlab* slab);
    void UnlinkRoomy(SSlab* slab);
    SSlab* SlabOf(void* object) const;
    void FreeInSlab(SSlab* slab, void* object, std::size_t size) noexcept;

    std::mutex m_mutex;
    // Per size, the slabs that still have room, the one taken from first at the head.
    SSlab* m_roomy[kSizeClasses] = {};
    std::size_t m_live = 0;
    // The start of every slab in use, for the unsized path.
    std::unordered_set<std::uintptr_t> m_slabStarts;
    // The part of the newest region that no slab has used yet.
    char* m_regionNext = nullptr;
    char* m_regionEnd = nullptr;
    // Every region (start, bytes), and the slabs given back, without pages, for reuse.
    std::vector<std::pair<char*, std::size_t>> m_regions;
    std::vector<char*> m_spareSlabs;
};

}  // namespace ywx
