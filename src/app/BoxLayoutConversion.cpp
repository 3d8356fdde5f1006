#include "app/BoxLayoutConversion.h"

#include <algorithm>
#include <vector>

#include "boxes/CL6Root.h"
#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XVariant.h"
#include "definitions/CL6Cell.h"
#include "definitions/CL6Item.h"
#include "definitions/XChFieldDef.h"
#include "styles/CBoxStyle.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6CellStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/CLSItemStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CPictureStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSBoxLayout.h"
#include "styles/ILSCell.h"
#include "styles/ILSItem.h"
#include "styles/ILSItemsRow.h"
#include "styles/ILSLabel.h"
#include "styles/ILSLegacyCell.h"
#include "styles/ILSLegacyField.h"
#include "styles/ILSLegacyItem.h"
#include "styles/ILSRow.h"
#include "styles/LayoutCellKeys.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Both models name a cell by (row, column); a header or footer cell of the grid has its band
// code as the column, one of the older model has row -2 (header) or -1 (footer) and column 0
// or 1. The older layout's header and footer cells map onto the grid's bands in this order.
struct SSpecialCell {
    int32_t olderRow;
    int32_t olderColumn;
    int32_t band;
    bool endAligned;  // the header's two bands end at the same row
};
constexpr SSpecialCell kSpecialCells[] = {
    {-2, 0, ywxl6::kBandHeaderFirst, true},
    {-2, 1, ywxl6::kBandHeaderSecond, true},
    {-1, 0, ywxl6::kBandFooterFirst, false},
    {-1, 1, ywxl6::kBandFooterSecond, false},
};

// The bits of an older item's word that a grid item keeps, and those that place a picture.
constexpr uint32_t kKeptItemBits = 0x7000;
constexpr uint32_t kPictureOptionBits = 0x7FF;
constexpr uint32_t kPictureStyleFields = 0x2F;
// A line under an older item whose pen is this style draws nothing.
constexpr uint32_t kNullPen = 5;
constexpr uint32_t kLineStyleFields =
    CLineStyle::kMaskStyle | CLineStyle::kMaskColor | CLineStyle::kMaskWidth;
// The border that stands for such a line between two items of a grid cell: a single line in
// the box's frame colour with a solid pen. Sides as the items number them: the line runs under
// the item (side 3) and over the next one (side 1).
constexpr uint32_t kBorderFields = CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineColor |
                                   CBoxStyle::kMaskLineStyle | CBoxStyle::kMaskPixelFrame;
constexpr int32_t kBorderFrameStyle = 2;
constexpr COLORREF kBorderColour = 0xFF000000;
constexpr uint32_t kBorderPen = 0x12000;
constexpr int32_t kSideAbove = 1;
constexpr int32_t kSideBelow = 3;
// Grid item kinds that convert to no older item.
constexpr int32_t kNestedLayoutKind = -2;
constexpr int32_t kPictureBaseType = 5;
// Bits 12 and 13 of the grid item's word say whether its option is on; bit 14 passes as it is.
constexpr uint32_t kGridOptionBits = 0x3000;
constexpr uint32_t kOlderOptionBit = 0x1000;
constexpr uint32_t kPassedBit = 0x4000;

// ---- older model ---------------------------------------------------------------------------

XPtr<ywxls::ILSCell> OlderCell(ywxls::ILSBoxLayout& older, int32_t row, int32_t column)
{
    XPtr<ywxls::ILSCell> cell;
    if (!older.GetCell(row, column, &cell)) {
        cell.ResetObjectPtr();
    }
    return cell;
}

// The rows of items of an older cell, in order; separators are no rows of items, and an empty
// cell has none (an editable layout shows a placeholder row there).
std::vector<XPtr<ywxls::ILSItemsRow>> ItemRowsOf(ywxls::ILSCell* cell)
{
    std::vector<XPtr<ywxls::ILSItemsRow>> rows;
    if (!cell || cell->IsEmpty()) {
        return rows;
    }
    const int32_t count = cell->GetRowCount();
    for (int32_t i = 0; i < count; ++i) {
        XPtr<ywxls::ILSRow> row;
        if (!cell->GetRow(i, &row) || !row || row->GetRowKind() != ywxls::ILSRow::kRowItems) {
            continue;
        }
        if (auto items = XPtr<ywxls::ILSItemsRow>::Cast(row.Root())) {
            rows.push_back(items);
        }
    }
    return rows;
}

int32_t CountItemRows(ywxls::ILSBoxLayout& older, int32_t row, int32_t column)
{
    return static_cast<int32_t>(ItemRowsOf(OlderCell(older, row, column).Get()).size());
}

// The items of a row of items; none for an empty row (whose placeholder field shows nothing).
std::vector<XPtr<ywxls::ILSItem>> ItemsOf(ywxls::ILSItemsRow& row)
{
    std::vector<XPtr<ywxls::ILSItem>> items;
    if (row.IsEmpty()) {
        return items;
    }
    const int32_t count = row.GetItemCount();
    for (int32_t i = 0; i < count; ++i) {
        XPtr<ywxls::ILSItem> item;
        if (row.GetItem(i, &item) && item) {
            items.push_back(item);
        }
    }
    return items;
}

template <typename T, int Kind>
void SetOlderStyle(CDataUnknown* data, const T& record)
{
    if (!data || record.mask == 0) {
        return;
    }
    XPropAuto<CPropT<T, Kind>> property(record.mask);
    property.GetRecord() = record;
    data->SetStyle(property);
}

// ---- grid model ----------------------------------------------------------------------------

XPtr<ywxl6::ILSCell> GridCell(ywxl6::ILSBoxLayout& grid, int32_t row, int32_t column)
{
    XPtr<ywxl6::ILSCell> cell;
    if (!grid.GetCell(row, column, &cell)) {
        cell.ResetObjectPtr();
    }
    return cell;
}

int32_t ItemCountOf(ywxl6::ILSCell* cell)
{
    auto* typed = dynamic_cast<CL6Cell*>(cell);
    return typed ? typed->ItemCount() : 0;
}

std::vector<XPtr<ywxl6::ILSItem>> GridItemsOf(ywxl6::ILSCell* cell)
{
    std::vector<XPtr<ywxl6::ILSItem>> items;
    const int32_t count = ItemCountOf(cell);
    for (int32_t i = 0; i < count; ++i) {
        XPtr<ywxl6::ILSItem> item;
        if (cell->GetItem(i, &item) && item) {
            items.push_back(item);
        }
    }
    return items;
}

// The image style that shows a picture placed as the placement says: a derived size keeps the
// picture's standard size at the target scale, a fixed one fills the target size.
CQvImageStyle ImageStyleFromPlacement(const CPictureStyle& placement)
{
    CQvImageStyle image(0);
    if (placement.mask & (CPictureStyle::kMaskAutoSize | CPictureStyle::kMaskTargetSize)) {
        if (placement.AutoSize()) {
            image.sizeMode = CQvImageStyle::kSizeStandard;
            image.scaleX = placement.targetSize.first;
            image.scaleY = placement.targetSize.second;
        } else {
            image.sizeMode = 0;
            image.frame = CQuadD{0, 0, placement.targetSize.first, placement.targetSize.second};
        }
        image.mask |= CQvImageStyle::kMaskPlacement;
    }
    if (placement.mask & CPictureStyle::kMaskNoAspectRatio) {
        image.imageSwitch1 = placement.NoAspectRatio() ? 0 : 1;
        image.mask |= CQvImageStyle::kMaskImageSwitch1;
    }
    if (placement.mask & CPictureStyle::kMaskOption800) {
        image.imageSwitch2 = placement.Option800() ? 0 : 1;
        image.mask |= CQvImageStyle::kMaskImageSwitch2;
    }
    if (placement.mask & CPictureStyle::kMaskAlign) {
        image.align = placement.Align();
        image.mask |= CQvImageStyle::kMaskAlign;
    }
    return image;
}

void DrawLineBetweenItems(ywxl6::ILSItem& item, int32_t side)
{
    CL6ItemStyle separator(CL6ItemStyle::kMaskOption10000);
    separator.SetOption10000(true);
    item.SetStyle(separator);
    CBoxStyle border(kBorderFields);
    border.frameStyle = kBorderFrameStyle;
    border.lineColor = kBorderColour;
    border.lineStyle = kBorderPen;
    border.pixelFrame = 0;
    item.SetBorder(side, border);
}

// Whether a field item may take the room of the empty cells after it: a picture keeps the size
// it is placed at, any other value flows into the room.
bool FieldItemWidens(ywxl6::ILSItem& item)
{
    if (item.GetItemKind() != CL6Item::kKindField) {
        return false;
    }
    XPtr<XChFieldDef> field;
    item.GetFieldDef(&field);
    return field && field->GetBaseType() != kPictureBaseType;
}

void SetCellSpan(ywxl6::ILSCell& cell, int32_t first, int32_t count)
{
    CL6CellStyle span(CL6CellStyle::kMaskFirstExtent | CL6CellStyle::kMaskSecondExtent);
    span.firstExtent = first;
    span.secondExtent = count;
    cell.SetStyle(span);
}

// ---- older to grid -------------------------------------------------------------------------

void CopyItemToGrid(ywxls::ILSItem& older, ywxl6::ILSBoxLayout& grid, ywxl6::ILSCell& cell,
                    bool& lineAbove)
{
    const bool label = older.GetItemKind() == ywxls::ILSItem::kItemLabel;
    int32_t id = CL6Item::kTextItemId;
    if (!label) {
        auto field = XPtr<ywxls::ILSField>::Cast(&older);
        id = field ? field->GetFieldDef(nullptr) : -1;
        if (id < 0) {
            return;
        }
    }
    XPtr<ywxl6::ILSItem> source;
    XPtr<ywxl6::ILSItem> placed;
    if (!grid.FindItem(id, &source) || !source ||
        !cell.InsertItem(ItemCountOf(&cell), source.Get(), &placed) || !placed) {
        return;
    }
    CLSItemStyle settings(CLSItemStyle::kAllFieldsMask);
    older.GetItemStyle(settings);
    CL6ItemStyle style(CL6ItemStyle::kAllFieldsMask);
    style.itemFlags = settings.itemWord & kKeptItemBits;
    if (settings.mask & CLSItemStyle::kMaskItemValue) {
        if (XObj* shared = settings.itemValue.GetObject()) {
            style.itemFormat = XPtr<XObj>(shared);
        }
    }
    placed->SetStyle(style);

    CPictureStyle placement(kPictureStyleFields);
    placement.options = settings.itemWord & kPictureOptionBits;
    placement.targetSize = settings.itemPair;
    placed->SetImageStyle(ImageStyleFromPlacement(placement));

    if (lineAbove) {
        DrawLineBetweenItems(*placed, kSideAbove);
        lineAbove = false;
    }
    CLineStyle line(kLineStyleFields);
    if (older.GetLine1Style(line) && (line.mask & CLineStyle::kMaskStyle) != 0 &&
        line.style != kNullPen) {
        DrawLineBetweenItems(*placed, kSideBelow);
        lineAbove = true;
    }

    if (label) {
        CDataUnknown* from = older.AsDataObject();
        CDataUnknown* to = placed->AsDataObject();
        XVariant value;
        if (from && to && from->GetName(value)) {
            to->SetName(value);
        }
        if (auto text = XPtr<ywxls::ILSLabel>::Cast(&older)) {
            CTextStyle textStyle(CTextStyle::kAllFieldsMask);
            if (text->GetTextStyle(textStyle) && textStyle.mask != 0) {
                placed->SetStyle(textStyle);
            }
            CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
            if (text->GetTextShadow(shadow) && shadow.mask != 0) {
                placed->SetStyle(shadow);
            }
        }
    }
}

// The rows of items of the older cell fill the grid cells from firstRow down, one a row.
void CopyCellToGrid(ywxls::ILSCell* older, ywxl6::ILSBoxLayout& grid, int32_t firstRow,
                    int32_t column)
{
    const std::vector<XPtr<ywxls::ILSItemsRow>> rows = ItemRowsOf(older);
    for (size_t i = 0; i < rows.size(); ++i) {
        XPtr<ywxl6::ILSCell> cell = GridCell(grid, firstRow + static_cast<int32_t>(i), column);
        if (!cell) {
            continue;
        }
        bool lineAbove = false;
        for (const XPtr<ywxls::ILSItem>& item : ItemsOf(*rows[i])) {
            CopyItemToGrid(*item, grid, *cell, lineAbove);
        }
    }
}

void WidenFieldCells(ywxl6::ILSBoxLayout& grid, int32_t rows, int32_t columns)
{
    for (int32_t column = 0; column < columns; ++column) {
        for (int32_t row = 0; row < rows; ++row) {
            XPtr<ywxl6::ILSCell> cell = GridCell(grid, row, column);
            const std::vector<XPtr<ywxl6::ILSItem>> items = GridItemsOf(cell.Get());
            if (items.size() != 1 || !FieldItemWidens(*items.front())) {
                continue;
            }
            int32_t next = row + 1;
            while (next < rows && ItemCountOf(GridCell(grid, next, column).Get()) == 0) {
                ++next;
            }
            if (next - row > 1) {
                SetCellSpan(*cell, 1, next - row);
            }
        }
    }
}

void OlderToGrid(ywxls::ILSBoxLayout& older, ywxl6::ILSBoxLayout& grid)
{
    CLSBoxLayoutStyle olderStyle(CLSBoxLayoutStyle::kAllFieldsMask);
    older.GetLayoutStyle(olderStyle);
    const int32_t olderRows =
        std::clamp<int32_t>(olderStyle.rowCount, 0, CLSBoxLayoutStyle::kMaxGridCount);
    const int32_t olderColumns =
        std::clamp<int32_t>(olderStyle.columnCount, 0, CLSBoxLayoutStyle::kMaxGridCount);
    // Each older row becomes as many grid rows as its fullest cell has rows of items.
    std::vector<int32_t> firstRows(static_cast<size_t>(olderRows));
    int32_t gridRows = 0;
    for (int32_t row = 0; row < olderRows; ++row) {
        int32_t height = 1;
        for (int32_t column = 0; column < olderColumns; ++column) {
            height = std::max(height, CountItemRows(older, row, column));
        }
        firstRows[static_cast<size_t>(row)] = gridRows;
        gridRows += height;
        if (gridRows > CL6Root::kMaxCount) {
            return;
        }
    }
    int32_t special[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        special[i] = CountItemRows(older, kSpecialCells[i].olderRow, kSpecialCells[i].olderColumn);
    }
    const int32_t headerRows = std::max(special[0], special[1]);
    const int32_t footerRows = std::max(special[2], special[3]);
    if (olderColumns > CL6Root::kMaxCount || headerRows > CL6Root::kMaxCount ||
        footerRows > CL6Root::kMaxCount) {
        return;
    }

    CL6BoxLayoutStyle gridStyle(
        CL6BoxLayoutStyle::kMaskLeftMargin | CL6BoxLayoutStyle::kMaskTopMargin |
        CL6BoxLayoutStyle::kMaskRightMargin | CL6BoxLayoutStyle::kMaskBottomMargin |
        CL6BoxLayoutStyle::kMaskHeaderRowCount | CL6BoxLayoutStyle::kMaskFooterRowCount |
        CL6BoxLayoutStyle::kMaskRowCount | CL6BoxLayoutStyle::kMaskColumnCount);
    gridStyle.leftMargin = olderStyle.leftMargin;
    gridStyle.topMargin = olderStyle.topMargin;
    gridStyle.rightMargin = olderStyle.rightMargin;
    gridStyle.bottomMargin = olderStyle.bottomMargin;
    gridStyle.headerRowCount = headerRows;
    gridStyle.footerRowCount = footerRows;
    gridStyle.rowCount = gridRows;
    gridStyle.columnCount = olderColumns;
    grid.SetStyle(gridStyle);

    for (size_t i = 0; i < 4; ++i) {
        const SSpecialCell& place = kSpecialCells[i];
        const int32_t first = place.endAligned ? headerRows - special[i] : 0;
        CopyCellToGrid(OlderCell(older, place.olderRow, place.olderColumn).Get(), grid, first,
                       place.band);
    }
    for (int32_t row = 0; row < olderRows; ++row) {
        for (int32_t column = 0; column < olderColumns; ++column) {
            CopyCellToGrid(OlderCell(older, row, column).Get(), grid,
                           firstRows[static_cast<size_t>(row)], column);
        }
    }
    WidenFieldCells(grid, gridRows, olderColumns);
}

// ---- grid to older -------------------------------------------------------------------------

void CopyItemToOlder(ywxl6::ILSItem& item, ywxls::ILSItemsRow& row)
{
    const int32_t kind = item.GetItemKind();
    if (kind == kNestedLayoutKind) {
        return;
    }
    const bool field = kind == CL6Item::kKindField;
    XPtr<ywxls::ILSItem> made;
    if (!row.InsertItem(row.IsEmpty() ? 0 : row.GetItemCount(),
                        field ? ywxls::ILSItem::kItemField : ywxls::ILSItem::kItemLabel, &made) ||
        !made) {
        return;
    }
    CDataUnknown* target = made->AsDataObject();
    CL6ItemStyle gridStyle(CL6ItemStyle::kOptionFieldsMask);
    item.GetStyle(gridStyle);
    CLSItemStyle settings(CLSItemStyle::kMaskWord4000 | CLSItemStyle::kMaskWord2000 |
                          CLSItemStyle::kMaskWord1000);
    settings.itemWord = (gridStyle.itemFlags & kPassedBit) |
                        ((gridStyle.itemFlags & kGridOptionBits) != 0 ? kOlderOptionBit : 0);
    SetOlderStyle<CLSItemStyle, kPropLSItemStyle>(target, settings);

    XVariant value;
    if (field) {
        XPtr<XChFieldDef> fieldDef;
        item.GetFieldDef(&fieldDef);
        value.SetObject(fieldDef.Root());
    } else {
        CDataUnknown* data = item.AsDataObject();
        if (!data || !data->GetName(value) || value.GetObject() != nullptr) {
            // A caption item shows its field's name: the older label keeps that text.
            item.GetDisplayText(value);
        }
    }
    if (target) {
        target->SetName(value);
    }
    if (!field) {
        CTextStyle text(CTextStyle::kAllFieldsMask);
        if (item.GetStyle(text) && text.mask != 0) {
            SetOlderStyle<CTextStyle, kPropTextStyle>(target, text);
        }
        CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
        if (item.GetStyle(shadow) && shadow.mask != 0) {
            SetOlderStyle<CShadowStyle, kPropTextShadow>(target, shadow);
        }
    }
}

void CopyCellToOlder(ywxl6::ILSCell* cell, ywxls::ILSCell* older)
{
    const std::vector<XPtr<ywxl6::ILSItem>> items = GridItemsOf(cell);
    if (items.empty() || !older) {
        return;
    }
    // An older cell whose only row is an empty row of items takes the items there; any other
    // cell gets a new row after its rows. (An empty cell of an editable layout shows a stand-in
    // row that belongs to no cell: it gets a real one.)
    XPtr<ywxls::ILSItemsRow> row;
    const int32_t count = older->IsEmpty() ? 0 : older->GetRowCount();
    if (count == 1) {
        const std::vector<XPtr<ywxls::ILSItemsRow>> rows = ItemRowsOf(older);
        if (rows.size() == 1 && rows.front()->IsEmpty()) {
            row = rows.front();
        }
    }
    if (!row) {
        XPtr<ywxls::ILSRow> made;
        if (!older->InsertRow(count, ywxls::ILSRow::kRowItems, &made) || !made) {
            return;
        }
        row = XPtr<ywxls::ILSItemsRow>::Cast(made.Root());
    }
    if (!row) {
        return;
    }
    for (const XPtr<ywxl6::ILSItem>& item : items) {
        CopyItemToOlder(*item, *row);
    }
}

void GridToOlder(ywxl6::ILSBoxLayout& grid, ywxls::ILSBoxLayout& older)
{
    CL6BoxLayoutStyle gridStyle(CL6BoxLayoutStyle::kAllFieldsMask);
    grid.GetStyle(gridStyle);
    CLSBoxLayoutStyle olderStyle(
        CLSBoxLayoutStyle::kMaskLeftMargin | CLSBoxLayoutStyle::kMaskTopMargin |
        CLSBoxLayoutStyle::kMaskRightMargin | CLSBoxLayoutStyle::kMaskBottomMargin |
        CLSBoxLayoutStyle::kMaskRowCount | CLSBoxLayoutStyle::kMaskColumnCount |
        CLSBoxLayoutStyle::kMaskGridSetting3);
    olderStyle.leftMargin = gridStyle.leftMargin;
    olderStyle.topMargin = gridStyle.topMargin;
    olderStyle.rightMargin = gridStyle.rightMargin;
    olderStyle.bottomMargin = gridStyle.bottomMargin;
    olderStyle.rowCount = gridStyle.rowCount;
    olderStyle.columnCount = gridStyle.columnCount;
    olderStyle.gridSetting3 = 0;
    SetOlderStyle<CLSBoxLayoutStyle, kPropLSBoxLayoutStyle>(older.AsDataObject(), olderStyle);

    for (const SSpecialCell& place : kSpecialCells) {
        const bool header = place.endAligned;
        const int32_t rows = header ? gridStyle.headerRowCount : gridStyle.footerRowCount;
        XPtr<ywxls::ILSCell> target = OlderCell(older, place.olderRow, place.olderColumn);
        for (int32_t row = 0; row < rows; ++row) {
            CopyCellToOlder(GridCell(grid, row, place.band).Get(), target.Get());
        }
    }
    for (int32_t row = 0; row < gridStyle.rowCount; ++row) {
        for (int32_t column = 0; column < gridStyle.columnCount; ++column) {
            XPtr<ywxls::ILSCell> target = OlderCell(older, row, column);
            if (target) {
                CopyCellToOlder(GridCell(grid, row, column).Get(), target.Get());
            }
        }
    }
}

}  // namespace

void ConvertBoxLayout(ywxls::ILSBoxLayout* older, ywxl6::ILSBoxLayout* grid, bool toGrid)
{
    if (!older || !grid) {
        return;
    }
    // The target is a new layout that the project does not hold yet: building it is no change
    // of the project to undo, and an undo step that kept its items would outlive the layout.
    CDataUnknown* target = toGrid ? grid->AsDataObject() : older->AsDataObject();
    CDataFactory* factory = target ? target->GetDataFactory() : nullptr;
    XPtr<CProject> project(factory ? dynamic_cast<CProject*>(factory->GetRootObject()) : nullptr);
    const bool wasOff = project ? project->SetRecordingOff(true) : false;
    if (toGrid) {
        OlderToGrid(*older, *grid);
    } else {
        GridToOlder(*grid, *older);
    }
    if (project) {
        project->SetRecordingOff(wasOff);
    }
}

}  // namespace ywx
