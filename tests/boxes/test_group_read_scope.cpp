// Read scopes that go on with the values an earlier scope kept, while the model stands still.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "BoxTreeFakes.h"
#include "boxes/CQVGroupBox.h"
#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "layout/makers/CLayoutMaker.h"
#include "model/PositionCodes.h"
#include "styles/CBranchLayout.h"
#include "styles/CPosLayout.h"

namespace {

using qvtest::CTreePosition;
using ywx::CQVGroupBox;

// The fake positions change without the model's change stamp seeing it, which shows what a
// scope answers from its kept values; a new project moves the stamp as any model change does.
class GroupReadScopeTest : public qvtest::CProjectTest {
protected:
    GroupReadScopeTest()
    {
        m_first = m_position->Add();
        m_position->Add();
        m_root.reset(qvtest::BuildBoxTree(nullptr, m_position.Get()));
    }

    void MoveModelStamp() { m_projects.push_back(MakeProject()); }

    // What the layout asks of the root box: state word, child counts and a spacing field.
    struct SRead {
        uint32_t state;
        std::pair<int, int> counts;
        double displacementX;
        bool operator==(const SRead&) const = default;
    };
    SRead Read() const
    {
        SRead read{};
        read.state = m_root->GetPositionState(false);
        m_root->GetChildCounts(&read.counts.first, &read.counts.second);
        nsLayout::BranchSpacing spacing;
        m_root->GetBranchSpacing(&spacing);
        read.displacementX = spacing.displacement.x;
        return read;
    }
    // Changes all three behind the model's back: a collapsed root whose first child heads
    // assistants, displaced by the value.
    void ChangePositions(double displacement)
    {
        m_position->state = ywx::kStateCollapsed;
        m_first->branch.mask = ywx::CBranchLayout::kMaskStyle;
        m_first->branch.style = nsLayout::kCodeAssistants;
        m_position->branch.mask = ywx::CBranchLayout::kMaskDisplacement;
        m_position->branch.displacement = {displacement, 0.0};
    }

    ywx::XPtr<CTreePosition> m_position{new CTreePosition};
    CTreePosition* m_first = nullptr;
    std::unique_ptr<CQVGroupBox> m_root;
    std::vector<ywx::XPtr<ywx::CProject>> m_projects;
    const int m_chartA = 0;
    const int m_chartB = 0;
};

TEST_F(GroupReadScopeTest, ACarriedScopeGoesOnOnlyWithTheSameOwnerConditionsAndModel)
{
    const SRead first{0u, {2, 0}, 0.0};
    const SRead changed{uint32_t(ywx::kStateCollapsed), {0, 0}, 1.5};
    MoveModelStamp();
    {
        const CQVGroupBox::CReadScope scope(&m_chartA, 0);
        EXPECT_EQ(Read(), first);
    }
    ChangePositions(1.5);
    // The next scope of the same owner and conditions, with the model unchanged, still answers
    // what the last one kept; outside a scope every read is fresh.
    {
        const CQVGroupBox::CReadScope scope(&m_chartA, 0);
        EXPECT_EQ(Read(), first);
        const CQVGroupBox::CReadScope nested(&m_chartB, 1);  // inner scopes decide nothing
        EXPECT_EQ(Read(), first);
    }
    EXPECT_EQ(Read(), changed);

    // Another owner, other conditions, a plain scope and a moved model stamp each read afresh.
    const auto freshAfter = [&](auto&& open) {
        m_position->branch.displacement = {0.0, 0.0};
        {
            const CQVGroupBox::CReadScope keep(&m_chartA, 0);
            Read();
        }
        m_position->branch.displacement = {2.5, 0.0};
        return open();
    };
    const SRead later{uint32_t(ywx::kStateCollapsed), {0, 0}, 2.5};
    EXPECT_EQ(freshAfter([&] {
                  const CQVGroupBox::CReadScope scope(&m_chartB, 0);
                  return Read();
              }),
              later);
    EXPECT_EQ(freshAfter([&] {
                  const CQVGroupBox::CReadScope scope(&m_chartA, 1);
                  return Read();
              }),
              later);
    EXPECT_EQ(freshAfter([&] {
                  const CQVGroupBox::CReadScope scope(nullptr, 0);
                  return Read();
              }),
              later);
    EXPECT_EQ(freshAfter([&] {
                  MoveModelStamp();
                  const CQVGroupBox::CReadScope scope(&m_chartA, 0);
                  return Read();
              }),
              later);
}

TEST_F(GroupReadScopeTest, AScopeInWhichTheModelChangedLeavesNothingToGoOnWith)
{
    MoveModelStamp();
    {
        const CQVGroupBox::CReadScope scope(&m_chartA, 0);
        EXPECT_EQ(Read().counts, std::make_pair(2, 0));
        MoveModelStamp();
    }
    ChangePositions(0.5);
    {
        const CQVGroupBox::CReadScope scope(&m_chartA, 0);
        EXPECT_EQ(Read().counts, std::make_pair(0, 0));
        EXPECT_EQ(Read().displacementX, 0.5);
    }
}

// What is read outside a scope (under whatever conditions hold then) never stands in for what
// a carried scope kept.
TEST_F(GroupReadScopeTest, ValuesReadOutsideAScopeAreNotKept)
{
    MoveModelStamp();
    const SRead first{0u, {2, 0}, 0.0};
    {
        const CQVGroupBox::CReadScope scope(&m_chartA, 0);
        EXPECT_EQ(Read(), first);
    }
    ChangePositions(3.0);
    EXPECT_EQ(Read(), (SRead{uint32_t(ywx::kStateCollapsed), {0, 0}, 3.0}));
    {
        const CQVGroupBox::CReadScope scope(&m_chartA, 0);
        EXPECT_EQ(Read(), first);
    }
}

}  // namespace

namespace {

struct SShadowRead {
    bool found;
    int32_t kind;
    double offsetX;
    int32_t direction;
    bool operator==(const SShadowRead&) const = default;
};

SShadowRead ReadShadowOf(const CQVGroupBox& box)
{
    ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
    const bool found = box.GetBoxShadowPlacement(shadow);
    return {found, shadow.style, shadow.offsetX, shadow.direction};
}

}  // namespace

// The shadow that places a box's bounds is kept and carried like the state, and read afresh
// outside a scope and once the model moved.
TEST_F(GroupReadScopeTest, TheBoxShadowIsKeptLikeThePositionValues)
{
    const SShadowRead none{false, ywx::CShadowStyle::kShadowNone, 0.0, 0};
    const SShadowRead drop{true, ywx::CShadowStyle::kShadowDrop, 0.25,
                           ywx::CShadowStyle::kDirectionYNegated};
    MoveModelStamp();
    {
        const CQVGroupBox::CReadScope scope(&m_chartA, 0);
        EXPECT_EQ(ReadShadowOf(*m_root), none);
    }
    m_position->shadow.mask = ywx::CShadowStyle::kAllFieldsMask;
    m_position->shadow.style = ywx::CShadowStyle::kShadowDrop;
    m_position->shadow.offsetX = 0.25;
    m_position->shadow.direction = ywx::CShadowStyle::kDirectionYNegated;
    {
        const CQVGroupBox::CReadScope scope(&m_chartA, 0);
        EXPECT_EQ(ReadShadowOf(*m_root), none);
    }
    EXPECT_EQ(ReadShadowOf(*m_root), drop);
    MoveModelStamp();
    {
        const CQVGroupBox::CReadScope scope(&m_chartA, 0);
        EXPECT_EQ(ReadShadowOf(*m_root), drop);
        m_position->shadow.style = ywx::CShadowStyle::kShadowNone;
        EXPECT_EQ(ReadShadowOf(*m_root), drop);  // kept to the end of the scope
    }
    EXPECT_EQ(ReadShadowOf(*m_root), (SShadowRead{true, ywx::CShadowStyle::kShadowNone, 0.25,
                                                  ywx::CShadowStyle::kDirectionYNegated}));
}
