// The Search panel as the owner of its expression editors: Enter in the first row's contents
// runs the search at once, and Tab from the editor's ends moves to the frame's controls.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "expressions/ui/CCriteriaEdit.h"
#include "expressions/ui/CExpressionCtrl.h"
#include "expressions/ui/CSearchCriteriaCtrl.h"
#include "panels/search/CSearchFrameWnd.h"
#include "panels/search/SearchPanelFixture.h"

namespace qvtest {
namespace {

using namespace ywx;

// The fixture's chart with the real criteria editors in the panel.
class SearchOwnerTest : public SearchPanelFixture {
protected:
    // The base constructor has already installed the fake factory, so registering here puts the
    // real editors in its place. The index is made before a panel sees the chart, as the editors
    // appear only with one.
    SearchOwnerTest() : m_ownerView(m_project.Get(), m_chart)
    {
        RegisterSearchCriteriaCtrl();
        MakeSearchIndex();
        PersonOf(m_t);
        PersonOf(m_a);
    }
    // Runs before the members and the base are destroyed, so the frame goes while the view, the
    // application and the project it uses still exist. A null pointer is harmless here.
    ~SearchOwnerTest() override { delete m_frame.data(); }

    // Gives null both for no control and for one whose widget is of another class, so the tests
    // need a single check.
    static CExpressionCtrl* Editor(ISearchCriteriaCtrl* ctrl)
    {
        return ctrl ? dynamic_cast<CExpressionCtrl*>(ctrl->GetWidget()) : nullptr;
    }
    static void ChooseIn(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // Changing the index from code does not make Qt emit activated, which stands for a user's
        // choice, so the signal is sent by hand.
        emit box->activated(index);
    }

    XPtr<CSpApp> m_ownerApp{new CSpApp};
    CSpView m_ownerView;
    CSpHolder m_ownerHolder;
    QPointer<CSearchFrameWnd> m_frame;
};

TEST_F(SearchOwnerTest, EnterInTheFirstRowsContentsRunsThePanelsSearch)
{
    CSpPanel panel(m_ownerApp.Get());
    panel.resize(420, 500);
    panel.OnInitialUpdate();
    panel.active = &m_ownerView;
    // The active view and its holder are entered before the chart change is signalled, because the
    // panel may ask for both while handling it.
    panel.holders[&m_ownerView] = &m_ownerHolder;
    panel.OnActiveChartChanged(&m_ownerView);
    panel.show();
    panel.GetAreaBox()->setCurrentIndex(panel.GetAreaBox()->findData(nmSearch::kAreaEntireChart));
    CExpressionCtrl* editor = Editor(panel.GetStandardCtrl());
    ASSERT_NE(editor, nullptr);
    ChooseIn(editor->FieldBox(0), QStringLiteral("Name"));
    ChooseIn(editor->ComparisonBox(0), QStringLiteral("="));
    // Picking a field and a comparison must not search by itself; otherwise the check after Return
    // would prove nothing.
    ASSERT_FALSE(panel.IsSearchDone());

    QTest::keyClicks(editor->ContentsBox(0)->lineEdit(), QStringLiteral("Bob"));
    QTest::keyClick(editor->ContentsBox(0)->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(panel.IsSearchDone());
    // Ann is in the searched area too, so a lone Bob shows that the typed text was used as the
    // criteria.
    EXPECT_EQ(Names(panel.GetResults(), m_name->GetId()), std::vector<QString>{"Bob"});

    // Outside the search frame there is nothing for Tab to move to.
    EXPECT_EQ(panel.FrameSearchWhatBox(), nullptr);
    EXPECT_EQ(panel.FrameSearchButton(), nullptr);
}

// Inside a frame the three stops form a ring: criteria, area box, Search button, and back. Tab
// leaves the editor forwards to the box, Shift+Tab leaves it backwards to the button.
TEST_F(SearchOwnerTest, TabFromTheEditorsEndsReachesTheFramesSearchControls)
{
    m_frame = ShowSearchPanel(nullptr, m_ownerApp.Get(), nullptr, true);
    ASSERT_NE(m_frame, nullptr);
    CSearchPanel* panel = m_frame->GetPanel();
    panel->OnActiveChartChanged(&m_ownerView);
    m_frame->resize(400, 420);
    QApplication::processEvents();
    EXPECT_EQ(panel->FrameSearchWhatBox(), panel->GetAreaBox());
    EXPECT_EQ(panel->FrameSearchButton(), panel->GetSearchButton());
    CExpressionCtrl* editor = Editor(panel->GetStandardCtrl());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor->ContentsBox(0)->lineEdit(), Qt::Key_Tab);
    // Asks the frame, not the application, for the focus widget, so the answer does not depend on
    // the window being active.
    EXPECT_EQ(m_frame->focusWidget(), panel->GetAreaBox());
    QTest::keyClick(editor->FieldBox(0), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(m_frame->focusWidget(), panel->GetSearchButton());
}

}  // namespace
}  // namespace qvtest
