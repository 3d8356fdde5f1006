#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/AlignedMapping.h"

namespace {

// Regions lie on the bound asked for, hold what is written to every byte of them, and are given
// back whole or in parts; nothing is mapped for no bytes.
TEST(AlignedMapping, RegionsLieOnTheBoundAndAreWholeToTheirEnd)
{
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    const struct {
        std::size_t bytes;
        std::size_t alignment;
    } cases[] = {{kPage, kPage},
                 {kHuge, kHuge},
                 {3 * kHuge, kHuge},
                 {kHuge + kPage, kHuge},
                 {8 * kHuge, 4 * kHuge}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes on " << c.alignment);
        char* region = qvplatform::MapAlignedRegion(c.bytes, c.alignment);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % c.alignment, 0u);
        // Fresh and zeroed, writable to the last byte.
        EXPECT_EQ(region[0], 0);
        EXPECT_EQ(region[c.bytes - 1], 0);
        std::memset(region, 0x5A, c.bytes);
        EXPECT_EQ(region[c.bytes - 1], 0x5A);
        // The first page back alone, then the rest.
        qvplatform::UnmapRegion(region, kPage);
        qvplatform::UnmapRegion(region + kPage, c.bytes - kPage);
    }
    EXPECT_EQ(qvplatform::MapAlignedRegion(0, kPage), nullptr);
    qvplatform::UnmapRegion(nullptr, kPage);
}

}  // namespace
