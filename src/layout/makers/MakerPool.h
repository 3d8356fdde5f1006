#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

// The sanitizer's macros do nothing in a build without it.
#include <sanitizer/asan_interface.h>

namespace nsLayout {

// The memory of one layout run: its makers and the segments of their contours. A run makes and
// frees hundreds of thousands of small objects of a few sizes; taking them from large blocks
// with a free list per size keeps the general heap out of the hot paths and keeps a tree's
// objects close together.
//
// The pool lives as long as anything taken from it: the run holds one reference while it is
// open and every live allocation holds one more, so a maker tree that outlives its run (or is
// taken apart bit by bit) keeps its memory, and the last chunk given back frees all of it.
// A pool and everything taken from it are used by one thread at a time. When a pool goes, its
// blocks (up to kSpareLimit bytes a thread) wait for the next runs on that thread; a spare
// block that two finished runs in a row left untaken is given back.
class CMakerPool final : public std::pmr::memory_resource {
public:
    CMakerPool(const CMakerPool&) = delete;
    CMakerPool& operator=(const CMakerPool&) = delete;

    // The pool of the run open on this thread; null outside a run.
    static CMakerPool* Current();
    // The current pool, or the default resource outside a run.
    static std::pmr::memory_resource* CurrentResource()
    {
        CMakerPool* pool = Current();
        return pool != nullptr ? static_cast<std::pmr::memory_resource*>(pool)
                               : std::pmr::get_default_resource();
    }

    // Opens a run: a new pool is current on this thread until the scope ends (the scope that
    // was current before comes back then). The pool itself goes when its last object does.
    class CScope {
    public:
        CScope();
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;
        CMakerPool* Get() const { return m_pool; }

    private:
        CMakerPool* m_pool;
        CMakerPool* m_previous;
    };

    // A hold on a pool, or on none: the pool lasts at least as long as the hold. Containers
    // that were handed the pool keep one, so that they may still allocate after every maker of
    // their run is gone.
    class CRef {
    public:
        CRef() = default;
        explicit CRef(CMakerPool* pool) : m_pool(pool)
        {
            if (m_pool != nullptr) {
                ++m_pool->m_live;
            }
        }
        CRef(const CRef& other) : CRef(other.m_pool) {}
        CRef& operator=(const CRef& other)
        {
            CRef held(other);
            std::swap(m_pool, held.m_pool);
            return *this;
        }
        ~CRef()
        {
            if (m_pool != nullptr) {
                m_pool->Release();
            }
        }
        CMakerPool* Get() const { return m_pool; }
        // The pool, or the default resource when there is none.
        std::pmr::memory_resource* Resource() const
        {
            return m_pool != nullptr ? static_cast<std::pmr::memory_resource*>(m_pool)
                                     : std::pmr::get_default_resource();
        }

    private:
        CMakerPool* m_pool = nullptr;
    };

    // A hold on a pool, or on none, that keeps one flag of its holder's in the pointer's spare
    // low bit: a contour keeps its empty flag there, a word less in each of the two contours of
    // every maker.
    class CFlaggedRef {
    public:
        CFlaggedRef(CMakerPool* pool, bool flag)
            : m_bits(reinterpret_cast<std::uintptr_t>(pool) | (flag ? kFlagBit : 0))
        {
            if (pool != nullptr) {
                ++pool->m_live;
            }
        }
        CFlaggedRef(const CFlaggedRef&) = delete;
        CFlaggedRef& operator=(const CFlaggedRef&) = delete;
        ~CFlaggedRef()
        {
            if (CMakerPool* pool = Get()) {
                pool->Release();
            }
        }
        CMakerPool* Get() const { return reinterpret_cast<CMakerPool*>(m_bits & ~kFlagBit); }
        bool Flag() const { return (m_bits & kFlagBit) != 0; }
        void SetFlag(bool on) { m_bits = (m_bits & ~kFlagBit) | (on ? kFlagBit : 0); }

    private:
        static constexpr std::uintptr_t kFlagBit = 1;
        std::uintptr_t m_bits;
    };

    // Small chunks (1 to kMaxPooled bytes, aligned to kGrain) straight from the pool, as
    // allocate and deallocate would give them, without a virtual call: the contours take and
    // give back a node for nearly every band they add or drop.
    void* AllocateSmall(std::size_t bytes)
    {
        const std::size_t cls = (bytes - 1) / kGrain;
        void* p = m_free[cls];
        const std::size_t size = (cls + 1) * kGrain;
        if (p != nullptr) {
            ASAN_UNPOISON_MEMORY_REGION(p, size);
            m_free[cls] = m_free[cls]->next;
        } else if (std::size_t(m_end - m_next) >= size) {
            // A fresh pool hands out every chunk from here: the rest of the block in order.
            p = m_next;
            m_next += size;
            ASAN_UNPOISON_MEMORY_REGION(p, size);
        } else {
            p = Carve(size);
        }
        ++m_live;
        return p;
    }
    void FreeSmall(void* p, std::size_t bytes) noexcept
    {
        const std::size_t cls = (bytes - 1) / kGrain;
        m_free[cls] = ::new (p) CFree{m_free[cls]};
        ASAN_POISON_MEMORY_REGION(p, (cls + 1) * kGrain);
        Release();
    }
    static constexpr bool IsSmall(std::size_t bytes, std::size_t alignment)
    {
        return bytes > 0 && bytes <= kMaxPooled && alignment <= kGrain;
    }

    // Objects that carry their pool with them (the makers): from the current pool, or from the
    // general heap outside a run. Free answers the memory to wherever it came from; it is given
    // the size the object was allocated with (a sized delete), so that an object carries only
    // its pool in front of it. Objects are aligned to kObjectAlign.
    static void* AllocateObject(std::size_t bytes);
    static void FreeObject(void* p, std::size_t bytes) noexcept;
    static constexpr std::size_t kObjectAlign = alignof(void*);
    // The pool an object from AllocateObject lives in; null for the general heap.
    static CMakerPool* OwnerOf(const void* p);

    // Allocations not yet given back (the open run counts as one).
    std::size_t LiveCount() const { return m_live; }
    // Bytes held in blocks.
    std::size_t ReservedBytes() const { return m_reserved; }
    // Blocks the pool took, and those of them made ready ahead of their use (for tests).
    std::size_t BlockCount() const { return m_blocks.size(); }
    std::size_t BlocksTakenAhead() const { return m_takenAhead; }
    // Pools alive in the process.
    static std::size_t LivePools();
    // Bytes of finished pools kept on this thread for the next run.
    static std::size_t SpareBytes();
    // Gives back every block kept on this thread for the next run: for a caller whose runs
    // are over for now and who is about to build large structures of its own, which would
    // otherwise come on top of them.
    static void ReleaseSpares();
    static constexpr std::size_t kSpareLimit = std::size_t(128) << 20;

private:
    CMakerPool();
    ~CMakerPool() override;

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override
    {
        return this == &other;
    }

    void Release() noexcept
    {
        assert(m_live > 0);
        if (--m_live == 0) {
            delete this;
        }
    }
    void* Carve(std::size_t size);
    // Takes the block after the current one ahead of its use (see Carve).
    void TakeBlockAhead();
    // The size of the next fresh block, at least `least`; blocks grow so that a run of any size
    // takes few of them.
    std::size_t NextFreshBlockSize(std::size_t least);
    // Files a block as the run's own (given back when the pool goes); a block it cannot file is
    // freed before the failure goes on.
    char* KeepBlock(char* block, std::size_t size);

    static constexpr std::size_t kGrain = 16;
    // Larger requests go to the general heap. Every maker fits; the pool object itself stays
    // small enough for the heap's quick small-object paths.
    static constexpr std::size_t kMaxPooled = 1024;
    static constexpr std::size_t kClassCount = kMaxPooled / kGrain;

    struct CFree {
        CFree* next;
    };
    std::array<CFree*, kClassCount> m_free{};
    std::vector<void*> m_blocks;
    std::vector<std::size_t> m_blockSizes;
    char* m_next = nullptr;
    char* m_end = nullptr;       // where handing out stops for now
    char* m_blockEnd = nullptr;  // the end of the current block
    char* m_ahead = nullptr;     // the next block, taken ahead of its use; none when null
    std::size_t m_aheadSize = 0;
    std::size_t m_takenAhead = 0;
    std::size_t m_nextBlockSize = 0;
    std::size_t m_reserved = 0;
    std::size_t m_live = 1;  // the open run
};

// CFlaggedRef keeps its flag in the low bit of a pool's address.
static_assert(alignof(CMakerPool) > 1);

}  // namespace nsLayout
