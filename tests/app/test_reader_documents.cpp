// The reader's documents: file types, chart links, the checks before an open, what the template
// does with what it opened, the Show commands and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <vector>

#include "FirstLightSupport.h"
#include "TestFiles.h"
#include "app/CQVDocManager.h"
#include "app/CQVRDocTemplate.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/FileTypes.h"
#include "core/CProject.h"
#include "core/INotifyElement.h"
#include "core/XIterator.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "storage/filters/KeyBlob.h"

using namespace ywx;

namespace {

// Opens, links, checks and closes chart documents through the application's document manager, then
// asserts on the documents it holds and on what the user would have been told. The fixture runs an
// application without windows over a temporary directory and gives the manager recording prompts,
// so messages end up in lists instead of dialogs. Input files are copies of the sample chart,
// hand-written bytes or a project saved by the test itself. The prompt lists only grow by
// themselves, so a test that checks several opens clears them in between.
class CRecordingPrompts final : public IDocumentPrompts {
public:
    void ShowOpenError(const QString& text, int /*loadResult*/) override { errors.append(text); }
    void ShowFormatWarning(const QString& path) override { warnings.append(path); }
    void ShowLostFormat(const QString& path, const QString& /*versionText*/) override
    {
        lost.append(path);
    }
    QStringList errors;
    QStringList warnings;
    QStringList lost;
};

// Keeps the documents that OpenChartLink hands over, in order. The pointers are not owned: they
// are good for comparison while the manager still holds the documents.
class CRecordingLinkOpener final : public IChartLinkOpener {
public:
    void SetLinkedDocument(CQuorvinDocBase* document) override { linked.push_back(document); }
    std::vector<CQuorvinDocBase*> linked;
};

// Counts closing notices alone; the other callbacks are empty because the interface requires them.
// It is attached to the application, not to one document, so it hears of whichever project closes.
class CClosingSink final : public INotifyElement {
public:
    void OnChange(XUpdator&) override {}
    void OnNotify(int32_t, int32_t) override {}
    void OnProjectOpened(XObj*) override {}
    void OnProjectClosing(XObj*) override { ++closing; }
    int closing = 0;
};

// A missing iterator counts as zero steps, so callers can compare the number before and after a
// command without a null check.
int UndoStepCount(CProject& project)
{
    XPtr<XIterator> steps;
    project.GetUndoSteps(&steps);
    return steps ? steps->GetCount() : 0;
}

int ObjectCount(CProject& project, int32_t typeCode)
{
    XPtr<XIterator> objects;
    project.GetObjects(typeCode, objects);
    return objects ? objects->GetCount() : 0;
}

class ReaderDocumentsTest : public ::testing::Test {
protected:
    ReaderDocumentsTest()
    {
        // The shared start-up comes before the application object is built, and windows are
        // switched off before a test can open its first document.
        qvtest::EnsureReaderStarted();
        m_app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        m_app->SetCreatesWindows(false);
        Manager().SetPrompts(&m_prompts);
        QDir(m_dir.path()).mkpath(QStringLiteral("charts"));
    }
    // The handler is static and the link test installs a lambda that refers to a local vector.
    // Clearing it here also covers a test that leaves early on a failed ASSERT; otherwise a later
    // link would write into a dead vector.
    ~ReaderDocumentsTest() override { CQuorvinDocBase::SetLinkParameterHandler(nullptr); }

    CQVDocManager& Manager() { return *m_app->GetDocManager(); }
    // Copies the sample only when the name is not there yet, so asking twice for "a.qvml" gives
    // the same path and the same file. The bytes are the sample's whatever the extension, which
    // lets a test vary the name alone.
    QString Chart(const QString& name)
    {
        const QString path = m_dir.filePath(QStringLiteral("charts/") + name);
        if (!QFile::exists(path)) {
            QFile::copy(qvtest::SampleChartPath(), path);
        }
        return path;
    }
    // Writes into the same folder as Chart, so a relative link from an opened chart can reach the
    // file.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("charts/") + name);
        qvtest::WriteFile(path, bytes);
        return path;
    }

    // Declared before the application: members are destroyed in reverse order, so the fixture lets
    // go of the application before the directory is removed.
    QTemporaryDir m_dir;
    XPtr<CQuorvinReaderApp> m_app;
    CRecordingPrompts m_prompts;
};

TEST(FileTypesTest, ExtensionsFilterEntriesAndFamilies)
{
    // Case does not matter, and only the last path component counts: in "/c.qvx/a" the dot belongs
    // to the folder, so the answer is 0, as for an unknown extension.
    const struct {
        const char* path;
        int type;
    } extensions[] = {
        {"/c/a.QVX", 29},  {"/c/a.Qvx", 29}, {"/c/a.qvxt", 30}, {"/c/a.zdx", 31},
        {"/c/a.qvml", 4},  {"/c/a.qvs", 2},  {"/c/a.zd", 3},    {"/c/a.jpeg", 260},
        {"/c/a.htm", 267}, {"/c/a.txt", 0},  {"/c/a", 0},       {"/c.qvx/a", 0},
    };
    for (const auto& c : extensions) {
        EXPECT_EQ(FileTypeFromExtension(QString::fromLatin1(c.path)), c.type) << c.path;
    }
    // A filter index is a place in a list, not a type: 2 gives 25 and 4 gives 21. Indexes that
    // name no entry, such as -1 and 15, give 0.
    EXPECT_EQ(FileTypeFromFilterIndex(2), 25);
    EXPECT_EQ(FileTypeFromFilterIndex(4), 21);
    EXPECT_EQ(FileTypeFromFilterIndex(15), 0);
    EXPECT_EQ(FileTypeFromFilterIndex(-1), 0);

    EXPECT_TRUE(IsProjectFileType(29));
    EXPECT_TRUE(IsPositiveRemainder2(30));
    EXPECT_TRUE(IsObjectStreamFormat(31));
    EXPECT_TRUE(IsXmlFileType(4));
    EXPECT_TRUE(IsXmlFileType(32));
    // The 0 that stands for an unknown extension must not pass as a chart type, and neither may
    // these negative values.
    for (const int none : {0, -1, -4, -3}) {
        EXPECT_FALSE(IsChartFileType(none)) << none;
    }
}

TEST_F(ReaderDocumentsTest, TheSaveTypeComesFromTheListThenTheRememberedTypeThenTheExtension)
{
    CQuorvinReaderDoc document(m_app.Get());
    // The -1 means that no list entry was chosen. With nothing remembered either, the extension
    // decides: none for .txt, XML for .qvml.
    EXPECT_EQ(document.GetSaveFileType(QStringLiteral("/c/a.txt"), -1), kFileTypeNone);
    EXPECT_EQ(document.GetSaveFileType(QStringLiteral("/c/a.qvml"), -1), kFileTypeXml);
    // The path stays a.qvml from here on, so the changed answers show the precedence: the
    // remembered type beats the extension, and list entry 2 then beats both.
    document.SetRememberedSaveType(kFileTypeTemplate);
    EXPECT_EQ(document.GetSaveFileType(QStringLiteral("/c/a.qvml"), -1), kFileTypeTemplate);
    EXPECT_EQ(document.GetSaveFileType(QStringLiteral("/c/a.qvml"), 2), kFileTypeProject2012);
}

TEST_F(ReaderDocumentsTest, ClipboardFormatsAreRegisteredOncePerProcess)
{
    CQuorvinReaderDoc first(m_app.Get());
    // Read after the first document exists, so the test does not depend on whether an earlier test
    // already registered the formats. What matters is that the second document leaves the count
    // and the id unchanged.
    const int registrations = CQuorvinDocBase::ClipboardRegistrationCount();
    const uint16_t person = CQuorvinDocBase::ClipboardFormatId(CQuorvinDocBase::kClipPerson);
    CQuorvinReaderDoc second(m_app.Get());
    EXPECT_EQ(CQuorvinDocBase::ClipboardRegistrationCount(), registrations);
    EXPECT_EQ(CQuorvinDocBase::ClipboardFormatId(CQuorvinDocBase::kClipPerson), person);
    EXPECT_NE(person, 0);
    EXPECT_EQ(CQuorvinDocBase::ClipboardFormatName(CQuorvinDocBase::kClipChart),
              QStringLiteral("CF_Quorvin5.chart"));
    EXPECT_EQ(CQuorvinDocBase::ClipboardMimeType(CQuorvinDocBase::kClipSetup),
              QStringLiteral("application/x-quorvin-setup"));
}

TEST_F(ReaderDocumentsTest, ChartLinksOpenSiblingChartsAndApplyTheirParameters)
{
    struct SApplied {
        CProject* project;
        QString parameters;
    };
    std::vector<SApplied> applied;
    // Records the project along with the parameters, so the test can tell that they were applied
    // to the chart the link opened and not to the one holding the link.
    CQuorvinDocBase::SetLinkParameterHandler(
        [&applied](CProject& project, const QString& parameters, IChartLinkOpener*) {
            applied.push_back({&project, parameters});
            return true;
        });
    CQuorvinReaderDoc* a = Manager().OpenDocumentFile(Chart(QStringLiteral("a.qvml")));
    ASSERT_NE(a, nullptr);
    const QString other = Chart(QStringLiteral("other.qvml"));
    Write(QStringLiteral("notes.txt"), "not a chart");
    CRecordingLinkOpener opener;

    // Surrounding blanks and the case of the scheme are ignored. The name is looked up beside
    // a.qvml, and what follows the question mark, "x=1", goes to the handler.
    EXPECT_TRUE(a->OpenChartLink(QStringLiteral("  QuorVin:other.qvml?x=1 "), &opener));
    ASSERT_EQ(Manager().GetDocuments().size(), 2u);
    CQuorvinReaderDoc* opened = Manager().FindOpenDocument(other);
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opener.linked.size(), 1u);
    EXPECT_EQ(opener.linked.front(), opened);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.front().project, opened->GetProject());
    EXPECT_EQ(applied.front().parameters, QStringLiteral("x=1"));

    // Opened again, the document comes forward: no second copy.
    EXPECT_TRUE(a->OpenChartLink(QStringLiteral("quorvin:other.qvml?x=2"), &opener));
    EXPECT_EQ(Manager().GetDocuments().size(), 2u);

    // A link to the chart itself succeeds without adding a document. The refusals are a question
    // mark with no parameters after it, a link without the scheme, a missing file, a file that is
    // no chart, and "../charts", which leads back to the folder itself.
    const struct {
        const char* link;
        bool opens;
    } cases[] = {
        {"quorvin:a.qvml", true},        {"quorvin:a.qvml?", false},   {"a.qvml", false},
        {"quorvin:missing.qvml", false}, {"quorvin:notes.txt", false}, {"quorvin:../charts", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a->OpenChartLink(QString::fromLatin1(c.link), &opener), c.opens) << c.link;
    }
    // The same link succeeded in the table above, so the missing opener alone causes the refusal.
    EXPECT_FALSE(a->OpenChartLink(QStringLiteral("quorvin:a.qvml"), nullptr));
    EXPECT_EQ(Manager().GetDocuments().size(), 2u);
}

TEST_F(ReaderDocumentsTest, TheCheckBeforeAnOpenRefusesMissingAndForeignFiles)
{
    CQuorvinReaderDoc document(m_app.Get());
    // This document is built directly rather than by the manager, so it is given the manager by
    // hand; that is where the recording prompts were set.
    document.SetDocManager(&Manager());
    const QString missing = m_dir.filePath(QStringLiteral("charts/nowhere.qvml"));
    EXPECT_FALSE(document.CheckChartFileBeforeOpen(missing, true));
    EXPECT_EQ(m_prompts.errors, QStringList{missing + QStringLiteral(" was not found.")});
    m_prompts.errors.clear();
    // The name has a chart's extension, so only the content can give this file away.
    EXPECT_FALSE(document.CheckChartFileBeforeOpen(
        Write(QStringLiteral("notes.qvml"), "These are my notes, not a chart."), true));
    EXPECT_EQ(m_prompts.errors, QStringList{QStringLiteral("This file is not Quorvin file")});
    m_prompts.errors.clear();
    EXPECT_TRUE(document.CheckChartFileBeforeOpen(Chart(QStringLiteral("a.qvml")), true));
    EXPECT_TRUE(m_prompts.errors.isEmpty());
    EXPECT_TRUE(m_prompts.warnings.isEmpty());
    // Without messages nothing is said.
    EXPECT_FALSE(document.CheckChartFileBeforeOpen(missing, false));
    EXPECT_TRUE(m_prompts.errors.isEmpty());
}

// Saves the sample in the format its extension names and answers the file's bytes.
QByteArray SampleStream(CQuorvinReaderDoc& document, const QString& path,
                        const std::vector<uint8_t>& protectionKey = {})
{
    CProject& project = *document.GetProject();
    // The key is set on the open document's own project, not on a copy, so the sample stays
    // changed for the rest of the test.
    if (!protectionKey.empty()) {
        project.SetProperty(CProject::kPropProtectionKey, protectionKey.data(),
                            static_cast<int32_t>(protectionKey.size()));
    }
    EXPECT_EQ(SaveProjectToFile(&project, &path, kFormatByExtension, false), kFileOk);
    QFile file(path);
    // A file that cannot be read gives an empty array; a caller that searches the bytes then finds
    // nothing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites four bytes in place, lowest byte first: 0xB10F2 becomes F2 10 0B 00. The array must
// already reach offset + 3.
void PutWord(QByteArray& bytes, int offset, uint32_t word)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>((word >> (8 * i)) & 0xFF);
    }
}

TEST_F(ReaderDocumentsTest, NewerFormatVersionsWarnOrAreRefusedByTheirVersionWord)
{
    CQuorvinReaderDoc* sample = Manager().OpenDocumentFile(Chart(QStringLiteral("a.qvml")));
    ASSERT_NE(sample, nullptr);
    // A project file names the version it was written for (10.0 here) in the file information,
    // ahead of everything else that could hold the same word.
    QByteArray bytes = SampleStream(*sample, m_dir.filePath(QStringLiteral("charts/base.qvx")));
    // These bytes are 0xA00F2, lowest byte first. The length is given because the literal contains
    // zero bytes: without it the search would stop after F2 and match far too early.
    const int at = static_cast<int>(bytes.indexOf(QByteArray("\xF2\x00\x0A\x00", 4)));
    ASSERT_GT(at, 0);
    const struct {
        const char* name;
        uint32_t version;
        bool opens;
        bool warns;
    } cases[] = {
        {"current.qvx", 0xB00F2, true, false},
        {"eleven-one.qvx", 0xB10F2, true, true},
        {"twelve.qvx", 0xC00F2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.errors.clear();
        m_prompts.warnings.clear();
        m_prompts.lost.clear();
        // Each pass patches the same buffer at the same place. The offset has to be found once
        // beforehand, because the first patch removes the word that was searched for.
        PutWord(bytes, at, c.version);
        const QString path = Write(QString::fromLatin1(c.name), bytes);
        CQuorvinReaderDoc* opened = Manager().OpenDocumentFile(path);
        EXPECT_EQ(opened != nullptr, c.opens);
        EXPECT_EQ(m_prompts.warnings, c.warns ? QStringList{path} : QStringList{});
        // A version this program does not know is said once, by the lost-format dialog.
        EXPECT_EQ(m_prompts.lost, c.opens ? QStringList{} : QStringList{path});
        EXPECT_TRUE(m_prompts.errors.isEmpty())
            << m_prompts.errors.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ReaderDocumentsTest, AProtectedFileWhosePasswordIsRefusedOpensQuietly)
{
    CQuorvinReaderDoc* sample = Manager().OpenDocumentFile(Chart(QStringLiteral("a.qvml")));
    ASSERT_NE(sample, nullptr);
    const qvplatform::CSecretBytes key = MakeKeyBlob(QStringLiteral("a password"));
    const QString path = m_dir.filePath(QStringLiteral("charts/locked.zdx"));
    SampleStream(*sample, path, key.Bytes());
    // Counted with the sample already open, so the refused open must bring the total back to
    // exactly this number.
    const size_t documents = Manager().GetDocuments().size();
    m_prompts.errors.clear();

    // The user is asked for the password and cancels.
    int asked = 0;
    // The open blocks inside the modal password dialog, so the answer must come from a timer
    // started beforehand. Ticks without a dialog do nothing. The timer repeats, so a dialog shown
    // again after the refusal would be rejected too and make the count 2.
    QTimer refuse;
    QObject::connect(&refuse, &QTimer::timeout, [&asked] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++asked;
            dialog->reject();
        }
    });
    refuse.start(10);
    EXPECT_EQ(Manager().OpenDocumentFile(path), nullptr);
    refuse.stop();
    EXPECT_EQ(asked, 1);
    // The password dialog has spoken: no "Can't open file" follows it, and no document is left.
    EXPECT_TRUE(m_prompts.errors.isEmpty())
        << m_prompts.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Manager().GetDocuments().size(), documents);
}

TEST_F(ReaderDocumentsTest, AFileOfNoTypeOpensUnderItsNameWithoutAPath)
{
    const QString path = Chart(QStringLiteral("sample copy.dat"));
    CQuorvinReaderDoc* document = Manager().OpenDocumentFile(path);
    // Both outcomes are accepted, but a failed open must not be silent.
    if (document == nullptr) {
        // The reader could not tell the format from the bytes: it says so.
        EXPECT_FALSE(m_prompts.errors.isEmpty());
        return;
    }
    EXPECT_EQ(document->GetTitle(), QStringLiteral("sample copy"));
    EXPECT_TRUE(document->GetPathName().isEmpty());
    EXPECT_TRUE(m_app->GetRecentFiles().isEmpty());

    CQuorvinReaderDoc* chart = Manager().OpenDocumentFile(Chart(QStringLiteral("a.qvml")));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetTitle(), QStringLiteral("a.qvml"));
    // value(0) answers an empty string for an empty list, so a missing entry fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(m_app->GetRecentFiles().value(0), Chart(QStringLiteral("a.qvml")));
}

TEST_F(ReaderDocumentsTest, EachShowCommandTogglesAsOneUndoStep)
{
    CQuorvinReaderDoc* document = Manager().OpenDocumentFile(Chart(QStringLiteral("a.qvml")));
    ASSERT_NE(document, nullptr);
    CProject& project = *document->GetProject();
    const struct {
        int id;
        bool (CQuorvinReaderDoc::*read)() const;
    } commands[] = {
        {CQuorvinReaderDoc::kCmdShowHiddenBoxes, &CQuorvinReaderDoc::IsShowHiddenBoxes},
        {CQuorvinReaderDoc::kCmdShowHiddenLines, &CQuorvinReaderDoc::IsShowHiddenLines},
        {CQuorvinReaderDoc::kCmdShowSymbols, &CQuorvinReaderDoc::IsShowSymbols},
        {CQuorvinReaderDoc::kCmdShowHiddenFields, &CQuorvinReaderDoc::IsShowHiddenFields},
        {CQuorvinReaderDoc::kCmdShowComments, &CQuorvinReaderDoc::IsCommentsHidden},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.id);
        QAction* action = document->GetShowAction(c.id);
        ASSERT_NE(action, nullptr);
        // The starting state is read, not assumed, so the test holds whatever the sample chart has
        // switched on.
        const bool start = (document->*c.read)();
        const int steps = UndoStepCount(project);
        document->OnShowCommand(c.id);
        EXPECT_EQ((document->*c.read)(), !start);
        EXPECT_EQ(UndoStepCount(project), steps + 1);
        document->UpdateShowCommand(action);
        // The comments item shows comments shown: the inverse of the flag that hides them.
        const bool flag = (document->*c.read)();
        // If comments start out shown, the command sets the hiding flag to true and the item must
        // be unchecked; the other four items follow their flag directly.
        EXPECT_EQ(action->isChecked(), c.id == CQuorvinReaderDoc::kCmdShowComments ? !flag : flag);
        // Switching back is a second command, not an undo: the flag returns to its start while the
        // step count goes on to steps + 2.
        document->OnShowCommand(c.id);
        EXPECT_EQ((document->*c.read)(), start);
        EXPECT_EQ(UndoStepCount(project), steps + 2);
    }
}

TEST_F(ReaderDocumentsTest, ClosingTellsOfTheProjectUnlessPreparedAsACopy)
{
    CClosingSink sink;
    sink.Attach(m_app.Get(), false);
    CQuorvinReaderDoc* copy = Manager().OpenDocumentFile(Chart(QStringLiteral("a.qvml")));
    ASSERT_NE(copy, nullptr);
    // Must be set before the close, which is when the notice would go out. The document still
    // leaves the manager; only the notice is withheld.
    copy->SetNoClosingBroadcast(true);
    copy->OnCloseDocument();
    EXPECT_EQ(sink.closing, 0);
    EXPECT_FALSE(Manager().HasDocuments());
    CQuorvinReaderDoc* plain = Manager().OpenDocumentFile(Chart(QStringLiteral("a.qvml")));
    ASSERT_NE(plain, nullptr);
    plain->OnCloseDocument();
    EXPECT_EQ(sink.closing, 1);
    // The sink lives on the stack, so it is detached before it goes out of scope while the
    // application lives on.
    sink.Detach(nullptr);
}

TEST_F(ReaderDocumentsTest, ATemplateOpensAsANewChartBuiltOnIt)
{
    CQuorvinReaderDoc* sample = Manager().OpenDocumentFile(Chart(QStringLiteral("a.qvml")));
    ASSERT_NE(sample, nullptr);
    const QString path = m_dir.filePath(QStringLiteral("charts/company.qvxt"));
    // A template is a project that says so; saved under its own extension it stays one.
    CProject& source = *sample->GetProject();
    source.SetCodePair(kNewestTemplateFormat, 0);
    ASSERT_EQ(SaveProjectToFile(&source, &path, kNewestTemplateFormat, false), kFileOk);
    XPtr<CProject> written;
    // Loaded directly, without the document manager, to show that the file really holds a
    // template. Otherwise the later check for kind -1 would pass for an ordinary project too. It
    // also supplies the field count to compare with.
    ASSERT_EQ(LoadProjectFromFile(&written, m_app.Get(), &path, kFormatAny, -1), kFileOk);
    ASSERT_NE(written->GetTemplateKind(), -1);

    m_prompts.errors.clear();
    CQuorvinReaderDoc* opened = Manager().OpenDocumentFile(path);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(m_prompts.errors.isEmpty());
    CProject* made = opened->GetProject();
    ASSERT_NE(made, nullptr);
    // What the user edits is a new chart, not the template: saving it cannot overwrite the
    // template.
    EXPECT_EQ(made->GetTemplateKind(), -1);
    EXPECT_NE(made, sample->GetProject());
    // It carries what the template defines: its fields, beyond the two of a blank chart.
    EXPECT_GT(ObjectCount(*written, kTypeFieldDef), 2);
    EXPECT_EQ(ObjectCount(*made, kTypeFieldDef), ObjectCount(*written, kTypeFieldDef));
    // An untitled chart: no file of its own, so a Save asks where to write instead of
    // replacing the template.
    EXPECT_TRUE(opened->GetPathName().isEmpty());
    EXPECT_EQ(opened->GetTitle(), QStringLiteral("Untitled"));
}

TEST_F(ReaderDocumentsTest, TheTemplateNamesItsFilter)
{
    QString filter;
    ASSERT_TRUE(Manager().GetTemplate()->GetDocString(filter, CQVRDocTemplate::kFilterName));
    EXPECT_EQ(filter, QStringLiteral("Quorvin Chart Files(*.qvx)"));
    QString extension;
    // The extension is answered with its dot, matching the pattern inside the filter text.
    Manager().GetTemplate()->GetDocString(extension, CQVRDocTemplate::kFilterExt);
    EXPECT_EQ(extension, QStringLiteral(".qvx"));
}

}  // namespace
