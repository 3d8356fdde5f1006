#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "storage/xml/BlockMemory.h"

namespace QVML {

// Bytes kept one run after the other in fixed blocks taken from the heap, each run whole within
// one block. What a read builds lives only while the document is read: as one growing array it
// would be copied at every growth and, being large, come from pages of its own that go back to
// the system when the read ends, so that what is built next (the chart's scene) has to be given
// fresh pages again. Blocks stay below the size the heap maps apart: their pages go back to the
// heap and are taken up again while warm.
//
// An offset names its block in its high bits. A run longer than a block gets one allocation of
// its own, entered under as many block numbers as it covers, so that the same offset arithmetic
// finds it. Offsets are 32-bit; an arena that would outgrow them is refused.
template <unsigned Shift>
class CBlockArena {
public:
    static constexpr size_t kBlockSize = size_t{1} << Shift;

    CBlockArena() = default;
    ~CBlockArena() { GiveAll(); }
    CBlockArena(const CBlockArena&) = delete;
    CBlockArena& operator=(const CBlockArena&) = delete;
    CBlockArena(CBlockArena&& other) noexcept { *this = std::move(other); }
    CBlockArena& operator=(CBlockArena&& other) noexcept
    {
        GiveAll();
        m_blocks = std::exchange(other.m_blocks, {});
        m_count = std::exchange(other.m_count, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_fixed = std::exchange(other.m_fixed, false);
        m_regions = std::move(other.m_regions);
        m_free = std::exchange(other.m_free, 0);
        m_next = std::exchange(other.m_next, nullptr);
        m_nextOffset = std::exchange(other.m_nextOffset, 0);
        return *this;
    }

    // Sets the number of blocks the arena may ever take, before anything is added. Its list of
    // blocks then never moves, so that another thread may read the runs already added, and give
    // them back, while more are added; adding beyond the room is refused as too large. Its
    // blocks are then cut from regions of their own (see CBlockRegions).
    void FixRoom(size_t blocks)
    {
        m_blocks.reset(new SBlock[blocks]);
        m_capacity = blocks;
        m_fixed = true;
        m_regions = std::make_unique<CBlockRegions>(kRegionBytes);
    }

    // Unmaps the region mapped ahead for more blocks: nothing more will be added.
    void DropSpare()
    {
        if (m_regions) {
            m_regions->DropSpare();
        }
    }

    // The first byte of the run at the offset.
    const char* At(uint32_t offset) const
    {
        return m_blocks[offset >> Shift].data + (offset & (kBlockSize - 1));
    }
    // Copies the bytes in; answers their offset (0 for no bytes, which need no room).
    uint32_t Append(std::string_view bytes)
    {
        if (bytes.empty() || bytes.size() > m_free) {
            return AppendToNewBlock(bytes);
        }
        std::memcpy(m_next, bytes.data(), bytes.size());
        const uint32_t offset = m_nextOffset;
        m_next += bytes.size();
        m_nextOffset += static_cast<uint32_t>(bytes.size());
        m_free -= bytes.size();
        return offset;
    }
    // Gives back every allocation whose runs all lie within [begin, end): the caller reads none
    // of those runs again. Runs partly outside stay, and so does the allocation they share.
    // Only the blocks within the range are looked at: it may be given while runs after it are
    // still being added. An allocation within it is full (its runs end at or before end, and
    // runs are added in order), so nothing more would have been added to it.
    void Release(uint32_t begin, uint32_t end)
    {
        for (size_t block = (size_t{begin} + kBlockSize - 1) >> Shift;
             ((block + 1) << Shift) <= end; ++block) {
            SBlock& first = m_blocks[block];
            if (!first.owned || ((block + first.ownedBlocks) << Shift) > end) {
                continue;
            }
            for (size_t b = 0; b < first.ownedBlocks; ++b) {
                m_blocks[block + b].data = nullptr;
            }
            GiveBlockMemory(m_regions.get(), first.owned);
            first.owned = nullptr;
            first.ownedBlocks = 0;
        }
    }
    size_t MemoryBytes() const
    {
        size_t bytes = m_capacity * sizeof(SBlock);
        for (size_t block = 0; block < m_count; ++block) {
            bytes += m_blocks[block].ownedBlocks * kBlockSize;
        }
        return bytes;
    }

private:
    // A block of the arena: where its bytes are, and on the first block of an allocation the
    // allocation itself and the number of blocks it covers.
    struct SBlock {
        const char* data = nullptr;
        char* owned = nullptr;
        size_t ownedBlocks = 0;
    };

    uint32_t AppendToNewBlock(std::string_view bytes)
    {
        if (bytes.empty()) {
            return 0;
        }
        const size_t blocks = (bytes.size() + kBlockSize - 1) / kBlockSize;
        const size_t first = m_count;
        if ((first + blocks) * kBlockSize >= UINT32_MAX - 2) {
            throw std::length_error("document too large");
        }
        Reserve(first + blocks);
        SBlock& head = m_blocks[first];
        head.owned = TakeBlockMemory(m_regions.get(), blocks * kBlockSize);
        head.ownedBlocks = blocks;
        char* base = head.owned;
        for (size_t i = 0; i < blocks; ++i) {
            m_blocks[first + i].data = base + i * kBlockSize;
        }
        m_count = first + blocks;
        m_next = base;
        m_nextOffset = static_cast<uint32_t>(first * kBlockSize);
        m_free = blocks * kBlockSize;
        const uint32_t offset = Append(bytes);
        // A run longer than a block has its allocation to itself: the next starts a new block.
        if (blocks > 1) {
            m_free = 0;
        }
        return offset;
    }
    void Reserve(size_t blocks) { GrowBlockList(m_blocks, m_capacity, m_count, blocks, m_fixed); }

    void GiveAll() noexcept
    {
        for (size_t block = 0; block < m_count; ++block) {
            GiveBlockMemory(m_regions.get(), m_blocks[block].owned);
        }
        m_blocks.reset();
        m_count = 0;
    }

    // Read with every run, by the thread that adds and a reader's alike.
    static constexpr size_t kRegionBytes = size_t{8} << 20;

    std::unique_ptr<SBlock[]> m_blocks;
    size_t m_capacity = 0;
    bool m_fixed = false;
    std::unique_ptr<CBlockRegions> m_regions;
    // Written with every run added, so kept on cache lines of their own: sharing one with the
    // blocks would have a reader on another thread fetch it back at every run it reads.
    // Blocks in use.
    alignas(64) size_t m_count = 0;
    // Room left in the last block, where it starts and its offset.
    size_t m_free = 0;
    char* m_next = nullptr;
    uint32_t m_nextOffset = 0;
};

}  // namespace QVML
