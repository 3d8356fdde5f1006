// Every open and save dialog runs through one routine: the dialog class the request asks for,
// remembered folders, the copy of the result into the request, one retry without a name the
// dialog cannot show; and the template and zoom dialogs beside it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "UtilUiTestSupport.h"
#include "print/filedlg/COpenPictureDialog.h"
#include "print/filedlg/CQVFileDialog.h"
#include "print/filedlg/CSaveTypeDialog.h"
#include "print/filedlg/ISaveTypeMgr.h"
#include "ui/controls/CXCoolBtn.h"
#include "ui/dialogs/CScaleDialog.h"
#include "util/UserFolders.h"
#include "util/ui/CChartPreview.h"
#include "util/ui/FileDialogRunner.h"
#include "view/ViewInterfaces.h"

namespace qvtest {
namespace {

// Three pairs of a description and its patterns, closed by a double bar. The tests lean on two
// countings of them: filterIndex starts at 1, so 2 means "Text Files", while chosenFilter starts
// at 0, so the same filter comes back as 1.
const QString kRunnerFilter =
    QStringLiteral("Chart Files (*.qvx)|*.qvx|Text Files|*.txt;*.text|All Files (*.*)|*.*||");

class FileDialogRunnerTest : public CUtilUiTestBase {
protected:
    // Answers null for a dialog of another class, so the callers can also use it to tell the kinds
    // apart.
    static ywx::CQVFileDialog* AsFileDialog(QDialog* dialog)
    {
        return dynamic_cast<ywx::CQVFileDialog*>(dialog);
    }
    // Chooses the file and presses OK.
    static void ChooseFile(QDialog* dialog, const QString& path)
    {
        ywx::CQVFileDialog* files = AsFileDialog(dialog);
        // The ASSERT macros leave by a plain return, which is why this helper and the lambdas that
        // use them return nothing.
        ASSERT_NE(files, nullptr);
        files->selectFile(path);
        files->accept();
    }
};

TEST_F(FileDialogRunnerTest, NameFiltersFollowTheRequestsPatterns)
{
    // The patterns come from the second half of each pair: semicolons become spaces, and "*.*"
    // becomes the plain "*", which also takes names without a dot.
    EXPECT_EQ(ywx::NameFiltersOfRequestFilter(kRunnerFilter),
              (QStringList{QStringLiteral("Chart Files (*.qvx)"),
                           QStringLiteral("Text Files (*.txt *.text)"),
                           QStringLiteral("All Files (*)")}));
    // When the description names one pattern and the second half another, the second half wins:
    // "Shown (*.a)" with "*.b" is shown as "Shown (*.b)".
    EXPECT_EQ(ywx::NameFiltersOfRequestFilter(QStringLiteral("Shown (*.a)|*.b||")),
              QStringList{QStringLiteral("Shown (*.b)")});
    EXPECT_TRUE(ywx::NameFiltersOfRequestFilter(QString()).isEmpty());
    // A pair whose description is empty gives no filter, although it has a pattern.
    EXPECT_TRUE(ywx::NameFiltersOfRequestFilter(QStringLiteral("|*.x||")).isEmpty());
}

TEST_F(FileDialogRunnerTest, TheRequestPicksTheDialogClass)
{
    // On opening, 0x2 or 0x4 brings the picture dialog, also together with another bit (0x5 is 0x4
    // with 0x1), and 0x80 changes nothing. On saving, only 0x80 matters here; the picture bits
    // leave the plain file dialog.
    const struct {
        bool open;
        uint32_t requestFlags;
        const char* expected;
    } cases[] = {
        {true, 0x0, "file"},        {true, 0x1, "file"},    {true, 0x2, "picture"},
        {true, 0x4, "picture"},     {true, 0x5, "picture"}, {true, 0x80, "file"},
        {false, 0x80, "save type"}, {false, 0x2, "file"},   {false, 0x4, "file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.open << " " << c.requestFlags);
        QString kindSeen;
        QString titleSeen;
        QString filterSeen;
        // The driver must exist before the dialog runs: the run is modal and comes back only after
        // this lambda has closed the dialog.
        CModalDialogDriver driver([&](QDialog* dialog) {
            // The two special classes are asked for before the general one, because AsFileDialog
            // answers for them as well; the filter check below expects it to in every row. With
            // the general test first, each row would be seen as "file".
            if (dynamic_cast<ywx::CSaveTypeDialog*>(dialog) != nullptr) {
                kindSeen = QStringLiteral("save type");
            } else if (dynamic_cast<ywx::COpenPictureDialog*>(dialog) != nullptr) {
                kindSeen = QStringLiteral("picture");
            } else if (AsFileDialog(dialog) != nullptr) {
                kindSeen = QStringLiteral("file");
            }
            titleSeen = dialog->windowTitle();
            if (auto* files = AsFileDialog(dialog)) {
                filterSeen = files->selectedNameFilter();
            }
            dialog->reject();
        });
        ywx::FileDialogRequest request;
        request.requestFlags = c.requestFlags;
        request.title = QStringLiteral("Pick one");
        request.filter = kRunnerFilter;
        request.filterIndex = 2;
        request.fileBuffer = QStringLiteral("kept.txt");
        const bool confirmed =
            c.open ? ywx::RunOpenFileDialog(request) : ywx::RunFileDialog(request);
        EXPECT_FALSE(confirmed);
        EXPECT_EQ(driver.Count(), 1);
        EXPECT_EQ(kindSeen, QString::fromLatin1(c.expected));
        EXPECT_EQ(titleSeen, QStringLiteral("Pick one"));
        EXPECT_EQ(filterSeen, QStringLiteral("Text Files (*.txt *.text)"));
        // A cancelled dialog leaves the request as it was.
        EXPECT_EQ(request.fileBuffer, QStringLiteral("kept.txt"));
        // The filter shown was the second, so a confirmed run would have given 1 here. The 0
        // proves that nothing was copied back on cancel.
        EXPECT_EQ(request.chosenFilter, 0);
    }
}

TEST_F(FileDialogRunnerTest, TheChosenFileAndItsFolderComeBack)
{
    const QString start = m_dir.filePath("start/");
    QDir().mkpath(start);
    // The chosen file lies outside the start folder, so the final check can tell a newly
    // remembered folder from the old one.
    const QString chosen = WriteBytes("charts/deep/org.txt", "x");
    WriteFileDialogValue("ExportFiles", start);

    QString folderSeen;
    CModalDialogDriver driver([&](QDialog* dialog) {
        // The remembered folders are kept with a closing slash, but absolutePath() gives none, so
        // it is added before the two are compared.
        folderSeen = AsFileDialog(dialog)->directory().absolutePath() + QLatin1Char('/');
        ChooseFile(dialog, chosen);
    });
    ywx::FileDialogRequest request;
    request.requestFlags = ywx::kFolderExports;
    request.filter = kRunnerFilter;
    request.filterIndex = 2;
    ASSERT_TRUE(ywx::RunOpenFileDialog(request));
    EXPECT_EQ(folderSeen, start) << "the remembered folder of the kind";
    EXPECT_EQ(request.fileBuffer, chosen);
    EXPECT_EQ(request.chosenFilter, 1);
    EXPECT_EQ(request.chosenOption, 0);
    // OK replaces the remembered folder with that of the chosen file, again with the closing
    // slash.
    EXPECT_EQ(FileDialogValue("ExportFiles"), m_dir.filePath("charts/deep/"));
}

TEST_F(FileDialogRunnerTest, FolderKindNoneNeitherReadsNorWritesARememberedFolder)
{
    const QString remembered = m_dir.filePath("remembered/");
    QDir().mkpath(remembered);
    const QString chosen = WriteBytes("elsewhere/a.txt", "x");
    const QStringList names = {QStringLiteral("ChartPath"), QStringLiteral("PicPath"),
                               QStringLiteral("DeltaRep"), QStringLiteral("ExportFiles"),
                               QStringLiteral("ProfilesIcons")};
    // The same folder goes into all five values. A read of any of them would then show in
    // folderSeen, and a write to any of them in the loop after the run.
    for (const QString& name : names) {
        WriteFileDialogValue(name.toLatin1().constData(), remembered);
    }
    QString folderSeen;
    ywx::FileDialogRequest request;
    request.requestFlags = ywx::kFolderNone;
    request.filter = kRunnerFilter;
    request.filterIndex = 3;
    {
        // The inner block ends this driver before the next one is made, so that only one of them
        // answers the second dialog.
        CModalDialogDriver driver([&](QDialog* dialog) {
            folderSeen = AsFileDialog(dialog)->directory().absolutePath() + QLatin1Char('/');
            ChooseFile(dialog, chosen);
        });
        ASSERT_TRUE(ywx::RunOpenFileDialog(request));
    }
    EXPECT_NE(folderSeen, remembered);
    EXPECT_EQ(request.fileBuffer, chosen);
    EXPECT_EQ(request.chosenFilter, 2);
    for (const QString& name : names) {
        EXPECT_EQ(FileDialogValue(name.toLatin1().constData()), remembered) << name.toStdString();
    }

    // A folder given in the request is where the dialog starts, whatever the kind.
    const QString given = m_dir.filePath("given");
    QDir().mkpath(given);
    CModalDialogDriver again([&](QDialog* dialog) {
        folderSeen = AsFileDialog(dialog)->directory().absolutePath();
        dialog->reject();
    });
    ywx::FileDialogRequest startIn;
    // The five values still hold the remembered folder at this point, so seeing the given one
    // shows that the request's own folder goes before them.
    startIn.requestFlags = ywx::kFolderCharts;
    startIn.initialFolder = given;
    EXPECT_FALSE(ywx::RunOpenFileDialog(startIn));
    EXPECT_EQ(folderSeen, given);
}

TEST_F(FileDialogRunnerTest, ALongPathIsCutToTheBufferWithoutSplittingAPair)
{
    // This character lies beyond the 16-bit range, so a QString holds it as two units, a surrogate
    // pair, and counts it as length 2.
    const QString face = QString::fromUcs4(U"\U0001F600");
    const QString chosen =
        WriteBytes(QStringLiteral("cut/ab") + face + QStringLiteral("cd.txt"), "x");
    // The index of the pair's first half, from which the buffer lengths below are worked out,
    // since the length of the temporary folder's path differs from run to run.
    const qsizetype pairAt = chosen.indexOf(face);
    ASSERT_GT(pairAt, 0);
    const struct {
        int bufferLength;
        QString expected;
    } cases[] = {
        {static_cast<int>(pairAt) + 1, chosen.left(pairAt)},
        // Room for the first half only: the pair is left out, not split.
        {static_cast<int>(pairAt) + 2, chosen.left(pairAt)},
        {static_cast<int>(pairAt) + 3, chosen.left(pairAt + 2)},
        {static_cast<int>(chosen.size()) + 1, chosen},
        {1, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bufferLength);
        CModalDialogDriver driver([&](QDialog* dialog) { ChooseFile(dialog, chosen); });
        ywx::FileDialogRequest request;
        request.filter = QStringLiteral("All Files (*.*)|*.*||");
        request.bufferLength = c.bufferLength;
        // A cut path still counts as confirmed; the return value does not tell the caller that the
        // end is missing.
        ASSERT_TRUE(ywx::RunOpenFileDialog(request));
        EXPECT_EQ(request.fileBuffer, c.expected);
    }
    // A buffer without room for its terminating zero shows no dialog.
    CModalDialogDriver none([](QDialog* dialog) { dialog->reject(); });
    ywx::FileDialogRequest request;
    request.bufferLength = 0;
    request.fileBuffer = QStringLiteral("as.is");
    EXPECT_FALSE(ywx::RunOpenFileDialog(request));
    EXPECT_EQ(request.fileBuffer, QStringLiteral("as.is"));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(FileDialogRunnerTest, AnInitialNameTheDialogCannotShowOpensItOnceWithoutOne)
{
    const QString chosen = WriteBytes("names/b.txt", "x");
    // A control character and a lone first half of a surrogate pair. The hex escape stops at the
    // "n" because that is no hex digit; a name going on with a letter from a to f would be taken
    // into the escape.
    for (const QString& bad : {QStringLiteral("bad\x01name.txt"), QString(QChar(0xD800)) + "x"}) {
        // Starts with a text no check expects, so a lambda that never ran is not mistaken for an
        // empty name field.
        QString nameSeen = QStringLiteral("<none>");
        CModalDialogDriver driver([&](QDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            nameSeen = edit != nullptr ? edit->text() : QString();
            ChooseFile(dialog, chosen);
        });
        ywx::FileDialogRequest request;
        // The buffer works both ways: it brings the initial name in and takes the chosen path out,
        // so the refused name is gone after OK.
        request.fileBuffer = bad;
        request.filter = kRunnerFilter;
        ASSERT_TRUE(ywx::RunFileDialog(request));
        // The driver meets a single dialog, so the refused first try never reaches the screen.
        EXPECT_EQ(driver.Count(), 1);
        EXPECT_EQ(nameSeen, QString());
        EXPECT_EQ(request.fileBuffer, chosen);
    }
    EXPECT_TRUE(ywx::IsShowableInitialName(QStringLiteral("plain name.qvx")));
    // The same kind of code unit is accepted when both halves stand together; only a half on its
    // own makes a name unshowable.
    EXPECT_TRUE(ywx::IsShowableInitialName(QString::fromUcs4(U"\U0001F600.qvx")));
}

TEST_F(FileDialogRunnerTest, OpenAsLinkReturnsTheLinkAndRemembersNothing)
{
    const QString picture = m_dir.filePath("pics/photo.png");
    QDir().mkpath(m_dir.filePath("pics"));
    // A real image is saved, so that the picture dialog is given a readable file and not just a
    // name.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    // A folder that differs from the picture's own, so a write after the link run would be
    // noticed.
    WriteFileDialogValue("PicPath", QStringLiteral("/kept/"));

    ywx::FileDialogRequest request;
    request.requestFlags = ywx::kFolderPictures;
    request.filter = QStringLiteral("Pictures (*.png)|*.png||");
    {
        CModalDialogDriver driver([&](QDialog* dialog) {
            auto* pictures = dynamic_cast<ywx::COpenPictureDialog*>(dialog);
            ASSERT_NE(pictures, nullptr);
            pictures->selectFile(picture);
            // This call closes the dialog with success by itself: no accept() follows, and the run
            // still answers true.
            EXPECT_TRUE(pictures->OpenAsLink());
        });
        ASSERT_TRUE(ywx::RunOpenFileDialog(request));
    }
    EXPECT_EQ(request.fileBuffer, picture);
    // The option tells the two ways of opening apart: 1 for a link, 0 for a plain open, as the
    // second half of the test shows.
    EXPECT_EQ(request.chosenOption, 1);
    EXPECT_EQ(FileDialogValue("PicPath"), QStringLiteral("/kept/"));

    // "Open" of the same picture remembers its folder.
    CModalDialogDriver open([&](QDialog* dialog) { ChooseFile(dialog, picture); });
    ywx::FileDialogRequest plain;
    plain.requestFlags = ywx::kFolderPictures;
    plain.filter = QStringLiteral("Pictures (*.png)|*.png||");
    ASSERT_TRUE(ywx::RunOpenFileDialog(plain));
    EXPECT_EQ(plain.chosenOption, 0);
    EXPECT_EQ(FileDialogValue("PicPath"), m_dir.filePath("pics/"));
}

// Two save choices, "Whole" (5) and "Part" (9), for every file type.
class CRunnerSaveChoices final : public ywx::ISaveTypeMgr {
public:
    int DefaultMask(int /*filterIndex*/) override { return 0x3; }
    bool HasChoices(int /*filterIndex*/) override { return true; }
    int ItemCount() override { return 2; }
    // The data of the chosen item, not its index, is what ends up in chosenOption: the second item
    // gives 9.
    int ItemData(int index) override { return index == 0 ? 5 : 9; }
    void ItemText(int index, QString& text) override
    {
        text = index == 0 ? QStringLiteral("Whole") : QStringLiteral("Part");
    }
    void LabelText(QString& text) override { text = QStringLiteral("Save &what:"); }
    bool HasSettings() override { return false; }
    bool SettingsEnabled(int /*filterIndex*/) override { return false; }
    void ShowSettings(int /*filterIndex*/, QWidget* /*dialog*/) override {}
    bool GetTemplateFilters(std::vector<int>& /*filters*/) override { return false; }
};

TEST_F(FileDialogRunnerTest, TheSaveDialogHandsBackTheSaveChoice)
{
    const QString target = m_dir.filePath("out/new.txt");
    // Only the folder is made. The file itself does not exist, and the save dialog must accept its
    // name all the same.
    QDir().mkpath(m_dir.filePath("out"));
    CRunnerSaveChoices choices;
    QString captionSeen;
    CModalDialogDriver driver([&](QDialog* dialog) {
        auto* save = dynamic_cast<ywx::CSaveTypeDialog*>(dialog);
        ASSERT_NE(save, nullptr);
        captionSeen = save->GetOkButton() != nullptr ? save->GetOkButton()->text() : QString();
        QComboBox* combo = save->ChoiceCombo();
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 2);
        combo->setCurrentIndex(1);
        // Qt sends activated() for a choice by the user, not for setCurrentIndex(), so the signal
        // is sent by hand to let the dialog take the choice as a real one.
        emit combo->activated(1);
        save->selectFile(target);
        save->accept();
    });
    ywx::FileDialogRequest request;
    // One field carries both the dialog's options and the kind of folder to remember, so the two
    // are joined with an or.
    request.requestFlags = ywx::kDlgSaveChoices | ywx::kFolderDeltaRep;
    request.filter = kRunnerFilter;
    request.filterIndex = 2;
    request.okCaption = QStringLiteral("E&xport");
    // The request holds only a pointer, so the choices must live until the dialog has run.
    request.saveTypeSource = &choices;
    ASSERT_TRUE(ywx::RunFileDialog(request));
    EXPECT_EQ(captionSeen, QStringLiteral("E&xport"));
    EXPECT_EQ(request.fileBuffer, target);
    EXPECT_EQ(request.chosenFilter, 1);
    EXPECT_EQ(request.chosenOption, 9);
    EXPECT_EQ(FileDialogValue("DeltaRep"), m_dir.filePath("out/"));
}

TEST_F(FileDialogRunnerTest, ApplyDesignTemplateOpensTheTemplatesFolderWithAPreview)
{
    QString templates;
    QString titleSeen;
    QStringList filtersSeen;
    QString folderSeen;
    bool previewSeen = false;
    // Starts at a value other than the expected 0, which shows that the help id was really read
    // from the dialog.
    int helpSeen = -2;
    // Held by a pointer so that it can be ended in the middle of the test, before the second
    // driver is made, while the values it filled stay in scope.
    auto driver = std::make_unique<CModalDialogDriver>([&](QDialog* dialog) {
        auto* files = AsFileDialog(dialog);
        ASSERT_NE(files, nullptr);
        titleSeen = dialog->windowTitle();
        filtersSeen = files->nameFilters();
        folderSeen = files->directory().absolutePath() + QLatin1Char('/');
        for (QWidget* child : files->findChildren<QWidget*>()) {
            previewSeen = previewSeen || dynamic_cast<ywx::CChartPreview*>(child) != nullptr;
        }
        // A preview widget alone is not enough; the dialog must also allow previews for the check
        // to pass.
        previewSeen = previewSeen && files->IsPreviewAllowed();
        helpSeen = files->GetHelpId();
        dialog->reject();
    });
    QString path = QStringLiteral("stale");
    EXPECT_FALSE(ywx::RunApplyTemplateDialog(nullptr, m_app.Get(), path));
    // The path is emptied even on cancel, unlike the zoom dialog below, which leaves the caller's
    // value as it was.
    EXPECT_EQ(path, QString());
    // Asked for only after the run, since the dialog is what makes the folder when it is missing.
    ASSERT_TRUE(ywx::GetTemplatesFolder(templates, false)) << "made when missing";
    EXPECT_EQ(titleSeen, QStringLiteral("Apply Design Template"));
    EXPECT_EQ(filtersSeen, QStringList{QStringLiteral("Template Files (*.qvxt)")});
    EXPECT_EQ(folderSeen, templates);
    EXPECT_TRUE(previewSeen);
    EXPECT_EQ(helpSeen, 0);
    driver.reset();

    // The folder already ends in a slash, so the name is joined to it directly.
    const QString design = templates + QStringLiteral("design.qvxt");
    {
        // The file is closed at the end of this block, so its content is on disk before the dialog
        // opens. The content is no template, and the dialog still hands back the path.
        QFile file(design);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really a template");
    }
    CModalDialogDriver choose([&](QDialog* dialog) { ChooseFile(dialog, design); });
    ASSERT_TRUE(ywx::RunApplyTemplateDialog(nullptr, m_app.Get(), path));
    EXPECT_EQ(path, design);
    EXPECT_EQ(FileDialogValue("ChartPath"), templates);
}

class CRunnerScaleProvider final : public ywx::IScaleProvider {
public:
    // The two fit scales and the current scale all lie between the lowest and the highest, 0.1 and
    // 4.0.
    double GetFitScale() override { return 0.5; }
    double GetFitWidthScale() override { return 0.75; }
    double GetMinScale() override { return 0.1; }
    double GetMaxScale() override { return 4.0; }
    double GetScale() override { return 1.0; }
};

TEST_F(FileDialogRunnerTest, TheZoomDialogGivesItsZoomOnlyOnOk)
{
    CRunnerScaleProvider provider;
    int expected = 0;
    {
        CModalDialogDriver driver([&](QDialog* dialog) {
            auto* scale = dynamic_cast<ywx::CScaleDialog*>(dialog);
            ASSERT_NE(scale, nullptr);
            ywx::CScaleRadio* preset = scale->Preset(0);
            ASSERT_NE(preset, nullptr);
            preset->click();
            // Read while the dialog is still open, because the radio button belongs to it and
            // cannot be asked after the run.
            expected = preset->m_value;
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        // A number no preset is expected to give: it must be replaced on OK and must survive
        // Escape below.
        int zoom = 12345;
        EXPECT_TRUE(ywx::RunZoomDialog(nullptr, provider, zoom));
        EXPECT_EQ(zoom, expected);
    }
    CModalDialogDriver cancel([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    int zoom = 12345;
    EXPECT_FALSE(ywx::RunZoomDialog(nullptr, provider, zoom));
    EXPECT_EQ(zoom, 12345);
    EXPECT_EQ(cancel.Count(), 1);
}

}  // namespace
}  // namespace qvtest
