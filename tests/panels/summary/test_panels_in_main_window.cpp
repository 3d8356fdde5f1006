// The Summary and Comments panels as the program shows them: made by their registered creators
// in the main window's docks, and following the chart of the active view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QTemporaryDir>

#include "WidgetTestApp.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "panels/comments/CCommentControlNew.h"
#include "panels/comments/CCommentPanel.h"
#include "panels/common/CQVPalette.h"
#include "panels/summary/CSummaryPanel.h"
#include "platform/settings/RegistryStore.h"
#include "ui/CQVRMainFrame.h"
#include "ui/PaletteCreators.h"
#include "ui/panels/CPaletteHolderBar.h"
#include "ui/panels/CPaletteManager.h"
#include "ui/panels/CPanelLink.h"
#include "util/AppDataSettings.h"
#include "view/CQVView.h"

namespace {

using ywx::CCommentPanel;
using ywx::CQVPalette;
using ywx::CSummaryPanel;

// The fixture runs the real application against a private folder, so a test reads and writes no
// settings of the account it runs under. What the constructor redirects process-wide, the
// destructor puts back, because later tests in the same process share it.
class PanelsInMainWindowTest : public ::testing::Test {
protected:
    // The initializers read both environment variables before the body overwrites them; reading
    // them later would save the temporary paths.
    PanelsInMainWindowTest()
        : m_savedHome(qgetenv("HOME")), m_savedConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qvtest::EnsureWidgetTestApp();
        ywx::StartApplication(nullptr);
        qputenv("HOME", m_dir.filePath("home").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("home/config").toUtf8());
        QDir().mkpath(m_dir.filePath("home"));
        QDir().mkpath(m_dir.filePath("program"));
        // The former path has to be read before the next statement replaces it.
        m_savedSettings = qvplatform::SettingsFilePath();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        ywx::SetAppDataBaseFolder(m_dir.filePath("program"));
    }
    ~PanelsInMainWindowTest() override
    {
        // The application goes first, while its folders, settings file and palette creators are
        // still in place. The check covers a test that ended before it made one.
        if (m_app) {
            m_app->ExitInstance();
            m_app.ResetObjectPtr();
        }
        ywx::ClearPaletteCreators();
        ywx::SetAppDataBaseFolder(QString());
        qvplatform::SetSettingsFilePath(m_savedSettings);
        qputenv("HOME", m_savedHome);
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }

    // A copy of the sample chart under the name.
    QString Chart(const char* name)
    {
        // Every document needs a name of its own: QFile::copy does not overwrite, so a second call
        // with the same name returns the path of the first copy.
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile::copy(QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml")),
                    path);
        return path;
    }
    // The palette of the id in the main window's dock, shown.
    template <class T>
    T* ShowPanel(int id)
    {
        nmQVUI::CPaletteManager* palettes = m_app->GetMainFrame()->GetPaletteManager();
        palettes->ShowPalette(id, false);
        QApplication::processEvents();
        // The cast gives null for a missing palette and also for one of another class, so callers
        // assert the result before they use it.
        return dynamic_cast<T*>(palettes->GetPalette(id));
    }
    ywx::XChart* ActiveChart() const
    {
        ywx::CQVView* view = m_app->GetActiveChartView();
        return view != nullptr ? view->GetChartObject() : nullptr;
    }

    // Declared first and therefore destroyed last: the folder outlives the application object that
    // uses files in it.
    QTemporaryDir m_dir;
    QByteArray m_savedHome;
    QByteArray m_savedConfig;
    QString m_savedSettings;
    ywx::XPtr<ywx::CQuorvinReaderApp> m_app;
};

TEST_F(PanelsInMainWindowTest, BothPanelsShowInTheirDocksAndFollowTheActiveChart)
{
    m_app = ywx::XPtr<ywx::CQuorvinReaderApp>(
        new ywx::CQuorvinReaderApp(QLocale::c(), m_dir.filePath("program")));
    ASSERT_TRUE(m_app->InitInstance({QStringLiteral("reader"), Chart("first.qvml")}))
        << m_app->GetStartError().toStdString();
    ywx::CQVRMainFrame* frame = m_app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->resize(1000, 700);
    // Qt reports a child as visible only when all its ancestors are shown, so the visibility
    // checks below depend on this call.
    frame->show();
    QApplication::processEvents();

    auto* summary = ShowPanel<CSummaryPanel>(CQVPalette::kSummary);
    auto* comments = ShowPanel<CCommentPanel>(CQVPalette::kComments);
    ASSERT_NE(summary, nullptr);
    ASSERT_NE(comments, nullptr);
    nmQVUI::CPaletteManager* palettes = frame->GetPaletteManager();
    for (const int id : {int(CQVPalette::kSummary), int(CQVPalette::kComments)}) {
        QDockWidget* bar = palettes->FindBar(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_TRUE(palettes->IsPaletteVisible(id, false)) << id;
        // A dock that exists is not enough: the panel's own window must sit inside it.
        EXPECT_TRUE(bar->isAncestorOf(palettes->GetPalette(id)->GetWnd())) << id;
        EXPECT_TRUE(palettes->GetPalette(id)->GetWnd()->isVisible()) << id;
    }

    // Both show the chart of the active view: the sample has no summary and no comments.
    ywx::XChart* first = ActiveChart();
    // Without this check two panels with no chart would equal a missing active chart, and the
    // comparisons would pass on null.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(summary->GetCurrentChart(), first);
    EXPECT_TRUE(summary->GetLink()->isVisible());
    EXPECT_FALSE(summary->GetLink()->isEnabled());
    EXPECT_EQ(comments->GetGrid()->GetChart(), first);
    EXPECT_TRUE(comments->GetGrid()->isVisible());
    EXPECT_EQ(comments->GetGrid()->GetRowCount(), 0);

    // Another document's window becomes the active one; the panels follow its chart.
    ASSERT_TRUE(m_app->OpenDocumentFile(Chart("second.qvml")));
    QApplication::processEvents();
    ywx::XChart* second = ActiveChart();
    ASSERT_NE(second, nullptr);
    // The two copies must give two chart objects; otherwise panels that stayed on the first chart
    // would pass the last checks.
    ASSERT_NE(second, first);
    EXPECT_EQ(summary->GetCurrentChart(), second);
    EXPECT_EQ(comments->GetGrid()->GetChart(), second);
}

}  // namespace
