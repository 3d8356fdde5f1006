#include "layout/makers/MakerPool.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QV_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_POOL_POISON 1
#endif
#endif

#ifdef QV_POOL_POISON
#include <sanitizer/asan_interface.h>
#define QV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QV_POISON(p, n) ((void)(p), (void)(n))
#define QV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace nsLayout {

namespace {

thread_local CMakerPool* t_current = nullptr;
std::atomic<std::size_t> g_livePools{0};

constexpr std::size_t kFirstBlock = std::size_t(64) << 10;
constexpr std::size_t kLargestBlock = std::size_t(4) << 20;

// What an object taken through AllocateObject carries in front of it: its pool (null for the
// general heap) and its full size.
struct alignas(16) CObjectHeader {
    CMakerPool* pool;
    std::size_t bytes;
};
static_assert(sizeof(CObjectHeader) == 16);

}  // namespace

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
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        QV_UNPOISON(m_blocks[i], m_blockSizes[i]);
        ::operator delete(m_blocks[i]);
    }
    g_livePools.fetch_sub(1, std::memory_order_relaxed);
}

void CMakerPool::Release() noexcept
{
    assert(m_live > 0);
    if (--m_live == 0) {
        delete this;
    }
}

void* CMakerPool::Carve(std::size_t size)
{
    if (std::size_t(m_end - m_next) < size) {
        // The rest of the current block is left unused; blocks grow so that a run of any size
        // takes few of them.
        m_nextBlockSize = std::clamp(m_nextBlockSize * 2, kFirstBlock, kLargestBlock);
        const std::size_t blockSize = std::max(m_nextBlockSize, size);
        m_blocks.reserve(m_blocks.size() + 1);
        m_blockSizes.reserve(m_blocks.size() + 1);
        char* block = static_cast<char*>(::operator new(blockSize));
        m_blocks.push_back(block);
        m_blockSizes.push_back(blockSize);
        m_reserved += blockSize;
        m_next = block;
        m_end = block + blockSize;
        // Under the address sanitizer memory not handed out counts as unaddressable.
        QV_POISON(block, blockSize);
    }
    void* p = m_next;
    m_next += size;
    QV_UNPOISON(p, size);
    return p;
}

void* CMakerPool::do_allocate(std::size_t bytes, std::size_t alignment)
{
    void* p = nullptr;
    if (bytes > kMaxPooled || alignment > kGrain) {
        p = ::operator new(bytes, std::align_val_t(alignment));
    } else {
        const std::size_t cls = bytes == 0 ? 0 : (bytes - 1) / kGrain;
        CFree* head = m_free[cls];
        if (head != nullptr) {
            QV_UNPOISON(head, (cls + 1) * kGrain);
            m_free[cls] = head->next;
            p = head;
        } else {
            p = Carve((cls + 1) * kGrain);
        }
    }
    ++m_live;
    return p;
}

void CMakerPool::do_deallocate(void* p, std::size_t bytes, std::size_t alignment)
{
    if (bytes > kMaxPooled || alignment > kGrain) {
        ::operator delete(p, std::align_val_t(alignment));
    } else {
        const std::size_t cls = bytes == 0 ? 0 : (bytes - 1) / kGrain;
        m_free[cls] = ::new (p) CFree{m_free[cls]};
        QV_POISON(p, (cls + 1) * kGrain);
    }
    Release();
}

void* CMakerPool::AllocateObject(std::size_t bytes)
{
    const std::size_t total = bytes + sizeof(CObjectHeader);
    CMakerPool* pool = t_current;
    void* base =
        pool != nullptr ? pool->allocate(total, alignof(CObjectHeader)) : ::operator new(total);
    auto* header = ::new (base) CObjectHeader{pool, total};
    return header + 1;
}

void CMakerPool::FreeObject(void* p) noexcept
{
    if (p == nullptr) {
        return;
    }
    CObjectHeader* header = static_cast<CObjectHeader*>(p) - 1;
    CMakerPool* pool = header->pool;
    const std::size_t total = header->bytes;
    if (pool != nullptr) {
        pool->deallocate(header, total, alignof(CObjectHeader));
    } else {
        ::operator delete(header);
    }
}

}  // namespace nsLayout
