/*
 * Runs a scenario and what hangs from it (persons with their field values, person links, records,
 * hierarchies, charts and the chart cache) through a project object, and checks what can be read
 * back. Objects are mostly made through the project or the scenario, then changed by property ids
 * whose values are passed by address, so each value needs the exact type its property expects.
 * Edits sit between BeginDoing and EndDoing or in a scope object; the undo tests depend on where
 * those steps begin and end. The fakes at the top and near the end stand in for charts, drawings
 * and positions, so that calls made on them can be observed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "EntityFixture.h"
#include "entities/CChartCache.h"
#include "entities/CFieldVal.h"
#include "model/CHierarchy.h"
#include "model/CRecord.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "styles/XProperty.h"

namespace qvtest {
namespace {

constexpr uint32_t kGeneralText = 0x0101;

// A chart as the chart cache sees it: a storage number.
class CFakeChart final : public CFakeEntity<XChart> {
public:
    // The id and the storage number are separate arguments. The order test passes the same number
    // for both, so that ids read from a list can be compared directly with the storage numbers
    // sent to the cache.
    CFakeChart(CDataUnknown* owner, int32_t id, int32_t number)
        : CFakeEntity(owner, id, kTypeChart), m_number(number)
    {
    }
    XChPosition* GetRootPosition() override { return nullptr; }
    int32_t GetStorageNumber() override { return m_number; }

private:
    int32_t m_number;
};

class ScenarioTest : public EntityTest {
protected:
    // Sets the link target inside a set-up scope that closes on return. A null target is passed on
    // as a null value.
    void Link(CPerson& from, CPerson* to)
    {
        CSetUpScope setUp(*m_project);
        // The property value loses its static type on the way, so the receiver cannot adjust the
        // pointer. Casting through XChPerson to XObj first hands over the address of the XObj
        // part, which may differ from the address of the CPerson.
        from.SetProperty(kPersonLinkTarget,
                         to ? static_cast<XObj*>(static_cast<XChPerson*>(to)) : nullptr, 0);
    }
    // Gives -1 when the person has no link target, the same answer the chart cache gives for a
    // missing link.
    static int32_t TargetOf(CPerson& person)
    {
        XPtr<XChPerson> target;
        return person.GetLinkTarget(target) ? target->GetId() : -1;
    }
};

// Persons get values only for fields of the person kind: 11, 12 and 13 appear, while 21 and 22,
// defined as the other kind, do not.
TEST_F(ScenarioTest, NewPersonGetsOneValuePerPersonFieldAndTheNextStorageNumber)
{
    CSetUpScope setUp(*m_project);
    for (int32_t id : {11, 12, 13}) {
        AddFieldDef(id, kGeneralText, kFieldDefKindPerson);
    }
    for (int32_t id : {21, 22}) {
        AddFieldDef(id, kGeneralText, kFieldDefKindPersonOther);
    }
    CScenario* scenario = AddScenario();
    ASSERT_NE(scenario, nullptr);
    // Read before the person is made, because making the person uses up this number.
    const int32_t expectedNumber = m_project->GetHighestProjectId() + 1;
    CPerson* person = AddPerson(*scenario);
    ASSERT_NE(person, nullptr);
    XPtr<XIterator> values;
    person->GetFieldValues(values);
    EXPECT_EQ(Ids(values), (std::vector<int32_t>{11, 12, 13}));
    EXPECT_EQ(person->GetStorageNumber(), expectedNumber);
    EXPECT_TRUE(person->IsBlank());

    // A file's own value under the same id replaces the fresh one.
    XPtr<CDataUnknown> fresh;
    // Keeps hold of the first value across the replacement, so that it can still be compared and
    // asked whether it is detached.
    ASSERT_TRUE(person->FindObject(kTypeFieldVal, 12, &fresh));
    CDataUnknown* loaded = m_project->CreateObject(person, kTypeFieldVal, 12, nullptr);
    ASSERT_NE(loaded, nullptr);
    XPtr<CDataUnknown> now;
    ASSERT_TRUE(person->FindObject(kTypeFieldVal, 12, &now));
    EXPECT_EQ(now.Get(), loaded);
    EXPECT_NE(now.Get(), fresh.Get());
    // The value it stands in for has left, so that nothing keeps a link to it.
    EXPECT_TRUE(fresh->IsDetached());
    // Still three: the second value under id 12 took the place of the first and was not added
    // beside it.
    person->GetFieldValues(values);
    EXPECT_EQ(values->GetCount(), 3);
}

TEST_F(ScenarioTest, NewValuesTakeTheDefaultLinkText)
{
    AddFieldDef(11, kGeneralText);
    AddFieldDef(12, kGeneralText);
    // Collects the link texts of values 11 and 12 in that order. The check inside is an EXPECT
    // because a gtest ASSERT returns without a value and cannot be used in a lambda that returns
    // one; a missing value therefore adds an empty text and the loop goes on.
    const auto linkTexts = [](CPerson* person) {
        std::vector<QString> texts;
        for (const int32_t id : {11, 12}) {
            XPtr<CDataUnknown> value;
            EXPECT_TRUE(person->FindObject(kTypeFieldVal, id, &value));
            texts.push_back(value ? static_cast<CFieldVal*>(value.Get())->LinkText() : QString());
        }
        return texts;
    };
    // Every value of a person takes the default, and a person made after the default changed
    // takes the new one.
    CFakeCtgDefaults::s_linkText = QStringLiteral("mailto:");
    CScenario* scenario = AddScenario();
    // The round brackets matter: they build a vector of two equal texts, one for each of the
    // fields 11 and 12.
    EXPECT_EQ(linkTexts(AddPerson(*scenario)),
              (std::vector<QString>(2, QStringLiteral("mailto:"))));
    CFakeCtgDefaults::s_linkText.clear();
    // With the default cleared, a new person has two empty link texts, so the earlier "mailto:" is
    // not carried over from the first person.
    EXPECT_EQ(linkTexts(AddPerson(*scenario)), std::vector<QString>(2));
    CFakeCtgDefaults::s_linkText = QStringLiteral("www.");
    EXPECT_EQ(linkTexts(AddPerson(*scenario)), (std::vector<QString>(2, QStringLiteral("www."))));
}

// The person exists before the fields do, so its value for field 30 must come from the creation of
// the field and not from the making of the person.
TEST_F(ScenarioTest, CreatedAndDeletedPersonFieldsReachThePersons)
{
    CDoingScope edit(m_project.Get());
    CScenario* scenario = AddScenario();
    CPerson* person = AddPerson(*scenario);
    AddFieldDef(30, kGeneralText, kFieldDefKindPerson);
    AddFieldDef(31, kGeneralText, kFieldDefKindPersonOther);
    XPtr<XIterator> values;
    person->GetFieldValues(values);
    // Field 31 is of the other kind, so it adds no value to the person.
    EXPECT_EQ(Ids(values), (std::vector<int32_t>{30}));
    XPtr<CDataUnknown> def;
    ASSERT_TRUE(m_project->FindObject(kTypeFieldDef, 30, &def));
    // Deleting the definition must also take its value out of the person, which brings the count
    // from one to zero.
    m_project->DeleteObject(def.Get());
    person->GetFieldValues(values);
    EXPECT_EQ(values->GetCount(), 0);
}

// The project tells its scenarios of a retyped or relinked field as the field's setters do;
// the scenario passes both on to the values of a person field.
TEST_F(ScenarioTest, RetypedAndRelinkedPersonFieldsReachTheValues)
{
    constexpr uint32_t kNumberField = 0x0904;
    constexpr uint32_t kMoneyField = 0x0A03;
    CTypedFieldDef* number = AddFieldDef(8, kNumberField);
    CTypedFieldDef* text = AddFieldDef(11, kGeneralText);
    CPerson* person = AddPerson(*AddScenario());
    ASSERT_NE(person, nullptr);
    // Returns a plain pointer although the local XPtr ends with the call. This relies on the
    // person keeping its value, which holds here because neither the person nor the fields are
    // deleted.
    auto valueOf = [&](int32_t id) {
        XPtr<CDataUnknown> found;
        EXPECT_TRUE(person->FindObject(kTypeFieldVal, id, &found));
        return static_cast<CFieldVal*>(found.Get());
    };
    CFieldVal* amount = valueOf(8);
    CFieldVal* link = valueOf(11);
    ASSERT_TRUE(amount && link);

    m_project->BeginDoing(0, 0, true);
    const double value = 1.5;
    amount->SetPropertyById(kFieldValNumber, &value, 0);
    link->SetPropertyById(kFieldValText, u"www.example.org", 0);
    // Three steps in a fixed order: the first call gets the coming word while the field still has
    // the old one, then the word is stored, then the second call gets the word that was replaced.
    // Writing m_typeWord directly tells nobody, so the test makes both calls itself.
    m_project->OnFieldWordChanging(number, kMoneyField);
    number->m_typeWord = kMoneyField;
    m_project->OnFieldWordChanged(number, kNumberField);
    EXPECT_EQ(amount->Value().Kind(), kVarAmount);
    // The number is converted and not dropped. An amount counts in ten-thousandths, so 1.5 becomes
    // 1.5 * 10000 = 15000.
    EXPECT_EQ(amount->Value().GetAmount(), 15000);

    // Turning the link option on makes the text the link; turning it off drops the link.
    for (bool on : {true, false}) {
        // The flag change is bracketed like the type change: one call before m_link is written and
        // one after it. The first pass expects the text as link, the second an empty link.
        m_project->OnFieldFlagChanging(text);
        text->m_link = on;
        m_project->OnFieldFlagChanged(text);
        EXPECT_EQ(link->LinkText(), on ? QStringLiteral("www.example.org") : QString()) << on;
    }
    m_project->EndDoing(kResultOk, false);
}

TEST_F(ScenarioTest, LeavingTheChainJoinsItsNeighbours)
{
    CDoingScope edit(m_project.Get());
    CScenario* scenario = AddScenario();
    CPerson* a = AddPerson(*scenario);
    CPerson* b = AddPerson(*scenario);
    CPerson* c = AddPerson(*scenario);
    // Builds the chain a to b to c. Taking b out must leave a pointing at c, with b pointing
    // nowhere.
    Link(*a, b);
    Link(*b, c);
    XPtr<XIterator> sources;
    ASSERT_TRUE(b->GetLinkSources(sources));
    EXPECT_EQ(Ids(sources), (std::vector<int32_t>{a->GetId()}));
    // The property carries no value; setting it is the request to leave. Both neighbours are
    // affected, so a's target is checked as well as b's.
    b->SetProperty(kPersonLeaveLinks, nullptr, 0);
    EXPECT_EQ(TargetOf(*a), c->GetId());
    EXPECT_EQ(TargetOf(*b), -1);
}

// Works on the chart cache directly by person ids, as opposed to setting the target on a person.
TEST_F(ScenarioTest, LinksThatWouldCloseACircleAreBroken)
{
    CScenario* scenario = AddScenario();
    CPerson* a = AddPerson(*scenario);
    CPerson* b = AddPerson(*scenario);
    CChartCache& cache = scenario->ChartCache();
    auto link = [&](int32_t from, int32_t to) {
        // Packs both ids into one 64-bit value, the source in the high half and the target in the
        // low half: from 1 and to 2 give 0x0000000100000002. The cast to unsigned keeps a negative
        // target from spreading its sign bits over the source.
        const int64_t pair = (static_cast<int64_t>(from) << 32) | static_cast<uint32_t>(to);
        cache.SetPropertyById(kChartCacheLink, &pair, 0);
    };
    link(b->GetId(), a->GetId());
    // With b to a in place, a to b would close a circle. The newer link wins and the older one is
    // removed, so b ends without a target.
    link(a->GetId(), b->GetId());
    EXPECT_EQ(cache.GetLinkTarget(a->GetId()), b->GetId());
    EXPECT_EQ(cache.GetLinkTarget(b->GetId()), -1);
    link(a->GetId(), a->GetId());  // equal ids change nothing
    link(a->GetId(), 999);         // nor do unknown persons
    EXPECT_EQ(cache.GetLinkTarget(a->GetId()), b->GetId());
}

// Starts from the chain source to p to q. Once a record shows p, p drops out of the chain and can
// no longer be given a target.
TEST_F(ScenarioTest, ShownPersonsIgnoreLinkTargetsAndRecordsClearThem)
{
    CScenario* scenario = AddScenario();
    CPerson* p = AddPerson(*scenario);
    CPerson* q = AddPerson(*scenario);
    CPerson* source = AddPerson(*scenario);
    Link(*p, q);
    Link(*source, p);
    XPtr<XChHierarchy> hierarchy;
    scenario->CreateHierarchy(hierarchy);
    ASSERT_TRUE(hierarchy);
    auto* record = dynamic_cast<CRecord*>(
        m_project->CreateObject(hierarchy->AsDataObject(), kTypeRecord, 500, nullptr));
    ASSERT_NE(record, nullptr);
    // The recorder is attached only after the links and the record are made, so their changes do
    // not reach the log through it.
    m_project->SetChangeRecorder(&m_changes);
    const int32_t id = p->GetId();
    // Giving the record its person also takes that person out of the link chain: p loses its
    // target, and source, which pointed at p, now points at q.
    record->SetProperty(kRecordPerson, &id, 0);
    EXPECT_EQ(TargetOf(*p), -1);
    EXPECT_EQ(TargetOf(*source), q->GetId());
    EXPECT_FALSE(p->IsAbsentFrom(nullptr));

    // Emptied here so that the two checks below see only what the repeated calls record.
    m_changes.m_log.clear();
    Link(*p, q);  // p is shown: nothing changes, nothing is recorded
    EXPECT_EQ(TargetOf(*p), -1);
    EXPECT_TRUE(m_changes.m_log.empty());
    // The record already has this person, so setting it again is no change and must leave the log
    // empty.
    record->SetProperty(kRecordPerson, &id, 0);
    EXPECT_TRUE(m_changes.m_log.empty());
}

// The charts join the cache as 1, 2, 3, and the order then arrives one storage number at a time.
TEST_F(ScenarioTest, ChartOrderReplaysInTheOrderRead)
{
    CDoingScope edit(m_project.Get());
    CScenario* scenario = AddScenario();
    CChartCache& cache = scenario->ChartCache();
    // Holds the charts for the whole test, since the move further down needs a pointer to the
    // first of them.
    std::vector<XPtr<CDataUnknown>> charts;
    for (int32_t number : {1, 2, 3}) {
        charts.emplace_back(new CFakeChart(scenario, number, number));
        cache.AddChart(charts.back().Get());
    }
    // 42 belongs to no chart. It is passed over, and the listing stays 3, 1, 2 without a gap.
    for (int32_t number : {3, 1, 2, 42}) {
        cache.SetPropertyById(kChartCacheOrder, &number, 0);
    }
    XPtr<XIterator> listed;
    scenario->GetCharts(listed);
    EXPECT_EQ(Ids(listed), (std::vector<int32_t>{3, 1, 2}));

    // The null second member stands for the end of the list. Moving chart 1 there turns 3, 1, 2
    // into 3, 2, 1.
    SChartMoveValue move{charts[0].Get(), nullptr};  // chart 1 to the end
    scenario->SetProperty(kStructureAfter, &move, kTypeChart);
    scenario->GetCharts(listed);
    EXPECT_EQ(Ids(listed), (std::vector<int32_t>{3, 2, 1}));
    scenario->SetProperty(kStructureAfter, &move, kTypeIndex);  // not a chart: nothing
    scenario->GetCharts(listed);
    EXPECT_EQ(Ids(listed), (std::vector<int32_t>{3, 2, 1}));
}

// Uses three records that differ in one respect each: one has a person, one has none, and one
// carries the no-office flag. Only the first two yield an office entry.
TEST_F(ScenarioTest, OldFormatsGetOfficeRecordsBeforeTheHierarchies)
{
    CSetUpScope setUp(*m_project);
    CScenario* scenario = AddScenario();
    CPerson* person = AddPerson(*scenario);
    XPtr<XChHierarchy> hierarchy;
    scenario->CreateHierarchy(hierarchy);
    CDataUnknown* owner = hierarchy->AsDataObject();
    auto* linked =
        dynamic_cast<CRecord*>(m_project->CreateObject(owner, kTypeRecord, 500, nullptr));
    auto* plain = dynamic_cast<CRecord*>(m_project->CreateObject(owner, kTypeRecord, 501, nullptr));
    auto* skipped =
        dynamic_cast<CRecord*>(m_project->CreateObject(owner, kTypeRecord, 502, nullptr));
    ASSERT_TRUE(linked && plain && skipped);
    const int32_t id = person->GetId();
    linked->SetProperty(kRecordPerson, &id, 0);
    // The flags are passed by address as a single byte, so the variable must be a uint8_t and not
    // an int.
    const uint8_t noOffice = kRecordFlagNoOffice;
    skipped->SetProperty(kRecordFlags, &noOffice, 0);

    CPropertyWriter old;
    old.m_version = 0x000800F1;
    scenario->WriteChildren(old);
    // The order matters as well as the content: the person comes first, then the offices, then the
    // hierarchy whose records they were drawn from.
    EXPECT_EQ(old.m_childTypes,
              (std::vector<int32_t>{kTypePerson, kTypeOffice, kTypeOffice, kTypeHierarchy}));
    // One entry per office, in record order: the linked record gives its person's id, the record
    // without a person gives -1, and the flagged record gives nothing.
    EXPECT_EQ(old.m_officePersons, (std::vector<int32_t>{id, -1}));

    CPropertyWriter current;
    scenario->WriteChildren(current);
    EXPECT_EQ(current.m_childTypes.size(), 2u);  // no offices, and an empty chart cache is left out
}

TEST_F(ScenarioTest, OfficeLookupAnswersNotFound)
{
    CScenario* scenario = AddScenario();
    // Starts out non-null on purpose: a failed lookup must clear the result, not leave the earlier
    // object in it.
    XPtr<CDataUnknown> out(scenario);
    EXPECT_FALSE(scenario->FindObject(kTypeOffice, 1, out));
    EXPECT_TRUE(out.IsNull());
    // The cache is found although nothing in this test gave it the id 5, and the result is the
    // scenario's own cache object, not a copy.
    EXPECT_TRUE(scenario->FindObject(kTypeChartCache, 5, out));
    EXPECT_EQ(out.Get(), &scenario->ChartCache());
}

TEST_F(ScenarioTest, DeletingAPersonUnlinksItsRecordsAndValues)
{
    AddFieldDef(11, kGeneralText);
    CScenario* scenario = AddScenario();
    // This reference keeps the person usable after RemoveObject, so that its values can still be
    // counted.
    XPtr<CPerson> person(AddPerson(*scenario));
    XPtr<XChHierarchy> hierarchy;
    scenario->CreateHierarchy(hierarchy);
    auto* first = dynamic_cast<CRecord*>(
        m_project->CreateObject(hierarchy->AsDataObject(), kTypeRecord, 500, nullptr));
    auto* second = dynamic_cast<CRecord*>(
        m_project->CreateObject(hierarchy->AsDataObject(), kTypeRecord, 501, nullptr));
    const int32_t id = person->GetId();
    first->SetProperty(kRecordPerson, &id, 0);
    // Two records share the person, which shows that removal clears the link in each of them and
    // not just in the first.
    second->SetProperty(kRecordPerson, &id, 0);
    m_project->RemoveObject(person.Get());
    EXPECT_EQ(first->Person(), nullptr);
    EXPECT_EQ(second->Person(), nullptr);
    XPtr<XIterator> values;
    person->GetFieldValues(values);
    EXPECT_EQ(values->GetCount(), 0);
    XPtr<XChPerson> found;
    EXPECT_FALSE(scenario->FindPerson(id, found));
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

TEST_F(ScenarioTest, EditsOfValuesAndLinksUndo)
{
    AddFieldDef(11, kGeneralText);
    CScenario* scenario = AddScenario();
    CPerson* person = AddPerson(*scenario);
    XPtr<CDataUnknown> found;
    ASSERT_TRUE(person->FindObject(kTypeFieldVal, 11, &found));
    auto* value = static_cast<CFieldVal*>(found.Get());

    // Each BeginDoing and EndDoing pair forms one undo step. The two texts are set in separate
    // pairs so that they can be undone one at a time.
    m_project->BeginDoing(0, 0, true);
    value->SetPropertyById(kFieldValText, u"first", 0);
    m_project->EndDoing(kResultOk, false);
    m_project->BeginDoing(0, 0, true);
    value->SetPropertyById(kFieldValText, u"second", 0);
    m_project->EndDoing(kResultOk, false);
    // A negative count undoes and a positive one redoes, by that many steps. The text goes from
    // "second" to "first", then to the empty value it had before any edit, and a single call with
    // 2 brings back "second".
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(value->Value().Text(), QStringLiteral("first"));
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(value->Value().Kind(), kVarEmpty);
    m_project->UndoRedoCommand(2);
    EXPECT_EQ(value->Value().Text(), QStringLiteral("second"));
}

// The link has two ends, the record's person and the person's list of records. Undo and redo must
// move both together.
TEST_F(ScenarioTest, LinkingARecordToAPersonUndoes)
{
    CScenario* scenario = AddScenario();
    CPerson* person = AddPerson(*scenario);
    XPtr<XChHierarchy> hierarchy;
    scenario->CreateHierarchy(hierarchy);
    auto* record = dynamic_cast<CRecord*>(
        m_project->CreateObject(hierarchy->AsDataObject(), kTypeRecord, 500, nullptr));
    ASSERT_NE(record, nullptr);
    const int32_t id = person->GetId();
    m_project->BeginDoing(0, 0, true);
    record->SetProperty(kRecordPerson, &id, 0);
    m_project->EndDoing(kResultOk, false);
    ASSERT_EQ(record->Person(), person);
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(record->Person(), nullptr);
    EXPECT_TRUE(person->Records().empty());
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(record->Person(), person);
    // Exactly one entry: redo must not list the record twice.
    EXPECT_EQ(person->Records().size(), 1u);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

TEST_F(ScenarioTest, DeletingAPersonIsOneUndoStep)
{
    // Held in an optional so that the set-up can be ended partway through the test instead of at
    // the end of the block.
    std::optional<CSetUpScope> setUp(std::in_place, *m_project);
    AddFieldDef(11, kGeneralText);
    CScenario* scenario = AddScenario();
    CPerson* person = AddPerson(*scenario);
    const int32_t id = person->GetId();
    XPtr<XChHierarchy> hierarchy;
    scenario->CreateHierarchy(hierarchy);
    auto* record = dynamic_cast<CRecord*>(
        m_project->CreateObject(hierarchy->AsDataObject(), kTypeRecord, 500, nullptr));
    record->SetProperty(kRecordPerson, &id, 0);
    XPtr<CDataUnknown> value;
    ASSERT_TRUE(person->FindObject(kTypeFieldVal, 11, &value));
    value->SetProperty(kFieldValText, u"kept", 0);
    // Ends the set-up before the deletion begins, so that the deletion runs as an ordinary command
    // that can be undone.
    setUp.reset();
    m_project->BeginDoing(0, 0, true);
    m_project->RemoveObject(person);
    m_project->EndDoing(kResultOk, false);
    XPtr<XChPerson> found;
    EXPECT_FALSE(scenario->FindPerson(id, found));
    EXPECT_EQ(record->Person(), nullptr);
    // A single step back must restore everything the removal undid: the person under its old id,
    // the record's link to it, and the field value with its text.
    m_project->UndoRedoCommand(-1);
    ASSERT_TRUE(scenario->FindPerson(id, found));
    // Compares with the object just looked up and not with the earlier person pointer, so the test
    // does not depend on undo bringing back the same object.
    EXPECT_EQ(record->Person(), found->AsDataObject());
    XPtr<XIterator> values;
    found->GetFieldValues(values);
    EXPECT_EQ(Ids(values), (std::vector<int32_t>{11}));
    XPtr<CDataUnknown> back;
    ASSERT_TRUE(found->AsDataObject()->FindObject(kTypeFieldVal, 11, &back));
    EXPECT_EQ(static_cast<CFieldVal*>(back.Get())->Value().Text(), QStringLiteral("kept"));
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// A chart that notes the styles asked of it and applied to it as "kind:mask".
class CStyledChart final : public CFakeEntity<XChart> {
public:
    using CFakeEntity::CFakeEntity;
    // Says yes but leaves the property as it came, so the notes show which property id and mask
    // were asked for, not any style content.
    bool GetStyle(XProperty& property, uint8_t) override
    {
        s_asked.push_back(Note(property));
        return true;
    }
    void SetStyle(XProperty& property) override { s_applied.push_back(Note(property)); }
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    using CDataUnknown::SetStyle;
    // Keeps a reference to each child in the order of arrival; the two lookups below search this
    // list.
    bool AttachChild(CDataUnknown* child) override
    {
        m_children.emplace_back(child);
        return true;
    }
    // Builds a new list on each call. With no child of the type the result is an empty iterator,
    // not null. Reset comes after the last Add so that reading starts at the first entry.
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CDataUnknown>& child : m_children) {
            if (child->GetTypeCode() == typeCode) {
                list->Add(child.Root());
            }
        }
        list->Reset();
        out = XPtr<XIterator>::Cast(list.Root());
    }
    // Matches type and id together, and clears the result on a miss so that no earlier object is
    // left in it.
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override
    {
        for (const XPtr<CDataUnknown>& child : m_children) {
            if (child->GetTypeCode() == typeCode && child->GetId() == id) {
                out = child;
                return true;
            }
        }
        out.ResetObjectPtr();
        return false;
    }
    std::vector<XPtr<CDataUnknown>> m_children;
    // For instance, property id 4 with mask 1023 is noted as "4:1023".
    static std::string Note(const XProperty& property)
    {
        return std::to_string(property.GetPropId()) + ":" + std::to_string(property.GetMask());
    }
    // Shared by all charts of this class, because the new chart is made inside CreateChart and the
    // test has no pointer to it while styles are being applied. A test must therefore clear both
    // lists before it starts.
    static inline std::vector<std::string> s_asked;
    static inline std::vector<std::string> s_applied;
};

// A drawing whose one property is its text.
class CTextDrawing final : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    void WriteProperties(XAction& action) override
    {
        // The length is counted in UTF-16 units, which matches what utf16() points to.
        action.OnProperty(kTextProperty, m_text.utf16(), static_cast<int32_t>(m_text.size()));
    }
    static constexpr int32_t kTextProperty = 3;
    QString m_text;
};

// A box whose chart is the one a test gives.
class CAnchorPosition final : public CFakeEntity<XChPosition> {
public:
    using CFakeEntity::CFakeEntity;
    CDataUnknown* GetChartObject() override { return m_chart; }
    // A plain pointer that holds no reference, so the test must keep the chart alive itself.
    CDataUnknown* m_chart = nullptr;
};

TEST_F(ScenarioTest, ChartsMadeBesideAPositionTakeTheLookOfItsChart)
{
    // Binding returns the function it replaces. Both are kept so that they can be put back once
    // the checks are done.
    const CreateFunction old = BindCreateFunction(kTypeChart, &MakeFake<CStyledChart, kTypeChart>);
    const CreateFunction oldDrawing =
        BindCreateFunction(kTypeDrawing, &MakeFake<CTextDrawing, kTypeDrawing>);
    CStyledChart::s_asked.clear();
    CStyledChart::s_applied.clear();
    CScenario* scenario = AddScenario();
    XPtr<CDataUnknown> anchorChart(new CStyledChart(m_project.Get(), 77, kTypeChart));
    XPtr<CAnchorPosition> anchor(new CAnchorPosition(m_project.Get(), 78, kTypePosition));
    anchor->m_chart = anchorChart.Get();
    auto* drawing = dynamic_cast<CTextDrawing*>(
        m_project->CreateObject(anchorChart.Get(), kTypeDrawing, 15, nullptr));
    ASSERT_NE(drawing, nullptr);
    drawing->m_text = QStringLiteral("note");
    XPtr<XChart> chart;
    // There is no source chart, only a position to sit beside, so the look can come only from the
    // chart that the position reports.
    ASSERT_TRUE(scenario->CreateChart(chart, nullptr, anchor.Get(), QString(), false));
    // One list serves both checks: the styles asked for must be applied with the same ids and
    // masks, and in the same order.
    const std::vector<std::string> looks{"41:13564", "4:1023"};
    EXPECT_EQ(CStyledChart::s_asked, looks);
    EXPECT_EQ(CStyledChart::s_applied, looks);
    // The drawing comes along under its own id.
    auto* made = dynamic_cast<CStyledChart*>(chart.Get());
    ASSERT_NE(made, nullptr);
    XPtr<CDataUnknown> copied;
    ASSERT_TRUE(made->FindObject(kTypeDrawing, 15, &copied));
    // Looks at the properties the copy received, since nothing in CTextDrawing fills m_text from
    // them. The entry joins the property id 3 and the text.
    EXPECT_EQ(dynamic_cast<CTextDrawing&>(*copied).m_properties,
              (std::vector<std::string>{"3 note"}));
    BindCreateFunction(kTypeDrawing, oldDrawing);
    BindCreateFunction(kTypeChart, old);
}

TEST_F(ScenarioTest, NewChartsComeEmptyInANewHierarchy)
{
    const CreateFunction old =
        BindCreateFunction(kTypeChart, &MakeFake<CFakeEntity<XChart>, kTypeChart>);
    CScenario* scenario = AddScenario();
    XPtr<XChHierarchy> existing;
    scenario->CreateHierarchy(existing);
    XPtr<XIterator> before;
    scenario->GetHierarchies(before);
    // Taken as a starting count, so the checks below measure the difference and do not assume how
    // many hierarchies a scenario begins with.
    const int32_t count = before->GetCount();
    XPtr<XChart> chart;
    ASSERT_TRUE(scenario->CreateChart(chart, nullptr, nullptr, QString(), false));
    ASSERT_FALSE(chart.IsNull());
    // The chart hangs from a hierarchy and the hierarchy from the scenario, so the owner is
    // followed two levels up.
    CDataUnknown* owner = chart->AsDataObject()->GetOwner();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->GetTypeCode(), kTypeHierarchy);
    EXPECT_EQ(owner->GetOwner(), scenario);
    XPtr<XIterator> after;
    scenario->GetHierarchies(after);
    EXPECT_EQ(after->GetCount(), count + 1);

    // The whole making is one undo step.
    chart.ResetObjectPtr();
    // The test opens no step of its own, so CreateChart has to provide the one undone here, and
    // undoing it must remove the new hierarchy too.
    m_project->UndoRedoCommand(-1);
    XPtr<XIterator> undone;
    scenario->GetHierarchies(undone);
    EXPECT_EQ(undone->GetCount(), count);

    // A source that is no chart, sub-chart or position makes no chart.
    XPtr<XChart> copy;
    EXPECT_FALSE(scenario->CreateChart(copy, existing->AsDataObject(), nullptr, QString(), false));
    EXPECT_TRUE(copy.IsNull());
    BindCreateFunction(kTypeChart, old);
}

}  // namespace
}  // namespace qvtest
