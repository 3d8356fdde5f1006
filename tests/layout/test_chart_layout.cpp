// The chart layout pass end to end on charts built in code: the tree, the content size, the
// frame and minimum margins, shift-only passes and free-form branches.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "boxes/BoxTreeFakes.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "layout/CLayoutInfo.h"
#include "layout/IChartPageTarget.h"
#include "layout/makers/CChartOutline.h"
#include "model/PositionCodes.h"
#include "scene/CQVChart.h"
#include "scene/LayoutMakerRuns.h"
#include "scene/SceneFakes.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"
#include "text/page/PageSettings.h"

namespace {

using namespace ywx;
using scenetest::CSceneChart;
using scenetest::CScenePosition;

constexpr double kTol = 1e-9;

// A chart whose own frame a test chooses.
class CFramedChart final : public CQVChart {
public:
    using CQVChart::CQVChart;
    // Hands the layout the test's own frame thickness and shadow, so a test changes the frame by
    // setting m_frame and laying out again.
    double ReadFrameStyle(CShadowStyle& shadow) override
    {
        shadow = m_shadow;
        return m_frame;
    }
    double m_frame = 0.0;
    CShadowStyle m_shadow{0};
};

// Page settings whose paper holds no printable sheet, so that no page tiling takes place.
PageSettings NoSheet(double margin)
{
    // The paper is exactly as large as its two margins in either direction: a margin of 5.0 gives
    // paper of 10 x 10, and 10 - 5 - 5 leaves 0 x 0 to print on.
    PageSettings settings;
    settings.paperSize = CDSize(2 * margin, 2 * margin);
    settings.margins = CDRect(margin, margin, margin, margin);
    return settings;
}

// A model with nothing but a root group; tests add positions below Root(). The chart keeps the
// root alive, so the pointer from Root() is borrowed. Declare the model before the CQVChart that
// reads it, so that it is destroyed after it.
struct SModel {
    XPtr<CSceneChart> chart{new CSceneChart};
    SModel() { chart->m_root = XPtr<CScenePosition>(new CScenePosition(kLinkGroup)); }
    CScenePosition* Root() const { return chart->m_root.Get(); }
};

// Lays the chart out for page settings, reloading them.
void LayOut(CQVChart& chart, const PageSettings& settings, int32_t reason = 0)
{
    // The settings go in by address. A temporary such as NoSheet(5.0) lives until the whole LayOut
    // call has ended, which covers the pass.
    CLayoutInfo info;
    info.SetReason(reason | CLayoutInfo::kReasonPageSettings);
    info.SetPageSettings(&settings);
    chart.Layout(info);
}

CDRect BoxRect(const CQVGroupBox& box)
{
    const CDPoint o = box.GetOrigin();
    const CDSize s = box.GetSize();
    return CDRect(o.x, o.y, o.x + s.cx, o.y + s.cy);
}

// Every box the full walk reaches, and its connecting lines, lie in (0, 0, W, H).
void ExpectContentInside(CQVChart& chart)
{
    const CDSize size = chart.GetContentSize();
    // The lambda captures nothing, so the content size and the counter reach it through the walk's
    // data pointer.
    struct SCheck {
        CDSize size;
        int boxes = 0;
    } check{size};
    chart.GetRootGroupBox()->ForEachBox(
        [](CQVGroupBox* box, void* data) {
            auto& c = *static_cast<SCheck*>(data);
            // A group contributes no rectangle of its own, but its connecting lines are still
            // checked. The null rectangle is skipped in the loop below, as are the bounds of a box
            // without lines.
            const CDRect r = box->IsGroup() ? CDRect() : BoxRect(*box);
            CDRect lines;
            box->GetConnector().GetBounds(lines, true);
            for (const CDRect& part : {r, lines}) {
                if (part.IsNull()) {
                    continue;
                }
                EXPECT_GE(part.left, -1e-6);
                EXPECT_GE(part.top, -1e-6);
                EXPECT_LE(part.right, c.size.cx + 1e-6);
                EXPECT_LE(part.bottom, c.size.cy + 1e-6);
            }
            c.boxes += box->IsGroup() ? 0 : 1;
        },
        kWalkHidden, &check);
    // Without this a walk that reached no real box would pass, as none of the checks above would
    // have run.
    EXPECT_GT(check.boxes, 0);
}

TEST(ChartLayoutTest, SingleBoxUnderTheRootGroup)
{
    SModel model;
    model.Root()->Add(kLinkSubordinate);
    CQVChart chart(model.chart.Get());
    chart.Rebuild();
    // The root group does not count as a level: its one box makes one level, with at most 0
    // children and a leaf count of 0.
    EXPECT_EQ(chart.GetLevelCount(), 1);
    EXPECT_EQ(chart.GetLevelMaxChildren(), std::vector<int>{0});
    EXPECT_EQ(chart.GetLevelLeafCounts(), std::vector<int>{0});
    // No Layout call precedes this, so Rebuild alone has to leave the chart laid out.
    EXPECT_TRUE(chart.IsLaidOut());
    const CQVGroupBox* box = chart.GetRootGroupBox()->GetChildAt(0);
    EXPECT_GT(box->GetSize().cx, 0.0);
    ExpectContentInside(chart);
}

TEST(ChartLayoutTest, GeneratedTreesKeepAllContentInside)
{
    // The fixed seed repeats the same trees on every run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 random(1053);
    for (int round = 0; round < 6; ++round) {
        SModel model;
        std::vector<CScenePosition*> all{model.Root()};
        // The rounds grow from 40 positions to 190 (40 + 5 * 30).
        const int count = 40 + round * 30;
        for (int i = 0; i < count; ++i) {
            std::uniform_int_distribution<size_t> pick(0, all.size() - 1);
            // The parent is any position made so far, including groups and collapsed ones, so
            // whole branches can end up below a collapsed position.
            CScenePosition* parent = all[pick(random)];
            const int32_t kind = random() % 7 == 0 ? kLinkGroup : kLinkSubordinate;
            CScenePosition* child = parent->Add(kind);
            if (random() % 9 == 0) {
                child->m_state |= kStateCollapsed;
            }
            all.push_back(child);
        }
        CFramedChart chart(model.chart.Get());
        chart.Rebuild();
        // The rounds mix the settings: a frame in the odd ones, no outer gap in rounds 0 and 3,
        // and paper without a sheet in rounds 0 to 2, with default page settings after that. Round
        // 3, for example, has a frame, no gap and default settings.
        chart.m_frame = round % 2 == 0 ? 0.0 : 0.25;
        chart.PageViewOptions().addOuterGap = round % 3 != 0;
        LayOut(chart, round < 3 ? NoSheet(0.5) : PageSettings());
        SCOPED_TRACE(round);
        ExpectContentInside(chart);
        // A second pass from the laid-out state lands on the same size.
        const CDSize first = chart.GetContentSize();
        // Frame, gap and page settings are unchanged, so whatever the pass adds to the content has
        // to be worked out afresh and not put on top of the previous result.
        LayOut(chart, round < 3 ? NoSheet(0.5) : PageSettings());
        EXPECT_NEAR(chart.GetContentSize().cx, first.cx, 1e-9);
        EXPECT_NEAR(chart.GetContentSize().cy, first.cy, 1e-9);
    }
}

TEST(ChartLayoutTest, FrameGrowsMarginsContentAndMovesTheTree)
{
    SModel model;
    CScenePosition* top = model.Root()->Add(kLinkSubordinate);
    top->Add(kLinkSubordinate);
    top->Add(kLinkSubordinate);
    CFramedChart chart(model.chart.Get());
    chart.Rebuild();
    // With the outer gap off, the differences between the two passes below come from the frame
    // alone.
    chart.PageViewOptions().addOuterGap = false;
    const PageSettings settings = NoSheet(5.0);

    LayOut(chart, settings);
    const CDSize plainSize = chart.GetContentSize();
    // Origin and size are copied here because the next pass changes them in the chart.
    const CDPoint plainOrigin = chart.GetRootGroupBox()->GetChildAt(0)->GetOrigin();
    EXPECT_NEAR(chart.GetExtent().left, 5.0, kTol);
    EXPECT_TRUE(chart.GetFrameMargins().IsNull());

    chart.m_frame = 0.5;
    LayOut(chart, settings);
    const CDRect& margins = chart.GetExtent();
    // The frame takes 1.1 times its thickness on each side: 0.5 * 1.1 = 0.55, added to the page
    // margin of 5.0.
    for (double m : {margins.left, margins.top, margins.right, margins.bottom}) {
        EXPECT_NEAR(m, 5.55, kTol);
    }
    // Both directions have the frame on two sides, so the content grows by 2 * 0.55 = 1.1, while
    // the tree below moves by the left and top share of 0.55 alone.
    EXPECT_NEAR(chart.GetContentSize().cx, plainSize.cx + 1.1, kTol);
    EXPECT_NEAR(chart.GetContentSize().cy, plainSize.cy + 1.1, kTol);
    const CDPoint origin = chart.GetRootGroupBox()->GetChildAt(0)->GetOrigin();
    EXPECT_NEAR(origin.x - plainOrigin.x, 0.55, kTol);
    EXPECT_NEAR(origin.y - plainOrigin.y, 0.55, kTol);
    const CDRect& frame = chart.GetFrameMargins();
    for (double m : {frame.left, frame.top, frame.right, frame.bottom}) {
        EXPECT_NEAR(m, 0.55, kTol);
    }
    ExpectContentInside(chart);
}

TEST(ChartLayoutTest, SmallPageMarginsGrowTheContentAtLeftRightAndBottom)
{
    SModel model;
    CScenePosition* top = model.Root()->Add(kLinkSubordinate);
    for (int i = 0; i < 6; ++i) {
        top->Add(kLinkSubordinate);
    }
    CFramedChart chart(model.chart.Get());
    chart.Rebuild();
    chart.PageViewOptions().addOuterGap = false;

    // The baseline: 3 percent of the content would exceed a margin of 5.0 only if the content were
    // more than about 166 wide or high, so nothing is added here.
    LayOut(chart, NoSheet(5.0));
    const CDSize wide = chart.GetContentSize();
    const CDPoint wideOrigin = chart.GetRootGroupBox()->GetChildAt(0)->GetOrigin();

    const double margin = 0.001;
    LayOut(chart, NoSheet(margin));
    const CDRect& frame = chart.GetFrameMargins();
    const CDSize size = chart.GetContentSize();
    // Page margin and added strip together make 3 percent of the content as it was before growing.
    // For content 10 wide that is 0.3, so the strip is 0.3 - 0.001 = 0.299. The top gets no strip,
    // however small its margin is.
    EXPECT_NEAR(frame.left, 0.03 * wide.cx - margin, kTol);
    EXPECT_NEAR(frame.right, 0.03 * wide.cx - margin, kTol);
    EXPECT_NEAR(frame.top, 0.0, kTol);
    EXPECT_NEAR(frame.bottom, 0.03 * wide.cy - margin, kTol);
    // The width grows by two strips and the height by the bottom one alone, which is why the tree
    // moves right below but not down.
    EXPECT_NEAR(size.cx, wide.cx + frame.left + frame.right, kTol);
    EXPECT_NEAR(size.cy, wide.cy + frame.bottom, kTol);
    // The page margins stay the page settings' own.
    EXPECT_NEAR(chart.GetExtent().left, margin, kTol);
    EXPECT_NEAR(chart.GetExtent().bottom, margin, kTol);
    const CDPoint origin = chart.GetRootGroupBox()->GetChildAt(0)->GetOrigin();
    EXPECT_NEAR(origin.x - wideOrigin.x, frame.left, kTol);
    EXPECT_NEAR(origin.y, wideOrigin.y, kTol);
}

TEST(ChartLayoutTest, OuterGapIsTwoPercentAroundTheContent)
{
    SModel model;
    model.Root()->Add(kLinkSubordinate)->Add(kLinkSubordinate);
    CFramedChart chart(model.chart.Get());
    chart.Rebuild();
    LayOut(chart, NoSheet(5.0));
    const CDSize size = chart.GetContentSize();
    // The gap is left at its default, which this test needs to be on. It is measured against the
    // final content size: content 10 wide gives a shift of 0.2 and a left margin of 5.2.
    EXPECT_NEAR(chart.GetShift().x, 0.02 * size.cx, kTol);
    EXPECT_NEAR(chart.GetShift().y, 0.02 * size.cy, kTol);
    EXPECT_NEAR(chart.GetExtent().left, 5.0 + 0.02 * size.cx, kTol);
    EXPECT_NEAR(chart.GetExtent().top, 5.0 + 0.02 * size.cy, kTol);

    // The chart already carries a gap from the pass above; turning the option off has to bring
    // shift and margin back, not keep the old values.
    chart.PageViewOptions().addOuterGap = false;
    LayOut(chart, NoSheet(5.0));
    EXPECT_EQ(chart.GetShift().x, 0.0);
    EXPECT_NEAR(chart.GetExtent().left, 5.0, kTol);
}

TEST(ChartLayoutTest, MinimumMarginsModeHugsTheContent)
{
    SModel model;
    CScenePosition* top = model.Root()->Add(kLinkSubordinate);
    top->Add(kLinkSubordinate);
    top->Add(kLinkSubordinate);
    CFramedChart chart(model.chart.Get());
    chart.Rebuild();
    PageSettings settings = NoSheet(5.0);
    // Four different values, so that a mix-up of sides would show.
    settings.minimumMargins = CDRect(0.2, 0.3, 0.4, 0.5);
    chart.PageViewOptions().useMinimumMargins = true;
    chart.m_frame = 0.25;
    LayOut(chart, settings);
    // The printer's margins and the frame; no outer gap.
    const CDRect& margins = chart.GetExtent();
    // The frame adds 0.25 * 1.1 = 0.275 to the minimum margin, giving 0.475 on the left. The 5.0
    // margins of the page settings play no part in this mode.
    EXPECT_NEAR(margins.left, 0.2 + 0.275, kTol);
    EXPECT_NEAR(margins.top, 0.3 + 0.275, kTol);
    EXPECT_NEAR(margins.right, 0.4 + 0.275, kTol);
    EXPECT_NEAR(margins.bottom, 0.5 + 0.275, kTol);
    // The outer gap option was not switched off, so this mode itself has to suppress the gap.
    EXPECT_EQ(chart.GetShift().x, 0.0);
    ExpectContentInside(chart);
}

// The counters are globals because the builder is registered as a plain function, which has no
// object to keep them in.
int g_annotationRuns = 0;
int g_fullRuns = 0;

class CCountedRoot final : public nsLayout::ILayoutMakerRoot {
public:
    void Notify() override {}
};

// Stands in for the real builder: it counts the run by its kind and leaves the boxes untouched. A
// full run gets an empty root back, an annotation run gets null.
std::unique_ptr<nsLayout::ILayoutMakerRoot> CountRuns(CQVGroupBox*, CLayoutInfo*, bool full)
{
    ++(full ? g_fullRuns : g_annotationRuns);
    return full ? std::make_unique<CCountedRoot>() : nullptr;
}

// Counts the maker runs of the passes in its lifetime; the real makers come back afterwards.
struct SCountRuns {
    SCountRuns()
    {
        // The counters outlive a case, so they start again from zero for each one.
        g_annotationRuns = 0;
        g_fullRuns = 0;
        nsLayout::RegisterLayoutMakerTreeBuilder(&CountRuns);
    }
    // Runs on every way out of the scope, so later tests do not inherit the counting builder.
    ~SCountRuns() { nsLayout::StartLayoutMakers(); }
};

TEST(ChartLayoutTest, ShiftOnlyPassesKeepBoxesUnlessMultiRecordOrFreeForm)
{
    struct SCase {
        const char* name;
        uint32_t state;
        bool fullLayout;
    };
    const SCase cases[] = {
        {"plain", 0, false},
        {"multi-record", kStateMultiRecordPosition, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SModel model;
        CScenePosition* top = model.Root()->Add(kLinkSubordinate);
        // The state sits on a position below the top one: a single multi-record position anywhere
        // in this tree is enough to turn the shift-only pass into a full layout.
        top->Add(kLinkSubordinate)->m_state = c.state;
        CQVChart chart(model.chart.Get());
        chart.Rebuild();
        CQVGroupBox* box = chart.GetRootGroupBox()->GetChildAt(0);
        // A size set by hand: if it survives the pass, the box was not measured again.
        box->SetSize(CDSize(7.0, 3.0));
        chart.GetRootGroupBox()->OffsetBy(2.0, 1.0);

        // Created after Rebuild, so that the runs Rebuild makes are not counted.
        SCountRuns count;
        CLayoutInfo info;
        info.SetReason(CLayoutInfo::kReasonShiftOnly);
        chart.Layout(info);
        // A full layout makes one annotation run and one full run; a pass that merely shifts makes
        // neither.
        EXPECT_EQ(g_annotationRuns, c.fullLayout ? 1 : 0);
        EXPECT_EQ(g_fullRuns, c.fullLayout ? 1 : 0);
        if (!c.fullLayout) {
            EXPECT_EQ(box->GetSize().cx, 7.0);
            EXPECT_EQ(box->GetSize().cy, 3.0);
        }
    }
}

// A view that counts the pages it is told of.
class CPageTarget final : public IChartPageTarget {
public:
    void SetPages(int count, const CDSize& size, double ratio) override
    {
        m_count = count;
        m_size = size;
        m_ratio = ratio;
        // The call count tells a pass that reported nothing from one that reported the same pages
        // again.
        ++m_calls;
    }
    int m_count = 0;
    CDSize m_size;
    double m_ratio = 0.0;
    int m_calls = 0;
};

TEST(ChartLayoutTest, PagesGoToThePageTargetWhenPaginating)
{
    SModel model;
    model.Root()->Add(kLinkSubordinate)->Add(kLinkSubordinate);
    CQVChart chart(model.chart.Get());
    chart.Rebuild();
    CPageTarget target;
    chart.SetPageTarget(&target);
    // Unlike NoSheet, this paper has room to print: 8.5 x 11 less margins of 0.5 leaves 7.5 x 10.
    PageSettings letter;
    letter.paperSize = CDSize(8.5, 11.0);
    letter.margins = CDRect(0.5, 0.5, 0.5, 0.5);
    LayOut(chart, letter);
    // The target was set after Rebuild, so the one call comes from LayOut.
    EXPECT_EQ(target.m_calls, 1);
    EXPECT_GE(target.m_count, 1);
    EXPECT_GT(target.m_size.cx, 0.0);
    EXPECT_GT(target.m_ratio, 0.0);

    chart.PageViewOptions().paginate = false;
    LayOut(chart, letter);
    // Still the one call from before: without pagination the target is not told anything.
    EXPECT_EQ(target.m_calls, 1);
    // The target is declared after the chart and so destroyed before it; the chart must let go of
    // the pointer first.
    chart.SetPageTarget(nullptr);
}

TEST(ChartLayoutTest, AChartWithoutBoxesHasNoContent)
{
    // This model gets no root position, so the chart has no root box, and the pass still has to
    // finish and mark the chart as laid out.
    XPtr<CSceneChart> empty(new CSceneChart);
    CFramedChart chart(empty.Get());
    chart.PageViewOptions().addOuterGap = false;
    LayOut(chart, NoSheet(1.0));
    EXPECT_EQ(chart.GetRootGroupBox(), nullptr);
    EXPECT_EQ(chart.GetContentSize().cx, 0.0);
    EXPECT_EQ(chart.GetContentSize().cy, 0.0);
    EXPECT_TRUE(chart.IsLaidOut());
}

}  // namespace

namespace {

// A chart over the box-tree fakes, whose positions answer a stored layout record.
class CTreeChart final : public ywx::CObj, public ywx::XChart {
public:
    ywx::XChPosition* GetRootPosition() override { return root.Get(); }
    ywx::XPtr<qvtest::CTreePosition> root{new qvtest::CTreePosition(ywx::kLinkGroup)};
};

TEST(ChartLayoutTest, FreeFormBoxesGoToTheirStoredPlaceAndTheContentGrows)
{
    using namespace ywx;
    XPtr<CTreeChart> model(new CTreeChart);
    qvtest::CTreePosition* top = model->root->Add();
    top->Add();
    qvtest::CTreePosition* free = top->Add(kLinkSubordinate, kStateFreeFormBranch);
    free->posLayout.mask = CPosLayout::kMaskOffset | CPosLayout::kMaskFlag100000;
    free->posLayout.offset = CPairD{-1.0, 2.0};
    // A free-form box inside a free-form branch goes to its own place.
    qvtest::CTreePosition* nested = free->Add(kLinkSubordinate, kStateFreeFormBranch);
    nested->posLayout.mask = CPosLayout::kMaskOffset | CPosLayout::kMaskFlag100000;
    nested->posLayout.offset = CPairD{3.0, 8.0};
    qvtest::CTreePosition* far = top->Add(kLinkSubordinate, kStateFreeFormBranch);
    far->posLayout.mask = CPosLayout::kMaskOffset | CPosLayout::kMaskFlag100000;
    far->posLayout.offset = CPairD{40.0, 30.0};

    CFramedChart chart(model.Get());
    // Without a gap or a frame, and with wide page margins, nothing shifts the tree, so stored
    // offsets can be compared directly with origins.
    chart.PageViewOptions().addOuterGap = false;
    chart.Rebuild();
    LayOut(chart, NoSheet(5.0));
    EXPECT_TRUE(chart.HasFreeFormBoxes());
    const CQVGroupBox* topBox = chart.GetRootGroupBox()->GetChildAt(0);
    // Children keep the order in which they were added: index 0 is the ordinary box, 1 and 2 are
    // the free-form ones.
    const CDPoint placed = topBox->GetChildAt(1)->GetOrigin();
    // The stored x of -1.0 comes out as 0.0, so a box cannot lie left of the content; the y of 2.0
    // is kept.
    EXPECT_NEAR(placed.x, 0.0, kTol);
    EXPECT_NEAR(placed.y, 2.0, kTol);
    const CDPoint inner = topBox->GetChildAt(1)->GetChildAt(0)->GetOrigin();
    // The nested offset counts from the chart's origin, not from the branch around it: added to
    // the branch's place at (0, 2) it would give (3, 10).
    EXPECT_NEAR(inner.x, 3.0, kTol);
    EXPECT_NEAR(inner.y, 8.0, kTol);
    const CQVGroupBox* farBox = topBox->GetChildAt(2);
    EXPECT_NEAR(farBox->GetOrigin().x, 40.0, kTol);
    // The far box lies well outside the ordinary tree, so the content has to reach at least its
    // right and bottom edges.
    EXPECT_GE(chart.GetContentSize().cx, 40.0 + farBox->GetSize().cx - 1e-9);
    EXPECT_GE(chart.GetContentSize().cy, 30.0 + farBox->GetSize().cy - 1e-9);
}

}  // namespace
