/*
 * Checks that a read context creates its own scenario in an attached project, and that creating
 * the XML module installs ReadChartContent as the content reader.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>

#include "ContentTestSupport.h"
#include "core/CProject.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "storage/FileResult.h"
#include "storage/xml/CReader.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/xml/ChartContent.h"

namespace {

using namespace qvtest;
using namespace QVML;

TEST(ChartContent, TheReadFillsAScenarioOfItsOwn)
{
    XPtr<CContentHost> host(new CContentHost);
    XPtr<CProject> project(new CProject(host.Get()));
    ASSERT_TRUE(project->Attach());
    CXmlTree tree;
    ASSERT_EQ(ParseChartXml(QByteArray::fromStdString(ChartDocument("")), &tree).outcome,
              EParseOutcome::kChart);
    CRecordingMonitor monitor;
    CXmlReadContext context(tree, project.Get(), &monitor);
    // Building the context creates no scenario; that waits for CreateReadScenario, called here
    // inside an edit.
    EXPECT_EQ(context.Scenario(), nullptr);
    project->BeginEdit();
    ASSERT_TRUE(context.CreateReadScenario());
    project->EndEdit();
    ASSERT_NE(context.Scenario(), nullptr);
    ASSERT_NE(context.RootSubChart(), nullptr);
    XPtr<XChScenario> owner;
    ASSERT_TRUE(context.RootSubChart()->GetScenario(owner));
    EXPECT_EQ(static_cast<XObj*>(owner.Get()), static_cast<XObj*>(context.Scenario()));
}

TEST(ChartContent, TheXmlModuleInstallsTheContentReader)
{
    // The setter returns the reader it replaces. Clearing it first means that a reader found
    // afterwards was installed by CreateXmlModule.
    const ChartContentReader before = SetChartContentReader(nullptr);
    CreateXmlModule();
    // One call restores the earlier reader and returns the installed one for the comparison.
    EXPECT_EQ(SetChartContentReader(before), &ReadChartContent);
}

}  // namespace
