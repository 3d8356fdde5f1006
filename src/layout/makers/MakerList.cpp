/*
 * Backs the growable child array with memory from the current pool, or from the general heap when
 * no pool is current. A header before the first element records that origin, so an array goes back
 * to its source whichever run is open by then. Growing moves the owning pointers across and
 * returns the old array.
 */
#include "layout/makers/MakerList.h"

#include <algorithm>
#include <stdexcept>

#include "layout/makers/CLayoutMaker.h"
#include "layout/makers/MakerPool.h"

namespace nsLayout {

namespace {

// In front of an array: the pool it came from, null for the general heap.
struct CArrayHeader {
    CMakerPool* pool;
};
// Elements start right after the header, so its size and alignment must suit them.
static_assert(sizeof(CArrayHeader) == sizeof(CMakerList::value_type));
static_assert(alignof(CMakerList::value_type) <= alignof(CArrayHeader));

size_t ArrayBytes(size_t capacity)
{
    return sizeof(CArrayHeader) + capacity * sizeof(CMakerList::value_type);
}

CMakerList::value_type* NewArray(size_t capacity)
{
    CMakerPool* pool = CMakerPool::Current();
    const size_t bytes = ArrayBytes(capacity);
    void* base = nullptr;
    if (pool == nullptr) {
        // With 8-byte pointers, 127 elements plus the header make 1024 bytes, still small; 128
        // make 1032 and go through allocate.
        base = ::operator new(bytes);
    } else if (CMakerPool::IsSmall(bytes, alignof(CArrayHeader))) {
        base = pool->AllocateSmall(bytes);
    } else {
        base = pool->allocate(bytes, alignof(CArrayHeader));
    }
    auto* header = ::new (base) CArrayHeader{pool};
    return reinterpret_cast<CMakerList::value_type*>(header + 1);
}

// Capacity must be the one the array was made with, since it selects the way back.
void FreeArray(CMakerList::value_type* data, size_t capacity) noexcept
{
    auto* header = reinterpret_cast<CArrayHeader*>(data) - 1;
    CMakerPool* pool = header->pool;
    const size_t bytes = ArrayBytes(capacity);
    if (pool == nullptr) {
        ::operator delete(header);
    } else if (CMakerPool::IsSmall(bytes, alignof(CArrayHeader))) {
        pool->FreeSmall(header, bytes);
    } else {
        pool->deallocate(header, bytes, alignof(CArrayHeader));
    }
}

}  // namespace

void CMakerList::Grow(size_t capacity)
{
    if (capacity > kMaxSize) {
        if (m_size >= kMaxSize) {
            throw std::length_error("too many child makers");
        }
        capacity = kMaxSize;
    }
    // Allocation precedes any move, so a throw here leaves the list unchanged.
    value_type* data = NewArray(capacity);
    for (uint32_t i = 0; i < m_size; ++i) {
        ::new (static_cast<void*>(data + i)) value_type(std::move(m_data[i]));
        m_data[i].~value_type();
    }
    if (m_data != nullptr) {
        FreeArray(m_data, m_capacity);
    }
    m_data = data;
    m_capacity = uint32_t(capacity);
}

void CMakerList::DestroyAll()
{
    for (uint32_t i = 0; i < m_size; ++i) {
        m_data[i].~value_type();
    }
    m_size = 0;
}

CMakerList::iterator CMakerList::erase(iterator it)
{
    assert(it >= begin() && it < end());
    // Erasing A from A, B, C moves B over A, which destroys A; the last slot ends up null.
    std::move(it + 1, end(), it);
    --m_size;
    m_data[m_size].~value_type();
    return it;
}

void CMakerList::FreeStorage()
{
    FreeArray(m_data, m_capacity);
    m_data = nullptr;
    m_capacity = 0;
}

}  // namespace nsLayout
