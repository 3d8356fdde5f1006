#pragma once

#include <cstddef>

namespace ywx {

// The memory of box content objects: arrangements and their elements. A layout makes one
// arrangement and its elements for every box, and a second one for a box widened to its level;
// taking them from large blocks with a free list per size keeps them out of the general heap,
// where each would be one more mid-sized allocation among the model's many, and keeps a chart's
// content close together. Any thread may take and give back; the blocks go back to the heap
// when the last object does.
// The objects are aligned to kContentAlignment, not to the larger alignment operator new gives:
// the pooled classes hold pointers and doubles alone, and rounding every size up to the larger
// step would add eight bytes to half of a chart's millions of elements.
inline constexpr std::size_t kContentAlignment = 8;
void* AllocateContentObject(std::size_t bytes);
void FreeContentObject(void* object, std::size_t bytes) noexcept;
// While it lives, the calling thread takes the objects it makes from a store of its own and
// gives back the objects it deletes there, and the store is filled from and emptied into the
// pool a batch at a time; new objects it carves from a room of its own in a block: threads that
// arrange boxes side by side then seldom wait for each other. What the store holds goes back to
// the pool when it ends; the pool counts it as taken until then, and the store's room as full.
class CContentThreadCache {
public:
    CContentThreadCache();
    ~CContentThreadCache();
    CContentThreadCache(const CContentThreadCache&) = delete;
    CContentThreadCache& operator=(const CContentThreadCache&) = delete;

private:
    // Whether this one made the thread's store.
    bool m_owns = false;
};

// How many objects are taken and how many bytes of blocks the pool holds (for tests).
std::size_t CountContentObjects();
std::size_t ContentPoolBytes();

// Gives a class (and the classes derived from it) its memory from the pool; none of them may ask
// for an alignment above kContentAlignment.
#define QV_CONTENT_POOLED                                                 \
    static void* operator new(std::size_t bytes)                          \
    {                                                                     \
        return ::ywx::AllocateContentObject(bytes);                       \
    }                                                                     \
    static void operator delete(void* object, std::size_t bytes) noexcept \
    {                                                                     \
        ::ywx::FreeContentObject(object, bytes);                          \
    }

}  // namespace ywx
