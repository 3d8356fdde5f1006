// The tree layout over real boxes, through the builder the chart layer registers at start-up.

#include <gtest/gtest.h>

#include <memory>

#include "boxes/BoxTreeFakes.h"
#include "boxes/CQVBox.h"
#include "layout/ISegment.h"
#include "scene/LayoutMakerRuns.h"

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

    // The annotation run keeps no tree and writes no segments.
    EXPECT_TRUE(nsLayout::RunLayoutMaker(root.get(), nullptr));
    EXPECT_EQ(root->GetSegmentCount(), 0);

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

}  // namespace
