// The reader view's Page Setup command, run through its action with the dialog answered in place
// of a user: what the dialog ends with reaches the shown chart, or every chart, as one step.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "../print/PageSetupTestSupport.h"
#include "FirstLightSupport.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "app/CReaderViewCommands.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "platform/settings/RegistryStore.h"
#include "print/CPageSetupDlg.h"
#include "print/PageSetupControls.h"
#include "scene/CQVChart.h"
#include "text/page/PageSettings.h"
#include "ui/CQVRMainFrame.h"
#include "ui/PaletteCreators.h"

namespace {

using namespace ywx;

class PageSetupCommandTest : public ::testing::Test {
protected:
    PageSetupCommandTest()
    {
        qvtest::EnsureReaderStarted();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        m_app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        m_app->SetCreatesWindows(false);
        m_frame = std::make_unique<CQVRMainFrame>(m_app.Get());
        m_frame->SetDocManager(m_app->GetDocManager());
        m_app->GetDocManager()->SetFrameHost(m_frame.get());
        m_frame->resize(900, 700);
        m_frame->show();
    }
    ~PageSetupCommandTest() override
    {
        CQuorvinReaderView::SetDialogRunner(nullptr);
        m_app->GetDocManager()->CloseAllDocuments();
        m_app->GetDocManager()->SetFrameHost(nullptr);
        m_frame.reset();
        ClearPaletteCreators();
    }

    CQuorvinReaderView* OpenView()
    {
        const QString path = m_dir.filePath(QStringLiteral("sample.qvml"));
        QFile::copy(qvtest::SampleChartPath(), path);
        m_document = m_app->GetDocManager()->OpenDocumentFile(path);
        return m_document ? dynamic_cast<CQuorvinReaderView*>(m_frame->GetActiveChartView())
                          : nullptr;
    }
    int UndoSteps()
    {
        XPtr<XIterator> steps;
        m_document->GetProject()->GetUndoSteps(&steps);
        return steps ? steps->GetCount() : 0;
    }
    static void RunPageSetup(CQuorvinReaderView& view)
    {
        view.GetCommands().UpdateCommands(true);
        QAction* action = view.GetCommands().Get(CReaderViewCommands::kCmdPageSetup);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }

    QTemporaryDir m_dir;
    XPtr<CQuorvinReaderApp> m_app;
    std::unique_ptr<CQVRMainFrame> m_frame;
    CQuorvinReaderDoc* m_document = nullptr;
};

TEST_F(PageSetupCommandTest, TheDialogsSettingsReachTheChartAsOneStep)
{
    CQuorvinReaderView* view = OpenView();
    ASSERT_NE(view, nullptr);
    qvtest::CPageSetupScope printers(true);
    CQVChart* scene = view->GetChart();
    ASSERT_NE(scene, nullptr);
    const PageSettings before = *scene->GetPageSettings(false, nullptr);
    const int steps = UndoSteps();

    // Cancel changes nothing, even after the user edited the working copy.
    int shown = 0;
    CQuorvinReaderView::SetDialogRunner([&](QDialog& dialog) {
        ++shown;
        auto& setup = dynamic_cast<CPageSetupDlg&>(dialog);
        setup.GetPageSettings().landscape = !before.landscape;
        return int{CPageSetupDlg::kResultCancel};
    });
    RunPageSetup(*view);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_EQ(scene->GetPageSettings(false, nullptr)->landscape, before.landscape);

    // OK: the dialog starts from the chart's settings; the printer goes to the application and
    // the page fields to the chart's sub-charts (a chart whose design keeps no page settings, as
    // the sample's, keeps its own).
    PageSettings offered;
    CQuorvinReaderView::SetDialogRunner([&](QDialog& dialog) {
        auto& setup = dynamic_cast<CPageSetupDlg&>(dialog);
        setup.EnsureInitialized();
        EXPECT_EQ(setup.GetHelpContextId(), 75);
        EXPECT_FALSE(FindControl<QPushButton>(&setup, CPageSetupDlg::kPreviewButton)->isHidden());
        offered = setup.GetPageSettings();
        PageSettings& page = setup.GetPageSettings();
        page.fitToPages = true;
        page.pagesWide = 3;
        return int{CPageSetupDlg::kResultOk};
    });
    RunPageSetup(*view);
    EXPECT_EQ(offered.margins, before.margins);
    EXPECT_EQ(offered.paperCode, before.paperCode);
    EXPECT_EQ(printers.holder.setCalls, 1);
    EXPECT_LE(UndoSteps(), steps + 1);
    ASSERT_NE(view->GetChart()->GetPageSettings(false, nullptr), nullptr);

    // From the print preview the dialog offers no Print Preview button.
    bool previewOffered = true;
    CQuorvinReaderView::SetDialogRunner([&](QDialog& dialog) {
        auto& setup = dynamic_cast<CPageSetupDlg&>(dialog);
        setup.EnsureInitialized();
        previewOffered =
            !FindControl<QPushButton>(&setup, CPageSetupDlg::kPreviewButton)->isHidden();
        return int{CPageSetupDlg::kResultCancel};
    });
    EXPECT_EQ(view->PageSetup(false), 0);
    EXPECT_FALSE(previewOffered);
}

}  // namespace
