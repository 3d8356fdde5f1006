/*
 * Checks what a box passes on to the position behind it. Collapsing sets a state bit on the
 * position as a step the project can undo, and the box shows the position's state, not one of its
 * own. Branch layout reaches the position as a style property, which a recording fake copies so
 * that the test can see which fields its mask names.
 */
#include <gtest/gtest.h>

#include "boxes/CQVBox.h"
#include "model/PositionFixture.h"
#include "styles/CBranchLayout.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

using ywx::CBranchLayout;
using ywx::CQVBox;

class BoxCommandTest : public PositionTest {};

TEST_F(BoxCommandTest, CollapseIsAnUndoableChangeOfThePosition)
{
    ywx::CPosition* position = Person(m_root, 10);
    CQVBox box(nullptr, nullptr, position, 1);
    box.SetCollapsed(true);
    EXPECT_NE(position->GetState(false) & ywx::kStateCollapsed, 0u);
    EXPECT_TRUE(box.IsCollapsed());
    // The undo goes through the project, not the box, so the box has to follow the position's
    // state for IsCollapsed to turn false.
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(position->GetState(false) & ywx::kStateCollapsed, 0u);
    EXPECT_FALSE(box.IsCollapsed());

    // A box without a position changes nothing.
    CQVBox bare(nullptr, nullptr, nullptr, 1);
    bare.SetCollapsed(true);
    EXPECT_FALSE(bare.IsCollapsed());
}

// A position of the project that records the styles applied to it.
class CRecordingPosition final : public CFakeEntity<ywx::XChPosition> {
public:
    CRecordingPosition(ywx::CDataUnknown* owner) : CFakeEntity(owner, 1, ywx::kTypePosition) {}
    void SetStyle(ywx::XProperty& property) override
    {
        // A property that yields no branch layout record is ignored. The mask is taken from the
        // property itself, as that is what the test compares.
        if (auto* branch = ywx::RecordOf<CBranchLayout>(property)) {
            applied.push_back(*branch);
            applied.back().mask = property.GetMask();
        }
    }
    std::vector<CBranchLayout> applied;
};

TEST_F(BoxCommandTest, BranchLayoutCarriesOnlyTheFieldsGiven)
{
    ywx::XPtr<CRecordingPosition> position(new CRecordingPosition(m_project.Get()));
    CQVBox box(nullptr, nullptr, position.Get(), 1);
    // 256 leaves its field out: here the assistant style, in the next call the style.
    box.SetBranchLayout(CBranchLayout::kBranchTwoColumns, 256);
    box.SetBranchLayout(256, CBranchLayout::kBranchOneColumnLeftAssistants);
    box.SetBranchLayout(256, 256);
    ASSERT_EQ(position->applied.size(), 3u);
    EXPECT_EQ(position->applied[0].mask, uint32_t{CBranchLayout::kMaskStyle});
    EXPECT_EQ(position->applied[0].style, CBranchLayout::kBranchTwoColumns);
    EXPECT_EQ(position->applied[1].mask, uint32_t{CBranchLayout::kMaskAssistantStyle});
    EXPECT_EQ(position->applied[1].assistantStyle, CBranchLayout::kBranchOneColumnLeftAssistants);
    // 256 for both: a command with an empty field mask, which keeps everything.
    EXPECT_EQ(position->applied[2].mask, 0u);
}

}  // namespace
}  // namespace qvtest
