// The single-instance hand-over: a second copy started with -qr and a chart file passes its
// command line to the running copy and ends; the running copy acts only on what it can trust.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include "../app/FirstLightSupport.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "platform/settings/RegistryStore.h"
#include "ui/CQVRMainFrame.h"
#include "ui/HandOver.h"

namespace {

using namespace ywx;

// The running copy is this test process, with its own application and frame, while the second copy
// is a real child process or a bare socket.
class HandOverTest : public ::testing::Test {
protected:
    HandOverTest()
    {
        qvtest::EnsureReaderStarted();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
        // The XDG rules want the runtime directory to be open to its owner only, so the
        // permissions are narrowed before the variable points there.
        QFile::setPermissions(m_dir.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The environment belongs to the whole process, so the old value is kept for the
        // destructor to put back.
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_dir.filePath("runtime").toUtf8());
        m_app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        m_app->SetCreatesWindows(false);
        m_frame = std::make_unique<CQVRMainFrame>(m_app.Get());
        m_frame->SetDocManager(m_app->GetDocManager());
        // The manager gets a plain pointer to the frame, which the destructor has to take back
        // before it frees the frame.
        m_app->GetDocManager()->SetFrameHost(m_frame.get());
        m_chart = m_dir.filePath("sample.qvml");
        QFile::copy(qvtest::SampleChartPath(), m_chart);
    }
    ~HandOverTest() override
    {
        // Documents close while their frame still exists, then the manager forgets the frame, and
        // only then is the frame deleted. Another order would leave a pointer to a dead frame in
        // use.
        m_app->GetDocManager()->CloseAllDocuments();
        m_app->GetDocManager()->SetFrameHost(nullptr);
        m_frame.reset();
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    }
    // Runs a second copy of the program while this one answers; its exit code.
    int RunSecondCopy(const QStringList& arguments)
    {
        QProcess second;
        // The child shares only the runtime directory with this process. Its home and config paths
        // lie in the temporary directory, so the user's own settings stay out of the test.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath("runtime"));
        environment.insert(QStringLiteral("HOME"), m_dir.filePath("home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath("home/config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(QV_READER_PROGRAM), arguments);
        // Negative results mean the run itself failed: -1 for no start, -2 for a copy killed at
        // the guard, -3 for a crash. A normal end gives the program's own exit code.
        if (!second.waitForStarted()) {
            return -1;
        }
        // A guard against a hang, not a time limit on the hand-over.
        const QDeadlineTimer guard(120000);
        // This process has to answer the child, so it may not simply block until the child ends,
        // or both would wait for each other. Each round handles events and then waits up to 20 ms.
        while (second.state() != QProcess::NotRunning && !guard.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            second.waitForFinished(20);
        }
        if (second.state() != QProcess::NotRunning) {
            second.kill();
            second.waitForFinished();
            return -2;
        }
        QCoreApplication::processEvents();
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -3;
    }

    // Declared first and so destroyed last, after the application and the frame that work in this
    // directory.
    QTemporaryDir m_dir;
    QByteArray m_savedRuntime;
    XPtr<CQuorvinReaderApp> m_app;
    std::unique_ptr<CQVRMainFrame> m_frame;
    QString m_chart;
};

TEST_F(HandOverTest, ASecondCopyHandsItsFileToTheRunningCopyAndEnds)
{
    ASSERT_TRUE(m_frame->StartHandOverServer(HandOver::ServerName()));
    EXPECT_EQ(RunSecondCopy({QStringLiteral("-qr"), m_chart}), 0);
    // The file may be opened by an event that is still queued when the child has ended, so a few
    // more passes are allowed before the count is checked.
    for (int i = 0; i < 10 && !m_app->GetDocManager()->HasDocuments(); ++i) {
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(m_app->GetDocManager()->GetDocuments().size(), 1u);
    // The canonical path is compared because the temporary directory may be reached through a
    // symbolic link.
    EXPECT_EQ(m_app->GetOpenPath(), QFileInfo(m_chart).canonicalFilePath());
    // The handed-over copy touched no settings of its own.
    EXPECT_FALSE(QFile::exists(m_dir.filePath("home/config")));
}

TEST_F(HandOverTest, ACopyInPrintPreviewIsPassedOver)
{
    ASSERT_TRUE(m_frame->StartHandOverServer(HandOver::ServerName()));
    m_frame->SetPreviewMode(true);
    // The new copy gets no yes and starts on its own; asked to, it stops at once.
    QLocalSocket socket;
    socket.connectToServer(HandOver::ServerName());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // The test plays the new copy by hand: one probe byte goes out and one answer byte is expected
    // back.
    socket.write(&HandOver::kProbe, 1);
    socket.flush();
    char answer = 0;
    // Server and client live on the same thread. Handling events lets the server answer, and the
    // short wait lets the socket read; 500 rounds of at most 20 ms end after about ten seconds.
    for (int i = 0; i < 500 && socket.bytesAvailable() == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        socket.waitForReadyRead(10);
    }
    ASSERT_TRUE(socket.getChar(&answer));
    EXPECT_EQ(answer, HandOver::kNo);
}

TEST_F(HandOverTest, TheReceiverActsOnlyOnOpenRequestsForChartFiles)
{
    // The content is that of a real chart, so only the name can be the reason for refusing this
    // file.
    QFile::copy(qvtest::SampleChartPath(), m_dir.filePath("notes.txt"));
    const struct {
        const char* name;
        QStringList arguments;
        int acted;
    } cases[] = {
        {"unknown switch", {QStringLiteral("quorvin-reader"), QStringLiteral("-zz"), m_chart}, 0},
        {"no file", {QStringLiteral("quorvin-reader"), QStringLiteral("-qr")}, 0},
        {"missing file", {QStringLiteral("quorvin-reader"), m_dir.filePath("gone.qvml")}, 0},
        {"not a chart file", {QStringLiteral("quorvin-reader"), m_dir.filePath("notes.txt")}, 0},
        {"a folder", {QStringLiteral("quorvin-reader"), m_dir.path()}, 0},
        {"a chart", {QStringLiteral("quorvin-reader"), QStringLiteral("-qr"), m_chart}, 1},
    };
    for (const auto& c : cases) {
        // Each list begins with the program name, as a real command line does. The result is 1
        // when the request was acted on and 0 when it was not.
        EXPECT_EQ(m_frame->ProcessForeignCommandLine(c.arguments), c.acted) << c.name;
    }
    // One document in the end shows that the five refused requests opened nothing.
    EXPECT_EQ(m_app->GetDocManager()->GetDocuments().size(), 1u);
}

TEST(HandOverCodingTest, ArgumentListsTravelWholeAndDamagedOnesAreRefused)
{
    const QStringList arguments{QStringLiteral("quorvin-reader"), QStringLiteral("-qr"),
                                QStringLiteral("/charts/with space/Ünïcode.qvml")};
    const QByteArray data = HandOver::Encode(arguments);
    ASSERT_GT(data.size(), HandOver::kLengthBytes);
    // The prefix is a big-endian number of four bytes that does not count itself: 50 bytes of
    // content give a prefix of 50 and 54 bytes in all.
    EXPECT_EQ(qFromBigEndian<quint32>(data.constData()), quint32(data.size() - 4));
    QStringList back;
    // Decode expects the content alone, so the length bytes are cut off first.
    EXPECT_TRUE(HandOver::Decode(data.mid(HandOver::kLengthBytes), back));
    EXPECT_EQ(back, arguments);
    EXPECT_FALSE(HandOver::Decode(QByteArray("no end"), back));
    // The explicit size keeps the closing zero in the array. The bytes FF and FE never occur in
    // valid UTF-8, so here the text itself is at fault and not its end.
    EXPECT_FALSE(HandOver::Decode(QByteArray("\xff\xfe\0", 3), back));
    EXPECT_FALSE(HandOver::Decode(QByteArray(), back));
}

}  // namespace
