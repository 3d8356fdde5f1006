/*
 * Runs the constants dialog from end to end: constants go into a fake project, the grid is worked
 * with keys and clicks, and OK writes the rows back through a fake host. The host logs each
 * write-back call as text, and the fake prompts record messages and supply the answers, so nothing
 * waits for a user. A test fills the project, calls Open, and only then uses the grid helpers,
 * which all go through the open dialog. Cell text shows what the user sees, the row's description
 * what the grid stores, and the log what was written.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ConstantsUiFakes.h"
#include "WidgetTestApp.h"
#include "core/TypeCodes.h"
#include "expressions/ui/CDefineConstantComboBox.h"
#include "expressions/ui/CDefineConstantDlg.h"
#include "expressions/ui/CDefineConstantTbl.h"
#include "platform/locale/SystemLocale.h"

namespace {

using qvtest::CConstUiHost;
using qvtest::CConstUiProject;
using qvtest::CConstUiPrompts;
using ywx::CDefineConstantDlg;
using ywx::CDefineConstantTbl;
using ywx::XPtr;
using ywx::XVariant;

XVariant DefNumber(double n)
{
    return XVariant::InitTypedDouble(n, ywx::kVarNumber);
}

// Taking the floor drops the time of day, the fraction of an OLE date, and leaves the whole day
// that a date cell shows.
QString DefToday()
{
    return CConstUiHost::DateOf(std::floor(qvplatform::CurrentOleDate()))
        .toString(QStringLiteral("d.M.yyyy"));
}

class DefineConstantsTest : public ::testing::Test {
protected:
    DefineConstantsTest() : m_project(new CConstUiProject)
    {
        qvtest::EnsureWidgetTestApp();
        m_host.m_project = m_project.Get();
    }

    // Opens the dialog (not modally) over the host's constants.
    CDefineConstantDlg& Open()
    {
        // A second call builds the new dialog before the assignment destroys the old one.
        // References from an earlier Open are dead after that, so a test that reopens goes on
        // through m_dialog.
        m_dialog = std::make_unique<CDefineConstantDlg>(&m_host, nullptr);
        m_dialog->SetPrompts(&m_prompts);
        m_dialog->show();
        return *m_dialog;
    }
    // Open must have run first, since m_dialog is null until then. The helpers below rest on the
    // same condition.
    CDefineConstantTbl& Grid() { return *m_dialog->Grid(); }

    // Takes the column first, unlike Type, Delete and SetFocusCell, which take the row first.
    QString Cell(int column, int row)
    {
        QString text;
        Grid().GetCellText(column, row, text);
        return text;
    }
    QString TypeShown(int row) { return Grid().TypeBox(row)->currentText(); }

    // The open in-place editor, if any.
    QLineEdit* Editor()
    {
        for (QLineEdit* editor : Grid().viewport()->findChildren<QLineEdit*>()) {
            // Only a visible line edit counts, so a closed one that still hangs on the viewport is
            // not taken for the open editor.
            if (editor->isVisible()) {
                return editor;
            }
        }
        return nullptr;
    }

    // Types into a cell as the user does: F2, the text, Enter; waits for the write-back.
    void Type(int row, int column, const QString& text)
    {
        Grid().setFocus();
        Grid().SetFocusCell(row, column, 0);
        QTest::keyClick(&Grid(), Qt::Key_F2);
        QLineEdit* editor = Editor();
        // A failed ASSERT in a void helper leaves only the helper; the calling test runs on with
        // the cell unchanged.
        ASSERT_NE(editor, nullptr) << text.toStdString();
        // Removes the text the editor opened with. For an empty text the key clicks then do
        // nothing and Enter commits an empty cell, which the name test uses in its first case.
        editor->clear();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The write-back comes through the event loop, after the editor closed.
        QCoreApplication::processEvents();
        // The second round picks up events that were posted while the first one ran.
        QCoreApplication::processEvents();
    }

    // Picks a type in the row's type cell by typing its first letter, as the user does.
    void PickType(int row, const QString& name)
    {
        QComboBox* box = Grid().TypeBox(row);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // Letters typed within the interval would search on from the last pick.
        QTest::qWait(QApplication::keyboardInputInterval() + 1);
        QTest::keyClicks(box, name.left(1));
        // One letter decides the pick, so this works only for a type that the letter search
        // reaches first; the assertion catches another hit.
        ASSERT_EQ(box->currentText(), name);
    }

    // The cell gets the focus first because Delete is disabled while no cell has it. The column
    // matters too: after a deletion the focus stays in that column. What follows the click, a
    // question or a warning, is answered by m_prompts.
    void Delete(int row, int column = 1)
    {
        Grid().setFocus();
        Grid().SetFocusCell(row, column, 0);
        QTest::mouseClick(m_dialog->DeleteButton(), Qt::LeftButton);
    }

    XPtr<CConstUiProject> m_project;
    CConstUiHost m_host;
    CConstUiPrompts m_prompts;
    // Declared last and so destroyed first, while the host, prompts and project it was given still
    // exist.
    std::unique_ptr<CDefineConstantDlg> m_dialog;
};

TEST_F(DefineConstantsTest, TheDialogListsTheConstantsWithTheirTypesAndValues)
{
    m_project->AddConstant(ywx::kConstantIdToday, QStringLiteral("TODAY"), 8,
                           XVariant::InitTypedDouble(45000, ywx::kVarDate));
    m_project->AddConstant(1, QStringLiteral("Limit"), 7, DefNumber(12));
    m_project->AddConstant(2, QStringLiteral("Rate"), 0xB7, DefNumber(0.15));
    m_project->AddConstant(3, QStringLiteral("Dept"), 3, XVariant::InitString("Sales"));
    CDefineConstantDlg& dialog = Open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Define Constants"));
    EXPECT_EQ(dialog.GetHelpContextId(), 279);
    ASSERT_EQ(Grid().GetRowCount(), 4);
    QString header;
    Grid().GetColumnHeaderText(1, header);
    EXPECT_EQ(header, QStringLiteral("Name"));
    const QStringList names{Cell(1, 0), Cell(1, 1), Cell(1, 2), Cell(1, 3)};
    EXPECT_EQ(names, (QStringList{"TODAY", "Limit", "Rate", "Dept"}));
    const QStringList types{TypeShown(0), TypeShown(1), TypeShown(2), TypeShown(3)};
    EXPECT_EQ(types, (QStringList{"Date", "Number", "Percentage", "Text"}));
    EXPECT_EQ(Cell(3, 0), CConstUiHost::DateOf(45000).toString(QStringLiteral("d.M.yyyy")));
    EXPECT_EQ(Cell(3, 1), QStringLiteral("12"));
    // The stored fraction 0.15 is shown as hundredths with a sign; the type word 0xB7 makes it a
    // percentage where 7 gives a plain number.
    EXPECT_EQ(Cell(3, 2), QStringLiteral("15%"));
    EXPECT_EQ(Cell(3, 3), QStringLiteral("Sales"));
    EXPECT_EQ(Grid().FindCell(0, 1)->iconIndex, 1);
    EXPECT_EQ(Grid().FindCell(0, 3)->iconIndex, 5);

    // Nothing is focused, so Delete starts disabled; Add and Delete show for an editing host.
    int row = 0;
    int column = 0;
    EXPECT_FALSE(Grid().GetFocusCell(row, column));
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
    EXPECT_TRUE(dialog.AddButton()->isVisible());
    EXPECT_TRUE(dialog.DeleteButton()->isVisible());

    // The widths add up to the full 421. After the 20 of column 0, 401 remain, shared as 200, 100
    // and 101, so the last column takes the odd pixel.
    Grid().ResizeColumns(421);
    EXPECT_EQ((std::vector<int>{Grid().GetColumnWidth(0), Grid().GetColumnWidth(1),
                                Grid().GetColumnWidth(2), Grid().GetColumnWidth(3)}),
              (std::vector<int>{20, 200, 100, 101}));
}

TEST_F(DefineConstantsTest, AHostThatDoesNotEditHidesAddAndDeleteAndWritesNothing)
{
    m_project->AddConstant(1, QStringLiteral("Limit"), 7, DefNumber(12));
    // Set before Open, so the dialog is built over a host that does not edit.
    m_host.m_editable = false;
    CDefineConstantDlg& dialog = Open();
    EXPECT_FALSE(dialog.AddButton()->isVisible());
    EXPECT_FALSE(dialog.DeleteButton()->isVisible());
    EXPECT_FALSE(dialog.CanEdit());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The dialog still closes as accepted, but not even BeginEdit reaches the host.
    EXPECT_TRUE(m_host.log.isEmpty());
}

TEST_F(DefineConstantsTest, AddNamesTheFirstFreeUnnamedConstantAndRetypingShowsDefaults)
{
    m_project->AddConstant(1, QStringLiteral("UnnamedConstant"), 3, XVariant::InitString("a"));
    m_project->AddConstant(2, QStringLiteral("UnnamedConstant1"), 3, XVariant::InitString("b"));
    CDefineConstantDlg& dialog = Open();
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    ASSERT_EQ(Grid().GetRowCount(), 3);
    // The bare name and the one ending in 1 are taken, so the search goes on to 2. With neither in
    // use a new row gets the bare name, as the OK test below shows.
    EXPECT_EQ(Cell(1, 2), QStringLiteral("UnnamedConstant2"));
    EXPECT_EQ(TypeShown(2), QStringLiteral("Text"));
    EXPECT_EQ(Cell(3, 2), QString());
    // The editor is open on the new name.
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), QStringLiteral("UnnamedConstant2"));
    QTest::keyClick(Editor(), Qt::Key_Escape);

    PickType(2, QStringLiteral("Number"));
    EXPECT_EQ(Cell(3, 2), QStringLiteral("0"));
    EXPECT_EQ(Grid().FindCell(0, 2)->iconIndex, 1);
    // An existing value would be converted on retyping; with the text emptied the date type has
    // only its default to show, which is today.
    Grid().GetDesc(2)->valueText.clear();
    PickType(2, QStringLiteral("Date"));
    EXPECT_EQ(Cell(3, 2), DefToday());
}

TEST_F(DefineConstantsTest, RetypingConvertsTheValueOrEmptiesIt)
{
    m_project->AddConstant(1, QStringLiteral("Limit"), 7, DefNumber(12));
    m_project->AddConstant(2, QStringLiteral("Dept"), 3, XVariant::InitString("Sales"));
    Open();
    PickType(0, QStringLiteral("Text"));
    EXPECT_EQ(Cell(3, 0), QStringLiteral("12"));
    EXPECT_EQ(Grid().GetDesc(0)->TypeWord(), 3u);
    // The false result means the value was lost, not that the change was refused: "Sales" is no
    // number, yet the row becomes a Number and shows the default 0.
    EXPECT_FALSE(Grid().OnTypeChanged(1, CDefineConstantTbl::kTypeNumber));
    EXPECT_EQ(TypeShown(1), QStringLiteral("Number"));
    EXPECT_EQ(Cell(3, 1), QStringLiteral("0"));
}

TEST_F(DefineConstantsTest, NamesAreCheckedWhenTheEditorClosesAndTheEditorReopens)
{
    m_project->AddConstant(1, QStringLiteral("Limit"), 7, DefNumber(12));
    m_project->AddConstant(2, QStringLiteral("Dept"), 3, XVariant::InitString("Sales"));
    Open();
    // Row 0 holds "Limit", so the same name in row 1 clashes, while "LIMIT" passes: uniqueness
    // counts letter case. A closing bracket is refused, but a space or a percent sign is not.
    struct SCase {
        const char* typed;
        const char* message;  // empty: accepted
    } const cases[] = {
        {"", "Constant name is empty."},
        {"a]b", "Please enter correct constant name."},
        {"Limit", "Please enter a unique constant name."},
        {"LIMIT", ""},
        {"Head %1", ""},
    };
    for (const SCase& c : cases) {
        m_prompts.messages.clear();
        Type(1, 1, QString::fromUtf8(c.typed));
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(m_prompts.messages, message.isEmpty() ? QStringList() : QStringList{message})
            << c.typed;
        // A rejected name is stored in the row all the same. That is why OK has to check the names
        // again.
        EXPECT_EQ(Grid().GetDesc(1)->Name(), QString::fromUtf8(c.typed)) << c.typed;
        // A rejected name opens the editor again on the same cell; an accepted one does not.
        QLineEdit* editor = Editor();
        EXPECT_EQ(editor != nullptr, !message.isEmpty()) << c.typed;
        if (editor != nullptr) {
            EXPECT_EQ(editor->text(), QString::fromUtf8(c.typed));
            // Closes the reopened editor, so that the next case starts from F2 with an editor of
            // its own.
            QTest::keyClick(editor, Qt::Key_Escape);
        }
    }
}

TEST_F(DefineConstantsTest, APercentageIsEditedAndShownAsHundredthsAndWrittenAsAFraction)
{
    m_project->AddConstant(1, QStringLiteral("Rate"), 0xB7, DefNumber(0.15));
    m_project->AddConstant(2, QStringLiteral("Limit"), 7, DefNumber(12));
    Open();
    // With or without the sign the row stores "15" and shows "15%"; OK then writes 15 / 100 = 0.15
    // with type word 183, which is 0xB7.
    for (const QString& typed : {QStringLiteral("15%"), QStringLiteral("15")}) {
        Type(0, 3, typed);
        EXPECT_EQ(Grid().GetDesc(0)->valueText, QStringLiteral("15")) << typed.toStdString();
        EXPECT_EQ(Cell(3, 0), QStringLiteral("15%")) << typed.toStdString();
    }
    EXPECT_TRUE(m_prompts.messages.isEmpty());
    Type(1, 3, QStringLiteral("many"));
    EXPECT_EQ(m_prompts.messages, QStringList{"Invalid numeric format."});
    // The rejected number left the editor open; it must be closed before the cell can be typed
    // into again.
    QTest::keyClick(Editor(), Qt::Key_Escape);
    Type(1, 3, QStringLiteral("7.5"));

    m_dialog->accept();
    EXPECT_EQ(m_host.log,
              (QStringList{"BeginEdit(Constants)", "SetConstant(Rate,Rate,number:0.15,183)",
                           "SetConstant(Limit,Limit,number:7.5,7)", "EndEdit(1)"}));
}

TEST_F(DefineConstantsTest, OkWritesEveryRowThenTheDeletedOnesAsOneStep)
{
    m_project->AddConstant(ywx::kConstantIdToday, QStringLiteral("TODAY"), 8,
                           XVariant::InitTypedDouble(45000, ywx::kVarDate));
    m_project->AddConstant(1, QStringLiteral("Limit"), 7, DefNumber(12));
    m_project->AddConstant(2, QStringLiteral("Dept"), 3, XVariant::InitString("Sales"));
    CDefineConstantDlg& dialog = Open();
    // The row leaves the grid at once, but the constant is only remembered as deleted; the host
    // hears of it on OK.
    Delete(1);
    EXPECT_EQ(m_prompts.messages, QStringList{"Do you want to permanently delete this constant?"});
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    QTest::keyClick(Editor(), Qt::Key_Escape);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A log entry names the constant written, "new" for an added one, then its name, value and
    // type word. Rows come in grid order, changed or not, and the deletion follows as a write with
    // a null name. BeginEdit and EndEdit bracket them all.
    EXPECT_EQ(m_host.log,
              (QStringList{"BeginEdit(Constants)", "SetConstant(TODAY,TODAY,date:45000,8)",
                           "SetConstant(Dept,Dept,text:Sales,3)",
                           "SetConstant(new,UnnamedConstant,text:,3)",
                           "SetConstant(Limit,<null>,kind0,0)", "EndEdit(1)"}));

    // A host that opens no step (the chart view of a reader) gets nothing more.
    m_host.log.clear();
    m_host.m_handle = 0;
    Open();
    m_dialog->accept();
    // With a zero handle the log stops after BeginEdit: no SetConstant and no EndEdit.
    EXPECT_EQ(m_host.log, QStringList{"BeginEdit(Constants)"});
}

TEST_F(DefineConstantsTest, OkWithARejectedRowWritesNothingAndFocusesIt)
{
    m_project->AddConstant(1, QStringLiteral("Limit"), 7, DefNumber(12));
    m_project->AddConstant(2, QStringLiteral("Dept"), 3, XVariant::InitString("Sales"));
    CDefineConstantDlg& dialog = Open();
    Type(1, 1, QStringLiteral("a]b"));
    QTest::keyClick(Editor(), Qt::Key_Escape);
    // Moves the focus away from the bad cell, so that finding it at row 1, column 1 afterwards can
    // only be the work of accept.
    Grid().SetFocusCell(0, 3, 0);
    m_prompts.messages.clear();
    dialog.accept();
    EXPECT_EQ(m_prompts.messages, QStringList{"Please enter correct constant name."});
    EXPECT_TRUE(m_host.log.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    int row = -1;
    int column = -1;
    ASSERT_TRUE(Grid().GetFocusCell(row, column));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
}

TEST_F(DefineConstantsTest, DeletingAsksMovesTheFocusAndCancelKeepsEverything)
{
    m_project->AddConstant(1, QStringLiteral("A"), 7, DefNumber(1));
    m_project->AddConstant(2, QStringLiteral("B"), 7, DefNumber(2));
    m_project->AddConstant(3, QStringLiteral("C"), 7, DefNumber(3));
    CDefineConstantDlg& dialog = Open();

    // No keeps the row.
    m_prompts.answers.push_back(QMessageBox::No);
    Delete(2, 3);
    EXPECT_EQ(Grid().GetRowCount(), 3);

    Delete(2, 3);
    ASSERT_EQ(Grid().GetRowCount(), 2);
    int row = -1;
    int column = -1;
    ASSERT_TRUE(Grid().GetFocusCell(row, column));
    // The last row is gone, so the focus moves up to the new last row, 1, and keeps column 3.
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("B"));
    EXPECT_EQ(dialog.focusWidget(), dialog.AddButton());

    // A middle row: the rows below move up.
    Delete(0);
    ASSERT_EQ(Grid().GetRowCount(), 1);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("B"));
    EXPECT_EQ(Cell(3, 0), QStringLiteral("2"));
    EXPECT_EQ(Grid().TypeBox(0)->currentText(), QStringLiteral("Number"));

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Two rows were deleted in the grid, yet cancelling sends none of it to the host.
    EXPECT_TRUE(m_host.log.isEmpty());
}

TEST_F(DefineConstantsTest, DeletingAConstantInUseWarnsInsteadOfAsking)
{
    ywx::XChConstant* limit = m_project->AddConstant(1, QStringLiteral("Limit"), 7, DefNumber(1));
    // An expression in a group now refers to the constant, which puts it in use.
    m_project->groups.emplace_back(static_cast<ywx::XChExpGroup*>(
        new qvtest::CConstUiGroup(QStringLiteral("G"), qvtest::ConstUiUse(limit))));
    Open();
    // The warning is a dialog, not a message box, so its result comes from this queue: Rejected
    // keeps the row, Accepted deletes it.
    m_prompts.dialogs.push_back([](QDialog&) { return int(QDialog::Rejected); });
    Delete(0);
    EXPECT_EQ(Grid().GetRowCount(), 1);
    m_prompts.dialogs.push_back([](QDialog&) { return int(QDialog::Accepted); });
    Delete(0);
    EXPECT_EQ(Grid().GetDescCount(), 0);
    EXPECT_EQ(m_prompts.modalRuns, 2);
    // Shows that the usual question was not asked on top of the warning.
    EXPECT_TRUE(m_prompts.messages.isEmpty());
    EXPECT_EQ(Grid().DeletedConstants().size(), 1u);
}

TEST_F(DefineConstantsTest, TheBuiltInRowIsFixedWhereverItStands)
{
    m_project->AddConstant(1, QStringLiteral("Limit"), 7, DefNumber(1));
    // Added second, so it stands in row 1; the grid must know it by its id and not by being first.
    m_project->AddConstant(ywx::kConstantIdToday, QStringLiteral("TODAY"), 8,
                           XVariant::InitTypedDouble(45000, ywx::kVarDate));
    CDefineConstantDlg& dialog = Open();
    Grid().setFocus();
    Grid().SetFocusCell(1, 1, 0);
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
    QTest::keyClick(&Grid(), Qt::Key_F2);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_FALSE(Grid().TypeBox(1)->isEnabled());
    // Called directly, past the disabled button: the handler has to refuse the built-in row by
    // itself.
    dialog.OnDelete();
    EXPECT_EQ(Grid().GetRowCount(), 2);

    Grid().SetFocusCell(0, 1, 0);
    EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
    QTest::keyClick(&Grid(), Qt::Key_F2);
    EXPECT_NE(Editor(), nullptr);
}

}  // namespace
