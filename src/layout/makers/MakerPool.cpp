#include "layout/makers/MakerPool.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <new>

// The sanitizer's macros do nothing in a build without it.
#include <sanitizer/asan_interface.h>

#include "platform/AlignedMapping.h"
#include "platform/PagePrefault.h"

namespace nsLayout {

namespace {

thread_local CMakerPool* t_current = nullptr;
std::atomic<std::size_t> g_livePools{0};

constexpr std::size_t kFirstBlock = std::size_t(64) << 10;
constexpr std::size_t kLargestBlock = std::size_t(4) << 20;

// Blocks of whole large pages are placed on large-page bounds and offered to the kernel for
// large pages: a large chart's pool is tens of megabytes, and touching it page by page for the
// first time costs more than laying the chart out, while walks over it miss the address cache
// on every few makers.
constexpr std::size_t kLargePage = std::size_t(2) << 20;
// A fresh block at least this large is handed out a half at a time: when the first half is
// used up, the next block is taken and its pages are made present on another core while the
// second half is being used, where the first touch of each would clear it on this thread.
constexpr std::size_t kLeastBlockAhead = std::size_t(256) << 10;

bool IsLargeBlock(std::size_t size)
{
    return size >= kLargePage && size % kLargePage == 0;
}

// A large block is mapped on its own: given back, it leaves the process at once. From the heap,
// it would stay there whenever the heap had raised its threshold for mapping apart (as it does
// after large blocks go back), and the layout of a second chart would come on top of the first
// one's memory.
char* NewBlock(std::size_t size)
{
    if (!IsLargeBlock(size)) {
        return static_cast<char*>(::operator new(size));
    }
    char* block = qvplatform::MapAlignedRegion(size, kLargePage);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void DeleteBlock(char* block, std::size_t size)
{
    if (IsLargeBlock(size)) {
        qvplatform::UnmapRegion(block, size);
    } else {
        ::operator delete(block);
    }
}

// What an object taken through AllocateObject carries in front of it: its pool (null for the
// general heap). Its size comes back with the sized delete.
struct CObjectHeader {
    CMakerPool* pool;
};
static_assert(sizeof(CObjectHeader) == CMakerPool::kObjectAlign);

// Blocks of finished pools, kept for the next run on the same thread so that a layout after
// another one works in memory it has touched before instead of faulting in fresh pages. Bounded
// in count and bytes; freed when the thread ends.
constexpr std::size_t kSpareSlots = 64;

struct CSpareBlock {
    char* block;
    std::size_t size;
    // Finished runs that left the block untaken.
    int skipped;
};
thread_local CSpareBlock t_spare[kSpareSlots];
thread_local std::size_t t_spareCount = 0;
thread_local std::size_t t_spareBytes = 0;
thread_local bool t_spareClosed = false;

void FreeSpareAt(std::size_t i)
{
    const CSpareBlock b = t_spare[i];
    ASAN_UNPOISON_MEMORY_REGION(b.block, b.size);
    DeleteBlock(b.block, b.size);
    t_spareBytes -= b.size;
    for (std::size_t j = i + 1; j < t_spareCount; ++j) {
        t_spare[j - 1] = t_spare[j];
    }
    --t_spareCount;
}

void FreeSpares()
{
    while (t_spareCount > 0) {
        FreeSpareAt(t_spareCount - 1);
    }
}

// A run that finishes counts against the spares it left untaken. A chart's layout is two runs
// (the annotation run needs fewer blocks than the arranging one that follows), so a block goes
// only when two runs in a row did without it: a small chart after a large one still gives the
// large one's memory back, while a chart laid out again keeps all of its own.
void AgeSpares()
{
    for (std::size_t i = t_spareCount; i-- > 0;) {
        if (++t_spare[i].skipped >= 2) {
            FreeSpareAt(i);
        }
    }
}

struct CSpareGuard {
    bool armed = false;
    ~CSpareGuard()
    {
        t_spareClosed = true;
        FreeSpares();
    }
};
thread_local CSpareGuard t_spareGuard;

bool KeepSpare(char* block, std::size_t size)
{
    if (t_spareClosed || size > CMakerPool::kSpareLimit) {
        return false;
    }
    // Room for the newest blocks goes first: older spares (at the bottom) give way.
    while (t_spareCount > 0 &&
           (t_spareCount == kSpareSlots || size > CMakerPool::kSpareLimit - t_spareBytes) &&
           t_spare[0].skipped > 0) {
        FreeSpareAt(0);
    }
    if (t_spareCount == kSpareSlots || size > CMakerPool::kSpareLimit - t_spareBytes) {
        return false;
    }
    t_spareGuard.armed = true;  // registers the clean-up at thread end
    t_spare[t_spareCount++] = CSpareBlock{block, size, 0};
    t_spareBytes += size;
    return true;
}

bool TakeSpare(CSpareBlock* out)
{
    if (t_spareCount == 0) {
        return false;
    }
    *out = t_spare[--t_spareCount];
    t_spareBytes -= out->size;
    return true;
}

}  // namespace

std::size_t CMakerPool::SpareBytes()
{
    return t_spareBytes;
}

void CMakerPool::ReleaseSpares()
{
    FreeSpares();
}

CMakerPool* CMakerPool::Current()
{
    return t_current;
}

std::size_t CMakerPool::LivePools()
{
    return g_livePools.load(std::memory_order_relaxed);
}

CMakerPool::CMakerPool()
{
    g_livePools.fetch_add(1, std::memory_order_relaxed);
}

CMakerPool::CScope::CScope() : m_pool(new CMakerPool()), m_previous(t_current)
{
    t_current = m_pool;
}

CMakerPool::CScope::~CScope()
{
    t_current = m_previous;
    m_pool->Release();
}

CMakerPool::~CMakerPool()
{
    AgeSpares();
    // The largest blocks come last; they are the first kept.
    for (size_t i = m_blocks.size(); i-- > 0;) {
        char* block = static_cast<char*>(m_blocks[i]);
        ASAN_POISON_MEMORY_REGION(block, m_blockSizes[i]);
        if (!KeepSpare(block, m_blockSizes[i])) {
            ASAN_UNPOISON_MEMORY_REGION(block, m_blockSizes[i]);
            DeleteBlock(block, m_blockSizes[i]);
        }
    }
    g_livePools.fetch_sub(1, std::memory_order_relaxed);
}

void* CMakerPool::Carve(std::size_t size)
{
    if (std::size_t(m_end - m_next) < size && m_end != m_blockEnd) {
        // The first half of a fresh block is used up: the next block is made ready now.
        m_end = m_blockEnd;
        TakeBlockAhead();
    }
    if (std::size_t(m_end - m_next) < size) {
        // The rest of the current block is left unused; blocks grow so that a run of any size
        // takes few of them.
        char* block = nullptr;
        std::size_t blockSize = 0;
        bool fresh = false;
        CSpareBlock spare{};
        if (m_ahead != nullptr && m_aheadSize >= size) {
            block = m_ahead;
            blockSize = m_aheadSize;
            m_ahead = nullptr;
            ++m_takenAhead;
            // Handed out a half at a time as a fresh one, so that the block after it is made
            // ready too: otherwise every other block would be touched first on this thread.
            fresh = true;
        } else if (TakeSpare(&spare)) {
            block = spare.block;
            blockSize = spare.size;
            m_nextBlockSize = std::max(m_nextBlockSize, blockSize);
            KeepBlock(block, blockSize);
        } else {
            blockSize = NextFreshBlockSize(size);
            block = KeepBlock(NewBlock(blockSize), blockSize);
            fresh = true;
        }
        m_next = block;
        m_blockEnd = block + blockSize;
        m_end = fresh && blockSize >= kLeastBlockAhead ? block + blockSize / 2 : m_blockEnd;
    }
    void* p = m_next;
    m_next += size;
    ASAN_UNPOISON_MEMORY_REGION(p, size);
    return p;
}

void CMakerPool::TakeBlockAhead()
{
    // A spare block was touched before: the run takes it when it needs one.
    if (m_ahead != nullptr || SpareBytes() != 0) {
        return;
    }
    try {
        const std::size_t blockSize = NextFreshBlockSize(0);
        char* block = KeepBlock(NewBlock(blockSize), blockSize);
        qvplatform::PrefaultSoon(block, blockSize);
        m_ahead = block;
        m_aheadSize = blockSize;
    } catch (const std::bad_alloc&) {
        // Only a head start: the block is made when it is needed.
    }
}

std::size_t CMakerPool::NextFreshBlockSize(std::size_t least)
{
    m_nextBlockSize = std::clamp(m_nextBlockSize * 2, kFirstBlock, kLargestBlock);
    return std::max(m_nextBlockSize, least);
}

char* CMakerPool::KeepBlock(char* block, std::size_t size)
{
    try {
        m_blocks.push_back(block);
        m_blockSizes.push_back(size);
    } catch (...) {
        if (m_blocks.size() > m_blockSizes.size()) {
            m_blocks.pop_back();
        }
        DeleteBlock(block, size);
        throw;
    }
    m_reserved += size;
    // Under the address sanitizer memory not handed out counts as unaddressable.
    ASAN_POISON_MEMORY_REGION(block, size);
    return block;
}

void* CMakerPool::do_allocate(std::size_t bytes, std::size_t alignment)
{
    if (bytes == 0) {
        bytes = 1;  // the smallest class, as for one byte
    }
    if (!IsSmall(bytes, alignment)) {
        void* p = ::operator new(bytes, std::align_val_t(alignment));
        ++m_live;
        return p;
    }
    return AllocateSmall(bytes);
}

void CMakerPool::do_deallocate(void* p, std::size_t bytes, std::size_t alignment)
{
    if (bytes == 0) {
        bytes = 1;
    }
    if (!IsSmall(bytes, alignment)) {
        ::operator delete(p, std::align_val_t(alignment));
        Release();
        return;
    }
    FreeSmall(p, bytes);
}

void* CMakerPool::AllocateObject(std::size_t bytes)
{
    const std::size_t total = bytes + sizeof(CObjectHeader);
    CMakerPool* pool = t_current;
    // Every maker is a small chunk: taken straight from its class's list, as do_allocate would.
    void* base = pool == nullptr ? ::operator new(total)
                 : IsSmall(total, alignof(CObjectHeader))
                     ? pool->AllocateSmall(total)
                     : pool->allocate(total, alignof(CObjectHeader));
    auto* header = ::new (base) CObjectHeader{pool};
    return header + 1;
}

CMakerPool* CMakerPool::OwnerOf(const void* p)
{
    return p != nullptr ? (static_cast<const CObjectHeader*>(p) - 1)->pool : nullptr;
}

void CMakerPool::FreeObject(void* p, std::size_t bytes) noexcept
{
    if (p == nullptr) {
        return;
    }
    CObjectHeader* header = static_cast<CObjectHeader*>(p) - 1;
    CMakerPool* pool = header->pool;
    const std::size_t total = bytes + sizeof(CObjectHeader);
    if (pool != nullptr && IsSmall(total, alignof(CObjectHeader))) {
        pool->FreeSmall(header, total);
    } else if (pool != nullptr) {
        pool->deallocate(header, total, alignof(CObjectHeader));
    } else {
        ::operator delete(header);
    }
}

}  // namespace nsLayout
