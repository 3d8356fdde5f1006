#include <gtest/gtest.h>

#include "core/DefaultProject.h"
#include "core/ProjectFixture.h"

using namespace ywx;
using namespace qvtest;

TEST_F(CProjectTest, ABareProjectIsAttachedAndEmpty)
{
    XPtr<CProject> project;
    EXPECT_EQ(CreateDefaultProject(nullptr, m_host.Get(), false, nullptr), kNewProjectBadArguments);
    ASSERT_FALSE(IsFailureCode(CreateDefaultProject(&project, m_host.Get(), false, nullptr)));
    ASSERT_TRUE(project);
    EXPECT_FALSE(project->IsNotAttached());
    XPtr<XIterator> fields;
    project->GetFieldDefs(&fields);
    EXPECT_EQ(fields->GetCount(), 0);

    // A template must be a template project.
    XPtr<CProject> made;
    EXPECT_EQ(CreateDefaultProject(&made, m_host.Get(), false, project.Get()),
              kNewProjectBadArguments);
    EXPECT_FALSE(made);
    // The content of a new chart is not made here.
    EXPECT_EQ(CreateDefaultProject(&made, m_host.Get(), true, nullptr), kNewProjectContentMissing);
    EXPECT_FALSE(made);
}

TEST(DefaultProjectTest, RoundDownToOneMod4)
{
    const int32_t cases[][2] = {{1, 1}, {2, 1},   {3, 1},   {4, 1}, {5, 5},
                                {8, 5}, {29, 29}, {30, 29}, {0, 0}, {-3, -3}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundDownToOneMod4(c[0]), c[1]) << c[0];
    }
}
