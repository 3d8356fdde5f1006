#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace ywx {

// Fixed-size blocks for small objects, one free list per size, carved from aligned slabs. A
// chart of 100,000 boxes makes a million model objects of a handful of sizes; taking them from
// slabs keeps them out of the general heap, where each would be one more small allocation among
// the reader's strings and trees that come and go, and keeps a project's objects close together.
// A slab goes back to the heap when its last object does (one empty slab per size is kept, so
// that taking and giving back one object does not make and free a slab each time). Any thread
// may take and give back.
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
    // The start of every slab, for the unsized path.
    std::unordered_set<std::uintptr_t> m_slabStarts;
};

}  // namespace ywx
