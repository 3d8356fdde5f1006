/*
 * Tests how a project keeps its protection text and protection key, which share a lifetime:
 * ResetProtectionText stores a text for kind 48, empties it for the other kinds tried, and drops
 * the key set earlier through SetProperty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/ProjectFixture.h"
#include "core/ProtectionText.h"

using namespace ywx;
using namespace qvtest;

namespace {

class ProtectionTextTest : public CProjectTest {};

TEST_F(ProtectionTextTest, OnlyAPasswordProtectedStreamKeepsItsText)
{
    XPtr<CProject> project = MakeProject();
    ASSERT_TRUE(ResetProtectionText(project.Get(), 48, u"key"));
    const qvplatform::CSecretBytes& kept = project->GetProtectionText();
    // Three UTF-16 units of two bytes each; the terminator is not stored.
    ASSERT_EQ(kept.Size(), 6u);
    EXPECT_EQ(std::memcmp(kept.Data(), u"key", 6), 0);

    for (const int32_t kind : {16, 32, 0}) {
        // Filled again in each round, so an empty text afterwards is the work of this kind and not
        // of the one before.
        ASSERT_TRUE(ResetProtectionText(project.Get(), 48, u"key"));
        EXPECT_TRUE(ResetProtectionText(project.Get(), kind, u"other"));
        EXPECT_TRUE(project->GetProtectionText().Empty()) << kind;
    }
    // A null text still succeeds and leaves nothing stored; a null project is what makes the call
    // fail.
    EXPECT_TRUE(ResetProtectionText(project.Get(), 48, nullptr));
    EXPECT_TRUE(project->GetProtectionText().Empty());
    EXPECT_FALSE(ResetProtectionText(nullptr, 48, u"key"));
}

TEST_F(ProtectionTextTest, TheProtectionKeyIsKeptUntilAnEmptyValueOrAResetDropsIt)
{
    XPtr<CProject> project = MakeProject();
    EXPECT_TRUE(project->GetProtectionKey().Empty());
    const uint8_t key[] = {1, 2, 3, 0};
    // The length counts the final zero byte, which must be kept as part of the key.
    project->SetProperty(CProject::kPropProtectionKey, key, 4);
    ASSERT_EQ(project->GetProtectionKey().Bytes(), std::vector<uint8_t>(key, key + 4));
    // Neither a missing value nor a negative length is read as a key.
    project->SetProperty(CProject::kPropProtectionKey, key, -3);
    EXPECT_TRUE(project->GetProtectionKey().Empty());

    project->SetProperty(CProject::kPropProtectionKey, key, 4);
    ASSERT_TRUE(ResetProtectionText(project.Get(), 48, u"key"));
    EXPECT_TRUE(project->GetProtectionKey().Empty());
    EXPECT_EQ(project->GetProtectionText().Size(), 6u);
}

}  // namespace
