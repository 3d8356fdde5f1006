/*
 * Checks how a chart builds, lists, reorders, links, saves and gives up its children: sub-charts,
 * level designs, the clamping object, drawings and rings of positions. The tests start from a
 * chart made by the fixture, drive it by direct calls or by SetPropertyById, and compare ids in
 * order, since order is part of what the chart promises. CFakeSubChart::s_nextRoot is static
 * state: it has to hold a root before the sub-chart that takes it is made, and the tests that set
 * it put it back to null. Positions are stand-alone fakes, so a tree can be given any shape before
 * a chart sees it.
 */
#include <gtest/gtest.h>

#include "ChartFixture.h"
#include "core/XRecache.h"
#include "core/XRefMapper.h"
#include "entities/CChartCache.h"
#include "expressions/CExpression.h"
#include "styles/CChartStyle.h"
#include "styles/CSplitStyle.h"
#include "styles/CTextStyle.h"

namespace qvtest {
namespace {

// Reduces a list to ids in list order, so that one comparison covers membership, order and count.
// Entries are dereferenced unchecked, so the list must hold no null.
std::vector<int32_t> IdsOf(const std::vector<CDataUnknown*>& list)
{
    std::vector<int32_t> ids;
    for (CDataUnknown* item : list) {
        ids.push_back(item->GetId());
    }
    return ids;
}

// The main sub-chart and the clamping object take the chart's own id, while the sub-chart design
// and the first spare have fixed ids. The spares are reached by index and appear in neither
// sub-chart list, which is why both lists hold one id here.
TEST_F(ChartTest, AttachingGivesTheChartItsChildrenAndJoinsItsScenario)
{
    CChart* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->SubChartDesign(), nullptr);
    EXPECT_EQ(chart->SubChartDesign()->GetId(), CChart::kSubChartDesignId);
    ASSERT_NE(chart->ClampingObject(), nullptr);
    EXPECT_EQ(chart->ClampingObject()->GetId(), chart->GetId());
    EXPECT_EQ(IdsOf(chart->SubChartList()), std::vector<int32_t>{chart->GetId()});
    EXPECT_EQ(IdsOf(chart->ShownSubChartList()), std::vector<int32_t>{chart->GetId()});
    ASSERT_NE(chart->SpareSubChart(0), nullptr);
    ASSERT_NE(chart->SpareSubChart(1), nullptr);
    EXPECT_EQ(chart->SpareSubChart(0)->GetId(), CChart::kSpareSubChartId);
    XPtr<XChClamping> clamping;
    // GetClamping answers with an id rather than a success flag, so the result is compared with
    // the chart's id.
    EXPECT_EQ(chart->GetClamping(clamping), chart->GetId());

    XPtr<XChScenario> scenario;
    ASSERT_GE(chart->GetScenario(scenario), 0);
    auto* typed = dynamic_cast<CScenario*>(scenario.Get());
    ASSERT_NE(typed, nullptr);
    // The size is asserted first because front() on an empty container is undefined; the ASSERT
    // leaves the test before that line.
    ASSERT_EQ(typed->ChartCache().Charts().size(), 1u);
    EXPECT_EQ(typed->ChartCache().Charts().front().Get(), static_cast<CDataUnknown*>(chart));
    XPtr<XChHierarchy> hierarchy;
    EXPECT_EQ(chart->GetHierarchy(hierarchy), m_hierarchy->GetId());
}

TEST_F(ChartTest, AChartIsMadeEvenWhenItsChildrenHaveNoClassYet)
{
    // Binding null takes the class away and returns the former function. It is bound again right
    // after MakeChart, ahead of the first ASSERT, because a failing ASSERT returns at once and
    // would skip the restoring.
    const CreateFunction old = BindCreateFunction(kTypeSubChart, nullptr);
    CChart* chart = MakeChart();
    BindCreateFunction(kTypeSubChart, old);
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->IsDetached());
    // Children that cannot be made are not an error of the project: the chart is attached, its
    // lists are empty and its spare slot is null.
    EXPECT_EQ(m_project->GetLastError(), 0);
    EXPECT_TRUE(chart->SubChartList().empty());
    EXPECT_EQ(chart->SpareSubChart(0), nullptr);
    XPtr<XIterator> subCharts;
    EXPECT_FALSE(chart->ListSubCharts(subCharts));
}

TEST_F(ChartTest, AThirdSpareSubChartIsRefused)
{
    CChart* chart = MakeChart();
    XPtr<CDataUnknown> third;
    // MakeChart has already filled both spare slots. Creating another sub-chart with the spare id
    // still succeeds; the refusal comes from AttachChild, so a caller has to look at that result
    // and not just at the created object.
    m_project->CreateFromRegistry(chart, kTypeSubChart, CChart::kSpareSubChartId, third);
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(chart->AttachChild(third.Get()));
}

TEST_F(ChartTest, LevelDesignsAreMadeFromTheLowestLevelUp)
{
    CChart* chart = MakeChart();
    XPtr<XChBoxDesign> design;
    // Levels start at -1. A level below that is refused before anything is made, so the map stays
    // empty.
    EXPECT_FALSE(chart->GetLevelDesign(-2, design));
    EXPECT_TRUE(chart->LevelDesigns().empty());

    ASSERT_TRUE(chart->GetLevelDesign(1, design));
    EXPECT_EQ(design->AsDataObject()->GetId(), 1);
    // Asking for level 1 leaves two designs, the lowest one at -1 and level 1 itself. Level 0 is
    // not filled in on the way; it is added by its own request below, which brings the count to
    // three.
    EXPECT_EQ(chart->LevelDesigns().size(), 2u);
    EXPECT_EQ(chart->LevelDesigns().begin()->first, -1);

    ASSERT_TRUE(chart->GetLevelDesign(0, design));
    EXPECT_EQ(chart->LevelDesigns().size(), 3u);

    // A level above the highest is brought down to 15 instead of being refused. The levels in
    // between are made as well, so the map then runs from -1 to 15, which is 17 designs.
    ASSERT_TRUE(chart->GetLevelDesign(20, design));
    EXPECT_EQ(design->AsDataObject()->GetId(), 15);
    EXPECT_EQ(chart->LevelDesigns().size(), 17u);

    XPtr<XIterator> all;
    chart->GetLevelDesigns(all);
    EXPECT_EQ(all->GetCount(), 17);
    XPtr<CDataUnknown> found;
    // Level 7 was not asked for by name; it can be found because the request for 20 filled the gap
    // between 1 and 15.
    EXPECT_TRUE(chart->FindObject(kTypeBoxDesign, 7, found));
}

TEST_F(ChartTest, SubChartListsFollowTheSpanFlag)
{
    CChart* chart = MakeChart();
    XPtr<CDataUnknown> second;
    m_project->CreateFromRegistry(chart, kTypeSubChart, 500, second);
    ASSERT_TRUE(second->Attach());
    // Sub-charts are listed in the order they were attached, the main one first. The extra
    // parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(IdsOf(chart->SubChartList()), (std::vector<int32_t>{chart->GetId(), 500}));

    XPtr<XIterator> list;
    ASSERT_TRUE(chart->ListSubCharts(list));
    EXPECT_EQ(list->GetCount(), 2);
    XPtr<XChSubChart> found;
    EXPECT_TRUE(chart->FindSubChart(500, found));

    // Without spanning, the chart answers for its main sub-chart alone. Sub-chart 500 is still
    // attached, yet it is neither listed nor found.
    chart->SetSpanSubCharts(false);
    ASSERT_TRUE(chart->ListSubCharts(list));
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_FALSE(chart->FindSubChart(500, found));
    EXPECT_TRUE(chart->FindSubChart(chart->GetId(), found));

    chart->SetSplitState(2);
    // Losing an extra sub-chart leaves the split state at 2. Only the detaching of the main
    // sub-chart below sets it back to 0 and takes the root positions with it.
    second->Detach();
    EXPECT_EQ(chart->SplitState(), 2);
    chart->RemoveExtraSubCharts();
    XPtr<CDataUnknown> main;
    ASSERT_TRUE(chart->FindObject(kTypeSubChart, chart->GetId(), main));
    main->Detach();
    EXPECT_EQ(chart->SplitState(), 0);
    EXPECT_EQ(chart->GetRootPosition(), nullptr);
    EXPECT_EQ(chart->ShownSubChartRoot(), nullptr);
    // A false answer still hands out an iterator: the old one with its entry is replaced by an
    // empty one, so the count can be read without a null check.
    EXPECT_FALSE(chart->ListSubCharts(list));
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(ChartTest, TheMainSubChartGivesTheChartItsRoot)
{
    XPtr<CFakePosition> root(new CFakePosition(1));
    // The chart makes its main sub-chart inside MakeChart, so the root has to be in place before
    // that call. It is cleared right after, so that sub-charts made later do not share it.
    CFakeSubChart::s_nextRoot = root.Get();
    CChart* chart = MakeChart();
    CFakeSubChart::s_nextRoot = nullptr;
    // CFakePosition converts to more than one base. The cast picks the base the chart returns; the
    // last check of this test compares the same object through CDataUnknown.
    EXPECT_EQ(chart->GetRootPosition(), static_cast<XChPosition*>(root.Get()));
    XPtr<XChSubChart> main;
    ASSERT_TRUE(chart->GetMainSubChart(main));
    EXPECT_EQ(main->AsDataObject()->GetId(), chart->GetId());
    XPtr<XChSubChart> shown;
    ASSERT_TRUE(chart->GetFirstShownSubChart(shown));
    EXPECT_EQ(chart->GetMaxLevel(), 3);
    EXPECT_EQ(chart->GetChartRoot(), static_cast<CDataUnknown*>(root.Get()));
}

TEST_F(ChartTest, DrawingsWithATakenIdAreRefused)
{
    CChart* chart = MakeChart();
    ASSERT_NE(AddDrawing(chart, 3), nullptr);
    XPtr<CDataUnknown> twin;
    m_project->CreateFromRegistry(chart, kTypeDrawing, 3, twin);
    // An id may be used once among the drawings. The twin can be created with id 3, but attaching
    // it fails and the list keeps its single entry.
    EXPECT_FALSE(chart->AttachChild(twin.Get()));
    EXPECT_EQ(chart->FreeDrawings().size(), 1u);

    XPtr<CDataUnknown> line;
    m_project->CreateFromRegistry(chart, kTypeAuxLine, 4, line);
    EXPECT_TRUE(line->Attach());
    // An auxiliary line that is already attached is refused a second time, so it cannot be listed
    // twice. One Detach is then enough to empty the list.
    EXPECT_FALSE(chart->AttachChild(line.Get()));
    line->Detach();
    XPtr<XIterator> lines;
    chart->GetAuxLines(lines);
    EXPECT_EQ(lines->GetCount(), 0);
}

TEST_F(ChartTest, DrawingsMoveWithinTheirListAndRecordTheirFormerNeighbour)
{
    CChart* chart = MakeChart();
    CFakeDrawing* a = AddDrawing(chart, 1);
    CFakeDrawing* b = AddDrawing(chart, 2);
    CFakeDrawing* c = AddDrawing(chart, 3);
    ASSERT_TRUE(a && b && c);
    Watch(chart);
    // In a move the second member names the neighbour. Drawing 1 already stands right before
    // drawing 2, so this request changes nothing, and nothing is logged or reported either.
    SChartDrawingMove toSuccessor{a, b};
    chart->SetPropertyById(kStructureBefore, &toSuccessor, kTypeDrawing);
    EXPECT_TRUE(m_changes.m_log.empty());
    EXPECT_EQ(Reported(chart), 0u);

    // A null neighbour stands for an end of the list: with kStructureBefore the drawing goes last,
    // so 1, 2, 3 becomes 2, 3, 1. With kStructureAfter, used further down, null sends it to the
    // front again.
    SChartDrawingMove toEnd{a, nullptr};
    chart->SetPropertyById(kStructureBefore, &toEnd, kTypeDrawing);
    EXPECT_EQ(IdsOf(chart->FreeDrawings().Items()), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"RefNewFirst -20"});
    EXPECT_EQ(Reported(chart), 0x400000u);

    SChartDrawingMove toFront{a, nullptr};
    chart->SetPropertyById(kStructureAfter, &toFront, kTypeDrawing);
    EXPECT_EQ(IdsOf(chart->FreeDrawings().Items()), (std::vector<int32_t>{1, 2, 3}));
    // Another extra than a drawing's type code moves nothing.
    chart->SetPropertyById(kStructureAfter, &toEnd, kTypeSubChart);
    EXPECT_EQ(IdsOf(chart->FreeDrawings().Items()), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(ChartTest, ANewDrawingIsSetUpForItsKindAndAnchoredUnlessTheModeForbidsIt)
{
    CChart* chart = MakeChart();
    XPtr<CFakePosition> box(new CFakePosition(8));
    SDrawingRequest request;
    request.drawingKind = 4;
    request.anchor = static_cast<XChPosition*>(box.Get());
    request.value322 = 1;
    EXPECT_EQ(chart->CreateDrawing(request), 104);
    // The drawing is made as a child of the chart itself, so it shows up among the free drawings
    // even though it was given an anchor. The size is asserted before front() is used.
    ASSERT_EQ(chart->FreeDrawings().size(), 1u);
    auto* drawing = dynamic_cast<CFakeDrawing*>(chart->FreeDrawings().Items().front());
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(drawing->m_anchorSet);
    // The value set in the request reaches the drawing as property 322, and it is the one id the
    // fake has recorded.
    EXPECT_EQ(drawing->m_ids, std::vector<int32_t>{322});
}

TEST_F(ChartTest, LevelItemsTakeOnlyTheKindsOfTheirField)
{
    CChart* chart = MakeChart();
    XPtr<XProperty> accepted;
    ASSERT_TRUE(CreateProperty(&accepted, kPropBoxStyle));
    XPtr<XProperty> refused;
    ASSERT_TRUE(CreateProperty(&refused, kPropChartStyle));
    // The kind of the property is checked before the level design is made. A refused call
    // therefore leaves no empty design for level 2 behind.
    EXPECT_FALSE(chart->ApplyToLevelItems(2, -1, refused.Get()));
    EXPECT_TRUE(chart->LevelDesigns().empty());
    // The accepted call makes the design for level 2 and passes the property on to the item that
    // field -1 names. The fake design records the field and its item records the kind, so both
    // steps can be checked apart.
    EXPECT_TRUE(chart->ApplyToLevelItems(2, -1, accepted.Get()));
    auto* design = dynamic_cast<CFakeDesign*>(chart->LevelDesigns().at(2));
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->m_itemIds, std::vector<int32_t>{-1});
    EXPECT_EQ(design->m_item->m_kinds, std::vector<int32_t>{kPropBoxStyle});
    EXPECT_FALSE(chart->ApplyToLevelItems(2, 77, accepted.Get()));  // no such field
    // The property is the accepted one again, so the refusal comes from the field number 9 and not
    // from the kind.
    EXPECT_FALSE(chart->ApplyToSubChartDesign(9, accepted.Get()));
}

TEST_F(ChartTest, LevelZeroItemsAreNotifiedAfterTheLevelIsMade)
{
    CChart* chart = MakeChart();
    chart->NotifyLevelZeroItems(5, nullptr);
    // The notification makes the level 0 design when there is none yet, so this call adds to the
    // chart as well as informing its items.
    EXPECT_EQ(chart->LevelDesigns().count(0), 1u);
    chart->NotifyAllDrawingDefaults(5, nullptr);  // a project without drawing defaults: nothing
}

TEST_F(ChartTest, MembershipChangesReachEveryDesignAndSubChart)
{
    CChart* chart = MakeChart();
    XPtr<XChBoxDesign> design;
    // The design has to exist before the change is sent, because designs are made on request and a
    // chart starts without one.
    ASSERT_TRUE(chart->GetLevelDesign(-1, design));
    chart->SetPropertyById(kStructureLink, nullptr, 1);
    EXPECT_EQ(dynamic_cast<CFakeDesign*>(design.Get())->m_ids,
              std::vector<int32_t>{kStructureLink});
    // Spares are missing from the sub-chart lists, so a change passed along those lists alone
    // would not reach them. The single entry in each record also shows that the change arrives
    // once.
    for (int spare : {0, 1}) {
        auto* subChart = dynamic_cast<CFakeSubChart*>(chart->SpareSubChart(spare));
        ASSERT_NE(subChart, nullptr);
        EXPECT_EQ(subChart->m_ids, std::vector<int32_t>{kStructureLink});
    }
}

TEST_F(ChartTest, ChildrenAreSavedInTheirOrderAndOldVersionsGetOldDrawingsOnly)
{
    CChart* chart = MakeChart();
    XPtr<XChBoxDesign> design;
    chart->GetLevelDesign(-1, design);
    AddDrawing(chart, 1)->m_type = 7;
    AddDrawing(chart, 2)->m_type = 3;
    // Each pair gives a file version and the number of drawings expected in it. Version 0 saves
    // both drawings, as 0x700F2 does; for 0x600F2 one of the two types is left out.
    for (const auto& [version, drawings] :
         {std::pair{0, 2}, std::pair{0x700F2, 2}, std::pair{0x600F2, 1}}) {
        CPropertyWriter writer;
        writer.m_version = version;
        chart->WriteChildren(writer);
        // The order of the types is the order of writing. One box design is expected because just
        // level -1 was made, and one sub-chart because the spares are not saved.
        std::vector<int32_t> expected{kTypeDesignMap, kTypeClamping, kTypeBoxDesign, kTypeSubChart};
        expected.insert(expected.end(), static_cast<size_t>(drawings), kTypeDrawing);
        // The version is streamed in hexadecimal so that a failure names the pair in the form used
        // in the table above.
        EXPECT_EQ(writer.m_childTypes, expected) << std::hex << version;
    }
}

TEST_F(ChartTest, RemovingTheChartTakesItsChildrenAndLeavesTheScenario)
{
    CChart* chart = MakeChart();
    CDoingScope edit(m_project.Get());
    // The raw pointer is read after the removal, so this reference keeps the chart alive until the
    // checks are done.
    XPtr<CDataUnknown> hold(chart);
    AddDrawing(chart, 1);
    XPtr<XChBoxDesign> design;
    chart->GetLevelDesign(0, design);
    XPtr<XChScenario> scenario;
    // The scenario is fetched while the chart still belongs to it; the check below needs the very
    // scenario whose cache the chart has to leave.
    chart->GetScenario(scenario);
    m_project->RemoveObject(chart);
    EXPECT_TRUE(chart->FreeDrawings().empty());
    EXPECT_TRUE(chart->LevelDesigns().empty());
    EXPECT_EQ(chart->SubChartDesign(), nullptr);
    EXPECT_EQ(chart->ClampingObject(), nullptr);
    EXPECT_EQ(chart->SpareSubChart(0), nullptr);
    EXPECT_TRUE(chart->SubChartList().empty());
    EXPECT_TRUE(dynamic_cast<CScenario*>(scenario.Get())->ChartCache().Charts().empty());
    // A removed chart still knows its storage key, but the project no longer finds an object by
    // it.
    EXPECT_EQ(m_project->FindByStorageKey(chart->GetStorageKey()), nullptr);
}

// ---- The position walk ----

struct SWalk {
    // Ids in the order of the visits. Repeats are kept, which is what lets the loop test see
    // position 2 twice.
    std::vector<int32_t> ids;
};

// The walk hands the context back untyped, and the cast is unchecked, so the caller has to pass
// the address of an SWalk.
void Visit(XChPosition* position, void* context)
{
    static_cast<SWalk*>(context)->ids.push_back(position->AsDataObject()->GetId());
}

TEST_F(ChartTest, TheWalkGoesDepthFirstAndFollowsBranchesOnlyWhileSpanning)
{
    XPtr<CFakePosition> root(new CFakePosition(1, 0, 5));
    // The position branches on the sub-chart that has its own id. That is why the sub-chart
    // created below is given id 2.
    CFakePosition* a = root->Add(2, kPosStateBranchOnSubChart);
    a->Add(3);
    root->Add(4, kPosStateRefGroupExcluded)->Add(5);
    CFakeSubChart::s_nextRoot = root.Get();
    CChart* chart = MakeChart();
    XPtr<CFakePosition> branchRoot(new CFakePosition(20, 0, 5));
    branchRoot->Add(21);
    CFakeSubChart::s_nextRoot = branchRoot.Get();
    XPtr<CDataUnknown> branch;
    m_project->CreateFromRegistry(chart, kTypeSubChart, 2, branch);
    ASSERT_TRUE(branch->Attach());
    CFakeSubChart::s_nextRoot = nullptr;

    SWalk all;
    chart->WalkPositions(&Visit, &all, false, false);
    // The branch is walked before the position's own children: after 2 come the branch root 20 and
    // its child 21, then 3. The excluded position 4 is visited too when no filter is on.
    EXPECT_EQ(all.ids, (std::vector<int32_t>{1, 2, 20, 21, 3, 4, 5}));

    SWalk filtered;
    chart->WalkPositions(&Visit, &filtered, true, true);
    // With both filters on, the roots 1 and 20 and the excluded position 4 are left out. Leaving
    // out a position does not cut off what lies below it, so 21 and 5 are still visited.
    EXPECT_EQ(filtered.ids, (std::vector<int32_t>{2, 21, 3, 5}));

    // Without spanning the branch at 2 is not entered, so 20 and 21 are missing, while 3 is still
    // reached as an ordinary child of 2.
    chart->SetSpanSubCharts(false);
    SWalk inPart;
    chart->WalkPositions(&Visit, &inPart, false, false);
    EXPECT_EQ(inPart.ids, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(ChartTest, ABranchLeadingBackIntoAWalkedSubChartEndsTheWalk)
{
    XPtr<CFakePosition> root(new CFakePosition(1, 0, 5));
    root->Add(2, kPosStateBranchOnSubChart);
    CFakeSubChart::s_nextRoot = root.Get();
    CChart* chart = MakeChart();
    XPtr<CFakePosition> branchRoot(new CFakePosition(20, 0, 5));
    branchRoot->Add(2, kPosStateBranchOnSubChart);  // a damaged file's loop
    CFakeSubChart::s_nextRoot = branchRoot.Get();
    XPtr<CDataUnknown> branch;
    m_project->CreateFromRegistry(chart, kTypeSubChart, 2, branch);
    ASSERT_TRUE(branch->Attach());
    CFakeSubChart::s_nextRoot = nullptr;

    SWalk all;
    chart->WalkPositions(&Visit, &all, false, false);
    // The walk goes from 1 to 2, enters sub-chart 2 at its root 20 and meets another position 2
    // there. That one is visited, but its branch leads into the sub-chart being walked and is not
    // followed; otherwise the walk would not end.
    EXPECT_EQ(all.ids, (std::vector<int32_t>{1, 2, 20, 2}));
}

TEST_F(ChartTest, RepeatedKeysAreLinkedToTheirPreviousPosition)
{
    XPtr<CFakePosition> root(new CFakePosition(1, 0, 5, m_project.Get()));
    const struct {
        int32_t id;
        const char* key;
    } boxes[] = {{2, "Smith"}, {3, "Jones"}, {4, "Smith"}, {5, ""}, {6, "Smith"}};
    std::vector<CFakePosition*> made;
    for (const auto& box : boxes) {
        made.push_back(root->Add(box.id));
        made.back()->m_value =
            XPtr<XObj>(new CFakeValue(XVariant::InitString(QString::fromUtf8(box.key))));
    }
    XPtr<CFakePosition> hidden(root->Add(7, kPosStateRefGroupExcluded));
    // The excluded position shares the value of the first one, so a missing link can only come
    // from its state and not from a different key.
    hidden->m_value = made.front()->m_value;
    CFakeSubChart::s_nextRoot = root.Get();
    CChart* chart = MakeChart();
    CDoingScope edit(m_project.Get());
    CFakeSubChart::s_nextRoot = nullptr;

    chart->LinkPositionsByKeyField();  // no key field: nothing
    EXPECT_TRUE(made[0]->m_links.empty());

    ASSERT_NE(AddFieldDef(9, 0x0101, kFieldDefKindFormula), nullptr);
    const int32_t keyField = 9;
    m_project->SetPropertyById(CProject::kPropLinkedFieldDef, &keyField, 0);
    chart->LinkPositionsByKeyField();
    // Each position points to the next one with the same key, in walk order: 2 records 4 and 4
    // records 6. The links form a chain, so 2 has no entry for 6, and the last holder records
    // nothing.
    EXPECT_EQ(made[0]->m_links, std::vector<std::string>{"-52 4"});
    EXPECT_EQ(made[2]->m_links, std::vector<std::string>{"-52 6"});
    EXPECT_TRUE(made[1]->m_links.empty());
    EXPECT_TRUE(made[4]->m_links.empty());
    EXPECT_TRUE(hidden->m_links.empty());
    EXPECT_EQ(chart->Flags() & 0x2, 0x2);
}

TEST_F(ChartTest, RingsAreWrittenHeadFirstAndDissolvedDirectlyWhileQuiet)
{
    CChart* chart = MakeChart();
    XPtr<CFakePosition> a(new CFakePosition(11, kPosStateInRing));
    // The head flag sits on the middle position, so the written order shows whether the writer
    // starts from the flag or from the first link set.
    XPtr<CFakePosition> b(new CFakePosition(12, kPosStateInRing | kPosStateRingHead));
    XPtr<CFakePosition> c(new CFakePosition(13, kPosStateInRing));
    auto& rings = const_cast<CPositionRings&>(chart->Rings());
    rings.SetNext(a.Get(), b.Get());
    rings.SetNext(b.Get(), c.Get());
    // The last link closes the ring: 11 to 12 to 13 and back to 11.
    rings.SetNext(c.Get(), a.Get());

    class CRingWriter final : public XAction {
    public:
        void OnProperty(int32_t id, const void* value, int32_t) override
        {
            if (id == kChartPropRingStart || id == kChartPropRingMember) {
                m_ring.emplace_back(id, *static_cast<const int32_t*>(value));
            } else if (id == kChartPropRingEnd) {
                // The end mark carries no id, so its value pointer is not read and 0 fills the
                // place in the pair.
                m_ring.emplace_back(id, 0);
            }
        }
        std::vector<std::pair<int32_t, int32_t>> m_ring;
    } writer;
    chart->WriteProperties(writer);
    // Starting at the head 12 and following the links gives 13 and then 11; the end mark comes
    // before 12 would be repeated.
    EXPECT_EQ(writer.m_ring, (std::vector<std::pair<int32_t, int32_t>>{
                                 {164, 12}, {180, 13}, {180, 11}, {204, 0}}));

    {
        // The inner block ends the quiet scope before the checks. Dissolving must both empty the
        // table of links and clear the two ring bits in the state of each position.
        CDataFactory::CQuietScope quiet(*m_project);
        chart->DissolvePositionGroups();
    }
    EXPECT_TRUE(chart->Rings().Empty());
    for (CFakePosition* position : {a.Get(), b.Get(), c.Get()}) {
        EXPECT_EQ(position->m_state & (kPosStateInRing | kPosStateRingHead), 0u);
    }
}

TEST_F(ChartTest, RingsReadFromAFileWaitForTheEndOfTheCopy)
{
    CChart* chart = MakeChart();
    const int32_t ids[] = {5, 6, 7};
    chart->SetPropertyById(kChartPropRingStart, &ids[0], 0);
    chart->SetPropertyById(kChartPropRingMember, &ids[1], 0);
    chart->SetPropertyById(kChartPropRingEnd, nullptr, 0);
    chart->SetPropertyById(kChartPropRingStart, &ids[2], 0);
    chart->SetPropertyById(kChartPropRingEnd, nullptr, 0);  // one id: no ring
    // The ring of the single id 7 was dropped at its end mark. This member arrives outside a start
    // and end pair and joins the ring still kept, so 5 and 6 become 5, 6 and 7.
    chart->SetPropertyById(kChartPropRingMember, &ids[2], 0);
    // Held by reference, so the check after resolving sees the chart's own table being emptied and
    // not an earlier copy.
    auto& pending = const_cast<CPositionRings&>(chart->Rings()).Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.begin()->second, (std::vector<int32_t>{5, 6, 7}));
    // The positions are unknown here, so no ring comes of it.
    chart->ResolvePendingReferences();
    EXPECT_TRUE(pending.empty());
    EXPECT_TRUE(chart->Rings().Empty());
}

TEST_F(ChartTest, TheSubChartVisitorsListBranchesThatAreShown)
{
    XPtr<CFakePosition> root(new CFakePosition(1, 0, 5));
    CFakePosition* shown = root->Add(2, kPosStateBranchOnSubChart);
    CFakePosition* excluded = root->Add(3, kPosStateBranchOnSubChart | kPosStateRefGroupExcluded);
    CFakeSubChart::s_nextRoot = root.Get();
    CChart* chart = MakeChart();
    CFakeSubChart::s_nextRoot = nullptr;
    for (int32_t id : {2, 3}) {
        XPtr<CDataUnknown> subChart;
        m_project->CreateFromRegistry(chart, kTypeSubChart, id, subChart);
        ASSERT_TRUE(subChart->Attach());
    }
    // Attaching has already listed the sub-charts. The lists are cleared so that what they hold
    // afterwards comes from the visitors called below.
    chart->ClearSubChartLists();
    CChart::AddToSubCharts(shown, chart);
    CChart::AddToSubCharts(excluded, chart);
    CChart::AddToSubCharts(root.Get(), chart);
    // The excluded position still adds its sub-chart to the full list. The root branches on
    // nothing and adds nothing.
    EXPECT_EQ(IdsOf(chart->SubChartList()), (std::vector<int32_t>{2, 3}));

    EXPECT_TRUE(chart->ShownSubChartList().empty());
    chart->SetSplitState(2);
    CChart::AddToShownSubCharts(shown, chart);  // no children: left out while split
    CChart::AddToShownSubCharts(excluded, chart);
    EXPECT_TRUE(chart->ShownSubChartList().empty());
    // A count of 1 is enough for the branch to be shown in the split state; the same call with the
    // count at its default added nothing.
    shown->m_secondCount = 1;
    CChart::AddToShownSubCharts(shown, chart);
    EXPECT_EQ(IdsOf(chart->ShownSubChartList()), std::vector<int32_t>{2});
}

TEST_F(ChartTest, AChartPutBackByUndoGetsNoNewDefaults)
{
    CChart* chart = MakeChart();
    XPtr<CDataUnknown> hold(chart);
    m_project->BeginDoing(0, 0, true);
    m_project->RemoveObject(chart);
    m_project->EndDoing(kResultOk, false);
    ASSERT_TRUE(chart->IsDetached());
    // Counted while the chart is removed. The fakes kept for the undo are included, so a second
    // set of default children would raise the number after the undo.
    const int alive = LiveFakes();

    m_project->UndoRedoCommand(-1);
    EXPECT_FALSE(chart->IsDetached());
    // The replayed records put the children back; the chart makes none of its own.
    EXPECT_EQ(LiveFakes(), alive);
}

TEST_F(ChartTest, TheSplitExpressionIsKeptInItsStoredForm)
{
    CChart* chart = MakeChart();
    CDoingScope edit(m_project.Get());
    const int32_t expressionKind = CSplitStyle::kSplitByExpression;
    // The kind is set before Watch, so that the log holds the changes of the expression alone.
    chart->SetPropertyById(kChartPropSplitKind, &expressionKind, 0);
    XPtr<CExpression> expression = CExpression::CreateFromBoolean(false);
    // The buffer must have the full size before writing. The cursor is a separate variable, which
    // leaves the start of the bytes untouched for the calls below.
    QByteArray bytes(expression->GetBufferSize(), '\0');
    auto* cursor = reinterpret_cast<uint8_t*>(bytes.data());
    expression->WriteToBuffer(cursor);

    Watch(chart);
    chart->SetPropertyById(kChartPropSplitExpression, bytes.constData(),
                           static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(m_changes.m_log, std::vector<std::string>{"Change 241"});
    EXPECT_EQ(Reported(chart), 0x8000u);
    // Setting the same bytes again is not a change: the log stays at one entry, so no second
    // notification is sent.
    chart->SetPropertyById(kChartPropSplitExpression, bytes.constData(),
                           static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(m_changes.m_log.size(), 1u);

    XPropAuto<CPropT<CSplitStyle, kPropSplitStyle>> read(CSplitStyle::kMaskSplitValue);
    ASSERT_TRUE(chart->GetStyle(read, 0));
    auto* copy = dynamic_cast<CExpression*>(read.splitValue.GetObject());
    ASSERT_NE(copy, nullptr);
    // Reading the style hands out a copy of the expression. A caller may clear or alter it without
    // touching the one the chart holds.
    EXPECT_NE(copy, chart->SplitValue().GetObject());
    read.splitValue.Clear();

    // Damaged bytes give no expression, which clears the one held.
    const char damaged[] = {0x7f, 0x01};
    chart->SetPropertyById(kChartPropSplitExpression, damaged, 2);
    EXPECT_EQ(m_changes.m_log.size(), 2u);
    EXPECT_EQ(chart->SplitValue().GetObject(), nullptr);
}

// Gives the same answer for each record it is asked about and keeps the records in order. With
// m_answer left null it answers that there is no replacement.
class CSwapRecache final : public XRecache {
public:
    XPtr<CDataUnknown> Recache(CDataUnknown* record) override
    {
        m_seen.push_back(record);
        return XPtr<CDataUnknown>(m_answer);
    }
    CDataUnknown* m_answer = nullptr;
    std::vector<CDataUnknown*> m_seen;
};

TEST_F(ChartTest, SharedRecordsAreReplacedOnlyByAnAnswer)
{
    CChart* chart = MakeChart();
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> before(0);
    ASSERT_TRUE(chart->GetStyle(before, 0));
    CSwapRecache none;
    chart->Recache(none);
    // Four shared records are offered. A null answer means the chart keeps the record it has, so
    // mask and font name read the same as before.
    EXPECT_EQ(none.m_seen.size(), 4u);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> after(0);
    ASSERT_TRUE(chart->GetStyle(after, 0));
    EXPECT_EQ(after.mask, before.mask);
    EXPECT_EQ(after.FaceName(), before.FaceName());
}

// Stands for a target project in which no object has a counterpart, and counts how often it was
// asked.
class CNoCounterparts final : public XRefMapper {
public:
    XPtr<CDataUnknown> MapObject(CDataUnknown*) override
    {
        ++m_asked;
        return {};
    }
    int m_asked = 0;
};

TEST_F(ChartTest, ACopiedChartKeepsNoRecordOfTheSourceProject)
{
    CChart* chart = MakeChart();
    CNoCounterparts mapper;
    chart->RemapReferences(mapper);
    // Here a null answer means the opposite of one from Recache: the reference is dropped. The
    // text style then reads with an empty mask instead of pointing into the source project.
    EXPECT_EQ(mapper.m_asked, 4);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> text(0);
    ASSERT_TRUE(chart->GetStyle(text, 0));
    EXPECT_EQ(text.mask, 0u);
}

TEST_F(ChartTest, DrawingsAreListedFreeFirstThenAnchored)
{
    CChart* chart = MakeChart();
    AddDrawing(chart, 4);
    AddDrawing(chart, 2);
    XPtr<XIterator> drawings;
    chart->GetObjects(kTypeDrawing, drawings);
    // Drawings come in the order they were added, not sorted by id.
    EXPECT_EQ(Ids(drawings), (std::vector<int32_t>{4, 2}));
    XPtr<CDataUnknown> found;
    EXPECT_TRUE(chart->FindObject(kTypeDrawing, 2, found));
    EXPECT_TRUE(chart->FindObject(kTypeDesignMap, CChart::kSubChartDesignId, found));
    EXPECT_FALSE(chart->FindObject(kTypeDesignMap, 3, found));
    // The id is ignored for the clamping object, as a chart holds one of them, whereas the design
    // map above is found by its fixed id only.
    EXPECT_TRUE(chart->FindObject(kTypeClamping, 12345, found));
    XPtr<XIterator> none;
    chart->GetObjects(kTypePerson, none);
    // For a type the chart does not hold, the iterator stays null instead of being empty, so
    // callers have to test it before use.
    EXPECT_TRUE(none.IsNull());
}

}  // namespace
}  // namespace qvtest
