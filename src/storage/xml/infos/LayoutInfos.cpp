/*
 * Turns a box layout into the boxLayout element of a chart document, with header, box and footer
 * labels and the four margins. Construction counts the lines that each grid column needs, and the
 * box labels rely on those counts to stay equally long. Before the box labels are written,
 * LayoutGridLines walks the regular cells once, merges the frames that neighbours share and then
 * tells each written cell which separators it carries. Field items become references, and a
 * definition that the document does not hold yet is written on the way; if that fails, the whole
 * write stops with false.
 */
#include <algorithm>

#include "definitions/BoxLayoutQueries.h"
#include "definitions/XChFieldDef.h"
#include "storage/xml/infos/CXmlWriteContext.h"
#include "storage/xml/infos/ChCqvLayoutInfo.h"
#include "storage/xml/infos/InfoWords.h"
#include "storage/xml/infos/LayoutGridLines.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6CellStyle.h"
#include "styles/EXProperty.h"
#include "styles/ILSCell.h"
#include "styles/ILSItem.h"
#include "styles/Win32Values.h"

namespace QV4_WRITE {

namespace {

using ywx::CBoxStyle;

// Frame sides of a layout line as the reader sets them and the boxes draw them: 1 left, 2 top,
// 3 right, 4 bottom.
constexpr int32_t kSideLeft = 1;
constexpr int32_t kSideTop = 2;
constexpr int32_t kSideRight = 3;
constexpr int32_t kSideBottom = 4;
constexpr int32_t kFieldItem = 0;
constexpr uint32_t kLineFields = CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineStyle;

// A "labelRow" stands for one row of the grid and its "labelCell" elements run across the
// grid's columns, as readers of the format take them: the cell index is the grid row (or the
// row within a header or footer band) and the row is the grid column (or the band's code).
ywx::XPtr<ywx::XObj> CellAt(ywxl6::ILSBoxLayout* layout, int32_t index, int32_t row)
{
    // A null layout, a failed lookup and a lookup without a cell all end in an empty pointer, so
    // callers have one test to make.
    ywx::XPtr<ywxl6::ILSCell> cell;
    if (layout == nullptr || !layout->GetCell(index, row, &cell) || !cell) {
        return {};
    }
    return ywx::XPtr<ywx::XObj>(static_cast<ywx::XObj*>(cell.Get()));
}

// The cell indexes of the regular band: the grid's rows.
int32_t CellIndexCount(ywxl6::ILSBoxLayout* layout)
{
    return layout != nullptr ? ywx::GetLayoutRowCount(layout) : 0;
}

// The rows each cell index runs through: the grid's columns.
int32_t RowCount(ywxl6::ILSBoxLayout* layout)
{
    return layout != nullptr ? ywx::GetLayoutCellCount(layout, 0) : 0;
}

// Asks for the item count alone and uses it only if its mask bit is set afterwards. A null cell, a
// failed query or an unset count gives 0, and a negative count is raised to 0, so loops can run up
// to the result unchecked.
int32_t ItemCount(ywx::XObj* cell)
{
    ywx::CL6CellStyle style(ywx::CL6CellStyle::kMaskItemCount);
    if (cell == nullptr || !ywx::XObjectGetStyle(cell, style, ywx::kPropL6CellStyle) ||
        (style.mask & ywx::CL6CellStyle::kMaskItemCount) == 0) {
        return 0;
    }
    return std::max(0, style.itemCount);
}

ywx::XPtr<ywxl6::ILSItem> ItemAt(ywx::XObj* cell, int32_t position)
{
    ywx::XPtr<ywxl6::ILSItem> item;
    auto* typed = cell != nullptr ? dynamic_cast<ywxl6::ILSCell*>(cell) : nullptr;
    if (typed == nullptr || !typed->GetItem(position, &item)) {
        item.ResetObjectPtr();
    }
    return item;
}

// A missing item yields a style with an empty mask. IsVisibleLine turns that down while separators
// are collected, so such a style is not preferred to a neighbour's real line.
CBoxStyle FrameOf(ywxl6::ILSItem* item, int32_t side)
{
    CBoxStyle style(CBoxStyle::kAllFieldsMask);
    if (item == nullptr) {
        style.mask = 0;
        return style;
    }
    item->GetBorder(side, style);
    return style;
}

// The frames of all of a cell's lines on one side, reduced to what they have in common.
CBoxStyle CombinedFrame(ywx::XObj* cell, int32_t side)
{
    CBoxStyle combined(0);
    const int32_t count = ItemCount(cell);
    for (int32_t m = 0; m < count; ++m) {
        const CBoxStyle frame = FrameOf(ItemAt(cell, m).Get(), side);
        if (m == 0) {
            combined = frame;
        } else {
            combined.IntersectWith(frame);
        }
    }
    return combined;
}

}  // namespace

bool LayoutGridLines::IsVisibleLine(const CBoxStyle& style, bool needMask)
{
    if (needMask && (style.mask & kLineFields) != kLineFields) {
        return false;
    }
    return style.lineStyle != static_cast<uint32_t>(ywx::kPenNone) &&
           style.frameStyle != CBoxStyle::kFrameNone;
}

// The first separator of a key is stored as it is and later ones are intersected with it, so the
// entry ends as what the cells along that line share. A key that was never merged has no entry,
// which MarkCell reads as no line.
void LayoutGridLines::Merge(std::map<int32_t, CBoxStyle>& map, int32_t key,
                            const CBoxStyle& separator)
{
    const auto found = map.find(key);
    if (found == map.end()) {
        map.emplace(key, separator);
        return;
    }
    found->second.IntersectWith(separator);
}

// Each cell is compared only with its successor in either direction, so no pair is looked at
// twice. Clearing first lets the object be filled again.
void LayoutGridLines::Collect(ywxl6::ILSBoxLayout* layout)
{
    m_cellSeparators.clear();
    m_rowSeparators.clear();
    if (layout == nullptr) {
        return;
    }
    const int32_t columns = std::max(1, CellIndexCount(layout));
    const int32_t rows = RowCount(layout);
    for (int32_t i = 0; i < columns; ++i) {
        for (int32_t j = 0; j < rows; ++j) {
            const ywx::XPtr<ywx::XObj> cell = CellAt(layout, i, j);
            if (!cell) {
                continue;
            }
            if (i < columns - 1) {
                if (const ywx::XPtr<ywx::XObj> next = CellAt(layout, i + 1, j)) {
                    // The cell index runs down the grid: the line between two of them lies
                    // under the first and over the second.
                    const CBoxStyle first = CombinedFrame(cell.Get(), kSideBottom);
                    const CBoxStyle second = CombinedFrame(next.Get(), kSideTop);
                    // The second cell's frame is preferred when it shows. Otherwise the first one
                    // is merged even if it is invisible too, so a gap at one cell still narrows
                    // the entry of the key.
                    Merge(m_cellSeparators, i, IsVisibleLine(second, true) ? second : first);
                }
            }
            const int32_t lines = ItemCount(cell.Get());
            // A cell without items has no last line to ask, and the test keeps lines - 1 from
            // becoming -1. With three lines, item 2 here meets item 0 of the next cell.
            if (j < rows - 1 && lines > 0) {
                if (const ywx::XPtr<ywx::XObj> below = CellAt(layout, i, j + 1)) {
                    const CBoxStyle upper =
                        FrameOf(ItemAt(cell.Get(), lines - 1).Get(), kSideRight);
                    const CBoxStyle lower = FrameOf(ItemAt(below.Get(), 0).Get(), kSideLeft);
                    Merge(m_rowSeparators, j, IsVisibleLine(upper, true) ? upper : lower);
                }
            }
        }
    }
}

// Needs a finished Collect for the same layout. The last row and the last cell index have no entry
// on their outer side, so the edge of the grid gets no mark.
void LayoutGridLines::MarkCell(QV4::CXmlWriteContext& writer, Element cell, int32_t j,
                               int32_t i) const
{
    const auto row = m_rowSeparators.find(j);
    if (row != m_rowSeparators.end() && IsVisibleLine(row->second, false)) {
        writer.SetAttribute(cell, "vertLine", u"insideBox");
    }
    const auto column = m_cellSeparators.find(i);
    if (column != m_cellSeparators.end() && IsVisibleLine(column->second, false)) {
        writer.SetAttribute(cell, "horizLine", u"insideBox");
    }
}

// The counts are taken here because WriteBoxLabels reads them. If the layout's items change later,
// CountRowLines has to run again before writing.
ChCqvLayoutInfo::ChCqvLayoutInfo(ywxl6::ILSBoxLayout* boxLayout) : layout(boxLayout)
{
    CountRowLines();
}

// Keeps for each row j the largest item count among the cell indexes: cells with 1, 3 and 2 items
// at row j give lineCounts[j] = 3.
void ChCqvLayoutInfo::CountRowLines()
{
    lineCounts.clear();
    if (!layout) {
        return;
    }
    const int32_t rows = RowCount(layout.Get());
    const int32_t columns = CellIndexCount(layout.Get());
    lineCounts.assign(static_cast<size_t>(rows), 0);
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t k = 0; k < columns; ++k) {
            const ywx::XPtr<ywx::XObj> cell = CellAt(layout.Get(), k, j);
            if (cell) {
                lineCounts[static_cast<size_t>(j)] =
                    std::max(lineCounts[static_cast<size_t>(j)], ItemCount(cell.Get()));
            }
        }
    }
}

int32_t ChCqvLayoutInfo::LayoutKey() const
{
    return layout ? layout->GetDesignId() : -1;
}

bool ChCqvLayoutInfo::SameValues(const ChCqvLayoutInfo& other) const
{
    // Two records without a layout both have the key -1 and the same null pointer, so they are
    // equal.
    const int32_t key = LayoutKey();
    if (key != other.LayoutKey()) {
        return false;
    }
    // Layouts of items have no id of their own: only the same layout is the same.
    return key >= 0 || layout.Get() == other.layout.Get();
}

bool ChCqvLayoutInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

// Only the key is hashed. Layouts with the same negative key meet in one chain, where SameValues
// tells them apart by pointer.
size_t ChCqvLayoutInfo::ExactHash() const
{
    size_t seed = 0;
    HashInt(seed, LayoutKey());
    return seed;
}

// False means that a definition could not be written. An item that is no field, or a field without
// a definition, leaves the cell without a reference and counts as success.
bool ChCqvLayoutInfo::ReferField(QV4::CXmlWriteContext& writer, Element cell, ywxl6::ILSItem* item)
{
    if (item == nullptr || item->GetItemKind() != kFieldItem) {
        return true;
    }
    ywx::XPtr<ywx::XChFieldDef> field;
    item->GetFieldDef(&field);
    if (!field) {
        return true;
    }
    const int32_t id = field->GetId();
    // A reference must name a definition that the document holds.
    if (!writer.IsFieldDefWritten(id) && !writer.WriteFieldDef(field.Get())) {
        return false;
    }
    writer.SetAttribute(cell, "fieldDefRef", QStringLiteral("FldDef_") + QString::number(id));
    return true;
}

// An empty grid still yields output: with no cell indexes and no rows, one labelRow with one bare
// labelCell is written.
bool ChCqvLayoutInfo::WriteBoxLabels(QV4::CXmlWriteContext& writer, Element parent,
                                     QStringView indent)
{
    LayoutGridLines gridLines;
    gridLines.Collect(layout.Get());
    const int32_t cells = CellIndexCount(layout.Get());
    const int32_t columns = std::max(1, cells);
    const int32_t regularRows = RowCount(layout.Get());
    for (int32_t i = 0; i < columns; ++i) {
        bool placeholder = i >= cells;
        int32_t rows = regularRows;
        if (rows == 0) {
            rows = 1;
            placeholder = true;
        }
        const Element labelRow = writer.CreateElement("labelRow");
        writer.AppendChild(parent, labelRow, indent);
        for (int32_t j = 0; j < rows; ++j) {
            // Padding to the row's largest count keeps the labelRows equally long. With a count of
            // 3 and a cell of one item, three elements are written and the last two have no
            // reference.
            int32_t lines = placeholder || static_cast<size_t>(j) >= lineCounts.size()
                                ? 1
                                : lineCounts[static_cast<size_t>(j)];
            lines = std::max(1, lines);
            const ywx::XPtr<ywx::XObj> cell =
                placeholder ? ywx::XPtr<ywx::XObj>() : CellAt(layout.Get(), i, j);
            const int32_t items = ItemCount(cell.Get());
            for (int32_t m = 0; m < lines; ++m) {
                const Element labelCell = writer.CreateElement("labelCell");
                writer.AppendDirect(labelRow, labelCell);
                if (placeholder) {
                    continue;
                }
                if (cell && m < items &&
                    !ReferField(writer, labelCell, ItemAt(cell.Get(), m).Get())) {
                    return false;
                }
                // Padding elements are marked as well, so a separator is set on each line of the
                // cell.
                gridLines.MarkCell(writer, labelCell, j, i);
            }
        }
    }
    return true;
}

// A band has two rows, first and first + 1, and each cell index writes a labelRow for both, even
// where CellAt finds nothing. The cell count comes from the first row alone. Unlike the box
// labels, these rows are not padded to a common length.
bool ChCqvLayoutInfo::WriteEdgeLabels(QV4::CXmlWriteContext& writer, Element parent, bool footer,
                                      QStringView indent)
{
    const int32_t first = footer ? ywx::kLayoutFooterRowFirst : ywx::kLayoutHeaderRowFirst;
    const int32_t cells = layout ? ywx::GetLayoutCellCount(layout.Get(), first) : 0;
    for (int32_t i = 0; i < cells; ++i) {
        for (const int32_t row : {first, first + 1}) {
            const Element labelRow = writer.CreateElement("labelRow");
            writer.AppendChild(parent, labelRow, indent);
            bool made = false;
            const ywx::XPtr<ywx::XObj> cell = CellAt(layout.Get(), i, row);
            const int32_t items = ItemCount(cell.Get());
            for (int32_t m = 0; m < items; ++m) {
                const ywx::XPtr<ywxl6::ILSItem> item = ItemAt(cell.Get(), m);
                if (!item || item->GetItemKind() != kFieldItem) {
                    continue;
                }
                const Element labelCell = writer.CreateElement("labelCell");
                writer.AppendDirect(labelRow, labelCell);
                made = true;
                if (!ReferField(writer, labelCell, item.Get())) {
                    return false;
                }
            }
            // A row without field items gets one empty labelCell, so no labelRow is left without a
            // child.
            if (!made) {
                writer.AppendDirect(labelRow, writer.CreateElement("labelCell"));
            }
        }
    }
    return true;
}

bool ChCqvLayoutInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "boxLayout", parent, indent);
    QString inner = indent.toString();
    inner += OwnIndent();
    QString labels = inner;
    labels += OwnIndent();

    const Element header = writer.CreateElement("headerLabels");
    writer.AppendChild(element, header, inner);
    if (!WriteEdgeLabels(writer, header, false, labels)) {
        return false;
    }
    // The indent text after the last child puts the closing tag on a line of its own, level with
    // the opening one.
    writer.AppendText(header, inner);
    const Element box = writer.CreateElement("boxLabels");
    writer.AppendChild(element, box, inner);
    if (!WriteBoxLabels(writer, box, labels)) {
        return false;
    }
    writer.AppendText(box, inner);
    const Element footer = writer.CreateElement("footerLabels");
    writer.AppendChild(element, footer, inner);
    if (!WriteEdgeLabels(writer, footer, true, labels)) {
        return false;
    }
    writer.AppendText(footer, inner);

    ywx::CL6BoxLayoutStyle margins(
        ywx::CL6BoxLayoutStyle::kMaskLeftMargin | ywx::CL6BoxLayoutStyle::kMaskTopMargin |
        ywx::CL6BoxLayoutStyle::kMaskRightMargin | ywx::CL6BoxLayoutStyle::kMaskBottomMargin);
    // Without a layout or its style the four margins are set to 0, so the attributes are written
    // in either case and hold no leftover values.
    if (!layout || !ywx::XObjectGetStyle(layout.Get(), margins, ywx::kPropL6BoxLayoutStyle)) {
        margins.leftMargin = margins.topMargin = margins.rightMargin = margins.bottomMargin = 0;
    }
    writer.SetRealAttribute(element, "topMargin", margins.topMargin);
    writer.SetRealAttribute(element, "leftMargin", margins.leftMargin);
    writer.SetRealAttribute(element, "rightMargin", margins.rightMargin);
    writer.SetRealAttribute(element, "bottomMargin", margins.bottomMargin);
    writer.AppendText(element, indent);
    return true;
}

}  // namespace QV4_WRITE
