// Box content layouts converted between the older model (cells of item rows) and the grid
// model (cells of items with spans), directly and through the box layer's service.
#include <gtest/gtest.h>

#include <QString>
#include <utility>
#include <vector>

#include "app/BoxLayoutConversion.h"
#include "boxes/L6RootFixture.h"
#include "boxes/ls/CBoxLayout.h"
#include "boxes/ls/CItemField.h"
#include "boxes/ls/CItemLabel.h"
#include "boxes/ls/CItemsRow.h"
#include "boxes/ls/CRowsCell.h"
#include "core/XProjectHost.h"
#include "styles/CBoxStyle.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/CLSItemStyle.h"
#include "styles/CLineStyle.h"
#include "styles/EXProperty.h"
#include "styles/IBoxLayoutService.h"
#include "styles/ILSItemsRow.h"
#include "styles/LayoutCellKeys.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

// In the grid, these constants are passed as the column, and the row then counts within the band.
// The older model does it the other way round: row -2 is the header, row -1 the footer, and column
// 0 or 1 selects the first or second part.
constexpr int32_t kHeaderFirst = ywxl6::kBandHeaderFirst;
constexpr int32_t kHeaderSecond = ywxl6::kBandHeaderSecond;
constexpr int32_t kFooterFirst = ywxl6::kBandFooterFirst;
constexpr int32_t kFooterSecond = ywxl6::kBandFooterSecond;
// Marks a label in the lists given to AddRow. Field ids start at 0, so it cannot clash with one.
constexpr int32_t kStatic = -1;

// A host whose backing converts box layouts as the application's does.
class CConvertingHost final : public CBareHost {
public:
    // Counts each call, so a test can tell that the service came through the host. The qualified
    // name is needed because inside this class the unqualified one finds this method.
    bool ConvertBoxLayout(ywxls::ILSBoxLayout* older, ywxl6::ILSBoxLayout* grid,
                          bool toGrid) override
    {
        ++m_calls;
        ywx::ConvertBoxLayout(older, grid, toGrid);
        return true;
    }
    int m_calls = 0;
};

class BoxLayoutConversionTest : public L6RootTest {
protected:
    // A new editable older layout with the counts: a copy of the project's default.
    CBoxLayout* NewOlder(int16_t rows, int16_t columns)
    {
        XPtr<ywxls::ILSBoxLayout> defaults = m_project->GetDefaultLegacyBoxLayout();
        // Works on a clone, so that the project's default layout keeps its own counts.
        XPtr<ywxls::ILSBoxLayout> copy;
        EXPECT_TRUE(defaults && defaults->Clone(&copy));
        auto* layout = dynamic_cast<CBoxLayout*>(copy.Get());
        // An ASSERT macro would need a void function, so failure is recorded here and a null
        // pointer returned.
        EXPECT_NE(layout, nullptr);
        if (layout) {
            // Holds a reference for the rest of the test; the local one ends with this function,
            // and the raw pointer returned would be left dangling.
            m_older.emplace_back(layout);
            layout->SetPropertyById(kLSLayoutPropRowCount, &rows, 0);
            layout->SetPropertyById(kLSLayoutPropColumnCount, &columns, 0);
        }
        return layout;
    }

    // Appends a row of items to an older cell: ids of 0 and up are fields, kStatic a label
    // with the text.
    static CItemsRow* AddRow(CBoxLayout* older, int32_t row, int32_t column,
                             const std::vector<int32_t>& items, const QString& text = {})
    {
        XPtr<ywxls::ILSCell> cell;
        XPtr<ywxls::ILSRow> made;
        // Adds the new row at the end: position 0 in an empty cell, otherwise the current row
        // count. Calls for the same cell therefore stack their rows in call order.
        if (!older->GetCell(row, column, &cell) ||
            !cell->InsertRow(cell->IsEmpty() ? 0 : cell->GetRowCount(), ywxls::ILSRow::kRowItems,
                             &made)) {
            return nullptr;
        }
        auto* itemsRow = dynamic_cast<CItemsRow*>(made.Get());
        // An empty item list skips the loop and leaves a row without items, which is not the same
        // as a cell without rows.
        for (size_t i = 0; itemsRow && i < items.size(); ++i) {
            XPtr<ywxls::ILSItem> item;
            const bool label = items[i] == kStatic;
            if (!itemsRow->InsertItem(
                    static_cast<int32_t>(i),
                    label ? ywxls::ILSItem::kItemLabel : ywxls::ILSItem::kItemField, &item)) {
                return nullptr;
            }
            if (label) {
                // A label's text is passed as UTF-16 with its length in code units, while a
                // field's id is passed by address with length 0.
                dynamic_cast<CDataUnknown*>(item.Get())
                    ->SetPropertyById(kLSLabelPropText, text.utf16(),
                                      static_cast<int32_t>(text.size()));
            } else {
                dynamic_cast<CDataUnknown*>(item.Get())
                    ->SetPropertyById(kLSFieldPropFieldDef, &items[i], 0);
            }
        }
        return itemsRow;
    }

    // The line is the row of items inside the cell, and the index is the item within that line. A
    // missing cell or line gives null.
    static CLSItem* OlderItem(CBoxLayout* older, int32_t row, int32_t column, int32_t line,
                              int32_t index)
    {
        CRowsCell* cell = older->CellAt(row, column);
        CItemsRow* items = cell ? cell->ItemsRowAt(line) : nullptr;
        return items ? items->ItemAt(index) : nullptr;
    }

    // Names the three single-bit masks along with the value mask, so that a combined word such as
    // 0x4800 is applied in one step.
    static void SetOlderItemWord(CLSItem* item, uint32_t word)
    {
        XPropAuto<CPropT<CLSItemStyle, kPropLSItemStyle>> style(
            CLSItemStyle::kMaskWord4000 | CLSItemStyle::kMaskWord2000 |
            CLSItemStyle::kMaskWord1000 | CLSItemStyle::kMaskWordValue);
        style.itemWord = word;
        item->SetStyle(style);
    }

    // In these tests pen 0 stands for a visible line and pen 5 for none.
    static void SetLineUnder(CLSItem* item, uint32_t pen)
    {
        XPropAuto<CPropT<CLineStyle, kPropItemLineStyle1>> line(CLineStyle::kMaskStyle);
        line.style = pen;
        item->SetStyle(line);
    }

    // The mask asks for every field before the call, so the counts and margins can all be read
    // from the returned copy.
    static CL6BoxLayoutStyle GridStyle(CL6Root* grid)
    {
        CL6BoxLayoutStyle style(CL6BoxLayoutStyle::kAllFieldsMask);
        grid->GetStyle(static_cast<CStyle&>(style));
        return style;
    }

    // Returns null when the cell or the item is missing. The column may also be one of the band
    // constants.
    static XPtr<ywxl6::ILSItem> GridItem(CL6Root* grid, int32_t row, int32_t column, int32_t i)
    {
        XPtr<ywxl6::ILSItem> item;
        if (CL6Cell* cell = CellOf(grid, row, column)) {
            cell->GetItem(i, &item);
        }
        return item;
    }

    // A missing item gives an empty string, so a wrong layout fails as a text mismatch instead of
    // a null access.
    static QString GridText(CL6Root* grid, int32_t row, int32_t column, int32_t i)
    {
        XPtr<ywxl6::ILSItem> item = GridItem(grid, row, column, i);
        XVariant value;
        if (item) {
            item->GetDisplayText(value);
        }
        QString text;
        value.GetString(text);
        return text;
    }

    // Owns the layouts made by NewOlder until the fixture is destroyed.
    std::vector<XPtr<CBoxLayout>> m_older;
};

TEST_F(BoxLayoutConversionTest, OlderRowsBecomeAsManyGridRowsAsTheirFullestCellHasRowsOfItems)
{
    AddField(1);
    AddField(2);
    AddField(3);
    // Three older rows of one column: two rows of items, one, none.
    CBoxLayout* older = NewOlder(3, 1);
    AddRow(older, 0, 0, {1});
    AddRow(older, 0, 0, {2});
    AddRow(older, 1, 0, {3});
    CL6Root* grid = NewLayout();
    ywx::ConvertBoxLayout(older, grid, true);

    const CL6BoxLayoutStyle style = GridStyle(grid);
    // 2 + 1 + 1: an empty older row still takes one grid row.
    EXPECT_EQ(style.rowCount, 4);
    EXPECT_EQ(style.columnCount, 1);
    // Each older row starts where the rows before it end: the first fills grid rows 0 and 1, the
    // second row 2, and the empty third row 3.
    EXPECT_EQ(Shown(grid, 0, 0), std::vector<int32_t>{1});
    EXPECT_EQ(Shown(grid, 1, 0), std::vector<int32_t>{2});
    EXPECT_EQ(Shown(grid, 2, 0), std::vector<int32_t>{3});
    EXPECT_TRUE(Shown(grid, 3, 0).empty());
}

TEST_F(BoxLayoutConversionTest, HeaderCellsEndTogetherAndFooterCellsStartAtTheTop)
{
    CBoxLayout* older = NewOlder(1, 1);
    // The left part gets one line and the right part two, so the header needs two grid rows.
    // Aligned at the bottom, the left text moves down to row 1 and leaves row 0 empty, while the
    // right part fills both rows.
    AddRow(older, -2, 0, {kStatic}, QStringLiteral("left"));
    AddRow(older, -2, 1, {kStatic}, QStringLiteral("right 1"));
    AddRow(older, -2, 1, {kStatic}, QStringLiteral("right 2"));
    AddRow(older, -1, 0, {kStatic}, QStringLiteral("foot left"));
    AddRow(older, -1, 1, {kStatic}, QStringLiteral("foot right"));
    CL6Root* grid = NewLayout();
    ywx::ConvertBoxLayout(older, grid, true);

    const CL6BoxLayoutStyle style = GridStyle(grid);
    // The band is as high as its taller part, 2 for the header and 1 for the footer.
    EXPECT_EQ(style.headerRowCount, 2);
    EXPECT_EQ(style.footerRowCount, 1);
    EXPECT_TRUE(Shown(grid, 0, kHeaderFirst).empty());
    EXPECT_EQ(GridText(grid, 1, kHeaderFirst, 0), QStringLiteral("left"));
    EXPECT_EQ(GridText(grid, 0, kHeaderSecond, 0), QStringLiteral("right 1"));
    EXPECT_EQ(GridText(grid, 1, kHeaderSecond, 0), QStringLiteral("right 2"));
    EXPECT_EQ(GridText(grid, 0, kFooterFirst, 0), QStringLiteral("foot left"));
    EXPECT_EQ(GridText(grid, 0, kFooterSecond, 0), QStringLiteral("foot right"));
    // The older margins come along.
    CLSBoxLayoutStyle margins(CLSBoxLayoutStyle::kAllFieldsMask);
    older->GetLayoutStyle(margins);
    EXPECT_DOUBLE_EQ(style.leftMargin, margins.leftMargin);
    EXPECT_DOUBLE_EQ(style.bottomMargin, margins.bottomMargin);
}

TEST_F(BoxLayoutConversionTest, AFieldCellTakesTheEmptyCellsAfterItUnlessItShowsAPicture)
{
    AddField(1);                            // text
    AddField(2, 1, 0, /*picture base*/ 5);  // picture
    CBoxLayout* older = NewOlder(4, 2);
    // Column 0 holds a field, two empty cells and a label, so the field can grow from row 0 to row
    // 2, a row span of 3. Column 1 has three empty cells below its picture field, yet that field
    // must stay in its own cell.
    AddRow(older, 0, 0, {1});
    AddRow(older, 3, 0, {kStatic}, QStringLiteral("after"));
    AddRow(older, 0, 1, {2});
    CL6Root* grid = NewLayout();
    ywx::ConvertBoxLayout(older, grid, true);

    // Spans as (column span, row span): the text field covers its cell and the two empty ones.
    EXPECT_EQ(Spans(grid, 0, 0), std::make_pair(1, 3));
    EXPECT_EQ(Spans(grid, 0, 1), std::make_pair(1, 1));
}

TEST_F(BoxLayoutConversionTest, ItemsKeepTheirOptionsLabelsAndTheLinesBetweenThem)
{
    AddField(1);
    AddField(2);
    AddField(3);
    CBoxLayout* older = NewOlder(1, 1);
    AddRow(older, 0, 0, {1, 2, 3});
    AddRow(older, 0, 0, {kStatic}, QStringLiteral("Label"));
    // The first item shows its caption and has a line under it; the second's line is no line.
    SetOlderItemWord(OlderItem(older, 0, 0, 0, 0), 0x4000 | 0x0800);
    SetLineUnder(OlderItem(older, 0, 0, 0, 0), 0);
    SetLineUnder(OlderItem(older, 0, 0, 0, 1), 5);
    CL6Root* grid = NewLayout();
    ywx::ConvertBoxLayout(older, grid, true);

    ASSERT_EQ(Shown(grid, 0, 0), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(GridText(grid, 1, 0, 0), QStringLiteral("Label"));
    CL6ItemStyle first(CL6ItemStyle::kOptionFieldsMask);
    GridItem(grid, 0, 0, 0)->GetStyle(first);
    EXPECT_TRUE(first.GetShowLabel());
    CL6ItemStyle second(CL6ItemStyle::kOptionFieldsMask);
    GridItem(grid, 0, 0, 1)->GetStyle(second);
    EXPECT_FALSE(second.GetShowLabel());

    // Reads the frame style of one side, where 1 is above and 3 is below. It yields 0 unless the
    // item's mask says the style was set, so a border that was never given does not pass for a
    // real one.
    const auto border = [&](int32_t index, int32_t side) {
        CBoxStyle style(CBoxStyle::kMaskFrameStyle);
        GridItem(grid, 0, 0, index)->GetBorder(side, style);
        return (style.mask & CBoxStyle::kMaskFrameStyle) != 0 ? style.frameStyle : 0;
    };
    // A line under the first item: the first gets it below, the second above; nothing else.
    EXPECT_EQ(border(0, 3), 2);
    EXPECT_EQ(border(1, 1), 2);
    EXPECT_EQ(border(1, 3), 0);
    EXPECT_EQ(border(2, 1), 0);
}

TEST_F(BoxLayoutConversionTest, AGridConvertsIntoTheOlderCellsOfTheSameRowsAndColumns)
{
    AddField(1);
    AddField(2);
    CSetUpScope setUp(*m_project);
    // Filled at opposite corners, so a swap of rows and columns would still find items; the
    // different contents, a field and a text, show which cell each came from.
    CL6Root* grid = LayoutWith(1, 1, 2, 2);
    ASSERT_TRUE(Place(grid, 1, 0, 0));
    ASSERT_TRUE(Place(grid, CL6Item::kTextItemId, 1, 1));
    ASSERT_TRUE(Place(grid, 2, 0, kHeaderFirst));
    XPtr<ywxl6::ILSItem> label = GridItem(grid, 1, 1, 0);
    ASSERT_TRUE(label);
    // The name of a grid text item is what arrives as the text of the older label.
    label->AsDataObject()->SetName(XVariant::InitString(QStringLiteral("Boxed")));
    CL6ItemStyle option(CL6ItemStyle::kMaskOption2000);
    option.SetOption2000(true);
    label->SetStyle(option);

    // Begins with one row and one column, so the 2 by 2 found afterwards must have been taken from
    // the grid.
    CBoxLayout* older = NewOlder(1, 1);
    ywx::ConvertBoxLayout(older, grid, false);
    EXPECT_EQ(older->RowCount(), 2);
    EXPECT_EQ(older->ColumnCount(), 2);
    auto* field = dynamic_cast<CItemField*>(OlderItem(older, 0, 0, 0, 0));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetFieldDef(nullptr), 1);
    auto* text = dynamic_cast<CItemLabel*>(OlderItem(older, 1, 1, 0, 0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), QStringLiteral("Boxed"));
    CLSItemStyle settings(CLSItemStyle::kAllFieldsMask);
    text->GetItemStyle(settings);
    // A grid option in bit 12 or 13 is the older option of bit 12.
    EXPECT_EQ(settings.itemWord & 0x7000, 0x1000u);
    // The first header part of the grid is row -2, column 0 in the older layout.
    auto* header = dynamic_cast<CItemField*>(OlderItem(older, -2, 0, 0, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetFieldDef(nullptr), 2);
    // Empty grid cells leave their older cells empty.
    EXPECT_EQ(older->CellAt(0, 1)->Count(), 0);
}

TEST_F(BoxLayoutConversionTest, AnOlderCellWithOneEmptyRowTakesTheItemsThereOthersGetANewRow)
{
    AddField(1);
    AddField(2);
    CSetUpScope setUp(*m_project);
    CL6Root* grid = LayoutWith(0, 0, 1, 2);
    ASSERT_TRUE(Place(grid, 1, 0, 0));
    ASSERT_TRUE(Place(grid, 2, 0, 1));
    CBoxLayout* older = NewOlder(1, 2);
    // Gives the first cell a row with no items, ready to be filled, and the second a row that
    // already holds a label.
    AddRow(older, 0, 0, {});
    AddRow(older, 0, 1, {kStatic}, QStringLiteral("kept"));
    ywx::ConvertBoxLayout(older, grid, false);
    EXPECT_EQ(older->CellAt(0, 0)->Count(), 1);
    EXPECT_EQ(older->CellAt(0, 1)->Count(), 2);
    ASSERT_NE(OlderItem(older, 0, 1, 1, 0), nullptr);
    EXPECT_EQ(dynamic_cast<CItemField*>(OlderItem(older, 0, 1, 1, 0))->GetFieldDef(nullptr), 2);
}

TEST_F(BoxLayoutConversionTest, AnOlderLayoutPastTheGridsBoundsConvertsNothing)
{
    // 300 rows are too many for the grid. The conversion has to find that out before it writes
    // anything, so the grid keeps its 1 by 1 size.
    CBoxLayout* older = NewOlder(300, 1);
    CL6Root* grid = LayoutWith(0, 0, 1, 1);
    ywx::ConvertBoxLayout(older, grid, true);
    const CL6BoxLayoutStyle style = GridStyle(grid);
    EXPECT_EQ(style.rowCount, 1);
    EXPECT_EQ(style.columnCount, 1);
    // Null layouts are no layouts.
    ywx::ConvertBoxLayout(nullptr, grid, true);
    ywx::ConvertBoxLayout(older, nullptr, false);
}

TEST_F(BoxLayoutConversionTest, TheBoxLayersServiceConvertsThroughTheApplicationsBacking)
{
    ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot();
    ASSERT_NE(service, nullptr);
    XPtr<CConvertingHost> host(new CConvertingHost);
    // The project gets the converting host, and layouts made from it reach the conversion through
    // that host.
    XPtr<CProject> project(new CProject(host.Get()));
    // A bare host offers no locale: the project is attached only as far as it goes.
    project->Attach();
    ASSERT_NE(Create(*project, kTypeFieldDef, 7), nullptr);

    // Clones this project's own default; NewOlder would take the fixture's project, whose host
    // does not convert.
    XPtr<ywxls::ILSBoxLayout> defaults = project->GetDefaultLegacyBoxLayout();
    XPtr<ywxls::ILSBoxLayout> copy;
    ASSERT_TRUE(defaults && defaults->Clone(&copy));
    auto* older = dynamic_cast<CBoxLayout*>(copy.Get());
    ASSERT_NE(older, nullptr);
    // Refers to the field definition 7 created just above, so the number can be followed through
    // both conversions.
    AddRow(older, 0, 0, {7});
    XPtr<ywxl6::ILSBoxLayout> grid;
    ASSERT_TRUE(service->ConvertLegacyLayout(older, &grid));
    // A borrowed pointer; the smart pointer grid keeps the layout alive, as back does for the
    // returned one.
    auto* root = dynamic_cast<CL6Root*>(grid.Get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Shown(root, 0, 0), std::vector<int32_t>{7});

    XPtr<ywxls::ILSBoxLayout> back;
    ASSERT_TRUE(service->ConvertToLegacyLayout(grid.Get(), &back));
    auto* again = dynamic_cast<CBoxLayout*>(back.Get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(dynamic_cast<CItemField*>(OlderItem(again, 0, 0, 0, 0))->GetFieldDef(nullptr), 7);
    // One call for each direction, so both went through the application's backing.
    EXPECT_EQ(host->m_calls, 2);

    // A project whose host converts nothing gets no layout.
    XPtr<ywxl6::ILSBoxLayout> none;
    // NewOlder builds on the fixture's project here, which is what makes the service fail and
    // leave the output null.
    EXPECT_FALSE(service->ConvertLegacyLayout(NewOlder(1, 1), &none));
    EXPECT_FALSE(none);
}

}  // namespace
}  // namespace qvtest
