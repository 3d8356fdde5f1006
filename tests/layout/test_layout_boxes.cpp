// The tree layout over real boxes, through the builder the chart layer registers at start-up.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "boxes/BoxTreeFakes.h"
#include "boxes/CQVBox.h"
#include "layout/ISegment.h"
#include "layout/makers/CLayoutMaker.h"
#include "layout/makers/MakerPool.h"
#include "model/PositionCodes.h"
#include "scene/LayoutMakerRuns.h"
#include "styles/CBranchLayout.h"

namespace {

using qvtest::CTreePosition;

TEST(LayoutBoxesTest, BoxesArePlacedAndConnectedThroughTheRegisteredBuilder)
{
    ywx::XPtr<CTreePosition> position(new CTreePosition);
    position->Add();
    position->Add();
    std::unique_ptr<ywx::CQVGroupBox> root(qvtest::BuildBoxTree(nullptr, position.Get()));
    ASSERT_EQ(root->GetChildCount(), 2);
    // Sizes as measuring would leave them.
    root->SetRect(0, 0, 1, 0.5);
    for (int i = 0; i < 2; ++i) {
        root->GetChild(i)->SetRect(0, 0, 1, 0.5);
    }

    // The annotation run keeps no tree and writes no segments, and its blocks do not wait for
    // the arranging run on top of the box measure passes in between.
    EXPECT_TRUE(nsLayout::RunLayoutMaker(root.get(), nullptr));
    EXPECT_EQ(root->GetSegmentCount(), 0);
    EXPECT_EQ(nsLayout::CMakerPool::SpareBytes(), 0u);

    std::unique_ptr<nsLayout::ILayoutMakerRoot> maker =
        nsLayout::CreateDeferredLayoutMaker(root.get(), nullptr);
    ASSERT_NE(maker, nullptr);
    double l = 0, t = 0, r = 0, b = 0;
    root->GetRect(&l, &t, &r, &b, false);
    EXPECT_DOUBLE_EQ(l, -0.5);
    EXPECT_DOUBLE_EQ(b, 0.5);
    root->GetChild(0)->GetRect(&l, &t, &r, &b, false);
    EXPECT_DOUBLE_EQ(l, -1.0);
    EXPECT_DOUBLE_EQ(r, 0.0);
    EXPECT_DOUBLE_EQ(t, 0.5);
    root->GetChild(1)->GetRect(&l, &t, &r, &b, false);
    EXPECT_DOUBLE_EQ(l, 0.0);
    EXPECT_DOUBLE_EQ(r, 1.0);
    // Two drops, two bar pieces and the stem hang from the root box.
    EXPECT_EQ(root->GetSegmentCount(), 5);
    for (int i = 0; i < root->GetSegmentCount(); ++i) {
        EXPECT_FALSE(root->GetSegment(i)->IsActive());
    }
    nsLayout::FinishDeferredLayoutMaker(maker);
    EXPECT_EQ(maker, nullptr);
}

// The values a box keeps inside a read scope: its state words, arrangement code, child counts
// (which take the children's kept codes) and shape. Inside the scope the first answer stands;
// once the scope is gone, and in the next one, the box reads its position again.
TEST(LayoutBoxesTest, BoxesKeepPositionValuesOnlyWhileAReadScopeIsOpen)
{
    ywx::XPtr<CTreePosition> position(new CTreePosition);
    CTreePosition* first = position->Add();
    position->Add();
    std::unique_ptr<ywx::CQVGroupBox> root(qvtest::BuildBoxTree(nullptr, position.Get()));
    ASSERT_EQ(root->GetChildCount(), 2);
    auto counts = [&root]() {
        int regular = -1;
        int assistants = -1;
        root->GetChildCounts(&regular, &assistants);
        return std::pair<int, int>(regular, assistants);
    };
    auto code = [](ywx::CQVGroupBox* box) {
        int c = -1;
        box->GetArrangementCode(&c);
        return c;
    };
    auto makeAssistants = [first](bool on) {
        first->branch.mask = on ? uint32_t{ywx::CBranchLayout::kMaskStyle} : 0u;
        first->branch.style = on ? int32_t{nsLayout::kCodeAssistants} : 0;
    };

    {
        const ywx::CQVGroupBox::CReadScope scope;
        EXPECT_EQ(root->GetPositionState(false), 0u);
        EXPECT_EQ(counts(), std::make_pair(2, 0));
        EXPECT_EQ(code(root->GetChildAt(0)), 0);
        position->state = ywx::kStateCollapsed;
        makeAssistants(true);
        {
            const ywx::CQVGroupBox::CReadScope nested;
            EXPECT_EQ(root->GetPositionState(false), 0u);
            EXPECT_EQ(counts(), std::make_pair(2, 0));
            EXPECT_EQ(code(root->GetChildAt(0)), 0);
        }
        EXPECT_EQ(root->GetPositionState(false), 0u);
    }
    EXPECT_EQ(root->GetPositionState(false), uint32_t(ywx::kStateCollapsed));
    EXPECT_EQ(code(root->GetChildAt(0)), nsLayout::kCodeAssistants);
    position->state = 0;
    // Outside a scope nothing is kept: the change shows at once.
    EXPECT_EQ(counts(), std::make_pair(1, 0));
    makeAssistants(false);
    EXPECT_EQ(counts(), std::make_pair(2, 0));
    {
        const ywx::CQVGroupBox::CReadScope scope;
        makeAssistants(true);
        // A child code kept in the scope before the count is the one the count goes by.
        EXPECT_EQ(code(root->GetChildAt(0)), nsLayout::kCodeAssistants);
        makeAssistants(false);
        EXPECT_EQ(counts(), std::make_pair(1, 0));
    }
    EXPECT_EQ(counts(), std::make_pair(2, 0));
}

}  // namespace
