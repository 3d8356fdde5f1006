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
        m_capacity = std::exchange(other.m_capacity, 0);
        m_fixed = std::exchange(other.m_fixed, false);
        m_regions = std::move(other.m_regions);
        m_tailRegions = std::move(other.m_tailRegions);
        m_head = std::exchange(other.m_head, SCursor{});
        m_tail = std::exchange(other.m_tail, SCursor{});
        return *this;
    }

    // Sets the number of blocks the arena may ever take, before anything is added. Its list of
    // blocks then never moves, so that another thread may read the runs already added, and give
    // them back, while more are added; adding beyond the room is refused as too large. Its
    // blocks are then cut from regions of their own (see CBlockRegions). With tailBlocks, a
    // second part of that many blocks follows the first, filled by AppendTail (on a thread of
    // its own if need be) from regions of its own.
    void FixRoom(size_t blocks, size_t tailBlocks = 0)
    {
        m_blocks.reset(new SBlock[blocks + tailBlocks]);
        m_capacity = blocks + tailBlocks;
        m_fixed = true;
        m_regions = std::make_unique<CBlockRegions>(kRegionBytes);
        m_head.limit = blocks;
        m_tail = SCursor{};
        if (tailBlocks > 0) {
            m_tailRegions = std::make_unique<CBlockRegions>(kRegionBytes);
            m_tail.count = blocks;
            m_tail.limit = blocks + tailBlocks;
        }
    }
    bool Fixed() const { return m_fixed; }

    // Unmaps the region mapped ahead for more blocks: nothing more will be added.
    void DropSpare()
    {
        if (m_regions) {
            m_regions->DropSpare();
        }
    }
    // The same for the second part.
    void DropTailSpare()
    {
        if (m_tailRegions) {
            m_tailRegions->DropSpare();
        }
    }

    // The first byte of the run at the offset.
    const char* At(uint32_t offset) const
    {
        return m_blocks[offset >> Shift].data + (offset & (kBlockSize - 1));
    }
    // Copies the bytes in; answers their offset (0 for no bytes, which need no room).
    uint32_t Append(std::string_view bytes) { return AppendAt(m_head, bytes); }
    // The same in the second part (see FixRoom).
    uint32_t AppendTail(std::string_view bytes) { return AppendAt(m_tail, bytes); }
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
            GiveBlockMemory(RegionsOf(block), first.owned);
            first.owned = nullptr;
            first.ownedBlocks = 0;
        }
    }
    size_t MemoryBytes() const
    {
        size_t bytes = m_capacity * sizeof(SBlock);
        for (size_t block = 0; block < m_head.count; ++block) {
            bytes += m_blocks[block].ownedBlocks * kBlockSize;
        }
        for (size_t block = m_head.limit; block < m_tail.count; ++block) {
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
    // Where one part adds its runs: the next block it takes and the end of its room, room left
    // in its last block, where that room starts and its offset. Written with every run added,
    // so kept on cache lines of their own: sharing one with the blocks would have a reader on
    // another thread fetch it back at every run it reads.
    struct alignas(64) SCursor {
        size_t count = 0;
        size_t limit = 0;
        size_t free = 0;
        char* next = nullptr;
        uint32_t nextOffset = 0;
    };

    uint32_t AppendAt(SCursor& cursor, std::string_view bytes)
    {
        if (bytes.empty() || bytes.size() > cursor.free) {
            return AppendToNewBlock(cursor, bytes);
        }
        std::memcpy(cursor.next, bytes.data(), bytes.size());
        const uint32_t offset = cursor.nextOffset;
        cursor.next += bytes.size();
        cursor.nextOffset += static_cast<uint32_t>(bytes.size());
        cursor.free -= bytes.size();
        return offset;
    }

    uint32_t AppendToNewBlock(SCursor& cursor, std::string_view bytes)
    {
        if (bytes.empty()) {
            return 0;
        }
        const size_t blocks = (bytes.size() + kBlockSize - 1) / kBlockSize;
        const size_t first = cursor.count;
        if ((first + blocks) * kBlockSize >= UINT32_MAX - 2) {
            throw std::length_error("document too large");
        }
        if (m_fixed) {
            if (first + blocks > cursor.limit) {
                throw std::length_error("document too large");
            }
        } else {
            GrowBlockList(m_blocks, m_capacity, m_head.count, first + blocks, false);
        }
        SBlock& head = m_blocks[first];
        head.owned = TakeBlockMemory(RegionsOf(first), blocks * kBlockSize);
        head.ownedBlocks = blocks;
        char* base = head.owned;
        for (size_t i = 0; i < blocks; ++i) {
            m_blocks[first + i].data = base + i * kBlockSize;
        }
        cursor.count = first + blocks;
        cursor.next = base;
        cursor.nextOffset = static_cast<uint32_t>(first * kBlockSize);
        cursor.free = blocks * kBlockSize;
        const uint32_t offset = AppendAt(cursor, bytes);
        // A run longer than a block has its allocation to itself: the next starts a new block.
        if (blocks > 1) {
            cursor.free = 0;
        }
        return offset;
    }
    // The regions the block was cut from.
    CBlockRegions* RegionsOf(size_t block) const
    {
        return m_tailRegions && block >= m_head.limit ? m_tailRegions.get() : m_regions.get();
    }

    void GiveAll() noexcept
    {
        for (size_t block = 0; block < m_head.count; ++block) {
            GiveBlockMemory(m_regions.get(), m_blocks[block].owned);
        }
        for (size_t block = m_head.limit; block < m_tail.count; ++block) {
            GiveBlockMemory(m_tailRegions.get(), m_blocks[block].owned);
        }
        m_blocks.reset();
        m_head = SCursor{};
        m_tail = SCursor{};
    }

    // Read with every run, by the thread that adds and a reader's alike.
    static constexpr size_t kRegionBytes = size_t{8} << 20;

    std::unique_ptr<SBlock[]> m_blocks;
    size_t m_capacity = 0;
    bool m_fixed = false;
    std::unique_ptr<CBlockRegions> m_regions;
    // The regions of the second part's blocks; null without one.
    std::unique_ptr<CBlockRegions> m_tailRegions;
    SCursor m_head;
    SCursor m_tail;
};

}  // namespace QVML
