#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace QVML {

// Where the blocks of one list of a document's tree come from while one thread builds the tree
// and another reads it and gives its parts back. Taken from the heap, they would come from the
// building thread's own, where what the reader frees serves nothing else until the read ends;
// so they are cut from large regions mapped apart, laid on huge pages (a fault and a clearing
// per page of 4 KB costs the builder more than its parse), made present ahead of use where the
// system can, and each region is unmapped once every block cut from it is given back. The next
// region is mapped one ahead, so that it is made present while the one before fills: asked for
// only once needed, its first pages would be cleared by the builder itself.
// Blocks are taken on one thread and given back on another.
class CBlockRegions {
public:
    // regionBytes: a multiple of the huge page and of every block size asked for.
    explicit CBlockRegions(std::size_t regionBytes) : m_regionBytes(regionBytes) {}
    ~CBlockRegions();
    CBlockRegions(const CBlockRegions&) = delete;
    CBlockRegions& operator=(const CBlockRegions&) = delete;

    // bytes: a multiple of the page. Throws std::bad_alloc when no memory can be mapped.
    char* Take(std::size_t bytes);
    void Give(char* block);
    // Unmaps the region mapped ahead: no more blocks will be taken, or not soon.
    void DropSpare();

private:
    struct SRegion {
        char* base = nullptr;
        std::size_t bytes = 0;
        std::size_t used = 0;
        std::size_t live = 0;
    };
    static void Unmap(const SRegion& region);

    std::mutex m_mutex;
    const std::size_t m_regionBytes;
    // The regions still mapped, the last one the one blocks are cut from.
    std::vector<SRegion> m_regions;
    // The region mapped ahead, of m_regionBytes (base null when none).
    SRegion m_spare;
};

// The memory of one block: from the regions when there are some, else from the heap, which
// hands freed blocks out again while warm.
inline char* TakeBlockMemory(CBlockRegions* regions, std::size_t bytes)
{
    return regions ? regions->Take(bytes) : new char[bytes];
}

inline void GiveBlockMemory(CBlockRegions* regions, char* block) noexcept
{
    if (!block) {
        return;
    }
    if (regions) {
        regions->Give(block);
    } else {
        delete[] block;
    }
}

// Grows a list of blocks to hold at least `needed` entries, keeping the first `used`. A list
// fixed in size is read by another thread while it grows, so it must never move: asking it for
// more is refused as a document too large.
template <class Entry>
void GrowBlockList(std::unique_ptr<Entry[]>& list, std::size_t& capacity, std::size_t used,
                   std::size_t needed, bool fixed)
{
    if (needed <= capacity) {
        return;
    }
    if (fixed) {
        throw std::length_error("document too large");
    }
    const std::size_t grown = std::max({needed, capacity * 2, std::size_t{16}});
    std::unique_ptr<Entry[]> larger(new Entry[grown]());
    std::copy_n(list.get(), used, larger.get());
    list = std::move(larger);
    capacity = grown;
}

}  // namespace QVML
