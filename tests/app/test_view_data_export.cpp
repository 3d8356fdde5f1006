/*
 * Checks the chart data export from two sides: the walk that gathers positions from a subtree, and
 * the export that turns positions into clipboard text, text files or workbooks. The walk runs over
 * hand-built boxes, so kinds, states and chart links can be set freely. The export runs over a
 * chart loaded by the fixture, with its dialogs and messages replaced by prepared answers.
 * Separator and spreadsheet version are process-wide settings that the tests change, so the
 * fixture saves them before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>

#include "SpreadsheetOpenCatcher.h"
#include "app/DataExport.h"
#include "model/PositionCodes.h"
#include "model/XChart.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/ExportTestChart.h"
#include "styles/CPosLayout.h"
#include "util/CSysInfo.h"
#include "util/RegSettings.h"
#include "util/ui/FileDialogRunner.h"

namespace {

using ywx::CDataExport;

// ---- The subtree walk over positions made for it ----

// Stands for a sub-chart: only its identity counts.
class CWalkChart final : public ywx::CObj {
public:
    CWalkChart() = default;
};

// A position whose answers come straight from public fields, which a test fills in before the
// walk. Children, assistants and the linked root are plain pointers, so the test must keep the
// boxes alive elsewhere for as long as the walk and its list use them.
class CWalkBox final : public ywx::CObj, public ywx::XChPosition {
public:
    // The defaults describe an ordinary subordinate without state bits, so a test spells out a
    // kind or state just where it matters.
    CWalkBox(int number, int32_t kind = ywx::kLinkSubordinate, uint32_t state = 0)
        : number(number), m_kind(kind), m_state(state)
    {
    }
    int32_t GetLinkKind() override { return m_kind; }
    uint32_t GetState(bool) override { return m_state; }
    int32_t GetChildCount(int32_t& assistants) override
    {
        // The parameter hides the member of the same name, hence the explicit this. Assistants are
        // reported apart from the returned child count, as the two lists are indexed separately.
        assistants = static_cast<int32_t>(this->assistants.size());
        return static_cast<int32_t>(children.size());
    }
    // An index outside the list makes at() throw, so a walk that runs past the reported count
    // fails the test instead of reading stray memory.
    int32_t GetChild(int32_t index, ywx::XPtr<ywx::XChPosition>* out) override
    {
        *out = ywx::XPtr<ywx::XChPosition>(children.at(static_cast<size_t>(index)));
        return m_kind;
    }
    int32_t GetAssistant(int32_t index, ywx::XPtr<ywx::XChPosition>* out) override
    {
        *out = ywx::XPtr<ywx::XChPosition>(assistants.at(static_cast<size_t>(index)));
        return ywx::kLinkAssistant;
    }
    // The linked root alone decides the answer: without one the result is false, and both outputs
    // are still overwritten, with null for whatever is unset.
    bool GetBranchSubChart(ywx::XPtr<ywx::XObj>* subChart,
                           ywx::XPtr<ywx::XChPosition>* root) override
    {
        *subChart = ywx::XPtr<ywx::XObj>(linkedChart);
        *root = ywx::XPtr<ywx::XChPosition>(linkedRoot);
        return linkedRoot != nullptr;
    }
    // Fills in the layout flags and leaves the rest of the style as the caller passed it.
    bool GetPositionLayout(ywx::CPosLayout& style, bool) override
    {
        style.layoutFlags = layoutFlags;
        return true;
    }

    int number;
    std::vector<CWalkBox*> children;
    std::vector<CWalkBox*> assistants;
    ywx::XObj* linkedChart = nullptr;
    CWalkBox* linkedRoot = nullptr;
    uint32_t layoutFlags = 0;

private:
    int32_t m_kind;
    uint32_t m_state;
};

// Turns a collected list into box numbers in list order, so that one comparison covers both
// membership and order. The cast is unchecked: the list may hold nothing but CWalkBox objects.
std::vector<int> WalkNumbers(const ywx::CXPositionList& list)
{
    std::vector<int> numbers;
    for (ywx::XChPosition* position : list) {
        numbers.push_back(static_cast<CWalkBox*>(position)->number);
    }
    return numbers;
}

// Being left out of the list must not cut off the branch: boxes below an omitted box still have to
// appear, in walking order.
TEST(DataExportSubtree, LeavesOutCoBoxesGroupsAndLinkedBoxesButWalksBelowThem)
{
    // Owns the boxes for the whole test, since they refer to each other by plain pointers.
    std::vector<ywx::XPtr<CWalkBox>> boxes;
    auto make = [&boxes](int number, int32_t kind = ywx::kLinkSubordinate, uint32_t state = 0) {
        boxes.emplace_back(new CWalkBox(number, kind, state));
        return boxes.back().Get();
    };
    CWalkBox* top = make(1);
    CWalkBox* assistant = make(2, ywx::kLinkAssistant);
    CWalkBox* coBox = make(3, ywx::kLinkCoBox);
    CWalkBox* coManaged = make(4, ywx::kLinkCoManaged);
    CWalkBox* group = make(5, ywx::kLinkGroup);
    CWalkBox* inGroup = make(6);
    CWalkBox* unnumbered = make(7, ywx::kLinkUnnumbered);
    // An ordinary subordinate by kind; the twin state bit is what makes it a linked box.
    CWalkBox* linked = make(8, ywx::kLinkSubordinate, ywx::kStateTwin);
    CWalkBox* belowLinked = make(9);
    top->assistants = {assistant};
    top->children = {coBox, group, unnumbered, linked};
    coBox->children = {coManaged};
    group->children = {inGroup};
    linked->children = {belowLinked};

    ywx::CXPositionList list;
    ywx::CollectSubtree(top, list, true);
    // The assistant 2 comes before the children. Box 3 gives way to 4, group 5 to 6 and twin 8 to
    // 9, while the unnumbered 7 has nothing below it and simply drops out.
    EXPECT_EQ(WalkNumbers(list), (std::vector<int>{1, 2, 4, 6, 9}));

    // A null start is allowed and yields an empty list.
    ywx::CXPositionList none;
    ywx::CollectSubtree(nullptr, none, true);
    EXPECT_TRUE(none.IsEmpty());
}

// Covers the third argument of CollectSubtree, which decides whether chart links are followed,
// then the handling of a link cycle, and finally a very deep chain.
TEST(DataExportSubtree, FollowsEachLinkedChartOnceAndDeepTreesNeedNoStack)
{
    std::vector<ywx::XPtr<CWalkBox>> boxes;
    auto make = [&boxes](int number) {
        boxes.emplace_back(new CWalkBox(number));
        return boxes.back().Get();
    };
    // Two separate objects, because the walk has to tell charts apart by identity to notice that
    // one was already visited.
    ywx::XPtr<CWalkChart> chartA(new CWalkChart);
    ywx::XPtr<CWalkChart> chartB(new CWalkChart);
    CWalkBox* top = make(1);
    CWalkBox* link = make(2);
    CWalkBox* rootA = make(3);
    CWalkBox* underA = make(4);
    CWalkBox* rootB = make(5);
    CWalkBox* underB = make(6);
    CWalkBox* backLink = make(7);
    top->children = {link};
    link->linkedChart = chartA.Get();
    link->linkedRoot = rootA;
    // With this flag on a linked root its children are walked too. Box 5 gets no such flag, which
    // is why 6 is missing from the expected list.
    rootA->layoutFlags = ywx::CPosLayout::kLayoutFlagOrdered;
    rootA->children = {underA, backLink};
    underA->linkedChart = chartB.Get();
    underA->linkedRoot = rootB;  // its root brings no children
    rootB->children = {underB};
    backLink->linkedChart = chartA.Get();  // a cycle back to the first chart
    backLink->linkedRoot = rootA;

    ywx::CXPositionList followed;
    ywx::CollectSubtree(top, followed, true);
    // Link 2 is replaced by root 3. Below that, 4 is replaced by root 5, and 7 adds nothing
    // because it leads back to chart A, which was already entered.
    EXPECT_EQ(WalkNumbers(followed), (std::vector<int>{1, 3, 5}));

    ywx::CXPositionList plain;
    ywx::CollectSubtree(top, plain, false);
    // Without following, link 2 counts as an ordinary box and the linked roots are not entered.
    EXPECT_EQ(WalkNumbers(plain), (std::vector<int>{1, 2}));

    // A chain far deeper than any call stack would take.
    constexpr int kDepth = 200000;
    // The vector owns the boxes and the links between them are plain pointers, so tearing down the
    // chain does not recurse either.
    std::vector<ywx::XPtr<CWalkBox>> chain;
    chain.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i) {
        chain.emplace_back(new CWalkBox(i));
        if (i > 0) {
            // Box i becomes the single child of box i - 1, so the depth equals the number of
            // boxes.
            chain[static_cast<size_t>(i - 1)]->children = {chain.back().Get()};
        }
    }
    ywx::CXPositionList deep;
    ywx::CollectSubtree(chain.front().Get(), deep, true);
    EXPECT_EQ(deep.GetCount(), static_cast<size_t>(kDepth));
}

// ---- The export over a real chart ----

// An export whose dialogs answer as the test says.
class CAnsweredExport final : public CDataExport {
public:
    using CDataExport::CDataExport;

    // Notes what the export proposes before overwriting it with the test's answers; in the other
    // order the recorded type would be the test's own. The returned number is the dialog result: 1
    // accepts, and the cancel case uses 2.
    int RunFieldDialog(CCopyTableInfo& settings) override
    {
        ++fieldDialogs;
        dialogType = settings.m_exportType;
        dialogMode = settings.m_dialogMode;
        dialogScope = settings.m_scope;
        // In silent mode no one is to be asked, so the real implementation chooses the settings
        // and the prepared answers stay unused.
        if (settings.m_dialogMode == CCopyTableInfo::kDialogSilent) {
            return CDataExport::RunFieldDialog(settings);
        }
        settings.m_exportedFields = fields;
        settings.m_exportType = exportType;
        settings.m_headers = headers;
        return answer;
    }
    // An empty path plays the part of a cancelled dialog. Since the path starts out empty, a test
    // that wants a file must set one.
    bool RunSaveDialog(ywx::FileDialogRequest& request) override
    {
        ++saveDialogs;
        filter = request.filter;
        // A save type source in the request is taken as the sign that the dialog would offer a
        // choice of encoding.
        encodingRow = request.saveTypeSource != nullptr;
        request.fileBuffer = path;
        request.chosenFilter = filterIndex;
        request.chosenOption = encoding;
        return !path.isEmpty();
    }
    // Keeps the message instead of opening a box that would block the test. Text and icon are
    // added together, so the same index in both lists belongs to one message.
    void ShowMessage(const QString& text, QMessageBox::Icon icon) override
    {
        messages << text;
        icons.push_back(icon);
    }

    // Answers handed to the export; the defaults describe an accepted dialog that copies two
    // columns with headers to the clipboard.
    QStringList fields{QStringLiteral("Name"), QStringLiteral("Title")};
    int exportType = CCopyTableInfo::kTypeClipboard;
    bool headers = true;
    int answer = 1;
    QString path;
    int filterIndex = 0;
    int encoding = 0;

    // Filled in by the overrides during ExportData and read by the tests afterwards. The counters
    // add up over the exporter's life, so the tests make a new exporter for each export.
    int fieldDialogs = 0;
    int saveDialogs = 0;
    int dialogType = -2;
    int dialogMode = -1;
    int dialogScope = -1;
    QString filter;
    bool encodingRow = false;
    QStringList messages;
    std::vector<QMessageBox::Icon> icons;
};

// Holds the main sub-chart and its chart for the exporters, and guards the process-wide settings
// that the tests change.
class ViewDataExportTest : public qvexporttest::ExportChartTest {
protected:
    void SetUp() override
    {
        // Has to come first, because the lines below already use the project.
        ExportChartTest::SetUp();
        ASSERT_TRUE(m_project->GetMainSubChart(&m_entry) && m_entry);
        ASSERT_TRUE(m_entry->GetChart(&m_chart) && m_chart);
        m_oldSeparator = ywx::GetRegSettings().listSeparator;
        m_oldExcel = ywx::GetSysInfo().excelVersion;
        // A nonzero version stands for an installed spreadsheet program, so results do not depend
        // on the machine. The failure test sets 0 for a machine without one.
        ywx::GetSysInfo().excelVersion = 12;
    }
    void TearDown() override
    {
        ywx::GetRegSettings().listSeparator = m_oldSeparator;
        ywx::GetSysInfo().excelVersion = m_oldExcel;
        // The chart references are let go before the base class does its own teardown, the reverse
        // of the order in SetUp.
        m_chart = {};
        m_entry = {};
        ExportChartTest::TearDown();
    }
    // Names just the project, chart and entry, which is the starting point for an export of the
    // whole tree.
    CDataExport::SSource Source() const
    {
        CDataExport::SSource source;
        source.project = m_project.Get();
        source.chart = m_chart.Get();
        source.entry = m_entry.Get();
        return source;
    }
    // Reads raw bytes without text mode, so line ends and byte-order marks can be compared
    // exactly. A file that cannot be opened gives an empty array, which makes the content checks
    // fail.
    QByteArray ReadFile(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ywx::XPtr<ywx::XChSubChart> m_entry;
    ywx::XPtr<ywx::XChart> m_chart;
    QString m_oldSeparator;
    int32_t m_oldExcel = 0;
};

TEST_F(ViewDataExportTest, WithoutSelectionOrSubChartsTheWholeTreeGoesToTheClipboard)
{
    CAnsweredExport exporter(Source());
    EXPECT_EQ(exporter.InitialScope(), CSortInfoExt::kScopeChart);
    ywx::CXPositionList positions;
    // Asks for the positions directly first, so a wrong scope shows up here and not merely as
    // wrong text later.
    ASSERT_TRUE(exporter.CollectScope(CSortInfoExt::kScopeChart, positions));
    EXPECT_EQ(Names(positions),
              (QStringList{QStringLiteral("Person 1"), QStringLiteral("Smith, Ann"),
                           QStringLiteral("Bea Jones"), QStringLiteral("Al Brown"),
                           QStringLiteral("Zed Ray"), QStringLiteral("Cy Young")}));

    ASSERT_TRUE(exporter.ExportData(CDataExport::kChosenInDialog, false));
    EXPECT_EQ(exporter.fieldDialogs, 1);
    EXPECT_EQ(exporter.dialogType, CDataExport::kChosenInDialog);
    EXPECT_EQ(exporter.dialogScope, CSortInfoExt::kScopeChart);
    const QString text = QGuiApplication::clipboard()->text();
    // The header row comes first, then one row per position, with tabs between cells and a
    // carriage return and line feed after each row.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Name\tTitle\r\nPerson 1\tChief\r\n")))
        << text.toStdString();
    // In tab-separated text neither the comma nor the quotes cause any quoting.
    EXPECT_TRUE(text.contains(QStringLiteral("Smith, Ann\tSales \"East\"\r\n")))
        << text.toStdString();
    // The marker used for cells inside the program must not reach the clipboard.
    EXPECT_FALSE(text.contains(QChar(kExportCellMarker)));
}

TEST_F(ViewDataExportTest, TextFilesKeepTheirSeparatorsQuotesAndEncoding)
{
    // Differs from a comma on purpose: the comma-separated type is expected to use this setting as
    // its separator. TearDown puts the old value back.
    ywx::GetRegSettings().listSeparator = QStringLiteral(";");
    struct SCase {
        const char* name;
        int filterIndex;  // workbook, comma- then tab-separated
        int encoding;
        QByteArray secondRow;
    };
    const SCase cases[] = {
        // A cell with a quote is quoted, its quotes doubled. (Whether "Smith, Ann" is quoted
        // too follows the system's list separator, which quoting may honour: both are valid.)
        {"people.csv", 1, 0, ";\"Sales \"\"East\"\"\"\r\nBea Jones;Sales Lead\r\n"},
        {"people.txt", 2, 0, "Smith, Ann\tSales \"East\"\r\n"},
    };
    for (const SCase& c : cases) {
        // A new exporter per case, so that the count of save dialogs starts from zero.
        CAnsweredExport exporter(Source());
        exporter.exportType = CCopyTableInfo::kTypeFile;
        exporter.path = m_dir.filePath(QString::fromLatin1(c.name));
        exporter.filterIndex = c.filterIndex;
        ASSERT_TRUE(exporter.ExportData(CDataExport::kChosenInDialog, false)) << c.name;
        EXPECT_EQ(exporter.saveDialogs, 1);
        EXPECT_TRUE(exporter.encodingRow);
        // Label and pattern alternate between bars, and a double bar ends the list. The order
        // fixes the filter indexes: 0 workbook, 1 comma-separated, 2 tab-separated.
        EXPECT_EQ(exporter.filter,
                  QStringLiteral("Microsoft Excel 2007 Workbook (*.xlsx)|*.xlsx|Comma Separated "
                                 "(*.csv)|*.csv|Tab Separated (*.txt)|*.txt||"));
        const QByteArray bytes = ReadFile(QString::fromLatin1(c.name));
        EXPECT_TRUE(bytes.contains(c.secondRow)) << c.name << ": " << bytes.toStdString();
        EXPECT_FALSE(bytes.contains('\x1B')) << c.name;
    }
    EXPECT_TRUE(ReadFile(QStringLiteral("people.csv")).startsWith("Name;Title\r\n"));

    // The Unicode choice writes UTF-16 little-endian after a byte-order mark.
    CAnsweredExport wide(Source());
    wide.exportType = CCopyTableInfo::kTypeFile;
    wide.path = m_dir.filePath(QStringLiteral("wide.txt"));
    wide.filterIndex = 2;
    wide.encoding = 1;
    ASSERT_TRUE(wide.ExportData(CDataExport::kChosenInDialog, false));
    const QByteArray bytes = ReadFile(QStringLiteral("wide.txt"));
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    QStringDecoder utf16(QStringDecoder::Utf16LE);
    // Skips the two bytes of the mark, then expects the same text as on the clipboard.
    const QString text = utf16(bytes.mid(2));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Name\tTitle\r\nPerson 1\tChief\r\n")))
        << text.toStdString();
}

// Separates failures the user must hear about from those that end quietly, such as a cancelled
// dialog. ExportData answers false in both.
TEST_F(ViewDataExportTest, FailuresAreToldAndAnswerFalse)
{
    // A file that cannot be made.
    CAnsweredExport blocked(Source());
    blocked.exportType = CCopyTableInfo::kTypeFile;
    // The folders in this path do not exist, so the file cannot be created.
    blocked.path = m_dir.filePath(QStringLiteral("missing/folder/people.csv"));
    blocked.filterIndex = 1;
    EXPECT_FALSE(blocked.ExportData(CDataExport::kChosenInDialog, false));
    // Must stop the test on failure, as the next lines index into the list.
    ASSERT_EQ(blocked.messages.size(), 1);
    EXPECT_EQ(blocked.messages[0], QStringLiteral("File creating error:\r\n") + blocked.path);
    EXPECT_EQ(blocked.icons[0], QMessageBox::Warning);

    // A dialog cancelled, a save dialog cancelled, a type beyond the list: nothing, no message.
    CAnsweredExport cancelled(Source());
    cancelled.answer = 2;
    EXPECT_FALSE(cancelled.ExportData(CDataExport::kChosenInDialog, false));
    CAnsweredExport noPath(Source());
    noPath.exportType = CCopyTableInfo::kTypeFile;
    EXPECT_FALSE(noPath.ExportData(CDataExport::kChosenInDialog, false));
    // One save dialog shows that the export got past the field dialog and stopped at the missing
    // path.
    EXPECT_EQ(noPath.saveDialogs, 1);
    CAnsweredExport beyond(Source());
    beyond.exportType = CCopyTableInfo::kTypeFile;
    beyond.path = m_dir.filePath(QStringLiteral("x.txt"));
    // The list has three types, 0 to 2, so this is the first index past its end.
    beyond.filterIndex = 3;
    EXPECT_FALSE(beyond.ExportData(CDataExport::kChosenInDialog, false));
    EXPECT_FALSE(QFile::exists(beyond.path));
    for (const CAnsweredExport* e : {&cancelled, &noPath, &beyond}) {
        EXPECT_TRUE(e->messages.isEmpty());
    }

    // A table without cells.
    CAnsweredExport empty(Source());
    // Headers have to be off as well; otherwise the table might still have a header row to copy.
    empty.fields.clear();
    empty.headers = false;
    EXPECT_FALSE(empty.ExportData(CDataExport::kChosenInDialog, false));
    ASSERT_EQ(empty.messages.size(), 1);
    EXPECT_EQ(empty.messages[0], QStringLiteral("Nothing to copy"));
    EXPECT_EQ(empty.icons[0], QMessageBox::Critical);

    // No word processor here; no spreadsheet program: Send to Excel asks nothing.
    CAnsweredExport word(Source());
    EXPECT_FALSE(word.ExportData(CDataExport::kToWordProcessor, false));
    ywx::GetSysInfo().excelVersion = 0;
    CAnsweredExport noExcel(Source());
    EXPECT_FALSE(noExcel.ExportData(CDataExport::kToSpreadsheet, true));
    // Neither counter can be negative, so a sum of zero means that neither exporter opened its
    // field dialog.
    EXPECT_EQ(word.fieldDialogs + noExcel.fieldDialogs, 0);
}

// Covers both ways to a workbook: sent directly without questions, and saved under a chosen path.
// In both cases the spreadsheet program is expected to be asked to open it.
TEST_F(ViewDataExportTest, WorkbooksAreWrittenAndHandedToTheSpreadsheet)
{
    // Must exist before the export runs, so that the request to open the workbook ends here.
    qvtest::CSpreadsheetOpenCatcher catcher;
    CAnsweredExport quick(Source());
    ASSERT_TRUE(quick.ExportData(CDataExport::kToSpreadsheet, true));
    // The second argument of ExportData asks for the quick way, which reaches the field dialog in
    // silent mode and so takes the base class's settings.
    EXPECT_EQ(quick.dialogMode, CCopyTableInfo::kDialogSilent);
    EXPECT_TRUE(catcher.OpenedOneWorkbook());

    // Created while the first catcher is still alive; its list is expected to hold the second
    // export's file alone.
    qvtest::CSpreadsheetOpenCatcher saved;
    CAnsweredExport file(Source());
    file.exportType = CCopyTableInfo::kTypeFile;
    file.path = m_dir.filePath(QStringLiteral("people.xlsx"));
    file.filterIndex = 0;
    ASSERT_TRUE(file.ExportData(CDataExport::kChosenInDialog, false));
    // A missing file has size 0 too, so this checks existence and content at once.
    EXPECT_GT(QFile(file.path).size(), 0);
    ASSERT_EQ(saved.Opened().size(), 1u);
    EXPECT_EQ(saved.Opened()[0], file.path);
}

}  // namespace
