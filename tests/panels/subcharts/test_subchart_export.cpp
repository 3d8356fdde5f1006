/*
 * Tests the export from its parts up to the whole command. First come the encoding row and the
 * file types of the save dialog, then AddExportPosition on fake boxes, which decides the boxes
 * that become rows, and last full runs on the fixture's real chart. In those, a test checks
 * sub-charts in the tree, sets the dialog answers, runs a command and reads what reached the
 * clipboard, a file or the spreadsheet call. SubChartExportTest also restores the global list
 * separator.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>

#include "SubChartsFixture.h"
#include "model/PositionCodes.h"
#include "model/XChRecord.h"
#include "panels/subcharts/SubChartExport.h"
#include "util/RegSettings.h"

namespace qvsubtest {
namespace {

using ywx::CChartsViewCtrl;

// ---- The encoding row and the file types ----

TEST(SubChartExportTypesTest, EncodingChoiceAnswers)
{
    // With false only the listed filter indexes, 1 and 2, have an encoding to choose; with true
    // the index makes no difference. HasChoices must agree with DefaultMask: 3 where encodings are
    // offered, 0 where they are not.
    ywx::TSaveEncodingMgr listed(false, {1, 2});
    ywx::TSaveEncodingMgr all(true);
    for (int index : {0, 1, 2, 3}) {
        const bool offered = index == 1 || index == 2;
        EXPECT_EQ(listed.DefaultMask(index), offered ? 3 : 0) << index;
        EXPECT_EQ(listed.HasChoices(index), offered) << index;
        EXPECT_EQ(all.DefaultMask(index), 3) << index;
        EXPECT_TRUE(all.HasChoices(index)) << index;
    }
    EXPECT_EQ(listed.ItemCount(), 2);
    EXPECT_EQ(listed.ItemData(1), 1);
    QString text = QStringLiteral("kept");
    listed.ItemText(0, text);
    EXPECT_EQ(text, QStringLiteral("ANSI"));
    listed.ItemText(1, text);
    EXPECT_EQ(text, QStringLiteral("Unicode"));
    listed.ItemText(2, text);
    EXPECT_EQ(text, QStringLiteral("Unicode"));
    listed.LabelText(text);
    EXPECT_EQ(text, QStringLiteral("&Encoding:"));
    EXPECT_FALSE(listed.HasSettings());
    EXPECT_FALSE(listed.SettingsEnabled(1));
    std::vector<int> templates;
    EXPECT_FALSE(listed.GetTemplateFilters(templates));
}

TEST(SubChartExportTypesTest, FileTypesFollowTheSpreadsheet)
{
    qvtest::EnsureWidgetTestApp();
    // Version 0 stands for no spreadsheet program. kinds runs parallel to filters, while
    // textIndexes holds positions in filters. The default extension is txt although csv comes
    // first.
    const ywx::SExportFileTypes none = ywx::ExportFileTypes(0);
    ASSERT_EQ(none.filters.size(), 2u);
    EXPECT_EQ(none.filters[0].pattern, QStringLiteral("*.csv"));
    EXPECT_EQ(none.filters[1].pattern, QStringLiteral("*.txt"));
    EXPECT_EQ(none.kinds, (std::vector<int>{4, 5}));
    EXPECT_EQ(none.textIndexes, (std::vector<int>{0, 1}));
    EXPECT_EQ(none.defaultExtension, QStringLiteral("txt"));
    EXPECT_EQ(ywx::ToDialogFilter(none.filters),
              QStringLiteral("Comma Separated (*.csv);;Tab Separated (*.txt)"));

    // Old or new, a spreadsheet program gets workbooks of the form that can be written.
    for (int version : {11, 16}) {
        // The workbook goes in front, so the text positions move from 0 and 1 to 1 and 2, while
        // their kinds stay 4 and 5. A fixed position would pick the wrong type on one of the two
        // lists.
        const ywx::SExportFileTypes sheets = ywx::ExportFileTypes(version);
        ASSERT_EQ(sheets.filters.size(), 3u) << version;
        EXPECT_EQ(sheets.filters[0].pattern, QStringLiteral("*.xlsx")) << version;
        EXPECT_EQ(sheets.kinds, (std::vector<int>{2, 4, 5})) << version;
        EXPECT_EQ(sheets.textIndexes, (std::vector<int>{1, 2})) << version;
        EXPECT_EQ(sheets.defaultExtension, QStringLiteral("xlsx")) << version;
    }
}

// ---- Rows ----

class CRowRecord final : public ywx::CObj, public ywx::XChRecord {
public:
    // The record has no hierarchy and no scenario, so in the row test it matters only whether two
    // boxes were given the same object.
    bool GetHierarchy(ywx::XPtr<ywx::XChHierarchy>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetScenario(ywx::XPtr<ywx::XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
};

// Answers for kind, state, record and branch come from the constructor arguments, so each row rule
// can be tried alone. The record is a plain pointer that the test must keep alive; null plays a
// vacant box.
class CRowBox final : public ywx::CObj, public ywx::XChPosition {
public:
    CRowBox(CRowRecord* record, int32_t kind, uint32_t state, bool branch)
        : m_record(record), m_kind(kind), m_state(state), m_branch(branch)
    {
    }
    int32_t GetLinkKind() override { return m_kind; }
    uint32_t GetState(bool) override { return m_state; }
    bool GetRecord(ywx::XPtr<ywx::XChRecord>* out) override
    {
        *out = ywx::XPtr<ywx::XChRecord>(m_record);
        return m_record != nullptr;
    }
    bool GetBranchSubChart(ywx::XPtr<ywx::XObj>* subChart,
                           ywx::XPtr<ywx::XChPosition>* root) override
    {
        // subChart may be null, root may not. A branch box names itself as the root.
        if (subChart) {
            subChart->ResetObjectPtr();
        }
        *root = ywx::XPtr<ywx::XChPosition>(m_branch ? this : nullptr);
        return m_branch;
    }

private:
    CRowRecord* m_record;
    int32_t m_kind;
    uint32_t m_state;
    bool m_branch;
};

// A box is dropped as a repeat only when its record was already shown and the box is a branch or a
// linked one. Plain boxes repeat freely: a gives two rows. For c the first branch box gets a row,
// the plain assistant box gets another, and the second branch box is dropped. A co-box gives no
// row even for the new record d.
TEST(SubChartExportRowsTest, RepeatedRecordsOnlyForBranchesAndLinkedBoxes)
{
    ywx::XPtr<CRowRecord> a(new CRowRecord);
    ywx::XPtr<CRowRecord> b(new CRowRecord);
    ywx::XPtr<CRowRecord> c(new CRowRecord);
    ywx::XPtr<CRowRecord> d(new CRowRecord);
    constexpr int32_t kBox = ywx::kLinkSubordinate;
    constexpr uint32_t kLinked = ywx::kStateTwin;
    struct SCase {
        CRowRecord* record;
        int32_t kind;
        uint32_t state;
        bool branch;
        bool row;
    };
    const SCase cases[] = {
        {a.Get(), kBox, 0, false, true},
        {a.Get(), kBox, 0, false, true},         // same record, plain box: a second row
        {b.Get(), kBox, 0, false, true},
        {b.Get(), kBox, kLinked, false, false},  // linked box of a record already shown
        {c.Get(), kBox, 0, true, true},          // a branch box of a new record
        {c.Get(), ywx::kLinkAssistant, 0, false, true},
        {c.Get(), kBox, 0, true, false},         // the branch again
        {d.Get(), ywx::kLinkCoBox, 0, false, false},
        {nullptr, kBox, kLinked, false, true},   // vacant boxes are never a repeat
        {nullptr, kBox, kLinked, false, true},
    };
    // expected holds plain pointers, so the boxes must live until the comparison at the end, which
    // checks the order as well as the choice.
    std::vector<ywx::XPtr<CRowBox>> boxes;
    ywx::SExportRows rows;
    std::vector<ywx::XChPosition*> expected;
    for (const SCase& c : cases) {
        boxes.emplace_back(new CRowBox(c.record, c.kind, c.state, c.branch));
        ywx::AddExportPosition(boxes.back().Get(), rows);
        if (c.row) {
            expected.push_back(boxes.back().Get());
        }
    }
    std::vector<ywx::XChPosition*> got(rows.positions.begin(), rows.positions.end());
    EXPECT_EQ(got, expected);
}

// ---- Exports from the panel ----

class SubChartExportTest : public SubChartsTest {
protected:
    void SetUp() override
    {
        SubChartsTest::SetUp();
        m_panel->show();
        m_panel->PassShownState(true);
        ShowInView(nullptr);
        m_oldSeparator = ywx::GetRegSettings().listSeparator;
    }
    void TearDown() override
    {
        // The separator is a setting of the whole process and would leak into later tests if it
        // stayed changed.
        ywx::GetRegSettings().listSeparator = m_oldSeparator;
        SubChartsTest::TearDown();
    }
    void Check(const QString& name)
    {
        // Sets the check in the model without a click, so the row need not be visible. The name
        // must be in the tree, as ItemOfName gives -1 otherwise.
        ywx::CSubChartTreeModel* model = m_panel->GetTreeModel();
        model->SetChecked(ItemOfName(name), true);
    }
    static QStringList Lines(const QString& text)
    {
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // A text that ends with a line break splits into one empty part too many: a, break, b,
        // break gives three parts and two lines. Empty lines elsewhere are kept and counted.
        if (!lines.isEmpty() && lines.back().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }

    QString m_oldSeparator;
};

TEST_F(SubChartExportTest, ClipboardGetsEachRecordOnce)
{
    Check(QStringLiteral("Company"));
    Check(QStringLiteral("Sales"));
    m_panel->fields = QStringList{QStringLiteral("Name")};
    m_panel->exportType = CCopyTableInfo::kTypeClipboard;
    m_panel->RunCommand(CChartsViewCtrl::kCmdExportData);
    EXPECT_EQ(m_panel->fieldDialogs, 1);
    EXPECT_EQ(m_panel->dialogType, CCopyTableInfo::kTypeNotChosen);
    EXPECT_EQ(m_panel->dialogMode, CCopyTableInfo::kDialogNormal);
    EXPECT_EQ(m_panel->dialogScope, CSortInfoExt::kScopeFixed);
    ASSERT_EQ(m_panel->clipboard.size(), 1u);
    const QStringList lines = Lines(m_panel->clipboard[0]);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Name"))) << lines[0].toStdString();
    // Every box the two sub-charts show, once: the head of Sales, shown in both, included.
    QStringList walked;
    for (ywx::XChSubChart* subChart : {m_main.Get(), SubChartOf(3)}) {
        ywx::VisitIfMemberEx(
            subChart,
            [](ywx::XChPosition* position, void* context) {
                static_cast<QStringList*>(context)->append(NameOfBox(position));
            },
            &walked);
    }
    // Makes sure the case is really tested: without a box in both sub-charts there would be no
    // repeat to remove.
    EXPECT_EQ(walked.count(QStringLiteral("Cy Sales")), 2);
    walked.removeDuplicates();
    EXPECT_EQ(lines.size(), walked.size() + 1) << m_panel->clipboard[0].toStdString();
    for (const QString& name : walked) {
        // filter matches parts of a line, so this count works because no name is part of another.
        EXPECT_EQ(lines.filter(name).size(), 1) << name.toStdString();
    }
    EXPECT_TRUE(lines.filter(QStringLiteral("Hal Desk")).isEmpty());
    EXPECT_TRUE(m_panel->messages.empty());

    // Cancelling the dialog exports nothing.
    m_panel->fieldDialogOk = false;
    m_panel->RunCommand(CChartsViewCtrl::kCmdExportData);
    EXPECT_EQ(m_panel->clipboard.size(), 1u);
}

TEST_F(SubChartExportTest, TextFilesInBothEncodingsWithTheListSeparator)
{
    // A separator other than the comma shows that the csv files use this setting; the txt file
    // uses tabs regardless.
    ywx::GetRegSettings().listSeparator = QStringLiteral(";");
    Check(QStringLiteral("East"));
    m_panel->fields = QStringList{QStringLiteral("Name"), QStringLiteral("Title")};
    m_panel->exportType = CCopyTableInfo::kTypeFile;
    struct SCase {
        const char* file;
        int filterIndex;
        int encoding;
        QChar separator;
    };
    const SCase cases[] = {
        {"east.csv", 1, 0, QLatin1Char(';')},
        {"east-unicode.csv", 1, 1, QLatin1Char(';')},
        {"east.txt", 2, 0, QLatin1Char('\t')},
    };
    for (const SCase& c : cases) {
        const QString path = m_dir.filePath(QString::fromLatin1(c.file));
        // Filter indexes count from 0 with the workbook first, so 1 is csv and 2 is txt. Encoding
        // 0 is ANSI and 1 is Unicode, as in the encoding row.
        m_panel->saveAnswer = {path, c.filterIndex, c.encoding};
        m_panel->RunCommand(CChartsViewCtrl::kCmdExportData);
        // The spreadsheet entry comes first; the encoding row is offered for the texts only.
        EXPECT_EQ(m_panel->encodingMasks, (std::vector<int>{0, 3, 3})) << c.file;
        EXPECT_EQ(m_panel->saveRequests.back().defaultExtension, QStringLiteral("xlsx"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        const QByteArray bytes = file.readAll();
        QString text;
        if (c.encoding == 1) {
            // Unicode here is UTF-16 little-endian with the mark FF FE; mid(2) takes those two
            // bytes off before decoding.
            ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << c.file;
            auto decode = QStringDecoder(QStringDecoder::Utf16LE);
            text = decode(bytes.mid(2));
        } else {
            // ANSI files carry no mark. The texts looked for are plain ASCII, so reading them as
            // UTF-8 gives the same letters.
            EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << c.file;
            EXPECT_FALSE(bytes.startsWith("\xFF\xFE")) << c.file;
            text = QString::fromUtf8(bytes);
        }
        const QStringList lines = Lines(text);
        ASSERT_GE(lines.size(), 2) << c.file;
        EXPECT_TRUE(lines[0].contains(QStringLiteral("Name") + c.separator + "Title"))
            << c.file << " " << lines[0].toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("Ed Lead") + c.separator + "East Lead").size(), 1)
            << c.file;
        EXPECT_FALSE(text.contains(QLatin1Char('\t')) && c.separator != QLatin1Char('\t'));
    }
    EXPECT_TRUE(m_panel->messages.empty());

    // A file that cannot be made: a warning naming it.
    const QString bad = m_dir.filePath(QStringLiteral("missing/east.csv"));
    // The folder named missing was not made, so creating the file fails. The message list was
    // empty until now, so exactly one message must come from this run.
    m_panel->saveAnswer = {bad, 1, 0};
    m_panel->RunCommand(CChartsViewCtrl::kCmdExportData);
    ASSERT_EQ(m_panel->messages.size(), 1u);
    EXPECT_EQ(m_panel->messages[0].text, QStringLiteral("File creating error:\r\n") + bad);
    EXPECT_EQ(m_panel->messages[0].icon, QMessageBox::Warning);

    // Without a spreadsheet program only the texts are offered.
    ywx::GetSysInfo().excelVersion = 0;
    // The empty answer cancels the save, but AskSavePath notes the masks and the request before
    // that, so they can still be read. The version must be looked up for each export, as the panel
    // was made while it was 16.
    m_panel->saveAnswer = {};
    m_panel->RunCommand(CChartsViewCtrl::kCmdExportData);
    EXPECT_EQ(m_panel->encodingMasks, (std::vector<int>{3, 3}));
    EXPECT_EQ(m_panel->saveRequests.back().defaultExtension, QStringLiteral("txt"));
}

TEST_F(SubChartExportTest, WorkbookFileGoesToTheSpreadsheet)
{
    Check(QStringLiteral("Support"));
    m_panel->fields = QStringList{QStringLiteral("Name")};
    m_panel->exportType = CCopyTableInfo::kTypeFile;
    const QString path = m_dir.filePath(QStringLiteral("support.xlsx"));
    // Index 0 is the workbook entry. The fake records the call instead of writing the file, so the
    // test looks at what was handed over and not at the disk.
    m_panel->saveAnswer = {path, 0, 0};
    m_panel->RunCommand(CChartsViewCtrl::kCmdExportData);
    ASSERT_EQ(m_panel->sent.size(), 1u);
    EXPECT_EQ(m_panel->sent[0].path, path);
    EXPECT_TRUE(m_panel->sent[0].text.contains(QStringLiteral("Gus Help")));
    EXPECT_FALSE(m_panel->sent[0].cells.empty());
}

TEST_F(SubChartExportTest, SendToExcelKeepsTheFieldsTheDesignsShow)
{
    Check(QStringLiteral("Company"));
    // The view shows the main sub-chart: its level-1 box shows Name and Photo.
    m_panel->exportView.shownSubChart = m_main.Get();
    // A silent run goes on to the real RunFieldDialog, so the fields come from there and not from
    // m_panel->fields, which stays empty.
    m_panel->RunCommand(CChartsViewCtrl::kCmdSendToExcel);
    EXPECT_EQ(m_panel->dialogType, CCopyTableInfo::kTypeSpreadsheet);
    EXPECT_EQ(m_panel->dialogMode, CCopyTableInfo::kDialogSilent);
    ASSERT_EQ(m_panel->sent.size(), 1u);
    EXPECT_TRUE(m_panel->sent[0].path.isEmpty());
    // value(0) gives an empty string when there are no lines, so a missing header fails the checks
    // below instead of reading past the end.
    QStringList header = Lines(m_panel->sent[0].text).value(0).split(QLatin1Char('\t'));
    EXPECT_TRUE(header.contains(QStringLiteral("Name"))) << header.join(',').toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("Photo"))) << header.join(',').toStdString();
    EXPECT_FALSE(header.contains(QStringLiteral("Title")));
    EXPECT_FALSE(header.contains(QStringLiteral("Phone")));
    EXPECT_FALSE(m_panel->sent[0].cells.empty());

    // A box that keeps pictures out of exports drops the picture field.
    ywx::XChPosition* top = nullptr;
    ywx::VisitIfMemberEx(
        m_main.Get(),
        [](ywx::XChPosition* position, void* context) {
            auto& found = *static_cast<ywx::XChPosition**>(context);
            if (!found) {
                found = position;
            }
        },
        &top);
    ASSERT_NE(top, nullptr);
    // Marking the top box alone must make Photo leave the header while Name stays.
    top->SetStoredStateBits(ywx::kStatePictureHidden, true);
    m_panel->RunCommand(CChartsViewCtrl::kCmdSendToExcel);
    ASSERT_EQ(m_panel->sent.size(), 2u);
    header = Lines(m_panel->sent[1].text).value(0).split(QLatin1Char('\t'));
    EXPECT_TRUE(header.contains(QStringLiteral("Name")));
    EXPECT_FALSE(header.contains(QStringLiteral("Photo")));

    // Without a spreadsheet program nothing is sent.
    ywx::GetSysInfo().excelVersion = 0;
    // Called directly so that the return value can be checked: false, with sent still at its two
    // earlier entries.
    EXPECT_FALSE(m_panel->ExportCheckedSubCharts(true));
    EXPECT_EQ(m_panel->sent.size(), 2u);
}

}  // namespace
}  // namespace qvsubtest
