/*
 * Tests three pieces that layout rests on: reading a byte option of a project as 32-bit integers,
 * building a layout maker through a registered builder function, and working out how many cells a
 * branch takes up. The maker test replaces the registered builder with one that counts its calls
 * in globals, then starts the real makers again before it ends. The cell test works on one branch
 * whose state grows from check to check, from plain leaves to a leaf with a stored extent to a
 * collapsed position, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "boxes/CQVBox.h"
#include "core/ProjectFixture.h"
#include "layout/makers/CChartOutline.h"
#include "model/XChPosition.h"
#include "scene/CByteBuffer.h"
#include "scene/LayoutBranchCandidate.h"
#include "scene/LayoutMakerRuns.h"

using namespace ywx;

namespace {

// A position whose branch is collapsed.
class CCollapsedPosition final : public CObj, public XChPosition {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    uint32_t GetState(bool) override { return kStateCollapsed; }
};

class ByteBufferTest : public qvtest::CProjectTest {};

constexpr int32_t kOption = 1277;

}  // namespace

TEST_F(ByteBufferTest, ReadsWholeValuesOfAByteOption)
{
    XPtr<CProject> project = MakeProject();
    // Bytes are read low end first: 1, 0, 0, 0 gives 1 and 2, 1, 0, 0 gives 2 + 1 * 256 = 0x102.
    // The last two bytes don't fill a value and are left out of the vector.
    const char raw[10] = {1, 0, 0, 0, 2, 1, 0, 0, 7, 7};
    ASSERT_TRUE(project->SetOption(kOption, -1, XVariant::InitBytes(10, raw)));
    EXPECT_EQ(ReadInt32Option(project.Get(), kOption, -1), (std::vector<int32_t>{1, 0x102}));

    CByteBuffer buffer;
    EXPECT_EQ(buffer.GetCapacity(), CByteBuffer::kInitialCapacity);
    ASSERT_TRUE(buffer.LoadOption(project.Get(), kOption, -1));
    EXPECT_EQ(buffer.GetCapacity(), 10u);
    int32_t v = 0;
    EXPECT_FALSE(buffer.ReadInt32(v));  // before Rewind
    buffer.Rewind();
    EXPECT_TRUE(buffer.ReadInt32(v));
    char rest[6];
    // Four of the ten bytes are used up, so six are left. Asking for seven fails without consuming
    // anything, or the read of six after it would fail too.
    EXPECT_FALSE(buffer.Read(rest, 7));
    EXPECT_TRUE(buffer.Read(rest, 6));

    // An integer option is not bytes. The failed load also empties the buffer, so the ten bytes
    // loaded before can't pass for the new value.
    ASSERT_TRUE(project->SetOption(kOption, -1, XVariant::InitInt(5)));
    EXPECT_FALSE(buffer.LoadOption(project.Get(), kOption, -1));
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_TRUE(ReadInt32Option(project.Get(), kOption, -1).empty());
    EXPECT_FALSE(buffer.LoadOption(nullptr, kOption, -1));
}

namespace {

int g_builds = 0;
int g_notifies = 0;
int g_destroyed = 0;

class CStandInMaker : public nsLayout::ILayoutMakerRoot {
public:
    ~CStandInMaker() override { ++g_destroyed; }
    void Notify() override { ++g_notifies; }
};

std::unique_ptr<nsLayout::ILayoutMakerRoot> BuildStandIn(CQVGroupBox*, CLayoutInfo*, bool)
{
    ++g_builds;
    return std::make_unique<CStandInMaker>();
}

}  // namespace

TEST(LayoutMakerRuns, RunAndDeferredFinish)
{
    nsLayout::RegisterLayoutMakerTreeBuilder(nullptr);
    EXPECT_FALSE(nsLayout::RunLayoutMaker(nullptr, nullptr));
    EXPECT_EQ(nsLayout::CreateDeferredLayoutMaker(nullptr, nullptr), nullptr);

    nsLayout::RegisterLayoutMakerTreeBuilder(&BuildStandIn);
    EXPECT_TRUE(nsLayout::RunLayoutMaker(nullptr, nullptr));
    // The maker is built and destroyed inside the call, while the deferred one below lives on in
    // its holder.
    EXPECT_EQ(g_destroyed, 1);
    std::unique_ptr<nsLayout::ILayoutMakerRoot> holder =
        nsLayout::CreateDeferredLayoutMaker(nullptr, nullptr);
    ASSERT_NE(holder, nullptr);
    nsLayout::FinishDeferredLayoutMaker(holder);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(g_notifies, 1);
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(g_builds, 2);
    nsLayout::FinishDeferredLayoutMaker(holder);  // empty holder: nothing happens
    // The real makers come back: the tests that run after this one lay charts out.
    nsLayout::StartLayoutMakers();
}

TEST(LayoutBranchCandidate, CellExtentOfArrangements)
{
    XPtr<CCollapsedPosition> collapsed(new CCollapsedPosition);
    CQVBox branch(nullptr, nullptr, nullptr, 1);
    std::vector<CQVGroupBox*> leaves;
    for (int i = 0; i < 3; ++i) {
        leaves.push_back(new CQVGroupBox(nullptr, &branch));
    }
    struct Case {
        int arrangement;
        std::pair<int, int> extent;
    };
    // Extents are width, then depth, for three leaves of one cell. Two columns give 2 by 2 because
    // the third leaf opens a second row; four columns give 3 by 1 because just the columns in use
    // count.
    const Case cases[] = {{kArrangeSideBySide, {3, 1}},
                          {kArrangeOneColumn, {1, 3}},
                          {kArrangeTwoColumns, {2, 2}},
                          {kArrangeFourColumns, {3, 1}}};
    for (const Case& c : cases) {
        LayoutBranchCandidate candidate{&branch, c.arrangement, false};
        std::pair<int, int> extent;
        candidate.GetCellExtent(extent);
        EXPECT_EQ(extent, c.extent) << c.arrangement;
    }

    // Stored extents of children count: a child two wide and one deep.
    leaves[0]->SetCellExtent({2, 1});
    LayoutBranchCandidate sideBySide{&branch, kArrangeSideBySide, false};
    std::pair<int, int> extent;
    // The width is 2 + 1 + 1 = 4. A leaf with nothing stored took one row above, so the stored
    // depth of 1 comes on top of the child's own row and makes 2.
    sideBySide.GetCellExtent(extent);
    EXPECT_EQ(extent, std::make_pair(4, 2));

    CQVGroupBox list(nullptr);
    // With the last field true the children fill two columns: none give 1 by 0, one gives 1 by 1,
    // and five give 2 by 3, the fifth alone in its row. The candidate sees children added after it
    // was made.
    LayoutBranchCandidate listCandidate{&list, kArrangeSideBySide, true};
    listCandidate.GetCellExtent(extent);
    EXPECT_EQ(extent, std::make_pair(1, 0));
    for (int i = 0; i < 5; ++i) {
        new CQVGroupBox(nullptr, &list);
        if (i == 0) {
            listCandidate.GetCellExtent(extent);
            EXPECT_EQ(extent, std::make_pair(1, 1));
        }
    }
    listCandidate.GetCellExtent(extent);
    EXPECT_EQ(extent, std::make_pair(2, 3));

    branch.SetPosition(collapsed.Get());
    LayoutBranchCandidate collapsedCandidate{&branch, kArrangeOneColumn, false};
    collapsedCandidate.GetCellExtent(extent);
    EXPECT_EQ(extent, std::make_pair(0, 0));
}
