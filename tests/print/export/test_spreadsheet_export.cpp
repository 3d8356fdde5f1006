/*
 * Checks the export of table text to workbook files, and the small word-processor part beside it.
 * Text and cell records go in, a format plan decides which cells are text or dates, and the
 * written workbook is read back as XML so that cell types, styles and values can be compared. The
 * fixture replaces the opener and the message box with recorders, so a test can tell whether a
 * workbook was shown and what the user was told. Some tests call the export functions directly,
 * another drives the CExcelApp steps in their order: start, paste, save, finish.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "WidgetTestApp.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/CExcelApp.h"
#include "print/export/CXlsxSheetWriter.h"
#include "print/export/WordExport.h"
#include "print/export/XlsxReadBack.h"
#include "util/RegSettings.h"

namespace {

using nmExport::CSheetFormatPlan;

// One cell of a sheet part as written: its type attribute, style index and text or value.
struct SSheetCell {
    bool found = false;
    // Empty when the attribute is absent, which the format reads as a number; the tests therefore
    // accept both an empty type and "n".
    QString type;
    int style = 0;
    // Raw XML text, with entities such as &quot; still in place.
    QString content;
};

SSheetCell SheetCellAt(const QString& sheet, const QString& ref)
{
    SSheetCell cell;
    // The closing quote after the reference keeps A1 from matching A10. The attribute part is lazy
    // so that "/>" is tried before the slash is taken in; a greedy one would swallow the slash of
    // an empty cell and run on to the end of the next cell.
    const QRegularExpression pattern(QStringLiteral("<c r=\"%1\"([^>]*?)(/>|>(.*?)</c>)").arg(ref));
    const QRegularExpressionMatch match = pattern.match(sheet);
    if (!match.hasMatch()) {
        return cell;
    }
    cell.found = true;
    const QString attributes = match.captured(1);
    const QRegularExpressionMatch type =
        QRegularExpression(QStringLiteral("t=\"([^\"]*)\"")).match(attributes);
    cell.type = type.hasMatch() ? type.captured(1) : QString();
    const QRegularExpressionMatch style =
        QRegularExpression(QStringLiteral("s=\"(\\d+)\"")).match(attributes);
    cell.style = style.hasMatch() ? style.captured(1).toInt() : 0;
    // Inline strings keep their text in a t element and numbers in a v element, so one pattern
    // serves both. An empty cell has no third capture and gives an empty content.
    const QRegularExpressionMatch text =
        QRegularExpression(QStringLiteral("<(?:t|v)[^>]*>([^<]*)</(?:t|v)>"))
            .match(match.captured(3));
    cell.content = text.hasMatch() ? text.captured(1) : QString();
    return cell;
}

// The number format code of a cell style index: built-in 0 "General" and 49 "@", others from
// the style part's own list.
QString SheetFormatCode(const QString& styles, int style)
{
    // The search starts at cellXfs because the style part also holds xf entries for named styles
    // ahead of it, and counting those would shift each index.
    const qsizetype xfs = styles.indexOf(QStringLiteral("<cellXfs"));
    if (xfs < 0) {
        return QString();
    }
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("<xf [^>]*numFmtId=\"(\\d+)\"")).globalMatch(styles, xfs);
    int index = 0;
    // Stays -1 when the style index lies past the list, and the function then answers "builtin
    // -1", which shows up in the failure message.
    int id = -1;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (index++ == style) {
            id = m.captured(1).toInt();
            break;
        }
    }
    if (id == 0) {
        return QStringLiteral("General");
    }
    if (id == 49) {
        return QStringLiteral("@");
    }
    const QRegularExpressionMatch own =
        QRegularExpression(
            QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"([^\"]*)\"").arg(id))
            .match(styles);
    return own.hasMatch() ? own.captured(1) : QStringLiteral("builtin %1").arg(id);
}

TableCellInfo SheetInfo(int rowKind, int column, int type, const ywx::XVariant& value = {})
{
    return TableCellInfo{rowKind, column, type, value};
}

class SpreadsheetExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::EnsureWidgetTestApp();
        ASSERT_TRUE(m_dir.isValid());
        // The opener notes the path and answers as m_openerAnswers says at the time of the call,
        // so a test can switch to a failing opener halfway through.
        nmExport::SetSpreadsheetOpener([this](const QString& path) {
            m_opened.push_back(path);
            return m_openerAnswers;
        });
        nmExport::SetSpreadsheetMessageHandler(
            [this](QWidget*, const QString& text) { m_messages.push_back(text); });
        // The settings are shared by the whole process, so the old date format is kept here for
        // TearDown to put back.
        m_shortDate = ywx::GetRegSettings().shortDateFormat;
    }
    // Both handlers capture this fixture and must be gone before it is destroyed, or a later
    // export would call into a dead object.
    void TearDown() override
    {
        nmExport::SetSpreadsheetOpener({});
        nmExport::SetSpreadsheetMessageHandler({});
        ywx::GetRegSettings().shortDateFormat = m_shortDate;
        // Files inside m_dir go away with the temporary directory; the ones opened from elsewhere
        // have to be deleted one by one.
        for (const QString& path : m_opened) {
            if (!path.startsWith(m_dir.path())) {
                QFile::remove(path);  // the temporary workbooks of shown sheets
            }
        }
    }
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::vector<QString> m_opened;
    std::vector<QString> m_messages;
    bool m_openerAnswers = true;
    QString m_shortDate;
};

TEST(SpreadsheetFormatPlanTest, RecordsFormatColumnsTheFirstRowOrOneHeaderCell)
{
    // A single data-row record sets the format for its whole column, from row 0 to row 5000, when
    // no header record says otherwise.
    const std::vector<TableCellInfo> data = {
        SheetInfo(TableCellInfo::kDataRow, 2, TableCellInfo::kText)};
    const CSheetFormatPlan column(&data, false);
    EXPECT_EQ(column.ColumnFormat(2), CSheetFormatPlan::kFormatText);
    EXPECT_EQ(column.FormatOf(0, 2), CSheetFormatPlan::kFormatText);
    EXPECT_EQ(column.FormatOf(5000, 2), CSheetFormatPlan::kFormatText);
    EXPECT_EQ(column.FormatOf(1, 1), CSheetFormatPlan::kFormatNone);

    // Column -1 in a header record stands for the entire first row, so even column 7 is text there
    // and plain one row further down.
    const std::vector<TableCellInfo> row = {
        SheetInfo(TableCellInfo::kHeaderRow, -1, TableCellInfo::kText)};
    const CSheetFormatPlan firstRow(&row, false);
    EXPECT_EQ(firstRow.FormatOf(0, 7), CSheetFormatPlan::kFormatText);
    EXPECT_EQ(firstRow.FormatOf(1, 7), CSheetFormatPlan::kFormatNone);

    const std::vector<TableCellInfo> cell = {
        SheetInfo(TableCellInfo::kHeaderRow, 0, TableCellInfo::kText)};
    const CSheetFormatPlan oneCell(&cell, false);
    EXPECT_EQ(oneCell.FormatOf(0, 0), CSheetFormatPlan::kFormatText);
    EXPECT_EQ(oneCell.FormatOf(0, 1), CSheetFormatPlan::kFormatNone);
    EXPECT_EQ(oneCell.FormatOf(1, 0), CSheetFormatPlan::kFormatNone);

    // The header's records hold in the first row, the columns' below it; numbers format
    // nothing, and the panels' pasted sheets know no dates.
    const std::vector<TableCellInfo> layered = {
        SheetInfo(TableCellInfo::kHeaderRow, 0, TableCellInfo::kText),
        SheetInfo(TableCellInfo::kDataRow, 0, TableCellInfo::kDate),
        SheetInfo(TableCellInfo::kDataRow, 1, TableCellInfo::kNumber)};
    // Column 0 has both a header and a date record: row 0 answers with text, row 1 with the date.
    const CSheetFormatPlan later(&layered, false);
    EXPECT_EQ(later.FormatOf(0, 0), CSheetFormatPlan::kFormatText);
    EXPECT_EQ(later.FormatOf(1, 0), CSheetFormatPlan::kFormatDate);
    EXPECT_EQ(later.FormatOf(3, 1), CSheetFormatPlan::kFormatNone);
    EXPECT_TRUE(later.HasDates());
    // The second argument leaves dates out, so the same records now give column 0 no format below
    // the header.
    const CSheetFormatPlan textOnly(&layered, true);
    EXPECT_EQ(textOnly.FormatOf(0, 0), CSheetFormatPlan::kFormatText);
    EXPECT_EQ(textOnly.FormatOf(3, 0), CSheetFormatPlan::kFormatNone);
    EXPECT_FALSE(textOnly.HasDates());
}

TEST(SpreadsheetFormatPlanTest, DateLettersBecomeTheFilesOwnAndPlainNumbersAreRecognised)
{
    EXPECT_EQ(nmExport::SpreadsheetDateFormat(QStringLiteral("dd.MM.yyyy")),
              QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(nmExport::SpreadsheetDateFormat(QStringLiteral("M/D/YY")), QStringLiteral("m/d/yy"));

    // A text counts as a number only if nothing is lost by storing it as one. "007" would lose its
    // zeros and "1,250" its grouping, and sixteen digits are one more than a sheet keeps, while
    // fifteen still pass.
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-3.25", true, -3.25},
        {"007", false, 0},
        {"1,250", false, 0},
        {"1e5", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"3.", false, 0},
        {"-0", false, 0},
        {"1234567890123456", false, 0},
        {"123456789012345", true, 123456789012345.0},
        {" 5", false, 0},
    };
    for (const auto& c : cases) {
        double value = -1;
        const bool number = nmExport::ReadPlainNumber(QString::fromLatin1(c.text), value);
        EXPECT_EQ(number, c.number) << c.text;
        if (c.number) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST_F(SpreadsheetExportTest, ExportWritesHeaderAsTextAndTypedValuesAsNumbersAndDates)
{
    // This setting shapes the date cells: the pattern dd.MM.yyyy comes back from the style part as
    // dd.mm.yyyy.
    ywx::GetRegSettings().shortDateFormat = QStringLiteral("dd.MM.yyyy");
    const QString text = QStringLiteral(
        "Name\tSalary\tHired\tCode\r\n"
        "Ann\t1,250.00\t01.03.2020\t007\r\n"
        "\"Bo\"\t\t\t12\r\n");
    using T = TableCellInfo;
    // There are twelve records for three rows of four cells, in the order of the text. The second
    // data row has money and date records without a value, matching its empty cells. The amount is
    // in ten-thousandths, so 12500000 is 1250, and 43891 is the sheet's day number for 1 March
    // 2020.
    const std::vector<TableCellInfo> cells = {
        SheetInfo(T::kHeaderRow, 0, T::kText),
        SheetInfo(T::kHeaderRow, 1, T::kText),
        SheetInfo(T::kHeaderRow, 2, T::kText),
        SheetInfo(T::kHeaderRow, 3, T::kText),
        SheetInfo(T::kDataRow, 0, T::kText),
        SheetInfo(T::kDataRow, 1, T::kMoney, ywx::XVariant::InitAmount(12500000)),
        SheetInfo(T::kDataRow, 2, T::kDate, ywx::XVariant::InitTypedDouble(43891, ywx::kVarDate)),
        SheetInfo(T::kDataRow, 3, T::kText),
        SheetInfo(T::kDataRow, 0, T::kText),
        SheetInfo(T::kDataRow, 1, T::kMoney),
        SheetInfo(T::kDataRow, 2, T::kDate),
        SheetInfo(T::kDataRow, 3, T::kText)};
    const QString path = PathOf(QStringLiteral("table.xlsx"));
    ASSERT_TRUE(nmExport::ExportToExcel(nullptr, true, path, &cells, false, text));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(m_opened.empty());

    const qvxlsxtest::SWorkbookParts parts = qvxlsxtest::ReadWorkbookParts(path);
    ASSERT_TRUE(parts.ok);
    for (const char* ref : {"A1", "B1", "C1", "D1"}) {
        const SSheetCell header = SheetCellAt(parts.sheet, QString::fromLatin1(ref));
        ASSERT_TRUE(header.found) << ref;
        EXPECT_EQ(header.type, QStringLiteral("inlineStr")) << ref;
        EXPECT_EQ(SheetFormatCode(parts.styles, header.style), QStringLiteral("@")) << ref;
    }
    EXPECT_EQ(SheetCellAt(parts.sheet, QStringLiteral("A1")).content, QStringLiteral("Name"));

    // The number comes from the record: the text "1,250.00" would not pass as a plain number
    // because of its comma.
    const SSheetCell money = SheetCellAt(parts.sheet, QStringLiteral("B2"));
    EXPECT_TRUE(money.type.isEmpty() || money.type == QStringLiteral("n"));
    EXPECT_EQ(money.content, QStringLiteral("1250"));
    const SSheetCell date = SheetCellAt(parts.sheet, QStringLiteral("C2"));
    EXPECT_TRUE(date.type.isEmpty() || date.type == QStringLiteral("n"));
    EXPECT_EQ(date.content, QStringLiteral("43891"));
    EXPECT_EQ(SheetFormatCode(parts.styles, date.style), QStringLiteral("dd.mm.yyyy"));
    // A text column keeps its digits as they are: no number is made of them.
    const SSheetCell code = SheetCellAt(parts.sheet, QStringLiteral("D2"));
    EXPECT_EQ(code.type, QStringLiteral("inlineStr"));
    EXPECT_EQ(code.content, QStringLiteral("007"));
    EXPECT_EQ(SheetCellAt(parts.sheet, QStringLiteral("D3")).content, QStringLiteral("12"));
    // A leading double quote is the cell's own text.
    EXPECT_EQ(SheetCellAt(parts.sheet, QStringLiteral("A3")).content.replace("&quot;", "\""),
              QStringLiteral("\"Bo\""));
    // An empty value writes no cell at all, not even one that carries just a style.
    EXPECT_FALSE(SheetCellAt(parts.sheet, QStringLiteral("B3")).found);
    // Fitted widths, and the text and date columns keep their formats for new cells.
    EXPECT_TRUE(parts.sheet.contains(QStringLiteral("<col min=\"1\" max=\"1\" width=\"")));
    EXPECT_TRUE(parts.sheet.contains(QStringLiteral("<col min=\"3\" max=\"3\"")));
}

TEST_F(SpreadsheetExportTest, NamesChooseTheFormatAndFailuresShowTheWriterError)
{
    // The ending is compared exactly, so "XLS" in capitals or a blank after "xls" selects the
    // newer format. Version 11 gets the default format for the same name that gives the old one at
    // 12.
    const struct {
        const char* name;
        int version;
        int format;
    } names[] = {
        {"a.xls", 12, nmExport::kSaveFormatExcel8},   {"a.XLS", 12, nmExport::kSaveFormatOpenXml},
        {"a.xlsx", 12, nmExport::kSaveFormatOpenXml}, {"a.xls ", 16, nmExport::kSaveFormatOpenXml},
        {"a.xls", 11, nmExport::kSaveFormatDefault},  {"a.txt", 12, nmExport::kSaveFormatOpenXml},
    };
    for (const auto& n : names) {
        EXPECT_EQ(nmExport::SaveFormatForName(QString::fromLatin1(n.name), n.version), n.format)
            << n.name << " " << n.version;
    }
    EXPECT_EQ(nmExport::SpreadsheetVersion(), 12);

    const QString text = QStringLiteral("A\tB\r\n1\t2\r\n");
    const QString xls = PathOf(QStringLiteral("old.xls"));
    // The name selects the old binary format, which is not written here: the user gets the error,
    // no file appears and nothing is opened.
    EXPECT_FALSE(nmExport::ExportToExcel(nullptr, true, xls, nullptr, true, text));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("Excel Error:\nCode = 80004001\n")))
        << m_messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(xls));
    EXPECT_TRUE(m_opened.empty());

    // In capitals the same ending is written as a normal workbook, and the reader can open it
    // under that name.
    const QString upper = PathOf(QStringLiteral("new.XLS"));
    EXPECT_TRUE(nmExport::ExportToExcel(nullptr, false, upper, nullptr, false, text));
    EXPECT_TRUE(qvxlsxtest::ReadWorkbookParts(upper).ok);

    m_messages.clear();
    // The folder does not exist, so the failure comes from the writer library itself. Its small
    // code is padded to eight digits; the prefix checked below covers seven zeros and leaves the
    // last digit open.
    const QString unwritable = PathOf(QStringLiteral("missing/folder/t.xlsx"));
    EXPECT_FALSE(nmExport::ExportToExcel(nullptr, true, unwritable, nullptr, true, text));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("Excel Error:\nCode = 0000000")));
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("Source = libxlsxwriter")));
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("t.xlsx")));
    EXPECT_TRUE(m_opened.empty());
}

// A failed export must neither touch the file already at the target path nor leave another one
// behind. Hidden files are counted too at the end, so a leftover temporary file would be noticed.
TEST_F(SpreadsheetExportTest, ATablePastTheSheetsLimitsFailsAndLeavesTheOldFile)
{
    const QString path = PathOf(QStringLiteral("kept.xlsx"));
    {
        // The inner scope closes the file, so its contents are on disk before the first export
        // runs.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // A sheet holds 1,048,576 rows and 16,384 columns. That many line breaks or tabs followed by
    // an x put the x one row or one column past the limit.
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"rows", QString(1048576, QLatin1Char('\n')) + QStringLiteral("x")},
        {"columns", QString(16384, QLatin1Char('\t')) + QStringLiteral("x")},
    };
    for (const auto& c : cases) {
        m_messages.clear();
        EXPECT_FALSE(nmExport::ExportToExcel(nullptr, true, path, nullptr, false, c.text))
            << c.what;
        ASSERT_EQ(m_messages.size(), 1u) << c.what;
        EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("Excel Error:"))) << c.what;
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old contents")) << c.what;
    }
    // Nothing is left beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(SpreadsheetExportTest, ThePanelsSheetIsSavedOrShownFromATemporaryFile)
{
    // The panels hand their table over through the clipboard, so the paste calls below take their
    // text from here and not from an argument.
    QGuiApplication::clipboard()->setText(QStringLiteral("Level\tCount\r\n007\t12\r\n"));
    // Column 0 is marked as text, which is what keeps "007" as written. Column 1 has no record, so
    // its "12" is recognised as a plain number.
    const std::vector<TableCellInfo> cells = {
        SheetInfo(TableCellInfo::kDataRow, 0, TableCellInfo::kText)};
    {
        CExcelApp excel;
        ASSERT_TRUE(excel.Start());
        ASSERT_TRUE(excel.PasteIntoActiveSheet(&cells, true));
        // A refused format does not use up the sheet: the error can be read, and the next save
        // under an .xlsx name works.
        EXPECT_FALSE(excel.SaveActiveSheetAs(PathOf(QStringLiteral("sheet.xls"))));
        EXPECT_EQ(excel.GetLastError().code, nmExport::kErrorFormatNotWritable);
        const QString saved = PathOf(QStringLiteral("sheet.xlsx"));
        ASSERT_TRUE(excel.SaveActiveSheetAs(saved));
        // After a save, finishing opens the saved file itself and makes no temporary copy.
        ASSERT_TRUE(excel.Finish(true));
        ASSERT_EQ(m_opened, std::vector<QString>{saved});
        const qvxlsxtest::SWorkbookParts parts = qvxlsxtest::ReadWorkbookParts(saved);
        ASSERT_TRUE(parts.ok);
        EXPECT_EQ(SheetCellAt(parts.sheet, QStringLiteral("A2")).content, QStringLiteral("007"));
        const SSheetCell count = SheetCellAt(parts.sheet, QStringLiteral("B2"));
        EXPECT_TRUE(count.type.isEmpty() || count.type == QStringLiteral("n"));
        EXPECT_EQ(count.content, QStringLiteral("12"));
    }
    // Cleared so that the next block can expect exactly one opened path.
    m_opened.clear();
    {
        CExcelApp excel;
        ASSERT_TRUE(excel.Start());
        ASSERT_TRUE(excel.PasteIntoActiveSheet(nullptr, false));
        // Nothing was saved before this call, so the sheet is written to a temporary workbook of
        // its own, which TearDown deletes later.
        ASSERT_TRUE(excel.Finish(true));
        ASSERT_EQ(m_opened.size(), 1u);
        EXPECT_TRUE(m_opened[0].endsWith(QStringLiteral(".xlsx")));
        const qvxlsxtest::SWorkbookParts parts = qvxlsxtest::ReadWorkbookParts(m_opened[0]);
        ASSERT_TRUE(parts.ok);
        EXPECT_EQ(SheetCellAt(parts.sheet, QStringLiteral("A1")).content, QStringLiteral("Level"));
    }
    const size_t shown = m_opened.size();
    {
        CExcelApp excel;
        ASSERT_TRUE(excel.Start());
        ASSERT_TRUE(excel.PasteIntoActiveSheet(nullptr, false));
        // Finishing with false succeeds without opening anything, and it still ends the export, so
        // the second call is refused.
        EXPECT_TRUE(excel.Finish(false));
        EXPECT_FALSE(excel.Finish(true));  // one export per start
    }
    EXPECT_EQ(m_opened.size(), shown);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SpreadsheetExportTest, SendToExcelOpensTheWorkbookOrSaysItCannot)
{
    EXPECT_TRUE(nmExport::SendTableTextToSpreadsheet(nullptr, QStringLiteral("A\tB\r\n")));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_TRUE(qvxlsxtest::ReadWorkbookParts(m_opened[0]).ok);
    EXPECT_TRUE(m_messages.empty());

    // Empty text is turned down quietly: nothing is opened, and the last check of this test, which
    // finds a single message, shows that no message came from here.
    EXPECT_FALSE(nmExport::SendTableTextToSpreadsheet(nullptr, QString()));
    EXPECT_EQ(m_opened.size(), 1u);

    // The workbook is written first and then cannot be shown. The opener notes the path before it
    // answers, so TearDown still finds and removes this file.
    m_openerAnswers = false;
    EXPECT_FALSE(nmExport::SendTableTextToSpreadsheet(nullptr, QStringLiteral("A\r\n")));
    EXPECT_EQ(m_messages, std::vector<QString>{QStringLiteral("Can't open Excel application")});
}

TEST(WordExportTest, TheRegisteredVersionIsReadFromItsLastNumberAndNoneIsRegistered)
{
    // The version is the number after the last dot, or the whole value when there is no dot. A
    // missing or non-numeric ending gives 0, the same answer as for no registration.
    const struct {
        const char* value;
        int version;
    } cases[] = {
        {"Word.Application.11", 11},
        {"Word.Application.8", 8},
        {"12", 12},
        {"", 0},
        {"Word.Application", 0},
        {"Word.Application.", 0},
        {"Word.Application.x", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nmExport::ParseWordCurVer(QString::fromLatin1(c.value)), c.version) << c.value;
    }
    // With no word processor registered the version is 0, and both paste calls below give up, with
    // a path or without, before any document is created.
    EXPECT_EQ(nmExport::GetWordVersion(), 0);
    const QString path = QStringLiteral("/tmp/never-written.docx");
    EXPECT_FALSE(nmExport::PasteIntoWordDocument(&path, true));
    EXPECT_FALSE(nmExport::PasteIntoWordDocument(nullptr, false));
    EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace
