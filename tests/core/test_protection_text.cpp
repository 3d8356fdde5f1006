#include <gtest/gtest.h>

#include <cstring>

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
    ASSERT_EQ(kept.Size(), 6u);
    EXPECT_EQ(std::memcmp(kept.Data(), u"key", 6), 0);

    for (const int32_t kind : {16, 32, 0}) {
        ASSERT_TRUE(ResetProtectionText(project.Get(), 48, u"key"));
        EXPECT_TRUE(ResetProtectionText(project.Get(), kind, u"other"));
        EXPECT_TRUE(project->GetProtectionText().Empty()) << kind;
    }
    EXPECT_TRUE(ResetProtectionText(project.Get(), 48, nullptr));
    EXPECT_TRUE(project->GetProtectionText().Empty());
    EXPECT_FALSE(ResetProtectionText(nullptr, 48, u"key"));
}

}  // namespace
