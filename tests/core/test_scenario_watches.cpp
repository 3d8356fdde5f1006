#include <gtest/gtest.h>

#include <vector>

#include "entities/EntityFixture.h"

namespace qvtest {
namespace {

constexpr uint32_t kWatchedText = 0x0101;
constexpr int32_t kHoldingScenario = 2;
constexpr int32_t kEmptyScenario = 1;

// Scenarios hear of new definitions only while they hold persons or hierarchies and belong to
// the project; the rest are never visited, which keeps making many objects linear.
class ScenarioWatchTest : public EntityTest {
protected:
    CScenario* Scenario(int32_t id)
    {
        XPtr<CDataUnknown> found;
        m_project->FindObject(kTypeScenario, id, &found);
        return dynamic_cast<CScenario*>(found.Get());
    }
    std::vector<int32_t> ValueIds(int32_t personId)
    {
        CScenario* scenario = Scenario(kHoldingScenario);
        XPtr<XChPerson> person;
        if (!scenario || !scenario->FindPerson(personId, person) || !person) {
            return {-1};
        }
        XPtr<XIterator> values;
        person->GetFieldValues(values);
        return Ids(values);
    }
    void AddPersonField(int32_t id)
    {
        CDoingScope edit(m_project.Get());
        AddFieldDef(id, kWatchedText, kFieldDefKindPerson);
    }
};

TEST_F(ScenarioWatchTest, ScenariosHearOfNewFieldsWhileTheyHoldPersons)
{
    int32_t personId = kNextFreeId;
    {
        CDoingScope edit(m_project.Get());
        ASSERT_NE(AddScenario(kEmptyScenario), nullptr);
        CScenario* scenario = AddScenario(kHoldingScenario);
        ASSERT_NE(scenario, nullptr);
        personId = AddPerson(*scenario)->GetId();
    }
    AddPersonField(30);
    EXPECT_EQ(ValueIds(personId), (std::vector<int32_t>{30}));

    // The only person goes and another comes: the scenario hears again.
    {
        CDoingScope edit(m_project.Get());
        XPtr<XChPerson> person;
        ASSERT_TRUE(Scenario(kHoldingScenario)->FindPerson(personId, person));
        m_project->DeleteObject(person->AsDataObject());
        personId = AddPerson(*Scenario(kHoldingScenario))->GetId();
    }
    AddPersonField(31);
    EXPECT_EQ(ValueIds(personId), (std::vector<int32_t>{30, 31}));

    // A deleted scenario hears nothing; undo brings it back with its person, hearing again.
    {
        CDoingScope edit(m_project.Get());
        m_project->DeleteObject(Scenario(kHoldingScenario));
    }
    AddPersonField(32);
    m_project->UndoRedoCommand(-1);
    ASSERT_NE(Scenario(kHoldingScenario), nullptr);
    AddPersonField(33);
    EXPECT_EQ(ValueIds(personId), (std::vector<int32_t>{30, 31, 33}));
}

}  // namespace
}  // namespace qvtest
