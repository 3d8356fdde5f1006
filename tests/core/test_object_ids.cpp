#include <gtest/gtest.h>

#include <set>

#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "entities/XChScenario.h"
#include "model/XChPerson.h"

namespace qvtest {
namespace {

using namespace ywx;

constexpr int32_t kTakenId = 500;

// A project of the real classes, as the program makes them.
class ObjectIdsTest : public ::testing::Test {
protected:
    ObjectIdsTest() : m_oldFilter(SetAccessFilterMaker(&MakeFakeFilter))
    {
        m_project = XPtr<CProject>(new CProject(m_host.Get()));
        m_project->Attach();
    }
    ~ObjectIdsTest() override
    {
        m_project = {};
        SetAccessFilterMaker(m_oldFilter);
    }

    XPtr<CFakeHost> m_host{new CFakeHost};
    XPtr<CProject> m_project;

private:
    AccessFilterMaker m_oldFilter = nullptr;
};

// A second object under an id its owner already holds is refused, whatever the owner, and the
// first one stays; closing the project afterwards frees every object once.
TEST_F(ObjectIdsTest, ATakenIdIsRefusedAndTheFirstObjectStays)
{
    CDataUnknown* scenario = nullptr;
    CDataUnknown* hierarchy = nullptr;
    {
        CSetUpScope setUp(*m_project);
        scenario = m_project->CreateObject(m_project.Get(), kTypeScenario, 1, nullptr);
        ASSERT_NE(scenario, nullptr);
        hierarchy = m_project->CreateObject(scenario, kTypeHierarchy, 2, nullptr);
        ASSERT_NE(hierarchy, nullptr);
    }
    struct SCase {
        const char* name;
        CDataUnknown* owner;
        int32_t typeCode;
    };
    const SCase cases[] = {
        {"person", scenario, kTypePerson},
        {"hierarchy", scenario, kTypeHierarchy},
        {"record", hierarchy, kTypeRecord},
        {"field definition", m_project.Get(), kTypeFieldDef},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        CDoingScope doing(m_project.Get());
        CDataUnknown* first = m_project->CreateObject(test.owner, test.typeCode, kTakenId, nullptr);
        ASSERT_NE(first, nullptr);
        m_project->SetLastError(kResultOk, true);
        EXPECT_EQ(m_project->CreateObject(test.owner, test.typeCode, kTakenId, nullptr), nullptr);
        EXPECT_TRUE(IsFailureCode(m_project->GetLastError()));
        XPtr<CDataUnknown> found;
        ASSERT_TRUE(test.owner->FindObject(test.typeCode, kTakenId, &found));
        EXPECT_EQ(found.Get(), first);
        EXPECT_FALSE(first->IsDetached());
        m_project->SetLastError(kResultOk, true);
    }
    m_project = {};
}

// Ids that a file gives near the top of the range do not use it up: new objects still get ids
// of their own.
TEST_F(ObjectIdsTest, NewIdsNeverMeetIdsNearTheTop)
{
    CSetUpScope setUp(*m_project);
    CDataUnknown* scenarioData =
        m_project->CreateObject(m_project.Get(), kTypeScenario, 1, nullptr);
    auto scenario = XPtr<XChScenario>::Cast(static_cast<XObj*>(scenarioData));
    ASSERT_TRUE(scenario);
    ASSERT_NE(m_project->CreateObject(scenarioData, kTypePerson, INT32_MAX - 1, nullptr), nullptr);
    XPtr<XChFieldDef> field;
    ASSERT_EQ(m_project->CreateFieldDef(&field, INT32_MAX), INT32_MAX);

    std::set<int32_t> persons{INT32_MAX - 1};
    std::set<int32_t> fields{INT32_MAX};
    for (int i = 0; i < 3; ++i) {
        XPtr<XChPerson> person;
        const int32_t personId = scenario->CreatePerson(person);
        ASSERT_TRUE(person);
        EXPECT_TRUE(persons.insert(personId).second) << personId;
        const int32_t fieldId = m_project->CreateFieldDef(&field, kNextFreeId);
        ASSERT_TRUE(field);
        EXPECT_TRUE(fields.insert(fieldId).second) << fieldId;
    }
}

// A space whose counter has reached the ceiling hands out no id, and nothing is made with one.
TEST_F(ObjectIdsTest, ASpaceWithNoIdLeftMakesNothing)
{
    // One edit around it all, so that the refusal's error stays to be read.
    CDoingScope edit(m_project.Get());
    CDataUnknown* scenarioData =
        m_project->CreateObject(m_project.Get(), kTypeScenario, 1, nullptr);
    auto scenario = XPtr<XChScenario>::Cast(static_cast<XObj*>(scenarioData));
    ASSERT_TRUE(scenario);
    ASSERT_NE(m_project->CreateObject(scenarioData, kTypePerson, kIdCeiling - 1, nullptr), nullptr);
    EXPECT_EQ(m_project->PeekNextId(kTypePerson), kNoFreeId);
    m_project->SetLastError(kResultOk, true);
    XPtr<XChPerson> person;
    EXPECT_EQ(scenario->CreatePerson(person), kNextFreeId);
    EXPECT_FALSE(person);
    EXPECT_TRUE(IsFailureCode(m_project->GetLastError()));
    XPtr<XIterator> persons;
    scenarioData->GetObjects(kTypePerson, &persons);
    EXPECT_EQ(persons->GetCount(), 1);
}

}  // namespace
}  // namespace qvtest
