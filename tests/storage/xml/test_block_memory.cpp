/*
 * Checks that block regions are made present in memory ahead of use, and that blocks stay distinct
 * and keep their bytes. The tests take blocks of a half, one or two regions, fill each with its
 * own byte value and look at the last bytes later. Each block taken is given back at the end.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

#include "PresentPages.h"
#include "platform/PagePrefault.h"
#include "storage/xml/BlockMemory.h"

namespace {

const std::size_t kPage = qvtest::PageBytes();
using qvtest::PresentPages;
constexpr std::size_t kRegion = std::size_t{2} << 20;

TEST(BlockRegions, TheNextRegionIsPresentBeforeItsFirstBlockIsTaken)
{
    if (!qvplatform::PrefaultWorksHere()) {
        GTEST_SKIP() << "the kernel cannot make pages present on request";
    }
    QVML::CBlockRegions regions(kRegion);
    // Read before the first Take, because the counter may already include ranges from earlier work
    // in this process.
    const std::size_t before = qvplatform::PrefaultedRanges();
    char* const first = regions.Take(kRegion);
    // The region taken and the one mapped ahead of it.
    while (qvplatform::PrefaultedRanges() < before + 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    char* const second = regions.Take(kRegion / 2);
    EXPECT_NE(second, first);
    // Checked before the memset, since writing would itself make the pages present. With 4096-byte
    // pages, 1 MiB is 256 pages.
    EXPECT_EQ(PresentPages(second, kRegion / 2), kRegion / 2 / kPage);
    // Blocks hold what is written in them, whichever region they came from.
    std::memset(first, 1, kRegion);
    std::memset(second, 2, kRegion / 2);
    char* const third = regions.Take(kRegion / 2);
    EXPECT_EQ(third, second + kRegion / 2);
    EXPECT_EQ(first[kRegion - 1], 1);
    EXPECT_EQ(second[0], 2);
    regions.Give(first);
    regions.Give(second);
    regions.Give(third);
}

TEST(BlockRegions, BlocksAreStillTakenAfterTheRegionAheadIsDropped)
{
    QVML::CBlockRegions regions(kRegion);
    std::vector<char*> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(regions.Take(kRegion / 2));
        std::memset(blocks.back(), i + 1, kRegion / 2);
        // Two half-region blocks add up to one region, so the spare goes just before the third
        // block needs more room.
        if (i == 1) {
            regions.DropSpare();
        }
    }
    // A block larger than a region gets one of its own.
    blocks.push_back(regions.Take(2 * kRegion));
    std::memset(blocks.back(), 9, 2 * kRegion);
    regions.DropSpare();
    regions.DropSpare();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(blocks[i][kRegion / 2 - 1], i + 1);
    }
    for (char* block : blocks) {
        regions.Give(block);
    }
}

}  // namespace
