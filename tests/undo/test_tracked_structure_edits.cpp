// Structure edits made while Track Changes records: the co-manager solver brackets them, and
// the chart ends as the same edit leaves it when nothing is tracked.

#include <gtest/gtest.h>

#include "TrackStructureFixture.h"

namespace qvtest {
namespace {

class TrackedStructureEditTest : public TrackStructureTest,
                                 public ::testing::WithParamInterface<bool> {
protected:
    // R with a group holding P, Q and S; M beside R with T below it.
    void BuildCase()
    {
        {
            CSetUpScope setUp(*m_project);
            m_r = Add(Root(), "R");
            m_p = Add(m_r, "P");
            Add(m_r, "Q");
            Add(m_r, "S");
            m_hierarchy->SetGroup(AsX(m_r), true, 256, kNextFreeId, 0);
            m_m = Add(Root(), "M");
            Add(m_m, "T");
        }
        if (GetParam()) {
            Edit([&] { Tracking().SetTracking(m_hierarchy->GetId()); });
        }
        Tracking().SetInspectorTag(7);
    }
    void ExpectSettled()
    {
        EXPECT_TRUE(Parking()->Children().empty());
        EXPECT_EQ(Tracking().GetInspectorTag(), 7);
        EXPECT_EQ(Tracking().IsTrackingOn(), GetParam());
    }

    CPosition* m_r = nullptr;
    CPosition* m_p = nullptr;
    CPosition* m_m = nullptr;
};

TEST_P(TrackedStructureEditTest, DeletingABoxOfAGroup)
{
    BuildCase();
    Edit([&] { m_p->DeletePosition(0); });
    // The group left with two members goes, tracked or not.
    EXPECT_EQ(Shape(), "?5[R4[Q4 S4] M4[T4]]");
    ExpectSettled();
}

TEST_P(TrackedStructureEditTest, InsertingAManagerAboveABox)
{
    BuildCase();
    CPosition* n = nullptr;
    Edit([&] {
        XPtr<XChPosition> made;
        const int32_t id = m_hierarchy->InsertManager(&made, AsX(m_p), kNextFreeId);
        m_names[id] = "N";
        n = Box(id);
    });
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(Shape(n), "N4[P4]");
    EXPECT_EQ(n->GetCoBoxOwner(), m_r);
    // R keeps its group, tracked or not.
    EXPECT_EQ(Shape(), "?5[R4[g6[N4[P4] Q4 S4]] M4[T4]]");
    ExpectSettled();
}

TEST_P(TrackedStructureEditTest, MovingTheMembersOfABranchUnderAnotherBox)
{
    BuildCase();
    Edit([&] { m_hierarchy->MoveBranch(AsX(m_m), AsX(m_p), 2); });
    EXPECT_EQ(Shape(), "?5[R4[g6[P4[T4] Q4 S4]] M4]");
    ExpectSettled();
}

TEST_P(TrackedStructureEditTest, MovingABoxUnderAnother)
{
    BuildCase();
    Edit([&] { m_hierarchy->MovePosition(AsX(m_p), AsX(m_m), 2); });
    EXPECT_EQ(Shape(), "?5[R4[Q4 S4] M4[T4 P4]]");
    ExpectSettled();
}

INSTANTIATE_TEST_SUITE_P(TrackingOffAndOn, TrackedStructureEditTest, ::testing::Bool());

}  // namespace
}  // namespace qvtest
