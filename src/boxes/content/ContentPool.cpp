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
    const std::size_t size = (sizeClass + 1) * kGrain;
    SContentPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (SFreeObject* object = pool.free[sizeClass]) {
        ASAN_UNPOISON_MEMORY_REGION(object, size);
        pool.free[sizeClass] = object->next;
        ++pool.live;
        return object;
    }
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
    char* object = pool.next;
    pool.next += size;
    ASAN_UNPOISON_MEMORY_REGION(object, size);
    ++pool.live;
    return object;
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
    std::lock_guard<std::mutex> lock(pool.mutex);
    auto* freed = static_cast<SFreeObject*>(object);
    freed->next = pool.free[sizeClass];
    pool.free[sizeClass] = freed;
    ASAN_POISON_MEMORY_REGION(object, (sizeClass + 1) * kGrain);
    if (--pool.live == 0) {
        ReleaseBlocks(pool);
    }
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
