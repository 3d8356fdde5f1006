#include <gtest/gtest.h>

#include "model/CPerson.h"
#include "model/PositionFixture.h"
#include "styles/PictureRefresh.h"

using namespace ywx;

namespace qvtest {
namespace {

// The refresh after picture downloads reaches a box's person through the service that
// positions install at start-up.
TEST_F(PositionTest, TheRefreshFindsTheBoxsPersonThroughItsRecord)
{
    const SPictureRefreshServices installed = SetPictureRefreshServices({});
    SetPictureRefreshServices(installed);
    ASSERT_EQ(installed.getPositionPerson, &CPosition::PersonOf);

    CRecord* record = AddRecord(10);
    ASSERT_NE(record, nullptr);
    CPosition* box = Box(m_root, 10);
    ASSERT_NE(box, nullptr);
    XPtr<CDataUnknown> person;
    EXPECT_FALSE(CPosition::PersonOf(box, person));  // the record links nobody yet
    EXPECT_TRUE(person.IsNull());

    const int32_t personId = 500;
    ASSERT_NE(m_project->CreateObject(m_scenario, kTypePerson, personId, nullptr), nullptr);
    record->SetProperty(kRecordPerson, &personId, 0);
    ASSERT_TRUE(CPosition::PersonOf(box, person));
    EXPECT_EQ(person->GetTypeCode(), kTypePerson);
    EXPECT_EQ(person->GetId(), personId);

    // Neither the root (no record) nor an object that is no box has a person.
    EXPECT_FALSE(CPosition::PersonOf(m_root, person));
    EXPECT_FALSE(CPosition::PersonOf(record, person));
    EXPECT_FALSE(CPosition::PersonOf(nullptr, person));
}

}  // namespace
}  // namespace qvtest
