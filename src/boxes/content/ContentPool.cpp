#include "boxes/content/ContentPool.h"

#include <algorithm>
#include <array>
#include <atomic>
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

// Memory that new objects are carved from, front first.
struct SRoom {
    char* next = nullptr;
    char* end = nullptr;

    bool Holds(std::size_t size) const { return static_cast<std::size_t>(end - next) >= size; }
    // The next `size` bytes, made usable.
    char* Take(std::size_t size)
    {
        char* object = next;
        next += size;
        ASAN_UNPOISON_MEMORY_REGION(object, size);
        return object;
    }
};

struct SContentPool {
    std::mutex mutex;
    std::array<SFreeObject*, kSizeClasses> free{};
    // Whether each list holds objects, written under the lock: a thread's store reads it without
    // the lock and takes fresh memory of its own when it sees none, which a stale answer only
    // makes come a little sooner.
    std::array<std::atomic<bool>, kSizeClasses> hasFree{};
    // The current block's rest, for threads without a store.
    SRoom room;
    std::vector<char*> blocks;
    // What stores left of their rooms, each with room for an object of every size.
    std::vector<SRoom> spares;
    // Objects taken, and the rooms of the stores that carve from them counted as full.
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

// Objects a block holds at most: a store's block counts as that many taken until the store
// knows how many it carved.
constexpr std::size_t kMostPerBlock = kBlockBytes / kGrain;

// The free objects of a thread's store, by size class, and a block of its own that it carves
// fresh objects from without the lock. Threads that arrange boxes side by side make millions of
// new objects: carving them under the pool's lock kept them waiting for each other.
struct SThreadStore {
    std::array<SFreeObject*, kSizeClasses> free{};
    std::array<std::size_t, kSizeClasses> count{};
    SRoom room;
    // Objects carved from the room so far.
    std::size_t carved = 0;
};

thread_local SThreadStore* t_store = nullptr;

// Marks whether a size class's list holds objects, under the lock.
void NoteListLocked(SContentPool& pool, std::size_t sizeClass)
{
    pool.hasFree[sizeClass].store(pool.free[sizeClass] != nullptr, std::memory_order_relaxed);
}

// Keeps a new block in the pool's list. Room for the block's entry is made first; the list grows
// by doubling, since a list grown by one entry at a time would be copied for every block and
// leave each old copy as a hole between blocks that no later block fits. On failure the block
// goes back to the heap.
void KeepBlockLocked(SContentPool& pool, char* block)
{
    try {
        if (pool.blocks.size() == pool.blocks.capacity()) {
            pool.blocks.reserve(std::max<std::size_t>(64, pool.blocks.capacity() * 2));
        }
    } catch (...) {
        ::operator delete(block);
        throw;
    }
    pool.blocks.push_back(block);
}

// A new object of the size class in the pool's current block (a new one when it has no room for
// it), under its lock; counted as taken.
void* TakeFreshLocked(SContentPool& pool, std::size_t sizeClass)
{
    const std::size_t size = (sizeClass + 1) * kGrain;
    if (!pool.room.Holds(size)) {
        auto* block = static_cast<char*>(::operator new(kBlockBytes));
        KeepBlockLocked(pool, block);
        pool.room = {block, block + kBlockBytes};
        ASAN_POISON_MEMORY_REGION(block, kBlockBytes);
    }
    ++pool.live;
    return pool.room.Take(size);
}

// A new object of the size class from the pool's lists or its current block, under its lock;
// counted as taken.
void* TakeLocked(SContentPool& pool, std::size_t sizeClass)
{
    const std::size_t size = (sizeClass + 1) * kGrain;
    if (SFreeObject* object = pool.free[sizeClass]) {
        ASAN_UNPOISON_MEMORY_REGION(object, size);
        pool.free[sizeClass] = object->next;
        NoteListLocked(pool, sizeClass);
        ++pool.live;
        return object;
    }
    return TakeFreshLocked(pool, sizeClass);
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
    NoteListLocked(pool, sizeClass);
}

// Counts what a store carved from its room as taken, in place of the room's whole capacity, and
// leaves the store without room. What is left of the room waits for another store when it holds
// an object of every size.
void SettleRoomLocked(SContentPool& pool, SThreadStore& store)
{
    if (store.room.end == nullptr) {
        return;
    }
    pool.live = pool.live + store.carved - kMostPerBlock;
    if (store.room.Holds(kLargest)) {
        pool.spares.push_back(store.room);
    }
    store.room = SRoom();
    store.carved = 0;
}

// Gives the store room for at least `size` bytes: a room another store left, or a new block,
// made outside the lock (the heap may go to the system for it, and every thread waiting for the
// pool would wait for that too). The room counts as full until the store settles it, so that
// the pool never gives its blocks back while a store carves from one.
void TakeRoom(SContentPool& pool, SThreadStore& store)
{
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        SettleRoomLocked(pool, store);
        if (!pool.spares.empty()) {
            store.room = pool.spares.back();
            pool.spares.pop_back();
            pool.live += kMostPerBlock;
            return;
        }
    }
    auto* block = static_cast<char*>(::operator new(kBlockBytes));
    ASAN_POISON_MEMORY_REGION(block, kBlockBytes);
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        KeepBlockLocked(pool, block);
        pool.live += kMostPerBlock;
    }
    store.room = {block, block + kBlockBytes};
}

// A new object carved from the store's room.
void* Carve(SContentPool& pool, SThreadStore& store, std::size_t size)
{
    if (!store.room.Holds(size)) {
        TakeRoom(pool, store);
    }
    ++store.carved;
    return store.room.Take(size);
}

// Gives every block back once nothing taken from them is left.
void ReleaseBlocks(SContentPool& pool)
{
    for (char* block : pool.blocks) {
        ASAN_UNPOISON_MEMORY_REGION(block, kBlockBytes);
        ::operator delete(block);
    }
    pool.blocks.clear();
    pool.spares.clear();
    pool.free.fill(nullptr);
    for (std::atomic<bool>& has : pool.hasFree) {
        has.store(false, std::memory_order_relaxed);
    }
    pool.room = SRoom();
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
            if (pool.hasFree[sizeClass].load(std::memory_order_relaxed)) {
                std::lock_guard<std::mutex> lock(pool.mutex);
                for (std::size_t n = 0; n < kBatch && pool.free[sizeClass] != nullptr; ++n) {
                    PushFree(store->free[sizeClass], TakeLocked(pool, sizeClass), sizeClass);
                    ++store->count[sizeClass];
                }
            }
            if (store->free[sizeClass] == nullptr) {
                return Carve(pool, *store, (sizeClass + 1) * kGrain);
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
    NoteListLocked(pool, sizeClass);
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
        SettleRoomLocked(pool, *store);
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
