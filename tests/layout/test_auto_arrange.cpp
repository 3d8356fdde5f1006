// Automatic arrangement of charts built in code: the fixed rules, the fit to the paper, the
// level totals against measuring every entry again, and the run as one undoable edit.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/CQVBoxCommands.h"
#include "boxes/CQVGroupBox.h"
#include "core/XVariant.h"
#include "layout/AutoArrange.h"
#include "layout/CLayoutInfo.h"
#include "model/PositionCodes.h"
#include "model/PositionFixture.h"
#include "scene/CQVChart.h"
#include "styles/CBranchLayout.h"
#include "styles/CChartStyle.h"
#include "text/page/PageSettings.h"

namespace qvtest {
namespace {

using ywx::ArrangementRuleCode;
using ywx::ArrangementRuleInput;
using ywx::CBranchLayout;
using ywx::CChartStyle;
using ywx::ChartLayoutInfo;
using ywx::CQVBox;
using ywx::CQVChart;
using ywx::CQVGroupBox;
using ywx::LayoutBranchCandidate;

using B = CBranchLayout;

// ---- The fixed rule ----

struct SRuleCase {
    int mode;
    int level;
    int levels;
    int count;
    int maxChildren;
    int leaves;
    bool multiRecord;
    int expected;
};

TEST(ArrangementRuleTest, CodesByModeLevelAndChildCount)
{
    const int keep = 17;
    const SRuleCase cases[] = {
        // Two levels, mode 0: the top box by its child count, the level below one column.
        {0, 1, 2, 6, 0, 0, false, 0},
        {0, 1, 2, 7, 0, 0, false, 9},
        {0, 1, 2, 24, 0, 0, false, 9},
        {0, 1, 2, 25, 0, 0, false, 0x30116},
        {0, 1, 2, 60, 0, 0, false, 0x30116},
        {0, 1, 2, 61, 0, 0, false, 0x40116},
        {0, 2, 2, 3, 0, 0, false, 10},
        // Deeper charts, mode 0: a staggered top only with childless boxes below it.
        {0, 1, 3, 7, 0, 2, false, 3},
        {0, 1, 3, 7, 0, 0, false, 0},
        {0, 1, 3, 6, 0, 2, false, 0},
        // A level-3 box with 13 children gets four columns in every fixed mode.
        {0, 3, 4, 13, 13, 0, false, 8},
        {1, 3, 4, 13, 13, 0, false, 8},
        {2, 3, 4, 13, 13, 0, false, 8},
        {3, 3, 4, 13, 13, 0, false, 8},
        // The level's widest row counts up to 12: 10 > 12 / 2 gives two columns.
        {1, 3, 4, 10, 30, 0, false, 6},
        {1, 3, 4, 4, 30, 0, false, 10},
        {1, 3, 4, 5, 3, 0, false, 10},
        {1, 2, 4, 13, 0, 0, false, 0},
        {2, 1, 4, 2, 0, 0, false, 3},
        {3, 1, 4, 30, 0, 0, false, 0x30116},
        // Out of the chart's levels and multi-record boxes: a tree; other modes keep the code.
        {0, 0, 4, 13, 0, 0, false, 0},
        {3, 2, 4, 13, 0, 0, true, 0},
        {5, 2, 4, 13, 0, 0, false, keep},
        {9, 1, 2, 50, 0, 0, false, keep},
    };
    for (const SRuleCase& c : cases) {
        ArrangementRuleInput in;
        in.mode = c.mode;
        in.level = c.level;
        in.levels = c.levels;
        in.count = c.count;
        in.maxChildren = c.maxChildren;
        in.leaves = c.leaves;
        in.multiRecord = c.multiRecord;
        in.code = keep;
        EXPECT_EQ(ArrangementRuleCode(in), c.expected)
            << "mode " << c.mode << " level " << c.level << "/" << c.levels << " count " << c.count;
    }
}

// ---- The level totals ----

// A box tree made by hand: boxes whose branch sizes a test sets.
struct SHandTree {
    std::vector<std::unique_ptr<CQVGroupBox>> roots;

    CQVGroupBox* Box(int level, std::vector<std::pair<int, int>> children)
    {
        roots.push_back(std::make_unique<CQVBox>(nullptr, nullptr, nullptr, level));
        CQVGroupBox* box = roots.back().get();
        for (const auto& extent : children) {
            auto* child = new CQVBox(nullptr, box, nullptr, level + 1);
            child->SetCellExtent(extent);
        }
        return box;
    }
};

// The totals as measuring every entry again finds them.
LayoutBranchCandidate* Remeasure(std::vector<LayoutBranchCandidate>& entries, int level, int& width,
                                 int& height)
{
    width = 0;
    height = 0;
    int best = -1;
    LayoutBranchCandidate* candidate = nullptr;
    for (LayoutBranchCandidate& entry : entries) {
        std::pair<int, int> e;
        entry.GetCellExtent(e);
        if (entry.list) {
            height += e.second;
            width = std::max(width, e.first);
            continue;
        }
        const int w = std::max(e.first, 1);
        const int h = e.second + 1;
        const int key = level == 1 ? w : h;
        if (key > best) {
            best = key;
            candidate = &entry;
        }
        width += w;
        height = std::max(height, h);
    }
    return candidate;
}

TEST(ChartLayoutInfoTest, TotalsMatchMeasuringEveryEntryAgain)
{
    std::mt19937 random(57);
    const int columnChoices[] = {0, 1, 2, 4};
    for (int round = 0; round < 60; ++round) {
        SHandTree tree;
        const int level = round % 3 == 0 ? 1 : 2;
        ChartLayoutInfo info(nullptr, level);
        const int entries = 1 + static_cast<int>(random() % 9);
        for (int i = 0; i < entries; ++i) {
            std::vector<std::pair<int, int>> children(random() % 7);
            for (auto& extent : children) {
                extent = {static_cast<int>(random() % 5), static_cast<int>(random() % 5)};
            }
            LayoutBranchCandidate entry;
            entry.branch = tree.Box(level, children);
            entry.arrangement = columnChoices[random() % 4];
            entry.list = random() % 4 == 0;
            info.AddEntry(entry);
        }
        std::vector<LayoutBranchCandidate> copy = info.GetEntries();
        for (int change = 0; change < 12; ++change) {
            int w = 0;
            int h = 0;
            int rw = 0;
            int rh = 0;
            LayoutBranchCandidate* found = info.Evaluate(w, h);
            LayoutBranchCandidate* expected = Remeasure(copy, level, rw, rh);
            ASSERT_EQ(w, rw) << "round " << round << " change " << change;
            ASSERT_EQ(h, rh) << "round " << round << " change " << change;
            ASSERT_EQ(found == nullptr, expected == nullptr);
            if (found != nullptr) {
                ASSERT_EQ(found - info.GetEntries().data(), expected - copy.data());
            }
            const size_t pick = random() % copy.size();
            const int columns = columnChoices[random() % 4];
            copy[pick].arrangement = columns;
            info.SetColumns(const_cast<LayoutBranchCandidate*>(&info.GetEntries()[pick]), columns);
        }
    }
}

// ---- Fitting one level ----

TEST(FitLevelColumnsTest, TheTopLevelNarrowsUntilItFitsOrCannot)
{
    struct SCase {
        const char* what;
        int columns;
        std::vector<std::pair<int, int>> children;
        int expectedColumns;
    };
    const SCase cases[] = {
        // Twelve leaves side by side are too wide: four columns fit.
        {"twelve leaves", ywx::kArrangeSideBySide, std::vector<std::pair<int, int>>(12), 4},
        // Three leaves fit as they are.
        {"three leaves", ywx::kArrangeSideBySide, std::vector<std::pair<int, int>>(3), 0},
        // One wide child: four columns make it no narrower, yet the change stays.
        {"one wide child", ywx::kArrangeSideBySide, {{20, 0}}, 4},
        // A candidate of one column stops the narrowing, however wide the level is.
        {"one column", ywx::kArrangeOneColumn, {{20, 0}}, 1},
    };
    for (const SCase& c : cases) {
        SHandTree tree;
        ChartLayoutInfo info(nullptr, 1);
        LayoutBranchCandidate entry;
        entry.branch = tree.Box(1, c.children);
        entry.arrangement = c.columns;
        info.AddEntry(entry);
        ywx::FitLevelColumns(info);
        EXPECT_EQ(info.GetEntries()[0].arrangement, c.expectedColumns) << c.what;
    }
}

TEST(FitLevelColumnsTest, LowerLevelsDeepenTheTallestBranchFirst)
{
    SHandTree tree;
    ChartLayoutInfo info(nullptr, 2);
    LayoutBranchCandidate low;
    low.branch = tree.Box(2, std::vector<std::pair<int, int>>(3));
    low.arrangement = ywx::kArrangeOneColumn;
    LayoutBranchCandidate tall = low;
    tall.branch = tree.Box(2, std::vector<std::pair<int, int>>(12));
    info.AddEntry(low);
    info.AddEntry(tall);
    // 12 rows over a width of 2: the tall branch goes to two and then four columns; the short
    // one is then the tallest but the level fits.
    ywx::FitLevelColumns(info);
    EXPECT_EQ(info.GetEntries()[0].arrangement, ywx::kArrangeOneColumn);
    EXPECT_EQ(info.GetEntries()[1].arrangement, ywx::kArrangeFourColumns);
    int width = 0;
    int height = 0;
    info.Evaluate(width, height);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 4);
}

// ---- Codes the model cannot hold on plain boxes, on positions that answer any code ----

// A position of the project that answers the branch code it is given and keeps what is set.
class CCodedPosition final : public CFakeEntity<XChPosition> {
public:
    CCodedPosition(CDataUnknown* owner, int32_t kind, int32_t code, CCodedPosition* parent)
        : CFakeEntity(owner, 1, kTypePosition), m_kind(kind), m_code(code), m_parent(parent)
    {
    }
    int32_t GetKind() override { return m_kind; }
    int32_t GetKindCode() override { return m_kind; }
    int32_t GetLinkKind() override { return m_kind; }
    XChPosition* GetParentPosition() override { return m_parent; }
    uint32_t GetState(bool) override { return 0; }
    void GetChildren(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const auto& child : m_children) {
            list->Add(static_cast<XChPosition*>(child.Get()));
        }
        list->Reset();
        out = XPtr<XIterator>::Cast(list.Root());
    }
    void GetRecords(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        list->Reset();
        out = XPtr<XIterator>::Cast(list.Root());
    }
    bool GetBranchStyle(CBranchLayout& record, bool) override
    {
        record.style = m_code;
        record.assistantStyle = B::kBranchOneColumnAssistants;
        return true;
    }
    void SetStyle(ywx::XProperty& property) override
    {
        const auto* record = ywx::RecordOf<CBranchLayout>(property);
        if (record != nullptr && (property.GetMask() & CBranchLayout::kMaskStyle) != 0) {
            m_code = record->style;
            ++m_applied;
        }
    }
    CCodedPosition* Add(int32_t kind, int32_t code, int members = 0)
    {
        m_children.emplace_back(new CCodedPosition(GetOwner(), kind, code, this));
        CCodedPosition* child = m_children.back().Get();
        for (int i = 0; i < members; ++i) {
            child->Add(ywx::kLinkSubordinate, B::kBranchTree);
        }
        return child;
    }

    int32_t m_kind;
    int32_t m_code;
    CCodedPosition* m_parent;
    int m_applied = 0;
    std::vector<XPtr<CCodedPosition>> m_children;
};

class CCodedModel final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    XPtr<CCodedPosition> m_root;
};

class CodedArrangeTest : public CProjectTest {
protected:
    CodedArrangeTest() : m_project(MakeProject()) {}
    CCodedPosition* Top(CCodedModel& model)
    {
        model.m_root = XPtr<CCodedPosition>(
            new CCodedPosition(m_project.Get(), ywx::kLinkGroup, B::kBranchTree, nullptr));
        return model.m_root->Add(ywx::kLinkSubordinate, B::kBranchBoxCenter);
    }
    XPtr<CProject> m_project;
};

TEST_F(CodedArrangeTest, CoManagerAssistantAndUnsetCodesStay)
{
    const CChartStyle style = [] {
        CChartStyle s(CChartStyle::kMaskChartValue5);
        s.chartValue5 = 0;
        return s;
    }();
    for (int32_t code : {int32_t{B::kBranchComanagers}, int32_t{B::kBranchOneColumnAssistants},
                         int32_t{B::kBranchOneColumnLeftAssistants}, int32_t{256}}) {
        XPtr<CCodedPosition> position(
            new CCodedPosition(m_project.Get(), ywx::kLinkSubordinate, code, nullptr));
        CQVBox box(nullptr, nullptr, position.Get(), 2);
        ywx::ApplyArrangementRule(&box, style);
        EXPECT_EQ(position->m_applied, 0) << code;
        EXPECT_EQ(position->m_code, code);
    }
    // Any other code is set: a box below the top of a chart of two levels takes one column.
    XPtr<CCodedPosition> plain(
        new CCodedPosition(m_project.Get(), ywx::kLinkSubordinate, B::kBranchBoxCenter, nullptr));
    CQVBox box(nullptr, nullptr, plain.Get(), 2);
    ywx::ApplyArrangementRule(&box, style);
    EXPECT_EQ(plain->m_code, B::kBranchOneColumn);
}

TEST_F(CodedArrangeTest, FitToPaperAssistantGroupsAndStandInGroups)
{
    CChartStyle style(CChartStyle::kMaskChartValue5);
    style.chartValue5 = ywx::kAutoArrangeFitToPaper;

    // Only assistants' groups below: one column for a single member, two for more, and the top
    // box still has its own entry.
    CCodedModel model;
    CCodedPosition* top = Top(model);
    model.m_root->Add(ywx::kLinkSubordinate, B::kBranchTree);  // a second top-level box
    CCodedPosition* single = top->Add(ywx::kLinkGroup, B::kBranchOneColumnAssistants, 1);
    CCodedPosition* several = top->Add(ywx::kLinkGroup, B::kBranchOneColumnLeftAssistants, 3);
    CQVChart chart(&model);
    chart.Rebuild();
    ASSERT_EQ(chart.GetLevelCount(), 2);
    EXPECT_TRUE(chart.AutoArrange(&style));
    EXPECT_EQ(single->m_code, B::kBranchOneColumnAssistants);
    EXPECT_EQ(several->m_code, B::kBranchTwoColumnAssistants);
    EXPECT_EQ(top->m_code, B::kBranchTree);

    // A group that is no assistants' group stands in for its box, which keeps its code; a
    // co-manager group is left as it is.
    CCodedModel grouped;
    CCodedPosition* manager = Top(grouped);
    CCodedPosition* department = manager->Add(ywx::kLinkGroup, B::kBranchTree, 2);
    CCodedPosition* coManagers = manager->Add(ywx::kLinkGroup, B::kBranchComanagers, 2);
    CQVChart groupedChart(&grouped);
    groupedChart.Rebuild();
    EXPECT_TRUE(groupedChart.AutoArrange(&style));
    EXPECT_EQ(manager->m_applied, 0);
    EXPECT_EQ(department->m_code, B::kBranchOneColumn);
    EXPECT_EQ(coManagers->m_applied, 0);
}

// ---- Charts of real positions ----

// A model chart that holds one root position and answers the automatic-arrangement setting.
class CArrangeModel final : public CFakeEntity<XChart> {
public:
    using CFakeEntity::CFakeEntity;
    bool AttachChild(CDataUnknown* child) override
    {
        if (child->GetTypeCode() != kTypePosition || m_root) {
            return false;
        }
        m_root = XPtr<CDataUnknown>(child);
        return true;
    }
    void DetachChild(CDataUnknown* child) override
    {
        if (m_root.Get() == child) {
            m_root.ResetObjectPtr();
        }
    }
    void unComplete() override
    {
        if (m_root && GetDataFactory()) {
            XPtr<CDataUnknown> root = m_root;
            GetDataFactory()->RemoveObject(root.Get());
        }
        CFakeEntity::unComplete();
    }
    XChPosition* GetRootPosition() override { return dynamic_cast<XChPosition*>(m_root.Get()); }
    bool GetChartStyle(CChartStyle& record) override
    {
        record.chartValue5 = m_setting;
        return true;
    }
    XPtr<CDataUnknown> m_root;
    int16_t m_setting = 0;
};

// A scene whose content bounds a test chooses, and that can be left without a layout.
class CBoundsChart final : public CQVChart {
public:
    using CQVChart::CQVChart;
    ywx::CDRect GetContentBounds(bool, bool, ywx::CDRect* withoutComments) const override
    {
        if (withoutComments != nullptr) {
            *withoutComments = m_bounds;
        }
        return m_bounds;
    }
    void Layout(const ywx::CLayoutInfo& info) override
    {
        if (m_laysOut) {
            CQVChart::Layout(info);
        }
    }
    ywx::CDRect m_bounds;
    bool m_laysOut = true;
};

class AutoArrangeTest : public PositionTest {
protected:
    // A model chart whose root is a group, as a chart's is, holding the top box.
    struct SChart {
        CArrangeModel* model = nullptr;
        CPosition* top = nullptr;
    };
    SChart NewChart()
    {
        CSetUpScope setUp(*m_project);
        SChart made;
        made.model = dynamic_cast<CArrangeModel*>(
            m_project->CreateObject(m_hierarchy, kTypeChart, m_nextChartId++, nullptr));
        CPosition* root = Box(made.model, m_nextId++);
        root->SetLinkKind(ywx::kLinkGroup);
        made.top = Add(root);
        return made;
    }
    CPosition* Add(CPosition* owner) { return Person(owner, m_nextId++); }
    std::vector<CPosition*> AddMany(CPosition* owner, int count)
    {
        std::vector<CPosition*> made;
        for (int i = 0; i < count; ++i) {
            made.push_back(Add(owner));
        }
        return made;
    }
    // A group position under owner with the given code and members.
    CPosition* AddGroup(CPosition* owner, int32_t code, int members)
    {
        CPosition* group = Box(owner, m_nextId++);
        group->SetLinkKind(ywx::kLinkGroup);
        SetCode(group, code);
        AddMany(group, members);
        return group;
    }
    void SetCode(CPosition* position, int32_t code)
    {
        CSetUpScope setUp(*m_project);
        CBranchLayout record(CBranchLayout::kMaskStyle);
        record.style = code;
        ywx::ApplyBranchLayoutToPosition(position, record);
    }
    void Collapse(CPosition* position)
    {
        CSetUpScope setUp(*m_project);
        position->SetStoredStateBits(ywx::kStateCollapsed, true);
    }
    static int32_t Code(CPosition* position)
    {
        CBranchLayout record(CBranchLayout::kMaskStyle);
        position->GetBranchStyle(record, false);
        return record.style;
    }
    int UndoSteps()
    {
        XPtr<XIterator> steps;
        m_project->GetUndoSteps(&steps);
        return steps ? steps->GetCount() : 0;
    }
    static CChartStyle Setting(int value)
    {
        CChartStyle style(CChartStyle::kMaskChartValue5);
        style.chartValue5 = static_cast<int16_t>(value);
        return style;
    }
    bool Arrange(CQVChart& chart, int setting)
    {
        const CChartStyle style = Setting(setting);
        return chart.AutoArrange(&style);
    }

    int32_t m_nextChartId = kChartId + 1;
    int32_t m_nextId = 100;

private:
    CCreatorBindings m_chartFake{{kTypeChart, &MakeFake<CArrangeModel, kTypeChart>}};
};

TEST_F(AutoArrangeTest, FixedRuleOnTwoLevelsByTheTopBoxsChildCount)
{
    const std::pair<int, int32_t> cases[] = {{6, 0},        {7, 9},        {24, 9},
                                             {25, 0x30116}, {60, 0x30116}, {61, 0x40116}};
    for (const auto& [count, expected] : cases) {
        SChart c = NewChart();
        std::vector<CPosition*> children = AddMany(c.top, count);
        CQVChart chart(c.model);
        chart.Rebuild();
        ASSERT_EQ(chart.GetLevelCount(), 2);
        EXPECT_TRUE(Arrange(chart, 0));
        EXPECT_EQ(Code(c.top), expected) << count << " children";
        for (CPosition* child : children) {
            ASSERT_EQ(Code(child), B::kBranchOneColumn) << count << " children";
        }
    }
}

TEST_F(AutoArrangeTest, ALevelThreeBoxWithThirteenChildrenTakesFourColumnsInEveryFixedMode)
{
    SChart c = NewChart();
    CPosition* second = Add(c.top);
    CPosition* third = Add(second);
    AddMany(third, 13);
    CQVChart chart(c.model);
    chart.Rebuild();
    ASSERT_EQ(chart.GetLevelCount(), 4);
    for (int mode = 0; mode <= 3; ++mode) {
        SetCode(third, B::kBranchTree);
        EXPECT_TRUE(Arrange(chart, mode));
        EXPECT_EQ(Code(third), B::kBranchFourColumns) << "mode " << mode;
    }
}

TEST_F(AutoArrangeTest, BalancedOrderAndTheWholeRunUndoInOneStep)
{
    SChart c = NewChart();
    // Children with 5, 0, 3, 1, 4 and 2 children of their own.
    std::vector<CPosition*> children;
    for (int count : {5, 0, 3, 1, 4, 2}) {
        children.push_back(Add(c.top));
        AddMany(children.back(), count);
    }
    SetCode(c.top, B::kBranchBoxCenter);
    CQVChart chart(c.model);
    chart.Rebuild();
    const std::vector<int32_t> before = ChildIds(*c.top);
    std::map<CPosition*, int32_t> codes;
    for (CPosition* p : children) {
        codes[p] = Code(p);
    }
    const int steps = UndoSteps();

    EXPECT_TRUE(Arrange(chart, ywx::kAutoArrangeBalancedOrder));
    EXPECT_EQ(Code(c.top), B::kBranchTree);
    // Sorted by their counts 0 1 2 3 4 5, dealt from both ends: 0 5 2 3 4 1.
    const std::vector<int32_t> expected = {children[1]->GetId(), children[0]->GetId(),
                                           children[5]->GetId(), children[2]->GetId(),
                                           children[4]->GetId(), children[3]->GetId()};
    EXPECT_EQ(ChildIds(*c.top), expected);
    EXPECT_EQ(UndoSteps(), steps + 1);

    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(ChildIds(*c.top), before);
    EXPECT_EQ(Code(c.top), B::kBranchBoxCenter);
    for (CPosition* p : children) {
        EXPECT_EQ(Code(p), codes[p]);
    }

    // Without the flag the order stays.
    EXPECT_TRUE(Arrange(chart, 0));
    EXPECT_EQ(ChildIds(*c.top), before);
}

TEST_F(AutoArrangeTest, FitToPaperFirstTestsTheChartsShape)
{
    struct SCase {
        double width;
        double height;
        int pagesWide;
        bool arranged;
    };
    // Portrait A4 has the aspect 0.707.
    const SCase cases[] = {
        {10, 8, 0, true},   // ratio 1.77
        {6, 8, 0, false},   // ratio 1.06
        {4, 12, 0, true},   // ratio 0.47
        {10, 8, 2, false},  // fit to two pages across: ratio 0.88
    };
    for (const SCase& k : cases) {
        SChart c = NewChart();
        AddMany(c.top, 3);
        SetCode(c.top, B::kBranchBoxCenter);
        CBoundsChart chart(c.model);
        chart.Rebuild();
        ywx::PageSettings page;
        page.fitToPages = k.pagesWide > 0;
        page.pagesWide = std::max(k.pagesWide, 1);
        chart.SetPageSettings(page);
        chart.m_bounds = ywx::CDRect(1, 1, 1 + k.width, 1 + k.height);
        const int steps = UndoSteps();
        EXPECT_EQ(Arrange(chart, ywx::kAutoArrangeFitToPaper), k.arranged) << k.width;
        EXPECT_EQ(Code(c.top), k.arranged ? B::kBranchTree : B::kBranchBoxCenter) << k.width;
        EXPECT_EQ(UndoSteps(), steps + (k.arranged ? 1 : 0)) << k.width;
    }

    // A chart without page settings is always arranged.
    SChart c = NewChart();
    CBoundsChart unlaid(c.model);
    unlaid.m_laysOut = false;
    unlaid.Rebuild();
    unlaid.m_bounds = ywx::CDRect(0, 0, 6, 8);
    EXPECT_TRUE(Arrange(unlaid, ywx::kAutoArrangeFitToPaper));
}

TEST_F(AutoArrangeTest, FitToPaperCodesByColumns)
{
    // The top box over one box with k leaves: the lower box deepens its columns while its
    // branch is more than two rows taller than wide.
    const std::pair<int, int32_t> cases[] = {
        {2, B::kBranchOneColumn}, {4, B::kBranchTwoColumns}, {12, B::kBranchFourColumns}};
    for (const auto& [leaves, expected] : cases) {
        SChart c = NewChart();
        CPosition* middle = Add(c.top);
        AddMany(middle, leaves);
        SetCode(c.top, B::kBranchBoxCenter);
        CQVChart chart(c.model);
        chart.Rebuild();
        ASSERT_EQ(chart.GetLevelCount(), 3);
        const int32_t middleBefore = Code(middle);
        EXPECT_TRUE(Arrange(chart, ywx::kAutoArrangeFitToPaper));
        EXPECT_EQ(Code(middle), expected) << leaves;
        EXPECT_EQ(Code(c.top), B::kBranchTree) << leaves;
        // One undo step gives back every code the run set.
        m_project->UndoRedoCommand(-1);
        EXPECT_EQ(Code(middle), middleBefore) << leaves;
        EXPECT_EQ(Code(c.top), B::kBranchBoxCenter) << leaves;
    }

    // Twelve leaves under the top box: too wide side by side, four columns fit.
    SChart wide = NewChart();
    AddMany(wide.top, 12);
    CQVChart chart(wide.model);
    chart.Rebuild();
    EXPECT_TRUE(Arrange(chart, ywx::kAutoArrangeFitToPaper));
    EXPECT_EQ(Code(wide.top), B::kBranchFourColumns);
}

// A collapsed branch is no entry and counts one cell in its parent.
TEST_F(AutoArrangeTest, FitToPaperCollapsedBranches)
{
    SChart k = NewChart();
    CPosition* folded = Add(k.top);
    AddMany(folded, 12);
    SetCode(folded, B::kBranchBoxCenter);
    Collapse(folded);
    CPosition* open = Add(k.top);
    AddMany(open, 2);
    CQVChart collapsed(k.model);
    collapsed.Rebuild();
    ASSERT_EQ(collapsed.GetLevelCount(), 3);
    EXPECT_TRUE(Arrange(collapsed, ywx::kAutoArrangeFitToPaper));
    EXPECT_EQ(Code(folded), B::kBranchBoxCenter);
    EXPECT_EQ(Code(open), B::kBranchOneColumn);
    CQVGroupBox* topBox = collapsed.FindBoxByPosition(k.top, ywx::kWalkHidden);
    CQVGroupBox* foldedBox = collapsed.FindBoxByPosition(folded, ywx::kWalkHidden);
    ASSERT_NE(topBox, nullptr);
    ASSERT_NE(foldedBox, nullptr);
    EXPECT_EQ(foldedBox->GetCellExtent(), std::make_pair(0, 0));
    // Side by side: the collapsed branch 1 x 1, the open one 1 x (2 + 1).
    EXPECT_EQ(topBox->GetCellExtent(), std::make_pair(2, 3));
}

TEST_F(AutoArrangeTest, MarkedChartIsArrangedByItsOwnSettingThenLaidOutAgain)
{
    SChart c = NewChart();
    AddMany(c.top, 7);
    c.model->m_setting = 0;
    c.model->m_storageKey = 0x0000000100000007;
    {
        CSetUpScope setUp(*m_project);
        QByteArray key;
        for (int i = 0; i < 8; ++i) {
            key.append(static_cast<char>(static_cast<uint64_t>(c.model->m_storageKey) >> (8 * i)));
        }
        ASSERT_TRUE(m_project->SetOption(
            CQVChart::kFitListOption, 0,
            ywx::XVariant::InitBytes(static_cast<int32_t>(key.size()), key.constData())));
    }
    CQVChart chart(c.model);
    chart.Rebuild();
    ASSERT_TRUE(chart.IsInFitList());
    EXPECT_TRUE(chart.AutoArrange(nullptr));
    {
        CSetUpScope setUp(*m_project);
        EXPECT_TRUE(chart.RemoveFromFitList());
    }
    EXPECT_FALSE(chart.IsInFitList());
    chart.Rebuild();
    EXPECT_EQ(Code(c.top), 9);
    EXPECT_EQ(chart.FindBoxByPosition(c.top, ywx::kWalkHidden)->GetAppliedArrangement(), 9);
}

}  // namespace
}  // namespace qvtest
