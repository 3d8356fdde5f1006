/*
 * Checks how a chart reacts when the objects it depends on are created, deleted or altered, and
 * which notices it passes on to its own dependants. Tests either change the project or call the
 * chart's reaction methods directly, then read back the chart's state, the update flags it
 * reported, or a log of notices heard. The fixtures bind fake creators before the test body runs,
 * so that a chart made with MakeChart meets these fakes. The hidden ids and the log are static and
 * outlive a test, so the fixtures clear them on the way in and out.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ChartFixture.h"
#include "reports/XChProfile.h"
#include "styles/CChartStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/CSplitStyle.h"

namespace qvtest {
namespace {

// Keeps the order of the list, so a comparison checks position as well as membership. Every item
// must be non-null, since each is dereferenced.
std::vector<int32_t> IdsOf(const std::vector<CDataUnknown*>& list)
{
    std::vector<int32_t> ids;
    for (CDataUnknown* item : list) {
        ids.push_back(item->GetId());
    }
    return ids;
}

// A profile that may be kept from serving charts.
class CHidingProfile final : public CFakeEntity<XChProfile> {
public:
    using CFakeEntity::CFakeEntity;
    // Reads the hidden ids at each call, so a test can hide or show an existing profile by
    // changing the set alone. Any property other than a profile style is refused with false and
    // left untouched.
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* style = dynamic_cast<XPropT<CProfileStyle>*>(&property);
        if (!style) {
            return false;
        }
        // The mask is assigned, not added to, so whatever the caller had asked for, kMaskOption2
        // is the only part marked as filled.
        style->mask = CProfileStyle::kMaskOption2;
        style->profileOptions =
            s_hideNext.count(GetId()) ? uint32_t{CProfileStyle::kOptionHidden} : 0U;
        return true;
    }
    // Shared by all profiles and matched by id. An id stays hidden until a test replaces the set
    // or the fixture clears it.
    static inline std::set<int32_t> s_hideNext;
};

// Dependants of a chart that note the notices they hear: "<type> <id> <notice>".
std::vector<std::string>& HeardLog()
{
    // One log serves every instantiation of the listening template below, so notices heard by
    // different kinds of part land in a single list.
    static std::vector<std::string> log;
    return log;
}

template <class I>
class CListeningPart : public CChartChildFake<I> {
public:
    using CChartChildFake<I>::CChartChildFake;
    // The type code comes first because Count reads it back from the start of the line, and the
    // notice comes last because Count matches the end. The base class depends on the template
    // parameter, so its members need this-> to be found.
    void Note(const char* what)
    {
        HeardLog().push_back(std::to_string(this->GetTypeCode()) + " " +
                             std::to_string(this->GetId()) + " " + what);
    }
    void OnObjectCreated(CDataUnknown*) override { Note("created"); }
    void OnObjectDeleted(CDataUnknown*) override { Note("deleted"); }
    // A trailing minus stands for the notice before a change, a plus for the one after it.
    void OnFieldWordChanging(XChFieldDef*, uint32_t) override { Note("word-"); }
    void OnFieldWordChanged(XChFieldDef*, uint32_t) override { Note("word+"); }
    void OnFieldTypeChanging(XChFieldDef*, int32_t) override { Note("type-"); }
    void OnFieldTypeChanged(XChFieldDef*, int32_t) override { Note("type+"); }
    void OnFieldFlagChanging(XChFieldDef*) override { Note("flag-"); }
    void OnFieldFlagChanged(XChFieldDef*) override { Note("flag+"); }
};

// A box that shows the same record as another: marks go to both.
class CTwinnedBox final : public CDataHolded, public XChPosition {
public:
    explicit CTwinnedBox(int32_t id) : CDataHolded(nullptr, id) {}
    int32_t GetTypeCode() override { return kTypePosition; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    uint32_t GetState(bool) override { return m_state; }
    // Touches only the bits in the mask: state 0x21 with mask 0x20 switched off becomes 0x01. The
    // marks test relies on this to see that an unrelated bit survives.
    void SetStoredStateBits(uint32_t mask, bool on) override
    {
        m_state = on ? (m_state | mask) : (m_state & ~mask);
    }
    // Counts the calls, so a test can tell one reset from none or several.
    void ResetCachedLayout() override { ++m_resets; }
    XChPosition* GetTwinLink() override { return m_twin; }
    uint32_t m_state = 0;
    int m_resets = 0;
    // A raw pointer, so the test must keep the twin alive for as long as the box may follow it.
    XChPosition* m_twin = nullptr;
};

class ChartReactionTest : public ChartTest {
protected:
    ChartReactionTest() { CHidingProfile::s_hideNext.clear(); }
    ~ChartReactionTest() override { CHidingProfile::s_hideNext.clear(); }

private:
    // Makes profiles created by these tests CHidingProfile objects, which is what lets s_hideNext
    // decide whether the chart may take them.
    CCreatorBindings m_profiles{{kTypeProfile, &MakeFake<CHidingProfile, kTypeProfile>}};
};

TEST_F(ChartReactionTest, DeletingAFieldTakesItOutOfTheSplitAndTheSecondTexts)
{
    CChart* chart = MakeChart();
    CTypedFieldDef* splitBy = AddFieldDef(5, 0x0101);
    CTypedFieldDef* splitField = AddFieldDef(6, 0x0101);
    ASSERT_NE(splitBy, nullptr);
    ASSERT_NE(splitField, nullptr);
    CDoingScope edit(m_project.Get());
    XPropAuto<CPropT<CSplitStyle, kPropSplitStyle>> split(CSplitStyle::kAllFieldsMask);
    split.splitKind = CSplitStyle::kSplitByFieldDef;
    // Through references: the conversions to the virtual base need no null test.
    XObj& byObject = static_cast<XChFieldDef&>(*splitBy);
    XObj& fieldObject = static_cast<XChFieldDef&>(*splitField);
    split.splitValue = XVariant::InitObject(&byObject);
    split.splitFieldDef = XPtr<XObj>(&fieldObject);
    split.splitOption = 7;
    // The qualified name calls CDataUnknown's own SetStyle, without virtual dispatch.
    chart->CDataUnknown::SetStyle(&split);
    const int32_t five = 5;
    // The second text refers by id to the same field the chart splits by, so one notice about
    // field 5 exercises both reactions.
    chart->SetProperty(kChartPropSecondTextField2, &five, 0);
    ASSERT_EQ(chart->SplitKind(), CSplitStyle::kSplitByFieldDef);

    // The field the chart splits by: split by the integer 2 instead; the split field stays.
    chart->OnObjectDeleted(splitBy);
    CSplitStyle after(CSplitStyle::kAllFieldsMask);
    ASSERT_TRUE(chart->GetSplitStyle(after));
    EXPECT_EQ(after.splitKind, CSplitStyle::kSplitByInteger);
    EXPECT_EQ(after.splitValue.GetInt(), 2);
    EXPECT_EQ(after.splitFieldDef.Get(), &fieldObject);
    EXPECT_EQ(after.splitOption, 7);
    CChartStyle texts(CChartStyle::kMaskObjectRefs);
    ASSERT_TRUE(chart->GetChartStyle(texts));
    EXPECT_TRUE(texts.objectRef2.IsNull());

    // The split field alone: only it is emptied.
    chart->OnObjectDeleted(splitField);
    // The style is reused from the read above, where splitFieldDef was still set, so a null
    // pointer now must have been written by this call.
    ASSERT_TRUE(chart->GetSplitStyle(after));
    EXPECT_EQ(after.splitKind, CSplitStyle::kSplitByInteger);
    EXPECT_EQ(after.splitValue.GetInt(), 2);
    EXPECT_TRUE(after.splitFieldDef.IsNull());
}

TEST_F(ChartReactionTest, TheChartMovesToTheNextProfileThatMayServeCharts)
{
    CChart* chart = MakeChart();
    XPtr<XChProfile> profile;
    // Set before the profile is created, so that profile 1 is already hidden whenever the chart
    // first looks at it.
    CHidingProfile::s_hideNext = {1};
    Create(*m_project, kTypeProfile, 1);
    EXPECT_EQ(chart->GetProfile(profile), -1) << "a hidden profile is not taken";
    CDataUnknown* second = Create(*m_project, kTypeProfile, 2);
    EXPECT_EQ(chart->GetProfile(profile), 2);
    CDataUnknown* third = Create(*m_project, kTypeProfile, 3);
    EXPECT_EQ(chart->GetProfile(profile), 2) << "a chart keeps the profile it has";

    CDoingScope edit(m_project.Get());
    m_project->DeleteObject(third);
    EXPECT_EQ(chart->GetProfile(profile), 2) << "a profile the chart does not use";
    // Created before profile 2 goes, so the chart has a successor: 3 is deleted and 1 is still
    // hidden, which leaves 4.
    Create(*m_project, kTypeProfile, 4);
    m_project->DeleteObject(second);
    EXPECT_EQ(chart->GetProfile(profile), 4);

    // Hiding the chart's profile moves it on; showing one gives it to a chart without one.
    CHidingProfile::s_hideNext = {1, 4};
    XPtr<CDataUnknown> fourth;
    ASSERT_TRUE(m_project->FindObject(kTypeProfile, 4, fourth));
    // Changing the set tells the chart nothing by itself, so this call delivers the news. The flag
    // is true for a profile that has just become hidden and false for one that is shown again.
    chart->OnProfileFlagChanged(fourth.Get(), true);
    EXPECT_EQ(chart->GetProfile(profile), -1) << "every other profile is hidden";
    CHidingProfile::s_hideNext = {4};
    XPtr<CDataUnknown> first;
    ASSERT_TRUE(m_project->FindObject(kTypeProfile, 1, first));
    chart->OnProfileFlagChanged(first.Get(), false);
    EXPECT_EQ(chart->GetProfile(profile), 1);
}

TEST_F(ChartReactionTest, ReportsIndexesAndSummariesMoveToTheFirstRemaining)
{
    struct SCase {
        int32_t type;
        int32_t propertyId;
    };
    // Reports, indexes and summaries are expected to behave alike, so one body runs for each type
    // with the property that selects it.
    const SCase cases[] = {
        {kTypeReport, kChartPropReport},
        {kTypeIndex, kChartPropIndex},
        {kTypeSummary, kChartPropSummary},
    };
    CChart* chart = MakeChart();
    for (const SCase& c : cases) {
        CDataUnknown* used = Create(*m_project, c.type, 11);
        CDataUnknown* unused = Create(*m_project, c.type, 12);
        ASSERT_NE(used, nullptr);
        ASSERT_NE(unused, nullptr);
        // Returns the id of the object the chart holds for the current case. Each getter fills a
        // pointer of its own type, hence the three locals of which one is used.
        auto held = [&]() {
            XPtr<XChReport> report;
            XPtr<XChIndex> index;
            XPtr<XChSummary> summary;
            return c.type == kTypeReport  ? chart->GetReport(report)
                   : c.type == kTypeIndex ? chart->GetIndex(index)
                                          : chart->GetSummary(summary);
        };
        // The first object of the project's list, as it stands.
        auto firstListed = [&]() {
            XPtr<XIterator> list;
            if (c.type == kTypeReport) {
                m_project->GetReports(&list);
            } else if (c.type == kTypeIndex) {
                m_project->GetIndexes(&list);
            } else {
                m_project->GetSummaries(&list);
            }
            XPtr<XObj> first;
            // The conditional operator binds more loosely than &&, so the whole chain is its
            // condition: a missing list, an empty one or a null entry all give -1.
            return list && list->Next(first) && first ? first->AsDataObject()->GetId() : -1;
        };
        CDoingScope edit(m_project.Get());
        const int32_t eleven = 11;
        // Chooses 11 explicitly, so the test does not depend on which object the chart would have
        // picked by itself.
        chart->SetProperty(c.propertyId, &eleven, 0);
        ASSERT_EQ(held(), 11);
        m_project->DeleteObject(unused);
        EXPECT_EQ(held(), 11) << c.type;
        m_project->DeleteObject(used);
        EXPECT_NE(held(), 11) << c.type;
        // The expected id is read from the project after both deletions, not fixed here. If
        // nothing is left, both sides must be -1.
        EXPECT_EQ(held(), firstListed()) << c.type;
    }
}

TEST_F(ChartReactionTest, ACriteriaOfTheGroupsIdTakesTheGroupAway)
{
    CChart* chart = MakeChart();
    // The group and one of the criteria share the id 3 on purpose; criteria 4 is the control whose
    // deletion must leave the group alone.
    Create(*m_project, kTypeRefGroup, 3);
    CDataUnknown* other = Create(*m_project, kTypeCriteria, 4);
    CDataUnknown* criteria = Create(*m_project, kTypeCriteria, 3);
    ASSERT_NE(criteria, nullptr);
    CDoingScope edit(m_project.Get());
    const int32_t three = 3;
    chart->SetProperty(kChartPropRefGroup, &three, 0);
    XPtr<XChExpGroup> group;
    chart->OnObjectDeleted(other);
    EXPECT_EQ(chart->GetRefGroup(group), 3);
    chart->OnObjectDeleted(criteria);
    EXPECT_NE(chart->GetRefGroup(group), 3);
}

TEST_F(ChartReactionTest, MarksReportWhatChangedAndFollowTheTwinWithoutRecording)
{
    struct SCase {
        uint32_t before;
        uint32_t after;
        uint32_t reported;
    };
    // The report depends on the bits that differ. A change of 0x10 in either direction gives
    // 0x80000 | 0x20, as in 0x30 to 0x20; a change of 0x40 alone, as in 0x20 to 0x60, gives 0x100;
    // equal marks give 0.
    const SCase cases[] = {
        {0x20, 0x20, 0},
        {0x00, 0x10, 0x80000 | 0x20},
        {0x30, 0x20, 0x80000 | 0x20},
        // Both 0x20 and 0x40 change: only the 0x20 pair is reported.
        {0x00, 0x60, 0x100000 | 0x20},
        {0x20, 0x60, 0x100},
    };
    CChart* chart = MakeChart();
    for (const SCase& c : cases) {
        XPtr<CTwinnedBox> box(new CTwinnedBox(8));
        XPtr<CTwinnedBox> twin(new CTwinnedBox(9));
        box->m_twin = twin.Get();
        // Bit 0x1 is set on the box only and is no mark. It must survive the call and must not
        // spread to the twin: a box at 0x31 set to 0x20 ends at 0x21, its twin at 0x20.
        box->m_state = c.before | 0x1;
        twin->m_state = c.before;
        Watch(chart);
        chart->SetPositionMarks(box.Get(), c.after);
        EXPECT_EQ(Reported(chart), c.reported) << c.before << " " << c.after;
        EXPECT_EQ(box->m_state, c.after | 0x1);
        EXPECT_EQ(twin->m_state, c.after);
        // The cached layout is dropped once when something was reported, and kept when the marks
        // were already right.
        EXPECT_EQ(box->m_resets, c.reported ? 1 : 0);
        EXPECT_TRUE(m_changes.m_log.empty());
    }
}

TEST_F(ChartReactionTest, TheMarkPassesClearOrHighlightTheBoxes)
{
    XPtr<CFakePosition> root(new CFakePosition(1, 0, 5));
    CFakePosition* marked = root->Add(2, 0x60);
    CFakePosition* excluded = root->Add(3, 0x10);
    // The main sub-chart made inside MakeChart picks up this tree. The pointer is emptied right
    // afterwards so that no later sub-chart gets the same root.
    CFakeSubChart::s_nextRoot = root.Get();
    CChart* chart = MakeChart();
    CFakeSubChart::s_nextRoot = nullptr;
    // Starts from a split state other than 0, so that the 0 expected below shows a real change.
    chart->SetSplitState(2);

    // No group: every box loses its marks and the chart is not split.
    EXPECT_TRUE(chart->RefreshRefGroupMarks());
    EXPECT_EQ(marked->m_state, 0u);
    EXPECT_EQ(excluded->m_state, 0u);
    EXPECT_EQ(chart->SplitState(), 0);
    EXPECT_EQ(chart->ShownSubChartRoot(), chart->MainSubChartRoot());

    // With a group that does not ask for its second form, the second-form mark goes.
    Create(*m_project, kTypeRefGroup, 3);
    CDoingScope edit(m_project.Get());
    const int32_t three = 3;
    chart->SetProperty(kChartPropRefGroup, &three, 0);
    // The pass above cleared both boxes, so the marks are set again. One box has 0x20 and 0x40,
    // the other 0x40 alone, which shows that 0x20 decides whether a box is touched.
    marked->m_state = 0x60;
    excluded->m_state = 0x40;
    EXPECT_TRUE(chart->ApplyRefGroupHighlight(true));
    EXPECT_EQ(marked->m_state, 0x20u);
    EXPECT_EQ(excluded->m_state, 0x40u) << "only boxes with mark 0x20 are touched";

    // The group's pass brackets the evaluation: the split state ends at 1 (flat form).
    XPtr<XChPosition> top;
    EXPECT_TRUE(chart->BeginRefGroupPass(top));
    EXPECT_EQ(top.Get(), static_cast<XChPosition*>(root.Get()));
    // Seeing 0 between the two calls proves that the 1 below is set by EndRefGroupPass and is not
    // left over from earlier.
    EXPECT_EQ(chart->SplitState(), 0);
    chart->EndRefGroupPass();
    EXPECT_EQ(chart->SplitState(), 1);
}

TEST_F(ChartReactionTest, SubChartListsReportNewMovedAndDroppedEntries)
{
    XPtr<CFakePosition> root(new CFakePosition(1, 0, 5));
    CFakePosition* first = root->Add(2, kPosStateBranchOnSubChart);
    root->Add(3, kPosStateBranchOnSubChart);
    // A branch whose sub-chart is missing (a damaged file) is passed over.
    root->Add(4, kPosStateBranchOnSubChart);
    CFakeSubChart::s_nextRoot = root.Get();
    CChart* chart = MakeChart();
    CFakeSubChart::s_nextRoot = nullptr;
    std::vector<XPtr<CDataUnknown>> branches;
    // The ids match those of branch boxes 2 and 3, which is how a branch finds its sub-chart. Box
    // 4 gets none.
    for (int32_t id : {2, 3}) {
        XPtr<CDataUnknown> subChart;
        m_project->CreateFromRegistry(chart, kTypeSubChart, id, subChart);
        ASSERT_TRUE(subChart->Attach());
        branches.push_back(subChart);
    }
    CUpdateInfo& updates = m_project->GetUpdateInfo();
    // Empties the lists first, so the rebuild has new entries to report whatever the set-up above
    // put in them.
    chart->ClearSubChartLists();
    Watch(chart);
    chart->RebuildSubChartLists();
    // The main sub-chart carries the chart's own id, so this value both heads the lists and finds
    // that sub-chart further down.
    const int32_t main = chart->GetId();
    EXPECT_EQ(IdsOf(chart->SubChartList()), (std::vector<int32_t>{main, 2, 3}));
    EXPECT_EQ(IdsOf(chart->ShownSubChartList()), (std::vector<int32_t>{main, 2, 3}));
    EXPECT_EQ(Reported(chart), 2048u);

    // Unchanged: nothing to report.
    Watch(chart);
    chart->RebuildSubChartLists();
    EXPECT_EQ(Reported(chart), 0u);

    // The first branch is excluded: it is dropped, and the next one moves up.
    first->m_state |= kPosStateRefGroupExcluded;
    // Wipes flags left by the earlier rebuilds, so those read below come from the next one alone.
    for (const XPtr<CDataUnknown>& branch : branches) {
        updates.SetFlags(branch.Get(), 0);
    }
    Watch(chart);
    chart->RebuildSubChartLists();
    EXPECT_EQ(IdsOf(chart->ShownSubChartList()), (std::vector<int32_t>{main, 3}));
    EXPECT_EQ(Reported(chart), 2048u | 1024u);
    // Leaving the shown list marks the sub-chart as deleted for the update, although the object
    // itself still exists and is held in branches.
    EXPECT_NE(updates.GetFlags(branches[0].Get()) & kUpdateDeleted, 0u);
    // Sub-chart 3 moves from index 2 to index 1, and flag 16 is what marks that move.
    EXPECT_EQ(updates.GetFlags(branches[1].Get()) & 16u, 16u);

    // Without a main sub-chart both lists empty silently.
    XPtr<CDataUnknown> mainSubChart;
    ASSERT_TRUE(chart->FindObject(kTypeSubChart, main, mainSubChart));
    // Detaching takes the main sub-chart away from the chart, which the rebuild then has to cope
    // with.
    mainSubChart->Detach();
    Watch(chart);
    chart->RebuildSubChartLists();
    EXPECT_TRUE(chart->SubChartList().empty());
    EXPECT_TRUE(chart->ShownSubChartList().empty());
    // Rules out only the two list bits; other flags may be reported.
    EXPECT_EQ(Reported(chart) & (2048u | 1024u), 0u);
}

class ChartNoticeTest : public ChartTest {
protected:
    ChartNoticeTest() { HeardLog().clear(); }
    ~ChartNoticeTest() override { HeardLog().clear(); }

private:
    // Puts listening parts in place of the chart's sub-charts, box designs and clamping object.
    // The bindings must exist before MakeChart, as parts made earlier would not log.
    CCreatorBindings m_parts{
        {kTypeSubChart, &MakeFake<CListeningPart<XChSubChart>, kTypeSubChart>},
        {kTypeBoxDesign, &MakeFake<CListeningPart<XChBoxDesign>, kTypeBoxDesign>},
        {kTypeClamping, &MakeFake<CListeningPart<XChClamping>, kTypeClamping>},
    };
};

// Who hears a notice, as "<first design> <clamping> <sub-charts>" counts.
struct SHeard {
    int designs = 0;
    int clamping = 0;
    int subCharts = 0;
};

// Counts the log lines that end in the given notice, by kind of listener. Callers pass the notice
// with its leading space, so it matches a whole word.
SHeard Count(const std::string& notice)
{
    SHeard heard;
    for (const std::string& line : HeardLog()) {
        // The length test must come first: the sizes are unsigned, so subtracting a longer notice
        // would wrap round and compare would throw.
        if (line.size() < notice.size() ||
            line.compare(line.size() - notice.size(), notice.size(), notice) != 0) {
            continue;
        }
        // Parsing stops at the first space, so only the type code at the start of the line is
        // read, not the id after it.
        const int32_t type = std::stoi(line);
        heard.designs += type == kTypeBoxDesign;
        heard.clamping += type == kTypeClamping;
        heard.subCharts += type == kTypeSubChart;
    }
    return heard;
}

TEST_F(ChartNoticeTest, NoticesReachTheDependantsTheirKindConcerns)
{
    CChart* chart = MakeChart();
    ASSERT_NE(chart->SpareSubChart(0), nullptr);
    ASSERT_NE(chart->SpareSubChart(1), nullptr);
    ASSERT_NE(chart->ClampingObject(), nullptr);
    {
        // Asking for the design of level 0 makes sure there is a design to hear notices. The block
        // ends the set-up scope and releases the pointer before the designs are counted.
        CSetUpScope setUp(*m_project);
        XPtr<XChBoxDesign> design;
        chart->GetLevelDesign(0, design);
    }
    const int designs = static_cast<int>(chart->LevelDesigns().size());
    ASSERT_GT(designs, 0);
    // The main sub-chart and the two spares.
    const int subCharts = 3;
    CTypedFieldDef* field = AddFieldDef(5, 0x0101);
    CDataUnknown* criteria = Create(*m_project, kTypeCriteria, 8);
    CDataUnknown* refGroup = Create(*m_project, kTypeRefGroup, 9);
    // Making the chart, the field, the criteria and the group may itself have caused notices.
    // Clearing here leaves only those from the calls below.
    HeardLog().clear();

    chart->OnFieldWordChanging(field, 0);
    chart->OnFieldWordChanged(field, 0);
    chart->OnFieldTypeChanging(field, 3);
    chart->OnFieldTypeChanged(field, 1);
    chart->OnFieldFlagChanging(field);
    chart->OnFieldFlagChanged(field);
    chart->OnObjectCreated(field);
    chart->OnObjectCreated(criteria);
    chart->OnObjectDeleted(refGroup);
    struct SCase {
        const char* notice;
        int designs;
        int clamping;
        int subCharts;
    };
    // Word changes concern designs and sub-charts, and the clamping object only once the change is
    // done. Type changes reach the sub-charts alone, while flag changes reach designs and
    // sub-charts.
    const SCase cases[] = {
        {" word-", designs, 0, subCharts}, {" word+", designs, 1, subCharts},
        {" type-", 0, 0, subCharts},       {" type+", 0, 0, subCharts},
        {" flag-", designs, 0, subCharts}, {" flag+", designs, 0, subCharts},
    };
    for (const SCase& c : cases) {
        const SHeard heard = Count(c.notice);
        EXPECT_EQ(heard.designs, c.designs) << c.notice;
        EXPECT_EQ(heard.clamping, c.clamping) << c.notice;
        EXPECT_EQ(heard.subCharts, c.subCharts) << c.notice;
    }
    // A new field reaches every dependant, a new criteria only the restriction set, and a
    // deleted group none.
    const SHeard created = Count(" created");
    EXPECT_EQ(created.designs, designs);
    // One notice comes from the new field and one from the new criteria. Designs and sub-charts
    // hear only the field, so their counts are not doubled.
    EXPECT_EQ(created.clamping, 2);
    EXPECT_EQ(created.subCharts, subCharts);
    // Counts cannot be negative, so a sum of zero means that neither the designs nor the
    // sub-charts heard of the deletion.
    EXPECT_EQ(Count(" deleted").designs + Count(" deleted").subCharts, 0);
}

}  // namespace
}  // namespace qvtest
