// The Save As flow of a document shown in the main frame: the dialog's request, the writer the
// chosen entry picks, the name the document keeps or takes, pictures, vector drawings and HTML
// pages of the shown chart, the XML question and the refusal of a name another document has.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "../PdfFacts.h"
#include "SaveTestSupport.h"
#include "app/SaveChart.h"
#include "core/CProject.h"
#include "scene/CQVChart.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "view/CQVView.h"

namespace {

using namespace ywx;

// A file that cannot be opened reads as empty, so a comparison with expected content fails for a
// missing file as well.
QByteArray ReadSavedFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file opens again as a project.
bool IsReadableChartFile(const QString& path, XIFHolder* application)
{
    // Two stages: the version information has to be readable first, then the whole project is
    // loaded afresh from disk. The last test guards against a load that reports success but hands
    // back no project.
    CChartFileInfo info;
    XPtr<CProject> reread;
    return ReadProjectFileInfo(&info, &path, CChartFileInfo::kMaskVersion) == kFileOk &&
           LoadProjectFromFile(&reread, application, &path, kFormatAny, -1) == kFileOk && reread;
}

class SaveAsFlowTest : public qvtest::SaveFlowTest {
protected:
    // A failed assertion here keeps the test body from running, so the tests can use the document,
    // the view and its chart without checking again. The pictures and drawings need that shown
    // chart.
    void SetUp() override
    {
        m_document = Open();
        ASSERT_NE(m_document, nullptr);
        ASSERT_NE(m_app->GetActiveChartView(), nullptr);
        ASSERT_NE(m_app->GetActiveChartView()->GetChart(), nullptr);
    }
    // Flags, type and scope belong to a single save. The tests check this after success, cancel
    // and failure alike, because a leftover value would steer the next save of the same document.
    void ExpectSaveStateCleared()
    {
        EXPECT_EQ(m_document->GetSaveFlags(), 0u);
        EXPECT_EQ(m_document->GetRememberedSaveType(), kFileTypeNone);
        EXPECT_EQ(m_document->GetSaveScope(), 0);
    }

    // Not owned here: the document manager opened it and the fixture closes it through the
    // manager.
    CQuorvinReaderDoc* m_document = nullptr;
};

TEST_F(SaveAsFlowTest, TheRequestCarriesTheListTheTitleAndThePreselection)
{
    // With no answer set, the recorder cancels each dialog but still keeps a copy of the request,
    // which is all this test looks at.
    qvtest::CSaveUiRecorder ui;
    // The token selects the preselected entry and -1 asks for none, which leaves the first.
    // filterIndex counts from 1, unlike the zero-based entry that Choose takes: 260 gives index 9
    // here, which is entry 8 there.
    const struct {
        bool replace;
        int token;
        const char* title;
        int filterIndex;
        const char* extension;
    } cases[] = {
        {true, -1, "Save As", 1, "qvx"},
        {false, 26, "Save Copy As", 2, "qvxt"},
        {true, 260, "Save As", 9, "jpeg"},
        {true, 32, "Save As", 7, "qvml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        QString path;
        FileDialogRequest request;
        // False because the recorder cancels; the request has been filled in by then. The first
        // argument decides the title: true gives "Save As", false gives "Save Copy As".
        EXPECT_FALSE(m_document->ShowSaveChartDialog(c.replace, true, path, request, c.token));
        EXPECT_EQ(ui.seen.title, QString::fromLatin1(c.title));
        EXPECT_EQ(ui.seen.filterIndex, c.filterIndex);
        EXPECT_EQ(ui.seen.defaultExtension, QString::fromLatin1(c.extension));
        EXPECT_EQ(ui.seen.dialogFlags, 0x806u);
        EXPECT_EQ(ui.seen.requestFlags, 0x81u);
        EXPECT_EQ(ui.seen.helpId, 353);
        EXPECT_EQ(ui.seen.bufferLength, 260);
        // The settings of the chosen type travel through this object, so it has to be present even
        // when the user changes nothing.
        EXPECT_NE(ui.seen.saveTypeSource, nullptr);
        EXPECT_TRUE(ui.seen.filter.startsWith(QStringLiteral("Drovannic Quorvin File (*.qvx)|")));
        // The document's path without its extension is proposed.
        EXPECT_EQ(ui.seen.fileBuffer, Path("sample"));
    }
    // A document without a path proposes its title up to the first ":", "/" or "\".
    m_document->SetPathName(QString(), false);
    // Each of the three titles is cut at its separator, so all of them propose "Org". These
    // characters cannot stand in a proposed file name without being taken for part of a path.
    for (const char* title : {"Org: draft", "Org/draft", "Org\\draft"}) {
        m_document->SetTitle(QString::fromLatin1(title));
        QString path;
        FileDialogRequest request;
        // The result is ignored because the recorder cancels; the proposed name is what counts.
        m_document->ShowSaveChartDialog(true, false, path, request, -1);
        EXPECT_EQ(ui.seen.fileBuffer, QStringLiteral("Org")) << title;
    }
}

TEST_F(SaveAsFlowTest, TheCurrentFormatTakesTheNewNameAnOlderOneKeepsTheOld)
{
    qvtest::CSaveUiRecorder ui;
    const QString original = m_document->GetPathName();
    const QString older = Path("older.qvx");
    ui.Choose(older, 4);  // Quorvin 9 File: type 21
    ASSERT_TRUE(m_document->SaveAsOrCopy());
    EXPECT_TRUE(IsReadableChartFile(older, m_app.Get()));
    // The older file is an export: it is written in full, yet the document stays tied to the file
    // it came from.
    EXPECT_EQ(m_document->GetPathName(), original);
    ExpectSaveStateCleared();

    const QString current = Path("current.qvx");
    ui.Choose(current, 0);
    // An empty path makes DoSave ask for a name, where a filled one is used directly.
    ASSERT_TRUE(m_document->DoSave(QString(), true));
    EXPECT_TRUE(IsReadableChartFile(current, m_app.Get()));
    EXPECT_EQ(m_document->GetPathName(), current);
    QString projectPath;
    // The project holds a path of its own beside the document's. Both have to move to the new
    // name, or the two would disagree about where the chart lives.
    m_document->GetProject()->GetFilePath(projectPath);
    EXPECT_EQ(projectPath, current);
    EXPECT_FALSE(m_document->IsModified());
    ExpectSaveStateCleared();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();

    // Save to the known path writes without a dialog.
    QFile::remove(current);
    // The recorder would still answer with the same path, so a dialog shown by mistake would not
    // alter the result. The counter is what reveals it.
    ui.dialogs = 0;
    ASSERT_TRUE(m_document->DoSave(current, true));
    EXPECT_EQ(ui.dialogs, 0);
    // The file was removed before this save, so being readable again proves that it was written
    // anew.
    EXPECT_TRUE(IsReadableChartFile(current, m_app.Get()));
}

TEST_F(SaveAsFlowTest, AChartScopeKeepsTheDocumentsNameAndCancelWritesNothing)
{
    qvtest::CSaveUiRecorder ui;
    const QString original = m_document->GetPathName();
    const QString chart = Path("chart.qvx");
    // Entry 0 is the current format, which takes the new name when the whole project is saved.
    // Here the chart scope alone makes the difference.
    ui.Choose(chart, 0, CQuorvinDocBase::kScopeChart);
    ASSERT_TRUE(m_document->DoSave(QString(), true));
    EXPECT_TRUE(IsReadableChartFile(chart, m_app.Get()));
    EXPECT_EQ(m_document->GetPathName(), original);
    QString projectPath;
    m_document->GetProject()->GetFilePath(projectPath);
    // The project's path has to stay as well, since the new file holds a part of the project and
    // cannot replace its source.
    EXPECT_EQ(projectPath, original);

    // Clearing the answer function turns the recorder's next reply into a cancel. DoSave then
    // reports false and still has to clear its state.
    ui.answerDialog = nullptr;
    EXPECT_FALSE(m_document->DoSave(QString(), true));
    ExpectSaveStateCleared();
}

TEST_F(SaveAsFlowTest, TheXmlQuestionDecidesWhetherTheChartIsWritten)
{
    qvtest::CSaveUiRecorder ui;
    const QString xml = Path("out.qvml");
    // Zero-based entry 6 is the QVML format, shown as index 7 in the request.
    ui.Choose(xml, 6);
    // Cancel and No come out the same: DoSave returns false, no file appears and the state is
    // cleared. The two rounds leave two recorded questions, which the count below relies on.
    for (const ESaveAnswer answer : {ESaveAnswer::kCancel, ESaveAnswer::kNo}) {
        ui.answer = answer;
        EXPECT_FALSE(m_document->DoSave(QString(), true));
        EXPECT_FALSE(QFile::exists(xml));
        ExpectSaveStateCleared();
    }
    // Checked with an assertion because reading the first question from an empty list would be out
    // of range.
    ASSERT_EQ(ui.questions.size(), 2);
    EXPECT_TRUE(ui.questions.at(0).startsWith(
        QStringLiteral("sample.qvml may contain features that cannot be saved in QVML format.")));
    ui.answer = ESaveAnswer::kYes;
    ASSERT_TRUE(m_document->DoSave(QString(), true));
    EXPECT_TRUE(IsReadableChartFile(xml, m_app.Get()));
    // The namespace shows that the file really is XML; a readable project alone could also be in
    // another format.
    EXPECT_TRUE(ReadSavedFile(xml).contains("urn:yarrowmede:qvml"));
    ExpectSaveStateCleared();
}

TEST_F(SaveAsFlowTest, PicturesAndDrawingsOfTheShownChartAreCheckedByContent)
{
    qvtest::CSaveUiRecorder ui;
    const QString png = Path("chart.png");
    ui.Choose(png, 11);
    ASSERT_TRUE(m_document->DoSave(QString(), true));
    // Loading the picture back checks what was written and not just that a file exists. The null
    // check has to stop the test, since a null image has no pixels to read.
    QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
    EXPECT_GT(image.height(), 100);
    // The page's corner is paper, not ink.
    EXPECT_EQ(QColor(image.pixel(2, 2)).lightness(), 255);

    const QString svg = Path("chart.svg");
    ui.Choose(svg, 13);
    ASSERT_TRUE(m_document->DoSave(QString(), true));
    const QByteArray drawing = ReadSavedFile(svg);
    EXPECT_TRUE(drawing.contains("<svg"));
    // A name from the sample chart has to appear as plain text, which an embedded picture of the
    // chart would not provide.
    EXPECT_TRUE(drawing.contains("Lindqvist"));

    const QString pdf = Path("chart.pdf");
    ui.Choose(pdf, 14);
    ASSERT_TRUE(m_document->DoSave(QString(), true));
    const qvtest::SPdfFacts facts = qvtest::ReadPdfFacts(pdf);
    EXPECT_TRUE(facts.readable);
    EXPECT_EQ(facts.pageCount, 1);
    // Stops the test before the first box is read if there is none.
    ASSERT_EQ(facts.mediaBoxes.size(), 1u);
    // One page of the chart page's shape.
    const QRectF frame = m_app->GetActiveChartView()->GetChart()->GetOutputPageFrame();
    // Compares width to height instead of sizes, so the units of the PDF page and of the chart's
    // frame do not matter. The tolerance leaves room for rounding.
    EXPECT_NEAR(facts.mediaBoxes[0].width() / facts.mediaBoxes[0].height(),
                frame.width() / frame.height(), 0.02);
    EXPECT_TRUE(ui.messages.isEmpty());

    // Metafile names have no writer; neither has a drawing whose name disagrees with its type.
    for (const auto& [name, entry] :
         {std::pair{"chart.wmf", -1}, std::pair{"chart.emf", -1}, std::pair{"drawing.pdf", 13}}) {
        // The whole list is compared below, so a message left from the previous round would fail
        // the check.
        ui.messages.clear();
        // Entry -1 names no list entry, while 13 is the one that wrote the SVG above, so
        // "drawing.pdf" contradicts it.
        ui.Choose(Path(QString::fromLatin1(name)), entry);
        EXPECT_FALSE(m_document->DoSave(QString(), true)) << name;
        EXPECT_FALSE(QFile::exists(Path(QString::fromLatin1(name))));
        EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Error - unable to save file(s)")});
        // A failed save must clean up like a successful one, or the rejected type would carry over
        // into the next round.
        ExpectSaveStateCleared();
    }
}

TEST_F(SaveAsFlowTest, AnHtmlPageTakesTheFirstFreePictureName)
{
    qvtest::CSaveUiRecorder ui;
    // The page's own name would lead to chart.jpg for its picture. With that name taken the
    // picture becomes chart1.jpg, and the existing file must keep its content.
    const QString taken = Path("chart.jpg");
    {
        // The inner block closes the file, so its content is on disk before the save runs.
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    const QString page = Path("chart.html");
    ui.Choose(page, 7);
    ASSERT_TRUE(m_document->DoSave(QString(), true));
    EXPECT_EQ(ReadSavedFile(taken), QByteArray("mine"));
    const QByteArray html = ReadSavedFile(page);
    // The picture is referred to by its bare name, so page and picture can be moved together to
    // another folder.
    EXPECT_TRUE(html.contains("<img border=\"0\" src=\"chart1.jpg\">"));
    EXPECT_TRUE(html.contains("charset=utf-8"));
    EXPECT_TRUE(html.startsWith("<html>\r\n<head>\r\n"));
    QImageReader picture(Path("chart1.jpg"));
    // The format is empty for a missing or unreadable file, so this check covers the picture's
    // existence as well as its type.
    EXPECT_EQ(picture.format(), QByteArray("jpeg"));
    EXPECT_GT(picture.size().width(), 0);

    // A page that cannot be written says so and leaves no picture behind: neither in a folder
    // that is missing nor where a folder holds the page's name.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("taken.html")));
    for (const char* name : {"missing/chart.html", "taken.html"}) {
        ui.messages.clear();
        ui.Choose(Path(QString::fromLatin1(name)), 7);
        EXPECT_FALSE(m_document->DoSave(QString(), true)) << name;
        EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Error - unable to save file(s)")});
    }
    EXPECT_FALSE(QFile::exists(Path("missing/chart.jpg")));
    // The stronger of the two checks: a picture could be written here, so its absence means that
    // none is left once the page fails. In the missing folder no picture could be created at all.
    EXPECT_FALSE(QFile::exists(Path("taken.jpg")));
}

TEST(ChartHtmlPageTest, ThePictureNameIsPercentEncoded)
{
    // Quotes and angle brackets would end the attribute or the tag if left raw. The space becomes
    // %20, each quote %22 and the brackets %3C and %3E, while é is encoded as its two UTF-8 bytes,
    // %C3%A9.
    const QString text = ChartHtmlPageText(QStringLiteral("a \"b\"<é>.jpg"));
    EXPECT_TRUE(text.contains(QStringLiteral("src=\"a%20%22b%22%3C%C3%A9%3E.jpg\"")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("<meta name=\"GENERATOR\" content=\"Drovannic "
                                     "Quorvin 2012\">")));
}

TEST_F(SaveAsFlowTest, ANameAnotherOpenDocumentHasIsRefused)
{
    CQuorvinReaderDoc* other = Open(QStringLiteral("other.qvml"));
    ASSERT_NE(other, nullptr);
    // Taken before the attempt, to prove afterwards that the other document's file was not
    // touched.
    const QByteArray before = ReadSavedFile(other->GetPathName());
    qvtest::CSaveUiRecorder ui;
    // Entry 6 fits the qvml name and the recorder answers Yes by default, so neither a mismatched
    // type nor the XML question can explain the refusal.
    ui.Choose(other->GetPathName(), 6);
    EXPECT_FALSE(m_document->DoSave(QString(), true));
    EXPECT_EQ(ui.messages,
              QStringList{QStringLiteral("Quorvin can not give a project the same name as an "
                                         "opened project.\nType a different name for the "
                                         "project you want to save.")});
    EXPECT_EQ(ReadSavedFile(other->GetPathName()), before);
    // An empty name counts as refused, so callers need no separate test for it.
    EXPECT_FALSE(m_document->CheckUniqueProjectName(QString()));
    EXPECT_TRUE(m_document->CheckUniqueProjectName(Path("free.qvx")));
}

TEST_F(SaveAsFlowTest, ATemporaryNameIsSavedAsAProject)
{
    // OnSaveDocument is called directly, so no dialog has chosen a type and the name has to
    // decide. The upper-case extension is accepted.
    const QString temporary = Path("~save.TMP");
    ASSERT_TRUE(m_document->OnSaveDocument(temporary));
    CChartFileInfo info;
    ASSERT_EQ(ReadProjectFileInfo(&info, &temporary, CChartFileInfo::kMaskVersion), kFileOk);
    XPtr<CProject> reread;
    EXPECT_EQ(LoadProjectFromFile(&reread, m_app.Get(), &temporary, kFormatAny, -1), kFileOk);
    EXPECT_TRUE(reread);
    // Any other name without a type writes nothing.
    qvtest::CSaveUiRecorder ui;
    // The recorder is in place by now, so a message shown for this failure would not wait for a
    // user.
    EXPECT_FALSE(m_document->OnSaveDocument(Path("plain.txt")));
    EXPECT_FALSE(QFile::exists(Path("plain.txt")));
}

TEST_F(SaveAsFlowTest, ATemplateEntryWritesATemplateOfTheShownChart)
{
    qvtest::CSaveUiRecorder ui;
    const QString path = Path("design.qvxt");
    // Entry 1 is the template format, the same one that appears as index 2 with the extension qvxt
    // in the request.
    ui.Choose(path, 1);
    ASSERT_TRUE(m_document->DoSave(QString(), true));
    CChartFileInfo info;
    EXPECT_EQ(ReadProjectFileInfo(&info, &path, CChartFileInfo::kMaskVersion), kFileOk);
    // A template is a separate product of the chart, so the document keeps the path it was opened
    // from.
    EXPECT_EQ(m_document->GetPathName(), Path("sample.qvml"));
}

}  // namespace

namespace {

TEST_F(SaveAsFlowTest, TheViewsSaveAsCommandsPreselectTheirFormatForTheCallOnly)
{
    qvtest::CSaveUiRecorder ui;
    CQVView* view = m_app->GetActiveChartView();
    ASSERT_NE(view, nullptr);
    // Plain Save As comes last on purpose of the check: it expects index 1, so a preselection left
    // over from the JPEG or template command would show.
    const struct {
        int id;
        int filterIndex;
        const char* name;
    } cases[] = {
        {935, 9, "chart.jpeg"},  // Save As JPEG
        {931, 2, "chart.qvxt"},  // Save As ... Template
        {57604, 1, "copy.qvx"},  // Save As
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The view's commands are found by object name, so id 935 is looked up as "command935".
        auto* action = view->findChild<QAction*>(QStringLiteral("command%1").arg(c.id));
        ASSERT_NE(action, nullptr);
        // Triggering a disabled action does nothing, and the later checks would then fail without
        // telling why.
        EXPECT_TRUE(action->isEnabled());
        // Turns the one-based index into the zero-based entry: 9 becomes 8 for JPEG.
        ui.Choose(Path(QString::fromLatin1(c.name)), c.filterIndex - 1);
        // The recorder answers at once, so the whole save has finished when trigger returns.
        action->trigger();
        EXPECT_EQ(ui.seen.filterIndex, c.filterIndex);
        // A missing file has size 0, so this covers both its existence and its content.
        EXPECT_GT(QFileInfo(Path(QString::fromLatin1(c.name))).size(), 0);
        // The preselection has to be back at -1, or the next Save As would open on this command's
        // format.
        EXPECT_EQ(m_document->GetSaveAsPreselection(), -1);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('\n').toStdString();
    }
}

}  // namespace
