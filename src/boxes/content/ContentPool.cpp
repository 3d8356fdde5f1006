#include "boxes/content/ContentPool.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>
#include <vector>

// The sanitizer's macros do nothing in a build without it.
#include <sanitizer/asan_interface.h>

namespace ywx {

namespace {

// Sizes go up in steps of the grain, which keeps every object aligned to it.
constexpr std::size_t kGrain = kContentAlignment;
// Larger objects come from the general heap.
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kSizeClasses = kLargest / kGrain;
constexpr std::size_t kBlockBytes = std::size_t(64) << 10;

struct SFreeObject {
    SFreeObject* next;
};
static_assert(kGrain >= sizeof(SFreeObject) && kGrain % alignof(SFreeObject) == 0 &&
              kGrain >= alignof(double));

struct SContentPool {
    std::mutex mutex;
    std::array<SFreeObject*, kSizeClasses> free{};
    char* next = nullptr;
    char* end = nullptr;
    std::vector<char*> blocks;
    std::size_t live = 0;
};

// Never destroyed: content may be given back while statics go.
SContentPool& Pool()
{
    static auto* pool = new SContentPool;
    return *pool;
}

std::size_t ClassOf(std::size_t bytes)
{
    return (bytes + kGrain - 1) / kGrain - 1;
}

// Objects a thread's store takes from the pool at a time, and holds of a size at most.
constexpr std::size_t kBatch = 32;
constexpr std::size_t kMostHeld = 4 * kBatch;

// The free objects of a thread's store, by size class.
struct SThreadStore {
    std::array<SFreeObject*, kSizeClasses> free{};
    std::array<std::size_t, kSizeClasses> count{};
};

thread_local SThreadStore* t_store = nullptr;

// Up to `most` new objects of the size class side by side in the pool's current block (a new
// one when it has no room for one), under its lock; counted as taken and left poisoned.
struct SFreshRun {
    char* first = nullptr;
    std::size_t count = 0;
};
SFreshRun TakeFreshLocked(SContentPool& pool, std::size_t sizeClass, std::size_t most)
{
    const std::size_t size = (sizeClass + 1) * kGrain;
    if (static_cast<std::size_t>(pool.end - pool.next) < size) {
        // Room for the block's entry is made before the block, so that nothing can throw
        // between taking the block and keeping it; it grows by doubling, since a list grown by
        // one entry at a time would be copied for every block and leave each old copy as a hole
        // between blocks that no later block fits.
        if (pool.blocks.size() == pool.blocks.capacity()) {
            pool.blocks.reserve(std::max<std::size_t>(64, pool.blocks.capacity() * 2));
        }
        auto* block = static_cast<char*>(::operator new(kBlockBytes));
        pool.blocks.push_back(block);
        pool.next = block;
        pool.end = block + kBlockBytes;
        ASAN_POISON_MEMORY_REGION(block, kBlockBytes);
    }
    SFreshRun run;
    run.first = pool.next;
    run.count = std::min(most, static_cast<std::size_t>(pool.end - pool.next) / size);
    pool.next += run.count * size;
    pool.live += run.count;
    return run;
}

// A new object of the size class from the pool's lists or its current block, under its lock;
// counted as taken.
void* TakeLocked(SContentPool& pool, std::size_t sizeClass)
{
    const std::size_t size = (sizeClass + 1) * kGrain;
    if (SFreeObject* object = pool.free[sizeClass]) {
        ASAN_UNPOISON_MEMORY_REGION(object, size);
        pool.free[sizeClass] = object->next;
        ++pool.live;
        return object;
    }
    const SFreshRun run = TakeFreshLocked(pool, sizeClass, 1);
    ASAN_UNPOISON_MEMORY_REGION(run.first, size);
    return run.first;
}

// Puts a free object on a list, poisoned.
void PushFree(SFreeObject*& list, void* object, std::size_t sizeClass)
{
    auto* freed = static_cast<SFreeObject*>(object);
    freed->next = list;
    list = freed;
    ASAN_POISON_MEMORY_REGION(object, (sizeClass + 1) * kGrain);
}

// Takes the first object off a list of free objects; null when it is empty.
SFreeObject* PopFree(SFreeObject*& list, std::size_t sizeClass)
{
    SFreeObject* object = list;
    if (object != nullptr) {
        ASAN_UNPOISON_MEMORY_REGION(object, (sizeClass + 1) * kGrain);
        list = object->next;
    }
    return object;
}

// Gives up to `count` objects of the store's size class back to the pool, under its lock.
void GiveBackLocked(SContentPool& pool, SThreadStore& store, std::size_t sizeClass,
                    std::size_t count)
{
    for (std::size_t n = 0; n < count; ++n) {
        SFreeObject* object = PopFree(store.free[sizeClass], sizeClass);
        if (object == nullptr) {
            break;
        }
        --store.count[sizeClass];
        PushFree(pool.free[sizeClass], object, sizeClass);
        --pool.live;
    }
}

// Gives every block back once nothing taken from them is left.
void ReleaseBlocks(SContentPool& pool)
{
    for (char* block : pool.blocks) {
        ASAN_UNPOISON_MEMORY_REGION(block, kBlockBytes);
        ::operator delete(block);
    }
    pool.blocks.clear();
    pool.free.fill(nullptr);
    pool.next = pool.end = nullptr;
}

}  // namespace

void* AllocateContentObject(std::size_t bytes)
{
    if (bytes == 0 || bytes > kLargest) {
        return ::operator new(bytes);
    }
    const std::size_t sizeClass = ClassOf(bytes);
    SContentPool& pool = Pool();
    if (SThreadStore* store = t_store) {
        if (store->free[sizeClass] == nullptr) {
            SFreshRun run;
            {
                std::lock_guard<std::mutex> lock(pool.mutex);
                std::size_t n = 0;
                for (; n < kBatch && pool.free[sizeClass] != nullptr; ++n) {
                    PushFree(store->free[sizeClass], TakeLocked(pool, sizeClass), sizeClass);
                    ++store->count[sizeClass];
                }
                if (n < kBatch) {
                    run = TakeFreshLocked(pool, sizeClass, kBatch - n);
                }
            }
            // Fresh memory is first written here, outside the lock: its page faults would hold
            // up every thread that waits for the pool.
            const std::size_t size = (sizeClass + 1) * kGrain;
            ASAN_UNPOISON_MEMORY_REGION(run.first, run.count * size);
            for (std::size_t n = 0; n < run.count; ++n) {
                PushFree(store->free[sizeClass], run.first + n * size, sizeClass);
                ++store->count[sizeClass];
            }
        }
        --store->count[sizeClass];
        return PopFree(store->free[sizeClass], sizeClass);
    }
    std::lock_guard<std::mutex> lock(pool.mutex);
    return TakeLocked(pool, sizeClass);
}

void FreeContentObject(void* object, std::size_t bytes) noexcept
{
    if (object == nullptr) {
        return;
    }
    if (bytes == 0 || bytes > kLargest) {
        ::operator delete(object);
        return;
    }
    const std::size_t sizeClass = ClassOf(bytes);
    SContentPool& pool = Pool();
    if (SThreadStore* store = t_store) {
        PushFree(store->free[sizeClass], object, sizeClass);
        if (++store->count[sizeClass] > kMostHeld) {
            std::lock_guard<std::mutex> lock(pool.mutex);
            GiveBackLocked(pool, *store, sizeClass, kMostHeld - kBatch);
        }
        return;
    }
    std::lock_guard<std::mutex> lock(pool.mutex);
    PushFree(pool.free[sizeClass], object, sizeClass);
    if (--pool.live == 0) {
        ReleaseBlocks(pool);
    }
}

CContentThreadCache::CContentThreadCache()
{
    // A thread has one store: a nested one leaves it as it is.
    if (t_store == nullptr) {
        t_store = new SThreadStore;
        m_owns = true;
    }
}

CContentThreadCache::~CContentThreadCache()
{
    if (!m_owns) {
        return;
    }
    SThreadStore* store = t_store;
    t_store = nullptr;
    SContentPool& pool = Pool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        for (std::size_t sizeClass = 0; sizeClass < kSizeClasses; ++sizeClass) {
            GiveBackLocked(pool, *store, sizeClass, store->count[sizeClass]);
        }
        if (pool.live == 0) {
            ReleaseBlocks(pool);
        }
    }
    delete store;
}

std::size_t CountContentObjects()
{
    SContentPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.live;
}

std::size_t ContentPoolBytes()
{
    SContentPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.blocks.size() * kBlockBytes;
}

}  // namespace ywx
