/*
 * Tests how charts, branches and sub-charts are copied within a project, either through
 * CScenario::CreateChart or by running CBranchCopy and CChartCopy directly. Fakes stand in for the
 * chart's parts and keep what a copy hands them, so that a test can compare texts, format ends and
 * applied styles. Most tests build the small tree of SourceChart, copy some part of it, and then
 * compare the tree written as a string and the ids found in the target's hierarchy and chart.
 * Positions, drawings and lines are looked up below a chart or sub-chart, records and line formats
 * below its hierarchy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "EntityFixture.h"
#include "core/ChartCopies.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "entities/XChAuxLine.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "model/ChartPartFakes.h"

namespace qvtest {
namespace {

// A sub-chart that holds its root position, makes it itself when it joins a chart, reports the
// root as its child and lists the drawings a test anchors to it. Its root answers for every
// position id asked of it, as the one position it holds.
class CCopySubChart final : public CHeldSubChart {
public:
    using CHeldSubChart::CHeldSubChart;
    // Makes the root before the base class attaches. The spare sub-chart gets none, and the test
    // on m_held keeps a repeated Attach from making a second root.
    bool Attach() override
    {
        if (GetId() != CChart::kSpareSubChartId && !m_held && GetDataFactory()) {
            GetDataFactory()->CreateObject(this, kTypePosition, kNextFreeId, nullptr);
        }
        return CHeldSubChart::Attach();
    }
    // Lets go of the anchored drawings first, so this object no longer holds on to them once the
    // base class has taken it apart.
    void unComplete() override
    {
        m_anchored.clear();
        CHeldSubChart::unComplete();
    }
    // The id is ignored: a position request yields the held root, or false while there is none,
    // and other type codes yield an empty handle and false.
    bool FindObject(int32_t typeCode, int32_t, XPtr<CDataUnknown>& out) override
    {
        out = typeCode == kTypePosition ? m_held : XPtr<CDataUnknown>();
        return !out.IsNull();
    }
    using CDataUnknown::FindObject;
    void WriteChildren(XAction& action) override
    {
        if (m_held) {
            action.OnChild(m_held.Get());
        }
    }
    void SetName(const XVariant& value) override { m_name = value.Text(); }
    // Keeps the property id alone, which is enough to tell that a style arrived but not what it
    // held.
    void SetStyle(XProperty& property) override { m_styles.push_back(property.GetPropId()); }
    using CDataUnknown::SetStyle;
    // The root is the box it made, also when a box of the sub-chart's id binds itself as root.
    XChPosition* GetRootPosition() override { return dynamic_cast<XChPosition*>(m_held.Get()); }
    // Builds a new list for each call, so two callers never share an iterator's place. It succeeds
    // with an empty list as well, and the drawings come out in the order they were anchored.
    bool GetBoundDrawings(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CDataUnknown>& drawing : m_anchored) {
            list->Add(drawing.Root());
        }
        list->Reset();
        out = XPtr<XIterator>::Cast(list.Root());
        return true;
    }

    std::vector<XPtr<CDataUnknown>> m_anchored;
    QString m_name;
    std::vector<int> m_styles;
};

// An object whose one reported property is a text; copies note it as "3 text".
template <class I>
class CTextEntity : public CFakeEntity<I> {
public:
    using CFakeEntity<I>::CFakeEntity;
    void WriteProperties(XAction& action) override
    {
        // The length is in UTF-16 units, as the buffer is the string's own UTF-16 data.
        action.OnProperty(kTextProperty, m_text.utf16(), static_cast<int32_t>(m_text.size()));
    }
    static constexpr int32_t kTextProperty = 3;
    QString m_text;
};

class CCopyDesign final : public CFakeEntity<XChBoxDesign> {
public:
    using CFakeEntity::CFakeEntity;
};

// A line format: its two end records (properties 74 and 90) and its edge byte (32).
class CCopyAuxFmt final : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    // Reads four bytes whatever the property, so a caller must pass at least an int32_t. A null
    // value leaves the stored word alone, and the answer is 0 in both cases.
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t) override
    {
        if (value) {
            int32_t word = 0;
            std::memcpy(&word, value, sizeof(word));
            m_props[propertyId] = word;
        }
        return 0;
    }
    // Goes through the map in ascending id order, so a format made by Format() reports 32, then
    // 74, then 90.
    void WriteProperties(XAction& action) override
    {
        for (const auto& [id, word] : m_props) {
            action.OnProperty(id, &word, 0);
        }
    }
    // Keyed by property id, so writing a property twice replaces its word. That lets a test
    // compare the whole map with the expected one, whatever order the copy wrote in.
    std::map<int32_t, int32_t> m_props;
};

constexpr int32_t kFmtStart = 74;
constexpr int32_t kFmtEnd = 90;
constexpr int32_t kFmtEdge = 32;

// Has the form m_designs needs for its callback. It makes a new design object owned by the given
// chart at each call and never fails.
bool MakeCopyDesignMap(CDataUnknown* chart, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CCopyDesign(chart, CChart::kSubChartDesignId, kTypeDesignMap));
    return true;
}

// Fixture with one scenario, the creators of the fakes and helpers that build and describe charts.
// The helpers return plain pointers taken from local handles, so they rely on the project's own
// tree to keep the objects alive.
class ChartCopyTest : public EntityTest {
protected:
    // Runs after the members are initialised, so the fake creators in m_fakes are already bound
    // when the scenario is made.
    ChartCopyTest() { m_scenario = AddScenario(); }

    CHierarchy* NewHierarchy(CScenario& scenario)
    {
        XPtr<XChHierarchy> made;
        scenario.CreateHierarchy(made);
        return dynamic_cast<CHierarchy*>(made.Get());
    }
    static CChart* NewChart(CHierarchy& hierarchy)
    {
        XPtr<XChart> chart;
        hierarchy.CreateChart(chart);
        return dynamic_cast<CChart*>(chart.Get());
    }
    // Null when the chart has no main sub-chart or its root isn't a CPosition. The root is asked
    // for directly, as its id is assigned when it is made and isn't known to the tests.
    static CPosition* Root(CChart& chart)
    {
        XPtr<XChSubChart> main;
        if (!chart.GetMainSubChart(main) || !main) {
            return nullptr;
        }
        return dynamic_cast<CPosition*>(main->GetRootPosition());
    }
    CPosition* Box(CHierarchy& hierarchy, CDataUnknown* owner, int32_t id)
    {
        // The record is made before the box of the same id, so it already exists in the hierarchy
        // when the position is created.
        CSetUpScope setUp(*m_project);
        m_project->CreateObject(&hierarchy, kTypeRecord, id, nullptr);
        return dynamic_cast<CPosition*>(m_project->CreateObject(owner, kTypePosition, id, nullptr));
    }
    CCopyAuxFmt* Format(CHierarchy& hierarchy, int32_t id, int32_t start, int32_t end)
    {
        auto* format = dynamic_cast<CCopyAuxFmt*>(
            m_project->CreateObject(&hierarchy, kTypeAuxFmt, id, nullptr));
        if (format) {
            // The edge word takes the format's own id, which makes each format's contents
            // distinct: format 21 between 11 and 13 holds 74 = 11, 90 = 13 and 32 = 21.
            format->m_props = {{kFmtStart, start}, {kFmtEnd, end}, {kFmtEdge, id}};
        }
        return format;
    }
    CTextEntity<XChDrawing>* Drawing(CChart& chart, int32_t id, const char* text)
    {
        // The cast succeeds only for the fake bound in m_fakes; with another class behind the type
        // the result is null and no text is set.
        auto* drawing = dynamic_cast<CTextEntity<XChDrawing>*>(
            m_project->CreateObject(&chart, kTypeDrawing, id, nullptr));
        if (drawing) {
            drawing->m_text = QString::fromUtf8(text);
        }
        return drawing;
    }

    // The tree below a position as "id(child child …)", children in their order.
    static std::string Tree(CPosition& position)
    {
        std::string out = std::to_string(position.GetId());
        // A leaf is its bare id, without brackets. Box 10 of the source chart gives "10(11
        // 12(13))".
        if (position.Children().empty()) {
            return out;
        }
        out += "(";
        bool first = true;
        // Calls itself once per level, which suits the small trees here; the test with the deep
        // chain walks its tree in a loop instead.
        for (CPosition* child : position.Children()) {
            // Appended in two steps: a literal + string trips a false -Wrestrict at -O3.
            out += first ? "" : " ";
            out += Tree(*child);
            first = false;
        }
        return out + ")";
    }
    // The tree below a position, without the position's own id.
    static std::string Below(CPosition& position)
    {
        const std::string tree = Tree(position);
        // Cuts at the first bracket, which drops the root's unpredictable id: a root 7 over 10 and
        // 14 gives "(10 14)". A root without children has no bracket and gives an empty string.
        const size_t open = tree.find('(');
        return open == std::string::npos ? std::string() : tree.substr(open);
    }
    static std::vector<int32_t> Ids(CDataUnknown& owner, int32_t typeCode)
    {
        std::vector<int32_t> ids;
        XPtr<XIterator> all;
        owner.GetObjects(typeCode, &all);
        XPtr<XObj> next;
        // The iterator may be null, in which case the list stays empty. Ids are kept in the
        // iterator's order, so the expected lists in the tests fix that order too.
        while (all && all->Next(next)) {
            ids.push_back(next->AsDataObject()->GetId());
            // Empties the handle before it is passed to Next again as an output.
            next.ResetObjectPtr();
        }
        return ids;
    }
    // Null when the owner has no such object, because the handle then stays empty.
    static CDataUnknown* Child(CDataUnknown& owner, int32_t typeCode, int32_t id)
    {
        XPtr<CDataUnknown> found;
        owner.FindObject(typeCode, id, &found);
        return found.Get();
    }

    // A chart of a hierarchy with records 10 to 14: root -> 10 -> {11, 12 -> 13}, 14 beside
    // 10; two drawings; formats joining 11 and 13, and 10 and 11.
    CChart* SourceChart()
    {
        // Also sets m_source, which tests use to reach the source's records and formats. A null
        // result means the tree was not built, so tests assert on it first.
        m_source = NewHierarchy(*m_scenario);
        CChart* chart = NewChart(*m_source);
        CPosition* root = chart ? Root(*chart) : nullptr;
        if (!root) {
            return nullptr;
        }
        CPosition* ten = Box(*m_source, root, 10);
        Box(*m_source, ten, 11);
        // The inner call makes 12 below 10 and returns it as the owner for 13.
        Box(*m_source, Box(*m_source, ten, 12), 13);
        Box(*m_source, root, 14);
        Drawing(*chart, 15, "note");
        Drawing(*chart, 16, "logo");
        // The two formats differ in what a copy needs: 21 joins 11 and 13, both below box 10,
        // while 22 needs 10 itself. Copying what lies below 10 therefore keeps 21 alone.
        Format(*m_source, 21, 11, 13);
        Format(*m_source, 22, 10, 11);
        return chart;
    }

    CScenario* m_scenario = nullptr;
    CHierarchy* m_source = nullptr;

private:
    // Sends the project's CreateObject calls for these types to the fakes. The casts in Drawing,
    // Format and the tests depend on it.
    CCreatorBindings m_fakes{
        {kTypeSubChart, &MakeFake<CCopySubChart, kTypeSubChart>},
        {kTypeBoxDesign, &MakeFake<CCopyDesign, kTypeBoxDesign>},
        {kTypeDrawing, &MakeFake<CTextEntity<XChDrawing>, kTypeDrawing>},
        {kTypeAuxLine, &MakeFake<CTextEntity<XChAuxLine>, kTypeAuxLine>},
        {kTypeAuxFmt, &MakeFake<CCopyAuxFmt, kTypeAuxFmt>},
        {kTypeClamping, &MakeFake<CTextEntity<XChClamping>, kTypeClamping>},
        {kTypeConnector, &MakeFake<CPosFakeConnector, kTypeConnector>},
        {kTypeFieldFmt, &MakeFake<CPosFakeFieldFmt, kTypeFieldFmt>},
        {kTypeSubTitle, &MakeFake<CFakeEntity<XNoInterface>, kTypeSubTitle>},
    };
    CSubChartDesignBinding m_designs{&MakeCopyDesignMap};
};

TEST_F(ChartCopyTest, ABranchBecomesTheTreeOfANewChart)
{
    CChart* source = SourceChart();
    ASSERT_NE(source, nullptr);
    XPtr<CDataUnknown> ten;
    ASSERT_TRUE(Root(*source)->FindObject(kTypePosition, 10, &ten));
    XPtr<XChart> made;
    ASSERT_TRUE(m_scenario->CreateChart(made, ten.Get(), nullptr, QString(), false));
    auto* chart = dynamic_cast<CChart*>(made.Get());
    ASSERT_NE(chart, nullptr);
    CPosition* root = Root(*chart);
    ASSERT_NE(root, nullptr);
    // Box 10 itself is not copied: its children 11 and 12 hang directly from the new root, and 14
    // lies outside the branch.
    EXPECT_EQ(Below(*root), "(11 12(13))");

    // The new hierarchy holds exactly the records below the branch's top, and each copied box
    // stands for its record there.
    CDataUnknown* hierarchy = chart->GetOwner();
    ASSERT_NE(hierarchy, m_source);
    EXPECT_EQ(Ids(*hierarchy, kTypeRecord), (std::vector<int32_t>{11, 12, 13}));
    for (CPosition* child : root->Children()) {
        EXPECT_EQ(child->GetRecordObject(), Child(*hierarchy, kTypeRecord, child->GetId()));
    }
    // The chart's drawings follow; of the line formats only the one whose ends both arrived.
    EXPECT_EQ(Ids(*chart, kTypeDrawing), (std::vector<int32_t>{15, 16}));
    auto* note = dynamic_cast<CFakeEntity<XChDrawing>*>(Child(*chart, kTypeDrawing, 15));
    ASSERT_NE(note, nullptr);
    ASSERT_FALSE(note->m_properties.empty());
    // Looks at the last entry only, so properties noted before the text don't matter.
    EXPECT_EQ(note->m_properties.back(), "3 note");
    // Format 22 is missing because its end 10 has no record here.
    EXPECT_EQ(Ids(*hierarchy, kTypeAuxFmt), (std::vector<int32_t>{21}));
    auto* format = dynamic_cast<CCopyAuxFmt*>(Child(*hierarchy, kTypeAuxFmt, 21));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->m_props,
              (std::map<int32_t, int32_t>{{kFmtEdge, 21}, {kFmtStart, 11}, {kFmtEnd, 13}}));
    // The source is untouched.
    EXPECT_EQ(Below(*Root(*source)), "(10(11 12(13)) 14)");
}

TEST_F(ChartCopyTest, MakingAChartFromABranchIsOneUndoStep)
{
    CChart* source = SourceChart();
    ASSERT_NE(source, nullptr);
    XPtr<CDataUnknown> ten;
    ASSERT_TRUE(Root(*source)->FindObject(kTypePosition, 10, &ten));
    const size_t before = Ids(*m_scenario, kTypeHierarchy).size();
    {
        // The block releases the test's own handle to the new chart before the command is undone.
        XPtr<XChart> made;
        ASSERT_TRUE(m_scenario->CreateChart(made, ten.Get(), nullptr, QString(), false));
    }
    EXPECT_EQ(Ids(*m_scenario, kTypeHierarchy).size(), before + 1);
    // A single step back must take away the new hierarchy with all that was put in it, and leave
    // the source tree as it was.
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(Ids(*m_scenario, kTypeHierarchy).size(), before);
    EXPECT_EQ(Below(*Root(*source)), "(10(11 12(13)) 14)");
}

TEST_F(ChartCopyTest, ABranchCopyAsChildPlacesTheSourceItself)
{
    CChart* source = SourceChart();
    ASSERT_NE(source, nullptr);
    CChart* target = NewChart(*NewHierarchy(*m_scenario));
    ASSERT_NE(target, nullptr);
    XPtr<CDataUnknown> ten;
    ASSERT_TRUE(Root(*source)->FindObject(kTypePosition, 10, &ten));
    CPosition* root = Root(*target);
    {
        CBranchCopy copy(root);
        // The first flag places box 10 itself rather than just its children, and the second asks
        // for the finishing step that brings drawings and formats.
        copy.Run(ten.Get(), true, false);
    }
    EXPECT_EQ(Below(*root), "(10(11 12(13)))");
    EXPECT_EQ(Ids(*target->GetOwner(), kTypeRecord), (std::vector<int32_t>{10, 11, 12, 13}));
    // Without the finishing step no drawing and no format comes along.
    EXPECT_TRUE(Ids(*target, kTypeDrawing).empty());
    EXPECT_TRUE(Ids(*target->GetOwner(), kTypeAuxFmt).empty());
}

TEST_F(ChartCopyTest, FinishingABranchFillsTheLinesTheTargetChartHas)
{
    CChart* source = SourceChart();
    ASSERT_NE(source, nullptr);
    for (const auto& [id, text] : {std::pair<int32_t, const char*>{30, "dotted"}, {31, "other"}}) {
        auto* line = dynamic_cast<CTextEntity<XChAuxLine>*>(
            m_project->CreateObject(source, kTypeAuxLine, id, nullptr));
        ASSERT_NE(line, nullptr);
        line->m_text = QString::fromUtf8(text);
    }
    CChart* target = NewChart(*NewHierarchy(*m_scenario));
    ASSERT_NE(target, nullptr);
    auto* kept = dynamic_cast<CTextEntity<XChAuxLine>*>(
        m_project->CreateObject(target, kTypeAuxLine, 30, nullptr));
    auto* alone = dynamic_cast<CTextEntity<XChAuxLine>*>(
        m_project->CreateObject(target, kTypeAuxLine, 32, nullptr));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(alone, nullptr);
    XPtr<CDataUnknown> ten;
    ASSERT_TRUE(Root(*source)->FindObject(kTypePosition, 10, &ten));
    {
        CBranchCopy copy(Root(*target));
        // With both flags set the top box comes along and the finishing step runs, so format 22,
        // which needs record 10, is copied as well as 21.
        copy.Run(ten.Get(), true, true);
    }
    // Only the target's own lines are filled, each from the source line of its id.
    EXPECT_EQ(kept->m_properties, (std::vector<std::string>{"3 dotted"}));
    EXPECT_TRUE(alone->m_properties.empty());
    // A copied format brings its line to every chart of the target hierarchy.
    EXPECT_EQ(Ids(*target, kTypeAuxLine), (std::vector<int32_t>{30, 32, 21, 22}));
    // Both ends of each format arrived with the source's top box among the copied records.
    EXPECT_EQ(Ids(*target->GetOwner(), kTypeAuxFmt), (std::vector<int32_t>{21, 22}));
}

TEST_F(ChartCopyTest, ADeepChainIsCopiedWithoutDeepCalls)
{
    CHierarchy* hierarchy = NewHierarchy(*m_scenario);
    CChart* chart = NewChart(*hierarchy);
    ASSERT_NE(chart, nullptr);
    // Deep enough that a copy calling itself once per level would nest thousands of calls.
    constexpr int32_t kDepth = 5000;
    CDataUnknown* at = Root(*chart);
    // Each box becomes the owner of the next. The loop ends early if a box can't be made, and the
    // assertion after it then reports the null.
    for (int32_t id = 1; id <= kDepth && at; ++id) {
        at = Box(*hierarchy, at, id);
    }
    ASSERT_NE(at, nullptr);
    CChart* target = NewChart(*NewHierarchy(*m_scenario));
    ASSERT_NE(target, nullptr);
    {
        CBranchCopy copy(Root(*target));
        // Without the first flag only what lies below the source's root is placed, so the chain
        // starts straight under the target's root.
        copy.Run(Root(*chart), false, true);
    }
    int32_t depth = 0;
    // The condition tests for children before front() is used in the step. The depth is raised
    // before the ids are compared, so the first child must have id 1.
    for (CPosition* walk = Root(*target); walk && !walk->Children().empty();
         walk = walk->Children().front()) {
        ++depth;
        EXPECT_EQ(walk->Children().size(), 1u);
        if (walk->Children().front()->GetId() != depth) {
            ADD_FAILURE() << "position " << depth << " has id "
                          << walk->Children().front()->GetId();
            // Stops at the first wrong id, as each later level would most likely add a failure of
            // its own.
            break;
        }
    }
    EXPECT_EQ(depth, kDepth);
    // The root position adds no record: there are 5001 positions but 5000 records.
    EXPECT_EQ(Ids(*target->GetOwner(), kTypeRecord).size(), static_cast<size_t>(kDepth));
}

TEST_F(ChartCopyTest, AChartCopiedIntoAnotherHierarchyBringsItsRecordsAndFormats)
{
    CChart* source = SourceChart();
    ASSERT_NE(source, nullptr);
    // The hierarchy may have no object of this type and id; the checks on it are then skipped here
    // and at the end of the test.
    auto* clamping = dynamic_cast<CTextEntity<XChClamping>*>(Child(*m_source, kTypeClamping, 0));
    if (clamping) {
        clamping->m_text = QStringLiteral("rules");
    }
    XVariant sourceName;
    sourceName.SetString(QStringLiteral("Sales"));
    {
        // Names the source within a set-up scope, so that the copy has a name to carry over before
        // the given title replaces it.
        CSetUpScope setUp(*m_project);
        source->SetNameFromValue(sourceName);
    }
    XPtr<XChart> made;
    ASSERT_TRUE(m_scenario->CreateChart(made, source, nullptr, QStringLiteral("Copy"), false));
    auto* chart = dynamic_cast<CChart*>(made.Get());
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->GetId(), source->GetId());
    // The title names the copy, over the name copied from the source.
    XVariant name;
    ASSERT_TRUE(chart->GetName(name));
    EXPECT_EQ(name.Text(), QStringLiteral("Copy"));
    CDataUnknown* hierarchy = chart->GetOwner();
    // A whole chart brings the top box 10 and its neighbour 14 too, so unlike the copy of a branch
    // it has both ends of format 22.
    EXPECT_EQ(Ids(*hierarchy, kTypeRecord), (std::vector<int32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(Ids(*hierarchy, kTypeAuxFmt), (std::vector<int32_t>{21, 22}));
    EXPECT_EQ(Ids(*chart, kTypeDrawing), (std::vector<int32_t>{15, 16}));
    // The main sub-chart bears the chart's id; the copy lands in the new chart's own one.
    CPosition* root = Root(*chart);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Below(*root), "(10(11 12(13)) 14)");
    XPtr<CDataUnknown> copied;
    ASSERT_TRUE(root->FindObject(kTypePosition, 10, &copied));
    // The cast to a reference throws on a wrong type instead of giving null, so the test fails
    // rather than comparing nothing. The handle was checked above.
    EXPECT_EQ(dynamic_cast<CPosition&>(*copied).GetRecordObject(),
              Child(*hierarchy, kTypeRecord, 10));
    if (clamping) {
        auto* target = dynamic_cast<CTextEntity<XChClamping>*>(Child(*hierarchy, kTypeClamping, 0));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->m_properties, (std::vector<std::string>{"3 rules"}));
    }
}

TEST_F(ChartCopyTest, AChartCopyStaysInsideItsScenarioAndItsHierarchy)
{
    CChart* source = SourceChart();
    ASSERT_NE(source, nullptr);
    // Into a chart of the same hierarchy: no record or format is added.
    CChart* sibling = NewChart(*m_source);
    ASSERT_NE(sibling, nullptr);
    {
        // A copy runs inside the edit of the command that makes it.
        CDoingScope edit(m_project.Get());
        CChartCopy copy(sibling);
        copy.Run(source);
    }
    // The sibling shares the source's hierarchy, so the records and formats it needs are there
    // already; copying them would show up as extra ids.
    EXPECT_EQ(Ids(*m_source, kTypeRecord), (std::vector<int32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(Ids(*m_source, kTypeAuxFmt), (std::vector<int32_t>{21, 22}));
    // Drawings belong to the chart and not to the hierarchy, so these are copied even between
    // siblings.
    EXPECT_EQ(Ids(*sibling, kTypeDrawing), (std::vector<int32_t>{15, 16}));

    // Into a chart of another scenario: nothing at all.
    CScenario* other = AddScenario(2);
    ASSERT_NE(other, nullptr);
    CHierarchy* foreign = NewHierarchy(*other);
    CChart* stranger = NewChart(*foreign);
    ASSERT_NE(stranger, nullptr);
    {
        CDoingScope edit(m_project.Get());
        CChartCopy copy(stranger);
        copy.Run(source);
    }
    EXPECT_TRUE(Ids(*foreign, kTypeRecord).empty());
    EXPECT_TRUE(Ids(*stranger, kTypeDrawing).empty());
    // The new chart keeps its own root, with nothing placed below it.
    EXPECT_TRUE(Root(*stranger)->Children().empty());
}

TEST_F(ChartCopyTest, ASubChartBringsItsBranchAndItsAnchoredDrawings)
{
    CChart* source = SourceChart();
    ASSERT_NE(source, nullptr);
    XPtr<XChSubChart> main;
    ASSERT_TRUE(source->GetMainSubChart(main));
    auto* subChart = dynamic_cast<CCopySubChart*>(main.Get());
    ASSERT_NE(subChart, nullptr);
    CTextEntity<XChDrawing>* anchored = Drawing(*source, 17, "pinned");
    ASSERT_NE(anchored, nullptr);
    // Drawing 17 is now both a drawing of the source chart and one anchored to its sub-chart. The
    // copy must still list it once.
    subChart->m_anchored.emplace_back(anchored);

    XPtr<XChart> made;
    ASSERT_TRUE(m_scenario->CreateChart(made, subChart, nullptr, QString(), false));
    auto* chart = dynamic_cast<CChart*>(made.Get());
    ASSERT_NE(chart, nullptr);
    CPosition* root = Root(*chart);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Below(*root), "(10(11 12(13)) 14)");
    EXPECT_EQ(Ids(*chart->GetOwner(), kTypeRecord), (std::vector<int32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(Ids(*chart, kTypeDrawing), (std::vector<int32_t>{15, 16, 17}));
    auto* pinned = dynamic_cast<CFakeEntity<XChDrawing>*>(Child(*chart, kTypeDrawing, 17));
    ASSERT_NE(pinned, nullptr);
    ASSERT_FALSE(pinned->m_properties.empty());
    EXPECT_EQ(pinned->m_properties.back(), "3 pinned");
}

TEST_F(ChartCopyTest, TheFlagNamesTheFirstSubChartThroughACommand)
{
    XPtr<XChart> made;
    // With neither a source nor a box beside it, the chart comes out new and the flag alone
    // decides whether its sub-chart is named.
    ASSERT_TRUE(m_scenario->CreateChart(made, nullptr, nullptr, QString(), true));
    ASSERT_FALSE(made.IsNull());
    XPtr<XChSubChart> main;
    ASSERT_TRUE(made->GetMainSubChart(main));
    auto* subChart = dynamic_cast<CCopySubChart*>(main.Get());
    ASSERT_NE(subChart, nullptr);
    EXPECT_EQ(subChart->m_name, QStringLiteral("Sub-chart1"));

    XPtr<XChart> plain;
    ASSERT_TRUE(m_scenario->CreateChart(plain, nullptr, nullptr, QString(), false));
    XPtr<XChSubChart> unnamed;
    ASSERT_TRUE(plain->GetMainSubChart(unnamed));
    // The fake's name changes only through SetName, so an empty one shows that no text was set
    // there.
    EXPECT_TRUE(dynamic_cast<CCopySubChart&>(*unnamed).m_name.isEmpty());
}

TEST_F(ChartCopyTest, AChartBesideABoxTakesTheBoxLooksAndTheChartMembers)
{
    CChart* source = SourceChart();
    ASSERT_NE(source, nullptr);
    XPtr<CDataUnknown> box;
    ASSERT_TRUE(Root(*source)->FindObject(kTypePosition, 10, &box));
    XPtr<XChart> made;
    // The box goes in as the third argument, the place to stand beside, and not as the second, the
    // source to copy. Hence its branch stays behind.
    ASSERT_TRUE(m_scenario->CreateChart(made, nullptr, box.Get(), QString(), false));
    auto* chart = dynamic_cast<CChart*>(made.Get());
    ASSERT_NE(chart, nullptr);
    // Empty, but with the anchor chart's drawings and the box's looks on its title object.
    EXPECT_TRUE(Below(*Root(*chart)).empty());
    EXPECT_EQ(Ids(*chart, kTypeDrawing), (std::vector<int32_t>{15, 16}));
    XPtr<XChSubChart> main;
    ASSERT_TRUE(chart->GetMainSubChart(main));
    // Checks only that some style reached the sub-chart, not which ones or with what values.
    EXPECT_FALSE(dynamic_cast<CCopySubChart&>(*main).m_styles.empty());
}

TEST_F(ChartCopyTest, UnknownSourcesMakeNoChart)
{
    CHierarchy* hierarchy = NewHierarchy(*m_scenario);
    XPtr<XChart> made;
    // A hierarchy is not among the kinds of object a chart can be copied from. The call reports
    // false and leaves the handle empty.
    EXPECT_FALSE(m_scenario->CreateChart(made, hierarchy, nullptr, QString(), false));
    EXPECT_TRUE(made.IsNull());
}

}  // namespace
}  // namespace qvtest
