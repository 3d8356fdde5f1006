#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "PresentPages.h"
#include "platform/PagePrefault.h"

namespace {

const std::size_t kPage = qvtest::PageBytes();
using qvtest::PresentPages;

// Waits (without a time limit that a slow machine could miss: the test's own timeout is the
// limit) until the helper has made a number of ranges present.
void WaitForRanges(std::size_t ranges)
{
    while (qvplatform::PrefaultedRanges() < ranges) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class CMapping {
public:
    explicit CMapping(std::size_t bytes)
        : m_bytes(bytes),
          m_start(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
    }
    ~CMapping() { Unmap(); }
    CMapping(const CMapping&) = delete;
    CMapping& operator=(const CMapping&) = delete;
    void Unmap()
    {
        if (m_start != MAP_FAILED) {
            munmap(m_start, m_bytes);
            m_start = MAP_FAILED;
        }
    }
    char* Bytes() const { return static_cast<char*>(m_start); }
    std::size_t Size() const { return m_bytes; }

private:
    std::size_t m_bytes;
    void* m_start;
};

TEST(PagePrefault, AskedRangesBecomePresentAndKeepWhatTheyHold)
{
    if (!qvplatform::PrefaultWorksHere()) {
        GTEST_SKIP() << "the kernel cannot make pages present on request";
    }
    CMapping mapping(64 * kPage);
    ASSERT_NE(mapping.Bytes(), MAP_FAILED);
    // The first page is in use while the rest is asked for, as a pool's region is.
    std::memset(mapping.Bytes(), 0x5a, kPage);
    EXPECT_LT(PresentPages(mapping.Bytes(), mapping.Size()), mapping.Size() / kPage);
    const std::size_t before = qvplatform::PrefaultedRanges();
    qvplatform::PrefaultSoon(mapping.Bytes(), mapping.Size());
    WaitForRanges(before + 1);
    EXPECT_EQ(PresentPages(mapping.Bytes(), mapping.Size()), mapping.Size() / kPage);
    for (std::size_t i = 0; i < mapping.Size(); ++i) {
        ASSERT_EQ(mapping.Bytes()[i], i < kPage ? char(0x5a) : char(0)) << i;
    }
}

TEST(PagePrefault, ARangeGoneBeforeItsTurnIsForgotten)
{
    if (!qvplatform::PrefaultWorksHere()) {
        GTEST_SKIP() << "the kernel cannot make pages present on request";
    }
    CMapping gone(16 * kPage);
    CMapping kept(16 * kPage);
    ASSERT_NE(gone.Bytes(), MAP_FAILED);
    ASSERT_NE(kept.Bytes(), MAP_FAILED);
    char* const goneStart = gone.Bytes();
    gone.Unmap();
    const std::size_t before = qvplatform::PrefaultedRanges();
    qvplatform::PrefaultSoon(goneStart, 16 * kPage);
    qvplatform::PrefaultSoon(kept.Bytes(), kept.Size());
    qvplatform::PrefaultSoon(nullptr, kPage);
    WaitForRanges(before + 2);
    // The helper went on past the range the kernel refused; nothing came back at its address.
    EXPECT_EQ(PresentPages(kept.Bytes(), kept.Size()), kept.Size() / kPage);
    unsigned char present = 0;
    EXPECT_NE(mincore(goneStart, kPage, &present), 0);
}

TEST(PagePrefault, NestedScopesLeaveTheHeapAsItWas)
{
    // The heap grows ahead of its use while scopes live, on any thread; what is kept in it stays.
    std::vector<std::vector<int>> kept;
    {
        const qvplatform::CPrefaultScope outer;
        std::thread other([] {
            const qvplatform::CPrefaultScope inner;
            std::vector<int> scratch(1 << 20, 7);
            EXPECT_EQ(scratch.back(), 7);
        });
        for (int i = 0; i < 64; ++i) {
            const qvplatform::CPrefaultScope inner;
            kept.emplace_back(1 << 14, i);
        }
        other.join();
    }
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(kept[i].front(), i);
        ASSERT_EQ(kept[i].back(), i);
    }
}

TEST(PagePrefault, AListGivenRoomKeepsItsValuesAndHasTheRoomMadePresent)
{
    std::vector<std::uint64_t> values{1, 2, 3};
    const std::size_t before = qvplatform::PrefaultedRanges();
    constexpr std::size_t kCount = std::size_t(1) << 20;
    qvplatform::ReserveSoon(values, kCount);
    ASSERT_GE(values.capacity(), kCount);
    EXPECT_EQ(values, (std::vector<std::uint64_t>{1, 2, 3}));
    // Room there already: nothing moves and nothing more is asked for; nor is a small list's
    // room asked for.
    const std::uint64_t* data = values.data();
    qvplatform::ReserveSoon(values, 16);
    EXPECT_EQ(values.data(), data);
    std::vector<std::uint64_t> small;
    qvplatform::ReserveSoon(small, 64);
    EXPECT_GE(small.capacity(), 64u);
    if (!qvplatform::PrefaultWorksHere()) {
        return;
    }
    WaitForRanges(before + 1);
    EXPECT_EQ(qvplatform::PrefaultedRanges(), before + 1);
    // The whole pages of the room past the values are present.
    const auto first =
        (reinterpret_cast<std::uintptr_t>(values.data() + values.size()) + kPage - 1) / kPage *
        kPage;
    const auto end =
        reinterpret_cast<std::uintptr_t>(values.data() + values.capacity()) / kPage * kPage;
    ASSERT_LT(first, end);
    EXPECT_EQ(PresentPages(reinterpret_cast<void*>(first), end - first), (end - first) / kPage);
}

}  // namespace
