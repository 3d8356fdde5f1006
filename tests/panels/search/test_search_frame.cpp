// The Search panel's frame: one frame for every request, its toolbar under each backing, the
// two bands around the form at a narrow width, and the Tab key between the criteria, the
// Search button and the area box.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QtTest/QTest>

#include "panels/search/CSearchFrameWnd.h"
#include "panels/search/CSearchGrid.h"
#include "panels/search/SearchPanelFixture.h"
#include "ui/PaletteCreators.h"
#include "ui/panels/CPanelLink.h"

namespace qvtest {
namespace {

using namespace ywx;

// Keeps the frame in a QPointer, which turns null when a test deletes the frame, so the
// destructor's delete is then a no-op.
class SearchFrameTest : public SearchPanelFixture {
protected:
    SearchFrameTest() : m_view(m_project.Get(), m_chart) {}
    ~SearchFrameTest() override { delete m_frame.data(); }
    // Returns the frame that already exists if there is one, so a test that wants a new frame has
    // to delete the old one first.
    CSearchFrameWnd* Make()
    {
        m_frame = ShowSearchPanel(nullptr, m_app.Get(), nullptr, true);
        return m_frame;
    }
    // A frame whose panel follows the test's chart, which has a search index.
    CSearchFrameWnd* MakeWithResultsArea(int width)
    {
        // The index comes before the chart change: a panel that finds no index shows just its
        // define link and builds no grid or criteria controls.
        MakeSearchIndex();
        Make();
        m_frame->GetPanel()->OnActiveChartChanged(&m_view);
        Resize(width);
        return m_frame;
    }
    // Only the width varies. Waiting resize events are delivered first and the layout is then run
    // explicitly, so the geometry read afterwards is settled.
    void Resize(int width)
    {
        m_frame->resize(width, 420);
        QApplication::processEvents();
        m_frame->Relayout();
    }

    XPtr<CSpApp> m_app{new CSpApp};
    CSpView m_view;
    QPointer<CSearchFrameWnd> m_frame;
};

// Asks for the frame both directly and through the registered palette creator, and expects the
// same object. Deleting it must drop the panel from the application's sinks and allow a new frame
// to be made.
TEST_F(SearchFrameTest, ASecondRequestReturnsTheFrameThatExists)
{
    CSearchFrameWnd* frame = Make();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ShowSearchPanel(nullptr, m_app.Get(), nullptr, true), frame);
    RegisterSidePanelCreators();
    const PaletteCreator* creator = FindPaletteCreator(CQVPalette::kSearch);
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ((*creator)(nullptr, nullptr, m_app.Get()), static_cast<CQVPalette*>(frame));
    // The creators are registered for the whole process, so the registry is emptied before other
    // tests run.
    ClearPaletteCreators();

    EXPECT_EQ(frame->GetPaletteId(), 108);
    QString caption;
    frame->GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Search"));
    EXPECT_EQ(frame->GetMinSize(), QSize(375, 400));
    // The panel listens to the application.
    EXPECT_TRUE(m_app->HasNotifySink(frame->GetPanel()));
    delete frame;
    EXPECT_TRUE(m_app->sinks.empty());
    EXPECT_NE(Make(), nullptr);
}

TEST_F(SearchFrameTest, TheToolbarAndMenuLoseWhatTheBackingAndHostTakeAway)
{
    const struct {
        int32_t kind;
        bool modify;
    } cases[] = {{XBackingKind::kReader, false}, {XBackingKind::kEditing, true}};
    for (const auto& c : cases) {
        // A living frame would be returned by Make, so it is deleted to get one made under the new
        // backing kind.
        delete m_frame.data();
        m_app->backing->kind = c.kind;
        Make();
        EXPECT_EQ(m_frame->HasToolBarCommand(CSearchPanel::kCmdModifySettings), c.modify);
        EXPECT_TRUE(m_frame->HasToolBarCommand(CSearchPanel::kCmdExport));
    }
    delete m_frame.data();
    m_app->backing->kind = XBackingKind::kReader;
    // A grid is needed for the context menu check below, and it exists only when the chart has a
    // search index.
    MakeWithResultsArea(400);
    m_frame->HidePrintCommands();
    m_frame->HideExportCommand();
    for (int command :
         {CSearchPanel::kCmdPrint, CSearchPanel::kCmdPrintPreview, CSearchPanel::kCmdExport}) {
        EXPECT_FALSE(m_frame->HasToolBarCommand(command)) << command;
    }
    CSearchGrid* grid = m_frame->GetPanel()->GetGrid();
    ASSERT_NE(grid, nullptr);
    // Print, preview and export were hidden through the frame, and the reader's backing offers no
    // settings command, which leaves Copy alone.
    EXPECT_EQ(grid->ContextMenuCommands(), (QList<int>{CSearchGrid::kCmdCopy}));
}

TEST_F(SearchFrameTest, NarrowFramesKeepTheCriteriaWideAndTheButtonClearOfTheLink)
{
    MakeWithResultsArea(375);
    CSearchPanel* panel = m_frame->GetPanel();
    ASSERT_NE(panel->GetStandardCtrl(), nullptr);
    // The widths run from the minimum of 375 to 200 below it and 600 above it, on one frame, so
    // the layout must also recover from the narrowest case.
    for (int width : {375, 200, 600}) {
        Resize(width);
        const QRect criteria = panel->GetStandardCtrl()->GetWidget()->geometry();
        EXPECT_GE(criteria.width(), CSearchFrameWnd::kMinCriteriaWidth) << width;
        EXPECT_EQ(criteria.left(), CSearchFrameWnd::kMargin);
        const QRect button = panel->GetSearchButton()->geometry();
        EXPECT_GT(button.left(), panel->GetModeLink()->geometry().right()) << width;
        // QRect's bottom() is the last row inside the rectangle, so a strictly greater top means
        // that the button does not overlap the criteria.
        EXPECT_GT(button.top(), criteria.bottom());
        // The form sits between the two bands.
        EXPECT_EQ(panel->geometry().top(), m_frame->GetTopBandHeight());
        EXPECT_EQ(panel->geometry().left(), CSearchFrameWnd::kMargin);
        EXPECT_LT(panel->GetAreaBox()->geometry().top(), m_frame->GetClient()->height());
        EXPECT_GE(panel->GetAreaBox()->geometry().top(), panel->geometry().bottom());
    }
}

TEST_F(SearchFrameTest, TabMovesBetweenTheCriteriaTheButtonAndTheAreaBox)
{
    MakeWithResultsArea(400);
    CSearchPanel* panel = m_frame->GetPanel();
    // The cast reaches the fake's two line edits, the stops at which Tab is expected to enter the
    // criteria.
    auto* standard = dynamic_cast<CSpCriteriaCtrl*>(panel->GetStandardCtrl());
    ASSERT_NE(standard, nullptr);
    QWidget* button = panel->GetSearchButton();
    QWidget* box = panel->GetAreaBox();
    button->setFocus();
    // Shift+Tab walks the ring backwards, from the button to the area box, and the Tab after it
    // returns to the button.
    QTest::keyClick(button, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(m_frame->focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(m_frame->focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Tab);
    EXPECT_EQ(m_frame->focusWidget(), standard->first);
    // The key goes straight to the box, although the focus is still in the first line edit; the
    // widget that receives the key decides the next stop.
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(m_frame->focusWidget(), standard->last);
}

}  // namespace
}  // namespace qvtest
