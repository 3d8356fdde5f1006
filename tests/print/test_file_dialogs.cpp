// The open and save dialogs: remembered folders, the preview pane and its settings, the view
// menu, the extension that follows the type, the save choices and "Open as Link".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>

#include "PreviewTestPane.h"
#include "app/AppProfile.h"
#include "platform/settings/RegistryStore.h"
#include "print/filedlg/COpenPictureDialog.h"
#include "print/filedlg/CQVFileDialog.h"
#include "print/filedlg/CSaveChartSettingsDlg.h"
#include "print/filedlg/CSaveTypeDialog.h"
#include "print/filedlg/ISaveTypeMgr.h"
#include "ui/controls/CQVContextMenuPopup.h"
#include "ui/controls/CXCoolBtn.h"
#include "util/IQvImage.h"
#include "util/IQvImgMgr.h"
#include "util/pictures/CQvImgMgr.h"

namespace qvtest {
namespace {

// Drives the open, save, save-choice and picture-link dialogs as a user would and checks the
// names, types, flags and stored settings that come out. The fixtures build on each other: the
// base one redirects the home folder and the settings file into a temporary directory, and two
// others add a preview pane or a fake picture manager. A typical test writes a setting, constructs
// a dialog, initialises or shows it, works its controls, closes it and reads the setting back. The
// order matters because stored switches must be in place before construction, and closing is the
// point after which written values are checked.
const QString kChartFilters = QStringLiteral(
    "Chart Files (*.qvx);;Template Files (*.qvxt);;Text Files (*.txt);;"
    "All Files (*)");

// A missing value comes back as the marker text "<absent>", so a test can tell a key that was
// never written from one stored as "0".
QString FileDialogValue(const char* name)
{
    return ywx::AppProfile::GetString(QString::fromLatin1(ywx::kFileDialogSection),
                                      QString::fromLatin1(name), QStringLiteral("<absent>"));
}

void WriteFileDialogValue(const char* name, const QString& value)
{
    ywx::AppProfile::WriteString(QString::fromLatin1(ywx::kFileDialogSection),
                                 QString::fromLatin1(name), value);
}

// Every test gets its own home (documents, pictures) and settings file.
class FileDialogTest : public ::testing::Test {
protected:
    // The old environment values are saved before they are overwritten, and the settings path is
    // set last, so whatever a test body constructs sees only the temporary locations.
    FileDialogTest()
    {
        EnsurePreviewTestApp();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            m_savedEnv.emplace_back(name, qgetenv(name));
        }
        qputenv("HOME", m_dir.filePath("home").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("home/.config").toUtf8());
        QDir(m_dir.path()).mkpath(QStringLiteral("home/.config"));
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
    }
    ~FileDialogTest() override
    {
        for (const auto& [name, value] : m_savedEnv) {
            qputenv(name, value);
        }
    }

    // Creates the missing parent folders and writes a single byte, so the result exists as a file
    // but cannot be decoded as a picture. The open is checked with EXPECT because the fatal ASSERT
    // macros need a function that returns void.
    QString MakeFile(const QString& relative)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }

    QTemporaryDir m_dir;
    std::vector<std::pair<const char*, QByteArray>> m_savedEnv;
};

TEST_F(FileDialogTest, RememberedFoldersFallBackToTheUsersFolders)
{
    // This folder is neither stored nor created by the test, so getting it back shows that it is
    // the fallback. Charts and exports both resolve to it, the symbols kind adds "symbols/", and
    // DeltaRep returns its stored value instead.
    const QString charts = m_dir.filePath("home/Documents/My Charts/V11/");
    WriteFileDialogValue("DeltaRep", QStringLiteral("/data/delta/"));
    const struct {
        int kind;
        bool found;
        QString path;
    } cases[] = {
        {ywx::kFolderCharts, true, charts},
        {ywx::kFolderDeltaRep, true, QStringLiteral("/data/delta/")},
        {ywx::kFolderExports, true, charts},
        {ywx::kFolderProfileSymbols, true, charts + QStringLiteral("symbols/")},
        {ywx::kFolderNone, false, QString()},
        {3, false, QString()},
        {9, false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Starting from a non-empty string shows that a kind without a folder, such as 3 or 9,
        // clears the output as well as returning false.
        QString path = QStringLiteral("stale");
        EXPECT_EQ(ywx::CQVFileDialog::GetRememberedFolder(c.kind, path), c.found);
        EXPECT_EQ(path, c.path);
    }
    QString pictures;
    EXPECT_TRUE(ywx::CQVFileDialog::GetRememberedFolder(ywx::kFolderPictures, pictures));
    // Only the trailing slash is required here, so the test does not depend on where the pictures
    // folder lies.
    EXPECT_TRUE(pictures.endsWith(QLatin1Char('/')));

    // FolderOfPath cuts "/out/x/t.txt" down to "/out/x/", keeping the slash. The next call passes
    // "/icons" without one, and it is stored as "/icons/", so remembered folders end in a slash
    // either way.
    ywx::CQVFileDialog::SaveRememberedFolder(ywx::kFolderExports,
                                             ywx::CQVFileDialog::FolderOfPath("/out/x/t.txt"));
    ywx::CQVFileDialog::SaveRememberedFolder(ywx::kFolderProfileSymbols, QStringLiteral("/icons"));
    ywx::CQVFileDialog::SaveRememberedFolder(3, QStringLiteral("/ignored/"));
    EXPECT_EQ(FileDialogValue("ExportFiles"), QStringLiteral("/out/x/"));
    EXPECT_EQ(FileDialogValue("ProfilesIcons"), QStringLiteral("/icons/"));
}

TEST_F(FileDialogTest, TheNameTakesTheExtensionOfTheChosenType)
{
    // Types count from zero in the order of the filter list. Only the last suffix is swapped, so
    // "a.b.qvxt" with type 2 becomes "a.b.txt". A bare name gains the suffix, an empty name stays
    // empty, and the "All Files" type, 3, leaves the name alone.
    const struct {
        const char* name;
        int type;
        const char* expected;
    } cases[] = {
        {"x.qvx", 1, "x.qvxt"},     {"x", 1, "x.qvxt"},    {"", 1, ""},
        {"a.b.qvxt", 2, "a.b.txt"}, {"x.qvx", 3, "x.qvx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ywx::CQVFileDialog dialog(false, ".qvx", QString(), {}, kChartFilters, nullptr, 0);
        // The dialog is not shown in this test, so initialisation is requested explicitly before
        // its child controls are looked up by object name.
        dialog.EnsureInitialized();
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_TRUE(edit && types);
        edit->setText(QString::fromLatin1(c.name));
        types->setCurrentIndex(c.type);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand to run the dialog's handler.
        emit types->activated(c.type);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected));
        EXPECT_EQ(dialog.GetFilterIndex(), c.type);
    }
}

// Records the topic each help request resolves to instead of opening help, which lets a test check
// both the number and how often help was asked for.
class CHelpRecordingDialog final : public ywx::CQVFileDialog {
public:
    using CQVFileDialog::CQVFileDialog;
    void ShowHelp() override { shown.push_back(HelpTopic()); }
    std::vector<int> shown;
};

TEST_F(FileDialogTest, OkCaptionAndHelpFollowTheKindOfDialog)
{
    // Help id 2 depends on the direction: 179 for saving, 140 for opening. An id of 0 or -1 falls
    // back to topic 2, while 77 passes through unchanged. An empty caption gives the standard
    // "&Save" or "&Open"; a given one replaces it.
    const struct {
        bool open;
        int helpId;
        const char* caption;
        const char* okText;
        int topic;
    } cases[] = {
        {false, 2, "", "&Save", 179}, {true, 2, "", "&Open", 140},
        {true, 0, "", "&Open", 2},    {false, 77, "E&xport", "E&xport", 77},
        {true, -1, "", "&Open", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        CHelpRecordingDialog dialog(c.open, QString(), QString(), {}, kChartFilters, nullptr, 0);
        dialog.SetHelpId(c.helpId);
        dialog.SetOkCaption(QString::fromLatin1(c.caption));
        dialog.EnsureInitialized();
        ASSERT_NE(dialog.GetOkButton(), nullptr);
        EXPECT_EQ(dialog.GetOkButton()->text(), QString::fromLatin1(c.okText));
        EXPECT_EQ(dialog.GetOkButton()->objectName(), QStringLiteral("id1"));
        QTest::keyClick(&dialog, Qt::Key_F1);
        // Comparing the whole vector also proves that one F1 press asks for help exactly once.
        EXPECT_EQ(dialog.shown, std::vector<int>({c.topic}));
    }
}

// Both ways of confirming must give the same result: the typed name is resolved against the
// current directory and gains the default extension, so "new chart" becomes "new chart.qvx" in the
// temporary folder.
TEST_F(FileDialogTest, TheSplitOkButtonAndEnterTakeTheTypedName)
{
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Enter" : "click");
        ywx::CQVFileDialog dialog(false, ".qvx", QString(), {}, kChartFilters, nullptr, 0);
        dialog.setDirectory(m_dir.path());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QStringLiteral("new chart"));
        // A disabled button would swallow the click and the test would then sit out the whole wait
        // below, so this stops it early with a clearer failure.
        ASSERT_TRUE(dialog.GetOkButton()->isEnabled());
        if (byKey) {
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            // The explicit point keeps the click near the button's top left corner; without it
            // QTest would click the centre.
            QTest::mouseClick(dialog.GetOkButton(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        // Closing may need further event processing, so the test runs the event loop for up to ten
        // seconds until the dialog is hidden. Only then are the result and path read.
        ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 10000));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetResultPath(), m_dir.filePath("new chart.qvx"));
        EXPECT_EQ(dialog.GetFilterIndex(), 0);
    }
}

// Adds an application object and a preview pane that the fixture owns. Tests lend the pane to a
// dialog through SetPreview.
class PreviewDialogTest : public FileDialogTest {
protected:
    PreviewDialogTest()
    {
        m_app = ywx::XPtr<ywx::CChartAppImpl>(new ywx::CChartAppImpl(QLocale::c(), m_dir.path()));
        m_pane = std::make_unique<CGatedPreview>(m_app.Get());
    }
    // The pane was built on a raw pointer to the application object, so it has to be destroyed
    // first. Declaring m_pane after m_app gives the same order.
    ~PreviewDialogTest() override { m_pane.reset(); }

    ywx::XPtr<ywx::CChartAppImpl> m_app;
    std::unique_ptr<CGatedPreview> m_pane;
};

TEST_F(PreviewDialogTest, PreviewSwitchSplitsTheListAndIsRememberedForOpenDialogsOnly)
{
    // The folder kind and the option bits travel in one integer, so the chart kind is combined
    // with the preview permission here.
    constexpr int kChartPreviewFlags = ywx::kFolderCharts | ywx::kDlgAllowPreview;
    {
        ywx::CQVFileDialog dialog(true, ".qvx", QString(), {}, kChartFilters, nullptr,
                                  kChartPreviewFlags);
        dialog.SetPreview(m_pane.get());
        EXPECT_TRUE(dialog.IsPreviewAllowed());
        EXPECT_FALSE(dialog.IsPreviewOn());
        dialog.resize(900, 500);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(m_pane->parentWidget(), dialog.findChild<QSplitter*>(QStringLiteral("splitter")));
        EXPECT_FALSE(m_pane->isVisible());

        // BuildViewMenu hands back a raw pointer that the caller takes over, hence the unique_ptr.
        std::unique_ptr<nmQVUI::CQVContextMenuPopup> menu(dialog.BuildViewMenu());
        QAction* preview = menu->FindCommand(ywx::kCmdViewPreview);
        ASSERT_NE(preview, nullptr);
        EXPECT_FALSE(preview->isChecked());
        EXPECT_TRUE(menu->FindCommand(ywx::kCmdViewList)->isChecked());

        dialog.OnViewCommand(ywx::kCmdViewPreview);
        // The splitter lays itself out again once the pane appears, so pending events are run
        // before any width or position is read.
        QCoreApplication::processEvents();
        auto* list = dialog.findChild<QWidget*>(QStringLiteral("frame"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(m_pane->isVisible());
        // The two halves share what the splitter handle leaves. If that is an odd number, such as
        // 873, they get 436 and 437, which is why a difference of one pixel is allowed.
        EXPECT_LE(std::abs(list->width() - m_pane->width()), 1);
        // The distance from the list's right edge to the pane's left edge is the splitter handle,
        // 6 pixels wide.
        EXPECT_EQ(m_pane->x() - (list->x() + list->width()), 6);
        // Qt deletes a widget's children along with it, while m_pane is also held by the fixture's
        // unique_ptr. The pane must therefore lose its parent before the dialog is destroyed, or
        // it would be deleted twice.
        dialog.reject();
        EXPECT_EQ(m_pane->parentWidget(), nullptr) << "the pane leaves with the dialog's end";
    }
    EXPECT_EQ(FileDialogValue("Preview"), QStringLiteral("1"));
    ywx::CQVFileDialog again(true, ".qvx", QString(), {}, kChartFilters, nullptr,
                             kChartPreviewFlags);
    // The switch is already on without showing or initialising this dialog, so it is read during
    // construction.
    EXPECT_TRUE(again.IsPreviewOn());

    // A save dialog neither reads nor writes the switch.
    WriteFileDialogValue("Preview", QStringLiteral("1"));
    // The preview flag is passed here too, so the refusal comes from the dialog being a save
    // dialog and not from a missing permission.
    ywx::CQVFileDialog save(false, ".qvx", QString(), {}, kChartFilters, nullptr,
                            kChartPreviewFlags);
    EXPECT_FALSE(save.IsPreviewAllowed());
    EXPECT_FALSE(save.IsPreviewOn());
    save.EnsureInitialized();
    std::unique_ptr<nmQVUI::CQVContextMenuPopup> menu(save.BuildViewMenu());
    EXPECT_EQ(menu->actions().size(), 2) << "no preview item and no separator before it";
    // The value 7 is neither of the switch's usual 0 and 1, so a write on closing would be noticed
    // whichever state it stored.
    WriteFileDialogValue("Preview", QStringLiteral("7"));
    save.reject();
    EXPECT_EQ(FileDialogValue("Preview"), QStringLiteral("7"));
}

TEST_F(PreviewDialogTest, ViewModesShowAListOrDetailsAndKeepTheStoredMode)
{
    // Command 0 means that no view command is sent. A stored "5" is shown as a list yet kept as
    // "5", because Qt's dialog offers only List and Detail. The out-of-range "99" is shown as a
    // list and written back as "3". Choosing details stores "4", and choosing the list stores "3".
    const struct {
        const char* stored;
        int command;
        QFileDialog::ViewMode shown;
        const char* written;
    } cases[] = {
        {"5", 0, QFileDialog::List, "5"},
        {"4", 0, QFileDialog::Detail, "4"},
        {"99", 0, QFileDialog::List, "3"},
        {"3", ywx::kCmdViewDetails, QFileDialog::Detail, "4"},
        {"4", ywx::kCmdViewList, QFileDialog::List, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteFileDialogValue("ViewMode", QString::fromLatin1(c.stored));
        ywx::CQVFileDialog dialog(true, QString(), QString(), {}, kChartFilters, nullptr, 0);
        dialog.show();
        if (c.command != 0) {
            dialog.OnViewCommand(c.command);
        }
        EXPECT_EQ(dialog.viewMode(), c.shown);
        // The mode is compared after the dialog has been closed, so this covers both keeping an
        // untouched value and storing a chosen one.
        dialog.reject();
        EXPECT_EQ(FileDialogValue("ViewMode"), QString::fromLatin1(c.written));
    }
}

TEST_F(PreviewDialogTest, TheSelectedFileIsPreviewedAndALinkAsItsTarget)
{
    const QString chart = MakeFile("charts/a.qvx");
    const QString target = MakeFile("charts/b.qvx");
    const QString link = m_dir.filePath("charts/link.qvx");
    const QString dangling = m_dir.filePath("charts/broken.qvx");
    ASSERT_TRUE(QFile::link(target, link));
    // The target "gone.qvx" is never created, which leaves a link that points at nothing.
    ASSERT_TRUE(QFile::link(m_dir.filePath("charts/gone.qvx"), dangling));
    // The switch is stored before the dialog is constructed, so the preview starts switched on
    // without any view command.
    WriteFileDialogValue("Preview", QStringLiteral("1"));

    ywx::CQVFileDialog dialog(true, ".qvx", QString(), {}, kChartFilters, nullptr,
                              ywx::kFolderCharts | ywx::kDlgAllowPreview);
    dialog.SetPreview(m_pane.get());
    dialog.EnsureInitialized();
    dialog.NoteCurrentFile(chart);
    // Each load is allowed to finish before the next file is noted, so the recorded list holds
    // both paths in a fixed order.
    ASSERT_TRUE(m_pane->SettleDown());
    dialog.NoteCurrentFile(link);
    ASSERT_TRUE(m_pane->SettleDown());
    // The second entry is the path of b.qvx, not of link.qvx, so the link was resolved before the
    // pane was asked to load.
    EXPECT_EQ(m_pane->Loads(), std::vector<QString>({chart, target}));

    // Selecting a folder empties the pane rather than leaving the last chart in it.
    dialog.NoteCurrentFile(m_dir.filePath("charts"));
    EXPECT_TRUE(m_pane->IsEmpty());

    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // A name is put in first so that its removal can be seen. Noting the broken link clears the
    // edit, and the load count stays at two because nothing is sent to the pane.
    edit->setText(QStringLiteral("broken.qvx"));
    dialog.NoteCurrentFile(dangling);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(m_pane->Loads().size(), 2u);
    dialog.reject();
}

// Offers items 0-3 with data 10-13: type 0 two of them, type 1 (templates) three, type 2 one,
// type 3 none.
class CTestSaveChoices final : public ywx::ISaveTypeMgr {
public:
    // Bit n of a mask offers item n. Type 0 has 0x3, so items 0 and 1; type 2 has 0x2, so only
    // item 1, whose data is 11. A type outside the table gets 0, which HasChoices reports as no
    // choices.
    int DefaultMask(int filter) override
    {
        static const int masks[] = {0x3, 0x7, 0x2, 0};
        return filter >= 0 && filter < 4 ? masks[filter] : 0;
    }
    bool HasChoices(int filter) override { return DefaultMask(filter) != 0; }
    int ItemCount() override { return 4; }
    // Data starts at 10 so that it cannot be confused with an item's index when a test reads the
    // dialog's choice.
    int ItemData(int index) override { return 10 + index; }
    void ItemText(int index, QString& text) override { text = ywx::GetSaveChoiceText(index); }
    void LabelText(QString& text) override
    {
        text = ywx::GetSaveChoiceText(ywx::kSaveChoiceWhatLabel);
    }
    bool HasSettings() override { return true; }
    bool SettingsEnabled(int filter) override { return filter == 0; }
    void ShowSettings(int filter, QWidget* /*dialog*/) override { settingsShown.push_back(filter); }
    // Marks type 1 as the template type, the one whose choices may depend on the folder.
    bool GetTemplateFilters(std::vector<int>& filters) override
    {
        filters = {1};
        return true;
    }
    std::vector<int> settingsShown;
};

QStringList ComboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

TEST_F(FileDialogTest, SaveChoicesFollowTheTypeAndTheTemplateFolders)
{
    EXPECT_EQ(ywx::GetSaveChoiceText(ywx::kSaveChoiceSubChart), QStringLiteral("Sub-chart"));
    EXPECT_EQ(ywx::GetSaveChoiceText(ywx::kSaveChoiceEncodingLabel), QStringLiteral("&Encoding:"));
    EXPECT_EQ(ywx::GetSaveChoiceText(ywx::kSaveChoiceUnicode), QStringLiteral("Unicode"));
    // A number without a text yields an empty string rather than a placeholder.
    EXPECT_TRUE(ywx::GetSaveChoiceText(8).isEmpty());

    CTestSaveChoices provider;
    ywx::CSaveTypeDialog dialog(".qvx", QString(), {}, kChartFilters, nullptr,
                                ywx::kDlgSaveChoices | ywx::kFolderCharts);
    // The provider is set before initialisation and, being declared first, outlives the dialog
    // that holds its pointer.
    dialog.SetSaveTypeMgr(&provider);
    dialog.EnsureInitialized();
    QComboBox* combo = dialog.ChoiceCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(dialog.ChoiceLabel()->text(), QStringLiteral("Save &what:"));
    EXPECT_EQ(ComboTexts(combo), QStringList({"Project", "Chart"}));
    EXPECT_TRUE(combo->isEnabled());
    // The choice is reported as the item's data, 10 for "Project", and not as its position in the
    // combo box.
    EXPECT_EQ(dialog.GetSaveChoice(), 10);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(dialog.GetSaveChoice(), 11);
    ASSERT_NE(dialog.SettingsButton(), nullptr);
    EXPECT_TRUE(dialog.SettingsButton()->isEnabled());
    dialog.SettingsButton()->click();
    // The settings call receives the type counted from zero, whereas OnFilterChange below counts
    // from one: its 3 selects type 2, the text files.
    EXPECT_EQ(provider.settingsShown, std::vector<int>({0}));

    // One choice: shown, but nothing to choose between.
    dialog.OnFilterChange(3);
    EXPECT_EQ(ComboTexts(combo), QStringList({"Chart"}));
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(dialog.GetSaveChoice(), 11);
    EXPECT_FALSE(dialog.SettingsButton()->isEnabled());

    // No choices: the row goes, and comes back with the next type that has some.
    dialog.OnFilterChange(4);
    EXPECT_FALSE(dialog.IsChoiceRowShown());
    // The settings button disappears together with the choice row; it is hidden here and not
    // merely disabled.
    EXPECT_TRUE(dialog.SettingsButton()->isHidden());
    dialog.OnFilterChange(1);
    EXPECT_TRUE(dialog.IsChoiceRowShown());

    // A template saved under templates/box offers only the selection, elsewhere the type's own.
    const QString boxFolder = m_dir.filePath("templates/box");
    QDir().mkpath(boxFolder);
    dialog.OnFilterChange(2);
    EXPECT_EQ(ComboTexts(combo), QStringList({"Project", "Chart", "Sub-chart"}));
    dialog.setDirectory(boxFolder);
    // QFileDialog sends directoryEntered when the user navigates, so after setDirectory it is
    // emitted by hand to make the dialog look at the folder again.
    emit dialog.directoryEntered(boxFolder);
    EXPECT_EQ(dialog.GetTemplateFolderMask(), ywx::CSaveTypeDialog::kTemplateFolderMask);
    // Type 1 has mask 0x7, which lacks bit 3, yet item 3 "Selection" is the one offered. The
    // folder's mask therefore replaces the type's mask; combining them with a bitwise and would
    // leave nothing.
    EXPECT_EQ(ComboTexts(combo), QStringList({"Selection"}));
    EXPECT_EQ(dialog.GetSaveChoice(), 13);
    dialog.setDirectory(m_dir.path());
    emit dialog.directoryEntered(m_dir.path());
    EXPECT_EQ(ComboTexts(combo), QStringList({"Project", "Chart", "Sub-chart"}));
    dialog.reject();
}

TEST_F(FileDialogTest, ASaveDialogStartsWithTheChoicesOfItsStartingType)
{
    CTestSaveChoices provider;
    ywx::CSaveTypeDialog dialog(".qvxt", QString(), {}, kChartFilters, nullptr,
                                ywx::kDlgSaveChoices);
    dialog.SetSaveTypeMgr(&provider);
    // The text type is selected before initialisation, and it decides the first choices even
    // though the default extension belongs to templates. Type 2 offers item 1 alone, so the choice
    // is 11.
    dialog.selectNameFilter(QStringLiteral("Text Files (*.txt)"));
    dialog.EnsureInitialized();
    EXPECT_EQ(ComboTexts(dialog.ChoiceCombo()), QStringList({"Chart"}));
    EXPECT_EQ(dialog.GetSaveChoice(), 11);
    EXPECT_EQ(dialog.GetFilterIndex(), 2);

    // Without the chart folder flag the template-folder rule does not apply.
    const QString boxFolder = m_dir.filePath("x/templates/box");
    QDir().mkpath(boxFolder);
    dialog.setDirectory(boxFolder);
    emit dialog.directoryEntered(boxFolder);
    dialog.OnFilterChange(2);
    // A mask of -1 means that no folder rule is in force, and the template type keeps its own
    // three items although the path ends in templates/box.
    EXPECT_EQ(dialog.GetTemplateFolderMask(), -1);
    EXPECT_EQ(ComboTexts(dialog.ChoiceCombo()), QStringList({"Project", "Chart", "Sub-chart"}));

    // Without a provider there is no settings button at all, unlike a type without choices, where
    // the button exists but is hidden.
    ywx::CSaveTypeDialog none(".qvx", QString(), {}, kChartFilters, nullptr, ywx::kDlgSaveChoices);
    none.EnsureInitialized();
    EXPECT_FALSE(none.IsChoiceRowShown());
    EXPECT_EQ(none.SettingsButton(), nullptr);
}

TEST_F(FileDialogTest, SaveAsSettingsShowAndRebuildTheFlags)
{
    using Dlg = ywx::CSaveChartSettingsDlg;
    // The second argument holds the starting flags that tick the boxes. The last, 42, is simply
    // carried along and must come back unchanged from GetExtraValue.
    Dlg dialog(1, Dlg::kRemoveDataSource | Dlg::kExcludeComments, 42);
    dialog.EnsureInitialized();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save As Settings"));
    const struct {
        int id;
        bool checked;
    } boxes[] = {
        {Dlg::kIdEmbedLinkedPictures, false}, {Dlg::kIdFormulasToValues, false},
        {Dlg::kIdExcludeUnusedFields, false}, {Dlg::kIdRemoveDataSource, true},
        {Dlg::kIdExcludeComments, true},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.id);
        ASSERT_NE(dialog.Box(b.id), nullptr);
        EXPECT_EQ(dialog.Box(b.id)->isChecked(), b.checked);
    }
    dialog.Box(Dlg::kIdFormulasToValues)->setChecked(true);
    dialog.accept();
    // Two boxes were ticked at the start and one was added, giving three set bits: 0x10, 0x02 and
    // 0x01 make 0x13.
    EXPECT_EQ(dialog.GetFlags(), 0x13);
    for (const auto& b : boxes) {
        dialog.Box(b.id)->setChecked(false);
    }
    // Accepting again after clearing every box gives 0, so the flags are rebuilt from the boxes
    // and not added to the earlier result.
    dialog.accept();
    EXPECT_EQ(dialog.GetFlags(), 0);
    EXPECT_EQ(dialog.GetExtraValue(), 42);
}

// Pictures of the link check: web pictures download, file pictures load when the file exists.
class CLinkTestPicture final : public IQvImage {
public:
    CLinkTestPicture(int32_t kind, uint32_t state) : m_kind(kind), m_state(state) {}
    int32_t GetSourceKind() override { return m_kind; }
    // Does nothing because the manager below owns its pictures through unique_ptr.
    void Release() override {}
    uint32_t GetState() override { return m_state; }

private:
    int32_t m_kind;
    uint32_t m_state;
};

class CLinkTestPictures final : public IQvImgMgr {
public:
    IQvStreamMgr* GetStreamManager() override { return nullptr; }
    IDwnldNotify* GetNotifySink() override { return nullptr; }
    void SetNotifySink(IDwnldNotify* /*sink*/) override {}
    // The object destroys itself, so it must come from new, as Make does, and must not be touched
    // afterwards. The counter is static and survives the deletion.
    void Delete() override
    {
        ++s_deleted;
        delete this;
    }
    // Each call replaces the stored picture, so a pointer from an earlier call is no longer valid.
    // Whether the file exists decides between the ready and the failed state; its contents are not
    // read.
    IQvImage* GetFilePicture(const QString& path, bool /*create*/) override
    {
        m_file = std::make_unique<CLinkTestPicture>(
            IQvImage::kImagePath,
            QFileInfo(path).isFile() ? IQvImage::kStateReady : IQvImage::kStateFailed);
        return m_file.get();
    }
    // Reports the picture as downloaded straight away, so the link tests need no network.
    IQvImage* GetUrlPicture(const QString& /*address*/, bool /*create*/) override
    {
        m_url = std::make_unique<CLinkTestPicture>(IQvImage::kImageUrl, IQvImage::kStateDownloaded);
        return m_url.get();
    }

    static IQvImgMgr* Make(IQvStreamMgr*, int32_t, bool) { return new CLinkTestPictures; }
    static IQvImgMgr* MakeNone(IQvStreamMgr*, int32_t, bool) { return nullptr; }
    static inline int s_deleted = 0;

private:
    std::unique_ptr<CLinkTestPicture> m_file;
    std::unique_ptr<CLinkTestPicture> m_url;
};

// Counts the "not found" message instead of showing it, so a refused link can be checked without
// anyone answering a message.
class CLinkTestDialog final : public ywx::COpenPictureDialog {
public:
    using COpenPictureDialog::COpenPictureDialog;
    int notFound = 0;

protected:
    void ShowPictureNotFound() override { ++notFound; }
};

class PictureDialogTest : public FileDialogTest {
protected:
    // SetImgMgrMaker returns the maker it replaces, and the destructor puts that one back. This
    // holds even when a test installs another maker halfway through.
    PictureDialogTest() { m_oldMaker = SetImgMgrMaker(&CLinkTestPictures::Make); }
    ~PictureDialogTest() override { SetImgMgrMaker(m_oldMaker); }
    ImgMgrMaker m_oldMaker = nullptr;
};

TEST_F(PictureDialogTest, OpenAsLinkTakesAWebAddressOrAFileThatLoads)
{
    const QString picture = MakeFile("pics/p.png");
    // Blanks around a web address are trimmed, the filter index becomes 1 and the folder is not
    // remembered. An existing file keeps index 0 and its folder is remembered. The ftp and
    // javascript entries are looked up as file names, and no such files exist.
    const struct {
        const char* typed;
        bool accepted;
        QString path;
        int filterIndex;
        bool remembers;
    } cases[] = {
        {"  https://pics.example.org/a.png ", true,
         QStringLiteral("https://pics.example.org/a.png"), 1, false},
        {"p.png", true, picture, 0, true},
        {"missing.png", false, QString(), 0, true},
        // Only web addresses are links to the web; anything else names a file.
        {"ftp://pics.example.org/a.png", false, QString(), 0, true},
        {"javascript:alert(1)", false, QString(), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CLinkTestDialog dialog(".png", QString(), {}, QStringLiteral("Pictures (*.png *.jpg)"),
                               nullptr, 0);
        // The caller passes 0, so the picture folder kind and the preview permission are added by
        // the dialog itself.
        EXPECT_EQ(dialog.GetDialogFlags(), ywx::kFolderPictures | ywx::kDlgAllowPreview);
        dialog.setDirectory(m_dir.filePath("pics"));
        dialog.EnsureInitialized();
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.OpenAsLink(), c.accepted);
        EXPECT_EQ(dialog.notFound, c.accepted ? 0 : 1);
        if (c.accepted) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.GetResultPath(), c.path);
            EXPECT_EQ(dialog.GetFilterIndex(), c.filterIndex);
            EXPECT_EQ(dialog.GetSaveChoice(), 1);
        } else {
            EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
            EXPECT_EQ(dialog.GetSaveChoice(), 0);
            EXPECT_FALSE(dialog.IsLinkChosen());
        }
        EXPECT_EQ(dialog.ShouldRememberFolder(), c.remembers);
    }
}

TEST_F(FileDialogTest, APictureLinkLoadsOnlyWhenItsFileIsAPicture)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString good = m_dir.filePath("good.png");
    ASSERT_TRUE(image.save(good));
    const QString bad = MakeFile("bad.png");
    // This test uses the real picture manager, so the file has to decode: "bad.png" exists but
    // holds a single byte and fails just like the missing file.
    CQvImgMgr pictures(nullptr, 5, true);
    const struct {
        QString path;
        bool loads;
    } cases[] = {{good, true}, {bad, false}, {m_dir.filePath("none.png"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ywx::LoadPictureOnWorker(pictures.GetFilePicture(c.path, true)), c.loads);
    }
    EXPECT_FALSE(ywx::LoadPictureOnWorker(nullptr));
}

TEST_F(PictureDialogTest, ClosingKeepsThePictureSwitchApartFromTheChartSwitch)
{
    EXPECT_EQ(FileDialogValue("PicPreview"), QStringLiteral("<absent>"));
    // The counter is shared by all tests in the process, so it is reset before being compared with
    // 1.
    CLinkTestPictures::s_deleted = 0;
    {
        CLinkTestDialog dialog(".png", QString(), {}, QStringLiteral("Pictures (*.png)"), nullptr);
        EXPECT_TRUE(dialog.IsPreviewOn()) << "the picture pane is on unless switched off";
        dialog.EnsureInitialized();
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("missing.png"));
        dialog.OpenAsLink();
        // The pane starts switched on, so this one command turns it off, and "0" is expected in
        // the settings after closing.
        dialog.OnViewCommand(ywx::kCmdViewPreview);
        dialog.reject();
        // Checked while the dialog object still exists, which shows that reject() deletes the
        // manager, not the dialog's destructor.
        EXPECT_EQ(CLinkTestPictures::s_deleted, 1) << "the picture manager goes at the close";
    }
    EXPECT_EQ(FileDialogValue("PicPreview"), QStringLiteral("0"));
    EXPECT_EQ(FileDialogValue("Preview"), QStringLiteral("<absent>"));

    // Without a picture manager the link is taken unchecked.
    SetImgMgrMaker(&CLinkTestPictures::MakeNone);
    CLinkTestDialog dialog(".png", QString(), {}, QStringLiteral("Pictures (*.png)"), nullptr);
    dialog.EnsureInitialized();
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QStringLiteral("https://pics.example.org/b.png"));
    EXPECT_TRUE(dialog.OpenAsLink());
    EXPECT_EQ(dialog.GetResultPath(), QStringLiteral("https://pics.example.org/b.png"));
}

}  // namespace
}  // namespace qvtest
