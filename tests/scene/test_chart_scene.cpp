/*
 * Builds CQVChart scenes from small hand-made position trees and checks the boxes, levels, spatial
 * index, page counts and selections that come out. In most tests an SChart makes the model tree, a
 * CQVChart is constructed over it, Rebuild() turns positions into boxes, and the boxes are then
 * looked up by the raw position pointers. Model changes are made in the tree first and then
 * announced by a CQVChangeNotice, into which the chart writes its answer. Models are declared
 * before their charts, so they are destroyed after them. The fit-list test works on a project's
 * option bytes instead of a scene.
 */
#include <gtest/gtest.h>

#include "SceneFakes.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/content/CQVLabel.h"
#include "core/ProjectFixture.h"
#include "layout/LayoutOptions.h"
#include "model/PositionCodes.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"

using namespace ywx;
using scenetest::CSceneChart;
using scenetest::CScenePosition;

namespace {

// The two position kinds decide how levels are counted. A root of kind kBox takes level 1 and its
// children level 2; a root of kind kGroup takes no level, so its children start at 1.
constexpr int32_t kGroup = 6;
constexpr int32_t kBox = 2;

// A chart of a root with two children, the first of which has a child of its own.
struct SChart {
    // The positions are owned by the tree under m_root; root, a, b and a1 are plain pointers into
    // it, kept so that tests can ask the chart for the matching boxes.
    SChart(int32_t rootKind = kBox)
    {
        model->m_root = XPtr<CScenePosition>(new CScenePosition(rootKind));
        root = model->m_root.Get();
        a = root->Add();
        b = root->Add();
        a1 = a->Add();
        // Set by hand to the longest path, root, a, a1. Positions that a test adds later do not
        // change it.
        model->m_levels = 3;
    }
    XPtr<CSceneChart> model{new CSceneChart};
    CScenePosition* root;
    CScenePosition* a;
    CScenePosition* b;
    CScenePosition* a1;
};

// Gives -1 both when the position has no element and when its element is not a CQVBox, since
// dynamic_cast of a null pointer also yields null. An expected level of 1 or more therefore also
// proves that a box was built.
int LevelOf(const CQVChart& chart, XObj* position)
{
    auto* box = dynamic_cast<CQVBox*>(chart.FindBoxByPosition(position, kWalkHidden));
    return box != nullptr ? box->GetLevel() : -1;
}

// A chart entity without a project that answers with a fixed name, so that the chart's text can be
// tested without a position tree.
class CNamedChart final : public qvtest::CFakeEntity<XChart> {
public:
    explicit CNamedChart(const QString& name) : CFakeEntity(nullptr, 1, 0), m_name(name) {}
    bool GetName(XVariant& out) override
    {
        out = XVariant::InitString(m_name);
        return true;
    }
    int32_t GetId() override { return 1; }
    int64_t GetStorageKey() override { return 1; }

private:
    QString m_name;
};

}  // namespace

// The same tree is built twice. With a box as root, root, a and a1 get levels 1, 2 and 3; with a
// group as root, a and a1 move up to 1 and 2.
TEST(ChartRebuild, LevelsFollowGroupsAndBoxes)
{
    SChart ordinary;
    CQVChart chart(ordinary.model.Get());
    chart.Rebuild();
    ASSERT_NE(chart.GetRootGroupBox(), nullptr);
    EXPECT_EQ(chart.GetRootGroupBox()->GetData(), ordinary.root);
    EXPECT_EQ(LevelOf(chart, ordinary.root), 1);
    EXPECT_EQ(LevelOf(chart, ordinary.a), 2);
    EXPECT_EQ(LevelOf(chart, ordinary.a1), 3);
    EXPECT_EQ(chart.GetMaxDepth(), 3);
    EXPECT_TRUE(chart.IsBuilt());
    EXPECT_EQ(chart.GetRebuildCount(), 1);
    EXPECT_EQ(chart.GetMargins().GetChart(), &chart);
    // Children in the model's order.
    const auto& children = chart.GetRootGroupBox()->GetChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetData(), ordinary.a);
    EXPECT_EQ(children[1]->GetData(), ordinary.b);

    SChart grouped(kGroup);
    CQVChart groupChart(grouped.model.Get());
    groupChart.Rebuild();
    EXPECT_EQ(groupChart.GetRootGroupBox()->GetKind(), ekGroupBox);
    EXPECT_EQ(LevelOf(groupChart, grouped.a), 1);
    EXPECT_EQ(LevelOf(groupChart, grouped.a1), 2);

    // The three boxes are a, b and a1; the root is a group box here and is not collected.
    CQVBoxList boxes;
    EXPECT_TRUE(groupChart.CollectBoxes(boxes, false));
    EXPECT_EQ(boxes.GetCount(), 3u);
}

// Rebuilding from a keeps the model's root as a group box with a as its single child. The position
// b lies outside the branch and gets no element at all.
TEST(ChartRebuild, ABranchOfAnOrdinaryPositionHangsBelowTheRealRoot)
{
    SChart model;
    CQVChart chart(model.model.Get());
    chart.Rebuild(model.a);
    EXPECT_TRUE(chart.IsBuiltForBranch());
    EXPECT_EQ(chart.GetRootModelObject(), model.a);
    CQVGroupBox* root = chart.GetRootGroupBox();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetKind(), ekGroupBox);
    EXPECT_EQ(root->GetData(), model.root);
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(root->GetChildAt(0)->GetData(), model.a);
    EXPECT_EQ(chart.FindBoxByPosition(model.b, kWalkHidden), nullptr);

    // A notice that is not handled rebuilds the same branch.
    CQVChangeNotice notice;
    notice.code = 1;
    chart.OnModelChange(notice);
    // The count goes from 1 to 2, so this notice led to a full rebuild, and the branch given to
    // the first call had to be remembered for it.
    EXPECT_EQ(chart.GetRebuildCount(), 2);
    EXPECT_EQ(chart.GetRootModelObject(), model.a);
    EXPECT_EQ(chart.GetRootGroupBox()->GetChildAt(0)->GetData(), model.a);
}

// Incremental updates must change the existing tree in place. The rebuild count stays at 1 through
// an addition and a removal, and goes to 2 when the chart has to fall back to a full rebuild.
TEST(ChartRebuild, PositionsAddedAndRemovedIncrementally)
{
    SChart model;
    CQVChart chart(model.model.Get());
    chart.Rebuild();
    // Kept to show later that the box of a is the same object after the addition, not a new one
    // for the same position.
    CQVGroupBox* keptA = chart.FindBoxByPosition(model.a, kWalkHidden);

    // Index 0 puts the new position in front of a. The model is changed before the notice is sent
    // because the chart takes the new box's place from the model's order.
    CScenePosition* first = model.root->Add(kBox, 0);
    CQVChangeNotice added;
    added.code = CQVChangeNotice::kPositionsChanged;
    added.added = {first};
    chart.OnModelChange(added);
    // The chart reports success by overwriting the code in the caller's notice, which is why the
    // notice is a named variable that is read again afterwards.
    EXPECT_EQ(added.code, CQVChangeNotice::kHandled);
    EXPECT_EQ(added.layout.GetFlags(), CLayoutInfo::kFlagFreeObjectsOnly);
    EXPECT_EQ(chart.GetRebuildCount(), 1);
    EXPECT_EQ(chart.FindBoxByPosition(model.a, kWalkHidden), keptA);
    EXPECT_EQ(LevelOf(chart, first), 2);
    // The new box takes its place in the model's order.
    EXPECT_EQ(chart.GetRootGroupBox()->GetChildAt(0)->GetData(), first);

    model.root->RemoveChild(model.b);
    CQVChangeNotice removed;
    removed.code = CQVChangeNotice::kPositionsChanged;
    removed.removed = {model.b};
    chart.OnModelChange(removed);
    EXPECT_EQ(removed.code, CQVChangeNotice::kHandled);
    EXPECT_EQ(chart.FindBoxByPosition(model.b, kWalkHidden), nullptr);
    // Two children at the start, one added and b removed leaves first and a.
    EXPECT_EQ(chart.GetRootGroupBox()->GetChildCount(), 2);
    EXPECT_EQ(chart.GetRebuildCount(), 1);

    // A box that still has children makes the chart rebuild completely.
    CQVChangeNotice withChildren;
    withChildren.code = CQVChangeNotice::kPositionsChanged;
    withChildren.removed = {model.a};
    chart.OnModelChange(withChildren);
    EXPECT_EQ(chart.GetRebuildCount(), 2);
    // The notice names a as removed, but the model still holds it. The full rebuild reads the
    // model, so a and its child a1 get boxes again.
    EXPECT_NE(chart.FindBoxByPosition(model.a1, kWalkHidden), nullptr);
}

// A position's child listing leaves its assistants group out; the box tree still holds it, as
// the manager's first child, with the assistants one level below the manager.
TEST(ChartRebuild, TheAssistantsGroupIsTheFirstChild)
{
    SChart model;
    CScenePosition* group = model.root->AddAssistantGroup();
    CScenePosition* assistant = group->Add(3);
    CQVChart chart(model.model.Get());
    chart.Rebuild();
    CQVGroupBox* root = chart.GetRootGroupBox();
    ASSERT_NE(root, nullptr);
    // Three children: the assistants group, then a and b.
    ASSERT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetChildAt(0)->GetData(), group);
    EXPECT_EQ(root->GetChildAt(0)->GetKind(), ekGroupBox);
    EXPECT_EQ(root->GetChildAt(1)->GetData(), model.a);
    // The root has level 1 and the group between takes none, so the assistant is at level 2, the
    // same as a and b.
    EXPECT_EQ(LevelOf(chart, assistant), 2);

    // A child added in front of the others is placed behind the group, as the model orders them.
    CScenePosition* first = model.root->Add(kBox, 0);
    CQVChangeNotice added;
    added.code = CQVChangeNotice::kPositionsChanged;
    added.added = {first};
    chart.OnModelChange(added);
    EXPECT_EQ(added.code, CQVChangeNotice::kHandled);
    // The root pointer was taken before the notice. Reading it again relies on the incremental
    // path keeping the existing elements; after a full rebuild it would have to be fetched anew.
    ASSERT_EQ(root->GetChildCount(), 4);
    EXPECT_EQ(root->GetChildAt(0)->GetData(), group);
    // Index 0 in the model's child listing becomes index 1 in the box tree, because the listing
    // leaves out the group that the box tree holds at index 0.
    EXPECT_EQ(root->GetChildAt(1)->GetData(), first);
}

TEST(ChartRebuild, AddedUnderAGroupTakesTheGroupsLevel)
{
    SChart model(kGroup);
    CQVChart chart(model.model.Get());
    chart.Rebuild();
    CScenePosition* added = model.root->Add();
    CQVChangeNotice notice;
    notice.code = CQVChangeNotice::kPositionsChanged;
    notice.added = {added};
    // Called directly rather than through OnModelChange, so that the return value is visible and a
    // refusal is not covered up by a full rebuild.
    ASSERT_TRUE(chart.UpdateIncrementally(notice));
    EXPECT_EQ(LevelOf(chart, added), LevelOf(chart, model.a));

    // A position whose parent has no element cannot be placed.
    XPtr<CScenePosition> orphan(new CScenePosition(kBox, new CScenePosition));
    notice.added = {orphan.Get()};
    EXPECT_FALSE(chart.UpdateIncrementally(notice));
    // The parent was created inside the constructor call and no XPtr here holds it, so the test
    // deletes it itself.
    delete orphan->m_parent;
}

// Further records of a position become inner boxes of its box, in the order they were added. They
// are not children in the box tree, so FindElement reports them only when its second argument is
// true.
TEST(ChartRebuild, InnerBoxesOfFurtherRecords)
{
    SChart model;
    CScenePosition* record1 = model.b->AddRecord();
    CScenePosition* record2 = model.b->AddRecord();
    CQVChart chart(model.model.Get());
    chart.Rebuild();
    auto* box = dynamic_cast<CQVBox*>(chart.FindBoxByPosition(model.b, kWalkHidden));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetInnerBoxes().size(), 2u);
    EXPECT_EQ(box->GetInnerBoxes()[0]->GetData(), record1);
    EXPECT_EQ(chart.FindElement(record2, false), nullptr);
    EXPECT_EQ(chart.FindElement(record2, true), box->GetInnerBoxes()[1]);

    // A box with inner boxes is not removed alone; an inner box is.
    CQVChangeNotice notice;
    notice.code = CQVChangeNotice::kPositionsChanged;
    notice.removed = {model.b};
    // The refusal must leave the box untouched, as the pointer to it is used again below.
    EXPECT_FALSE(chart.UpdateIncrementally(notice));
    notice.removed = {record1};
    EXPECT_TRUE(chart.UpdateIncrementally(notice));
    EXPECT_EQ(box->GetInnerBoxes().size(), 1u);
    EXPECT_EQ(chart.FindElement(record1, true), nullptr);

    CQVBoxList all;
    chart.CollectBoxes(all, true);
    // Four positions, root, a, b and a1, plus record2; record1 was removed above.
    EXPECT_EQ(all.GetCount(), 5u);
}

TEST(ChartRebuild, DeepChainsUseNoRecursion)
{
    XPtr<CSceneChart> model(new CSceneChart);
    model->m_root = XPtr<CScenePosition>(new CScenePosition);
    CScenePosition* tip = model->m_root.Get();
    constexpr int kDepth = 20000;
    // Counting starts at 1 because the root is the first link, so the chain has 20000 positions
    // and the tip sits at level 20000. Recursion over a chain this long could exhaust the stack.
    for (int i = 1; i < kDepth; ++i) {
        tip = tip->Add();
    }
    CQVChart chart(model.Get());
    chart.Rebuild();
    EXPECT_EQ(chart.GetMaxDepth(), kDepth);
    EXPECT_EQ(LevelOf(chart, tip), kDepth);
    // The boxes go first, while the positions they were built from still exist.
    chart.ClearScene();
    // The model's chain is taken down from the tip so that no destructor recurses deeply.
    while (tip->m_parent != nullptr) {
        // The parent is read before its children are cleared, because clearing drops the reference
        // that holds tip. The loop ends at the root, which model still owns.
        CScenePosition* up = tip->m_parent;
        up->m_children.clear();
        tip = up;
    }
}

TEST(ChartRebuild, TheIndexHoldsWhatIsPlaced)
{
    SChart model;
    CQVChart chart(model.model.Get());
    chart.Rebuild();
    CQVGroupBox* a = chart.FindBoxByPosition(model.a, kWalkHidden);
    // The box covers x from 1 to 2 and y from 1 to 1.5, so the query point (1.5, 1.2) lies inside
    // it. The index entry is updated after the move so that the query sees the new place.
    a->SetRect(1, 1, 2, 1.5);
    chart.UpdateIndexEntry(a);
    std::vector<CQVElement*> found;
    chart.GetIndex().QueryPoint({1.5, 1.2}, 0.01, ekBox, false, found);
    EXPECT_EQ(found, (std::vector<CQVElement*>{a}));

    chart.RebuildIndex();
    // A kind filter of 0 finds the box as well. The vector still holds the first result, so a
    // single entry is right only if the query does not append to what it is given.
    chart.GetIndex().QueryPoint({1.5, 1.2}, 0.01, 0, false, found);
    EXPECT_EQ(found, (std::vector<CQVElement*>{a}));
}

// A group box without a frame paints nothing of its own: however far the passes move the
// tree, the index holds no place for it.
TEST(ChartRebuild, AGroupWithoutAFrameTakesNoPlaceInTheIndex)
{
    SChart model(kGroup);
    CQVChart chart(model.model.Get());
    chart.Rebuild();
    CQVGroupBox* root = chart.GetRootGroupBox();
    ASSERT_NE(root, nullptr);
    // The frame source is the condition under test: with a frame the group could take a place in
    // the index, and the checks below would not apply.
    ASSERT_EQ(root->GetGroupFrameSource(), kGroupFrameNone);
    root->OffsetBy(3, 4);
    chart.RebuildIndex();
    std::vector<CQVElement*> found;
    chart.GetIndex().QueryPoint({3, 4}, 0.01, ekGroupBox, false, found);
    EXPECT_TRUE(found.empty());
    // The point query covers one spot only; this check rules out an entry anywhere else.
    EXPECT_FALSE(chart.GetIndex().Contains(root));
}

TEST(ChartScene, TextTitleElementsAndOptions)
{
    XPtr<CNamedChart> named(new CNamedChart(QStringLiteral("A\r\nB\rC")));
    CQVChart chart(named.Get());
    // The pair \r\n gives one space and so does a lone \r, so "A\r\nB\rC" becomes "A B C" with no
    // double space.
    EXPECT_EQ(chart.GetText(), QStringLiteral("A B C"));
    // The cast goes by way of XChart so that the pointers compared are the same XObj part of the
    // object.
    EXPECT_EQ(chart.GetData(), static_cast<XObj*>(static_cast<XChart*>(named.Get())));
    EXPECT_TRUE(CQVChart().GetText().isEmpty());

    // Valid indexes run from 0 to 6, and the neighbours just outside give null. Next and previous
    // form a ring, so 6 is followed by 0.
    EXPECT_EQ(chart.GetTitleElement(7), nullptr);
    EXPECT_EQ(chart.GetTitleElement(-1), nullptr);
    EXPECT_EQ(chart.GetTitleElement(0)->GetKind(), ekTitle);
    EXPECT_EQ(chart.GetTitleElement(6)->GetNext(), chart.GetTitleElement(0));
    EXPECT_EQ(chart.GetTitleElement(0)->GetPrevious(), chart.GetTitleElement(6));
    EXPECT_EQ(chart.GetTitleElement(3)->GetNext(), chart.GetTitleElement(4));

    CQVChartAttr attr;
    attr.subChartPage = true;
    CQVChart page(nullptr, &attr);
    EXPECT_FALSE(page.IsNotSubChartPage());
    EXPECT_FALSE(page.IsReadyToDraw());
    EXPECT_EQ(page.GetRootGroupBox(), nullptr);
    // There is no model behind this chart, so a rebuild must leave the root null and not fail.
    page.Rebuild();
    EXPECT_EQ(page.GetRootGroupBox(), nullptr);
    EXPECT_EQ(page.GetLevelValueA(0), 1);
    // Levels count from 1: level 1 reads 4 and level 2 reads 5. Level 3 is past the end and falls
    // back to 1, as do an empty list and level 0.
    page.SetLevelValues({4, 5}, {});
    EXPECT_EQ(page.GetLevelValueA(2), 5);
    EXPECT_EQ(page.GetLevelValueA(3), 1);
    EXPECT_EQ(page.GetLevelValueB(1), 1);
}

TEST(ChartScene, SpacingPresets)
{
    struct SCase {
        int preset;
        double x, y;
    };
    // Presets 0 and 7 give the same pair, 0.25 and 0.22. Presets 3 and 4 both give no spacing.
    const SCase cases[] = {{1, 0.25, 0.25}, {2, 0.4, 0.11},  {3, 0, 0},      {4, 0, 0},
                           {5, 0.8, 0.19},  {7, 0.25, 0.22}, {0, 0.25, 0.22}};
    XPtr<CSceneChart> model(new CSceneChart);
    CQVChart chart(model.Get());
    CQVChartAttr zero;
    // This attribute overrides the preset: the second chart answers 0 for the same models that
    // give the first one its factors.
    zero.zeroSpacing = true;
    CQVChart zeroed(model.Get(), &zero);
    for (const SCase& c : cases) {
        model->m_spacingPreset = c.preset;
        // Starting at -1, which no preset yields, shows up a call that leaves its outputs unset.
        double x = -1, y = -1;
        chart.GetSpacingFactors(x, y);
        EXPECT_DOUBLE_EQ(x, c.x) << c.preset;
        EXPECT_DOUBLE_EQ(y, c.y) << c.preset;
        zeroed.GetSpacingFactors(x, y);
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(y, 0.0);
    }
}

TEST(ChartScene, PageCounts)
{
    // Without fitting, 20 / 8 needs 3 columns, while 16 / 8 needs exactly 2. With an overlap of
    // 0.5 a further page adds 7.5 across, so 16.5 needs 3 columns (8, 15.5, 23), and 9.5 down, so
    // 25 needs 3 rows. With fitting, the pages asked for are an upper limit: 16 x 10 on 1 x 3
    // pages shrinks to 8 x 5 and fills one. Empty content keeps the pages asked for.
    struct SCase {
        bool fit;
        int wide, tall;
        double width, height, overlap;
        int columns, rows;
    };
    // Paper 8.5 x 11 with margins of 0.25 and 0.5: printable 8 x 10.
    const SCase cases[] = {
        {false, 1, 1, 20, 10, 0, 3, 1},     {false, 1, 1, 16, 10, 0, 2, 1},
        {false, 1, 1, 16.5, 25, 0.5, 3, 3}, {true, 2, 1, 16, 10, 0, 2, 1},
        {true, 2, 2, 16, 10, 0, 2, 1},      {true, 1, 3, 16, 10, 0, 1, 1},
        {true, 3, 3, 0, 0, 0, 3, 3},
    };
    for (const SCase& c : cases) {
        PageSettings settings;
        settings.paperSize = CDSize(8.5, 11);
        settings.margins = CDRect(0.25, 0.5, 0.25, 0.5);
        settings.fitToPages = c.fit;
        settings.pagesWide = c.wide;
        settings.pagesTall = c.tall;
        CQVChart chart;
        chart.SetPageSettings(settings);
        chart.SetContentSize(CDSize(c.width, c.height));
        LayoutOptions* layout = chart.GetLayoutOptions(false);
        ASSERT_NE(layout, nullptr);
        // The overlap is set after the content size, so the page grid has to be computed again by
        // hand.
        if (c.overlap > 0) {
            layout->overlap = c.overlap;
            layout->ComputePages();
        }
        EXPECT_EQ(layout->columns, c.columns) << c.width << " " << c.fit;
        EXPECT_EQ(layout->rows, c.rows) << c.height << " " << c.fit;
        EXPECT_EQ(chart.GetPageCount(false), c.columns * c.rows);
        EXPECT_EQ(chart.GetPageCount(true), 1);
        EXPECT_EQ(chart.GetLayoutOptions(false), layout);  // cached
    }
}

class ChartFitListTest : public qvtest::CProjectTest {};

TEST_F(ChartFitListTest, KeysAreRemovedInPlace)
{
    XPtr<CProject> project = MakeProject();
    // The second key has the top bit of its lower half set. Joining two 32-bit halves with sign
    // extension would overwrite its upper half and lose the match.
    const int64_t keys[] = {0x0000000100000002, 0x7FFFFFFF80000001, 5};
    QByteArray bytes;
    for (int64_t key : keys) {
        for (int i = 0; i < 8; ++i) {
            // Keys are stored as 8 bytes, lowest byte first. The shift is done on an unsigned
            // value.
            bytes.append(static_cast<char>(static_cast<uint64_t>(key) >> (8 * i)));
        }
    }
    bytes.append("xyz", 3);  // a trailing group shorter than a key
    ASSERT_TRUE(project->SetOption(
        CQVChart::kFitListOption, 0,
        XVariant::InitBytes(static_cast<int32_t>(bytes.size()), bytes.constData())));
    EXPECT_TRUE(CQVChart::FitListContains(project.Get(), keys[1]));
    // The first key with its halves swapped: it must not match, neither in the search nor in the
    // removal.
    EXPECT_FALSE(CQVChart::FitListContains(project.Get(), 0x0000000200000001));
    EXPECT_FALSE(CQVChart::FitListRemove(project.Get(), 0x0000000200000001));
    EXPECT_TRUE(CQVChart::FitListRemove(project.Get(), keys[1]));

    XVariant value;
    ASSERT_TRUE(project->GetOption(CQVChart::kFitListOption, 0, value));
    // Removing the second key cuts out bytes 8 to 15. The other keys keep their order, and the
    // short trailing group stays at the end.
    QByteArray expected = bytes.left(8) + bytes.mid(16);
    EXPECT_EQ(value.Bytes(), expected);
    EXPECT_TRUE(CQVChart::FitListContains(project.Get(), keys[0]));
    EXPECT_TRUE(CQVChart::FitListContains(project.Get(), keys[2]));
    EXPECT_FALSE(CQVChart::FitListContains(nullptr, keys[0]));
    EXPECT_FALSE(CQVChart().IsInFitList());
}

TEST(ChartSelection, BoxesInnerBoxesAndContent)
{
    SChart model;
    model.b->m_state = kStateCombined;  // a multi-record position
    CScenePosition* record = model.b->AddRecord();
    CQVChart chart(model.model.Get());
    chart.Rebuild();
    auto* a = dynamic_cast<CQVBox*>(chart.FindBoxByPosition(model.a, kWalkHidden));
    auto* b = dynamic_cast<CQVBox*>(chart.FindBoxByPosition(model.b, kWalkHidden));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    CQVBox* inner = b->GetInnerBoxes().at(0);

    CQVSelection selection;
    // With true, the box brings its inner boxes into the selection, and removing it with true
    // takes them out again.
    selection.Add(b, true);
    EXPECT_TRUE(selection.Contains(inner));
    EXPECT_TRUE(inner->IsSelected(nullptr));
    std::vector<XObj*> records;
    EXPECT_TRUE(selection.CollectRecordObjects(model.b, records));
    EXPECT_EQ(records, (std::vector<XObj*>{record}));
    EXPECT_TRUE(selection.Remove(b, true));
    EXPECT_FALSE(selection.Contains(inner));
    EXPECT_TRUE(selection.IsEmpty());

    // A box and a label of it, then two labels of one box: the box is listed once.
    CQVLabel label1(a, nullptr, nullptr), label2(a, nullptr, nullptr);
    selection.Add(&label1);
    selection.Add(a);
    CQVBoxList boxes;
    EXPECT_TRUE(selection.GetSelectedBoxes(boxes, true));
    EXPECT_EQ(boxes.GetCount(), 1u);
    selection.Clear();
    selection.Add(&label1);
    selection.Add(&label2);
    boxes.RemoveAll();
    EXPECT_TRUE(selection.GetSelectedBoxes(boxes, true));
    EXPECT_EQ(boxes.GetCount(), 1u);
    // The selection now holds two labels and no box of its own, so with false there is nothing to
    // return. The temporary list lives until the end of the statement.
    EXPECT_FALSE(selection.GetSelectedBoxes(*std::make_unique<CQVBoxList>(), false));

    // Focus by mode.
    selection.Clear();
    selection.Add(a);
    EXPECT_EQ(selection.GetFocusBox(), a);
    // A new element goes to the head of the selection, so the order is now b, a. The list of
    // positions at the end of the test follows the same order.
    selection.Add(b);
    EXPECT_EQ(selection.GetSingleBox(), b);  // the focus: the head
    // While a field is edited there is no focus box. GetSingleBox then needs exactly one selected
    // box, whereas GetAnyBox still gives the head.
    selection.SetMode(CQVSelection::kModeEditingField);
    EXPECT_EQ(selection.GetFocusBox(), nullptr);
    EXPECT_EQ(selection.GetSingleBox(), nullptr);  // two boxes
    EXPECT_EQ(selection.GetAnyBox(), b);
    std::vector<XObj*> positions;
    EXPECT_TRUE(selection.GetSelectedPositions(positions, false));
    EXPECT_EQ(positions, (std::vector<XObj*>{model.b, model.a}));
}
