// Box lists: children in one column inside a frame connected as a whole, the superior box heading
// its list, and the assistants listed under their owner.

#include <gtest/gtest.h>

#include "layout/MakerTestTools.h"
#include "layout/makers/CBoxListMaker.h"

using namespace nsLayout;
using qvtest::BoxOf;
using qvtest::CBox;
using qvtest::CFakeContour;
using qvtest::ExpectSegmentAt;
using qvtest::MakeSpacing;
using qvtest::RunMakers;

namespace {

constexpr double kFrame = 9.0 / 144;  // frame thickness

void ExpectOuter(const CFakeContour& c, CBox want)
{
    EXPECT_DOUBLE_EQ(c.outer[0], want.l);
    EXPECT_DOUBLE_EQ(c.outer[1], want.t);
    EXPECT_DOUBLE_EQ(c.outer[2], want.r);
    EXPECT_DOUBLE_EQ(c.outer[3], want.b);
}

bool Inside(const CBox& inner, const double outer[4])
{
    const double eps = 1e-9;
    return inner.l >= outer[0] - eps && inner.t >= outer[1] - eps && inner.r <= outer[2] + eps &&
           inner.b <= outer[3] + eps;
}

TEST(BoxListMakerTest, FrameAroundOneChildAndItsConnector)
{
    struct Case {
        int code;
        CBox child;
        CBox frame;
        double stemX;
    };
    // Root 2 x 1 at (-1, 0); the spacing puts the frame top 0.5 below the root.
    const Case cases[] = {
        {16,
         {-0.5, 1.5 + kFrame, 0.5, 2 + kFrame},
         {-0.5 - kFrame, 1.5, 0.5 + kFrame, 2 + 2 * kFrame},
         0.0},
        {17,
         {-0.625 + kFrame, 1.5 + kFrame, 0.375 + kFrame, 2 + kFrame},
         {-0.625, 1.5, 0.375 + 2 * kFrame, 2 + 2 * kFrame},
         -0.75},
        {18,
         {-0.375 - kFrame, 1.5 + kFrame, 0.625 - kFrame, 2 + kFrame},
         {-0.375 - 2 * kFrame, 1.5, 0.625, 2 + 2 * kFrame},
         0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CFakeContour root(2.0, 1.0);
        root.code = c.code;
        root.spacing = MakeSpacing(0.25, 0.25, 0.125, 0.125);
        root.groupFrameThickness = kFrame;
        root.groupFrameType = 1;
        CFakeContour* child = root.Add(1.0, 0.5);
        auto maker = RunMakers(root);
        const CBox b = BoxOf(child);
        EXPECT_DOUBLE_EQ(b.l, c.child.l);
        EXPECT_DOUBLE_EQ(b.t, c.child.t);
        EXPECT_DOUBLE_EQ(b.r, c.child.r);
        EXPECT_DOUBLE_EQ(b.b, c.child.b);
        ExpectOuter(root, c.frame);
        EXPECT_EQ(root.frameSource, 2);
        EXPECT_EQ(child->placedMarks, 2);
        // The stem to the junction, bottomSpacing above the frame.
        ExpectSegmentAt(root.SegmentsOfKind(kSegStem).at(0), c.stemX, 1.0, c.stemX, 1.25);
        const auto drops = root.SegmentsOfKind(kSegDrop);
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0]->target, child);
        if (c.code == 16) {
            ExpectSegmentAt(drops[0], 0.0, 1.25, 0.0, 1.5);
            EXPECT_TRUE(root.SegmentsOfKind(kSegBar).empty());
        } else {
            // Into the frame's side at half its height.
            const double middle = (c.frame.t + c.frame.b) / 2;
            const double side = c.code == 17 ? c.frame.l : c.frame.r;
            ExpectSegmentAt(drops[0], c.stemX, middle, side, middle);
            ExpectSegmentAt(root.SegmentsOfKind(kSegBar).at(0), c.stemX, 1.25, c.stemX, middle);
        }
        // The frame is drawn: the connector is confirmed.
        for (const auto& s : root.segments) {
            EXPECT_FALSE(s->active);
        }
    }
}

TEST(BoxListMakerTest, ListedChildrenStayInTheFrameInEveryOrientation)
{
    for (int orientation = 0; orientation < 4; ++orientation) {
        for (const int code : {16, 17, 18, 19}) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << " code " << code);
            CFakeContour root(1.5, 0.75);
            root.code = code;
            root.spacing = MakeSpacing(0.25, 0.125, 0.125, 0.0625, 0.25);
            root.groupFrameThickness = kFrame;
            root.frameThickness = kFrame;
            std::vector<CFakeContour*> listed;
            for (int i = 0; i < 3; ++i) {
                listed.push_back(root.Add(0.75 + 0.25 * i, 0.5));
            }
            listed[1]->Add(1.0, 0.5);  // a listed child with a subtree of its own
            auto maker = RunMakers(root, orientation);
            EXPECT_EQ(root.frameSource, code == 19 ? 3 : 2);
            for (const CFakeContour* c : listed) {
                EXPECT_TRUE(Inside(BoxOf(c), root.outer));
            }
            if (code == 19) {
                EXPECT_TRUE(Inside(BoxOf(&root), root.outer));
            }
            EXPECT_TRUE(qvtest::Overlaps(root).empty());
        }
    }
}

TEST(BoxListMakerTest, SuperiorBoxIsWidenedToItsListAndRuledOff)
{
    CFakeContour root(1.0, 0.5);
    root.code = 19;
    root.spacing = MakeSpacing(0.25, 0.25, 0.125, 0.125);
    root.frameThickness = kFrame;
    root.heightWhenWidened = 0.25;  // the wider box needs fewer text lines
    CFakeContour* a = root.Add(1.5, 0.5);
    CFakeContour* b = root.Add(1.5, 0.5);
    auto maker = RunMakers(root);
    const double half = 0.75 + kFrame;
    const CBox head = BoxOf(&root);
    EXPECT_DOUBLE_EQ(head.l, -half);
    EXPECT_DOUBLE_EQ(head.r, half);
    EXPECT_DOUBLE_EQ(head.b, 0.25);
    // The list moves up with the shorter head: merged spacing 0.5 below it.
    EXPECT_DOUBLE_EQ(BoxOf(a).t, 0.75);
    EXPECT_DOUBLE_EQ(BoxOf(b).t, 0.75 + 0.5 + 0.125);
    ExpectOuter(root, {-half, 0.0, half, BoxOf(b).b + kFrame});
    // The rule halfway between head and list, inside the frame's margin.
    const auto rules = root.SegmentsOfKind(kSegStem);
    ASSERT_EQ(rules.size(), 1u);
    ExpectSegmentAt(rules[0], -0.75, 0.5, 0.75, 0.5);
    EXPECT_EQ(root.linkMode, 2);
    EXPECT_TRUE(qvtest::Overlaps(root).empty());
}

// An owner (plain tree) with an assistants' group of two and one regular child.
struct COwner {
    CFakeContour root;
    CFakeContour* group;
    CFakeContour* assistants[2];
    CFakeContour* child;
    COwner(int code, double ownerWidth, double assistantWidth) : root(ownerWidth, 0.5)
    {
        root.spacing = MakeSpacing(0.25, 0.25, 0.125, 0.125);
        root.frameThickness = kFrame;
        group = root.Add(0, 0);
        group->group = true;
        group->code = code;
        group->groupFrameThickness = kFrame;
        for (CFakeContour*& a : assistants) {
            a = group->Add(assistantWidth, 0.5);
        }
        child = root.Add(1.0, 0.5);
    }
};

TEST(BoxListMakerTest, AssistantsListedUnderTheOwner)
{
    for (const int frameType : {1, 0}) {
        SCOPED_TRACE(frameType);
        COwner t(117, 2.0, 1.0);
        t.group->groupFrameType = frameType;
        auto maker = RunMakers(t.root);
        ASSERT_NE(maker->GetCompanion(), nullptr);
        // The frame hangs under the owner's centre: junction 0.25 below it, frame top 0.25
        // lower.
        ExpectSegmentAt(t.group->SegmentsOfKind(kSegStem).at(0), 0.0, 0.5, 0.0, 0.75);
        const auto listDrops = t.group->SegmentsOfKind(kSegDrop);
        ASSERT_EQ(listDrops.size(), 1u);
        ExpectSegmentAt(listDrops[0], 0.0, 0.75, 0.0, 1.0);
        // Without a drawn frame the list's connector stays hidden.
        EXPECT_EQ(listDrops[0]->active, frameType == 0);
        const double frameBottom = BoxOf(t.assistants[1]).b + kFrame;
        ExpectOuter(*t.group, {-0.5 - kFrame, 1.0, 0.5 + kFrame, frameBottom});
        EXPECT_DOUBLE_EQ(BoxOf(t.assistants[0]).t, 1.0 + kFrame);
        // The owner's line to its child starts below the frame, and is drawn either way.
        const auto ownerDrops = t.root.SegmentsOfKind(kSegDrop);
        ASSERT_EQ(ownerDrops.size(), 1u);
        ExpectSegmentAt(ownerDrops[0], 0.0, frameBottom, 0.0, BoxOf(t.child).t);
        EXPECT_FALSE(ownerDrops[0]->active);
        EXPECT_DOUBLE_EQ(BoxOf(t.child).t, frameBottom + 0.5);
        EXPECT_TRUE(qvtest::Overlaps(t.root).empty());
    }
}

TEST(BoxListMakerTest, AssistantsListedUnderTheirOwnerAsHead)
{
    COwner t(245, 1.0, 1.5);
    t.root.heightWhenWidened = 0.375;
    auto maker = RunMakers(t.root);
    // The group's frame takes the owner's style and encloses the owner, widened to the list: the
    // list's own frame, then the owner's frame around both.
    EXPECT_EQ(t.group->frameSource, 1);
    const double half = 0.75 + 2 * kFrame;
    const CBox head = BoxOf(&t.root);
    EXPECT_DOUBLE_EQ(head.l, -half);
    EXPECT_DOUBLE_EQ(head.r, half);
    EXPECT_DOUBLE_EQ(head.b, 0.375);
    const double frameBottom = BoxOf(t.assistants[1]).b + 2 * kFrame;
    ExpectOuter(*t.group, {-half, 0.0, half, frameBottom});
    // The list starts right under the shorter head, the spacing of the group above it.
    EXPECT_DOUBLE_EQ(BoxOf(t.assistants[0]).t, 0.375 + 0.5 + kFrame);
    // A rule between head and list, and one at the list's bottom above the owner's stem.
    const auto rules = t.group->SegmentsOfKind(kSegStem);
    ASSERT_EQ(rules.size(), 2u);
    ExpectSegmentAt(rules[0], -half + kFrame, 0.625, half - kFrame, 0.625);
    EXPECT_DOUBLE_EQ(rules[1]->y1, frameBottom + 0.25);
    EXPECT_LT(frameBottom, BoxOf(t.child).t);
    EXPECT_TRUE(qvtest::Overlaps(t.root).empty());
}

}  // namespace
