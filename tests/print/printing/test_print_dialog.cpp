/*
 * Tests how a user's print choices are read, shown and returned: first the page list as text, then
 * the edit that filters typing, the print dialog, and the service that runs it. A page list is a
 * vector of numbers in which -1 stands for the dash, so 2-4 is {2, -1, 4} and an open 5- is {5,
 * -1}. Most dialog tests open a PrintRange, work the controls by id, and compare the range or the
 * printer settings read back. The fake printers and captured messages come from PrintingTest.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "PrintingTestSupport.h"
#include "layout/PrintRange.h"
#include "print/CPrintDialogService.h"
#include "print/CPrintDlgEx.h"
#include "print/CPrintRangeEdit.h"
#include "print/PageListText.h"

namespace {

using ywx::CPrintDlgEx;
using ywx::PrintRange;

TEST(PageListTextTest, ValidatesParsesAndFormatsPageLists)
{
    // Blanks are allowed around the list but not inside it. A trailing comma is dropped and an
    // open dash kept, while a leading comma or dash, a doubled separator and page 0 are invalid.
    // The descending 9-4 is kept as typed, and 2147483647, though it fits 32 bits, is refused.
    struct SCase {
        const char* text;
        bool valid;
        std::vector<int32_t> list;
    } const cases[] = {
        {"1,3,5-12", true, {1, 3, 5, -1, 12}},
        {" 7 ", true, {7}},
        {"5,", true, {5}},
        {"5-", true, {5, -1}},
        {"9-4", true, {9, -1, 4}},
        {"0", false, {}},
        {"1,,2", false, {}},
        {"-5", false, {}},
        {",5", false, {}},
        {"1--3", false, {}},
        {"1 2", false, {}},
        {"a", false, {}},
        {"", false, {}},
        {"   ", false, {}},
        // A number beyond 32 bits is no page.
        {"99999999999", false, {}},
        {"2147483647", false, {}},
    };
    for (const SCase& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(ywx::IsValidPageList(text), c.valid) << c.text;
        // The 42 shows that parsing appends: " 7 " gives {42, 7}, while an invalid text must leave
        // {42} with no partial result.
        std::vector<int32_t> list = {42};
        EXPECT_EQ(ywx::ParsePageList(text, list), c.valid) << c.text;
        std::vector<int32_t> expected = {42};
        expected.insert(expected.end(), c.list.begin(), c.list.end());
        EXPECT_EQ(list, expected) << c.text;
    }
    // A comma goes between two numbers unless -1 stands between them, which becomes the dash: {1,
    // 3, -1, 5} gives 1,3-5. An open range keeps its dash at the end.
    EXPECT_EQ(ywx::FormatPageList({1, 3, -1, 5}), QStringLiteral("1,3-5"));
    EXPECT_EQ(ywx::FormatPageList({2, -1, 4, 7}), QStringLiteral("2-4,7"));
    EXPECT_EQ(ywx::FormatPageList({5, -1}), QStringLiteral("5-"));
    EXPECT_EQ(ywx::FormatPageList({}), QString());
}

TEST(PageListTextTest, EditDropsEveryCharacterButDigitsCommaAndDash)
{
    qvtest::EnsureWidgetTestApp();
    ywx::CPrintRangeEdit edit;
    // The letters, the blank and the semicolon vanish, so 1 , - 2 9 remain. The filter works on
    // single characters and does not judge the list as a whole.
    QTest::keyClicks(&edit, QStringLiteral("1a,b-2 x;9"));
    EXPECT_EQ(edit.text(), QStringLiteral("1,-29"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("1,-2"));
    // Some control codes have to pass beside digits, comma and dash, or the editing keys that
    // arrive as such characters would be dropped too.
    for (const char16_t kept : {u'0', u'9', u',', u'-', char16_t(3), char16_t(8), char16_t(22),
                                char16_t(24), char16_t(26)}) {
        EXPECT_TRUE(ywx::CPrintRangeEdit::IsAcceptedChar(kept)) << int(kept);
    }
    // Control codes are not accepted in general: 1 and 25 are dropped although 3 and 26 pass.
    for (const char16_t dropped : {u'a', u' ', u'.', u'+', char16_t(1), char16_t(25)}) {
        EXPECT_FALSE(ywx::CPrintRangeEdit::IsAcceptedChar(dropped)) << int(dropped);
    }
}

// Opens the dialog on a given record and works its controls by id. The base class installs the
// fake printers first, so Office and Lab are the choices offered.
class PrintDialogTest : public qvprinttest::PrintingTest {
protected:
    // Returns a visible dialog that the caller owns. It uses show() and not exec(), so the test
    // goes on at once and can click, then read result(). Settings and hints are given before it is
    // shown.
    std::unique_ptr<CPrintDlgEx> Open(const PrintRange& range, bool simple = false,
                                      bool selectionAllowed = true, uint8_t hints = 0)
    {
        auto dialog =
            std::make_unique<CPrintDlgEx>(range, simple, selectionAllowed, false, nullptr);
        ywx::CPrinterSettings settings;
        settings.printerName = QStringLiteral("Office");
        dialog->SetPrinterSettings(settings);
        dialog->SetPageHints(hints);
        dialog->show();
        return dialog;
    }
    // Gives null if the dialog has no such control or it is of another type. Most callers use the
    // result directly, so T must match the control.
    template <typename T>
    static T* Get(const CPrintDlgEx& dialog, int id)
    {
        return qobject_cast<T*>(dialog.Control(id));
    }
    // Clicks where a user clicks a button: on its box or at the start of its text.
    static void Click(const CPrintDlgEx& dialog, int id)
    {
        QWidget* button = dialog.Control(id);
        // The default spot would be the centre, which on a wide check box or radio button can lie
        // past the text, where Qt ignores the click.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
};

TEST_F(PrintDialogTest, OpensOnTheRecordAndReadsTheChoicesBackOnOk)
{
    // The record differs from a plain one in several fields, so that each control can be seen to
    // take its state from it.
    PrintRange range;
    range.allPages = false;
    range.pageList = {2, -1, 4, 7};
    range.printWhat = PrintRange::kCurrentChart;
    range.linkedDocumentsAvailable = true;
    range.printToFile = true;
    auto dialog = Open(range);
    EXPECT_TRUE(Get<QRadioButton>(*dialog, CPrintDlgEx::kIdPages)->isChecked());
    EXPECT_EQ(Get<QLineEdit>(*dialog, CPrintDlgEx::kIdPageList)->text(), QStringLiteral("2-4,7"));
    EXPECT_TRUE(Get<QRadioButton>(*dialog, CPrintDlgEx::kIdCurrentChart)->isChecked());
    EXPECT_TRUE(Get<QCheckBox>(*dialog, CPrintDlgEx::kIdLinkedDocuments)->isEnabled());
    EXPECT_TRUE(Get<QCheckBox>(*dialog, CPrintDlgEx::kIdPrintToFile)->isChecked());
    EXPECT_EQ(Get<QComboBox>(*dialog, CPrintDlgEx::kIdPrinterName)->currentText(),
              QStringLiteral("Office"));

    // Changes three choices and leaves the pages alone, so the list 2-4,7 has to come back through
    // its text as {2, -1, 4, 7}. Print to file was on, so its click turns it off.
    Click(*dialog, CPrintDlgEx::kIdEntireProject);
    Click(*dialog, CPrintDlgEx::kIdLinkedDocuments);
    Click(*dialog, CPrintDlgEx::kIdPrintToFile);
    Click(*dialog, CPrintDlgEx::kIdOk);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const PrintRange chosen = dialog->GetPrintRange();
    EXPECT_FALSE(chosen.allPages);
    EXPECT_EQ(chosen.pageList, (std::vector<int32_t>{2, -1, 4, 7}));
    EXPECT_EQ(chosen.printWhat, PrintRange::kEntireProject);
    EXPECT_TRUE(chosen.printLinkedDocuments);
    EXPECT_FALSE(chosen.printToFile);
    // Closing with OK is told apart from closing after a printer change.
    EXPECT_FALSE(dialog->IsClosedAfterChange());
}

TEST_F(PrintDialogTest, TypingChoosesPagesAndAllEmptiesTheList)
{
    auto dialog = Open(PrintRange{});
    auto* all = Get<QRadioButton>(*dialog, CPrintDlgEx::kIdAll);
    auto* pages = Get<QRadioButton>(*dialog, CPrintDlgEx::kIdPages);
    auto* edit = Get<QLineEdit>(*dialog, CPrintDlgEx::kIdPageList);
    EXPECT_TRUE(all->isChecked());
    // No radio button is clicked: the typing itself moves the choice from All to Pages.
    QTest::keyClicks(edit, QStringLiteral("3-"));
    EXPECT_TRUE(pages->isChecked());
    EXPECT_FALSE(all->isChecked());
    Click(*dialog, CPrintDlgEx::kIdAll);
    // Going back to All drops the typed text, so the next keys start an empty list and OK reads
    // {5, -1}, not a mix with the earlier 3-.
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(all->isChecked());

    QTest::keyClicks(edit, QStringLiteral("5-"));
    Click(*dialog, CPrintDlgEx::kIdOk);
    EXPECT_EQ(dialog->GetPrintRange().pageList, (std::vector<int32_t>{5, -1}));
}

TEST_F(PrintDialogTest, AnInvalidListKeepsTheDialogOpenWithTheTextSelected)
{
    // All three texts consist of characters the edit accepts; only the list as a whole is wrong.
    for (const char* text : {"1--3", ",5", "0"}) {
        // The environment lasts for the whole test, so messages of the previous text would
        // otherwise still be there.
        messages.clear();
        auto dialog = Open(PrintRange{});
        auto* edit = Get<QLineEdit>(*dialog, CPrintDlgEx::kIdPageList);
        // Pasted text is not filtered: the list is checked on OK.
        edit->setText(QString::fromLatin1(text));
        Click(*dialog, CPrintDlgEx::kIdOk);
        EXPECT_TRUE(dialog->isVisible()) << text;
        // Comparing the whole list also checks that OK gives exactly one message.
        EXPECT_EQ(messages, QStringList{QStringLiteral("The print range is not valid.")}) << text;
        EXPECT_EQ(edit->selectedText(), QString::fromLatin1(text));
    }
}

TEST_F(PrintDialogTest, PageHintsDecideWhetherAPageListIsOffered)
{
    // In these cases 4 blocks the page list for the entire project, 8 for the current chart, and
    // 16 for both the active sub chart and the selection. So 8 | 16 leaves pages enabled for the
    // entire project but not for the current chart.
    struct SCase {
        uint8_t hints;
        int control;
        bool pagesEnabled;
    } const cases[] = {
        {4 | 8 | 16, CPrintDlgEx::kIdEntireProject, false},
        {8 | 16, CPrintDlgEx::kIdEntireProject, true},
        {8 | 16, CPrintDlgEx::kIdCurrentChart, false},
        {8, CPrintDlgEx::kIdCurrentChart, true},
        {16, CPrintDlgEx::kIdActiveSubChart, false},
        {16, CPrintDlgEx::kIdSelection, false},
        {4 | 8, CPrintDlgEx::kIdSelection, true},
    };
    for (const SCase& c : cases) {
        // Starts with a page list chosen, so that a blocked choice has something to undo.
        PrintRange range;
        range.allPages = false;
        range.pageList = {2};
        auto dialog = Open(range, false, true, c.hints);
        Click(*dialog, c.control);
        auto* pages = Get<QRadioButton>(*dialog, CPrintDlgEx::kIdPages);
        EXPECT_EQ(pages->isEnabled(), c.pagesEnabled) << int(c.hints) << " " << c.control;
        EXPECT_EQ(Get<QLineEdit>(*dialog, CPrintDlgEx::kIdPageList)->isEnabled(), c.pagesEnabled);
        // Disabling is not enough: the choice must move to All and the text must go, or OK could
        // return pages that are not offered.
        if (!c.pagesEnabled) {
            EXPECT_TRUE(Get<QRadioButton>(*dialog, CPrintDlgEx::kIdAll)->isChecked());
            EXPECT_TRUE(Get<QLineEdit>(*dialog, CPrintDlgEx::kIdPageList)->text().isEmpty());
        }
    }
    // The hints apply from the start, to the print what of the record.
    PrintRange project;
    project.printWhat = PrintRange::kEntireProject;
    auto dialog = Open(project, false, true, 4 | 8 | 16);
    EXPECT_FALSE(Get<QRadioButton>(*dialog, CPrintDlgEx::kIdPages)->isEnabled());
    EXPECT_TRUE(Get<QRadioButton>(*dialog, CPrintDlgEx::kIdAll)->isChecked());
}

TEST_F(PrintDialogTest, SelectionNotAllowedOpensOnTheActiveSubChart)
{
    // The record asks for a selection that the caller does not allow. The dialog falls back when
    // it opens, without a click, and OK then returns the replacement instead of the value it was
    // given.
    PrintRange range;
    range.printWhat = PrintRange::kSelection;
    auto dialog = Open(range, false, false);
    EXPECT_FALSE(Get<QRadioButton>(*dialog, CPrintDlgEx::kIdSelection)->isEnabled());
    EXPECT_TRUE(Get<QRadioButton>(*dialog, CPrintDlgEx::kIdActiveSubChart)->isChecked());
    // Without linked documents their check box is off.
    EXPECT_FALSE(Get<QCheckBox>(*dialog, CPrintDlgEx::kIdLinkedDocuments)->isEnabled());
    Click(*dialog, CPrintDlgEx::kIdOk);
    EXPECT_EQ(dialog->GetPrintRange().printWhat, PrintRange::kActiveSubChart);
}

TEST_F(PrintDialogTest, TheSimpleDialogKeepsWhatToPrintAsItCame)
{
    // These two values have no control in the simple dialog, so they must pass from the record to
    // the result untouched.
    PrintRange range;
    range.printWhat = PrintRange::kSelection;
    range.printLinkedDocuments = true;
    auto dialog = Open(range, true);
    // Control() gives null for what the simple dialog leaves out, so code that serves both forms
    // has to check before using it.
    for (const int id : {CPrintDlgEx::kIdEntireProject, CPrintDlgEx::kIdCurrentChart,
                         CPrintDlgEx::kIdActiveSubChart, CPrintDlgEx::kIdSelection,
                         CPrintDlgEx::kIdLinkedDocuments, CPrintDlgEx::kIdNavigationArrows}) {
        EXPECT_EQ(dialog->Control(id), nullptr) << id;
    }
    Click(*dialog, CPrintDlgEx::kIdOk);
    const PrintRange chosen = dialog->GetPrintRange();
    EXPECT_EQ(chosen.printWhat, PrintRange::kSelection);
    EXPECT_TRUE(chosen.printLinkedDocuments);
}

TEST_F(PrintDialogTest, CopiesAndCollationComeFromTheDialogAndThePrinterIsToldOneCopy)
{
    // With several copies the check box decides: 3 with it checked turns 0 into 1, and 3 without
    // it turns 1 into 0. With a single copy the record keeps its earlier value, 0 or 1, although
    // the box is checked.
    struct SCase {
        int copies;
        bool collate;
        int32_t collateBefore;
        int32_t collateAfter;
    } const cases[] = {
        {3, true, 0, 1},
        {1, true, 0, 0},
        {1, true, 1, 1},
        {3, false, 1, 0},
    };
    for (const SCase& c : cases) {
        PrintRange range;
        range.collate = c.collateBefore;
        auto dialog = Open(range);
        Get<QSpinBox>(*dialog, CPrintDlgEx::kIdCopies)->setValue(c.copies);
        Get<QCheckBox>(*dialog, CPrintDlgEx::kIdCollate)->setChecked(c.collate);
        Click(*dialog, CPrintDlgEx::kIdOk);
        const PrintRange chosen = dialog->GetPrintRange();
        EXPECT_EQ(chosen.copies, c.copies);
        EXPECT_EQ(chosen.collate, c.collateAfter) << c.copies << c.collate << c.collateBefore;
        // The count goes into the PrintRange alone; the printer settings say 1 even when 3 copies
        // were chosen.
        EXPECT_EQ(dialog->GetPrinterSettings().copies, 1);
    }
}

TEST_F(PrintDialogTest, AnotherPrinterTurnsCancelIntoClose)
{
    auto dialog = Open(PrintRange{});
    auto* cancel = Get<QPushButton>(*dialog, CPrintDlgEx::kIdCancel);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    auto* combo = Get<QComboBox>(*dialog, CPrintDlgEx::kIdPrinterName);
    // The printers are listed as Office, then Lab, so one step down selects Lab.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Lab"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Close"));
    Click(*dialog, CPrintDlgEx::kIdCancel);
    // The same button now accepts, because the new printer is to be kept. Since OK accepts too, a
    // caller has to ask IsClosedAfterChange() to know that nothing is to be printed.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->IsClosedAfterChange());
    EXPECT_EQ(dialog->GetPrinterSettings().printerName, QStringLiteral("Lab"));

    // Cancel without a change cancels.
    auto plain = Open(PrintRange{});
    Click(*plain, CPrintDlgEx::kIdCancel);
    EXPECT_EQ(plain->result(), QDialog::Rejected);
    EXPECT_FALSE(plain->IsClosedAfterChange());
}

TEST_F(PrintDialogTest, PropertiesStartTheChangeModeOnlyWhenTheSettingsChanged)
{
    // The fake's own dialog is confirmed but returns the settings that Open gave, so confirming
    // alone must not count as a change.
    printers.confirmEdit = true;
    printers.edited.printerName = QStringLiteral("Office");
    auto same = Open(PrintRange{});
    Click(*same, CPrintDlgEx::kIdProperties);
    EXPECT_EQ(Get<QPushButton>(*same, CPrintDlgEx::kIdCancel)->text(), QStringLiteral("Cancel"));

    // Same printer, but now with an orientation, which is both set and flagged in fields. This
    // difference turns Cancel into Close and shows up in the dialog's settings.
    printers.edited.fields = ywx::CPrinterSettings::kFieldOrientation;
    printers.edited.orientation = ywx::CPrinterSettings::kLandscape;
    auto changed = Open(PrintRange{});
    Click(*changed, CPrintDlgEx::kIdProperties);
    EXPECT_EQ(Get<QPushButton>(*changed, CPrintDlgEx::kIdCancel)->text(), QStringLiteral("Close"));
    EXPECT_TRUE(changed->GetPrinterSettings().IsLandscape());
}

TEST_F(PrintDialogTest, TheServiceAnswersSettingsChangedAndLeavesTheRange)
{
    ywx::CPrintDialogService service;
    PrintRange range;
    range.copies = 2;
    ywx::CPrinterSettings settings;
    settings.printerName = QStringLiteral("Office");
    QPrinter printer;
    // AskFor runs the dialog modally and returns only when it closes, so the key press and the
    // closing are queued beforehand.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CPrintDlgEx*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(qobject_cast<QComboBox*>(dialog->Control(CPrintDlgEx::kIdPrinterName)),
                        Qt::Key_Down);
        // Calls reject() itself, not the Cancel button; after the printer change this still has to
        // end as a close that keeps the settings.
        dialog->reject();
    });
    ywx::SPrintDialogRequest request;
    request.simple = false;
    // The new printer is written back to settings, while range keeps the 2 copies it came with, as
    // no print was confirmed.
    EXPECT_EQ(service.AskFor(nullptr, range, settings, printer, request),
              ywx::XPrintDialog::kSettingsChanged);
    EXPECT_EQ(settings.printerName, QStringLiteral("Lab"));
    EXPECT_EQ(range.copies, 2);
}

}  // namespace
