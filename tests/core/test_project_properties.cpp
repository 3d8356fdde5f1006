/*
 * Exercises a project through numeric property codes, object creation and deletion, notices and
 * its mode switch, and reads the outcome back through values, lists and recorders. Where a test
 * counts changes, it hangs a recorder on the project and takes it off again before it ends, which
 * tells a real change from a repeated one. Presentation runs the other way round: the project is
 * handed an action and calls back with its properties and children, which are then compared with
 * what a format version may contain. The fixture swaps in a profile whose kind depends on its id,
 * as the version test needs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/ProjectActionsFixture.h"
#include "core/StructureValues.h"
#include "entities/XChSubChart.h"
#include "styles/CProfileStyle.h"
#include "undo/CUndoBuf.h"
#include "undo/XAction.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Collects what an object presents, for a chosen version of the format.
class CPresentation final : public XAction {
public:
    // Keeps the pointer, not the number, so the version variable must outlive the presentation.
    // The version test passes null to get the full, current set.
    explicit CPresentation(const int32_t* version) : m_version(version) {}
    void OnProperty(int32_t propertyId, const void*, int32_t) override
    {
        m_properties.push_back(propertyId);
    }
    void OnChild(CDataUnknown* object) override
    {
        m_children.emplace_back(object ? object->GetTypeCode() : 0, object ? object->GetId() : 0);
    }
    const int32_t* GetFormatVersion() override { return m_version; }

    bool Has(int32_t typeCode, int32_t id) const
    {
        return std::find(m_children.begin(), m_children.end(), std::pair{typeCode, id}) !=
               m_children.end();
    }
    bool HasType(int32_t typeCode) const
    {
        return std::any_of(m_children.begin(), m_children.end(),
                           [&](const auto& child) { return child.first == typeCode; });
    }
    // An absent type answers the size of the list, one past the last valid index, so it ranks
    // behind the types that were presented.
    size_t FirstOf(int32_t typeCode) const
    {
        for (size_t i = 0; i < m_children.size(); ++i) {
            if (m_children[i].first == typeCode) {
                return i;
            }
        }
        return m_children.size();
    }

    const int32_t* m_version;
    std::vector<int32_t> m_properties;
    std::vector<std::pair<int32_t, int32_t>> m_children;
};

// A profile that answers its kind.
class CKindProfile final : public CFakeEntity<XChProfile> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* style = dynamic_cast<XPropT<CProfileStyle>*>(&property);
        if (!style) {
            return false;
        }
        // Id 5 gets kind 3, which the version test uses as its composite profile; other ids, such
        // as 4, get kind 1. The mask marks the kind as supplied.
        style->GetRecord().profileKind = static_cast<uint8_t>(GetId() == 5 ? 3 : 1);
        style->SetMask(CProfileStyle::kMaskProfileKind);
        return true;
    }
};

class ProjectPropertiesTest : public CProjectActionsTest {
protected:
    ProjectPropertiesTest()
    {
        // BindCreateFunction hands back the function it replaces. The destructor binds that one
        // again; without this, later tests would go on creating CKindProfile objects.
        m_oldProfile = BindCreateFunction(kTypeProfile, &MakeFake<CKindProfile, kTypeProfile>);
    }
    ~ProjectPropertiesTest() override { BindCreateFunction(kTypeProfile, m_oldProfile); }

    CreateFunction m_oldProfile = nullptr;
};

}  // namespace

TEST_F(ProjectPropertiesTest, CreationDateIsOnlyTakenWhileAFileLoads)
{
    XPtr<CProject> project = MakeProject();
    const double created = 1000.5;
    const double modified = 2000.25;
    // Both dates are written outside a load, and only the second may show. 1000.5 and 2000.25 have
    // exact binary forms, so the EQ checks need no tolerance.
    project->SetProperty(72, &created, 0);
    project->SetProperty(88, &modified, 0);
    double value = 0;
    project->GetValue(CProject::kValueLoad, &value);
    EXPECT_NE(value, created);
    project->GetValue(CProject::kValueSecond, &value);
    EXPECT_EQ(value, modified);

    project->BeginEdit();
    project->SetProperty(72, &created, 0);
    project->EndEdit();
    project->GetValue(CProject::kValueLoad, &value);
    EXPECT_EQ(value, created);

    // One byte per value, 1 for the first and 0 for the second. GetValue then answers whether a
    // value counts as set, so the second gives false although a date was stored for it earlier.
    const uint8_t setFlags[2] = {1, 0};
    project->SetProperty(97, setFlags, 2);
    EXPECT_TRUE(project->GetValue(CProject::kValueFirst, &value));
    EXPECT_FALSE(project->GetValue(CProject::kValueSecond, &value));
}

TEST_F(ProjectPropertiesTest, BlobRecordsOnlyRealChanges)
{
    XPtr<CProject> project = MakeProject();
    CCountingRecorder recorder;
    project->SetChangeRecorder(&recorder);
    // No data over no data: nothing to compare, nothing recorded.
    project->SetProperty(-111, nullptr, -1);
    project->SetProperty(-111, nullptr, 0);
    EXPECT_TRUE(recorder.m_values.empty());

    const char bytes[] = {1, 2, 3};
    project->SetProperty(-111, bytes, 3);
    project->SetProperty(-111, bytes, 3);
    EXPECT_EQ(recorder.m_values, (std::vector<int32_t>{-111}));
    XVariant blob;
    project->GetBlob(blob);
    EXPECT_EQ(blob.Bytes(), QByteArray(bytes, 3));

    project->SetProperty(-111, nullptr, -1);
    EXPECT_EQ(recorder.m_values.size(), 2u);
    project->GetBlob(blob);
    EXPECT_TRUE(blob.Bytes().isEmpty());
    // The recorder is a local declared after the project and is destroyed first. Taking it off
    // here keeps the project from holding a dangling pointer during its own destruction.
    project->SetChangeRecorder(nullptr);
}

TEST_F(ProjectPropertiesTest, LinkedFieldFollowsTheIdAndClearsForAnUnknownOne)
{
    XPtr<CProject> project = MakeProject();
    CActionFieldDef* field = Field(*project, 4);
    ASSERT_NE(field, nullptr);
    CCountingRecorder recorder;
    project->SetChangeRecorder(&recorder);
    project->BeginDoing(0, 0, true);
    const int32_t id = 4;
    project->SetProperty(-86, &id, 0);
    project->SetProperty(-86, &id, 0);
    EXPECT_EQ(recorder.m_references, (std::vector<int32_t>{-86}));
    const int32_t unknown = 99;
    // No field has id 99, so the link goes from field 4 to none, which is a change too and gives
    // the second record.
    project->SetProperty(-86, &unknown, 0);
    EXPECT_EQ(recorder.m_references.size(), 2u);
    EXPECT_TRUE(project->GetUpdateInfo().GetTypeWord(kTypeProject) & 0x200000);
    project->EndDoing(kResultOk, false);
    project->SetChangeRecorder(nullptr);
}

// In an SObjectPair the first object is the one to move and the second is its neighbour. Code -36
// puts it behind the neighbour, or at the front when that is null; code -20 puts it before the
// neighbour, or at the end when that is null.
TEST_F(ProjectPropertiesTest, StructureOperationsMoveFieldDefinitionsAndListMembers)
{
    XPtr<CProject> project = MakeProject();
    CActionFieldDef* a = Field(*project, 1);
    CActionFieldDef* b = Field(*project, 2);
    CActionFieldDef* c = Field(*project, 3);
    ASSERT_TRUE(a && b && c);
    CCountingRecorder recorder;
    project->SetChangeRecorder(&recorder);

    // A field definition moves, and is recorded, even where it already stands.
    SObjectPair stay{b, a};
    project->SetProperty(-36, &stay, kTypeFieldDef);
    EXPECT_EQ(FieldOrder(*project), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(recorder.m_moves.size(), 1u);
    SObjectPair toEnd{a, nullptr};
    project->SetProperty(-20, &toEnd, kTypeFieldDef);
    EXPECT_EQ(FieldOrder(*project), (std::vector<int32_t>{2, 3, 1}));
    SObjectPair toFront{a, nullptr};
    project->SetProperty(-36, &toFront, kTypeFieldDef);
    EXPECT_EQ(FieldOrder(*project), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(recorder.m_moves.size(), 3u);

    // Other lists move only when the place changes.
    CDataUnknown* s1 = Create(*project, kTypeScenario, 1);
    CDataUnknown* s2 = Create(*project, kTypeScenario, 2);
    SObjectPair same{s2, s1};
    // Scenario 2 already follows scenario 1, so the count stays at 3. The -20 call then turns 1, 2
    // into 2, 1 and is the fourth record.
    project->SetProperty(-36, &same, kTypeScenario);
    EXPECT_EQ(recorder.m_moves.size(), 3u);
    SObjectPair before{s2, s1};
    project->SetProperty(-20, &before, kTypeScenario);
    XPtr<XIterator> scenarios;
    project->GetObjects(kTypeScenario, scenarios);
    EXPECT_EQ(Ids(scenarios), (std::vector<int32_t>{2, 1}));
    ASSERT_EQ(recorder.m_moves.size(), 4u);
    EXPECT_EQ(recorder.m_moves.back().code, -20);
    // Behind or before a neighbour that is not listed means at the end.
    XPtr<CDataUnknown> stranger(new CFakeEntity<XNoInterface>(nullptr, 9, kTypeFieldDef));
    // The stranger has the right type but was never added to the project. With either code field 2
    // ends up last, giving 1, 3, 2; the move back behind field 1 restores 1, 2, 3, so both rounds
    // start alike.
    for (int32_t code : {-36, -20}) {
        SObjectPair unlisted{b, stranger.Get()};
        project->SetProperty(code, &unlisted, kTypeFieldDef);
        EXPECT_EQ(FieldOrder(*project), (std::vector<int32_t>{1, 3, 2})) << code;
        SObjectPair back{b, a};
        project->SetProperty(-36, &back, kTypeFieldDef);
    }
    EXPECT_EQ(FieldOrder(*project), (std::vector<int32_t>{1, 2, 3}));
    project->SetChangeRecorder(nullptr);
}

TEST_F(ProjectPropertiesTest, OlderVersionsLeaveNewerContainersOut)
{
    XPtr<CProject> project = MakeProject();
    ASSERT_TRUE(Create(*project, kTypeCriteria, 7));
    ASSERT_TRUE(Create(*project, kTypeProfile, 4));
    ASSERT_TRUE(Create(*project, kTypeProfile, 5));  // composite
    ASSERT_TRUE(Create(*project, kTypeSummary, 1));
    ASSERT_TRUE(Create(*project, kTypeClamping, 1));

    // For this version the newer containers are left out whole, while profiles and indexes are
    // filtered one by one: profile 4 stays and the composite 5 goes, index -1 stays and -2 and -3
    // go.
    const int32_t old = 0x700F1;
    CPresentation older(&old);
    project->AcceptAction(older);
    EXPECT_FALSE(older.HasType(kTypeCriteria));
    EXPECT_TRUE(older.Has(kTypeProfile, 4));
    EXPECT_FALSE(older.Has(kTypeProfile, 5));
    EXPECT_FALSE(older.HasType(kTypeSummary));
    EXPECT_FALSE(older.HasType(kTypeTracking));
    EXPECT_FALSE(older.HasType(kTypeClamping));
    EXPECT_TRUE(older.Has(kTypeConstant, kConstantIdToday));
    EXPECT_TRUE(older.Has(kTypeIndex, -1));
    EXPECT_FALSE(older.Has(kTypeIndex, -2));
    EXPECT_FALSE(older.Has(kTypeIndex, -3));

    CPresentation current(nullptr);
    project->AcceptAction(current);
    EXPECT_EQ(current.m_properties, (std::vector<int32_t>{20, 36, 99, 56, 72, 88, 97, -1}));
    for (auto [typeCode, id] : {std::pair{kTypeCriteria, 7},
                                {kTypeProfile, 5},
                                {kTypeSummary, 1},
                                {kTypeTracking, 0},
                                {kTypeClamping, 1},
                                {kTypeIndex, -2},
                                {kTypeIndex, -3}}) {
        EXPECT_TRUE(current.Has(typeCode, id)) << typeCode << " " << id;
    }
    // Containers come in their fixed order.
    const std::vector<int32_t> order = {kTypeConstant, kTypeCriteria, kTypeRefGroup, kTypeProfile,
                                        kTypeSummary,  kTypeTracking, kTypeClamping};
    for (size_t i = 1; i < order.size(); ++i) {
        // A type missing in the middle cannot slip through: FirstOf gives the list size for it,
        // and in the next round that size would have to be less than another answer, which it
        // never is.
        EXPECT_LT(current.FirstOf(order[i - 1]), current.FirstOf(order[i])) << order[i];
    }
    EXPECT_LT(current.FirstOf(kTypeTracking), current.m_children.size());
}

TEST_F(ProjectPropertiesTest, CriteriaBringAndTakeTheirExpressionGroups)
{
    XPtr<CProject> project = MakeProject();
    CDataUnknown* criteria = Create(*project, kTypeCriteria, 7);
    ASSERT_NE(criteria, nullptr);
    // The test creates only the criteria; the expression group with the same id 7 comes and goes
    // with it. Group 0 belongs to no criteria made here and has to survive.
    EXPECT_TRUE(project->FindObject(kTypeRefGroup, 7));
    project->DeleteObject(criteria);
    EXPECT_FALSE(project->FindObject(kTypeRefGroup, 7));
    EXPECT_TRUE(project->FindObject(kTypeRefGroup, 0));
}

TEST_F(ProjectPropertiesTest, MainSubChartFallsBackToTheLowestStorageKey)
{
    XPtr<CProject> project = MakeProject();
    CDoingScope edit(project.Get());
    std::vector<XPtr<CFakeEntity<XChSubChart>>> charts;
    // Chart 9 is created first and is the main one although its key is the highest. Once it is
    // gone the lowest key left decides, so 3 is taken and not 6.
    for (int32_t id : {9, 3, 6}) {
        charts.emplace_back(new CFakeEntity<XChSubChart>(project.Get(), id, kTypeSubChart));
        // The type code fills the upper 32 bits and the id the lower ones, so the keys of these
        // sub-charts sort by id.
        charts.back()->m_storageKey = (static_cast<int64_t>(kTypeSubChart) << 32) | id;
        project->RegisterStorageKey(charts.back().Get());
        project->OnObjectCreated(charts.back().Get());
    }
    XPtr<XChSubChart> main;
    ASSERT_TRUE(project->GetMainSubChart(&main));
    EXPECT_EQ(main.Get(), static_cast<XChSubChart*>(charts[0].Get()));

    project->UnregisterStorageKey(charts[0].Get());
    project->OnObjectDeleted(charts[0].Get());
    main.ResetObjectPtr();
    ASSERT_TRUE(project->GetMainSubChart(&main));
    EXPECT_EQ(main.Get(), static_cast<XChSubChart*>(charts[1].Get()));

    for (size_t i : {1u, 2u}) {
        project->UnregisterStorageKey(charts[i].Get());
        project->OnObjectDeleted(charts[i].Get());
    }
    EXPECT_FALSE(project->GetMainSubChart(nullptr));
}

TEST_F(ProjectPropertiesTest, FieldNoticesReachTheirListsOnly)
{
    XPtr<CProject> project = MakeProject();
    auto* design = dynamic_cast<CHolderEntity<XChBoxDesign>*>(Create(*project, kTypeBoxDesign, 1));
    auto* easy = dynamic_cast<CHolderEntity<XChEasyDesign>*>(Create(*project, kTypeEasyDesign, 1));
    auto* report = dynamic_cast<CHolderEntity<XChReport>*>(Create(*project, kTypeReport, 1));
    XPtr<CDataUnknown> groupObject;
    ASSERT_TRUE(project->FindObject(kTypeRefGroup, 0, &groupObject));
    auto* group = dynamic_cast<CHolderEntity<XChExpGroup>*>(groupObject.Get());
    ASSERT_TRUE(design && easy && report && group);

    // Listeners log one letter per notice: w and W for the word before and after its change, f and
    // F for the flag. The box design hears all four, the group and the report miss W, and the easy
    // design hears none.
    project->OnFieldWordChanging(nullptr, 1);
    project->OnFieldWordChanged(nullptr, 1);
    project->OnFieldFlagChanging(nullptr);
    project->OnFieldFlagChanged(nullptr);
    EXPECT_EQ(design->m_notices, "wWfF");
    EXPECT_EQ(group->m_notices, "wfF");
    EXPECT_EQ(report->m_notices, "wfF");
    EXPECT_EQ(easy->m_notices, "");
}

TEST_F(ProjectPropertiesTest, ModeThreeDropsProfilesIndexesAndReports)
{
    XPtr<CProject> project = MakeProject();
    XPtr<XChProfile> profile;
    project->CreateProfile(&profile);
    project->CreateProfile(&profile);
    XPtr<XChReport> report;
    project->CreateReport(&report);
    // Lets go of the test's own references before the mode switch, so that what is left afterwards
    // depends on the project alone.
    profile.ResetObjectPtr();
    report.ResetObjectPtr();

    const int32_t before = project->GetMode();
    ASSERT_NE(before, 3);
    EXPECT_EQ(project->SetProjectMode(3), before);
    EXPECT_EQ(project->GetProjectMode(), 3);
    XPtr<XIterator> left;
    project->GetProfiles(&left);
    EXPECT_EQ(left ? left->GetCount() : 0, 0);
    project->GetReports(&left);
    EXPECT_EQ(left ? left->GetCount() : 0, 0);

    // The same mode again changes nothing; leaving it answers 3.
    EXPECT_EQ(project->SetMode(3), 3);
    EXPECT_EQ(project->SetMode(before), 3);
    EXPECT_EQ(project->GetMode(), before);
}
