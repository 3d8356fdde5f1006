// Track-changes backups: the dated name in the Backups folder with its running number, the
// project's title, the dialog asked when there is no folder, the written copy; and the warning
// that offers the backup.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "SaveTestSupport.h"
#include "core/CProject.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/ProjectEntries.h"

namespace {

using namespace ywx;

// A backuper whose chart folder and day the test chooses.
class CFixedDayBackuper final : public CTrackChangesBackuper {
public:
    // The project goes to the real backuper, so its naming and writing run unchanged; the day and
    // the chart folder are what the test replaces.
    CFixedDayBackuper(CProject* project, QString chartFolder)
        : CTrackChangesBackuper(project), m_chartFolder(std::move(chartFolder))
    {
    }
    // A fixed day lets the tests spell out whole file names, such as Plan_20240305.qvx, whatever
    // day they run on.
    QString GetDateText() const override { return QStringLiteral("20240305"); }

protected:
    // An empty folder is reported as false, which stands for a user without a chart folder.
    // BuildBackupPath then turns to the file dialog.
    bool GetUserChartFolder(QString& folder) override
    {
        folder = m_chartFolder;
        return !folder.isEmpty();
    }

private:
    QString m_chartFolder;
};

// Creates an empty file, since the search for the next number goes by names. The assertion leaves
// this helper alone: a failed open marks the test as failed, but the caller runs on.
void TouchBackupFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class BackupTest : public qvtest::SaveFlowTest {};

TEST_F(BackupTest, NamesCountUpFromTheHighestNumberOfTheDay)
{
    CQuorvinReaderDoc* document = Open(QStringLiteral("Plan.qvml"));
    ASSERT_NE(document, nullptr);
    CProject* project = document->GetProject();
    const QString plan = Path("Plan.qvx");
    // The title in the backup's name comes from this path, so Plan.qvx gives "Plan". No file needs
    // to exist there.
    project->SetFilePath(&plan);
    const QString charts = Path("charts");
    // Creates the chart folder but not Backups inside it, which BuildBackupPath has to make
    // itself.
    QDir().mkpath(charts);
    CFixedDayBackuper backuper(project, charts);
    const QString backups = charts + QStringLiteral("/Backups/");

    QString path;
    ASSERT_TRUE(backuper.BuildBackupPath(path, 0));
    EXPECT_EQ(path, backups + QStringLiteral("Plan_20240305.qvx"));
    EXPECT_TRUE(QFileInfo(backups).isDir());
    // Occupies the plain name, so the next call has to move on to _1.
    TouchBackupFile(path);
    ASSERT_TRUE(backuper.BuildBackupPath(path, 0));
    EXPECT_EQ(path, backups + QStringLiteral("Plan_20240305_1.qvx"));
    // The highest number counts, and a name without one counts as 0.
    TouchBackupFile(backups + QStringLiteral("Plan_20240305_3.qvx"));
    TouchBackupFile(backups + QStringLiteral("Plan_20240305_abc.qvx"));
    TouchBackupFile(backups + QStringLiteral("Plan_20240306_9.qvx"));
    TouchBackupFile(backups + QStringLiteral("Plan_20240305_123456789.qvx"));
    // Of the names present, _3 is the highest that counts, which gives 3 + 1 = 4. The 9 belongs to
    // another day, and the nine-digit number is left out; counting them would give 10 or
    // 123456790.
    ASSERT_TRUE(backuper.BuildBackupPath(path, 0));
    EXPECT_EQ(path, backups + QStringLiteral("Plan_20240305_4.qvx"));

    // Without a path the project's name text is the title.
    const QString none;
    project->SetFilePath(&none);
    const QString name = QStringLiteral("Budget");
    project->SetSecondText(&name);
    // Numbers are counted per title: no Budget file exists yet, so the name starts without a
    // number although Plan has reached 4.
    ASSERT_TRUE(backuper.BuildBackupPath(path, 0));
    EXPECT_EQ(path, backups + QStringLiteral("Budget_20240305.qvx"));
    // With neither a path nor a name text there is no title to build from, and the call fails
    // instead of returning a name that starts with the date.
    project->SetSecondText(&none);
    EXPECT_FALSE(backuper.BuildBackupPath(path, 0));
}

TEST_F(BackupTest, TheBackupIsAProjectFileOfTheCurrentFormat)
{
    CQuorvinReaderDoc* document = Open(QStringLiteral("Plan.qvml"));
    ASSERT_NE(document, nullptr);
    const QString charts = Path("charts");
    QDir().mkpath(charts);
    CFixedDayBackuper backuper(document->GetProject(), charts);
    // Runs the whole way: picks the dated name, creates Backups below the chart folder and writes
    // the project there. The extension becomes qvx although the project was opened from a qvml
    // file.
    ASSERT_TRUE(backuper.Backup());
    const QString written = charts + QStringLiteral("/Backups/Plan_20240305.qvx");
    CChartFileInfo info;
    EXPECT_EQ(ReadProjectFileInfo(&info, &written, CChartFileInfo::kMaskVersion), kFileOk);
    // The open project keeps its own path.
    QString path;
    // A backup is a side copy. If it moved the project's path, later saves would go to the backup.
    document->GetProject()->GetFilePath(path);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Plan.qvml"));
}

TEST_F(BackupTest, WithoutAFolderTheUserIsAskedWhereTheBackupGoes)
{
    CQuorvinReaderDoc* document = Open(QStringLiteral("Plan.qvml"));
    ASSERT_NE(document, nullptr);
    qvtest::CSaveUiRecorder ui;
    const QString chosen = Path("chosen.qvx");
    ui.Choose(chosen, 0);
    // No chart folder at all, and a chart folder whose Backups cannot be made.
    const QString blocked = Path("blocked");
    QDir().mkpath(blocked);
    // A plain file holding the name Backups keeps a folder of that name from being created, so the
    // chart folder exists but is of no use.
    TouchBackupFile(blocked + QStringLiteral("/Backups"));
    for (const QString& folder : {QString(), blocked}) {
        SCOPED_TRACE(folder.toStdString());
        CFixedDayBackuper backuper(document->GetProject(), folder);
        // The recorder lives across both rounds, so its count starts afresh to show one dialog per
        // round.
        ui.dialogs = 0;
        QString path;
        ASSERT_TRUE(backuper.BuildBackupPath(path, 0));
        // The user's choice is returned as it is, without a date or a number added.
        EXPECT_EQ(path, chosen);
        EXPECT_EQ(ui.dialogs, 1);
        EXPECT_EQ(ui.seen.title, QStringLiteral("Save As"));
        EXPECT_EQ(ui.seen.filter, QStringLiteral("Drovannic Quorvin File (*.qvx)|*.qvx|"));
        EXPECT_EQ(ui.seen.dialogFlags, 0x806u);
        EXPECT_EQ(ui.seen.requestFlags, 0u);
        // The dialog still proposes the dated name, here without any folder in front.
        EXPECT_EQ(ui.seen.fileBuffer, QStringLiteral("Plan_20240305.qvx"));
        EXPECT_EQ(ui.seen.defaultExtension, QStringLiteral("qvx"));
    }
    // Without an answer function the recorder returns false, which is the user cancelling. The
    // chosen file is still absent at the end because the rounds above asked for a path but wrote
    // nothing.
    ui.answerDialog = nullptr;
    CFixedDayBackuper cancelled(document->GetProject(), QString());
    EXPECT_FALSE(cancelled.Backup());
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST(TrackChangesWarningTest, TheBoxOffersTheBackupAndLongTextsMakeTheDialogTaller)
{
    // This test has no fixture to start the reader, and the dialog is a widget that needs the
    // running application.
    qvtest::EnsureReaderStarted();
    STrackChangesWarningParams params;
    params.text = QStringLiteral("Short.");
    CTrackChangesWarningDlg dialog(params);
    dialog.show();
    // Visibility and height mean something once the window is on screen and laid out, so the
    // checks wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Warning"));
    EXPECT_EQ(dialog.TextLabel()->text(), QStringLiteral("Short."));
    QCheckBox* box = dialog.BackupBox();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Create backup"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(dialog.IsBackupChosen());
    // Clicks near the left edge, where the tick mark sits. The centre of a wide box can lie beyond
    // its text, where a click does not toggle it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_TRUE(dialog.IsBackupChosen());
    const int shortHeight = dialog.height();

    // Thirty repeats of 28 characters make 840. As the width has to stay the same, the text must
    // wrap and the dialog can only grow in height.
    params.text = QString(QStringLiteral("A much longer warning text. ")).repeated(30);
    CTrackChangesWarningDlg tall(params);
    tall.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tall));
    EXPECT_GT(tall.height(), shortHeight);
    EXPECT_EQ(tall.width(), dialog.width());

    // Without the box the starting value stands.
    params.showBackupBox = false;
    params.backupTicked = true;
    CTrackChangesWarningDlg hidden(params);
    hidden.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden));
    EXPECT_FALSE(hidden.BackupBox()->isVisible());
    EXPECT_TRUE(hidden.IsBackupChosen());
}

}  // namespace
