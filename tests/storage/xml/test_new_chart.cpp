/*
 * Makes a project through CreateDefaultProject once with content and once without, and looks at
 * its main sub chart. With content there must be one box under the root and nothing below that
 * box; without content there must be no sub chart.
 */
#include <gtest/gtest.h>

#include "ContentReadFixture.h"
#include "core/DefaultProject.h"
#include "core/ResultCodes.h"
#include "entities/XChSubChart.h"
#include "model/CPosition.h"

namespace {

using namespace qvtest;

// New charts over the real model, as the application makes them.
class NewChart : public ContentReadTest {};

TEST_F(NewChart, ANewChartHasOneTopBoxAndABareProjectNone)
{
    for (const bool withContent : {true, false}) {
        SCOPED_TRACE(withContent);
        ywx::XPtr<ywx::CProject> project;
        const int32_t status =
            ywx::CreateDefaultProject(&project, m_host.Get(), withContent, nullptr);
        ASSERT_FALSE(ywx::IsFailureCode(status)) << status;
        ASSERT_TRUE(project);
        ywx::XPtr<ywx::XChSubChart> subChart;
        if (!withContent) {
            // Either a false return or an empty pointer counts as having no sub chart.
            EXPECT_FALSE(project->GetMainSubChart(&subChart) && subChart);
            continue;
        }
        ASSERT_TRUE(project->GetMainSubChart(&subChart) && subChart);
        auto* root = dynamic_cast<ywx::CPosition*>(subChart->GetRootPosition());
        ASSERT_TRUE(root);
        // Counted in the loop so that each top box is also checked for children.
        size_t tops = 0;
        for (ywx::CPosition* top : root->Children()) {
            EXPECT_TRUE(top);
            EXPECT_TRUE(top->Children().empty());
            ++tops;
        }
        EXPECT_EQ(tops, 1u);
    }
}

}  // namespace
