/*
 * Checks the conversion of a grid range into an HTML document, with an optional clipboard header
 * in front and, on request, the same cells as plain text. A small grid supplies the texts, and
 * CHtmlTestHolder answers the writer's questions about styles, text format and row colours.
 * BuildHtml limits the range to the grid, writes the header row and then the data rows, and gives
 * the styles back to the holder. HtmlOffsets and HtmlCells take the finished bytes apart, so the
 * tests compare exact output.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QItemSelectionModel>
#include <QString>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "../../ui/grid/GridTestApp.h"
#include "panels/info/CGridHtmlWriter.h"
#include "ui/grid/CQVGridWnd.h"

namespace qvtest {
namespace {

using Report::CGridHtmlWriter;
using ywx::CTextStyle;

// Per-cell answers as a test sets them; remembers what the writer handed back.
class CHtmlTestHolder final : public Report::IGridTextStyleHolder {
public:
    // Null means that the cell has no style and gets no class. The pointers belong to the test,
    // and the writer tells styles apart by address, not by content.
    const CTextStyle* GetCellTextStyle(int row, int column) override
    {
        const auto found = styles.find({row, column});
        return found != styles.end() ? found->second : nullptr;
    }
    // The answer also needs force, so the listed cell carries the text format in the clipboard
    // case of the format test and not in the other.
    bool IsTextColumn(int row, int column, bool force) override
    {
        return force && textCells.count({row, column}) != 0;
    }
    bool GetRowBackground(int row, int /*column*/, ywx::COLORREF& colour) override
    {
        const auto found = backgrounds.find(row);
        if (found == backgrounds.end()) {
            return false;
        }
        colour = found->second;
        return true;
    }
    void ReleaseTextStyle(const CTextStyle* style) override { released.push_back(style); }

    std::map<std::pair<int, int>, const CTextStyle*> styles;
    std::set<std::pair<int, int>> textCells;
    std::map<int, ywx::COLORREF> backgrounds;
    std::vector<const CTextStyle*> released;
};

// The four offsets of a document's header.
struct SHtmlOffsets {
    int startHtml = -1;
    int endHtml = -1;
    int startFragment = -1;
    int endFragment = -1;
};

// Reads the number after the first "key:" in the document, or gives -1 if the key is absent. The
// line has to end in a carriage return and line feed; the text between is read as decimal, so 0512
// gives 512.
int HtmlOffsetOf(const QByteArray& document, const char* key)
{
    const QByteArray tag = QByteArray(key) + ':';
    const qsizetype at = document.indexOf(tag);
    if (at < 0) {
        return -1;
    }
    const qsizetype end = document.indexOf("\r\n", at);
    return document.mid(at + tag.size(), end - at - tag.size()).toInt();
}

SHtmlOffsets HtmlOffsets(const QByteArray& document)
{
    return {HtmlOffsetOf(document, "StartHTML"), HtmlOffsetOf(document, "EndHTML"),
            HtmlOffsetOf(document, "StartFragment"), HtmlOffsetOf(document, "EndFragment")};
}

// The cells of the table without its rows' mark-up, one entry per <TD ...>...</TD>.
std::vector<QByteArray> HtmlCells(const QByteArray& document)
{
    std::vector<QByteArray> cells;
    qsizetype at = 0;
    // Each entry starts at the indented opening tag and stops before the closing one, so
    // attributes and content are kept. This relies on every cell being closed; the search then
    // goes on from that point.
    while ((at = document.indexOf("   <TD", at)) >= 0) {
        const qsizetype end = document.indexOf("</TD>\r\n", at);
        cells.push_back(document.mid(at, end - at));
        at = end;
    }
    return cells;
}

class GridHtmlWriterTest : public ::testing::Test {
protected:
    GridHtmlWriterTest()
    {
        // Row 1 holds the headers; rows 2 and 3 the data; column 0 and row 0 are not written.
        m_grid.SetRowCount(4);
        m_grid.SetColumnCount(4);
        const char* const headers[] = {"", "H1", "H2", "H3"};
        for (int column = 1; column < 4; ++column) {
            m_grid.SetColumnHeaderText(column, QString::fromLatin1(headers[column]));
            for (int row = 2; row < 4; ++row) {
                // The grid's cell texts are addressed by column first and row second, the opposite
                // of the holder's {row, column} keys and of the text itself, so r2c1 sits at (1,
                // 2).
                m_grid.SetCellText(column, row, QStringLiteral("r%1c%2").arg(row).arg(column));
            }
        }
    }

    // Stays ahead of m_grid: members are built in order of declaration, and Qt needs its
    // application before a widget.
    SGridAppReady m_appReady;
    ywx::CQVGridWnd m_grid;
    CHtmlTestHolder m_holder;
};

TEST_F(GridHtmlWriterTest, OffsetsFrameTheTableExactly)
{
    // One character keeps the offsets below 10000; 12000 characters push the end offsets past it.
    // They then take five digits, which lengthens the header and so shifts every offset, the case
    // where a fixed header length would give wrong numbers.
    for (const int cellLength : {1, 12000}) {
        m_grid.SetCellText(1, 2, QString(cellLength, u'x'));
        CGridHtmlWriter writer(&m_grid, &m_holder);
        QByteArray document;
        writer.BuildHtml(document, true, false);
        const SHtmlOffsets offsets = HtmlOffsets(document);
        EXPECT_TRUE(document.startsWith("Version:0.9\r\nStartHTML:0"));
        // StartHTML is the header's own length, however many digits the offsets took.
        EXPECT_EQ(offsets.startHtml, document.indexOf("<HTML>")) << cellLength;
        EXPECT_EQ(offsets.endHtml, document.size()) << cellLength;
        EXPECT_TRUE(document.mid(offsets.startFragment).startsWith("<TABLE")) << cellLength;
        EXPECT_TRUE(document.left(offsets.endFragment).endsWith("</TABLE>\r\n")) << cellLength;
        EXPECT_TRUE(document.endsWith("</BODY>\r\n</HTML>"));
        // At least four digits, zero-padded; five once the document needs them.
        const qsizetype digits = cellLength > 1 ? 5 : 4;
        for (const auto& [key, value] : {std::pair<const char*, int>{"EndHTML", offsets.endHtml},
                                         {"EndFragment", offsets.endFragment}}) {
            const QByteArray printed = QByteArray::number(value).rightJustified(4, '0');
            EXPECT_EQ(printed.size(), digits) << key << cellLength;
            EXPECT_NE(document.indexOf("\r\n" + QByteArray(key) + ':' + printed + "\r\n"), -1)
                << key << cellLength;
        }
    }
    CGridHtmlWriter plain(&m_grid, &m_holder);
    QByteArray document;
    plain.BuildHtml(document, false, false);
    EXPECT_TRUE(document.startsWith("<HTML>\r\n<HEAD>\r\n"));
}

// Class numbers follow the order in which the writer first meets a style object, row by row:
// shared at (2, 1) is qv01, equal at (2, 2) is qv02, alsoEqual at (3, 2) is qv03. Two styles with
// the same content still get a class each, while shared serves two cells with one.
TEST_F(GridHtmlWriterTest, OneClassPerStyleObjectWithItsRule)
{
    CTextStyle shared(CTextStyle::kMaskFaceName | CTextStyle::kMaskHeight |
                      CTextStyle::kMaskWeight | CTextStyle::kMaskItalic |
                      CTextStyle::kMaskUnderline | CTextStyle::kMaskAlign | CTextStyle::kMaskColor |
                      CTextStyle::kMaskWordWrap);
    shared.SetFaceName(QStringLiteral("A&B"));
    shared.logFont.lfHeight = -12;
    shared.logFont.lfWeight = 700;
    shared.logFont.lfItalic = 1;
    // The mask bit is set, so a flag of 0 is written out as text-decoration:none instead of being
    // left out.
    shared.logFont.lfUnderline = 0;
    shared.align = 10;
    // The lowest byte is red, so 0x000000FF is written as #FF0000.
    shared.color = 0x000000FF;
    shared.wordWrap = 1;
    CTextStyle equal(0);
    CTextStyle alsoEqual(0);
    m_holder.styles[{2, 1}] = &shared;
    m_holder.styles[{3, 1}] = &shared;
    m_holder.styles[{2, 2}] = &equal;
    m_holder.styles[{3, 2}] = &alsoEqual;
    CGridHtmlWriter writer(&m_grid, &m_holder);
    writer.Range().topRow = 2;
    QByteArray document;
    writer.BuildHtml(document, false, false);

    EXPECT_NE(document.indexOf(".qv01\r\n{\r\n font-family:A&amp;B;\r\n font-size:12pt;\r\n"
                               " font-weight:700;\r\n font-style:italic;\r\n"
                               " text-decoration:none;\r\n text-align:right;\r\n"
                               " vertical-align:bottom;\r\n color:#FF0000;\r\n"
                               " white-space:normal;\r\n}\r\n.qv02\r\n{\r\n}\r\n.qv03\r\n{\r\n}"
                               "\r\n-->"),
              -1);
    // Three columns per row with the header first, so the cell at (row, column) has index 3 * (row
    // - 1) + column - 1: r3c2 is 3 * 2 + 1 = 7.
    const std::vector<QByteArray> cells = HtmlCells(document);
    ASSERT_EQ(cells.size(), 9u);  // the header row, then rows 2 and 3
    EXPECT_EQ(cells[0], "   <TD>H1");
    EXPECT_EQ(cells[3], "   <TD class=qv01 >r2c1");
    EXPECT_EQ(cells[4], "   <TD class=qv02 >r2c2");
    EXPECT_EQ(cells[5], "   <TD>r2c3");
    EXPECT_EQ(cells[6], "   <TD class=qv01 >r3c1");
    EXPECT_EQ(cells[7], "   <TD class=qv03 >r3c2");
    // Every style is handed back once, after the table.
    EXPECT_EQ(m_holder.released.size(), 3u);
}

TEST_F(GridHtmlWriterTest, CellsCarryTextFormatBackgroundAndEscapedText)
{
    CTextStyle struck(CTextStyle::kMaskStrikeOut);
    struck.logFont.lfStrikeOut = 1;
    CTextStyle notStruck(0);
    notStruck.logFont.lfStrikeOut = 1;  // without its mask bit the flag does not count
    m_holder.styles[{2, 2}] = &struck;
    m_holder.styles[{2, 3}] = &notStruck;
    m_holder.textCells = {{2, 1}};
    // Below the unused top byte come blue, green and red, so 0x00CC8844 is written as #4488CC, red
    // first.
    m_holder.backgrounds[2] = 0x00CC8844;
    m_grid.SetCellText(1, 2, QStringLiteral("<b>&\"x\"</b>"));
    CGridHtmlWriter writer(&m_grid, &m_holder);
    writer.Range().topRow = 2;
    writer.Range().bottomRow = 2;
    struct {
        bool clipboard;
        const char* firstCell;
    } const cases[] = {
        {true,
         "   <TD style =\" mso-number-format:'\\@';\r\n\" BGCOLOR=#4488CC >"
         "&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;"},
        {false, "   <TD BGCOLOR=#4488CC >&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;"},
    };
    for (const auto& c : cases) {
        QByteArray document;
        writer.BuildHtml(document, c.clipboard, false);
        const std::vector<QByteArray> cells = HtmlCells(document);
        ASSERT_EQ(cells.size(), 6u);
        EXPECT_EQ(cells[3], c.firstCell);
        EXPECT_EQ(cells[4], "   <TD class=qv01  BGCOLOR=#4488CC ><S>r2c2</S>");
        EXPECT_EQ(cells[5], "   <TD class=qv02  BGCOLOR=#4488CC >r2c3");
    }
}

// Rows are joined by a line break, with none after the last data row. A later build without plain
// text empties what the earlier one left.
TEST_F(GridHtmlWriterTest, PlainTextHasTabsBetweenColumnsAndLinesBetweenRows)
{
    CGridHtmlWriter writer(&m_grid, &m_holder);
    writer.Range().topRow = 2;
    writer.Range().bottomRow = 2;
    QByteArray document;
    writer.BuildHtml(document, true, true);
    EXPECT_EQ(writer.GetPlainText(), QStringLiteral("H1\tH2\tH3\r\nr2c1\tr2c2\tr2c3"));
    writer.BuildHtml(document, true, false);
    EXPECT_TRUE(writer.GetPlainText().isEmpty());
}

TEST_F(GridHtmlWriterTest, SelectionAndClampingChooseTheRange)
{
    CGridHtmlWriter writer(&m_grid, &m_holder);
    // No selection: false, the range as it was.
    m_grid.selectionModel()->clearSelection();
    EXPECT_FALSE(writer.TakeSelection());
    EXPECT_EQ(writer.Range().topRow, 1);
    EXPECT_EQ(writer.Range().bottomRow, 3);
    CGridHtmlWriter noHolder(&m_grid, nullptr);
    EXPECT_FALSE(noHolder.TakeSelection());

    // Select adds to what is already selected, so the old selection is cleared first. Qt's index()
    // takes the row before the column.
    const auto select = [&](int top, int left, int bottom, int right) {
        m_grid.selectionModel()->clearSelection();
        m_grid.selectionModel()->select(
            QItemSelection(m_grid.model()->index(top, left), m_grid.model()->index(bottom, right)),
            QItemSelectionModel::Select);
    };
    // Selecting (0, 0) to (2, 1) shrinks to column 1 of rows 1 and 2; row 1 is the header, so two
    // cells are written. TakeSelection replaces the whole range, so one writer serves all cases.
    struct {
        const char* what;
        int top, left, bottom, right;
        std::vector<int> expected;  // top, left, bottom, right after BuildHtml
        size_t cells;
    } const cases[] = {
        {"rectangle", 2, 2, 3, 3, {2, 2, 3, 3}, 6},  // header row first: 3 rows of 2
        {"one cell is the whole grid", 3, 3, 3, 3, {1, 1, 3, 3}, 9},
        {"row 0 and column 0 are clamped", 0, 0, 2, 1, {1, 1, 2, 1}, 2},
    };
    for (const auto& c : cases) {
        select(c.top, c.left, c.bottom, c.right);
        ASSERT_TRUE(writer.TakeSelection()) << c.what;
        QByteArray document;
        writer.BuildHtml(document, false, false);
        const CGridHtmlWriter::SCellRange& range = writer.Range();
        EXPECT_EQ(
            (std::vector<int>{range.topRow, range.leftColumn, range.bottomRow, range.rightColumn}),
            c.expected)
            << c.what;
        EXPECT_EQ(HtmlCells(document).size(), c.cells) << c.what;
    }

    // A range past the grid is clamped into it; an empty one writes the header row alone.
    writer.Range() = {7, 2, 99, 99};
    QByteArray document;
    writer.BuildHtml(document, false, true);
    EXPECT_EQ(writer.Range().bottomRow, 3);
    EXPECT_EQ(writer.Range().rightColumn, 3);
    // The top row 3 lies below the bottom row 2, so no data row qualifies. The three header cells
    // remain, and their plain text keeps its line break although nothing follows it.
    writer.Range() = {3, 1, 2, 3};
    writer.BuildHtml(document, false, true);
    EXPECT_EQ(HtmlCells(document).size(), 3u);
    EXPECT_EQ(writer.GetPlainText(), QStringLiteral("H1\tH2\tH3\r\n"));
}

}  // namespace
}  // namespace qvtest
