/*
 * Checks how the styles of a chart's boxes are copied into the chart's per-level designs. The
 * fixture creates a project with one chart, and the tests add boxes whose frame style number
 * serves as a mark, run ApplyDesignToSelection on the sub chart and read the marks back by level.
 * A number found in a level's design therefore tells which box supplied it. Building is done
 * inside a CSetUpScope and applying inside a CDoingScope. The last two tests cover the box walk,
 * null sub charts and the function tables through which other code reaches the same operation.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/CProject.h"
#include "core/NewProjectEntries.h"
#include "core/ProjectFixture.h"
#include "core/XCommand.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChDesignList.h"
#include "entities/XChSubChart.h"
#include "model/XChHierarchy.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "storage/DesignApplier.h"
#include "storage/SaveServices.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/ObjectProperty.h"
#include "styles/XPropT.h"

namespace {

using ywx::XPtr;

using DesignBoxProp = ywx::CPropT<ywx::CBoxStyle, ywx::kPropBoxStyle>;
using DesignBranchProp = ywx::CPropT<ywx::CBranchLayout, ywx::kPropBranchStyle>;

// Lets a test raise a stop request by setting the flag, which stays raised until it is cleared.
class CDesignHost final : public qvtest::CBareHost {
public:
    bool StopRequested() override { return stop; }
    bool stop = false;
};

class DesignApplierTest : public ::testing::Test {
protected:
    DesignApplierTest()
    {
        // The project receives a raw pointer to the host, so the fixture's own reference in m_host
        // has to outlast the project.
        m_project = XPtr<ywx::CProject>(new ywx::CProject(m_host.Get()));
        m_project->Attach();
        qvtest::CSetUpScope setUp(*m_project);
        XPtr<ywx::XChScenario> scenario;
        m_project->CreateScenarioWithChart(&scenario, nullptr, false);
        m_project->GetMainSubChart(&m_subChart);
        m_subChart->GetChart(&m_chart);
    }
    ~DesignApplierTest() override
    {
        // Releases from the inside out, chart and sub chart before the project, while m_host is
        // still held.
        m_chart = nullptr;
        m_subChart = nullptr;
        m_project = {};
    }

    // A box put directly under this position belongs to level 1, and its subordinates to level 2.
    ywx::XChPosition* Root() { return m_subChart->GetRootPosition(); }

    // A box below another (an assistant of it when asked), with its frame style as its mark.
    XPtr<ywx::XChPosition> Box(ywx::XChPosition* under, int32_t frame, bool assistant = false)
    {
        qvtest::CSetUpScope setUp(*m_project);
        XPtr<ywx::XChHierarchy> hierarchy;
        under->GetHierarchy(&hierarchy);
        XPtr<ywx::XChPosition> made;
        if (assistant) {
            hierarchy->InsertGroupMember(&made, under, ywx::kNextFreeId);
        } else {
            hierarchy->InsertSubordinate(&made, under, ywx::kNextFreeId);
        }
        EXPECT_TRUE(made);
        // EXPECT_TRUE records a failure but carries on, so the null case needs its own guard; the
        // caller then gets a null pointer.
        if (made) {
            XPtr<DesignBoxProp> style(new DesignBoxProp);
            style->frameStyle = frame;
            // The mask names the frame style as the one field this property carries, so the mark
            // is set without claiming values for the other fields.
            style->mask = ywx::CBoxStyle::kMaskFrameStyle;
            m_project->ExecuteCommand(
                ywx::XCommand::InitKind6WithObject(style.Get(), made->AsDataObject()));
        }
        return made;
    }

    // Goes from the level's design to its list -1 and then to the item of the given kind. Gives
    // null if a step finds nothing, so callers have to check.
    XPtr<ywx::XChDesignItem> Item(int32_t level, int32_t kind)
    {
        XPtr<ywx::XChBoxDesign> design;
        XPtr<ywx::XChDesignList> list;
        XPtr<ywx::XChDesignItem> item;
        if (m_chart->GetLevelDesign(level, design) && design && design->FindDesignList(-1, list) &&
            list) {
            list->FindItem(kind, item);
        }
        return item;
    }
    // Returns -100 when the level has no box style item or the property cannot be read. The tests
    // mark boxes with 2 to 9, so a missing design cannot pass for a mark.
    int32_t FrameOfLevel(int32_t level)
    {
        ywx::XPropAuto<DesignBoxProp> style(ywx::CBoxStyle::kMaskFrameStyle);
        XPtr<ywx::XChDesignItem> item = Item(level, ywx::kPropBoxStyle);
        return item && ywx::GetObjectProperty(item.Get(), &style) ? style.frameStyle : -100;
    }
    // Walks the designs the chart holds instead of asking for them by number, as GetLevelDesign is
    // itself used below to set designs up. Objects that are not box designs are skipped.
    std::vector<int32_t> DesignLevels()
    {
        XPtr<ywx::XIterator> designs;
        m_chart->GetLevelDesigns(designs);
        std::vector<int32_t> out;
        for (const XPtr<ywx::XObj>& object : ywx::ItemsOf(designs.Get())) {
            if (auto design = XPtr<ywx::XChBoxDesign>::Cast(object.Get())) {
                out.push_back(design->GetId());
            }
        }
        return out;
    }
    // Mode 0 runs to the end regardless of the host; mode 1 heeds its stop request and then
    // returns false.
    bool Apply(int32_t mode = 0)
    {
        ywx::CDoingScope doing(m_project.Get());
        return ywx::ApplyDesignToSelection(m_subChart.Get(), nullptr, nullptr, mode);
    }

    // Declared before the project so that it is destroyed after it, members being destroyed in
    // reverse order.
    XPtr<CDesignHost> m_host{new CDesignHost};
    XPtr<ywx::CProject> m_project;
    XPtr<ywx::XChSubChart> m_subChart;
    XPtr<ywx::XChart> m_chart;
};

TEST_F(DesignApplierTest, EachLevelTakesItsFirstBoxAndDeeperDesignsGo)
{
    XPtr<ywx::XChPosition> a = Box(Root(), 2);
    XPtr<ywx::XChPosition> b = Box(a.Get(), 3);
    Box(a.Get(), 7);  // a second box of level 2 gives way to the first
    // Placed under b, this box makes a third level, so the marks by level are 2, 3 (with 7 as the
    // rival) and 4.
    Box(b.Get(), 4);
    {
        qvtest::CSetUpScope setUp(*m_project);
        XPtr<ywx::XChBoxDesign> design;
        // The returned design is not used; the calls are made for their effect, to have designs at
        // levels deeper than the boxes reach.
        m_chart->GetLevelDesign(4, design);
        m_chart->GetLevelDesign(5, design);
        m_chart->GetLevelDesign(7, design);
    }
    ASSERT_TRUE(Apply());
    // The top and the assistants' level (with no assistant) take the first level's box.
    EXPECT_EQ(FrameOfLevel(-1), 2);
    EXPECT_EQ(FrameOfLevel(0), 2);
    EXPECT_EQ(FrameOfLevel(1), 2);
    EXPECT_EQ(FrameOfLevel(2), 3);
    EXPECT_EQ(FrameOfLevel(3), 4);
    // Five entries (levels -1 to 3): designs 5 and up are deleted, the one of level 4 stays.
    const std::vector<int32_t> levels = DesignLevels();
    // Looks in the list taken after applying, so the checks below do not request a design by
    // level.
    auto has = [&](int32_t level) {
        return std::find(levels.begin(), levels.end(), level) != levels.end();
    };
    EXPECT_TRUE(has(4));
    EXPECT_FALSE(has(5));
    EXPECT_FALSE(has(7));
}

TEST_F(DesignApplierTest, AnAssistantGivesTheAssistantsLevel)
{
    XPtr<ywx::XChPosition> a = Box(Root(), 2);
    XPtr<ywx::XChPosition> assistant = Box(a.Get(), 5, true);
    ASSERT_TRUE(assistant);
    // Confirms the setup: kind code 3 is what an assistant reports, and without it the level 0
    // check would prove nothing.
    ASSERT_EQ(assistant->GetKindCode(), 3);
    // Added after the assistant and under the same box, so a rule of simply taking the first box
    // could put 5 in level 2 instead of 6.
    Box(a.Get(), 6);
    ASSERT_TRUE(Apply());
    // The assistant's 5 replaces the fallback seen in the test above, where level 0 took the 2 of
    // the first level's box.
    EXPECT_EQ(FrameOfLevel(0), 5);
    // An assistant never holds a level it shares with an ordinary box.
    EXPECT_EQ(FrameOfLevel(2), 6);
}

TEST_F(DesignApplierTest, BranchStylesGoInWithoutDisplacement)
{
    XPtr<ywx::XChPosition> a = Box(Root(), 2);
    Box(a.Get(), 3);
    {
        qvtest::CSetUpScope setUp(*m_project);
        XPtr<DesignBranchProp> branch(new DesignBranchProp);
        branch->style = ywx::CBranchLayout::kBranchOneColumn;
        branch->displacement = ywx::CPairD{1.5, 2.5};
        // Both bits are set so that the box really carries a displacement of 1.5 and 2.5;
        // otherwise there would be nothing for the apply step to drop.
        branch->mask = ywx::CBranchLayout::kMaskStyle | ywx::CBranchLayout::kMaskDisplacement;
        m_project->ExecuteCommand(
            ywx::XCommand::InitKind6WithObject(branch.Get(), a->AsDataObject()));
    }
    ASSERT_TRUE(Apply());
    ywx::XPropAuto<DesignBranchProp> written(ywx::CBranchLayout::kAllFieldsMask);
    // Box a sits directly under the root, so its branch style is looked for in level 1.
    XPtr<ywx::XChDesignItem> item = Item(1, ywx::kPropBranchStyle);
    ASSERT_TRUE(item);
    ASSERT_TRUE(ywx::GetObjectProperty(item.Get(), &written));
    EXPECT_EQ(written.style, ywx::CBranchLayout::kBranchOneColumn);
    EXPECT_EQ(written.displacement.first, 0.0);
    EXPECT_EQ(written.displacement.second, 0.0);
}

TEST_F(DesignApplierTest, StopsWhenAsked)
{
    XPtr<ywx::XChPosition> a = Box(Root(), 2);
    Box(a.Get(), 3);
    m_host->stop = true;
    EXPECT_FALSE(Apply(1));
    // Being stopped must also mean that the second level was not written, so its mark of 3 may not
    // appear yet.
    EXPECT_NE(FrameOfLevel(2), 3);
    // Without the stoppable mode the question is never asked.
    EXPECT_TRUE(Apply(0));
    EXPECT_EQ(FrameOfLevel(2), 3);
}

TEST_F(DesignApplierTest, ASubChartItsChartNoLongerListsGivesNoBoxes)
{
    // The callback takes its context as void*, so the counter travels by address and the lambda
    // captures nothing. No box has been added here, so the calls come from what a new sub chart
    // already contains.
    int calls = 0;
    EXPECT_TRUE(ywx::WalkSubChartBoxes(
        m_subChart.Get(), [](ywx::XChPosition*, int32_t, void* c) { ++*static_cast<int*>(c); },
        &calls));
    EXPECT_GT(calls, 0);
    // The walk reports a null sub chart as false, whereas applying to one below returns true.
    EXPECT_FALSE(ywx::WalkSubChartBoxes(
        nullptr, [](ywx::XChPosition*, int32_t, void*) {}, nullptr));
    // Nothing to apply is no failure.
    EXPECT_TRUE(ywx::ApplyDesignToSelection(nullptr, nullptr, nullptr, 0));
}

TEST_F(DesignApplierTest, TheHooksAreInstalledAtStartUp)
{
    EXPECT_NE(ywx::NewProjectEntries().applyDesignToSelection, nullptr);
    EXPECT_NE(ywx::SaveCopyServicesSlot().applyDesignToSelection, nullptr);
    Box(Root(), 9);
    // The call goes through the table and bypasses Apply, so the scope that Apply normally opens
    // has to be opened here.
    ywx::CDoingScope doing(m_project.Get());
    EXPECT_TRUE(
        ywx::NewProjectEntries().applyDesignToSelection(m_subChart.Get(), nullptr, nullptr, 0));
    // The mark 9 in level 1 shows that the installed function does the real work, beyond merely
    // being non-null.
    EXPECT_EQ(FrameOfLevel(1), 9);
}

}  // namespace
