// A real chart with real positions: the places where the two meet, on charts built as a file
// reader builds them and as an edit builds them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ChartFixture.h"
#include "PositionFixture.h"
#include "entities/CFieldFmt.h"
#include "entities/CFieldVal.h"
#include "entities/COnnector.h"
#include "entities/CSubChart.h"
#include "entities/CSubTitle.h"
#include "model/CChart.h"
#include "model/CPerson.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "styles/CPictureUrl.h"

namespace qvtest {
namespace {

// A field value under a position whose value the test gives before it is made.
class CKeyValue final : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    static inline QString s_next;
    XVariant m_value{XVariant::InitString(s_next)};
};

std::vector<int32_t> VisitedIds(CChart* chart, bool onlyKinds2to4, bool skipState10)
{
    std::vector<int32_t> ids;
    chart->WalkPositions(
        [](XChPosition* position, void* context) {
            static_cast<std::vector<int32_t>*>(context)->push_back(position->GetId());
        },
        &ids, onlyKinds2to4, skipState10);
    return ids;
}

class ChartPositionTest : public EntityTest {
protected:
    ChartPositionTest()
    {
        CKeyValue::s_next.clear();
        m_scenario = AddScenario();
        XPtr<XChHierarchy> made;
        m_scenario->CreateHierarchy(made);
        m_hierarchy = dynamic_cast<CHierarchy*>(made.Get());
    }
    ~ChartPositionTest() override
    {
        // The project goes first, while the creators of its children are still bound.
        m_project->SetChangeRecorder(nullptr);
        m_project = MakeProject();
    }

    // Made as a reader makes an object: by type code, filled by id, then added. The state
    // bits that the sub-chart and reference-group code give a position (branch, twin,
    // excluded) are given directly.
    CDataUnknown* Read(CDataUnknown* owner, int32_t typeCode, int32_t id,
                       std::initializer_list<std::pair<int32_t, int32_t>> properties = {},
                       uint32_t givenBits = 0)
    {
        XPtr<CDataUnknown> object;
        m_project->CreateFromRegistry(owner, typeCode, id, object);
        if (!object) {
            return nullptr;
        }
        for (const auto& [propertyId, value] : properties) {
            object->SetPropertyById(propertyId, &value, 0);
        }
        if (auto* position = dynamic_cast<CPosition*>(object.Get())) {
            position->SetStoredStateBits(givenBits, true);
        }
        m_project->AddObject(object.Get());
        return object->IsDetached() ? nullptr : object.Get();
    }
    void AddRecords(std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids) {
            m_project->CreateObject(m_hierarchy, kTypeRecord, id, nullptr);
        }
    }
    static CPosition* RootOf(CDataUnknown* subChart)
    {
        auto* typed = dynamic_cast<XChSubChart*>(subChart);
        return typed ? dynamic_cast<CPosition*>(typed->GetRootPosition()) : nullptr;
    }
    CDataUnknown* MainSubChart(CChart* chart)
    {
        XPtr<CDataUnknown> found;
        chart->FindObject(kTypeSubChart, chart->GetId(), found);
        return found.Get();
    }
    static CPosition* Position(int32_t id, CPosition* under)
    {
        if (!under) {
            return nullptr;
        }
        for (CPosition* child : under->Children()) {
            if (child->GetId() == id) {
                return child;
            }
        }
        return nullptr;
    }

    // A chart read from a file: root -1 with the boxes 11, 12 (which has 13 and 14 below it)
    // and 15 (which continues on the sub-chart 15, whose root shows 15 again and has 16).
    // Rings given are read with the chart's properties, before its boxes.
    CChart* ReadChart(uint32_t given12 = 0, std::initializer_list<int32_t> ring = {})
    {
        AddRecords({11, 12, 13, 14, 15, 16});
        CDataFactory::CQuietScope quiet(*m_project);
        XPtr<CDataUnknown> made;
        m_project->CreateFromRegistry(m_hierarchy, kTypeChart, kChartId, made);
        auto* chart = dynamic_cast<CChart*>(made.Get());
        if (!chart) {
            return nullptr;
        }
        m_project->BeginCopy(chart);
        if (ring.size() != 0) {
            ReadRing(chart, ring);
        }
        m_project->AddObject(chart);
        if (chart->IsDetached()) {
            return nullptr;
        }
        m_root = RootOf(MainSubChart(chart));
        Read(m_root, kTypePosition, 11);
        auto* twelve = Read(m_root, kTypePosition, 12, {{kPosPropState, kStateCollapsed}}, given12);
        Read(twelve, kTypePosition, 13);
        Read(twelve, kTypePosition, 14, {}, kStateRefGroupExcluded);
        Read(m_root, kTypePosition, 15, {}, kStateBranchOnSubChart);
        // The sub-chart links itself to box 15 and shows it again below its own root.
        CDataUnknown* branch = Read(chart, kTypeSubChart, 15);
        Read(Position(15, RootOf(branch)), kTypePosition, 16);
        // Each commit gives the boxes of a chart without a reference group no marks: 14 is
        // marked again as a group would mark it.
        if (CPosition* fourteen = Position(14, dynamic_cast<CPosition*>(twelve))) {
            fourteen->SetStoredStateBits(kStateRefGroupExcluded, true);
        }
        return chart;
    }
    void ReadRing(CChart* chart, std::initializer_list<int32_t> ids)
    {
        auto it = ids.begin();
        chart->SetPropertyById(kChartPropRingStart, &*it, 0);
        for (++it; it != ids.end(); ++it) {
            chart->SetPropertyById(kChartPropRingMember, &*it, 0);
        }
        chart->SetPropertyById(kChartPropRingEnd, nullptr, 0);
    }
    CPosition* Box(int32_t id)
    {
        for (CPosition* level1 : m_root->Children()) {
            if (level1->GetId() == id) {
                return level1;
            }
            if (CPosition* level2 = Position(id, level1)) {
                return level2;
            }
        }
        return nullptr;
    }
    static uint32_t RingBits(CPosition* position)
    {
        return position->GetState(false) & (kStateInRing | kStateRingHead);
    }
    static int64_t Link(int32_t first, int32_t second) { return MakeRingLink(first, second); }

    static constexpr int32_t kChartId = 700;
    CScenario* m_scenario = nullptr;
    CHierarchy* m_hierarchy = nullptr;
    CPosition* m_root = nullptr;

private:
    CCreatorBindings m_fakes{
        {kTypeSubChart, &CSubChart::Creator},
        {kTypeSubTitle, &CSubTitle::Creator},
        {kTypeBoxDesign, &MakeFake<CFakeDesign, kTypeBoxDesign>},
        {kTypeDrawing, &MakeFake<CFakeDrawing, kTypeDrawing>},
        {kTypeAuxLine, &MakeFake<CChartChildFake<XChAuxLine>, kTypeAuxLine>},
        {kTypeClamping, &MakeFake<CChartChildFake<XChClamping>, kTypeClamping>},
        {kTypeConnector, &COnnector::Creator},
        {kTypeFieldFmt, &CFieldFmt::Creator},
        {kTypeFieldVal, &MakeFake<CKeyValue, kTypeFieldVal>},
        {kTypeChart, &CChart::Creator},
        {kTypePosition, &CPosition::Creator},
    };
    CSubChartDesignBinding m_designs{&MakeFakeSubChartDesign};
};

TEST_F(ChartPositionTest, AReadChartKnowsTheRootOfItsMainSubChart)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(m_root, nullptr);
    EXPECT_EQ(dynamic_cast<CPosition*>(chart->GetRootPosition()), m_root);
    EXPECT_EQ(chart->GetChartRoot(), static_cast<CDataUnknown*>(m_root));
    XPtr<XChSubChart> main;
    ASSERT_TRUE(chart->GetMainSubChart(main));
    EXPECT_EQ(main->AsDataObject(), MainSubChart(chart));
    XPtr<XChSubChart> first;
    ASSERT_TRUE(chart->GetFirstShownSubChart(first));
    EXPECT_EQ(first.Get(), main.Get());
    // The main root is the one unnumbered box that may have relatives.
    EXPECT_EQ(m_root->GetLinkKind(), kLinkUnnumbered);
    EXPECT_EQ(chart->SubChartList().size(), 2u);
    EXPECT_EQ(chart->ShownSubChartList().size(), 2u);
}

TEST_F(ChartPositionTest, WalksCoverRealPositionsAndFollowBranchesOnlyWithSpan)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    // With span the walk goes on at the root of the branch's sub-chart and below it.
    EXPECT_EQ(VisitedIds(chart, false, false),
              (std::vector<int32_t>{-1, 11, 12, 13, 14, 15, -1, 15, 16}));
    EXPECT_EQ(VisitedIds(chart, true, false), (std::vector<int32_t>{11, 12, 13, 14, 15, 15, 16}));
    EXPECT_EQ(VisitedIds(chart, true, true), (std::vector<int32_t>{11, 12, 13, 15, 15, 16}));
    EXPECT_TRUE(chart->SetSpanSubCharts(false));
    EXPECT_EQ(VisitedIds(chart, false, false), (std::vector<int32_t>{-1, 11, 12, 13, 14, 15}));
    EXPECT_FALSE(chart->SetSpanSubCharts(true));
}

TEST_F(ChartPositionTest, RingsReadFromAFileMarkTheRealPositionsAtTheCopysEnd)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    {
        CDataFactory::CQuietScope quiet(*m_project);
        ReadRing(chart, {13, 11, 99, 12});
        ReadRing(chart, {98, 14});  // one id names a box: no ring
        EXPECT_EQ(RingBits(Box(13)), 0u);
        m_project->EndCopy(chart);
    }
    EXPECT_EQ(RingBits(Box(13)), kStateInRing | kStateRingHead);
    EXPECT_EQ(RingBits(Box(11)), kStateInRing);
    EXPECT_EQ(RingBits(Box(12)), kStateInRing);
    EXPECT_EQ(RingBits(Box(14)), 0u);
    // The effective word reports the marks too.
    EXPECT_EQ(Box(13)->GetState(true) & (kStateInRing | kStateRingHead),
              kStateInRing | kStateRingHead);
    XPtr<XChPosition> next;
    ASSERT_TRUE(Box(13)->GetRingNext(&next, nullptr));
    EXPECT_EQ(next->GetId(), 11);
    ASSERT_TRUE(Box(12)->GetRingNext(&next, nullptr));
    EXPECT_EQ(next->GetId(), 13);
    EXPECT_FALSE(Box(14)->GetRingNext(&next, nullptr));

    CPropertyWriter writer;
    chart->WriteProperties(writer);
    std::vector<int32_t> ringIds;
    for (int32_t id : writer.m_ids) {
        if (id == kChartPropRingStart || id == kChartPropRingMember || id == kChartPropRingEnd) {
            ringIds.push_back(id);
        }
    }
    EXPECT_EQ(ringIds, (std::vector<int32_t>{164, 180, 180, 204}));
}

TEST_F(ChartPositionTest, RingsReadBeforeTheBoxesAreBuiltWhenTheCopyEnds)
{
    CChart* chart = ReadChart(0, {12, 15, 11});
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->Rings().Empty());
    {
        // The reader ends the copy as it reads: quietly.
        CDataFactory::CQuietScope quiet(*m_project);
        m_project->EndCopy(chart);
    }
    EXPECT_EQ(RingBits(Box(12)), kStateInRing | kStateRingHead);
    EXPECT_EQ(RingBits(Box(15)), kStateInRing);
    EXPECT_EQ(RingBits(Box(15)->Twin()), kStateInRing);
    XPtr<XChPosition> next;
    XPtr<XChPosition> twin;
    ASSERT_TRUE(Box(12)->GetRingNext(&next, &twin));
    EXPECT_EQ(next.Get(), static_cast<XChPosition*>(Box(15)));
    EXPECT_EQ(twin.Get(), static_cast<XChPosition*>(Box(15)->Twin()));
}

TEST_F(ChartPositionTest, RingsNameTheShownBoxNotItsContinuation)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    CDoingScope edit(m_project.Get());
    const int64_t link = Link(11, 15);
    chart->SetPropertyById(kChartPropRingLink, &link, 0);
    CPosition* fifteen = Box(15);
    ASSERT_NE(fifteen, nullptr);
    EXPECT_EQ(RingBits(fifteen), kStateInRing);
    // The continuation on the sub-chart is the twin: it carries the same ring bits.
    ASSERT_NE(fifteen->Twin(), nullptr);
    EXPECT_EQ(RingBits(fifteen->Twin()), kStateInRing);
    XPtr<XChPosition> next;
    ASSERT_TRUE(fifteen->GetRingNext(&next, nullptr));
    EXPECT_EQ(next->GetId(), 11);
}

TEST_F(ChartPositionTest, DissolvingRingsFollowsTheProjectsState)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    auto linkAll = [&] {
        CSetUpScope setUp(*m_project);
        for (int64_t link : {Link(11, 12), Link(11, 13)}) {
            chart->SetPropertyById(kChartPropRingLink, &link, 0);
        }
    };

    // Quiet: the bits go directly and nothing is recorded.
    linkAll();
    m_project->SetChangeRecorder(&m_changes);
    m_changes.m_log.clear();
    {
        CDataFactory::CQuietScope quiet(*m_project);
        chart->DissolvePositionGroups();
    }
    EXPECT_TRUE(chart->Rings().Empty());
    EXPECT_TRUE(m_changes.m_log.empty());
    // From here the project's own undo recording takes the changes.
    m_project->SetChangeRecorder(nullptr);
    for (int32_t id : {11, 12, 13}) {
        EXPECT_EQ(RingBits(Box(id)), 0u) << id;
    }

    // In an edit: every member leaves through 150, and undo brings the ring back.
    linkAll();
    m_project->BeginDoing(0, 0, true);
    chart->DissolvePositionGroups();
    m_project->EndDoing(kResultOk, false);
    EXPECT_TRUE(chart->Rings().Empty());
    for (int32_t id : {11, 12, 13}) {
        EXPECT_EQ(RingBits(Box(id)), 0u) << id;
    }
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(RingBits(Box(11)), kStateInRing | kStateRingHead);
    EXPECT_EQ(RingBits(Box(12)), kStateInRing);
    EXPECT_EQ(RingBits(Box(13)), kStateInRing);
    XPtr<XChPosition> next;
    ASSERT_TRUE(Box(11)->GetRingNext(&next, nullptr));
    EXPECT_EQ(next->GetId(), 13);

    // Replaying: the redo dissolves as recorded, without a new doing of its own.
    m_project->UndoRedoCommand(1);
    EXPECT_TRUE(chart->Rings().Empty());
    for (int32_t id : {11, 12, 13}) {
        EXPECT_EQ(RingBits(Box(id)), 0u) << id;
    }
}

TEST_F(ChartPositionTest, UndoAndRedoOfAPositionPropertyAndARingLink)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    CPosition* thirteen = Box(13);
    const int32_t arrangement = 3;
    m_project->BeginDoing(0, 0, true);
    thirteen->SetPropertyById(kPosPropBranchArrangement, &arrangement, 0);
    const int64_t link = Link(12, 13);
    chart->SetPropertyById(kChartPropRingLink, &link, 0);
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(thirteen->BranchArrangement(), arrangement);
    EXPECT_EQ(RingBits(thirteen), kStateInRing);

    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(thirteen->BranchArrangement(), 0);
    EXPECT_EQ(RingBits(thirteen), 0u);
    EXPECT_EQ(RingBits(Box(12)), 0u);
    EXPECT_TRUE(chart->Rings().Empty());

    m_project->UndoRedoCommand(1);
    EXPECT_EQ(thirteen->BranchArrangement(), arrangement);
    EXPECT_EQ(RingBits(thirteen), kStateInRing);
    EXPECT_EQ(RingBits(Box(12)), kStateInRing | kStateRingHead);
}

TEST_F(ChartPositionTest, UnlinkingTheHeadPassesItOnAndUndoGivesItBack)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    {
        CSetUpScope setUp(*m_project);
        for (int64_t link : {Link(11, 12), Link(12, 13)}) {
            chart->SetPropertyById(kChartPropRingLink, &link, 0);
        }
        const int32_t head = 13;
        chart->SetPropertyById(kChartPropRingHead, &head, 0);
    }
    EXPECT_EQ(RingBits(Box(13)), kStateInRing | kStateRingHead);
    EXPECT_EQ(RingBits(Box(11)), kStateInRing);

    m_project->BeginDoing(0, 0, true);
    const int64_t leave = Link(13, 13);
    chart->SetPropertyById(kChartPropRingLink, &leave, 0);
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(RingBits(Box(13)), 0u);
    EXPECT_EQ(RingBits(Box(11)), kStateInRing | kStateRingHead);
    EXPECT_EQ(chart->Rings().Members().size(), 2u);

    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(RingBits(Box(13)), kStateInRing | kStateRingHead);
    EXPECT_EQ(RingBits(Box(11)), kStateInRing);
    XPtr<XChPosition> next;
    ASSERT_TRUE(Box(12)->GetRingNext(&next, nullptr));
    EXPECT_EQ(next->GetId(), 13);
    ASSERT_TRUE(Box(13)->GetRingNext(&next, nullptr));
    EXPECT_EQ(next->GetId(), 11);
}

// The head is found without walking the ring; a head whose mark went another way than through
// the ring is still found by the walk.
TEST_F(ChartPositionTest, TheHeadGoesRoundTheRingWithOneHeadAtATime)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    {
        CSetUpScope setUp(*m_project);
        for (int64_t link : {Link(11, 12), Link(12, 13)}) {
            chart->SetPropertyById(kChartPropRingLink, &link, 0);
        }
    }
    auto heads = [&] {
        std::vector<int32_t> ids;
        for (int32_t id : {11, 12, 13}) {
            if (RingBits(Box(id)) == (kStateInRing | kStateRingHead)) {
                ids.push_back(id);
            }
        }
        return ids;
    };
    m_project->BeginDoing(0, 0, true);
    for (int32_t id : {12, 13, 11, 12}) {
        chart->SetPropertyById(kChartPropRingHead, &id, 0);
        EXPECT_EQ(heads(), std::vector<int32_t>{id});
    }
    m_project->EndDoing(kResultOk, false);
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(heads(), std::vector<int32_t>{11});

    CDoingScope edit(m_project.Get());
    Box(11)->SetStoredStateBits(kStateRingHead, false);
    Box(13)->SetStoredStateBits(kStateRingHead, true);
    const int32_t twelve = 12;
    chart->SetPropertyById(kChartPropRingHead, &twelve, 0);
    EXPECT_EQ(heads(), std::vector<int32_t>{12});
}

TEST_F(ChartPositionTest, ABranchOnASubChartLeavesItsRingWithItsContinuation)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    const int64_t link = Link(11, 15);
    {
        CSetUpScope setUp(*m_project);
        chart->SetPropertyById(kChartPropRingLink, &link, 0);
    }
    CPosition* fifteen = Box(15);
    m_project->BeginDoing(0, 0, true);
    m_project->RemoveObject(fifteen);
    m_project->EndDoing(kResultOk, false);
    EXPECT_TRUE(chart->Rings().Empty());
    EXPECT_EQ(RingBits(Box(11)), 0u);
    XPtr<XChSubChart> branch;
    EXPECT_FALSE(chart->FindSubChart(15, branch));
    EXPECT_EQ(chart->SubChartList().size(), 1u);

    m_project->UndoRedoCommand(-1);
    ASSERT_EQ(Box(15), fifteen);
    EXPECT_EQ(RingBits(fifteen), kStateInRing);
    EXPECT_EQ(RingBits(Box(11)), kStateInRing | kStateRingHead);
    EXPECT_EQ(chart->Rings().Members().size(), 2u);
}

TEST_F(ChartPositionTest, UnsplitListingsSwitchTheRealChartsSplitStateOff)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    CPosition* twelve = Box(12);
    int32_t assistants = 0;
    EXPECT_EQ(twelve->GetChildCount(assistants), 2);
    chart->SetSplitState(2);
    EXPECT_FALSE(chart->IsUnsplitOrSuspended());
    // Split by groups, the excluded 14 is left out, except by the unsplit listings.
    EXPECT_EQ(twelve->GetChildCount(assistants), 1);
    EXPECT_EQ(twelve->GetChildCountUnsplit(assistants), 2);
    EXPECT_EQ(chart->SplitState(), 2);
}

TEST_F(ChartPositionTest, PositionsAskTheRealChart)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->IsUnsplitOrSuspended());
    XPtr<XChSubChart> shown;
    EXPECT_TRUE(chart->FindShownSubChart(15, shown));
    // The root of the main sub-chart may have relatives; another unnumbered box may not.
    EXPECT_EQ(m_root->CanCreateRelative(2), m_root->ChartCountsAllBoxes());
    XPtr<XObj> subChart;
    XPtr<XChPosition> root;
    CPosition* fifteen = Box(15);
    ASSERT_TRUE(fifteen->IsBranchOnSubChart());
    ASSERT_TRUE(fifteen->GetBranchSubChart(&subChart, &root));
    // The sub-chart's own root shows box 15 again below it.
    EXPECT_EQ(root->GetId(), -1);
    EXPECT_EQ(Position(15, dynamic_cast<CPosition*>(root.Get())), fifteen->Twin());
    // Without span the branch is still found for the call, and span comes back afterwards.
    EXPECT_TRUE(chart->SetSpanSubCharts(false));
    ASSERT_TRUE(fifteen->GetBranchSubChartSpanning(&subChart, &root));
    EXPECT_EQ(root->GetId(), -1);
    EXPECT_FALSE(chart->SetSpanSubCharts(true));
    XPtr<XChart> owner;
    ASSERT_TRUE(fifteen->GetChart(&owner));
    EXPECT_EQ(owner.Get(), static_cast<XChart*>(chart));
}

TEST_F(ChartPositionTest, TheKeyPassLinksRepeatedKeysIntoARing)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    // A formula field gives every box its value when it is made: the keys are given to values
    // made before the field turns into a formula.
    CTypedFieldDef* keyField = AddFieldDef(9, 0x0101);
    ASSERT_NE(keyField, nullptr);
    for (const auto& [id, key] : std::vector<std::pair<int32_t, QString>>{
             {11, "a"}, {12, "b"}, {13, "a"}, {14, "a"}, {15, "a"}}) {
        CKeyValue::s_next = key;
        ASSERT_NE(m_project->CreateObject(Box(id), kTypeFieldVal, 9, nullptr), nullptr) << id;
    }
    keyField->m_kind = kFieldDefKindFormula;
    CDoingScope edit(m_project.Get());
    const int32_t keyFieldId = 9;
    m_project->SetPropertyById(CProject::kPropLinkedFieldDef, &keyFieldId, 0);
    chart->LinkPositionsByKeyField();
    // 14 is excluded; 11, 13 and 15 share "a"; the pass stays off the sub-chart of 15.
    EXPECT_EQ(RingBits(Box(11)) & kStateInRing, kStateInRing);
    EXPECT_EQ(RingBits(Box(13)) & kStateInRing, kStateInRing);
    EXPECT_EQ(RingBits(Box(12)), 0u);
    EXPECT_EQ(RingBits(Box(14)), 0u);
    EXPECT_EQ(RingBits(Box(15)) & kStateInRing, kStateInRing);
    EXPECT_EQ(chart->Rings().Members().size(), 3u);
    EXPECT_EQ(chart->Flags() & XChart::kFlagDesignGuard, XChart::kFlagDesignGuard);
}

TEST_F(ChartPositionTest, DetachingRingMembersAndTheChartLeavesNothingBehind)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    {
        CSetUpScope setUp(*m_project);
        for (int64_t link : {Link(11, 12), Link(11, 13), Link(11, 16)}) {
            chart->SetPropertyById(kChartPropRingLink, &link, 0);
        }
    }
    // 13 leaves with its owner 12; the ring closes over it.
    m_project->BeginDoing(0, 0, true);
    m_project->RemoveObject(Box(12));
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(chart->Rings().Members().size(), 2u);
    XPtr<XChPosition> next;
    ASSERT_TRUE(Box(11)->GetRingNext(&next, nullptr));
    EXPECT_EQ(next->GetId(), 16);

    m_project->UndoRedoCommand(-1);
    ASSERT_NE(Box(13), nullptr);
    EXPECT_EQ(chart->Rings().Members().size(), 4u);

    // The chart leaves with its positions and rings.
    XPtr<CDataUnknown> hold(chart);
    m_project->BeginDoing(0, 0, true);
    m_project->RemoveObject(chart);
    m_project->EndDoing(kResultOk, false);
    EXPECT_TRUE(chart->IsDetached());
    EXPECT_TRUE(chart->Rings().Empty());
    EXPECT_EQ(chart->GetRootPosition(), nullptr);
    EXPECT_TRUE(VisitedIds(chart, false, false).empty());

    // Undo puts the chart back with its sub-charts and boxes; the rings come back through
    // their recorded links.
    m_project->UndoRedoCommand(-1);
    EXPECT_FALSE(chart->IsDetached());
    EXPECT_EQ(dynamic_cast<CPosition*>(chart->GetRootPosition()), m_root);
    EXPECT_EQ(VisitedIds(chart, true, true), (std::vector<int32_t>{11, 12, 13, 15, 15, 16}));
    EXPECT_EQ(chart->Rings().Members().size(), 4u);
    EXPECT_EQ(RingBits(Box(11)), kStateInRing | kStateRingHead);
}

TEST_F(ChartPositionTest, RemovingARecordTakesItsBoxOutOfItsRing)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    {
        CSetUpScope setUp(*m_project);
        for (int64_t link : {Link(11, 13), Link(11, 14)}) {
            chart->SetPropertyById(kChartPropRingLink, &link, 0);
        }
    }
    XPtr<CDataUnknown> record;
    ASSERT_TRUE(m_hierarchy->FindObject(kTypeRecord, 13, record));
    m_project->BeginDoing(0, 0, true);
    m_project->RemoveObject(record.Get());
    m_project->EndDoing(kResultOk, false);
    // Whatever became of the box, the ring holds no box that left.
    for (XChPosition* member : chart->Rings().Members()) {
        EXPECT_FALSE(member->AsDataObject()->IsDetached()) << member->GetId();
    }
    chart->DissolvePositionGroups();
    EXPECT_TRUE(chart->Rings().Empty());
}

TEST_F(ChartPositionTest, AMemberNoIdLeadsToStillLosesItsMarksWhenRingsDissolve)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    CPosition* twelve = Box(12);
    {
        CSetUpScope setUp(*m_project);
        for (int64_t link : {Link(11, 12), Link(11, 13)}) {
            chart->SetPropertyById(kChartPropRingLink, &link, 0);
        }
        twelve->UnbindFromRecord();
    }
    m_project->BeginDoing(0, 0, true);
    chart->DissolvePositionGroups();
    m_project->EndDoing(kResultOk, false);
    EXPECT_TRUE(chart->Rings().Empty());
    for (CPosition* box : {Box(11), twelve, Box(13)}) {
        EXPECT_EQ(RingBits(box), 0u) << box->GetId();
    }
    CSetUpScope setUp(*m_project);
    twelve->BindToRecord();
}

TEST_F(ChartPositionTest, ABoxLeavesItsRingEvenWhenItsIdLeadsToAnotherBox)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    const int64_t link = Link(11, 13);
    chart->SetPropertyById(kChartPropRingLink, &link, 0);
    CPosition* thirteen = Box(13);
    // A damaged file shows 13 a second time, unmarked, and the record lists that box first.
    {
        CDataFactory::CQuietScope quiet(*m_project);
        ASSERT_NE(Read(Box(11), kTypePosition, 13), nullptr);
    }
    thirteen->UnbindFromRecord();
    thirteen->BindToRecord();
    m_project->RemoveObject(thirteen);
    EXPECT_TRUE(chart->Rings().Empty());
    EXPECT_EQ(RingBits(Box(11)), 0u);
    chart->DissolvePositionGroups();
}

TEST_F(ChartPositionTest, TheProjectsTeardownTakesChartsWithRingsAlong)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    {
        CSetUpScope setUp(*m_project);
        for (int64_t link : {Link(11, 12), Link(13, 16)}) {
            chart->SetPropertyById(kChartPropRingLink, &link, 0);
        }
    }
    XPtr<CDataUnknown> hold(chart);
    m_project.ResetObjectPtr();
    EXPECT_TRUE(chart->Rings().Empty() || chart->IsDetached());
    m_project = MakeProject();
}

TEST_F(ChartPositionTest, AnEditedChartGetsTheRootOfItsMainSubChart)
{
    CSetUpScope setUp(*m_project);
    AddRecords({21, 22});
    auto* chart =
        dynamic_cast<CChart*>(m_project->CreateObject(m_hierarchy, kTypeChart, kChartId, nullptr));
    ASSERT_NE(chart, nullptr);
    // The main sub-chart comes with its own root; another box is no root.
    CPosition* root = RootOf(MainSubChart(chart));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(dynamic_cast<CPosition*>(chart->GetRootPosition()), root);
    EXPECT_EQ(VisitedIds(chart, false, false), (std::vector<int32_t>{-1}));
    EXPECT_EQ(m_project->CreateObject(MainSubChart(chart), kTypePosition, kNextFreeId, nullptr),
              nullptr);
    m_project->CreateObject(root, kTypePosition, 21, nullptr);
    m_project->CreateObject(root, kTypePosition, 22, nullptr);
    EXPECT_EQ(VisitedIds(chart, true, true), (std::vector<int32_t>{21, 22}));

    m_project->RemoveObject(root);
    EXPECT_EQ(chart->GetRootPosition(), nullptr);
    EXPECT_TRUE(VisitedIds(chart, false, false).empty());
}

TEST_F(ChartPositionTest, AChartAndItsPositionsWriteForOldAndCurrentVersions)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    const int64_t link = Link(11, 12);
    chart->SetPropertyById(kChartPropRingLink, &link, 0);
    for (int32_t version : {0x600F2, 0}) {
        CPropertyWriter chartWriter;
        chartWriter.m_version = version;
        chart->WriteProperties(chartWriter);
        EXPECT_NE(std::find(chartWriter.m_ids.begin(), chartWriter.m_ids.end(), 164),
                  chartWriter.m_ids.end());
        CPropertyWriter children;
        children.m_version = version;
        chart->WriteChildren(children);
        EXPECT_EQ(
            std::count(children.m_childTypes.begin(), children.m_childTypes.end(), kTypeSubChart),
            2)
            << version;

        CPropertyWriter box;
        box.m_version = version;
        Box(11)->WriteProperties(box);
        auto state = std::find(box.m_ids.begin(), box.m_ids.end(), kPosPropState);
        ASSERT_NE(state, box.m_ids.end());
        // The ring head bit lies above the low 16 bits old files keep.
        const int32_t written = box.m_values[static_cast<size_t>(state - box.m_ids.begin())];
        EXPECT_EQ(written & kStateInRing, static_cast<int32_t>(kStateInRing));
        CPropertyWriter boxChildren;
        boxChildren.m_version = version;
        Box(12)->WriteChildren(boxChildren);
        EXPECT_EQ(std::count(boxChildren.m_childTypes.begin(), boxChildren.m_childTypes.end(),
                             kTypePosition),
                  2)
            << version;
    }
}

// A reader sets a box's state word by id before the box is added, while its link kind is still
// -1: collapsed and hidden boxes, and the twin mark that binding reads, keep their bits.
TEST_F(ChartPositionTest, AStateWordReadBeforeTheBoxIsAddedIsKept)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(Box(12)->GetState(false) & kStateCollapsed, kStateCollapsed);
    CDataUnknown* hidden = nullptr;
    {
        CDataFactory::CQuietScope quiet(*m_project);
        hidden = Read(Box(13), kTypePosition, 16,
                      {{kPosPropStateWord, static_cast<int32_t>(kStateHidden)}});
    }
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(dynamic_cast<CPosition*>(hidden)->GetState(false) & kStateHidden, kStateHidden);
}

// ---- The key pass over the values of persons ----

constexpr int32_t kKeyField = 9;
constexpr uint32_t kKeyText = 0x0101;
constexpr uint32_t kKeyNumber = 0x0904;
constexpr uint32_t kKeyPicture = 0xC05;

// The chart read above, with 17 below the excluded 14; the records show persons whose values
// of the key field give the keys.
class ChartKeyTest : public ChartPositionTest {
protected:
    // Makes the key field with its storage kind, reads the chart and names the field as the
    // project's key field.
    CChart* ReadKeyedChart(int32_t storage, uint32_t typeWord = kKeyText)
    {
        m_field = AddFieldDef(kKeyField, typeWord, storage);
        CChart* chart = ReadChart();
        if (!m_field || !chart) {
            return nullptr;
        }
        AddRecords({17});
        {
            CDataFactory::CQuietScope quiet(*m_project);
            m_seventeen = dynamic_cast<CPosition*>(Read(Box(14), kTypePosition, 17));
        }
        CSetUpScope setUp(*m_project);
        m_project->SetPropertyById(CProject::kPropLinkedFieldDef, &kKeyField, 0);
        return m_seventeen ? chart : nullptr;
    }
    CRecord* Record(int32_t id)
    {
        XPtr<CDataUnknown> found;
        m_hierarchy->FindObject(kTypeRecord, id, found);
        return dynamic_cast<CRecord*>(found.Get());
    }
    // The person the record shows, made when it shows none.
    CPerson* PersonOf(int32_t recordId)
    {
        CSetUpScope setUp(*m_project);
        CRecord* record = Record(recordId);
        if (!record) {
            return nullptr;
        }
        if (!record->Person()) {
            CPerson* person = AddPerson(*m_scenario);
            const int32_t id = person ? person->GetId() : -1;
            record->SetProperty(kRecordPerson, &id, 0);
        }
        return record->Person();
    }
    // The person's value of the key field; a person gets one of its own accord only for a field
    // of storage kind 1, so it is made for the others.
    CFieldVal* KeyValue(int32_t recordId)
    {
        CSetUpScope setUp(*m_project);
        CPerson* person = PersonOf(recordId);
        if (!person) {
            return nullptr;
        }
        XPtr<XChFieldVal> value;
        if (!person->FindFieldValue(kKeyField, value)) {
            XPtr<CDataUnknown> made(new CFieldVal(person, kKeyField));
            m_project->AddObject(made.Get());
            person->FindFieldValue(kKeyField, value);
        }
        return dynamic_cast<CFieldVal*>(value.Get());
    }
    void GiveTexts(std::initializer_list<std::pair<int32_t, const char16_t*>> texts)
    {
        CSetUpScope setUp(*m_project);
        for (const auto& [recordId, text] : texts) {
            CFieldVal* value = KeyValue(recordId);
            ASSERT_NE(value, nullptr) << recordId;
            const QString given = QString::fromUtf16(text);
            value->SetPropertyById(kFieldValText, given.utf16(),
                                   static_cast<int32_t>(given.size()));
        }
    }
    // The ids of the ring the box is in, in ascending order; empty when it is in none.
    static std::vector<int32_t> RingOf(CPosition* box)
    {
        constexpr size_t kLongestRing = 16;
        std::vector<int32_t> ids;
        XPtr<XChPosition> current(static_cast<XChPosition*>(box));
        XPtr<XChPosition> next;
        while (ids.size() < kLongestRing && current->GetRingNext(&next, nullptr) && next) {
            ids.push_back(next->GetId());
            if (next.Get() == static_cast<XChPosition*>(box)) {
                break;
            }
            current = next;
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    CPosition* Continued16()
    {
        CPosition* fifteen = Box(15);
        return fifteen ? Position(16, fifteen->Twin()) : nullptr;
    }

    CTypedFieldDef* m_field = nullptr;
    CPosition* m_seventeen = nullptr;
};

// Both kinds of field whose values the persons keep.
class PersonKeyTest : public ChartKeyTest, public testing::WithParamInterface<int32_t> {};

INSTANTIATE_TEST_SUITE_P(StorageKinds, PersonKeyTest,
                         testing::Values(kFieldDefKindPerson, kFieldDefKindPersonOther));

TEST_P(PersonKeyTest, BoxesWhosePersonsRepeatAKeyJoinOneRing)
{
    CChart* chart = ReadKeyedChart(GetParam());
    ASSERT_NE(chart, nullptr);
    // 14 is excluded but 17 below it is walked; 16 lies on the sub-chart the pass does not
    // enter.
    GiveTexts({{11, u"a"}, {12, u"b"}, {13, u"a"}, {14, u"a"}, {15, u"a"}, {16, u"a"}, {17, u"a"}});
    // Each commit gives the boxes of a chart without a group no marks: 14 is marked again.
    Box(14)->SetStoredStateBits(kStateRefGroupExcluded, true);
    chart->LinkPositionsByKeyField();
    const std::vector<int32_t> ring{11, 13, 15, 17};
    for (CPosition* box : {Box(11), Box(13), Box(15), m_seventeen}) {
        EXPECT_EQ(RingOf(box), ring) << box->GetId();
    }
    EXPECT_EQ(chart->Rings().Members().size(), ring.size());
    EXPECT_EQ(RingBits(Box(12)), 0u);
    EXPECT_EQ(RingBits(Box(14)), 0u);
    ASSERT_NE(Continued16(), nullptr);
    EXPECT_EQ(RingBits(Continued16()), 0u);
    EXPECT_EQ(chart->Flags() & XChart::kFlagDesignGuard, XChart::kFlagDesignGuard);

    // A second run starts from the dissolved rings and gives the same ring.
    // Dissolving the rings commits, and the commit gives the boxes of a chart without a
    // group no marks: 14 takes part this time.
    GiveTexts({{13, u"b"}});
    chart->LinkPositionsByKeyField();
    EXPECT_EQ(RingOf(Box(11)), (std::vector<int32_t>{11, 14, 15, 17}));
    EXPECT_EQ(RingOf(Box(12)), (std::vector<int32_t>{12, 13}));
}

TEST_P(PersonKeyTest, EmptyTextsAndMissingValuesOrPersonsGiveNoKey)
{
    CChart* chart = ReadKeyedChart(GetParam());
    ASSERT_NE(chart, nullptr);
    GiveTexts({{11, u"x"}, {13, u"x"}});
    GiveTexts({{11, u""}, {13, u"\t "}});  // cleared
    // 12's person has no value of its own (or an empty one), 15's record shows no person.
    ASSERT_NE(PersonOf(12), nullptr);
    ASSERT_NE(PersonOf(15), nullptr);
    Record(15)->SetName(XVariant());
    ASSERT_EQ(Record(15)->Person(), nullptr);
    chart->LinkPositionsByKeyField();
    EXPECT_TRUE(chart->Rings().Empty());
    for (int32_t id : {11, 12, 13, 15}) {
        EXPECT_EQ(RingBits(Box(id)), 0u) << id;
    }
}

TEST_P(PersonKeyTest, OnePersonShownInTwoBoxesLinksThem)
{
    CChart* chart = ReadKeyedChart(GetParam());
    ASSERT_NE(chart, nullptr);
    GiveTexts({{11, u"a"}, {12, u"b"}});
    const int32_t shared = PersonOf(11)->GetId();
    Record(13)->SetProperty(kRecordPerson, &shared, 0);
    chart->LinkPositionsByKeyField();
    EXPECT_EQ(RingOf(Box(11)), (std::vector<int32_t>{11, 13}));
    EXPECT_EQ(RingBits(Box(12)), 0u);
}

TEST_P(PersonKeyTest, NumbersAreKeyedByTheirText)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = ReadKeyedChart(GetParam(), kKeyNumber);
    ASSERT_NE(chart, nullptr);
    for (const auto& [recordId, number] :
         std::vector<std::pair<int32_t, double>>{{11, 2.5}, {12, 4.0}, {13, 2.5}, {17, 0.0}}) {
        CFieldVal* value = KeyValue(recordId);
        ASSERT_NE(value, nullptr);
        value->SetPropertyById(kFieldValNumber, &number, 0);
    }
    chart->LinkPositionsByKeyField();
    EXPECT_EQ(RingOf(Box(11)), (std::vector<int32_t>{11, 13}));
    EXPECT_EQ(RingBits(Box(12)), 0u);
    EXPECT_EQ(RingBits(m_seventeen), 0u);
}

TEST_P(PersonKeyTest, PicturesAreKeyedByTheirIdAndTheEmptyPictureIsNone)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = ReadKeyedChart(GetParam(), kKeyPicture);
    ASSERT_NE(chart, nullptr);
    XPtr<CPictureUrl> photo;
    XPtr<CPictureUrl> other;
    ASSERT_TRUE(CPictureUrl::InternAddress(m_project.Get(), &photo, QStringLiteral("/a.png"),
                                           CPictureUrl::kKindPath));
    ASSERT_TRUE(CPictureUrl::InternAddress(m_project.Get(), &other, QStringLiteral("/b.png"),
                                           CPictureUrl::kKindPath));
    ASSERT_NE(photo->GetId(), 0);
    for (const auto& [recordId, pictureId] : std::vector<std::pair<int32_t, int32_t>>{
             {11, photo->GetId()}, {12, other->GetId()}, {13, photo->GetId()}}) {
        CFieldVal* value = KeyValue(recordId);
        ASSERT_NE(value, nullptr);
        value->SetPropertyById(kFieldValPicture, &pictureId, 0);
    }
    // 15 and 17 show the empty picture: no key, however many share it.
    ASSERT_NE(KeyValue(15), nullptr);
    ASSERT_NE(KeyValue(17), nullptr);
    chart->LinkPositionsByKeyField();
    EXPECT_EQ(RingOf(Box(11)), (std::vector<int32_t>{11, 13}));
    EXPECT_EQ(chart->Rings().Members().size(), 2u);
}

TEST_P(PersonKeyTest, TextsAreKeyedAsTheFieldFormatsThem)
{
    CChart* chart = ReadKeyedChart(GetParam());
    ASSERT_NE(chart, nullptr);
    m_field->m_upperTexts = true;
    GiveTexts({{11, u"smith"}, {12, u"Smyth"}, {13, u"SMITH"}});
    chart->LinkPositionsByKeyField();
    EXPECT_EQ(RingOf(Box(11)), (std::vector<int32_t>{11, 13}));
    EXPECT_EQ(RingBits(Box(12)), 0u);
}

// Which values count is the field's storage kind: kept by the position for kind 3, by no one
// for any other kind.
TEST_F(ChartKeyTest, TheStorageKindChoosesWhereTheKeyIsRead)
{
    constexpr int32_t kNoStorage = 0;
    constexpr int32_t kUnknownStorage = 4;
    for (int32_t storage :
         {static_cast<int32_t>(kFieldDefKindFormula), kNoStorage, kUnknownStorage}) {
        SCOPED_TRACE(storage);
        m_project = MakeProject();
        m_scenario = AddScenario();
        XPtr<XChHierarchy> made;
        m_scenario->CreateHierarchy(made);
        m_hierarchy = dynamic_cast<CHierarchy*>(made.Get());
        CChart* chart = ReadKeyedChart(storage);
        ASSERT_NE(chart, nullptr);
        GiveTexts({{11, u"a"}, {13, u"a"}});
        chart->LinkPositionsByKeyField();
        EXPECT_TRUE(chart->Rings().Empty());
    }
    // The persons' values do not count for kind 3; the boxes' own do.
    CKeyValue::s_next = QStringLiteral("a");
    for (int32_t id : {12, 15}) {
        ASSERT_NE(m_project->CreateObject(Box(id), kTypeFieldVal, kKeyField, nullptr), nullptr);
    }
    m_field->m_kind = kFieldDefKindFormula;
    XPtr<XChart> chart;
    ASSERT_TRUE(Box(12)->GetChart(&chart));
    chart->LinkPositionsByKeyField();
    EXPECT_EQ(RingOf(Box(12)), (std::vector<int32_t>{12, 15}));
    EXPECT_EQ(RingBits(Box(11)), 0u);
}

// ---- Damaged files ----

TEST_F(ChartPositionTest, ADamagedFileNeitherCrashesNorHangs)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = ReadChart(kStateBranchOnSubChart);  // 12 claims a sub-chart it lacks
    ASSERT_NE(chart, nullptr);
    {
        CDataFactory::CQuietScope quiet(*m_project);
        ReadRing(chart, {97, 98, 99});
        ReadRing(chart, {11, 11, 11});
        chart->SetPropertyById(kChartPropRingMember, &kChartId, 0);  // no ring open
        chart->SetPropertyById(kChartPropRingEnd, nullptr, 0);
        // A position whose owner is no chart part is refused.
        EXPECT_EQ(Read(m_hierarchy, kTypePosition, 12), nullptr);
        m_project->EndCopy(chart);
    }
    EXPECT_TRUE(chart->Rings().Empty());
    // The walk goes on below 12 through its own children.
    EXPECT_EQ(VisitedIds(chart, true, false), (std::vector<int32_t>{11, 12, 13, 14, 15, 15, 16}));
    // The boxes below 12 still answer their relatives.
    XPtr<XChPosition> up;
    Box(13)->GetParent(&up);
    Box(13)->GetManager(&up);
    XPtr<XObj> subChart;
    EXPECT_FALSE(Box(12)->GetBranchSubChart(&subChart, &up));
    EXPECT_FALSE(Box(12)->GetBranchSubChartSpanning(&subChart, &up));
    int32_t assistants = 0;
    EXPECT_EQ(Box(12)->GetChildCount(assistants), 0);
    for (int64_t link : {Link(99, 11), Link(11, 99), Link(11, 11), Link(-1, 11)}) {
        chart->SetPropertyById(kChartPropRingLink, &link, 0);
    }
    const int32_t missing = 99;
    chart->SetPropertyById(kChartPropRingHead, &missing, 0);
    EXPECT_TRUE(chart->Rings().Empty());
    chart->LinkPositionsByKeyField();
    chart->DissolvePositionGroups();

    // A second box of 11 inside the branch of 12, without the twin mark: the ring takes the
    // first box of the record, and both boxes leave cleanly.
    CDataUnknown* again = nullptr;
    {
        CDataFactory::CQuietScope quiet(*m_project);
        again = Read(Box(13), kTypePosition, 11);
    }
    ASSERT_NE(again, nullptr);
    const int64_t link = Link(11, 13);
    chart->SetPropertyById(kChartPropRingLink, &link, 0);
    EXPECT_EQ(chart->Rings().Members().size(), 2u);
    m_project->RemoveObject(Box(12));
    EXPECT_TRUE(chart->Rings().Empty());
    m_project->RemoveObject(Box(11));
    EXPECT_TRUE(chart->Rings().Empty());
}

// A second chart read with a taken id is refused; what it made for itself while attaching (its
// sub-charts, clamping and design) leaves the project with it, so that nothing freed stays
// registered under its storage key: closing the project walks every registered key when it
// removes the first chart's main sub-chart.
TEST_F(ChartPositionTest, AChartRefusedForATakenIdLeavesNothingRegistered)
{
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    std::vector<XPtr<CDataUnknown>> own;
    {
        CDataFactory::CQuietScope quiet(*m_project);
        XPtr<CDataUnknown> made;
        m_project->CreateFromRegistry(m_hierarchy, kTypeChart, kChartId, made);
        auto* refused = dynamic_cast<CChart*>(made.Get());
        ASSERT_NE(refused, nullptr);
        m_project->BeginCopy(refused);
        m_project->AddObject(refused);
        m_project->EndCopy(refused);
        ASSERT_TRUE(refused->IsDetached());
        for (CDataUnknown* child : refused->SubChartList()) {
            own.emplace_back(child);
        }
        for (CDataUnknown* child :
             {refused->SpareSubChart(0), refused->SpareSubChart(1), refused->ClampingObject(),
              static_cast<CDataUnknown*>(refused->SubChartDesign())}) {
            if (child) {
                own.emplace_back(child);
            }
        }
    }
    for (const XPtr<CDataUnknown>& child : own) {
        EXPECT_TRUE(child->IsDetached()) << child->GetTypeCode() << " " << child->GetId();
        EXPECT_NE(m_project->FindByStorageKey(child->GetStorageKey()),
                  static_cast<XObj*>(child.Get()));
    }
    own.clear();
    EXPECT_EQ(m_project->FindByStorageKey(chart->GetStorageKey()), static_cast<XObj*>(chart));
    // Closing the project removes the first chart's main sub-chart.
    m_project.ResetObjectPtr();
    m_project = MakeProject();
}

// A sub-chart rooted in a box whose own branch leads back into that sub-chart: detaching the box
// must not remove the sub-chart that holds it, whose leaving would remove the box again without
// end.
TEST_F(ChartPositionTest, ABranchThatLeadsBackIntoItsOwnSubChartCanBeRemoved)
{
    CSetUpScope setUp(*m_project);
    CChart* chart = ReadChart();
    ASSERT_NE(chart, nullptr);
    CPosition* looping = nullptr;
    {
        CDataFactory::CQuietScope quiet(*m_project);
        CDataUnknown* loop = Read(chart, kTypeSubChart, 16);
        // A second root is refused and leaves nothing bound to its record.
        EXPECT_EQ(Read(loop, kTypePosition, 16, {}, kStateTwin | kStateBranchOnSubChart), nullptr);
        // The box that shows 16 on its own sub-chart leads back into that sub-chart.
        looping = Position(16, RootOf(loop));
        if (looping) {
            looping->SetStoredStateBits(kStateBranchOnSubChart, true);
        }
        m_project->EndCopy(chart);
    }
    ASSERT_NE(looping, nullptr);
    // A walk from the box enters its sub-chart once and ends.
    std::vector<int32_t> visited;
    chart->WalkFrom(
        looping,
        [](XChPosition* position, void* context) {
            static_cast<std::vector<int32_t>*>(context)->push_back(position->GetId());
        },
        &visited, false, false, true);
    // The box, its sub-chart's root and the box again: the sub-chart is entered once.
    EXPECT_LE(visited.size(), 3u);
    m_project->RemoveObject(looping);
    EXPECT_TRUE(looping->IsDetached());
}

}  // namespace
}  // namespace qvtest
