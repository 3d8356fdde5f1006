// Box elements count their items through a thread's batch while one is open, so that threads
// arranging boxes side by side do not fight over the shared items' counts.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "boxes/L6RootFixture.h"
#include "boxes/content/CItemCountBatch.h"
#include "boxes/content/CQVBoxElement.h"
#include "core/CDataUnknown.h"

namespace qvtest {
namespace {

class ItemCountBatchTest : public L6RootTest {
protected:
    // Two field items placed in one body cell of a layout the test keeps.
    void SetUp() override
    {
        L6RootTest::SetUp();
        AddField(1);
        AddField(2);
        CL6Root* layout = LayoutWith(0, 0, 1, 1);
        ASSERT_TRUE(Place(layout, 1, 0, 0));
        ASSERT_TRUE(Place(layout, 2, 0, 0));
        CL6Cell* cell = CellOf(layout, 0, 0);
        ASSERT_NE(cell, nullptr);
        for (int32_t i = 0; i < 2; ++i) {
            XPtr<ywxl6::ILSItem> item;
            ASSERT_TRUE(cell->GetItem(i, &item) && item);
            m_items[i] = item.Get();
        }
    }

    static int Count(ywxl6::ILSItem* item)
    {
        return static_cast<XObj*>(item)->AsDataObject()->RefCount();
    }

    static std::unique_ptr<CQVBoxElement> Element(ywxl6::ILSItem* item)
    {
        return std::make_unique<CQVBoxElement>(nullptr, item, nullptr);
    }

    ywxl6::ILSItem* m_items[2] = {nullptr, nullptr};
};

TEST_F(ItemCountBatchTest, WithoutABatchAnElementCountsItsItemAtOnce)
{
    const int before = Count(m_items[0]);
    auto element = Element(m_items[0]);
    EXPECT_EQ(element->GetItem(), m_items[0]);
    EXPECT_EQ(Count(m_items[0]), before + 1);
    element.reset();
    EXPECT_EQ(Count(m_items[0]), before);
}

TEST_F(ItemCountBatchTest, ABatchGivesEachItemItsSumWhenItEnds)
{
    const int before[2] = {Count(m_items[0]), Count(m_items[1])};
    // Made before the batch: its reference is on the item and goes back through the batch.
    auto earlier = Element(m_items[1]);
    std::vector<std::unique_ptr<CQVBoxElement>> kept;
    {
        const CItemCountBatch batch;
        {
            // A nested batch leaves the open one as it is.
            const CItemCountBatch nested;
            for (int i = 0; i < 3; ++i) {
                kept.push_back(Element(m_items[0]));
            }
        }
        auto dropped = Element(m_items[0]);
        dropped.reset();
        earlier.reset();
        // Nothing reaches the items while the batch is open.
        EXPECT_EQ(Count(m_items[0]), before[0]);
        EXPECT_EQ(Count(m_items[1]), before[1] + 1);
    }
    EXPECT_EQ(Count(m_items[0]), before[0] + 3);
    EXPECT_EQ(Count(m_items[1]), before[1]);
    // Elements made in the batch give back on the item once it has ended.
    kept.clear();
    EXPECT_EQ(Count(m_items[0]), before[0]);
}

TEST_F(ItemCountBatchTest, ThreadsEachWithABatchLeaveTheCountsRight)
{
    const int before[2] = {Count(m_items[0]), Count(m_items[1])};
    constexpr int kThreads = 4;
    constexpr int kElements = 200;
    std::vector<std::vector<std::unique_ptr<CQVBoxElement>>> made(kThreads);
    ShareRefCounts(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const CItemCountBatch batch;
            for (int i = 0; i < kElements; ++i) {
                auto element = Element(m_items[i % 2]);
                // Every other one goes again at once, as a box arranged again drops its first.
                if (i % 4 < 2) {
                    made[static_cast<size_t>(t)].push_back(std::move(element));
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ShareRefCounts(false);
    EXPECT_EQ(Count(m_items[0]), before[0] + kThreads * kElements / 4);
    EXPECT_EQ(Count(m_items[1]), before[1] + kThreads * kElements / 4);
    made.clear();
    EXPECT_EQ(Count(m_items[0]), before[0]);
    EXPECT_EQ(Count(m_items[1]), before[1]);
}

}  // namespace
}  // namespace qvtest
