/*
 * Runs the main frame with its ribbon and real chart documents, and checks both directions between
 * them. State flows from the active view through the data holders into the ribbon's boxes and
 * buttons, and clicks or command ids flow back through the frame to the active view. The fixture
 * wires application, document manager and frame by hand and takes them apart in reverse. Events
 * are processed after documents open or close, and the refresh methods are called explicitly
 * before the boxes are read.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "../app/FirstLightSupport.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "platform/settings/RegistryStore.h"
#include "ui/CQVRMainFrame.h"
#include "ui/PaletteCreators.h"
#include "ui/ribbon/CRibbonBar.h"
#include "ui/toolbars/CDataHoldersMap.h"
#include "ui/toolbars/CGroupsHolder.h"
#include "ui/toolbars/CHolderCombo.h"
#include "ui/toolbars/CLevelHolder.h"
#include "ui/toolbars/CScaleHolderEx.h"
#include "view/CQVView.h"

namespace qvtest {
namespace {

using namespace ywx;

class MainFrameRibbonTest : public ::testing::Test {
protected:
    MainFrameRibbonTest()
    {
        EnsureReaderStarted();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        m_app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        // The application is told not to make windows, because the frame is made and connected
        // here.
        m_app->SetCreatesWindows(false);
        m_frame = std::make_unique<CQVRMainFrame>(m_app.Get());
        m_frame->SetDocManager(m_app->GetDocManager());
        m_app->GetDocManager()->SetFrameHost(m_frame.get());
        m_frame->CreateRibbon();
        m_frame->resize(1100, 700);
        m_frame->show();
    }
    ~MainFrameRibbonTest() override
    {
        // Closing the documents first lets their windows go while the frame is alive. The host
        // pointer is cleared before the frame is freed, so the manager never holds a dead one.
        m_app->GetDocManager()->CloseAllDocuments();
        m_app->GetDocManager()->SetFrameHost(nullptr);
        m_frame.reset();
        // The creators are registered outside the frame and would otherwise still be there for the
        // next test.
        ClearPaletteCreators();
    }

    QTemporaryDir m_dir;
    XPtr<CQuorvinReaderApp> m_app;
    std::unique_ptr<CQVRMainFrame> m_frame;
};

TEST_F(MainFrameRibbonTest, TheRibbonsBoxesFollowTheActiveViewAndItsButtonsReachTheFrame)
{
    nmQVUI::Ribbons::CRibbonBar* ribbon = m_frame->GetRibbonBar();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_TRUE(ribbon->isVisible());
    nmQVUI::ToolBar::CDataHoldersMap* holders = m_frame->GetDataHolders();
    ASSERT_NE(holders, nullptr);
    // The casts give plain pointers that own nothing, so they rely on the map keeping its holders
    // for the rest of the test.
    auto* zoom = dynamic_cast<nmQVUI::ToolBar::CScaleHolderEx*>(holders->FindHolder(32782).get());
    auto* levels = dynamic_cast<nmQVUI::ToolBar::CLevelHolder*>(holders->FindHolder(32785).get());
    auto* groups = dynamic_cast<nmQVUI::ToolBar::CGroupsHolder*>(holders->FindHolder(32800).get());
    ASSERT_TRUE(zoom && levels && groups);
    EXPECT_EQ(zoom->GetSite(), ribbon);
    // No document is open yet, so the zoom holder has no value to show.
    EXPECT_TRUE(zoom->GetText().isEmpty());
    for (const int id : {32923, 32928, 32929, 32837}) {
        EXPECT_FALSE(ribbon->AcceptsCommandId(id));
    }

    const QString path = m_dir.filePath("sample.qvx");
    ASSERT_TRUE(QFile::copy(SampleChartPath(), path));
    ASSERT_NE(m_app->GetDocManager()->OpenDocumentFile(path), nullptr);
    // Activation of the new window may still be queued, so events run before the active view is
    // asked for.
    QApplication::processEvents();
    CQVView* view = m_frame->GetActiveChartView();
    ASSERT_NE(view, nullptr);
    m_frame->UpdateComboHolders();
    // The view keeps a scale and the holder a percentage, so the view's value is converted before
    // the two are compared.
    EXPECT_EQ(zoom->GetCurrent(),
              nmQVUI::ToolBar::CScaleHolderEx::ScaleToPercent(view->GetScale()));
    auto* box = dynamic_cast<nmQVUI::ToolBar::CHolderCombo*>(ribbon->FindCommandWidget(32782));
    ASSERT_NE(box, nullptr);
    // The box in the ribbon has to show the text of its holder, which proves that the update
    // reached the widget as well.
    EXPECT_EQ(box->ShownText(), zoom->GetText());
    EXPECT_EQ(groups->GetChart(), view->GetChartObject());
    EXPECT_GT(levels->GetLevelCount(), 0);

    // A button of the ribbon runs the frame's command of its id.
    ribbon->GetTabBar()->setCurrentIndex(1);
    auto* welcome = qobject_cast<QToolButton*>(ribbon->FindCommandWidget(32777));
    ASSERT_NE(welcome, nullptr);
    QTest::mouseClick(welcome, Qt::LeftButton);
    EXPECT_EQ(m_frame->GetLastRibbonCommand(), 32777);

    m_app->GetDocManager()->CloseAllDocuments();
    QApplication::processEvents();
    m_frame->UpdateComboHolders();
    // The holder keeps a pointer to the chart, so it must drop it once the document is gone.
    EXPECT_EQ(groups->GetChart(), nullptr);
    EXPECT_TRUE(groups->GetText().isEmpty());
}

TEST_F(MainFrameRibbonTest, CommandsReachTheActiveViewAndTheButtonsShowTheirState)
{
    nmQVUI::Ribbons::CRibbonBar* ribbon = m_frame->GetRibbonBar();
    ASSERT_NE(ribbon, nullptr);
    auto* fitToWindow = qobject_cast<QToolButton*>(ribbon->FindCommandWidget(32780));
    auto* switchWindow = qobject_cast<QToolButton*>(ribbon->FindCommandWidget(32995));
    ASSERT_TRUE(fitToWindow && switchWindow);

    // No document window: the mode commands show unchecked and Switch cannot be used.
    m_frame->RefreshRibbonStates();
    EXPECT_FALSE(fitToWindow->isChecked());
    EXPECT_FALSE(switchWindow->isEnabled());
    // Both flags start as true, so a false value afterwards can only have been written by the
    // call.
    bool enabled = true;
    bool checked = true;
    EXPECT_TRUE(m_frame->UpdateCommandState(32784, enabled, checked));
    EXPECT_FALSE(checked);
    // An id that is no command of the frame is reported by false, both when its state is asked for
    // and when it is run.
    EXPECT_FALSE(m_frame->UpdateCommandState(1, enabled, checked));
    EXPECT_FALSE(m_frame->RunCommand(1));

    // Views are collected in the order of opening, so the last one belongs to the active window.
    std::vector<CQuorvinReaderView*> views;
    for (const char* name : {"first.qvx", "second.qvx"}) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(SampleChartPath(), path));
        ASSERT_NE(m_app->GetDocManager()->OpenDocumentFile(path), nullptr);
        QApplication::processEvents();
        views.push_back(dynamic_cast<CQuorvinReaderView*>(m_frame->GetActiveChartView()));
        ASSERT_NE(views.back(), nullptr);
    }
    ASSERT_NE(views[0], views[1]);
    m_frame->RefreshRibbonStates();
    EXPECT_TRUE(switchWindow->isEnabled());

    // A command goes to the view of the active window only, whichever view was made first.
    EXPECT_TRUE(m_frame->RunCommand(32784));
    EXPECT_EQ(views[1]->GetMouseMode(), CQuorvinReaderView::kMousePan);
    EXPECT_EQ(views[0]->GetMouseMode(), CQuorvinReaderView::kMouseSelect);
    // The first view's zoom mode is read beforehand because only its staying the same matters, not
    // its value.
    const int otherZoomMode = views[0]->GetZoomMode();
    QTest::mouseClick(fitToWindow, Qt::LeftButton);
    EXPECT_EQ(views[1]->GetZoomMode(), 3);
    EXPECT_EQ(views[0]->GetZoomMode(), otherZoomMode);
    // The click itself has to bring the button's checked state up to date; no refresh is called in
    // between.
    EXPECT_TRUE(fitToWindow->isChecked());
}

}  // namespace
}  // namespace qvtest
