/*
 * Drives a CProject over a fake host and looks at what it holds and reports after each step.
 * MakeProject gives a project with its default content, Create files a further object by type code
 * and id, and the tests then read the result back through FindObject, GetObjects and the typed
 * lookups. An error code stays on the project after a refused call, so a test that reads
 * GetLastError depends on what was called before it. Later tests cover edits and the changes
 * collected during them, teardown, and a load that resets the content. The byte order of stored
 * GUIDs and the answers given to a save are checked as well.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "core/GuidBytes.h"
#include "core/ProjectFixture.h"
#include "core/TypedLookups.h"
#include "styles/CProjectStyle.h"
#include "styles/IPUPicture.h"

using namespace ywx;
using namespace qvtest;

namespace {

using ProjectTest = CProjectTest;

// Any change flag, for listing flagged objects.
constexpr int32_t kUpdateChangedAny = -1;

// Answers -1 for a missing iterator, which keeps "no iterator was given" apart from "an iterator
// over nothing", whose count is 0.
int32_t CountOf(XPtr<XIterator>& iterator)
{
    return iterator ? iterator->GetCount() : -1;
}

TEST_F(ProjectTest, FreshProjectHoldsTheDefaultContent)
{
    XPtr<CProject> project = MakeProject();
    EXPECT_EQ(project->GetLastError(), kResultOk);

    XPtr<XIterator> constants;
    project->GetConstants(&constants);
    EXPECT_EQ(Ids(constants), std::vector<int32_t>{kConstantIdToday});
    // Expressions see the same list through their own lookup.
    XPtr<XIterator> forExpressions;
    // Called through the XChProject base to reach the overload that takes the holder by reference
    // instead of by address.
    static_cast<XChProject&>(*project).GetConstants(forExpressions);
    EXPECT_EQ(Ids(forExpressions), std::vector<int32_t>{kConstantIdToday});
    XPtr<XIterator> criteria;
    project->GetCriteria(&criteria);
    EXPECT_EQ(Ids(criteria), std::vector<int32_t>{0});
    XPtr<XIterator> groups;
    project->GetRefGroups(&groups);
    EXPECT_EQ(Ids(groups), std::vector<int32_t>{0});
    XPtr<XChExpGroup> group;
    EXPECT_TRUE(project->FindRefGroup(0, &group));

    for (int32_t id : {-1, -2, -3}) {
        XPtr<XChIndex> index;
        EXPECT_TRUE(project->FindIndex(id, &index)) << id;
    }
    for (int32_t id : {kFieldCtgDefaultsId, kDrawingDefaultsId}) {
        EXPECT_TRUE(project->FindObject(kTypeDesignMap, id)) << id;
    }
    XPtr<XChTracking> tracking;
    EXPECT_TRUE(project->GetTracking(&tracking));

    XPtr<XIterator> scenarios;
    project->GetScenarios(&scenarios);
    EXPECT_EQ(CountOf(scenarios), 0);

    QString name;
    project->GetDisplayName(name);
    EXPECT_EQ(name, QStringLiteral("--Project--"));

    QUuid first;
    QUuid second;
    EXPECT_TRUE(project->GetIdentity(first));
    // The identity is asked for twice because it has to be settled once and then kept: a fresh
    // value on each call would also pass the null check below.
    EXPECT_TRUE(project->GetIdentity(second));
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first.isNull());

    // Built-in indexes are answered only with items unless empty ones are asked for.
    XPtr<XChIndex> index;
    EXPECT_FALSE(project->GetBuiltInIndex1(&index, false));
    EXPECT_TRUE(index.IsNull());
    EXPECT_TRUE(project->GetBuiltInIndex1(&index, true));
    // With two items in the fake, the query that was refused above for an empty index succeeds
    // with the same arguments.
    dynamic_cast<CFakeIndex*>(index.Get())->m_items = 2;
    index.ResetObjectPtr();
    EXPECT_TRUE(project->GetBuiltInIndex1(&index, false));
}

TEST_F(ProjectTest, ProjectWithoutDataSourceIsInErrorAndGetsNoContent)
{
    XPtr<CProject> project(new CProject(nullptr));
    // Without a host the attach fails, and even the constant that every fresh project has must be
    // absent afterwards.
    EXPECT_FALSE(project->Attach());
    EXPECT_TRUE(IsFailureCode(project->GetLastError()));
    EXPECT_FALSE(project->FindObject(kTypeConstant, kConstantIdToday));
}

TEST_F(ProjectTest, TypeCodesRouteToTheirContainers)
{
    XPtr<CProject> project = MakeProject();
    XPtr<CDataUnknown> found;
    EXPECT_TRUE(project->FindObject(kTypeProject, 0, &found));
    EXPECT_EQ(found.Get(), static_cast<CDataUnknown*>(project.Get()));
    // The project answers for its own type code under id 0 only. The failed search also empties
    // the holder, which still had the project in it from the call above.
    EXPECT_FALSE(project->FindObject(kTypeProject, 1, &found));
    EXPECT_TRUE(found.IsNull());

    // The id is ignored for tracking: asking for 42 gives the single tracking object, whose id is
    // 0.
    EXPECT_TRUE(project->FindObject(kTypeTracking, 42, &found));
    EXPECT_EQ(found->GetId(), 0);

    XPtr<XIterator> indexes;
    project->GetObjects(kTypeIndex, &indexes);
    // The built-in indexes have negative ids and are left out of the listing, though a search by
    // id finds them. So the count is 0 while -1 is found, and after index 5 is made the list is
    // just 5.
    EXPECT_EQ(CountOf(indexes), 0);
    EXPECT_TRUE(project->FindObject(kTypeIndex, -1, &found));
    ASSERT_TRUE(Create(*project, kTypeIndex, 5));
    project->GetObjects(kTypeIndex, &indexes);
    EXPECT_EQ(Ids(indexes), std::vector<int32_t>{5});

    XPtr<XIterator> iterator;
    project->GetObjects(kTypeProject, &iterator);
    // Listing the project's own type gives an iterator over one object, while tracking, next,
    // gives no iterator at all and empties the holder.
    EXPECT_EQ(CountOf(iterator), 1);
    project->GetObjects(kTypeTracking, &iterator);
    EXPECT_TRUE(iterator.IsNull());
    // Design maps hand out nothing and leave the caller's pointer as it was.
    XPtr<XIterator> kept(new CFakeIterator);
    project->GetObjects(kTypeDesignMap, &kept);
    EXPECT_FALSE(kept.IsNull());
    EXPECT_FALSE(project->FindObject(kTypeDesignMap, 3));

    // A type the project does not hold is refused.
    EXPECT_EQ(Create(*project, kTypePerson, 1), nullptr);
    EXPECT_FALSE(project->FindObject(kTypePerson, 1));
}

TEST_F(ProjectTest, PendingClampingItemTakesOnlyIdMinusOne)
{
    XPtr<CProject> project = MakeProject();
    EXPECT_EQ(Create(*project, kTypeClampingItem, 5), nullptr);
    EXPECT_EQ(project->GetLastError(), kErrNotHere);
    EXPECT_NE(Create(*project, kTypeClampingItem, -1), nullptr);
    // The item was accepted, yet a search does not give it out. The tests for taken ids and for
    // freeing everything have to allow for this.
    EXPECT_FALSE(project->FindObject(kTypeClampingItem, -1));
}

// A second object with a taken id is refused with an error code, whatever container the type
// lives in, and the first stays in place.
TEST_F(ProjectTest, TakenIdsAreRefused)
{
    struct SCase {
        int32_t typeCode;
        int32_t id;
    };
    // Most of these ids are free in a fresh project and are filled by the test first. Index -2 and
    // tracking 0 belong to the default content, so there the built-in object is the one that must
    // stay.
    const SCase cases[] = {
        {kTypeScenario, 7}, {kTypeProfile, 7},  {kTypeConstant, 7},      {kTypeCriteria, 7},
        {kTypeFieldDef, 7}, {kTypeClamping, 7}, {kTypeIndex, 7},         {kTypeIndex, -2},
        {kTypeTracking, 0}, {1180, 0},          {kTypeClampingItem, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.typeCode);
        XPtr<CProject> project = MakeProject();
        XPtr<CDataUnknown> before;
        project->FindObject(c.typeCode, c.id, &before);
        // Uses the object already in place if there is one and makes it otherwise, so both kinds
        // of case go through the same checks.
        CDataUnknown* first = before ? before.Get() : Create(*project, c.typeCode, c.id);
        ASSERT_NE(first, nullptr);
        // The code must be clean here, or the error read after the second attach could be left
        // over from the first object.
        ASSERT_EQ(project->GetLastError(), kResultOk);

        // Built and attached by hand, not through CreateObject, so that the refusal comes from
        // attaching itself.
        XPtr<CDataUnknown> other(new CFakeEntity<XNoInterface>(project.Get(), c.id, c.typeCode));
        EXPECT_FALSE(other->Attach());
        // A refused object must count as detached. If it thought itself attached, its later
        // teardown could act on the id that belongs to the first object.
        EXPECT_TRUE(other->IsDetached());
        EXPECT_EQ(project->GetLastError(), kErrIdTaken);
        // The pending clamping item cannot be searched for, so only the refusal can be checked for
        // it.
        if (c.typeCode != kTypeClampingItem) {
            XPtr<CDataUnknown> after;
            EXPECT_TRUE(project->FindObject(c.typeCode, c.id, &after));
            EXPECT_EQ(after.Get(), first);
        }
    }
}

TEST_F(ProjectTest, StorageKeysKeepTheHighestProjectId)
{
    XPtr<CProject> project = MakeProject();
    std::vector<XPtr<CFakeEntity<XNoInterface>>> objects;
    // The larger id comes first, so that the 3 which follows would show up if the project kept the
    // latest id and not the highest.
    for (int32_t id : {7, 3}) {
        XPtr<CFakeEntity<XNoInterface>> object(
            new CFakeEntity<XNoInterface>(project.Get(), id, kTypeScenario));
        // The type code fills the upper 32 bits of the key and the id the lower 32. The key is set
        // before Attach so that it is already there when the project takes the object in.
        object->m_storageKey = (static_cast<int64_t>(kTypeProject) << 32) | id;
        ASSERT_TRUE(object->Attach());
        objects.push_back(object);
    }
    EXPECT_EQ(project->GetHighestProjectId(), 7);
    // One above the highest id seen in a project key: 7 gives 8.
    EXPECT_EQ(project->NextSerialNumber(), 8);
    const int64_t key = objects[1]->m_storageKey;
    EXPECT_EQ(project->FindByStorageKey(key), static_cast<XObj*>(objects[1].Get()));
    objects[1]->Detach();
    // Detaching withdraws the key as well. The object itself is still alive in the vector, so a
    // key left behind would be answered with a detached object.
    EXPECT_EQ(project->FindByStorageKey(key), nullptr);
}

TEST_F(ProjectTest, OptionsAreKeyedByCodeAndIndex)
{
    constexpr int32_t kTitleOption = 1180;
    XPtr<CProject> project = MakeProject();
    XVariant value;
    EXPECT_FALSE(project->GetOption(kTitleOption, 0, value));
    EXPECT_EQ(value.Kind(), kVarEmpty);

    // A negative index stands for index 0 in the option calls: the value set at -5 is read back at
    // 0 and at -5, and the option object is found under id 0.
    ASSERT_TRUE(project->SetOption(kTitleOption, -5, XVariant::InitInt(12)));
    EXPECT_TRUE(project->GetOption(kTitleOption, 0, value));
    EXPECT_EQ(value.GetInt(), 12);
    EXPECT_TRUE(project->GetOption(kTitleOption, -5, value));
    EXPECT_TRUE(project->FindObject(kTitleOption, 0));
    XPtr<XIterator> iterator(new CFakeIterator);
    project->GetObjects(kTitleOption, &iterator);
    EXPECT_TRUE(iterator.IsNull());

    XVariant bytes;
    // Index 0 holds the number 12, which is no byte value, so the answer is false. The result is
    // still turned into a byte variant, and callers may rely on its kind even after a failure.
    EXPECT_FALSE(project->GetOptionBytes(kTitleOption, bytes, 0));
    EXPECT_EQ(bytes.Kind(), kVarBytes);
    const char raw[] = {1, 2, 3};
    project->SetOption(kTitleOption, 1, XVariant::InitBytes(3, raw));
    EXPECT_TRUE(project->GetOptionBytes(kTitleOption, bytes, 1));

    // Index -1 again means 0, so this removes the first option and leaves the one at index 1.
    project->RemoveOption(kTitleOption, -1);
    EXPECT_FALSE(project->GetOption(kTitleOption, 0, value));
    EXPECT_TRUE(project->GetOption(kTitleOption, 1, value));

    // An option object filed with a negative id is found by its own key only.
    ASSERT_NE(Create(*project, kTitleOption, -1), nullptr);
    EXPECT_TRUE(project->FindObject(kTitleOption, -1));
    // Index 0 was removed above, so this would succeed only if the object filed under -1 had been
    // folded into 0, as the option calls do.
    EXPECT_FALSE(project->FindObject(kTitleOption, 0));
    EXPECT_EQ(Create(*project, kTitleOption, -1), nullptr);
    EXPECT_EQ(project->GetLastError(), kErrIdTaken);

    // A code outside the option ranges makes no option.
    EXPECT_FALSE(project->SetOption(kTypeTrackItem, 0, XVariant::InitInt(1)));
}

TEST_F(ProjectTest, ClearHostOptionsRemovesOnlyTheHostsOptions)
{
    // The host names its options by code and index. The -1 given for 1156 reaches the option set
    // at index 0, and 1180 is not named, so it stays.
    m_host->m_optionKeys = {{1204, 0}, {1156, -1}};
    XPtr<CProject> project = MakeProject();
    for (int32_t code : {1204, 1156, 1180}) {
        ASSERT_TRUE(project->SetOption(code, 0, XVariant::InitInt(code)));
    }
    project->ClearHostOptions();
    XVariant value;
    EXPECT_FALSE(project->GetOption(1204, 0, value));
    EXPECT_FALSE(project->GetOption(1156, 0, value));
    EXPECT_TRUE(project->GetOption(1180, 0, value));
}

TEST_F(ProjectTest, FieldDefinitionsListInFieldOrder)
{
    XPtr<CProject> project = MakeProject();
    for (int32_t id : {30, 10, 20}) {
        ASSERT_TRUE(Create(*project, kTypeFieldDef, id));
    }
    XPtr<XIterator> fields;
    project->GetFieldDefs(&fields);
    // The list keeps the order of creation; sorted by id it would read 10, 20, 30.
    EXPECT_EQ(Ids(fields), (std::vector<int32_t>{30, 10, 20}));

    XPtr<XChFieldDef> field;
    EXPECT_TRUE(project->FindFieldDef(10, &field));
    EXPECT_FALSE(project->FindFieldDef(11, &field));
    EXPECT_TRUE(field.IsNull());
    // The lookups that copying between projects uses.
    XChProject* lookups = project.Get();
    // The base class version answers through a reference and its return value is not looked at
    // here, so the holder alone tells whether the definition was found.
    lookups->FindFieldDef(10, field);
    EXPECT_EQ(field->GetId(), 10);
    XPtr<XChConstant> constant;
    XVariant value;
    EXPECT_FALSE(lookups->FindConstantByName(QString(), value, constant));

    // The uncounted lookup answers the same definitions, and none for an id without one.
    XChFieldDef* peeked = nullptr;
    ASSERT_TRUE(project->PeekFieldDef(10, peeked));
    EXPECT_EQ(peeked, field.Get());
    // True here means that the lookup could answer, not that a definition exists. Callers must
    // test the pointer too: for 11 the call succeeds and the pointer is null.
    EXPECT_TRUE(project->PeekFieldDef(11, peeked));
    EXPECT_EQ(peeked, nullptr);

    XPtr<CDataUnknown> last;
    project->FindObject(kTypeFieldDef, 20, &last);
    // The holder keeps the definition alive past the detach, so the checks below show that
    // detaching alone takes it out of the list, the search and the uncounted lookup.
    last->Detach();
    project->GetFieldDefs(&fields);
    EXPECT_EQ(Ids(fields), (std::vector<int32_t>{30, 10}));
    EXPECT_FALSE(project->FindObject(kTypeFieldDef, 20));
    ASSERT_TRUE(project->PeekFieldDef(20, peeked));
    EXPECT_EQ(peeked, nullptr);
}

TEST_F(ProjectTest, OutermostEditSettlesPassingFieldClass)
{
    XPtr<CProject> project = MakeProject();
    auto* field = dynamic_cast<CFakeFieldDef*>(Create(*project, kTypeFieldDef, 4));
    ASSERT_NE(field, nullptr);
    project->BeginEdit();
    project->BeginEdit();
    // Set while two edits are open. The inner EndEdit must leave the passing class alone, and only
    // the outer one, which brings the depth back to zero, turns Stored2 into Stored.
    field->m_fieldClass = CFieldDefStyle::kFieldClassStored2;
    project->EndEdit();
    EXPECT_EQ(field->m_fieldClass, CFieldDefStyle::kFieldClassStored2);
    project->EndEdit();
    EXPECT_EQ(field->m_fieldClass, CFieldDefStyle::kFieldClassStored);
}

TEST_F(ProjectTest, VersionDataFollowsTheFormatWord)
{
    XPtr<CProject> project = MakeProject();
    EXPECT_EQ(project->GetFormatId(), 29);
    EXPECT_EQ(project->GetTemplateKind(), -1);
    EXPECT_EQ(project->GetGivenTemplateKind(), -1);
    EXPECT_FALSE(project->GetBuildText().isEmpty());
    EXPECT_EQ(project->GetVersionFlag(), 3);
    EXPECT_EQ(project->GetMode(), 1);

    struct SCase {
        int32_t formatId;
        int32_t templateKind;
        int32_t expectedKind;
    };
    // GetGivenTemplateKind repeats whatever was passed, while GetTemplateKind gives it only where
    // the format word allows: kind 2 comes back as 2 with format 30 but as -1 with format 29.
    const SCase cases[] = {{30, 2, 2}, {26, 1, 1}, {29, 2, -1}, {-2, 1, -1}, {31, 0, -1}};
    for (const SCase& c : cases) {
        project->SetCodePair(c.formatId, c.templateKind);
        EXPECT_EQ(project->GetFormatId(), c.formatId) << c.formatId;
        EXPECT_EQ(project->GetTemplateKind(), c.expectedKind) << c.formatId;
        EXPECT_EQ(project->GetGivenTemplateKind(), c.templateKind);
    }

    double value = 0;
    EXPECT_TRUE(project->GetValue(CProject::kValueLoad, &value));
    EXPECT_EQ(value, 2.5);
    EXPECT_FALSE(project->GetValue(CProject::kValueFirst, &value));
    EXPECT_FALSE(project->GetValue(CProject::kValueSecond, &value));
    // A value code with no answer of its own falls back to the host, so code 9 gives 4.0 once the
    // fake has a default.
    m_host->m_defaultValue = 4.0;
    EXPECT_TRUE(project->GetValue(9, &value));
    EXPECT_EQ(value, 4.0);

    QString path;
    EXPECT_FALSE(project->GetFilePath(path));
    const QString given = QStringLiteral("/tmp/chart.qvx");
    project->SetFilePath(&given);
    EXPECT_TRUE(project->GetFilePath(path));
    EXPECT_EQ(path, given);
    // A null pointer takes the path away again, and the getter then reports that there is none.
    project->SetFilePath(nullptr);
    EXPECT_FALSE(project->GetFilePath(path));
}

TEST_F(ProjectTest, AuthorsGetTheNextIdAndTheirTexts)
{
    XPtr<CProject> project = MakeProject();
    const QString name = QStringLiteral("Ann");
    project->AddAuthor(&name, nullptr);
    // Both texts may be null. The author is still made and takes the next id, 1.
    project->AddAuthor(nullptr, nullptr);
    XPtr<XIterator> authors;
    project->GetAuthors(&authors);
    EXPECT_EQ(Ids(authors), (std::vector<int32_t>{0, 1}));
    XPtr<CDataUnknown> first;
    ASSERT_TRUE(project->FindObject(kTypeAuthor, 0, &first));
    // The fake notes each property it is given as a code and a text. The name arrives under 19,
    // and the null second text arrives under 35 as an empty string, so it is not skipped.
    EXPECT_EQ(dynamic_cast<CFakeEntity<XNoInterface>*>(first.Get())->m_properties,
              (std::vector<std::string>{"19 Ann", "35 "}));
}

TEST_F(ProjectTest, EditsFeedTheUpdateCollector)
{
    XPtr<CProject> project = MakeProject();
    CUpdateInfo& updates = project->GetUpdateInfo();
    // Opens the step in which changes are collected. The collector has to be read before EndDoing
    // below, which empties it when the outermost step closes.
    project->BeginDoing(0, 0, true);
    XPtr<XChProfile> profile;
    const int32_t id = project->CreateProfile(&profile);
    XPtr<XIterator> created;
    ASSERT_TRUE(updates.Enumerate(kUpdateCreated, kTypeProfile, &created));
    EXPECT_EQ(Ids(created), std::vector<int32_t>{id});
    const QString path = QStringLiteral("a.qvx");
    project->SetFilePath(&path);
    // A new path is noted in the word kept for the project type, not in the flags of the project
    // object, which stay 0.
    EXPECT_EQ(updates.GetTypeWord(kTypeProject), CProject::kChangedFileInfo);
    EXPECT_EQ(updates.GetFlags(project.Get()), 0u);
    EXPECT_TRUE(updates.HasUpdates());
    project->EndDoing(kResultOk, false);
    EXPECT_EQ(project->GetDoingDepth(), 0);
    // The mask -1 has every bit set, so a profile still listed with any flag at all would be
    // found.
    EXPECT_FALSE(updates.Enumerate(kUpdateChangedAny, kTypeProfile, &created));
}

TEST_F(ProjectTest, TypedLookupsConvertAndCreate)
{
    XPtr<CProject> project = MakeProject();
    // The constant exists but is no criteria.
    XPtr<XChCriteria> criteria;
    // The id is found but the object has the wrong class, so the lookup must answer false and must
    // not hand out a pointer of the wrong type.
    EXPECT_FALSE(FindObjectOfType(project.Get(), kTypeConstant, kConstantIdToday, &criteria));
    EXPECT_TRUE(criteria.IsNull());

    XPtr<XChProfile> profile;
    const int32_t first = project->CreateProfile(&profile);
    const int32_t second = project->CreateProfile(&profile);
    EXPECT_EQ(second, first + 1);
    EXPECT_FALSE(profile.IsNull());
    EXPECT_TRUE(project->FindProfile(second, &profile));

    // A creation the project refuses answers -1 with an empty out pointer.
    XPtr<XChScenario> scenario;
    EXPECT_TRUE(CreateTypedObject(project.Get(), kTypeScenario, &scenario, 9));
    // Id 9 was taken by the line above. The holder still has that first scenario in it, so the
    // check that follows shows that a failure empties it.
    EXPECT_FALSE(CreateTypedObject(project.Get(), kTypeScenario, &scenario, 9));
    EXPECT_TRUE(scenario.IsNull());

    XPtr<XIterator> none;
    GetObjectsOfType(project.Get(), kTypePerson, &none);
    // The project holds no persons, yet the helper gives an empty iterator and not a null one, so
    // the count is 0 and not -1.
    EXPECT_EQ(CountOf(none), 0);

    // The project gives no project style yet: the record's mask is cleared.
    CProjectStyle style(CProjectStyle::kMaskShowSymbols);
    EXPECT_FALSE(project->GetProjectStyle(style));
    EXPECT_EQ(style.mask, 0u);
}

TEST_F(ProjectTest, LastReleaseDetachesAndFreesEverything)
{
    // The fixture may have fakes of its own alive, so the count is compared with its value before
    // the project was made and not with zero.
    const int before = LiveFakes();
    {
        XPtr<CProject> project = MakeProject();
        Create(*project, kTypeFieldDef, 1);
        Create(*project, kTypeScenario, 1);
        Create(*project, kTypeProfile, 1);
        Create(*project, kTypeClampingItem, -1);
        project->SetOption(1180, 0, XVariant::InitInt(1));
        // Shows that the counter does see the project's objects; without this, the equality at the
        // end could hold for a counter that never moves.
        EXPECT_GT(LiveFakes(), before);
    }
    EXPECT_EQ(LiveFakes(), before);
}

TEST_F(ProjectTest, TeardownSuspendsTracking)
{
    XPtr<CProject> project = MakeProject();
    XPtr<XChTracking> tracking;
    // This extra reference lets the tracking object outlive the project, so its state can be read
    // after the teardown.
    ASSERT_TRUE(project->GetTracking(&tracking));
    EXPECT_FALSE(project->IsTrackingSuspended());
    project = nullptr;
    // The tracking object outlived the teardown, which suspended it only meanwhile.
    EXPECT_FALSE(tracking->IsSuspended());
}

// A reader that loads nothing. It writes the storage it was handed into the caller's pointer,
// which shows that LoadFrom passed both the storage and the context along.
bool ReadNothing(XObj* storage, void* context)
{
    *static_cast<XObj**>(context) = storage;
    return true;
}

// Plays the part of a damaged file. It does not touch its context, so the test can pass null.
bool ReadAndThrow(XObj*, void*)
{
    throw std::runtime_error("damaged");
}

TEST_F(ProjectTest, LoadResetKeepsOnlyTheDefaultContent)
{
    XPtr<CProject> project = MakeProject();
    XPtr<CDataUnknown> criteria;
    XPtr<CDataUnknown> group;
    XPtr<CDataUnknown> arrow;
    // These default objects are held from before the load, so that the pointer checks afterwards
    // can tell an object that was kept from a new one made under the same id.
    ASSERT_TRUE(project->FindObject(kTypeArrowFmt, 0, &arrow));
    ASSERT_TRUE(project->FindObject(kTypeCriteria, 0, &criteria));
    ASSERT_TRUE(project->FindObject(kTypeRefGroup, 0, &group));
    // The criteria brings its expression group of the same id with it.
    for (int32_t type :
         {kTypeScenario, kTypeConstant, kTypeCriteria, kTypeFieldDef, kTypeIndex, kTypeProfile}) {
        ASSERT_TRUE(Create(*project, type, 12)) << type;
    }
    ASSERT_TRUE(project->FindObject(kTypeRefGroup, 12));
    ASSERT_TRUE(project->SetOption(1180, 0, XVariant::InitInt(1)));
    XPtr<CDataUnknown> record;
    ASSERT_TRUE(project->CreateObjectOfType(kTypeArrowFmt, 3, &record));
    // The record made on the line above is passed in as the last argument, to be filed under id 3
    // beside the default record 0.
    ASSERT_TRUE(project->CreateObject(project.Get(), kTypeArrowFmt, 3, record.Get()));

    XObj* storage = nullptr;
    EXPECT_TRUE(project->LoadFrom(&ReadNothing, &storage));
    EXPECT_NE(storage, nullptr);
    EXPECT_EQ(project->GetLastError(), kResultOk);

    // Everything made with id 12 must be gone. The index list is empty although the built-in ones
    // remain, since listing leaves out negative ids; they are searched for one by one below.
    const std::pair<int32_t, std::vector<int32_t>> expected[] = {
        {kTypeScenario, {}},  {kTypeConstant, {kConstantIdToday}},
        {kTypeCriteria, {0}}, {kTypeRefGroup, {0}},
        {kTypeFieldDef, {}},  {kTypeIndex, {}},
        {kTypeProfile, {}},
    };
    for (const auto& [type, ids] : expected) {
        XPtr<XIterator> iterator;
        GetObjectsOfType(project.Get(), type, &iterator);
        EXPECT_EQ(Ids(iterator), ids) << type;
    }
    XPtr<CDataUnknown> found;
    EXPECT_TRUE(project->FindObject(kTypeCriteria, 0, &found));
    EXPECT_EQ(found.Get(), criteria.Get());
    EXPECT_TRUE(project->FindObject(kTypeRefGroup, 0, &found));
    EXPECT_EQ(found.Get(), group.Get());
    for (int32_t id : {-1, -2, -3}) {
        EXPECT_TRUE(project->FindObject(kTypeIndex, id)) << id;
    }
    EXPECT_TRUE(project->FindObject(kTypeTracking, 0));
    EXPECT_TRUE(project->FindObject(kTypeDesignMap, kFieldCtgDefaultsId));
    EXPECT_TRUE(project->FindObject(kTypeArrowFmt, 0, &found));
    EXPECT_EQ(found.Get(), arrow.Get());
    EXPECT_FALSE(project->FindObject(kTypeArrowFmt, 3));
    XVariant value;
    // Options set before the load do not survive it either.
    EXPECT_FALSE(project->GetOption(1180, 0, value));

    // The exception must not leave LoadFrom: it becomes a false answer. The open step is closed on
    // this path too, as the depth of 0 shows, and the default content is still there.
    EXPECT_FALSE(project->LoadFrom(&ReadAndThrow, nullptr));
    EXPECT_EQ(project->GetDoingDepth(), 0);
    EXPECT_TRUE(project->FindObject(kTypeConstant, kConstantIdToday));
}

TEST(GuidBytesTest, StoredInWindowsByteOrder)
{
    const QUuid guid(0x00112233, 0x4455, 0x6677, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF);
    const GuidBytes bytes = GuidToStoredBytes(guid);
    // The first three fields are stored with their lowest byte first, so 0x00112233 becomes 33 22
    // 11 00 and 0x4455 becomes 55 44. The last eight bytes keep their order.
    const GuidBytes expected = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(bytes, expected);
    // Reading the bytes back must undo the swap exactly, or an identity would change each time it
    // is stored and read.
    EXPECT_EQ(GuidFromStoredBytes(bytes), guid);
}

}  // namespace

TEST_F(ProjectTest, AProjectIsSavedWholeAndKeepsAPictureStore)
{
    XPtr<CProject> project = MakeProject();
    XPtr<ywxpu::IPUPicture> store;
    EXPECT_TRUE(project->GetPictureStore(&store));
    EXPECT_FALSE(store.IsNull());

    XSaveChoice& choice = *project;
    EXPECT_FALSE(choice.ConfirmLosses(nullptr));
    EXPECT_EQ(static_cast<XObj*>(static_cast<XProject*>(project.Get())), choice.GetSaveObject());
    EXPECT_EQ(0, choice.GetCopyMode());
    XPtr<XIterator> objects(new CStdListIterator);
    // The answer is true and the list that was passed in is taken away. A caller must therefore
    // check the holder as well as the result, since success here comes without an iterator.
    EXPECT_TRUE(choice.GetObjectsOfType(kTypeFieldDef, &objects));
    EXPECT_TRUE(objects.IsNull());
    EXPECT_FALSE(choice.GetExtraObjects(&objects));
    uint32_t options = 0;
    EXPECT_FALSE(choice.GetSaveOptions(&options));
    EXPECT_TRUE(choice.AcceptCopy(project->GetSaveObject()));
}
