// The walks over the box tree that run before the makers: level counts, measuring, shared
// column widths and level sizes.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "boxes/BoxTreeFakes.h"
#include "boxes/CQVBox.h"
#include "boxes/content/IContentArranger.h"
#include "layout/BoxTreePasses.h"
#include "layout/CLayoutInfo.h"
#include "model/PositionCodes.h"
#include "scene/CQVChart.h"
#include "styles/CBoxStyle.h"

namespace {

using qvtest::CTreePosition;
using namespace ywx;

// An arranger with given column widths that may share them with its siblings.
class CColumnsArranger final : public IContentArranger {
public:
    // Takes the widths by value and moves them in. m_shared starts empty, so what a test finds
    // there was written by the merge or by the test itself.
    CColumnsArranger(std::vector<double> widths, bool shares)
        : m_widths(std::move(widths)), m_shares(shares)
    {
    }
    int GetElementCount() const override { return 0; }
    CQVBoxElement* GetElement(int) const override { return nullptr; }
    void GetElementOrigin(CDPoint& out, const CQVBoxElement*, const CDPoint& origin, const CDPoint&,
                          const CDSize&) const override
    {
        out = origin;
    }
    double GetStripTotal(bool) const override { return 0; }
    XObj* GetLayoutObject() const override { return nullptr; }
    int GetRowCount() const override { return 1; }
    int GetColumnCount() const override { return static_cast<int>(m_widths.size()); }
    double GetRowGap(int) const override { return 0; }
    double GetColumnGap(int) const override { return 0; }
    bool IsSubBoxArranger() const override { return false; }
    bool AlignsCellEnds() const override { return false; }
    int GetRecordColumns() const override { return 1; }
    bool SharesColumns() const override { return m_shares; }
    CDPoint GetElementOffset(const CQVBoxElement&) const override { return {}; }
    std::vector<double> GetColumnWidths() const override { return m_widths; }
    // The empty body keeps m_widths as the test set it, so a merge after re-measuring still reads
    // the same numbers.
    void SetColumnWidths(const std::vector<double>&) override {}
    CDPoint GetMeasuredSize() const override { return {}; }
    void Arrange(IElementLayoutContext*, IContentBox*, ywxl6::ILSBoxLayout*,
                 const CDPoint&) override
    {
    }
    void DrawElements(qvplatform::CGraphics&, ChartDrawContext*) override {}
    // Returns a reference: callers write straight into m_shared, and the tests read the merged
    // widths from there.
    std::vector<double>& SharedColumnWidths() override { return m_shared; }
    void SetSyncPass(bool) override {}

    std::vector<double> m_widths;
    bool m_shares;
    std::vector<double> m_shared;
};

// Members are destroyed in reverse order of declaration, so the boxes go first, then the model,
// and the chart they point to goes last. Keep root below the other two.
struct STree {
    CQVChart chart;
    XPtr<CTreePosition> model{new CTreePosition(kLinkGroup)};
    std::unique_ptr<CQVGroupBox> root;

    // The tests fill the model before this call. Until then root is null and Box must not be used.
    void Build() { root.reset(qvtest::BuildBoxTree(&chart, model.Get())); }
    // Follows child indexes down from the root group: {0, 1} is the second child of the first
    // child. The cast is not checked, so the path must end at a real box; an empty path would give
    // the root group itself.
    CQVBox* Box(std::initializer_list<int> path) const
    {
        CQVGroupBox* at = root.get();
        for (int i : path) {
            at = at->GetChildAt(i);
        }
        return static_cast<CQVBox*>(at);
    }
};

TEST(BoxTreePassesTest, CountLevelsFillsTheLevelArraysAndSkipsCollapsedBranches)
{
    struct SCase {
        const char* name;
        bool collapseC;
        int boxes;
        int maximum;
        // Entry 0 stands for level 1. Expanded, A has two children, C has two against none for B,
        // and D and E have none: 2, 2, 0.
        std::vector<int> maxChildren;
        // Expanded, A has one childless child, B; C has two, D and E; level 3 has no children at
        // all: 1, 2, 0. Collapsed, C has children and so is no leaf, which leaves the 1 for B.
        std::vector<int> leafCounts;
    };
    // Root group - A - {B, C - {D, E}}.
    const SCase cases[] = {
        {"expanded", false, 5, 3, {2, 2, 0}, {1, 2, 0}},
        // C is counted as a box of level 2, but it is not visited: neither its children nor
        // the boxes below it count.
        {"collapsed", true, 3, 2, {2, 0}, {1, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        STree tree;
        CTreePosition* a = tree.model->Add();
        a->Add();
        // C gets its two children in both cases. Only the state differs, so the drop from five
        // boxes to three comes from skipping D and E.
        CTreePosition* pc =
            a->Add(kLinkSubordinate, c.collapseC ? static_cast<uint32_t>(kStateCollapsed) : 0u);
        pc->Add();
        pc->Add();
        tree.Build();
        int maximum = 0;
        // The root group is not in the returned count: A to E make five. The deepest level comes
        // back through maximum, and the per-level arrays are left in the chart.
        EXPECT_EQ(tree.root->CountLevels(maximum, true, 0), c.boxes);
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_EQ(tree.chart.GetLevelMaxChildren(), c.maxChildren);
        EXPECT_EQ(tree.chart.GetLevelLeafCounts(), c.leafCounts);
    }

    // A single box under the root group.
    STree single;
    single.model->Add();
    single.Build();
    int maximum = 0;
    EXPECT_EQ(single.root->CountLevels(maximum, true, 0), 1);
    EXPECT_EQ(maximum, 1);
    EXPECT_EQ(single.chart.GetLevelMaxChildren(), std::vector<int>{0});
    // The box is childless itself, yet its level reads 0: a leaf is counted at its parent's level,
    // and the root group above has no entry.
    EXPECT_EQ(single.chart.GetLevelLeafCounts(), std::vector<int>{0});
}

TEST(BoxTreePassesTest, MeasureTreeMeasuresACollapsedBoxButNotItsBranch)
{
    STree tree;
    CTreePosition* a = tree.model->Add(kLinkSubordinate, kStateCollapsed);
    // Two levels below the collapsed box, to show that the skip covers the whole branch and not
    // just the direct child.
    a->Add()->Add();
    tree.model->Add();
    tree.Build();
    CLayoutInfo info;
    tree.root->MeasureTree(&info);
    EXPECT_GT(tree.Box({0})->GetSize().cx, 0.0);
    // The sibling after the collapsed box must still be measured: skipping a branch does not end
    // the walk.
    EXPECT_GT(tree.Box({1})->GetSize().cx, 0.0);
    // A box that was never measured has width 0, which is how the test sees that the walk did not
    // get here.
    EXPECT_EQ(tree.Box({0, 0})->GetSize().cx, 0.0);
    EXPECT_EQ(tree.Box({0, 0, 0})->GetSize().cx, 0.0);
}

TEST(BoxTreePassesTest, ColumnIndexGivesWhatMergingEverySiblingGives)
{
    // The fixed seed repeats the run, but standard libraries may turn the same generator output
    // into different values. The expected result is therefore computed by merging, not written
    // down as numbers.
    std::mt19937 random(53);
    // The range includes 0, so siblings without columns occur too.
    std::uniform_int_distribution<int> columns(0, 5);
    std::uniform_real_distribution<double> width(0.0, 3.0);
    const size_t siblings = 12;
    std::vector<std::unique_ptr<CColumnsArranger>> arrangers;
    CColumnWidthIndex index(siblings);
    for (size_t i = 0; i < siblings; ++i) {
        std::vector<double> widths(static_cast<size_t>(columns(random)));
        for (double& w : widths) {
            w = width(random);
        }
        arrangers.push_back(std::make_unique<CColumnsArranger>(widths, true));
        index.Set(i, widths);
    }
    // Siblings change one at a time, as re-measuring changes them.
    for (int round = 0; round < 40; ++round) {
        // Forty rounds over twelve siblings change each one at least three times. New widths may
        // be fewer or narrower than the old ones, so the index must also give up a maximum whose
        // sibling has shrunk.
        const size_t changed = static_cast<size_t>(round) % siblings;
        std::vector<double> widths(static_cast<size_t>(columns(random)));
        for (double& w : widths) {
            w = width(random);
        }
        arrangers[changed]->m_widths = widths;
        // The arranger and the index must get the same widths, or the two results below would
        // describe different siblings.
        index.Set(changed, widths);

        // A fresh target each round: merging into the old one would keep maxima that no sibling
        // has any more.
        CColumnsArranger target({}, true);
        for (const auto& source : arrangers) {
            MergeColumnWidths(target, *source);
        }
        EXPECT_EQ(index.Widest(), target.m_shared) << "round " << round;
    }
}

TEST(BoxTreePassesTest, ShareColumnWidthsMergesSiblingsBelowAGroupAndRemeasures)
{
    STree tree;
    CTreePosition* top = tree.model->Add();
    top->Add();
    top->Add();
    top->Add();
    tree.model->Add();
    tree.Build();

    // Column by column the widest are max(1, 2, 0.5) = 2, max(3, 1, 4) = 4 and 5, which only the
    // second has. The 4 comes from the arranger that does not share.
    CColumnsArranger first({1.0, 3.0}, true);
    CColumnsArranger second({2.0, 1.0, 5.0}, true);
    CColumnsArranger other({0.5, 4.0}, false);
    tree.Box({0, 0})->SetLayoutManager(&first);
    tree.Box({0, 1})->SetLayoutManager(&second);
    tree.Box({0, 2})->SetLayoutManager(&other);
    // Directly below the root group: measured again, but the shared widths stay as they are.
    CColumnsArranger rootLevel({7.0}, true);
    // Differs from the box's own 7.0, so a merge, or a clearing of the list, would show.
    rootLevel.m_shared = {9.0};
    tree.Box({1})->SetLayoutManager(&rootLevel);

    CLayoutInfo info;
    tree.root->ShareColumnWidths(&info);
    // Measuring gives a box without a design a width; the boxes were never measured before.
    // Every box child counts, sharing or not; the first sharing sibling sees them all as they
    // were.
    EXPECT_EQ(first.m_shared, (std::vector<double>{2.0, 4.0, 5.0}));
    // Only the number of columns is checked here; exact widths are checked on the first sibling,
    // merged before any re-measuring.
    EXPECT_EQ(second.m_shared.size(), 3u);
    // A box whose arranger does not share keeps it; the others were measured again.
    EXPECT_EQ(tree.Box({0, 2})->GetSize().cx, 0.0);
    EXPECT_GT(tree.Box({0, 0})->GetSize().cx, 0.0);
    EXPECT_GT(tree.Box({0, 1})->GetSize().cx, 0.0);
    EXPECT_GT(tree.Box({1})->GetSize().cx, 0.0);
    EXPECT_EQ(rootLevel.m_shared, std::vector<double>{9.0});
}

TEST(BoxTreePassesTest, LevelContentOffsetByAlignmentAndShape)
{
    struct SCase {
        int32_t alignment;
        int32_t shape;
        bool shapeSwitch;
        double expected;
    };
    // With t = 1.4 and h = 1.0 the spare height is 0.4. For a rectangle, alignment 0 gives none of
    // it, 8 all and 24 half; the triangle shapes reduce what 8 gives, depending on the switch. In
    // the last call t is smaller than h, and the offset stays 0 instead of going negative.
    const double t = 1.4;
    const double h = 1.0;
    const SCase cases[] = {
        {0, CBoxStyle::kShapeRect, false, 0.0},
        {8, CBoxStyle::kShapeRect, false, 0.4},
        {24, CBoxStyle::kShapeRect, false, 0.2},
        {8, CBoxStyle::kShapeTriangle, false, 0.2},
        {8, CBoxStyle::kShapeTriangleInRectangle, false, 0.2},
        {8, CBoxStyle::kShapeTriangleInRectangle, true, 0.4},
        {8, CBoxStyle::kShapeInvTriangleInRectangle, false, 0.2},
        {8, CBoxStyle::kShapeCircleInTriangle, true, 0.2},
        {8, CBoxStyle::kShapeCircleInTriangle, false, 0.4 / 2.8284271247461903},
    };
    for (const SCase& c : cases) {
        // Compared with a tolerance because 1.4 - 1.0 is not exactly 0.4 in binary floating point.
        EXPECT_NEAR(LevelContentOffset(c.alignment, c.shape, c.shapeSwitch, t, h), c.expected,
                    1e-12)
            << c.alignment << " " << c.shape << " " << c.shapeSwitch;
    }
    // Content taller than the box stays at the top.
    EXPECT_EQ(LevelContentOffset(24, CBoxStyle::kShapeRect, false, 1.0, 1.4), 0.0);
}

TEST(BoxTreePassesTest, EqualiseLevelSizesGivesAutomaticBoxesTheirLevelSize)
{
    STree tree;
    CTreePosition* top = tree.model->Add();
    const uint32_t automatic = kStateAutoWidth | kStateAutoHeight;
    top->Add(kLinkSubordinate, automatic);
    top->Add(kLinkSubordinate, automatic);
    top->Add();  // fixed size: keeps its own
    tree.Build();
    int levels = 0;
    tree.root->CountLevels(levels, true, 0);
    tree.chart.SetLevelCount(levels);
    CLayoutInfo info;
    // The level count has to be known first, so that the info has its levels set up before
    // measuring reports sizes to them.
    info.ResetLevels(levels);
    tree.root->MeasureTree(&info);
    CQVBox* narrow = tree.Box({0, 0});
    CQVBox* wide = tree.Box({0, 1});
    CQVBox* fixed = tree.Box({0, 2});
    // The makers' first run takes the automatic switches from the positions.
    for (CQVBox* box : {narrow, wide, fixed}) {
        box->ResetLayout();
    }
    // Set after measuring and ResetLayout, so the passes start from these known sizes.
    wide->SetSize(CDSize(3.0, 2.0));
    narrow->SetSize(CDSize(1.0, 0.5));
    const CDSize fixedBefore = fixed->GetSize();
    // The widest automatic box of the level, as measuring reports it.
    info.AccumulateBoxSize(wide);
    // Boxes number their levels from 1, the info from 0.
    ASSERT_DOUBLE_EQ(info.GetLevelWidth(narrow->GetLevel() - 1), 3.0);

    info.SetMeasurePass(2);
    tree.root->EqualiseLevelSizes(&info, 0);
    tree.root->EqualiseLevelSizes(&info, 1);
    EXPECT_NEAR(narrow->GetSize().cx, 3.0, 1e-9);
    // Read back after both passes and only bounded below by the tallest automatic box, 2.0; what
    // matters is that both automatic boxes end at exactly this height.
    const double levelHeight = info.GetLevelHeight(narrow->GetLevel() - 1);
    EXPECT_GE(levelHeight, 2.0 - 1e-9);
    EXPECT_DOUBLE_EQ(narrow->GetSize().cy, levelHeight);
    EXPECT_DOUBLE_EQ(wide->GetSize().cy, levelHeight);
    EXPECT_EQ(fixed->GetSize().cx, fixedBefore.cx);
    EXPECT_EQ(fixed->GetSize().cy, fixedBefore.cy);
}

TEST(BoxTreePassesTest, PassesWalkADeepChainWithoutRecursion)
{
    CQVChart chart;
    auto root = std::make_unique<CQVGroupBox>(&chart);
    CQVGroupBox* at = root.get();
    // Deep enough that a walk calling itself once per level could exhaust the stack.
    const int depth = 20000;
    for (int level = 1; level <= depth; ++level) {
        // Each box becomes the parent of the next, one box per level. They have no model position,
        // so the passes must cope with null there.
        at = new CQVBox(&chart, at, nullptr, level);
    }
    int maximum = 0;
    EXPECT_EQ(root->CountLevels(maximum, true, 0), depth);
    EXPECT_EQ(maximum, depth);
    CLayoutInfo info;
    info.ResetLevels(depth);
    root->ShareColumnWidths(&info);
    root->EqualiseLevelSizes(&info, 0);
    root->EqualiseLevelSizes(&info, 1);
    EXPECT_EQ(chart.GetLevelMaxChildren().size(), static_cast<size_t>(depth));
}

}  // namespace
