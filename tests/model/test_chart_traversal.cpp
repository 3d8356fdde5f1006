// Levels of boxes, the depth of branches and the chart's formula entry, on real charts with
// real positions.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ChartFixture.h"
#include "HeldSubChart.h"
#include "entities/CFieldFmt.h"
#include "entities/COnnector.h"
#include "entities/CSubChart.h"
#include "entities/CSubTitle.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "model/ChartFormulaEngine.h"
#include "model/PositionCodes.h"
#include "model/PositionGroups.h"
#include "model/PositionLevel.h"

namespace qvtest {
namespace {

class ChartTraversalTest : public EntityTest {
protected:
    ChartTraversalTest()
    {
        CScenario* scenario = AddScenario();
        XPtr<XChHierarchy> made;
        scenario->CreateHierarchy(made);
        m_hierarchy = dynamic_cast<CHierarchy*>(made.Get());
        m_chart = NewChart(kChartId, m_root);
    }
    ~ChartTraversalTest() override
    {
        // The project goes first, while the creators of its children are still bound.
        m_project->SetChangeRecorder(nullptr);
        m_project = MakeProject();
    }

    // A chart as a reader makes it, with the root box of its main sub-chart.
    CChart* NewChart(int32_t id, CPosition*& root)
    {
        CDataFactory::CQuietScope quiet(*m_project);
        XPtr<CDataUnknown> made;
        m_project->CreateFromRegistry(m_hierarchy, kTypeChart, id, made);
        auto* chart = dynamic_cast<CChart*>(made.Get());
        if (!chart) {
            return nullptr;
        }
        m_project->AddObject(chart);
        XPtr<CDataUnknown> main;
        chart->FindObject(kTypeSubChart, id, main);
        auto* subChart = dynamic_cast<XChSubChart*>(main.Get());
        root = subChart ? dynamic_cast<CPosition*>(subChart->GetRootPosition()) : nullptr;
        return chart;
    }
    // Made as a reader makes an object; state bits that other passes give are given directly.
    CDataUnknown* Read(CDataUnknown* owner, int32_t typeCode, int32_t id, uint32_t givenBits = 0)
    {
        if (!owner) {
            return nullptr;
        }
        CSetUpScope setUp(*m_project);
        XPtr<CDataUnknown> object;
        m_project->CreateFromRegistry(owner, typeCode, id, object);
        if (!object) {
            return nullptr;
        }
        if (auto* position = dynamic_cast<CPosition*>(object.Get())) {
            position->SetStoredStateBits(givenBits, true);
        }
        m_project->AddObject(object.Get());
        return object->IsDetached() ? nullptr : object.Get();
    }
    // A box bound to a new record (flags 1 makes a co-box).
    CPosition* Person(CDataUnknown* owner, int32_t id, uint32_t givenBits = 0, uint8_t flags = 0)
    {
        CSetUpScope setUp(*m_project);
        auto* record =
            dynamic_cast<CRecord*>(m_project->CreateObject(m_hierarchy, kTypeRecord, id, nullptr));
        if (record && flags) {
            record->SetProperty(kRecordFlags, &flags, 0);
        }
        return dynamic_cast<CPosition*>(Read(owner, kTypePosition, id, givenBits));
    }
    // A group: a box whose id no record has.
    CPosition* Group(CDataUnknown* owner, int32_t id)
    {
        return dynamic_cast<CPosition*>(Read(owner, kTypePosition, id));
    }
    int32_t Depth(CPosition* position, bool includeExcluded)
    {
        return m_chart->GetBranchDepth(position, includeExcluded);
    }
    // A box 10 under the root and its report 15 continued on a sub-chart, which links itself to
    // box 15 and shows it again below its own root. `shown` is null when any is missing.
    struct SContinued {
        CPosition* top = nullptr;
        CPosition* continued = nullptr;
        CPosition* subRoot = nullptr;
        CPosition* shown = nullptr;
    };
    SContinued ContinueOnSubChart()
    {
        SContinued made;
        made.top = Person(m_root, 10);
        made.continued = Person(made.top, 15, kStateBranchOnSubChart);
        auto* subChart = dynamic_cast<XChSubChart*>(Read(m_chart, kTypeSubChart, 15));
        made.subRoot = subChart ? dynamic_cast<CPosition*>(subChart->GetRootPosition()) : nullptr;
        if (made.continued && made.subRoot && made.subRoot->Children().size() == 1) {
            made.shown = *made.subRoot->Children().begin();
        }
        return made;
    }

    static constexpr int32_t kChartId = 700;
    CHierarchy* m_hierarchy = nullptr;
    CChart* m_chart = nullptr;
    CPosition* m_root = nullptr;

private:
    CCreatorBindings m_fakes{
        {kTypeSubChart, &CSubChart::Creator},
        {kTypeSubTitle, &CSubTitle::Creator},
        {kTypeBoxDesign, &MakeFake<CFakeDesign, kTypeBoxDesign>},
        {kTypeClamping, &MakeFake<CChartChildFake<XChClamping>, kTypeClamping>},
        {kTypeConnector, &COnnector::Creator},
        {kTypeFieldFmt, &CFieldFmt::Creator},
        {kTypeChart, &CChart::Creator},
        {kTypePosition, &CPosition::Creator},
    };
    CSubChartDesignBinding m_designs{&MakeFakeSubChartDesign};
};

TEST_F(ChartTraversalTest, LevelsCountBoxesAboveButNotGroupsOrTheRoot)
{
    ASSERT_NE(m_root, nullptr);
    CPosition* top = Person(m_root, 10);
    CPosition* report = Person(top, 11);
    CPosition* group = Group(top, 900);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetLinkKind(), kLinkGroup);
    CPosition* member = Person(group, 12);
    CPosition* deeper = Person(member, 13);
    ASSERT_NE(deeper, nullptr);

    EXPECT_EQ(GetPositionLevel(m_root), -1);
    EXPECT_EQ(GetPositionLevel(top), 1);
    EXPECT_EQ(GetPositionLevel(report), 2);
    EXPECT_EQ(GetPositionLevel(group), -1);
    EXPECT_EQ(GetPositionLevel(member), 2);
    EXPECT_EQ(GetPositionLevel(deeper), 3);
    EXPECT_EQ(GetPositionLevel(nullptr), -1);
    // Counting stops where the caller stops asking.
    EXPECT_EQ(GetPositionLevelUpTo(deeper, 2), 2);
    EXPECT_EQ(GetPositionLevelUpTo(deeper, 10), 3);
    EXPECT_TRUE(IsKindCode2To4(report));
    EXPECT_FALSE(IsKindCode2To4(m_root));
    EXPECT_FALSE(IsKindCode2To4(group));
}

TEST_F(ChartTraversalTest, DeepBoxesReportCollapsedFromLevelFourWhenTheChartAsks)
{
    constexpr uint32_t kCollapseDeep = 0x4000;
    std::vector<CPosition*> chain;
    CDataUnknown* owner = m_root;
    for (int32_t id = 10; id < 16; ++id) {
        chain.push_back(Person(owner, id));
        ASSERT_NE(chain.back(), nullptr);
        owner = chain.back();
    }
    for (CPosition* box : chain) {
        EXPECT_EQ(box->GetState(false) & kStateCollapsed, 0u) << box->GetId();
    }
    m_chart->SetChartFlags(m_chart->GetChartFlags() | kCollapseDeep);
    for (size_t i = 0; i < chain.size(); ++i) {
        const uint32_t expected = i + 1 >= 4 ? kStateCollapsed : 0u;
        EXPECT_EQ(chain[i]->GetState(false) & kStateCollapsed, expected) << i;
    }
    // Groups and the root take no level and so never collapse for depth.
    EXPECT_EQ(m_root->GetState(false) & kStateCollapsed, 0u);
}

TEST_F(ChartTraversalTest, BranchDepthCountsTheLevelsBelow)
{
    CPosition* top = Person(m_root, 10);
    CPosition* middle = Person(top, 11);
    CPosition* leaf = Person(middle, 12);
    CPosition* group = Group(top, 900);
    ASSERT_NE(group, nullptr);
    CPosition* inGroup = Person(group, 13);
    ASSERT_NE(inGroup, nullptr);
    CPosition* otherRoot = nullptr;
    CChart* other = NewChart(kChartId + 1, otherRoot);
    ASSERT_NE(other, nullptr);
    CPosition* elsewhere = Person(otherRoot, 20);
    ASSERT_NE(elsewhere, nullptr);

    EXPECT_EQ(Depth(leaf, false), 0);
    EXPECT_EQ(Depth(middle, false), 1);
    // The group adds no level: the member is one below the top, as the middle box is.
    EXPECT_EQ(Depth(top, false), 2);
    EXPECT_EQ(Depth(m_root, false), -1);
    EXPECT_EQ(Depth(group, false), -1);
    EXPECT_EQ(Depth(elsewhere, false), -1);
    EXPECT_EQ(m_chart->GetBranchDepth(m_chart, false), -1);
    EXPECT_EQ(m_chart->GetBranchDepth(nullptr, false), -1);
}

TEST_F(ChartTraversalTest, ExcludedBoxesCountOnlyWhenAskedButTheirChildrenAlways)
{
    CPosition* top = Person(m_root, 10);
    CPosition* excluded = Person(top, 11, kStateRefGroupExcluded);
    ASSERT_NE(excluded, nullptr);
    for (int32_t split : {0, 2}) {
        m_chart->SetSplitState(split);
        EXPECT_EQ(Depth(top, false), 0) << split;
        EXPECT_EQ(Depth(top, true), 1) << split;
    }
    ASSERT_NE(Person(excluded, 12), nullptr);
    for (int32_t split : {0, 2}) {
        // A split chart does not list the excluded box, but its branch is measured.
        m_chart->SetSplitState(split);
        EXPECT_EQ(Depth(top, false), 2) << split;
        EXPECT_EQ(Depth(top, true), 2) << split;
    }
}

TEST_F(ChartTraversalTest, AssistantsAndCoManagedBranchesAreMeasured)
{
    CSetUpScope setUp(*m_project);
    CPosition* top = Person(m_root, 10);
    CPosition* assistants = Group(top, 900);
    ASSERT_NE(assistants, nullptr);
    int32_t arrangement = kArrangementAssistants;
    assistants->SetProperty(kPosPropBranchArrangement, &arrangement, 0);
    ASSERT_EQ(top->AssistantGroupChild(), assistants);
    CPosition* assistant = Person(assistants, 11);
    ASSERT_NE(assistant, nullptr);
    EXPECT_EQ(assistant->GetLinkKind(), kLinkAssistant);
    // Only assistants below: one level.
    EXPECT_EQ(Depth(top, false), 1);

    CPosition* manager = Person(m_root, 20);
    CPosition* coManaged = Person(manager, 21);
    CPosition* coBox = Person(manager, 22, 0, kRecordFlagGroup);
    ASSERT_NE(coBox, nullptr);
    ASSERT_EQ(coBox->GetLinkKind(), kLinkCoBox);
    ASSERT_EQ(coManaged->GetLinkKind(), kLinkCoManaged);
    // The co-managed box's own branch is two deep, the co-box's one.
    Person(Person(coManaged, 23), 24);
    ASSERT_NE(Person(coBox, 25), nullptr);
    EXPECT_EQ(Depth(coManaged, false), 1);
}

TEST_F(ChartTraversalTest, BranchDepthStaysOnItsPartOfASpanningChart)
{
    const auto [top, continued, subRoot, shown] = ContinueOnSubChart();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(Person(Person(shown, 16), 17), nullptr);
    ASSERT_TRUE(m_chart->SetSpanSubCharts(true));

    // The walk of the whole chart goes on below the sub-chart's root.
    std::vector<int32_t> ids;
    m_chart->WalkPositionsPlain(
        [](XChPosition* position, void* context) {
            static_cast<std::vector<int32_t>*>(context)->push_back(position->GetId());
        },
        &ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{-1, 10, 15, -1, 15, 16, 17}));

    EXPECT_EQ(Depth(top, false), 1);
    EXPECT_EQ(Depth(continued, false), 0);
    EXPECT_TRUE(m_chart->Flags() & XChart::kFlagDesignGuard);
    EXPECT_TRUE(m_chart->SetSpanSubCharts(false));
    EXPECT_EQ(Depth(top, false), 1);
    EXPECT_FALSE(m_chart->Flags() & XChart::kFlagDesignGuard);
}

TEST_F(ChartTraversalTest, LevelsOfASpanningChartCountOnFromTheContinuedBox)
{
    const auto [top, continued, subRoot, shown] = ContinueOnSubChart();
    ASSERT_NE(shown, nullptr);
    // The box shown again continues the branch: with spanning on, its reports count on from the
    // box it stands for in the main chart.
    ASSERT_EQ(shown->Twin(), continued);
    shown->SetStoredStateBits(kStateBranchOnSubChart, true);
    CPosition* below = Person(shown, 16);
    CPosition* deepest = Person(below, 17);
    ASSERT_NE(deepest, nullptr);

    // The level as the walk through each position's parent gives it.
    const auto walked = [](XChPosition* position) {
        int32_t level = 1;
        XPtr<XChPosition> current(position);
        while (current) {
            XPtr<XChPosition> parent;
            const int32_t kind = PositionLevelStep(current.Get(), parent);
            if (kind < 0) {
                break;
            }
            level += IsLevelLinkKind(kind) ? 1 : 0;
            current = parent;
        }
        return level;
    };
    struct SCase {
        bool span;
        int32_t deepestLevel;
    };
    for (const SCase& test : {SCase{false, 3}, SCase{true, 4}}) {
        m_chart->SetSpanSubCharts(test.span);
        for (CPosition* position : {top, continued, subRoot, shown, below, deepest}) {
            EXPECT_EQ(CountedAncestorLevel(position, std::numeric_limits<int32_t>::max()),
                      walked(position))
                << "span " << test.span << ", box " << position->GetId();
        }
        EXPECT_EQ(GetPositionLevel(deepest), test.deepestLevel) << "span " << test.span;
        EXPECT_EQ(GetPositionLevelUpTo(deepest, 2), 2) << "span " << test.span;
    }
}

TEST_F(ChartTraversalTest, BranchDepthOfADeepChainNeedsNoDeepStack)
{
    constexpr int32_t kCount = 3000;
    CPosition* top = Person(m_root, 10);
    CDataUnknown* owner = top;
    for (int32_t i = 1; i < kCount && owner; ++i) {
        owner = Person(owner, 10 + i);
    }
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(Depth(top, false), kCount - 1);
    EXPECT_EQ(GetPositionLevel(dynamic_cast<CPosition*>(owner)), kCount);
}

// An engine that notes the charts it recalculates and the span flag it finds.
class CFakeFormulaEngine final : public XChartFormulaEngine {
public:
    void RecalculateChartFormulas(XChart* chart) override
    {
        m_charts.push_back(chart);
        m_spanOn.push_back((chart->GetChartFlags() & XChart::kFlagDesignGuard) != 0);
    }
    std::vector<XChart*> m_charts;
    std::vector<bool> m_spanOn;
};

TEST_F(ChartTraversalTest, RecalculationHandsTheChartToTheEngineWithSpanOff)
{
    ASSERT_NE(m_chart, nullptr);
    XChartFormulaEngine* former = SetChartFormulaEngine(nullptr);
    for (bool span : {true, false}) {
        m_chart->SetSpanSubCharts(span);
        // Without an engine nothing happens.
        m_chart->RecalculateFormulas();
        EXPECT_EQ((m_chart->Flags() & XChart::kFlagDesignGuard) != 0, span);

        CFakeFormulaEngine engine;
        SetChartFormulaEngine(&engine);
        m_chart->RecalculateFormulas();
        SetChartFormulaEngine(nullptr);
        ASSERT_EQ(engine.m_charts.size(), 1u);
        EXPECT_EQ(engine.m_charts[0], static_cast<XChart*>(m_chart));
        EXPECT_FALSE(engine.m_spanOn[0]);
        EXPECT_EQ((m_chart->Flags() & XChart::kFlagDesignGuard) != 0, span);
    }
    SetChartFormulaEngine(former);
}

}  // namespace
}  // namespace qvtest
