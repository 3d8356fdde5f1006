#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "boxes/CL6Root.h"
#include "storage/FileResult.h"
#include "storage/xml/CLbl.h"
#include "storage/xml/ContentSupport.h"
#include "styles/CBoxStyle.h"
#include "styles/ILSCell.h"
#include "styles/LayoutCellKeys.h"

namespace {

using namespace qvtest;
using namespace QVML;

// Field definitions a to f, uids 1 to 6.
const std::string kFields =
    "<fieldDefs><fieldDef id='a' uid='1'>A</fieldDef><fieldDef id='b' uid='2'>B</fieldDef>"
    "<fieldDef id='c' uid='3'>C</fieldDef><fieldDef id='d' uid='4'>D</fieldDef>"
    "<fieldDef id='e' uid='5'>E</fieldDef><fieldDef id='f' uid='6'>F</fieldDef></fieldDefs>";

class LayoutsXmlTest : public CContentTest {
protected:
    CL6Root* ReadLayout(const std::string& layouts, const char* id = "L")
    {
        Parse(kFields + "<layouts defaultInfoRef='none'>" + layouts + "</layouts>");
        EXPECT_EQ(Run(&ReadFieldDefs), ywx::kFileOk);
        EXPECT_EQ(Run(&ReadLayouts), ywx::kFileOk);
        auto* info =
            LookupInfo<QV4::CLbl>(m_context->Table(kTableLayouts), QString::fromLatin1(id), false);
        if (!info) {
            return nullptr;
        }
        EXPECT_EQ(info->mask, ywx::CL6PosStyle::kMaskBoxLayout);
        return dynamic_cast<CL6Root*>(info->boxLayout.Get());
    }

    // The field uids in the cell, top to bottom, with the items' border sides that carry a frame.
    static std::vector<std::string> Cell(CL6Root& layout, int32_t row, int32_t column)
    {
        std::vector<std::string> out;
        XPtr<ywxl6::ILSCell> cell;
        if (!layout.GetCell(row, column, &cell) || !cell) {
            return out;
        }
        for (int32_t i = 0;; ++i) {
            XPtr<ywxl6::ILSItem> item;
            if (!cell->GetItem(i, &item) || !item) {
                break;
            }
            XPtr<XChFieldDef> field;
            item->GetFieldDef(&field);
            if (!field) {
                break;
            }
            std::string text = std::to_string(field->GetId());
            for (int32_t side = 1; side <= 4; ++side) {
                CBoxStyle border(CBoxStyle::kAllFieldsMask);
                item->GetBorder(side, border);
                if (border.frameStyle == 2) {
                    text += "|" + std::to_string(side);
                }
            }
            out.push_back(text);
        }
        return out;
    }
};

using Cells = std::vector<std::string>;

TEST_F(LayoutsXmlTest, TheDefaultWithoutElementIsEmpty)
{
    ReadLayout("");
    auto* fallback = LookupInfo<QV4::CLbl>(m_context->Table(kTableLayouts), QString(), true);
    ASSERT_NE(fallback, nullptr);
    auto* layout = dynamic_cast<CL6Root*>(fallback->boxLayout.Get());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->BodyRows(), 0);
    EXPECT_EQ(layout->HeaderRows(), 0);
}

TEST_F(LayoutsXmlTest, MarginsDefaultToAThirtySixth)
{
    CL6Root* layout = ReadLayout("<boxLayout id='L' leftMargin='0.5'/>");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->Margins().left, 0.5);
    EXPECT_DOUBLE_EQ(layout->Margins().top, 1.0 / 36);
    EXPECT_DOUBLE_EQ(layout->Margins().right, 1.0 / 36);
    EXPECT_DOUBLE_EQ(layout->Margins().bottom, 1.0 / 36);
}

TEST_F(LayoutsXmlTest, RowsOfUnequalLengthGiveEveryCellItsColumn)
{
    CL6Root* layout = ReadLayout(
        "<boxLayout id='L'><boxLabels>"
        "<labelRow><labelCell fieldDefRef='a' vertLine='boxSize'/><labelCell fieldDefRef='b'/>"
        "<labelCell fieldDefRef='nothing'/></labelRow>"
        "<labelRow><labelCell fieldDefRef='c'/><labelCell/><labelCell fieldDefRef='d'/>"
        "</labelRow>"
        "<labelRow><labelCell fieldDefRef='e'/><labelCell fieldDefRef='f'/></labelRow>"
        "</boxLabels></boxLayout>");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->BodyRows(), 3);
    EXPECT_EQ(layout->BodyColumns(), 3);
    EXPECT_EQ(Cell(*layout, 0, 0), Cells{"1"});
    EXPECT_EQ(Cell(*layout, 0, 1), Cells{"2"});
    // A reference to nothing leaves its cell empty but still takes a column.
    EXPECT_EQ(Cell(*layout, 0, 2), Cells{});
    EXPECT_EQ(Cell(*layout, 1, 2), Cells{"4"});
    EXPECT_EQ(Cell(*layout, 2, 1), Cells{"6"});
}

TEST_F(LayoutsXmlTest, UniformGridsShareColumnsBetweenBoundaries)
{
    CL6Root* layout = ReadLayout(
        "<boxLayout id='L'><boxLabels>"
        "<labelRow><labelCell fieldDefRef='a'/><labelCell fieldDefRef='b' vertLine='boxSize' "
        "horizLine='insideBox'/><labelCell fieldDefRef='c'/></labelRow>"
        "<labelRow><labelCell fieldDefRef='d'/><labelCell fieldDefRef='e' vertLine='boxSize'/>"
        "<labelCell fieldDefRef='f'/></labelRow>"
        "</boxLabels></boxLayout>");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->BodyColumns(), 2);
    // Cells 0 and 1 are the two lines of column 0, one below the other: each row of the file
    // takes two rows. One vertical ruling between the columns, and one horizontal ruling
    // below the first row of the file.
    EXPECT_EQ(layout->BodyRows(), 4);
    EXPECT_EQ(Cell(*layout, 0, 0), (Cells{"1|3"}));
    EXPECT_EQ(Cell(*layout, 1, 0), (Cells{"2|3|4"}));
    EXPECT_EQ(Cell(*layout, 0, 1), (Cells{"3|1"}));
    EXPECT_EQ(Cell(*layout, 1, 1), Cells{});
    EXPECT_EQ(Cell(*layout, 2, 0), (Cells{"4|2|3"}));
    EXPECT_EQ(Cell(*layout, 3, 0), (Cells{"5|3"}));
    EXPECT_EQ(Cell(*layout, 2, 1), (Cells{"6|1|2"}));
}

// Label cells of one row without vertical lines are lines of one column, not neighbours: a
// name and a title stand one below the other.
TEST_F(LayoutsXmlTest, CellsOfARowWithoutLinesStandOneBelowTheOther)
{
    CL6Root* layout = ReadLayout(
        "<boxLayout id='L'><boxLabels><labelRow><labelCell fieldDefRef='a'/>"
        "<labelCell fieldDefRef='b'/><labelCell fieldDefRef='c'/></labelRow>"
        "</boxLabels></boxLayout>");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->BodyColumns(), 1);
    EXPECT_EQ(layout->BodyRows(), 3);
    EXPECT_EQ(Cell(*layout, 0, 0), Cells{"1"});
    EXPECT_EQ(Cell(*layout, 1, 0), Cells{"2"});
    EXPECT_EQ(Cell(*layout, 2, 0), Cells{"3"});
}

TEST_F(LayoutsXmlTest, HeaderRowsFillBothBandsOfARowFirst)
{
    CL6Root* layout = ReadLayout(
        "<boxLayout id='L'><headerLabels>"
        "<labelRow><labelCell fieldDefRef='a'/></labelRow>"
        "<labelRow><labelCell fieldDefRef='b'/></labelRow>"
        "<labelRow><labelCell fieldDefRef='c'/></labelRow></headerLabels>"
        "<footerLabels><labelRow><labelCell fieldDefRef='d'/><labelCell fieldDefRef='e'/>"
        "</labelRow></footerLabels></boxLayout>");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->HeaderRows(), 2);
    EXPECT_EQ(Cell(*layout, 0, ywxl6::kBandHeaderFirst), Cells{"1"});
    EXPECT_EQ(Cell(*layout, 0, ywxl6::kBandHeaderSecond), Cells{"2"});
    EXPECT_EQ(Cell(*layout, 1, ywxl6::kBandHeaderFirst), Cells{"3"});
    EXPECT_EQ(layout->FooterRows(), 1);
    EXPECT_EQ(Cell(*layout, 0, ywxl6::kBandFooterFirst), (Cells{"4", "5"}));
}

// A box layout of many one-cell rows and one long row would make a grid of rows times cells,
// millions for a file of a few hundred kilobytes. Rows of every area and columns stay within
// what a box can show, and the read says what it left out.
TEST_F(LayoutsXmlTest, AGridTheFileMakesHugeStaysWithinWhatABoxCanShow)
{
    constexpr int kLines = 600;
    constexpr int32_t kMaxLines = CL6Root::kMaxCount;
    std::string oneCellRows;
    for (int i = 0; i + 1 < kLines; ++i) {
        oneCellRows += "<labelRow><labelCell fieldDefRef='b'/></labelRow>";
    }
    std::string longRow = "<labelRow><labelCell fieldDefRef='a'/>";
    for (int i = 1; i < kLines; ++i) {
        longRow += "<labelCell/>";
    }
    longRow += "</labelRow>";
    std::string bands;
    for (int i = 0; i < 2 * kLines; ++i) {
        bands += "<labelRow><labelCell fieldDefRef='c'/></labelRow>";
    }
    const std::string twoRows =
        "<labelRow><labelCell fieldDefRef='d'/></labelRow>"
        "<labelRow><labelCell fieldDefRef='b'/></labelRow>";
    const struct {
        const char* name;
        std::string labelRows;
        int32_t rows;
        int32_t columns;
        size_t messages;
    } cases[] = {
        // The long row comes after the rows a box can show: it is left out whole.
        {"long row last", oneCellRows + longRow, kMaxLines, 1, 1},
        // The long row first: its cells beyond the columns a box can show are left out (a few
        // rows below it are enough to show it; each row of the grid has as many cells).
        {"long row first", longRow + twoRows, 3, kMaxLines, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_context.reset();
        m_project = MakeProject();
        m_monitor.m_messages.clear();
        CL6Root* layout = ReadLayout(
            "<boxLayout id='L'><headerLabels>" + bands + "</headerLabels><boxLabels>" +
            c.labelRows + "</boxLabels><footerLabels>" + bands + "</footerLabels></boxLayout>");
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->BodyRows(), c.rows);
        EXPECT_EQ(layout->BodyColumns(), c.columns);
        EXPECT_EQ(layout->HeaderRows(), kMaxLines);
        EXPECT_EQ(layout->FooterRows(), kMaxLines);
        // A field shows once: the last row kept holds the field of the one-cell rows.
        EXPECT_EQ(Cell(*layout, c.rows - 1, 0), Cells{"2"});
        EXPECT_EQ(m_monitor.m_messages.size(), c.messages);
        for (const auto& [kind, text] : m_monitor.m_messages) {
            EXPECT_EQ(kind, QVML::kShownMessage);
            EXPECT_TRUE(text.contains(QStringLiteral("left out"))) << text.toStdString();
        }
    }
}

}  // namespace
