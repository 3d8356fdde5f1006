// The preview pane: loads on a worker, newest request first, and draws only a finished load.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "PreviewTestPane.h"

namespace qvtest {
namespace {

class PreviewPaneTest : public ::testing::Test {
protected:
    PreviewPaneTest()
    {
        EnsurePreviewTestApp();
        m_app = ywx::XPtr<ywx::CChartAppImpl>(new ywx::CChartAppImpl(QLocale::c(), m_dir.path()));
        m_app->ArmCancel(true);
        m_pane = std::make_unique<CGatedPreview>(m_app.Get());
    }

    // Paints the pane; answers whether it drew a preview.
    bool Paint()
    {
        const int before = m_pane->draws;
        m_pane->grab();
        return m_pane->draws > before;
    }
    bool StartHeldLoad(const QString& path)
    {
        m_pane->Hold();
        m_pane->RequestPreview(path);
        const bool waiting = QTest::qWaitFor([this] { return m_pane->IsWaiting(); }, 10000);
        QCoreApplication::processEvents();
        return waiting;
    }

    QTemporaryDir m_dir;
    ywx::XPtr<ywx::CChartAppImpl> m_app;
    std::unique_ptr<CGatedPreview> m_pane;
};

TEST_F(PreviewPaneTest, QuickSelectionsCollapseToTheLatestPath)
{
    // Ten selections while the pane is idle: one load, of the last.
    for (int i = 0; i < 10; ++i) {
        m_pane->RequestPreview(QStringLiteral("/charts/a%1.qvx").arg(i));
    }
    ASSERT_TRUE(m_pane->SettleDown());
    EXPECT_EQ(m_pane->Loads(), std::vector<QString>({QStringLiteral("/charts/a9.qvx")}));

    // Ten selections starting while idle, each seen by the event loop: the first load is
    // cancelled and only the last one follows it.
    ASSERT_TRUE(StartHeldLoad(QStringLiteral("/charts/b0.qvx")));
    for (int i = 1; i < 10; ++i) {
        m_pane->RequestPreview(QStringLiteral("/charts/b%1.qvx").arg(i));
        QCoreApplication::processEvents();
    }
    m_pane->Release();
    ASSERT_TRUE(m_pane->SettleDown());
    EXPECT_EQ(m_pane->Loads(), std::vector<QString>({QStringLiteral("/charts/a9.qvx"),
                                                     QStringLiteral("/charts/b0.qvx"),
                                                     QStringLiteral("/charts/b9.qvx")}));
    EXPECT_EQ(m_pane->Cancelled(), 1);
    EXPECT_TRUE(Paint());
    EXPECT_EQ(m_pane->drawnPath, QStringLiteral("/charts/b9.qvx"));
}

TEST_F(PreviewPaneTest, TheShownFileAndAnEmptyPathStartNoLoad)
{
    const QString path = QStringLiteral("/charts/shown.qvx");
    m_pane->RequestPreview(path);
    ASSERT_TRUE(m_pane->SettleDown());
    EXPECT_TRUE(Paint());

    m_pane->RequestPreview(path);
    EXPECT_FALSE(m_pane->IsPending());

    // A folder or a missing file: the background only.
    m_pane->RequestPreview(QString());
    EXPECT_TRUE(m_pane->IsEmpty());
    EXPECT_FALSE(Paint());
    EXPECT_FALSE(m_pane->IsDrawn());

    // The previous file shows again from the load already made.
    m_pane->RequestPreview(path);
    ASSERT_TRUE(m_pane->SettleDown());
    EXPECT_TRUE(Paint());
    EXPECT_EQ(m_pane->drawnPath, path);
    EXPECT_EQ(m_pane->Loads().size(), 1u);
}

TEST_F(PreviewPaneTest, SwitchedOffDuringALoadItFinishesWithoutDrawingAndDrawsWhenBackOn)
{
    ASSERT_TRUE(StartHeldLoad(QStringLiteral("/charts/big.qvx")));
    EXPECT_EQ(m_pane->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(Paint()) << "nothing is drawn while a load runs";

    m_pane->EnablePreview(false);
    m_pane->Release();
    ASSERT_TRUE(m_pane->SettleDown()) << "the wait cursor goes when the load ends";
    EXPECT_FALSE(Paint());

    m_pane->EnablePreview(true);
    EXPECT_FALSE(m_pane->IsPending());
    EXPECT_TRUE(Paint());
    EXPECT_EQ(m_pane->Loads().size(), 1u);
}

TEST_F(PreviewPaneTest, StoppingDuringALoadCancelsItAndWaitsForTheWorker)
{
    m_pane->stopOnCancel = true;
    ASSERT_TRUE(StartHeldLoad(QStringLiteral("/charts/slow.qvx")));
    m_pane->StopLoading();
    EXPECT_EQ(m_pane->Cancelled(), 1);
    EXPECT_FALSE(m_pane->IsBusy());
    EXPECT_TRUE(m_pane->IsReady());
    EXPECT_TRUE(m_pane->CurrentPath().isEmpty());
    // The worker's last queued calls find nothing to start.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pane->Loads().size(), 1u);
}

TEST_F(PreviewPaneTest, AWorkerThatCannotStartLeavesThePaneFreeAndBlank)
{
    m_pane->failStart = true;
    m_pane->RequestPreview(QStringLiteral("/charts/first.qvx"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_pane->IsBusy());
    EXPECT_TRUE(m_pane->Loads().empty());

    m_pane->failStart = false;
    m_pane->RequestPreview(QStringLiteral("/charts/second.qvx"));
    ASSERT_TRUE(m_pane->SettleDown());
    EXPECT_EQ(m_pane->Loads(), std::vector<QString>({QStringLiteral("/charts/second.qvx")}));
}

}  // namespace
}  // namespace qvtest
