#include <gtest/gtest.h>

#include "BoxArrangerFakes.h"
#include "BoxOutlineFakes.h"
#include "L6RootFixture.h"
#include "boxes/CQVBox.h"
#include "boxes/IBoxRepaintView.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "boxes/content/CQVLabel.h"
#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "layout/CLayoutInfo.h"
#include "platform/text/TestGuiApp.h"
#include "util/ScreenDpi.h"

namespace {

using namespace ywx;
using qvtest::CBlockArrangers;
using qvtest::CBlockForm;
using qvtest::COutlinePosition;
using qvtest::L6RootTest;
using ywx::CLayoutInfo;

// A box whose design is one block of the given natural width and 0.5 high.
struct SMeasureFixture {
    explicit SMeasureFixture(double contentWidth, uint32_t state = 0)
    {
        qvtest::EnsureGuiApp();
        form.Add(0, 0, contentWidth, 0.5);
        position->state = state;
        position->l6.mask = CL6PosStyle::kMaskBoxLayout;
        position->l6.boxLayout = &form;
    }
    void SetExplicitSize(double width, double height)
    {
        position->posLayout.mask = CPosLayout::kMaskBoxSize;
        position->posLayout.boxSize = {width, height};
    }

    CBlockArrangers arrangers;
    CBlockForm form{1, 1};
    XPtr<COutlinePosition> position{new COutlinePosition()};
    CQVBox box{nullptr, nullptr, position.Get(), 1};
};

TEST(BoxMeasure, CapsContentToTheWidthLimit)
{
    struct SCase {
        uint32_t state;
        double explicitWidth;
        double contentWidth;
        bool capped;
    };
    const SCase cases[] = {
        {0, 2.0, 2.0, true},
        // Wider than the content by less than the tolerance: not cut.
        {0, 3.0000005, 3.0, false},
        // The explicit-size flag limits to at least 0.1 inch.
        {kStateExplicitSize, 0.05, 0.1, true},
        // An automatic-width position is not limited by its stored width.
        {kStateAutoWidth, 2.0, 3.0, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.explicitWidth);
        SMeasureFixture f(3.0, c.state);
        f.SetExplicitSize(c.explicitWidth, 1.0);
        f.box.ResetLayout();
        f.box.Measure(nullptr);
        EXPECT_NEAR(f.box.GetContentSize().cx, c.contentWidth, 1e-6);
        EXPECT_EQ(f.box.IsWidthCapped(), c.capped);
        EXPECT_NEAR(f.box.GetSize().cx, f.box.GetMeasuredSize().cx, 1e-12);
    }
}

TEST(BoxMeasure, EmptyBoxIsWideEnoughForItsButtons)
{
    qvtest::EnsureGuiApp();
    XPtr<COutlinePosition> position(new COutlinePosition(kLinkSubordinate, kStateAutoWidth));
    CQVBox box(nullptr, nullptr, position.Get(), 1);
    box.ResetLayout();
    box.Measure(nullptr);
    EXPECT_NEAR(box.GetContentSize().cx, 2.5 * CQVBox::GetButtonUnit(), 1e-12);
    EXPECT_NEAR(CQVBox::GetButtonUnit(), 9.0 / GetScreenDpi().y, 1e-12);
    EXPECT_EQ(box.GetContentSize().cy, 0);
}

TEST(BoxMeasure, RescaleOnlyLeavesTheBox)
{
    SMeasureFixture f(1.0);
    f.box.SetContentSize(CDSize(7, 8));
    f.box.SetWidthCapped(true);
    CLayoutInfo info;
    info.SetReason(CLayoutInfo::kReasonRescale);
    f.box.Measure(&info);
    EXPECT_EQ(f.box.GetContentSize(), CDSize(7, 8));
    EXPECT_TRUE(f.box.IsWidthCapped());
    EXPECT_EQ(f.box.GetActiveLayout(), nullptr);
}

TEST(BoxMeasure, KeepsTwoArrangementsForTwoWidths)
{
    SMeasureFixture f(1.0);
    CLayoutInfo info;
    info.SetReason(CLayoutInfo::kReasonModelChange);
    info.SetRebuildContent(false);
    auto arrange = [&f, &info](double width) {
        CDSize available(width, 0);
        f.box.ArrangeContent(&info, available, nullptr, nullptr);
        return f.box.GetActiveLayout();
    };
    CQVBoxLayoutInfo* atOne = arrange(1.5);
    CQVBoxLayoutInfo* atTwo = arrange(2.5);
    ASSERT_NE(atOne, nullptr);
    ASSERT_NE(atTwo, nullptr);
    EXPECT_NE(atOne, atTwo);
    EXPECT_EQ(f.box.GetCachedLayout(0), atTwo);
    EXPECT_EQ(f.box.GetCachedLayout(1), atOne);
    // Alternating widths find their arrangements again.
    EXPECT_EQ(arrange(1.5), atOne);
    EXPECT_NEAR(f.box.GetContentSize().cx, 1.5, 1e-9);
    EXPECT_EQ(arrange(2.5), atTwo);
    EXPECT_EQ(arrange(1.5), atOne);
    // A third width rebuilds the active one (the last used) and keeps the other.
    EXPECT_EQ(arrange(3.5), atOne);
    EXPECT_NEAR(f.box.GetContentSize().cx, 3.5, 1e-9);
    EXPECT_EQ(arrange(2.5), atTwo);
    EXPECT_EQ(f.box.GetLayoutManager(), atTwo);

    // A full request rebuilds: both cached arrangements are replaced.
    CLayoutInfo full;
    f.box.SetContentArranged(false);
    CDSize available(1.5, 0);
    f.box.ArrangeContent(&full, available, nullptr, nullptr);
    EXPECT_EQ(f.box.GetCachedLayout(1), nullptr);
}

// A box widened to its level is arranged a second time in the same pass: the second
// arrangement's text elements find the measures the first one kept without a search.
TEST(BoxMeasure, ASecondArrangementTakesTheTextMeasuresOfTheFirst)
{
    SMeasureFixture f(1.0);
    auto* item = dynamic_cast<CBlockItem*>(f.form.Cell(0, 0).items.at(0));
    ASSERT_NE(item, nullptr);
    item->kind = -1;
    CLayoutInfo info;
    info.SetReason(CLayoutInfo::kReasonModelChange);
    info.SetRebuildContent(false);
    auto arrangedLabel = [&f, &info](double width) {
        CDSize available(width, 0);
        f.box.ArrangeContent(&info, available, nullptr, nullptr);
        CQVBoxLayoutInfo* arranged = f.box.GetActiveLayout();
        return arranged != nullptr && arranged->GetElementCount() == 1
                   ? dynamic_cast<CQVLabel*>(arranged->GetElement(0))
                   : nullptr;
    };
    CQVLabel::OpenMeasureMemo();
    // The first arrangement keeps only its size once the second is made: its label is asked
    // before.
    CQVLabel* first = arrangedLabel(1.5);
    ASSERT_NE(first, nullptr);
    uint32_t firstPlace = 0;
    ASSERT_TRUE(first->FindTextMeasurePlace(firstPlace));
    CQVLabel* second = arrangedLabel(2.5);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    uint32_t secondPlace = 1;
    ASSERT_TRUE(second->FindTextMeasurePlace(secondPlace));
    EXPECT_EQ(firstPlace, secondPlace);
    CQVLabel::CloseMeasureMemo();
    // Nothing is kept outside a pass.
    EXPECT_FALSE(second->FindTextMeasurePlace(secondPlace));
}

TEST(BoxMeasure, LevelWidthWidensAutomaticWidthBoxes)
{
    SMeasureFixture f(1.0, kStateAutoWidth);
    f.box.ResetLayout();
    CLayoutInfo info;
    info.ResetLevels(2);
    f.box.Measure(&info);
    const double own = f.box.GetSize().cx;
    EXPECT_NEAR(info.GetLevelWidth(0), own, 1e-12);
    // A wider box of the level makes this one as wide in the next pass.
    CLayoutInfo wider;
    wider.ResetLevels(2);
    XPtr<COutlinePosition> other(new COutlinePosition(kLinkSubordinate, kStateAutoWidth));
    CQVBox big(nullptr, nullptr, other.Get(), 1);
    big.ResetLayout();
    big.SetSize(CDSize(own + 1.0, 0.5));
    wider.AccumulateBoxSize(&big);
    wider.SetMeasurePass(2);
    f.box.Measure(&wider);
    EXPECT_NEAR(f.box.GetSize().cx, own + 1.0, 1e-9);
    // The measure pass 1 keeps the box's own width.
    wider.SetMeasurePass(1);
    f.box.Measure(&wider);
    EXPECT_NEAR(f.box.GetSize().cx, own, 1e-9);
}

TEST(BoxMeasure, SetWidthRearrangesAndKeepsTheWidth)
{
    SMeasureFixture f(1.0);
    f.box.Measure(nullptr);
    nsLayout::IContour& c = f.box;
    c.SetWidth(4.0, nullptr);
    EXPECT_DOUBLE_EQ(f.box.GetSize().cx, 4.0);
    EXPECT_NEAR(f.box.GetSize().cy, f.box.GetMeasuredSize().cy, 1e-12);
}

class BoxMeasureReuse : public qvtest::CProjectTest {};

TEST_F(BoxMeasureReuse, NextPassFindsBothArrangementsUntilTheModelChanges)
{
    SMeasureFixture f(1.0, kStateAutoWidth);
    f.form.items[0]->kind = -1;  // a label: what it measures comes from the model alone
    CLayoutInfo info;
    info.SetMeasurePass(2);
    f.box.Measure(&info);
    CQVBoxLayoutInfo* own = f.box.GetActiveLayout();
    const CDSize ownContent = f.box.GetContentSize();
    // The level's width arranges the content again in a second arrangement.
    const double levelWidth = f.box.GetSize().cx + 2;
    f.box.SetWidth(levelWidth, &info);
    CQVBoxLayoutInfo* wide = f.box.GetActiveLayout();
    const CDSize wideContent = f.box.GetContentSize();
    ASSERT_NE(own, wide);

    // The next pass takes each arrangement up again.
    f.box.Measure(&info);
    EXPECT_EQ(f.box.GetActiveLayout(), own);
    EXPECT_EQ(f.box.GetLayoutManager(), own);
    EXPECT_EQ(f.box.GetContentSize(), ownContent);
    f.box.SetWidth(levelWidth, &info);
    EXPECT_EQ(f.box.GetActiveLayout(), wide);
    EXPECT_EQ(f.box.GetContentSize(), wideContent);

    // After a change of the model the active arrangement is built again.
    XPtr<CProject> project = MakeProject();
    f.box.Measure(&info);
    EXPECT_EQ(f.box.GetActiveLayout(), wide);
    EXPECT_EQ(f.box.GetContentSize(), ownContent);
}

TEST_F(BoxMeasureReuse, TheArrangementNotActiveKeepsItsSizeUntilItIsWantedAgain)
{
    SMeasureFixture f(1.0, kStateAutoWidth);
    f.form.items[0]->kind = -1;  // a label: what it measures comes from the model alone
    CLayoutInfo info;
    info.SetMeasurePass(2);
    f.box.Measure(&info);
    CQVBoxLayoutInfo* own = f.box.GetActiveLayout();
    ASSERT_NE(own, nullptr);
    const CDPoint ownArranged = own->GetArrangedSize();
    const CDSize ownContent = f.box.GetContentSize();
    const CDSize ownMeasured = f.box.GetMeasuredSize();
    const double levelWidth = f.box.GetSize().cx + 2;
    f.box.SetWidth(levelWidth, &info);
    CQVBoxLayoutInfo* wide = f.box.GetActiveLayout();
    ASSERT_NE(own, wide);
    // One whole arrangement: of the one at the box's own width only the size is kept.
    EXPECT_TRUE(own->IsSummary());
    EXPECT_EQ(own->GetElementCount(), 0);
    EXPECT_EQ(own->GetArrangedSize(), ownArranged);
    EXPECT_FALSE(wide->IsSummary());
    EXPECT_EQ(wide->GetElementCount(), 1);

    // In a layout that builds later, the next pass takes up the size alone, and the level's
    // width the other arrangement again: nothing is built.
    std::vector<CQVBox*> deferred;
    auto pass = [&](bool widened) {
        deferred.clear();
        info.SetDeferredArrangements(&deferred);
        f.box.Measure(&info);
        EXPECT_EQ(f.box.GetActiveLayout(), own);
        EXPECT_TRUE(own->IsSummary());
        EXPECT_EQ(f.box.GetContentSize(), ownContent);
        EXPECT_EQ(f.box.GetMeasuredSize(), ownMeasured);
        if (widened) {
            f.box.SetWidth(levelWidth, &info);
        }
        info.SetDeferredArrangements(nullptr);
        for (CQVBox* box : deferred) {
            box->CompleteArrangement(&info);
        }
    };
    pass(true);
    EXPECT_EQ(f.box.GetActiveLayout(), wide);
    EXPECT_TRUE(own->IsSummary());
    EXPECT_FALSE(wide->IsSummary());

    // Left active when the pass ends, it is built as it was, and the other keeps its size.
    pass(false);
    ASSERT_EQ(deferred, std::vector<CQVBox*>{&f.box});
    EXPECT_EQ(f.box.GetActiveLayout(), own);
    EXPECT_FALSE(own->IsSummary());
    EXPECT_EQ(own->GetElementCount(), 1);
    EXPECT_EQ(own->GetArrangedSize(), ownArranged);
    EXPECT_TRUE(wide->IsSummary());

    // Without a layout that builds later, an arrangement taken up is built at once.
    f.box.SetWidth(levelWidth, &info);
    EXPECT_EQ(f.box.GetActiveLayout(), wide);
    EXPECT_FALSE(wide->IsSummary());
    EXPECT_EQ(wide->GetElementCount(), 1);
    EXPECT_TRUE(own->IsSummary());
}

// Records the rectangles a re-measure repaints.
class CRecordingView final : public IBoxRepaintView {
public:
    void InvalidateChartRect(const CDRect& rect) override { rects.push_back(rect); }
    std::vector<CDRect> rects;
};

TEST_F(BoxMeasureReuse, AFrameStyleReadInAPassStandsOnlyUntilTheModelChangesOrThePassEnds)
{
    XPtr<COutlinePosition> position(new COutlinePosition);
    CQVBox box(nullptr, nullptr, position.Get(), 1);
    box.SetRect(0, 0, 4, 2);
    const double pt = 1.0 / 72;
    auto contentLeft = [&box]() {
        CDRect r;
        return box.GetContentAreaRect(r, nullptr).left;
    };
    auto frame = [&position](int32_t style) {
        position->boxStyle.mask = CBoxStyle::kAllFieldsMask;
        position->boxStyle.frameStyle = style;
    };

    CQVLabel::OpenMeasureMemo();
    EXPECT_NEAR(contentLeft(), pt, 1e-12);
    // A single-single frame is 4 pt deep.
    frame(CBoxStyle::kFrameSingleSingle);
    XPtr<CProject> project = MakeProject();
    EXPECT_NEAR(contentLeft(), 5 * pt, 1e-12);
    CQVLabel::CloseMeasureMemo();
    frame(CBoxStyle::kFrameNone);
    EXPECT_NEAR(contentLeft(), pt, 1e-12);
}

TEST_F(L6RootTest, DesignMarginsReadInAPassStandUntilTheModelChangesOrThePassEnds)
{
    CL6Root* layout = LayoutWith(0, 0, 1, 1);
    auto left = [layout]() {
        CDRect margins(9, 9, 9, 9);
        EXPECT_TRUE(CQVBoxLayoutInfo::ReadDesignMargins(layout, margins));
        return margins.left;
    };
    auto setLeft = [layout](double value) {
        const double margins[4] = {value, 0.1, 0.1, 0.1};
        layout->ReadProperty(CL6Root::kPropMargins, margins, 4);
    };
    setLeft(0.25);

    CQVLabel::OpenMeasureMemo();
    EXPECT_DOUBLE_EQ(left(), 0.25);
    setLeft(0.5);
    XPtr<CProject> other = MakeProject();
    EXPECT_DOUBLE_EQ(left(), 0.5);
    CQVLabel::CloseMeasureMemo();
    setLeft(0.75);
    EXPECT_DOUBLE_EQ(left(), 0.75);
    // Without a design the margins stay as they were.
    CDRect margins(1, 2, 3, 4);
    EXPECT_FALSE(CQVBoxLayoutInfo::ReadDesignMargins(nullptr, margins));
    EXPECT_EQ(margins.left, 1);
}

TEST_F(BoxMeasureReuse, KeptDesignAndFrameStandForTheNextPassUntilTheModelOrPositionChanges)
{
    // The wider design outlives the box, whose elements refer to its items.
    CBlockForm wider{1, 1};
    wider.Add(0, 0, 2.0, 0.5);
    SMeasureFixture f(1.0);
    XPtr<COutlinePosition> other(new COutlinePosition());
    other->l6.mask = CL6PosStyle::kMaskBoxLayout;
    other->l6.boxLayout = &wider;
    const double pt = 1.0 / 72;
    CLayoutInfo info;
    // One measure pass: the content's width and the content area's left edge.
    auto pass = [&]() {
        CQVLabel::OpenMeasureMemo();
        f.box.Measure(&info);
        CDRect area;
        f.box.GetContentAreaRect(area, nullptr);
        CQVLabel::CloseMeasureMemo();
        return std::make_pair(f.box.GetContentSize().cx, area.left);
    };
    const auto first = pass();
    EXPECT_NEAR(first.second, pt, 1e-12);

    // What the fakes answer changes with no change to the model: the next pass keeps what the
    // last one read.
    f.position->l6.boxLayout = &wider;
    f.position->boxStyle.mask = CBoxStyle::kAllFieldsMask;
    f.position->boxStyle.frameStyle = CBoxStyle::kFrameSingleSingle;
    EXPECT_EQ(pass(), first);
    // A changed model is read again.
    XPtr<CProject> project = MakeProject();
    const auto changed = pass();
    EXPECT_GT(changed.first, first.first + 0.5);
    EXPECT_NEAR(changed.second, 5 * pt, 1e-12);
    // So is another position.
    f.box.SetPosition(other.Get());
    const auto moved = pass();
    EXPECT_NEAR(moved.first, changed.first, 1e-12);
    EXPECT_NEAR(moved.second, pt, 1e-12);
}

TEST(BoxMeasure, RemeasureAroundAnEdit)
{
    SMeasureFixture f(1.0);
    f.box.Measure(nullptr);
    f.box.SetRect(2, 3, 2 + f.box.GetSize().cx, 3 + f.box.GetSize().cy);
    const CDSize before = f.box.GetSize();
    // The content grows while it is edited: the first re-measure keeps the box centred.
    f.form.items.front()->size = CDPoint(2.0, 0.5);
    f.box.SetContentArranged(false);
    CRecordingView view;
    f.box.RemeasureAndRepaint(&view, true);
    const double growth = f.box.GetSize().cx - before.cx;
    EXPECT_GT(growth, 0.5);
    EXPECT_NEAR(f.box.GetOrigin().x, 2 - growth / 2, 1e-9);
    EXPECT_NEAR(f.box.GetOrigin().y, 3, 1e-12);
    ASSERT_EQ(view.rects.size(), 2u);
    EXPECT_NEAR(view.rects[0].left, 2, 1e-9);
    EXPECT_NEAR(view.rects[1].left, 2 - growth / 2, 1e-9);
    // The later re-measures of the edit go back to the remembered origin.
    f.box.RemeasureAndRepaint(nullptr, false);
    EXPECT_NEAR(f.box.GetOrigin().x, 2, 1e-12);
    EXPECT_NEAR(f.box.GetOrigin().y, 3, 1e-12);
}

}  // namespace
