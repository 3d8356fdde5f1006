/*
 * Drives the password prompt, the date format dialog, the options sheet, the closing of the main
 * frame and the UI style helpers by calling their methods directly. The tests share a fixture that
 * makes sure a QApplication exists before a widget is built and points the settings store at an
 * ini file in a temporary directory. Dialogs are finished through accept or reject rather than
 * exec, so no modal loop has to be answered. Two recording doubles keep the passwords tried and
 * the messages raised, which lets a test check the order of both.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include "app/AppProfile.h"
#include "app/CReaderOptions.h"
#include "app/ChartAppImpl.h"
#include "core/XPtr.h"
#include "platform/settings/RegistryStore.h"
#include "text/DateTimeFormatTable.h"
#include "ui/CDateFormatDlg.h"
#include "ui/COptionsSheet.h"
#include "ui/CPswdDlg.h"
#include "ui/CQVRMainFrame.h"
#include "ui/UiStyles.h"

using namespace ywx;

namespace {

// Qt allows one application object per process, so an instance made by another test in the same
// program is reused.
void EnsureWidgetApp()
{
    if (QApplication::instance()) {
        return;
    }
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so these
    // must be static. The object itself is left alive until the process ends.
    static int argc = 1;
    static char name[] = "qv-ui-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Accepts one password and records every entry.
class CChecker final : public IDecryptor {
public:
    bool TryPassword(const QString& password) override
    {
        // The entry is recorded before it is compared, so refused tries are listed too and an
        // empty list proves the dialog never asked.
        tried.append(password);
        return password == accepted;
    }
    QString accepted;
    QStringList tried;
};

// The dialog with its messages recorded instead of shown.
class CQuietPswdDlg final : public CPswdDlg {
public:
    using CPswdDlg::CPswdDlg;
    QStringList messages;

protected:
    void ShowMessage(const QString& text) override { messages.append(text); }
};

class DialogsTest : public ::testing::Test {
protected:
    // m_dir is a member, so it is already built when this body asks it for a path.
    DialogsTest()
    {
        EnsureWidgetApp();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
    }
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(DialogsTest, PasswordDialogStaysOpenUntilAnEntryFits)
{
    CChecker checker;
    checker.accepted = QStringLiteral("secret");
    CQuietPswdDlg plain(checker, false);
    // The plain form turns down an empty entry by itself: a message is recorded but the checker is
    // not called.
    plain.accept();
    EXPECT_EQ(plain.messages, QStringList{"Password cannot be empty."});
    EXPECT_TRUE(checker.tried.isEmpty());
    plain.PasswordEdit()->setText(QStringLiteral("wrong"));
    plain.accept();
    // Rejected is also the result of a dialog that has not finished, so this shows that the failed
    // try did not end it.
    EXPECT_EQ(plain.result(), QDialog::Rejected);
    EXPECT_TRUE(plain.messages.last().startsWith("Invalid password."));
    EXPECT_TRUE(plain.PasswordEdit()->text().isEmpty());  // not kept after a try
    plain.PasswordEdit()->setText(QStringLiteral("secret"));
    plain.accept();
    EXPECT_EQ(plain.result(), QDialog::Accepted);
    EXPECT_EQ(plain.PasswordEdit()->maxLength(), 64);

    // The user-name form hands its two fields, each ended by a carriage return, even empty.
    CQuietPswdDlg named(checker, true);
    named.accept();
    EXPECT_EQ(checker.tried.last(), QStringLiteral("\r\r"));
    EXPECT_TRUE(named.messages.last().startsWith("Invalid user name and/or password."));
    named.UserNameEdit()->setText(QStringLiteral("ann"));
    named.PasswordEdit()->setText(QStringLiteral("pw"));
    named.accept();
    EXPECT_EQ(checker.tried.last(), QStringLiteral("ann\rpw\r"));
}

TEST_F(DialogsTest, DateFormatDialogShowsAndGivesTheWord)
{
    const CDateTimeFormatTable& table = GetDateTimeFormatTable();
    // Numbers past the tables open on the first entries; the time list follows its box.
    CDateFormatDlg outOfRange(static_cast<uint16_t>(127 | (100 << kDateWordTimeShift)));
    // Rows and date ids are different numbers, so the expected row is looked up: id 127 falls back
    // to id 0, and time 100 falls back to row 0.
    EXPECT_EQ(outOfRange.DateList()->currentRow(), table.GetDatePosition(0));
    EXPECT_EQ(outOfRange.TimeList()->currentRow(), 0);
    EXPECT_FALSE(outOfRange.TimeList()->isEnabled());
    outOfRange.IncludeTimeBox()->setChecked(true);
    EXPECT_TRUE(outOfRange.TimeList()->isEnabled());

    // Row 5 is turned into its id here, and the dialog has to turn that id back into row 5.
    const int32_t id = table.GetDateIdAt(5);
    const uint16_t word =
        static_cast<uint16_t>(id | (2 << kDateWordTimeShift) | kDateWordWithTime | kDateWordLabel);
    CDateFormatDlg dialog(word);
    EXPECT_EQ(dialog.DateList()->currentRow(), 5);
    EXPECT_EQ(dialog.TimeList()->currentRow(), 2);
    EXPECT_TRUE(dialog.IncludePrefixBox()->isChecked());
    EXPECT_EQ(dialog.GetFormatWord(), word);
    // Only the flag bit goes. The time choice, 2 in the shifted bits, stays in the word although
    // the time is switched off.
    dialog.IncludeTimeBox()->setChecked(false);
    EXPECT_EQ(dialog.GetFormatWord(), word & ~kDateWordWithTime);
}

TEST_F(DialogsTest, OptionsPageClampsTheCountAndHandsItsValuesOver)
{
    // The count is held between 1 and 9. Text that is no number gives 1, and blanks around a
    // number are ignored.
    const struct {
        const char* typed;
        int count;
    } cases[] = {{"0", 1}, {"-3", 1}, {"abc", 1}, {"25", 9}, {" 7 ", 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(COptionsPropPage::ValidateCount(QString::fromLatin1(c.typed)), c.count)
            << c.typed;
    }

    CReaderOptions options;
    options.m_uiStyle = 4;
    COptionsSheet sheet(&options);
    sheet.show();  // the page makes its controls when first shown
    COptionsPropPage* page = sheet.Page();
    // The two fours are unrelated: this one is the style set above, the next is the count shown
    // for options whose count was not touched.
    EXPECT_EQ(page->StyleBox()->currentData().toInt(), 4);
    EXPECT_EQ(page->CountBox()->currentText(), QStringLiteral("4"));
    page->RestoreBox()->setChecked(true);
    page->CountBox()->setEditText(QStringLiteral("25"));
    // The row is found by the style number stored in the item, so the test does not depend on the
    // order of the box.
    page->StyleBox()->setCurrentIndex(page->StyleBox()->findData(2));
    // Accepting writes the page into the options. The typed 25 becomes 9 on the way, and the box
    // is corrected to show it.
    sheet.accept();
    EXPECT_TRUE(options.m_restoreLastDoc);
    EXPECT_EQ(options.m_recentListCount, 9);
    EXPECT_EQ(options.m_uiStyle, 2);
    EXPECT_EQ(page->CountBox()->currentText(), QStringLiteral("9"));

    // Cancel leaves the options as they were.
    COptionsSheet cancelled(&options);
    cancelled.show();
    cancelled.Page()->RestoreBox()->setChecked(false);
    cancelled.reject();
    EXPECT_TRUE(options.m_restoreLastDoc);
}

TEST_F(DialogsTest, TheFrameSavesOnCloseAndSilencesClosingNoticesWhenItGoes)
{
    XPtr<CChartAppImpl> app(new CChartAppImpl(QLocale::c(), m_dir.path()));
    // A marker text tells a hook that never ran from one that delivered an empty path.
    QString saved = QStringLiteral("unset");
    {
        CQVRMainFrame frame(app.Get());
        frame.SetActiveDocumentPath(QStringLiteral("/charts/a.qvx"));
        frame.SetCloseHook([&] { saved = frame.GetActiveDocumentPath(); });
        EXPECT_FALSE(frame.ApplyWindowPlacement());  // nothing kept yet
        frame.resize(640, 480);
        frame.show();
        frame.close();
        EXPECT_EQ(saved, QStringLiteral("/charts/a.qvx"));
        // Closing the window alone does not lock the broadcasts; the lock appears once the frame
        // is destroyed at the end of this block.
        EXPECT_FALSE(app->IsBroadcastLocked());
    }
    EXPECT_TRUE(app->IsBroadcastLocked());

    CQVRMainFrame next(app.Get());
    // The second frame finds the placement that the first one stored on closing, since both use
    // the same settings file.
    EXPECT_TRUE(next.ApplyWindowPlacement());
    AppProfile::WriteString(QStringLiteral("Settings"), CMainFrameBase::PlacementKey(),
                            QStringLiteral("not a placement"));
    EXPECT_FALSE(next.ApplyWindowPlacement());
}

TEST_F(DialogsTest, UiStylesOutsideTheSixAreTheFirst)
{
    EXPECT_EQ(NormalizeUiStyle(7), 0);
    EXPECT_EQ(NormalizeUiStyle(-1), 0);
    EXPECT_EQ(UiStyleName(1), QStringLiteral("Office 2010 Blue"));
    // The style changes the palette of the whole application, not of one window, so it is still in
    // force after this test.
    EXPECT_TRUE(ApplyUiStyle(2, false));
    EXPECT_EQ(GetAppliedUiStyle(), 2);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              PaletteForUiStyle(2).color(QPalette::Window));
}
