/*
 * Drives the export dialog through its widgets and compares three places: the lists and buttons on
 * screen, the CCopyTableInfo settings, and the target stored in the application profile. A dialog
 * is built over a settings object, prepared with EnsureInitialized, changed like a user would
 * change it, and then accepted or rejected. Accepting copies the choice back into the settings,
 * and a later dialog over the same object starts from it. Template files offer a second way in and
 * out, and they are compared byte for byte or written by hand. The chart and the temporary folder
 * come from the shared fixture.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "ExportTestChart.h"
#include "app/AppProfile.h"
#include "print/export/CCopyTableDlg.h"
#include "print/export/CCopyTableInfo.h"
#include "ui/controls/CDragList.h"

namespace {

using qvexporttest::ExportChartTest;

// The section and entry that hold the last chosen target. The tests read them directly with -5 as
// the default, so -5 as a result means that nothing was stored.
const QString kSection = QStringLiteral("ExportDlgStg");
const QString kExportType = QStringLiteral("ExportType");

QStringList TextsOf(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        out << list->topLevelItem(i)->text(0);
    }
    return out;
}

// Replaces the selection instead of adding to it, so rows left selected by an earlier move do not
// take part in the next one. The rows must exist, because topLevelItem returns null for one out of
// range.
void SelectRows(QTreeWidget* list, std::initializer_list<int> rows)
{
    list->clearSelection();
    for (int row : rows) {
        list->topLevelItem(row)->setSelected(true);
    }
}

// A dialog whose template buttons take a path given by the test.
class CTestCopyTableDlg final : public CCopyTableDlg {
public:
    using CCopyTableDlg::CCopyTableDlg;
    QString path;
    QStringList errors;

protected:
    // An empty path returns false, like a file dialog that was cancelled. The flag argument is
    // ignored, so the same path serves for loading and saving.
    bool AskTemplatePath(bool, QString& out) override
    {
        out = path;
        return !path.isEmpty();
    }
    // Collects the texts so that a test can count them, and no message box waits for a click.
    void ShowError(const QString& text) override { errors << text; }
};

class ExportDialogTest : public ExportChartTest {
protected:
    // A file that cannot be opened gives an empty array, the same as a file without content.
    QByteArray ReadFile(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed assertion leaves this helper but not the calling test, which goes on after it. The
    // file is opened without the text flag, so the line ends reach the disk exactly as given.
    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// The settings have no export type yet, so the stored target decides what the list shows. "Gone"
// is not a field of the chart and must vanish without disturbing the order of "Title" and "Name".
TEST_F(ExportDialogTest, StartsFromTheSettingsAndTheStoredTarget)
{
    CCopyTableInfo settings(m_project.Get());
    settings.m_exportedFields = QStringList{"Title", "Gone", "Name"};
    settings.m_relationshipField = QStringLiteral("Title");
    ywx::AppProfile::WriteInt(kSection, kExportType, CCopyTableDlg::kTargetFile);
    CTestCopyTableDlg dialog(settings, 72, nullptr, 12313);
    dialog.EnsureInitialized();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Data"));
    // Fields the chart no longer has are dropped; the others stay available in chart order.
    EXPECT_EQ(TextsOf(dialog.ExportList()), (QStringList{"Title", "Name"}));
    EXPECT_EQ(TextsOf(dialog.AvailableList()),
              (QStringList{"Salary", "ReportsTo", "QV_Position_ID", "Photo"}));
    EXPECT_EQ(dialog.ExportToList()->currentText(), QStringLiteral("File"));
    EXPECT_TRUE(dialog.ExportToList()->isEnabled());
    EXPECT_TRUE(dialog.ReportingBox()->isChecked());
    EXPECT_EQ(dialog.BasedOnList()->currentText(), QStringLiteral("Title"));
    EXPECT_TRUE(dialog.HeadersBox()->isChecked());
    EXPECT_TRUE(dialog.AddButton()->isEnabled());
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
    // Opening the dialog also offers the two computed sort keys in the settings, ready for the
    // sort dialog.
    EXPECT_EQ(settings.ExtraKeys(), (QStringList{"<Hierarchy Order>", "<Level by Level>"}));

    // Cancel leaves the settings and the stored target alone.
    dialog.ExportToList()->setCurrentIndex(CCopyTableDlg::kTargetClipboard);
    dialog.reject();
    EXPECT_EQ(settings.m_exportType, CCopyTableInfo::kTypeNotChosen);
    EXPECT_EQ(ywx::AppProfile::GetInt(kSection, kExportType, -5), CCopyTableDlg::kTargetFile);
}

TEST_F(ExportDialogTest, OkWritesTheChoiceBack)
{
    CCopyTableInfo settings(m_project.Get());
    settings.m_exportedFields = QStringList{"Name"};
    settings.m_relationshipField = QStringLiteral("Name");
    settings.m_exportType = CCopyTableInfo::kTypeClipboard;
    CTestCopyTableDlg dialog(settings, 72, nullptr, 0);
    dialog.EnsureInitialized();
    // With "Name" already exported, the first two available rows are "Title" and "Salary". They
    // are appended behind "Name" in that order.
    SelectRows(dialog.AvailableList(), {0, 1});
    dialog.AddSelected();
    EXPECT_EQ(TextsOf(dialog.ExportList()), (QStringList{"Name", "Title", "Salary"}));
    dialog.GenerateIdsButton()->setChecked(true);
    dialog.HeadersBox()->setChecked(false);
    dialog.ExportToList()->setCurrentIndex(CCopyTableDlg::kTargetFile);
    dialog.accept();
    EXPECT_EQ(settings.m_exportedFields, (QStringList{"Name", "Title", "Salary"}));
    EXPECT_EQ(settings.m_idMode, CCopyTableInfo::kIdModeGenerated);
    EXPECT_FALSE(settings.m_headers);
    EXPECT_EQ(settings.m_exportType, CCopyTableInfo::kTypeFile);
    EXPECT_EQ(ywx::AppProfile::GetInt(kSection, kExportType, -5), CCopyTableDlg::kTargetFile);

    // Turning the relationship off empties its field.
    CTestCopyTableDlg again(settings, 72, nullptr, 0);
    again.EnsureInitialized();
    EXPECT_TRUE(again.ReportingBox()->isChecked());
    EXPECT_TRUE(again.GenerateIdsButton()->isChecked());
    EXPECT_FALSE(again.BasedOnList()->isEnabled());
    // A click is used rather than setChecked because QAbstractButton::setChecked does not emit
    // clicked, and the click goes the way a user's does.
    again.ReportingBox()->click();
    EXPECT_FALSE(again.GenerateIdsButton()->isEnabled());
    again.accept();
    EXPECT_TRUE(settings.m_relationshipField.isEmpty());
}

// The spreadsheet type has no entry in the target list, so the list shows no row and is disabled.
// Accepting must neither turn the missing row into a file or clipboard export nor store it as the
// last target.
TEST_F(ExportDialogTest, SpreadsheetTargetsKeepTheirType)
{
    CCopyTableInfo settings(m_project.Get());
    settings.m_exportedFields = QStringList{"Name"};
    settings.m_exportType = CCopyTableInfo::kTypeSpreadsheet;
    CTestCopyTableDlg dialog(settings, 72, nullptr, 12313);
    dialog.EnsureInitialized();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Send to Excel"));
    EXPECT_EQ(dialog.ExportToList()->currentIndex(), -1);
    EXPECT_FALSE(dialog.ExportToList()->isEnabled());
    EXPECT_FALSE(dialog.ExportToLabel()->isEnabled());
    dialog.accept();
    EXPECT_EQ(settings.m_exportType, CCopyTableInfo::kTypeSpreadsheet);
    // This holds only if no target is stored when the test begins, since earlier tests in this
    // file write one.
    EXPECT_EQ(ywx::AppProfile::GetInt(kSection, kExportType, -5), -5);
}

TEST_F(ExportDialogTest, MovingFieldsUpAndDown)
{
    CCopyTableInfo settings(m_project.Get());
    settings.m_exportedFields = QStringList{"Name", "Title", "Salary", "ReportsTo"};
    CTestCopyTableDlg dialog(settings, 72, nullptr, 0);
    dialog.EnsureInitialized();
    nmQVUI::CDragList* list = dialog.ExportList();
    // Row 0 cannot go higher, and row 1 is held back by the selected row above it. Swapping them
    // would change the order inside the selected block, so nothing moves.
    SelectRows(list, {0, 1});
    dialog.MoveUp();
    EXPECT_EQ(TextsOf(list), (QStringList{"Name", "Title", "Salary", "ReportsTo"}));
    // "Title" and "Salary" move up together and keep their order, which puts "Name" below both.
    SelectRows(list, {1, 2});
    dialog.MoveUp();
    EXPECT_EQ(TextsOf(list), (QStringList{"Title", "Salary", "Name", "ReportsTo"}));
    // The last row cannot go lower, but it does not hold back the separate selected row 0: "Title"
    // changes places with "Salary" while "ReportsTo" stays.
    SelectRows(list, {0, 3});
    dialog.MoveDown();
    EXPECT_EQ(TextsOf(list), (QStringList{"Salary", "Title", "Name", "ReportsTo"}));
    // Without a field there is nothing to export, so OK and the relationship box are disabled. The
    // six fields are back in the available list.
    dialog.RemoveAll();
    EXPECT_TRUE(TextsOf(list).isEmpty());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    EXPECT_FALSE(dialog.ReportingBox()->isEnabled());
    EXPECT_EQ(TextsOf(dialog.AvailableList()).size(), 6);
}

// Two runs must return without waiting for a user. Silent mode with no fields chosen takes every
// available field, six here, and returns 1; settings without a project return 2.
TEST_F(ExportDialogTest, SilentAndEmptyRunsShowNothing)
{
    CCopyTableInfo settings(m_project.Get());
    settings.m_dialogMode = CCopyTableInfo::kDialogSilent;
    EXPECT_EQ(RunCopyTableDialog(settings, nullptr, 12313), 1);
    EXPECT_EQ(settings.m_exportedFields, settings.AvailableFields());
    EXPECT_EQ(settings.m_exportedFields.size(), 6);

    CCopyTableInfo empty(nullptr);
    EXPECT_EQ(RunCopyTableDialog(empty, nullptr, 12313), 2);
}

// Pushing data works on the whole chart, so the sub-chart scope is replaced both on screen and in
// the settings. The target list shows "File" but is disabled, and accepting keeps the word
// processor type instead of taking the shown row.
TEST_F(ExportDialogTest, PushDataFixesScopeAndTarget)
{
    CCopyTableInfo settings(m_project.Get());
    settings.m_exportedFields = QStringList{"Name"};
    settings.m_dialogMode = CCopyTableInfo::kDialogPushData;
    settings.m_scope = CSortInfoExt::kScopeSubChart;
    settings.m_exportType = CCopyTableInfo::kTypeWordProcessor;
    CTestCopyTableDlg dialog(settings, 72, nullptr, 12313);
    dialog.EnsureInitialized();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Push Data Select Fields"));
    EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dialog.ScopeButton(CSortInfoExt::kScopeChart)->isChecked());
    EXPECT_FALSE(dialog.ScopeButton(CSortInfoExt::kScopeChart)->isEnabled());
    EXPECT_EQ(dialog.ExportToList()->currentIndex(), CCopyTableDlg::kTargetFile);
    EXPECT_FALSE(dialog.ExportToList()->isEnabled());
    dialog.accept();
    EXPECT_EQ(settings.m_exportType, CCopyTableInfo::kTypeWordProcessor);
    EXPECT_EQ(settings.m_scope, CSortInfoExt::kScopeChart);
}

TEST_F(ExportDialogTest, TemplatesKeepTheChoice)
{
    // These settings give each part of the template something to write. In the file, generated ids
    // become reporting=2 and the selection scope becomes apply=2; the unused third sort key leaves
    // no lines.
    CCopyTableInfo settings(m_project.Get());
    settings.m_exportedFields = QStringList{"Title", "Name"};
    settings.m_relationshipField = QStringLiteral("Name");
    settings.m_idMode = CCopyTableInfo::kIdModeGenerated;
    settings.m_scope = CSortInfoExt::kScopeSelection;
    settings.SetKey(0, QStringLiteral("Name"), true);
    settings.SetKey(1, QStringLiteral("Title"), false);
    CTestCopyTableDlg dialog(settings, 72, nullptr, 0);
    dialog.EnsureInitialized();
    dialog.path = m_dir.filePath(QStringLiteral("t.qvt"));
    dialog.SaveTemplate();
    EXPECT_TRUE(dialog.errors.isEmpty());
    EXPECT_EQ(
        ReadFile(QStringLiteral("t.qvt")),
        QByteArray("[metadata]\r\nformat=CF_UTF8\r\nnumLabels=2\r\nheaders=1\r\nreporting=2\r\n"
                   "apply=2\r\nmanager=Name\r\n[labels]\r\nlabel1=Title\r\nlabel2=Name\r\n"
                   "[keyorders]\r\ntype1=REGULAR\r\nkey1=Name\r\norder1=Ascending\r\n"
                   "type2=REGULAR\r\nkey2=Title\r\norder2=Descending\r\n"));

    // An empty export list writes no count and no labels; loading it empties the list.
    dialog.RemoveAll();
    dialog.HeadersBox()->setChecked(false);
    dialog.path = m_dir.filePath(QStringLiteral("empty.qvt"));
    dialog.SaveTemplate();
    const QByteArray empty = ReadFile(QStringLiteral("empty.qvt"));
    EXPECT_FALSE(empty.contains("numLabels"));
    EXPECT_FALSE(empty.contains("[labels]"));
    EXPECT_FALSE(empty.contains("headers"));

    // Loading: unknown fields and a lone third key are dropped, lower-case "descending" is
    // ascending, and the selection scope falls back without a selection.
    WriteFile(
        QStringLiteral("hand.qvt"),
        "[metadata]\r\nnumLabels=3\r\nheaders=1\r\nreporting=1\r\napply=2\r\n"
        "manager=Title\r\n[labels]\r\nlabel1=Salary\r\nlabel2=Nope\r\nlabel3=Name\r\n"
        "[keyorders]\r\nkey1=Salary\r\norder1=descending\r\nkey3=Name\r\norder3=Descending\r\n");
    CCopyTableInfo loaded(m_project.Get());
    // Marks that nothing is selected, so the apply=2 in the file cannot be honoured and the
    // sub-chart scope is chosen instead.
    loaded.m_noSelection = 1;
    // Set beforehand to show what loading leaves alone. The file has no key2, so reading the keys
    // stops there and its key3 cannot replace this one.
    loaded.SetKey(2, QStringLiteral("Title"), false);
    CTestCopyTableDlg reader(loaded, 72, nullptr, 0);
    reader.EnsureInitialized();
    ASSERT_TRUE(reader.LoadTemplateFrom(m_dir.filePath(QStringLiteral("hand.qvt"))));
    EXPECT_EQ(TextsOf(reader.ExportList()), (QStringList{"Salary", "Name"}));
    EXPECT_FALSE(TextsOf(reader.AvailableList()).contains(QStringLiteral("Salary")));
    EXPECT_TRUE(reader.HeadersBox()->isChecked());
    EXPECT_TRUE(reader.ReportingBox()->isChecked());
    EXPECT_TRUE(reader.BasedOnButton()->isChecked());
    EXPECT_EQ(reader.BasedOnList()->currentText(), QStringLiteral("Title"));
    EXPECT_TRUE(reader.ScopeButton(CSortInfoExt::kScopeSubChart)->isChecked());
    bool ascending = false;
    // The sort keys are in the settings as soon as the template is loaded; the reader dialog is
    // never accepted here.
    EXPECT_EQ(loaded.GetKey(0, &ascending), QStringLiteral("Salary"));
    EXPECT_TRUE(ascending);
    EXPECT_EQ(loaded.GetKey(1), QString());
    // A key the file does not reach keeps its value.
    EXPECT_EQ(loaded.GetKey(2), QStringLiteral("Title"));

    // A count no file could hold ends at the file's lines.
    WriteFile(QStringLiteral("huge.qvt"),
              "[metadata]\r\nnumLabels=2147483647\r\n[labels]\r\nlabel1=Name\r\n");
    ASSERT_TRUE(reader.LoadTemplateFrom(m_dir.filePath(QStringLiteral("huge.qvt"))));
    EXPECT_EQ(TextsOf(reader.ExportList()), (QStringList{"Name"}));

    // A template that cannot be written says so.
    reader.path = m_dir.filePath(QStringLiteral("no/such/folder.qvt"));
    reader.SaveTemplate();
    EXPECT_EQ(reader.errors.size(), 1);
}

}  // namespace
