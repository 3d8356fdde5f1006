/*
 * Runs CHierarchy, CRecord and CPerson inside a project, while the charts and boxes are fakes
 * whose structure a test sets by hand. Box ties a new record to a fake position, and the record
 * then answers questions about structure from that position's children, members and ancestor. The
 * project's objects are reached through plain pointers, whereas the fixture itself holds the fake
 * positions. Later tests turn to activation, undo and redo, staging-area items and formatted
 * person names; there an edit is closed with EndDoing before UndoRedoCommand steps over it.
 */
#include <gtest/gtest.h>

#include "entities/CFieldVal.h"
#include "entities/CScenario.h"
#include "entities/EntityFixture.h"
#include "model/CHierarchy.h"
#include "model/CPerson.h"
#include "model/CRecord.h"
#include "model/XChPosition.h"
#include "model/XChStagingAreaItem.h"
#include "model/XChart.h"

namespace qvtest {
namespace {

// A box of a chart with the structure a test gives it.
class CFakePosition final : public CObj, public XChPosition {
public:
    // The record, parent, ancestor, children and members are plain pointers that this class does
    // not own. Whoever builds the structure must keep them alive; the fixture does so for
    // positions through m_positions.
    CFakePosition(int32_t kind, CDataUnknown* record) : m_kind(kind), m_record(record) {}

    int32_t GetKind() override { return m_kind; }
    CDataUnknown* GetRecordObject() override { return m_record; }
    CDataUnknown* GetChartObject() override { return nullptr; }
    CDataUnknown* GetSubChartObject() override { return nullptr; }
    void ResetCachedLayout() override { ++m_resets; }
    XChPosition* GetParentPosition() override { return m_parent; }
    // Two counts come back at once: the children as the result and the group members through the
    // reference. The lists are independent, so a test that wants a grouping's children to be its
    // members has to fill both.
    int32_t GetChildCount(int32_t& memberCount) override
    {
        memberCount = static_cast<int32_t>(m_members.size());
        return static_cast<int32_t>(m_children.size());
    }
    XChPosition* GetChildKind(int32_t index, int32_t& kind) override
    {
        // An index out of range answers null and leaves kind as the caller had it.
        if (index < 0 || index >= static_cast<int32_t>(m_children.size())) {
            return nullptr;
        }
        kind = m_children[static_cast<size_t>(index)]->GetKind();
        return m_children[static_cast<size_t>(index)];
    }
    XChPosition* GetGroupMember(int32_t index) override
    {
        return index >= 0 && index < static_cast<int32_t>(m_members.size())
                   ? m_members[static_cast<size_t>(index)]
                   : nullptr;
    }
    XChPosition* GetBackboneAncestor(int32_t& kind) override
    {
        // Without an ancestor the kind is -1 and the result null, which is where a walk upwards
        // ends.
        kind = m_ancestor ? m_ancestor->GetKind() : -1;
        return m_ancestor;
    }
    XChPosition* GetTwinInChart(CDataUnknown*) override { return nullptr; }
    XChPosition* GetDisplayedForm() override { return this; }

    int32_t m_kind;
    CDataUnknown* m_record;
    XChPosition* m_parent = nullptr;
    XChPosition* m_ancestor = nullptr;
    std::vector<CFakePosition*> m_children;
    std::vector<CFakePosition*> m_members;
    int m_resets = 0;
};

class CFakeChart final : public CFakeEntity<XChart> {
public:
    // Only the owner given here ties the chart to a hierarchy; the root stays null until a test
    // sets it.
    CFakeChart(CDataUnknown* owner, int32_t id) : CFakeEntity(owner, id, kTypeChart) {}
    XChPosition* GetRootPosition() override { return m_root; }
    int32_t GetStorageNumber() override { return GetId(); }
    XChPosition* m_root = nullptr;
};

class HierarchyTest : public EntityTest {
protected:
    // Each test starts with one scenario holding one hierarchy. The XPtr that received it goes at
    // the end of the constructor, so m_hierarchy is a plain pointer that relies on the project's
    // side to keep the object alive.
    HierarchyTest()
    {
        m_scenario = AddScenario();
        XPtr<XChHierarchy> made;
        m_scenario->CreateHierarchy(made);
        m_hierarchy = dynamic_cast<CHierarchy*>(made.Get());
    }

    CRecord* AddRecord(int32_t id)
    {
        return dynamic_cast<CRecord*>(
            m_project->CreateObject(m_hierarchy, kTypeRecord, id, nullptr));
    }
    // A position of the kind bound to a new record.
    CFakePosition* Box(int32_t kind, int32_t recordId)
    {
        CRecord* record = AddRecord(recordId);
        // The XPtr in the vector holds the position. When the vector grows, the pointers move but
        // the positions stay where they are, so the address returned from an earlier call remains
        // good.
        m_positions.emplace_back(new CFakePosition(kind, record));
        record->BindPosition(m_positions.back().Get());
        return m_positions.back().Get();
    }
    static std::vector<int32_t> Downs(XChBackBone& node)
    {
        XPtr<XIterator> downs;
        node.GetDowns(downs);
        return Ids(downs);
    }

    CScenario* m_scenario = nullptr;
    CHierarchy* m_hierarchy = nullptr;
    // Members of this class are destroyed before those of its base, so the fixture drops its holds
    // on the positions before the base fixture is torn down.
    std::vector<XPtr<CFakePosition>> m_positions;
};

TEST_F(HierarchyTest, TopRecordsFollowTheFirstChartsRootPosition)
{
    ASSERT_NE(m_hierarchy, nullptr);
    EXPECT_EQ(Downs(*m_hierarchy), std::vector<int32_t>{});  // no chart, no downs

    CFakePosition* root = Box(3, 600);
    // Members and children are filled separately: 601 is a member of the root, while 605, the
    // grouping 602 and the assistant 606 are its children.
    root->m_members = {Box(3, 601)};
    CFakePosition* grouping = Box(kPositionKindGrouping, 602);
    grouping->m_children = {Box(3, 603), Box(3, 604)};
    grouping->m_members = grouping->m_children;  // a grouping's children are its members
    root->m_children = {Box(3, 605), grouping, Box(kPositionKindAssistant, 606)};
    XPtr<CFakeChart> chart(new CFakeChart(m_hierarchy, 700));
    chart->m_root = root;
    m_project->AddObject(chart.Get());

    // The root's member 601 comes first, then the child 605, then the members of the grouping in
    // place of 602 itself. The assistant 606 is left out. The hierarchy lists the grouping's
    // members from last to first: 604, 603.
    EXPECT_EQ(Downs(*m_hierarchy), (std::vector<int32_t>{601, 605, 604, 603}));
    CRecord* top = dynamic_cast<CRecord*>(root->m_record);
    // Asked of the root's own record, the same boxes come out with the grouping's members in
    // forward order, 603 then 604. The two orders differ on purpose in these expectations, so
    // neither can be copied from the other.
    EXPECT_EQ(Downs(*top), (std::vector<int32_t>{601, 605, 603, 604}));
}

TEST_F(HierarchyTest, GroupWhoseFirstMemberIsAGroupRecordGivesThatRecordOnly)
{
    CFakePosition* root = Box(3, 600);
    CFakePosition* grouping = Box(kPositionKindGrouping, 601);
    // The first member's kind decides: as 602 is a group record it stands for the whole grouping,
    // and 603 is not listed although it is a member too.
    grouping->m_members = {Box(kPositionKindGroupRecord, 602), Box(3, 603)};
    root->m_children = {grouping};
    EXPECT_EQ(Downs(*dynamic_cast<CRecord*>(root->m_record)), (std::vector<int32_t>{602}));
}

TEST_F(HierarchyTest, LevelCountsRecordsUpToTheHierarchyAndEndsOnLoops)
{
    CFakePosition* a = Box(3, 600);
    CFakePosition* b = Box(3, 601);
    b->m_ancestor = a;
    auto* recordB = dynamic_cast<CRecord*>(b->m_record);
    // The record of b counts as one and its ancestor a as another, which gives 2.
    EXPECT_EQ(recordB->GetLevel(), 2);
    a->m_ancestor = b;  // a damaged tree
    // Both boxes now name each other as ancestor, so an unbounded walk would not return. The bound
    // of 3 leaves open at which step the loop is noticed.
    EXPECT_LE(recordB->GetLevel(), 3);
}

TEST_F(HierarchyTest, RecordWritesItsPropertiesOnlyForNewerFormats)
{
    CRecord* record = AddRecord(600);
    QString name;
    record->GetDisplayName(name);
    // No person is linked yet, so the record answers with its placeholder text instead of an empty
    // name.
    EXPECT_EQ(name, QStringLiteral("--invalid name--"));
    CPropertyWriter old;
    old.m_version = 0x000800F1;
    record->WriteProperties(old);
    EXPECT_TRUE(old.m_ids.empty());
    CPropertyWriter current;
    record->WriteProperties(current);
    // An unset person is not written at all; only the flags appear. Once a person is linked below,
    // its id is written ahead of the flags.
    EXPECT_EQ(current.m_ids, (std::vector<int32_t>{kRecordFlags}));

    CPerson* person = AddPerson(*m_scenario);
    const int32_t id = person->GetId();
    record->SetProperty(kRecordPerson, &id, 0);
    CPropertyWriter linked;
    record->WriteProperties(linked);
    EXPECT_EQ(linked.m_ids, (std::vector<int32_t>{kRecordPerson, kRecordFlags}));
    EXPECT_EQ(linked.m_values[0], id);
}

TEST_F(HierarchyTest, SetNameTakesPersonsOrNothing)
{
    CRecord* record = AddRecord(600);
    CPerson* person = AddPerson(*m_scenario);
    // The cast picks the XChPerson interface, the form in which the variant carries a person to
    // SetName.
    record->SetName(XVariant::InitObject(static_cast<XChPerson*>(person)));
    EXPECT_EQ(record->Person(), person);
    {
        // The error stays with the edit that is open; closing it rolls the edit back.
        CDoingScope edit(m_project.Get());
        record->SetName(XVariant::InitInt(5));
        // The error is read while the edit is still open. After it closes, the person must be the
        // one from before the rejected value.
        EXPECT_EQ(m_project->GetLastError(), kErrValueRejected);
    }
    EXPECT_EQ(record->Person(), person);
    // An empty variant is accepted and clears the link, unlike the number 5.
    record->SetName(XVariant());
    EXPECT_EQ(record->Person(), nullptr);
}

TEST_F(HierarchyTest, PersonMemoryFollowsTheLastRecordOfAnId)
{
    CRecord* record = AddRecord(600);
    CPerson* person = AddPerson(*m_scenario);
    const int32_t id = person->GetId();
    record->SetProperty(kRecordPerson, &id, 0);
    EXPECT_EQ(m_hierarchy->RememberedPerson(600), id);
    // A second registration of the same record keeps the memory until the last one goes.
    person->AddRecord(record);
    // AddRecord was called although the property had already tied the record to the person. This
    // single removal still leaves Records empty and the remembered person at -1.
    person->RemoveRecord(record);
    EXPECT_EQ(m_hierarchy->RememberedPerson(600), -1);
    EXPECT_TRUE(person->Records().empty());
}

TEST_F(HierarchyTest, LookupsAndStructureCodes)
{
    ASSERT_NE(m_hierarchy->Clamping(), nullptr);
    XPtr<CDataUnknown> out;
    // The id plays no part for this type: 12345 belongs to nothing made here, yet the hierarchy's
    // own clamping object is found.
    EXPECT_TRUE(m_hierarchy->FindObject(kTypeClamping, 12345, out));
    EXPECT_EQ(out.Get(), m_hierarchy->Clamping());
    EXPECT_FALSE(m_hierarchy->FindObject(kTypeIndex, 1, out));
    // out still held the clamping object from the lookup before, so this shows that a failed
    // lookup clears the result.
    EXPECT_TRUE(out.IsNull());
    XPtr<XIterator> positions;
    EXPECT_FALSE(m_hierarchy->GetRecordPositions(600, positions));
    EXPECT_EQ(m_hierarchy->SetProperty(kStructureAfter, nullptr, kTypeIndex), 0);
    // The upper 32 bits of the storage key carry a type code, here the project's and not the
    // hierarchy's own.
    EXPECT_EQ(m_hierarchy->GetStorageKey() >> 32, kTypeProject);
    EXPECT_EQ(m_hierarchy->ResolveAuxBox(nullptr), m_hierarchy);
    CFakePosition* box = Box(3, 600);
    CFakePosition loose(3, nullptr);
    auto* record = dynamic_cast<CRecord*>(box->m_record);
    EXPECT_EQ(record->ResolveAuxBox(box), record);
    // A box bound to the record resolves to that record. The loose box was never bound to it, so
    // the answer falls back to the hierarchy, as it does for null above.
    EXPECT_EQ(record->ResolveAuxBox(&loose), m_hierarchy);
}

TEST_F(HierarchyTest, LastPositionGoingRemovesTheRecord)
{
    CFakePosition* box = Box(3, 600);
    auto* record = dynamic_cast<CRecord*>(box->m_record);
    // Unbinding the last position removes the record from the hierarchy; without this hold the
    // object could be gone before IsDetached is asked.
    XPtr<CDataUnknown> hold(record);
    record->UnbindPosition(box);
    XPtr<XChRecord> found;
    EXPECT_FALSE(m_hierarchy->FindRecord(600, found));
    EXPECT_TRUE(record->IsDetached());
}

TEST_F(HierarchyTest, ManyChildrenLoadWithoutDuplicates)
{
    for (int32_t id = 1000; id < 1200; ++id) {
        AddRecord(id);
    }
    AddRecord(1100);  // a second record under a taken id replaces the first
    // The loop makes ids 1000 to 1199, which is 200 records. The second 1100 takes the place of
    // the first, so the count stays at 200 instead of 201.
    EXPECT_EQ(m_hierarchy->Records().size(), 200u);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

TEST_F(HierarchyTest, RedoingAHierarchyMakesNoSecondRestrictionSet)
{
    m_project->BeginDoing(0, 0, true);
    XPtr<XChHierarchy> made;
    const int32_t id = m_scenario->CreateHierarchy(made);
    m_project->EndDoing(kResultOk, false);
    // The test lets go of its own pointer before counting, so that it does not keep the first
    // hierarchy alive across the undo.
    made.ResetObjectPtr();
    const int live = LiveFakes();
    m_project->UndoRedoCommand(-1);
    XPtr<XChHierarchy> found;
    EXPECT_FALSE(m_scenario->FindHierarchy(id, found));
    m_project->UndoRedoCommand(1);
    ASSERT_TRUE(m_scenario->FindHierarchy(id, found));
    auto* hierarchy = dynamic_cast<CHierarchy*>(found.Get());
    ASSERT_NE(hierarchy, nullptr);
    EXPECT_NE(hierarchy->Clamping(), nullptr);
    // The count was taken while the hierarchy existed, so after undo and redo it must be the same.
    // A restriction set made once by the redo and again by the hierarchy would leave it higher.
    EXPECT_EQ(LiveFakes(), live);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// Sets three fields and leaves the rest of the context at its defaults; callers tell contexts
// apart by number and text.
CProject::SActivationContext Context(int32_t number, const QString& text)
{
    CProject::SActivationContext context;
    context.number32 = number;
    context.text1 = text;
    context.value2 = 1.5;
    return context;
}

TEST_F(HierarchyTest, ActivationMakesOneHierarchyCurrentWithItsContext)
{
    XPtr<XChHierarchy> made;
    m_scenario->CreateHierarchy(made);
    auto* other = dynamic_cast<CHierarchy*>(made.Get());
    CProject::SActivationContext out;
    EXPECT_FALSE(m_hierarchy->IsActive());
    EXPECT_FALSE(m_hierarchy->GetActiveContext(&out));

    const CProject::SActivationContext first = Context(4, QStringLiteral("view"));
    EXPECT_TRUE(m_hierarchy->Activate(&first));
    EXPECT_TRUE(m_hierarchy->IsActive());
    ASSERT_TRUE(m_hierarchy->GetActiveContext(&out));
    EXPECT_EQ(out.number32, 4);
    EXPECT_EQ(out.text1, QStringLiteral("view"));
    // A null target is refused even though this hierarchy is active, so the result does not serve
    // as a test for being active.
    EXPECT_FALSE(m_hierarchy->GetActiveContext(nullptr));
    // Activating the current hierarchy again keeps its context.
    const CProject::SActivationContext second = Context(9, QString());
    EXPECT_TRUE(m_hierarchy->Activate(&second));
    m_hierarchy->GetActiveContext(&out);
    // The second Activate reported success, yet number 4 from the first context is still there and
    // not 9.
    EXPECT_EQ(out.number32, 4);

    // Making the other hierarchy current ends the first one's turn. A null context resets the
    // stored one, so the number is 0 and the text empty instead of 4 and "view".
    EXPECT_TRUE(other->Activate(nullptr));
    EXPECT_FALSE(m_hierarchy->IsActive());
    ASSERT_TRUE(other->GetActiveContext(&out));
    EXPECT_EQ(out.number32, 0);
    EXPECT_TRUE(out.text1.isEmpty());
}

TEST_F(HierarchyTest, DetachingTheCurrentHierarchyIsUndoneWithItsContext)
{
    const CProject::SActivationContext context = Context(7, QStringLiteral("saved"));
    m_hierarchy->Activate(&context);
    // The id is read before the removal because the hierarchy is looked up by it after the undo,
    // without relying on the old pointer.
    const int32_t id = m_hierarchy->GetId();
    m_project->BeginDoing(0, 0, true);
    m_project->RemoveObject(m_hierarchy);
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(m_project->GetCurrentHierarchy(), nullptr);
    // Removing the current hierarchy clears the context along with it: the number falls from 7 to
    // 0.
    EXPECT_EQ(m_project->GetActivationContext().number32, 0);

    m_project->UndoRedoCommand(-1);
    XPtr<XChHierarchy> found;
    ASSERT_TRUE(m_scenario->FindHierarchy(id, found));
    auto* restored = dynamic_cast<CHierarchy*>(found.Get());
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->IsActive());
    CProject::SActivationContext out;
    ASSERT_TRUE(restored->GetActiveContext(&out));
    EXPECT_EQ(out.number32, 7);
    EXPECT_EQ(out.text1, QStringLiteral("saved"));

    m_project->UndoRedoCommand(1);
    EXPECT_EQ(m_project->GetCurrentHierarchy(), nullptr);
}

TEST_F(HierarchyTest, ClampingItemGoesToTheHolder)
{
    XPtr<CDataUnknown> holder;
    XPtr<CDataUnknown> designList;
    ASSERT_TRUE(m_hierarchy->CreateClampingItem(holder, designList));
    ASSERT_FALSE(holder.IsNull());
    EXPECT_EQ(holder->GetTypeCode(), kTypeClampingItem);
    EXPECT_EQ(holder->GetId(), 0);
    EXPECT_EQ(holder->GetOwner(), m_hierarchy);
    EXPECT_TRUE(designList.IsNull());  // the fake item has no design list
}

// A staging-area item parked beside a hierarchy.
class CParkedItem final : public CObj, public XChStagingAreaItem {
public:
    // Keeps a plain pointer to the hierarchy, which must outlive the item.
    explicit CParkedItem(CDataUnknown* hierarchy) : m_hierarchy(hierarchy) {}
    CDataUnknown* GetItemHierarchy() override { return m_hierarchy; }
    CDataUnknown* m_hierarchy;
};

TEST_F(HierarchyTest, StagingAreaItemsAreFoundByTheChartsHierarchy)
{
    auto* chart = new CFakeChart(m_hierarchy, 900);
    // The chart is not added to the project, so this hold is what keeps it alive for the test.
    XPtr<CDataUnknown> holdChart(chart);
    CPerson* person = AddPerson(*m_scenario);
    XPtr<XChStagingAreaItem> found;
    EXPECT_FALSE(person->FindStagingAreaItem(nullptr, found));
    EXPECT_FALSE(person->FindStagingAreaItem(chart, found));

    XPtr<XChHierarchy> made;
    m_scenario->CreateHierarchy(made);
    XPtr<CParkedItem> elsewhere(new CParkedItem(made->AsDataObject()));
    XPtr<CParkedItem> here(new CParkedItem(m_hierarchy));
    // The item of the other hierarchy goes in first, so an answer that merely took the first item
    // would be wrong; the match has to come from the chart's hierarchy.
    ASSERT_TRUE(person->AddStagingAreaItem(elsewhere.Get()));
    ASSERT_TRUE(person->AddStagingAreaItem(here.Get()));
    ASSERT_TRUE(person->FindStagingAreaItem(chart, found));
    EXPECT_EQ(found.Get(), static_cast<XChStagingAreaItem*>(here.Get()));
    EXPECT_TRUE(person->IsInStagingArea(chart));

    // A chart of another scenario shows nothing of the person.
    CScenario* otherScenario = AddScenario(2);
    XPtr<XChHierarchy> foreign;
    otherScenario->CreateHierarchy(foreign);
    XPtr<CDataUnknown> foreignChart(new CFakeChart(foreign->AsDataObject(), 901));
    EXPECT_FALSE(person->FindStagingAreaItem(foreignChart.Get(), found));
    // found still held the item from the successful lookup, so the failed one must have cleared
    // it.
    EXPECT_TRUE(found.IsNull());
    // The person belongs to the project and outlives these local items, so they are taken out of
    // its list before the test ends.
    person->RemoveStagingAreaItem(here.Get());
    person->RemoveStagingAreaItem(elsewhere.Get());
}

TEST_F(HierarchyTest, PersonsShowTheirNameAsTheNamingFieldFormatsIt)
{
    CSetUpScope setUp(*m_project);
    // The naming field is defined before the person is added, and its id, 40, is the one the value
    // is looked up under below.
    CTypedFieldDef* naming = AddFieldDef(40, 0x0702);
    CPerson* person = AddPerson(*m_scenario);
    QString name;
    person->GetDisplayName(name);
    EXPECT_TRUE(name.isEmpty());
    XPtr<XChFieldVal> value;
    ASSERT_TRUE(person->FindFieldValue(40, value));
    dynamic_cast<CFieldVal&>(*value).SetName(XVariant::InitString(QStringLiteral("ann lee")));
    // The switch is set after the text was stored, so the capitals show that the name is formatted
    // when it is read.
    naming->m_upperTexts = true;
    person->GetDisplayName(name);
    EXPECT_EQ(name, QStringLiteral("ANN LEE"));
}

}  // namespace
}  // namespace qvtest
