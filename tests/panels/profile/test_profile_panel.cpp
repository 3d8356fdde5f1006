/*
 * Tests the Profile panel, which lists a project's profiles in a combo box and shows the chosen
 * one in a grid, HTML or composite view. The fakes answer for the application, the chart and the
 * chart view; the panel learns of changes when the application announces an active view, a closing
 * project or an update. Most tests create their profiles and set the chart's profile first and
 * then call Open, which installs a command runner that writes the chosen profile back to the fake
 * chart. Later tests put the panel over a real row of boxes to check walking, selection picking
 * and reloads, and one tests the picking function by itself.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

#include "../../view/ChartViewFakes.h"
#include "../SidePanelFakes.h"
#include "ProfileHtmlFixture.h"
#include "core/XCommand.h"
#include "model/XChart.h"
#include "panels/info/CHtmlProfileCtl.h"
#include "panels/info/IProfileControl.h"
#include "panels/profile/CProfilePanel.h"
#include "panels/profile/ProfileSelectionPick.h"
#include "scene/CQVSelection.h"
#include "ui/PaletteCreators.h"
#include "ui/panels/CPanelLink.h"

namespace {

using ywx::CProfilePanel;
using ywx::CProfileStyle;
using ywx::CProfileViewSet;

// A chart that names its assigned profile.
class CPpChart final : public ywx::CObj, public ywx::XChart {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    // Answers 1 with a profile and -1 without one. The out pointer is written in both cases, so a
    // chart without a profile hands out null.
    int32_t GetProfile(ywx::XPtr<ywx::XChProfile>& out) override
    {
        out = m_profile;
        return m_profile ? 1 : -1;
    }
    ywx::XPtr<ywx::XChProfile> m_profile;
};

// A chart view over a row of boxes that answers the project and the chart of the test.
class CPpRowView final : public viewtest::CTestView {
public:
    // The scene shows the row; the panel reads the test's chart.
    ywx::XChart* GetChartToShow() override { return m_shown; }
    ywx::XChart* GetChartObject() override { return m_chart; }
    ywx::CProject* GetChartProject() override { return m_project; }
    ywx::XChart* m_shown = nullptr;
    ywx::XChart* m_chart = nullptr;
    ywx::CProject* m_project = nullptr;
};

// Joins a fake application, a fake chart and a chart view to the real project. The panel is not
// made in the constructor, so that a test can first add profiles, set the chart's profile or go
// its own way in creating it.
class ProfilePanelTest : public qvtest::ProfileHtmlTest {
protected:
    ProfilePanelTest()
    {
        m_app = ywx::XPtr<qvtest::CSidePanelApp>(new qvtest::CSidePanelApp);
        m_chart = ywx::XPtr<CPpChart>(new CPpChart);
        // The view keeps plain pointers; the chart and the project are owned by the fixtures.
        m_view.m_chart = m_chart.Get();
        m_view.m_project = m_project.Get();
    }
    // The panel is made without a parent, so it is deleted by hand, while the application, the
    // chart and the project it refers to still exist.
    ~ProfilePanelTest() override
    {
        delete m_panel;
        m_app->m_view = nullptr;
    }

    // Makes the panel shown, with the view active; commands are run on the test's chart.
    void Open(ywx::CQVView* active)
    {
        // The application must know the view before the panel is created and told about it, as the
        // panel can ask for it from then on.
        m_app->m_view = active;
        m_panel = new CProfilePanel(nullptr);
        ASSERT_TRUE(m_panel->Create(m_app.Get(), nullptr));
        m_panel->resize(400, 300);
        // Takes the place of running commands on the project. It records each command and then
        // assigns the profile to the fake chart, so that a panel that reads the chart again finds
        // the choice made.
        m_panel->SetCommandRunner([this](const ywx::XCommand& command) {
            m_commands.push_back(command);
            m_chart->m_profile = ywx::XPtr<ywx::XChProfile>::Cast(command.Value().GetObject());
        });
        // Showing comes before the activation: a hidden panel only records the profile and leaves
        // its views alone.
        m_panel->PassShownState(true);
        m_app->NotifyActive(active);
        // Lets work that the panel has put off until the event loop runs take place before the
        // test looks at it.
        QCoreApplication::processEvents();
    }

    // Reads the list in its displayed order, so the comparisons in the tests check order as well
    // as content.
    std::vector<QString> ComboTexts() const
    {
        std::vector<QString> texts;
        for (int i = 0; i < m_panel->GetCombo()->count(); ++i) {
            texts.push_back(m_panel->GetCombo()->itemText(i));
        }
        return texts;
    }
    QWidget* ShownView() const
    {
        ywx::IProfileControl* view = m_panel->GetCurrentView();
        // A widget counts as visible in Qt only if its parents are shown too, so null means either
        // no current view or one that the user could not see.
        return view && view->GetWindow()->isVisible() ? view->GetWindow() : nullptr;
    }
    QWidget* ViewWindow(int index) const { return m_panel->GetViews().View(index)->GetWindow(); }

    ywx::XPtr<qvtest::CSidePanelApp> m_app;
    ywx::XPtr<CPpChart> m_chart;
    qvtest::CSidePanelView m_view;
    CProfilePanel* m_panel = nullptr;
    std::vector<ywx::XCommand> m_commands;
};

TEST_F(ProfilePanelTest, RegisteredAndEmptyAtFirst)
{
    // Starts from an empty registry, so that the creator found below can only come from the
    // registration that follows.
    ywx::ClearPaletteCreators();
    ywx::RegisterSidePanelCreators();
    const ywx::PaletteCreator* creator = ywx::FindPaletteCreator(ywx::CQVPalette::kProfile);
    ASSERT_NE(creator, nullptr);
    ywx::CQVPalette* palette = (*creator)(nullptr, nullptr, m_app.Get());
    ASSERT_NE(palette, nullptr);
    // Handing the palette to m_panel also gives it to the fixture's destructor, which deletes it.
    // Open is not used here, because the test is about the panel that the registered creator
    // makes.
    m_panel = dynamic_cast<CProfilePanel*>(palette);
    ASSERT_NE(m_panel, nullptr);
    QString caption;
    m_panel->GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Profile"));
    EXPECT_EQ(m_panel->GetPaletteId(), 100);
    EXPECT_TRUE(m_app->HasNotifySink(m_panel));
    EXPECT_EQ(m_panel->ToolBarCommands(),
              (std::vector<int>{12153, 12514, 12154, 12155, 0, 13024, 13026}));
    EXPECT_EQ(m_panel->FindAction(12155)->toolTip(), QStringLiteral("Send Profile to Excel"));
    EXPECT_FALSE(m_panel->GetCombo()->isEnabled());
    EXPECT_EQ(m_panel->GetCombo()->count(), 0);
    QCoreApplication::processEvents();
    // With no chart active even the link for an empty panel stays hidden; it is meant for a chart
    // that is there but has no profile.
    EXPECT_FALSE(m_panel->GetEmptyLink()->isVisible());
    EXPECT_EQ(m_panel->GetCurrentView(), nullptr);
    // The reader has no profile editor: the link and the editing commands do nothing.
    ywx::SCommandState state;
    for (int command : {CProfilePanel::kCmdManageProfiles, CProfilePanel::kCmdEditProfile,
                        CProfilePanel::kCmdLink}) {
        // The command is recognised, hence the true result, and is then reported as disabled. The
        // two answers are separate.
        ASSERT_TRUE(m_panel->OnUpdatePaletteCommand(command, state));
        EXPECT_FALSE(state.enabled) << command;
    }
    EXPECT_FALSE(m_panel->GetEmptyLink()->isEnabled());
}

TEST_F(ProfilePanelTest, ChartWithoutProfileListsProfilesAndShowsNone)
{
    Profile(QStringLiteral("Alpha"), 0);
    Profile(QStringLiteral("Beta"), 0);
    m_panel = nullptr;
    Open(&m_view);
    QCoreApplication::processEvents();
    EXPECT_EQ(ComboTexts(),
              (std::vector<QString>{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // The list stands on its first entry although no profile is shown, so the combo's index does
    // not tell what the panel shows; GetProfileShown does.
    EXPECT_EQ(m_panel->GetCombo()->currentIndex(), 0);
    EXPECT_TRUE(m_panel->GetCombo()->isEnabled());
    EXPECT_EQ(m_panel->GetProfileShown(), nullptr);
    EXPECT_EQ(ShownView(), nullptr);
    EXPECT_TRUE(m_panel->GetEmptyLink()->isVisible());
    EXPECT_EQ(m_panel->GetEmptyLink()->text(), QStringLiteral("No profiles defined"));
}

TEST_F(ProfilePanelTest, EachKindShowsItsViewAndOneKindKeepsItsWindow)
{
    ywx::CProfile* gridA = Profile(QStringLiteral("Grid A"), 0);
    // Kind 2 is used beside kind 0 to show that different kinds can share the grid view.
    ywx::CProfile* gridB = Profile(QStringLiteral("Grid B"), 2);
    ywx::CProfile* html = Profile(QStringLiteral("Page"), CProfileStyle::kProfileHtml, 0, 0,
                                  WriteTemplate("<p>[@Name@]</p>"));
    // Has the same kind as Grid A. What sends it to the composite view is the sub-profile added
    // below, not its kind.
    ywx::CProfile* composite = Profile(QStringLiteral("Parts"), 0);
    {
        qvtest::CSetUpScope setUp(*m_project);
        ASSERT_TRUE(composite->AddSubProfile(false, gridB));
    }
    // Set before Open, so that the activation inside it finds the profile on the chart.
    m_chart->m_profile = ywx::XPtr<ywx::XChProfile>(gridA);
    Open(&m_view);
    EXPECT_EQ(m_panel->GetProfileShown(), gridA);
    EXPECT_EQ(ShownView(), ViewWindow(CProfileViewSet::kGridView));
    EXPECT_EQ(m_panel->GetCombo()->currentText(), QStringLiteral("Grid A"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_panel->GetEmptyLink()->isVisible());

    // Starts from Grid A, so the first step changes the profile but keeps the window. The last
    // step returns to the grid after two other views, which shows that an emptied view can be
    // filled again.
    const std::pair<ywx::CProfile*, int> steps[] = {
        {gridB, CProfileViewSet::kGridView},
        {html, CProfileViewSet::kHtmlView},
        {composite, CProfileViewSet::kCompositeView},
        {gridA, CProfileViewSet::kGridView},
    };
    for (const auto& [profile, index] : steps) {
        m_panel->SetProfileShown(profile);
        EXPECT_EQ(ShownView(), ViewWindow(index)) << index;
        // Goes through the other views as well, since a view left visible or still holding a
        // profile would not show up in a check of the current one.
        for (int other = 0; other < CProfileViewSet::kViewCount; ++other) {
            if (other != index) {
                EXPECT_FALSE(ViewWindow(other)->isVisible()) << index << " " << other;
                // The hidden views hold nothing.
                EXPECT_EQ(m_panel->GetViews().View(other)->GetProfile(), nullptr);
            }
        }
        EXPECT_EQ(m_panel->GetCurrentView()->GetProfile(), profile);
        EXPECT_EQ(m_panel->GetCurrentView()->GetContext(),
                  static_cast<ywx::XChProject*>(m_project.Get()));
    }
}

TEST_F(ProfilePanelTest, ChoosingAProfileAssignsItToTheChart)
{
    ywx::CProfile* alpha = Profile(QStringLiteral("Alpha"), 0);
    ywx::CProfile* beta = Profile(QStringLiteral("Beta"), 0);
    m_chart->m_profile = ywx::XPtr<ywx::XChProfile>(alpha);
    Open(&m_view);
    ASSERT_EQ(m_panel->GetProfileShown(), alpha);

    // The key goes to the combo box as it would from a user, which makes Qt report a choice.
    // Moving down from Alpha at index 0 reaches Beta at index 1.
    m_panel->GetCombo()->setFocus();
    QTest::keyClick(m_panel->GetCombo(), Qt::Key_Down);
    ASSERT_EQ(m_commands.size(), 1u);
    EXPECT_EQ(m_commands[0].Kind(), ywx::kCmdSetLinkedObject);
    EXPECT_EQ(m_commands[0].Target(), static_cast<ywx::XObj*>(m_chart.Get()));
    // Set by the runner from the command's value, so this checks which profile the command
    // carried.
    EXPECT_EQ(m_chart->m_profile.Get(), static_cast<ywx::XChProfile*>(beta));
    EXPECT_EQ(m_panel->GetProfileShown(), beta);
    EXPECT_EQ(m_panel->GetCombo()->currentText(), QStringLiteral("Beta"));

    // Without an active chart view nothing is sent, and the choice is shown all the same.
    m_app->m_view = nullptr;
    QTest::keyClick(m_panel->GetCombo(), Qt::Key_Up);
    // Still the one command from the first choice: the second found no chart to send it to.
    EXPECT_EQ(m_commands.size(), 1u);
    EXPECT_EQ(m_panel->GetProfileShown(), alpha);
}

TEST_F(ProfilePanelTest, ChoosingRunsTheCommandOnTheProject)
{
    ywx::CProfile* alpha = Profile(QStringLiteral("Alpha"), 0);
    Profile(QStringLiteral("Beta"), 0);
    // Repeats the steps of Open without the command runner, so that the choice takes the panel's
    // own way to the project.
    m_app->m_view = &m_view;
    m_panel = new CProfilePanel(nullptr);
    ASSERT_TRUE(m_panel->Create(m_app.Get(), nullptr));
    m_panel->PassShownState(true);
    m_app->NotifyActive(&m_view);
    // A chart of another project refuses the link, but the command reaches the project in an
    // edit of its own and leaves no edit open.
    m_panel->GetCombo()->setCurrentIndex(0);
    // Setting the index from code does not make Qt emit the signal for a user's choice, so the
    // handler is called directly.
    m_panel->OnProfileChosen();
    // A depth above 0 would mean that the edit begun for the command was left open, even though
    // the link was refused.
    EXPECT_EQ(m_project->GetDoingDepth(), 0);
    EXPECT_EQ(m_panel->GetProfileShown(), alpha);
}

TEST_F(ProfilePanelTest, HiddenProfilesAreNotListed)
{
    Profile(QStringLiteral("Alpha"), 0);
    // Created between the two listed profiles, so the test also shows that leaving one out keeps
    // the order of the rest.
    ywx::CProfile* hidden = Profile(QStringLiteral("Secret"), 0, CProfileStyle::kMaskOption2,
                                    CProfileStyle::kOptionHidden);
    Profile(QStringLiteral("Gamma"), 0);
    m_chart->m_profile = ywx::XPtr<ywx::XChProfile>(hidden);
    Open(&m_view);
    EXPECT_EQ(ComboTexts(),
              (std::vector<QString>{QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
    // The chart's profile is shown though not listed; the list selects none.
    EXPECT_EQ(m_panel->GetProfileShown(), hidden);
    // The index must be -1 and not 0: selecting Alpha would name a profile other than the one
    // shown.
    EXPECT_EQ(m_panel->GetCombo()->currentIndex(), -1);
    EXPECT_EQ(ShownView(), ViewWindow(CProfileViewSet::kGridView));
}

TEST_F(ProfilePanelTest, HiddenPanelOnlyRecordsUntilShown)
{
    ywx::CProfile* alpha = Profile(QStringLiteral("Alpha"), 0);
    Open(&m_view);
    EXPECT_EQ(m_panel->GetProfileShown(), nullptr);
    // Hidden first and only then given a profile and an activation, so the panel gets the news
    // while it is out of sight.
    m_panel->PassShownState(false);
    m_chart->m_profile = ywx::XPtr<ywx::XChProfile>(alpha);
    m_app->NotifyActive(&m_view);
    // Recorded, but the view is not touched.
    EXPECT_EQ(m_panel->GetProfileShown(), alpha);
    // No view was ever chosen in this test, because Open found no profile; a view here would mean
    // that the hidden panel had done the work anyway.
    EXPECT_EQ(m_panel->GetCurrentView(), nullptr);
    // Showing the panel is enough to apply what was recorded; no second activation is needed.
    m_panel->PassShownState(true);
    EXPECT_EQ(m_panel->GetCurrentView()->GetProfile(), alpha);
    EXPECT_EQ(ShownView(), ViewWindow(CProfileViewSet::kGridView));
}

TEST_F(ProfilePanelTest, ClosingTheShownDocumentEmptiesThePanel)
{
    m_chart->m_profile = ywx::XPtr<ywx::XChProfile>(Profile(QStringLiteral("Alpha"), 0));
    Open(&m_view);
    ASSERT_NE(m_panel->GetProfileShown(), nullptr);
    // A second project on the same host. Its closing is announced first and must leave the panel
    // as it is.
    ywx::XPtr<ywx::CProject> other(new ywx::CProject(m_host.Get()));
    ASSERT_TRUE(other->Attach());
    m_app->BroadcastProjectClosing(qvtest::SidePanelProjectObject(other.Get()));
    EXPECT_EQ(m_panel->GetProject(), m_project.Get());
    EXPECT_NE(m_panel->GetProfileShown(), nullptr);

    // Now the panel's own project closes. The panel has to drop the project, the profile, the list
    // and the view together, as all of them lead back into it.
    m_app->BroadcastProjectClosing(qvtest::SidePanelProjectObject(m_project.Get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_panel->GetProject(), nullptr);
    EXPECT_EQ(m_panel->GetProfileShown(), nullptr);
    EXPECT_EQ(m_panel->GetCombo()->count(), 0);
    EXPECT_FALSE(m_panel->GetCombo()->isEnabled());
    EXPECT_EQ(ShownView(), nullptr);
    EXPECT_FALSE(m_panel->GetEmptyLink()->isVisible());
}

TEST_F(ProfilePanelTest, ChangedProfilesAreReadAgain)
{
    ywx::CProfile* alpha = Profile(QStringLiteral("Alpha"), 0);
    Open(&m_view);
    {
        // The rename is not announced to the panel. The list therefore keeps the old name until it
        // is read again, which makes the combo text a test of whether a reload took place.
        qvtest::CSetUpScope setUp(*m_project);
        alpha->SetName(ywx::XVariant::InitString(QStringLiteral("Renamed")));
    }
    // A change of another project, or one that touches no profile, changes nothing.
    qvtest::CSidePanelUpdate quiet(qvtest::SidePanelProjectObject(m_project.Get()));
    m_app->BroadcastChange(quiet);
    EXPECT_EQ(ComboTexts(), (std::vector<QString>{QStringLiteral("Alpha")}));

    qvtest::CSidePanelUpdate update(qvtest::SidePanelProjectObject(m_project.Get()));
    // Objects are filed under their type. One entry under the profile type is what makes the panel
    // read the list again.
    update.m_flagged[ywx::kTypeProfile].push_back(alpha);
    m_app->BroadcastChange(update);
    EXPECT_EQ(ComboTexts(), (std::vector<QString>{QStringLiteral("Renamed")}));
}

// An in-place editor of the chart that is always editing.
class CPpEditor final : public ywx::IQVEditor {
public:
    bool BeginEdit(ywx::XChartApp*) override { return true; }
    bool EndEdit(ywx::XChartApp*) override { return true; }
    bool IsEditing() override { return true; }
};

TEST_F(ProfilePanelTest, AClickInThePanelEndsTheChartsEditorFirst)
{
    m_chart->m_profile = ywx::XPtr<ywx::XChProfile>(Profile(QStringLiteral("Alpha"), 0));
    Open(&m_view);
    QWidget* grid = ViewWindow(CProfileViewSet::kGridView);
    // A click is sent to the grid below, so it must really be on screen.
    ASSERT_TRUE(grid->isVisible());
    CPpEditor editor;
    m_app->m_editor = &editor;
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(5, 5));
    // The click made the panel ask the application to end the edit, and the editor is gone
    // afterwards.
    EXPECT_EQ(m_app->m_endRequests, 1);
    EXPECT_EQ(m_app->m_editor, nullptr);

    // An editor that will not end keeps the click from the panel.
    m_app->m_editor = &editor;
    // Makes the fake application refuse to end the edit. The request is still counted, so the
    // count goes from 1 to 2 while the editor stays.
    m_app->m_editorKeeps = true;
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_app->m_endRequests, 2);
    EXPECT_EQ(m_app->m_editor, &editor);
    // The editor is a local object that ends with the test body, before the fixture is taken down,
    // so the application must not keep its address.
    m_app->m_editor = nullptr;
}

// A position at a depth below a chain of parents, of a link kind.
class CPpPosition final : public ywx::CObj, public ywx::XChPosition {
public:
    // The parent is a plain pointer, so it has to outlive its children. The test makes parents
    // first, and locals are destroyed in reverse order.
    CPpPosition(int32_t kind, CPpPosition* parent) : m_kind(kind), m_parent(parent) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetKindCode() override { return m_kind; }
    int32_t GetLinkKind() override { return m_kind; }
    // Answers the kind of this position's own link, not the parent's. At the top it hands out null
    // and answers -1, which ends a walk up the chain.
    int32_t GetParent(ywx::XPtr<ywx::XChPosition>* out) override
    {
        *out = ywx::XPtr<ywx::XChPosition>(m_parent);
        return m_parent ? m_kind : -1;
    }
    int32_t m_kind;
    CPpPosition* m_parent;
};

TEST(ProfileSelectionPickTest, PicksTheSelectedBoxNearestTheTop)
{
    using Made = ywx::XPtr<CPpPosition>;
    // The chain gives the depths: top 0, manager and unnumbered 1, assistant and report 2, deep 3.
    // Kind 3 is the assistant and kind 5 the one that is not picked.
    const Made top(new CPpPosition(4, nullptr));
    const Made manager(new CPpPosition(4, top.Get()));
    const Made assistant(new CPpPosition(3, manager.Get()));
    const Made report(new CPpPosition(4, manager.Get()));
    const Made deep(new CPpPosition(4, report.Get()));
    const Made unnumbered(new CPpPosition(5, top.Get()));
    // Takes the selection in the order written, since that order decides between positions of
    // equal depth.
    const auto pick = [](std::vector<const Made*> selected) {
        std::vector<ywx::XObj*> objects;
        for (const Made* made : selected) {
            // Goes to the object by way of the position interface, as the lambda below does, so
            // that the same position gives the same pointer in both and can be compared.
            objects.push_back(static_cast<ywx::XChPosition*>(made->Get()));
        }
        return static_cast<ywx::XObj*>(ywx::PickTopmostSelected(objects).Get());
    };
    const auto object = [](const Made& made) {
        return static_cast<ywx::XObj*>(static_cast<ywx::XChPosition*>(made.Get()));
    };
    EXPECT_EQ(pick({}), nullptr);
    // Depth alone is not enough: this position is at depth 1, and yet nothing is picked even
    // though it is the only one selected.
    EXPECT_EQ(pick({&unnumbered}), nullptr);
    EXPECT_EQ(pick({&deep, &report}), object(report));
    EXPECT_EQ(pick({&report, &assistant}), object(report));  // a tie keeps the first
    EXPECT_EQ(pick({&assistant, &report}), object(report));  // ... unless an assistant
    // The depths are 3, 1 and 2. The nearest one stands in the middle, so neither taking the first
    // nor taking the last would pass.
    EXPECT_EQ(pick({&deep, &manager, &report}), object(manager));
    // A missing argument is an error and throws, whereas an empty selection above just gives null.
    EXPECT_THROW(ywx::PickSelectedProfileElement(nullptr), std::invalid_argument);
}

// The Profile panel over a chart view with a row of boxes.
class ProfilePanelRowTest : public ProfilePanelTest {
protected:
    // The chart shown in the scene and the chart read by the panel are different objects here: the
    // model supplies the boxes and the fake chart the profile.
    ProfilePanelRowTest()
    {
        m_model = ywx::XPtr<viewtest::CViewModel>(new viewtest::CViewModel(4));
        m_row.m_chart = m_chart.Get();
        m_row.m_project = m_project.Get();
        m_row.m_shown = m_model.Get();
        // Comes after m_shown is set, because GetChartToShow answers null until then and the scene
        // would have no boxes to show.
        m_row.OnInitialUpdate();
    }
    // Copies the list into a vector so that tests can use an index. Neighbours in it are
    // neighbours in the row, which the walking test relies on.
    std::vector<ywx::CQVBox*> Boxes() const
    {
        ywx::CQVBoxList list;
        m_row.Scene()->CollectBoxes(list, false);
        return {list.begin(), list.end()};
    }
    ywx::CQVElement* Selected() { return m_row.GetSelection()->GetPrimary(); }

    // Declared before the view, which points to it, so it is destroyed after the view.
    ywx::XPtr<viewtest::CViewModel> m_model;
    CPpRowView m_row;
};

TEST_F(ProfilePanelRowTest, LeftAndRightWalkTheBoxes)
{
    m_chart->m_profile = ywx::XPtr<ywx::XChProfile>(Profile(QStringLiteral("Alpha"), 0));
    const std::vector<ywx::CQVBox*> boxes = Boxes();
    ASSERT_GE(boxes.size(), 3u);
    // Selected before Open, so that the panel finds the element when it is told of the active
    // view. The middle box is used because it has a neighbour on both sides.
    m_row.SelectElement(boxes[1], true, false, false, false);
    Open(&m_row);
    ASSERT_EQ(m_panel->GetElement(), boxes[1]->GetData());
    ywx::SCommandState state;
    m_panel->OnUpdatePaletteCommand(CProfilePanel::kCmdNext, state);
    EXPECT_TRUE(state.enabled);

    QWidget* grid = ViewWindow(CProfileViewSet::kGridView);
    // The key is sent to the profile view, not the chart, and still moves the chart's selection
    // from box 1 to box 2.
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(Selected(), boxes[2]);
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(Selected(), boxes[1]);
    // The toolbar command walks in the same way as the keys; from box 1 it goes to box 0.
    m_panel->OnPaletteCommand(CProfilePanel::kCmdPrevious);
    EXPECT_EQ(Selected(), boxes[0]);
}

TEST_F(ProfilePanelRowTest, FollowSelectionPicksFromTheSelection)
{
    // The mask bit and the option go together: kMaskOption4 says that the follow option is being
    // set, and the option value turns it on.
    m_chart->m_profile =
        ywx::XPtr<ywx::XChProfile>(Profile(QStringLiteral("Follow"), 0, CProfileStyle::kMaskOption4,
                                           CProfileStyle::kOptionFollowSelection));
    Open(&m_row);
    // Nothing selected: the panel picks, and finds nothing.
    EXPECT_TRUE(m_panel->IsElementPicked());
    EXPECT_EQ(m_panel->GetElement(), nullptr);
    ywx::SCommandState state;
    m_panel->OnUpdatePaletteCommand(CProfilePanel::kCmdNext, state);
    // With no element there is nothing to step on from. The walking test above finds the same
    // command enabled once a box is selected.
    EXPECT_FALSE(state.enabled);

    // A selected box is shown as given.
    const std::vector<ywx::CQVBox*> boxes = Boxes();
    m_row.SelectElement(boxes[2], true, false, false, false);
    // Announces the same view a second time, so that the panel reads the selection that was made
    // after Open.
    m_app->NotifyActive(&m_row);
    EXPECT_FALSE(m_panel->IsElementPicked());
    EXPECT_EQ(m_panel->GetElement(), boxes[2]->GetData());
}

// An edit's update that flags objects one by one.
class CPpUpdate final : public ywx::CObj, public ywx::XUpdator {
public:
    explicit CPpUpdate(ywx::XObj* project) : m_project(project) {}
    // Looks an object up by its address and answers 0 for one that was not flagged, so a test
    // names just the objects it cares about.
    uint32_t GetFlags(ywx::XObj* object) override
    {
        const auto found = m_flags.find(object);
        return found == m_flags.end() ? 0 : found->second;
    }
    // Lists no changed objects and clears the pointer if there is one. The panel can thus learn of
    // a change only through GetFlags, which keeps these tests apart from the one that lists
    // changed profiles.
    bool Enumerate(int32_t, int32_t, ywx::XPtr<ywx::XIterator>* out) override
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    ywx::XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(ywx::TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    ywx::CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(ywx::SUpdateRect&) override {}
    void Reset() override {}

    ywx::XObj* m_project;
    std::map<ywx::XObj*, uint32_t> m_flags;
};

TEST_F(ProfilePanelRowTest, ChangesOfTheShownElementReloadTheProfiles)
{
    ywx::CProfile* alpha = Profile(QStringLiteral("Alpha"), 0);
    m_chart->m_profile = ywx::XPtr<ywx::XChProfile>(alpha);
    const std::vector<ywx::CQVBox*> boxes = Boxes();
    m_row.SelectElement(boxes[1], true, false, false, false);
    Open(&m_row);
    ASSERT_EQ(m_panel->GetElement(), boxes[1]->GetData());
    {
        qvtest::CSetUpScope setUp(*m_project);
        // Renamed once, before the loop and without telling the panel; each case then shows
        // whether its flags caused a reload.
        alpha->SetName(ywx::XVariant::InitString(QStringLiteral("Renamed")));
    }
    struct SCase {
        uint32_t flags;
        const char* shown;
    };
    // Flags with a creation or deletion bit, or with neither bit 2 nor 3, read nothing again.
    const SCase cases[] = {{0x5, "Alpha"}, {0x1000, "Alpha"}, {0x4, "Renamed"}};
    for (const SCase& c : cases) {
        CPpUpdate update(qvtest::SidePanelProjectObject(m_project.Get()));
        // The flags are set on the data of the selected box, which is the element the panel shows.
        update.m_flags[boxes[1]->GetData()] = c.flags;
        m_app->BroadcastChange(update);
        EXPECT_EQ(ComboTexts(), (std::vector<QString>{QString::fromUtf8(c.shown)})) << c.flags;
    }
    // The chart's linked objects changed: read again as well.
    {
        qvtest::CSetUpScope setUp(*m_project);
        // A third name is needed because the list now reads Renamed, and another reload would
        // otherwise change nothing that can be seen.
        alpha->SetName(ywx::XVariant::InitString(QStringLiteral("Again")));
    }
    CPpUpdate linked(qvtest::SidePanelProjectObject(m_project.Get()));
    // Here the chart is flagged and the box is not, so its flags are 0. Bit 15 on the chart must
    // be enough for the reload.
    linked.m_flags[m_chart.Get()] = 0x8000;
    m_app->BroadcastChange(linked);
    EXPECT_EQ(ComboTexts(), (std::vector<QString>{QStringLiteral("Again")}));
}

}  // namespace
