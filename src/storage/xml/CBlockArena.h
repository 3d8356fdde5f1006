#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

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
    CBlockArena(CBlockArena&& other) noexcept { *this = std::move(other); }
    CBlockArena& operator=(CBlockArena&& other) noexcept
    {
        m_blocks = std::exchange(other.m_blocks, {});
        m_owned = std::exchange(other.m_owned, {});
        m_ownedSizes = std::exchange(other.m_ownedSizes, {});
        m_ownedFirst = std::exchange(other.m_ownedFirst, {});
        m_free = std::exchange(other.m_free, 0);
        m_next = std::exchange(other.m_next, nullptr);
        m_nextOffset = std::exchange(other.m_nextOffset, 0);
        return *this;
    }

    // The first byte of the run at the offset.
    const char* At(uint32_t offset) const
    {
        return m_blocks[offset >> Shift] + (offset & (kBlockSize - 1));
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
    void Release(uint32_t begin, uint32_t end)
    {
        for (size_t i = 0; i < m_owned.size(); ++i) {
            if (!m_owned[i]) {
                continue;
            }
            const size_t first = static_cast<size_t>(m_ownedFirst[i]) << Shift;
            if (first < begin || first + m_ownedSizes[i] > end) {
                continue;
            }
            const size_t blocks = m_ownedSizes[i] >> Shift;
            for (size_t b = 0; b < blocks; ++b) {
                m_blocks[m_ownedFirst[i] + b] = nullptr;
            }
            // Nothing more is added to a block that is gone.
            if (m_next >= m_owned[i].get() && m_next <= m_owned[i].get() + m_ownedSizes[i]) {
                m_next = nullptr;
                m_free = 0;
            }
            m_owned[i].reset();
            m_ownedSizes[i] = 0;
        }
    }
    size_t MemoryBytes() const
    {
        size_t bytes =
            m_blocks.capacity() * sizeof(const char*) + m_owned.capacity() * sizeof(void*) +
            m_ownedSizes.capacity() * sizeof(size_t) + m_ownedFirst.capacity() * sizeof(uint32_t);
        for (const size_t size : m_ownedSizes) {
            bytes += size;
        }
        return bytes;
    }

private:
    uint32_t AppendToNewBlock(std::string_view bytes)
    {
        if (bytes.empty()) {
            return 0;
        }
        const size_t blocks = (bytes.size() + kBlockSize - 1) / kBlockSize;
        const size_t first = m_blocks.size();
        if ((first + blocks) * kBlockSize >= UINT32_MAX - 2) {
            throw std::length_error("document too large");
        }
        m_owned.emplace_back(new char[blocks * kBlockSize]);
        m_ownedSizes.push_back(blocks * kBlockSize);
        m_ownedFirst.push_back(static_cast<uint32_t>(first));
        char* base = m_owned.back().get();
        for (size_t i = 0; i < blocks; ++i) {
            m_blocks.push_back(base + i * kBlockSize);
        }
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

    std::vector<const char*> m_blocks;
    std::vector<std::unique_ptr<char[]>> m_owned;
    std::vector<size_t> m_ownedSizes;
    // The number of the first block of each allocation.
    std::vector<uint32_t> m_ownedFirst;
    // Room left in the last block, where it starts and its offset.
    size_t m_free = 0;
    char* m_next = nullptr;
    uint32_t m_nextOffset = 0;
};

}  // namespace QVML
