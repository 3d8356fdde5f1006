/*
 * Holds the row and column counts, sizes, options, line format and cell list of a table drawing,
 * and turns every edit into recorded steps. Style setters and column or row moves go through
 * SetPropertyById, which hands the value to a setter that drops an unchanged value, records the
 * change with the data factory, stores it and reports the drawing as changed. New cells reach the
 * list through the factory and AttachChild, not directly. A cell's id packs its row and column, so
 * the list order and the ids must agree again once an operation ends. Counts have to be set before
 * sizes, because a size list is fitted to the current count. While recorded changes are replayed,
 * the count setters leave the cells alone.
 */
#include "entities/CDrawingTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/CDataFactory.h"
#include "core/ResultCodes.h"
#include "core/StructureValues.h"
#include "entities/DrawingContent.h"
#include "styles/CDrawingTableStyle.h"
#include "styles/CLineStyle.h"
#include "styles/EXProperty.h"
#include "styles/Win32Values.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

using S = CDrawingTableStyle;

constexpr int32_t kTableKinds[] = {kPropDrawingTableStyle, kPropLineStyle};

// The pen fields of a line style a table keeps in its line format, those a style may change,
// and the two arrow ends, which a table's lines never have.
constexpr uint32_t kLineFormatFields = 0xF;
constexpr uint32_t kLineSetFields =
    CLineStyle::kMaskStyle | CLineStyle::kMaskColor | CLineStyle::kMaskWidth;
constexpr uint32_t kArrowFields = CLineStyle::kMaskStartArrow | CLineStyle::kMaskEndArrow;
constexpr double kGridLineWidth = 1.0 / 72;

// Undoes the column half of MakeCellId: id 0x00020005 is column 2, row 5. The shift is done
// unsigned so that a column of 0x8000 or more does not drag the sign bit along.
int32_t ColumnOf(int32_t cellId)
{
    return static_cast<int32_t>((static_cast<uint32_t>(cellId) >> 16) & 0xFFFFu);
}

// Copies the bytes instead of casting the pointer, so the value need not be aligned for T. The
// caller must point at no fewer than sizeof(T) bytes.
template <class T>
T LoadValue(const void* value)
{
    T out{};
    std::memcpy(&out, value, sizeof out);
    return out;
}

std::vector<double> SizesOf(const XVariant& value)
{
    const QList<double>& list = value.Doubles();
    return std::vector<double>(list.begin(), list.end());
}

}  // namespace

CDrawingTable::CDrawingTable(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

CDrawingTable::~CDrawingTable()
{
    // Cells the table still lists lose its reference.
    for (CDrawingTableItem* cell : m_cells.TakeAll()) {
        cell->Release();
    }
}

// The table takes the drawing's own id. Without a drawing, out is emptied and the result is false.
bool CDrawingTable::Make(CDataUnknown* drawing, XPtr<CDataUnknown>& out)
{
    out = drawing ? XPtr<CDataUnknown>(new CDrawingTable(drawing, drawing->GetId()))
                  : XPtr<CDataUnknown>();
    return static_cast<bool>(out);
}

// ---- life ---------------------------------------------------------------------------------

bool CDrawingTable::Attach()
{
    CStructureRecordOnExit record(this);
    // A replay brings its own counts and format, so the starting state is built only for a table
    // that is newly made.
    if (!ReplaysChanges(this)) {
        XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(kLineFormatFields);
        line.style = kPenSolid;
        line.direction = 0;
        line.color = kNoColor;
        line.width = kGridLineWidth;
        XPtr<CDataCached> format;
        InternValue(&line, kTypeLineFmt, &format);
        m_lineFormat = XPtr<CDataUnknown>(format.Get());
        const int16_t one = 1;
        // With the column count still 0, this step makes a row but no cell. The column count set
        // next then adds the single cell (0, 0). SetPropertyById reads both counts as int16_t, so
        // the local must have that type.
        SetPropertyById(kTablePropRowCount, &one, 0);
        SetPropertyById(kTablePropColumnCount, &one, 0);
    }
    return CDataHolded::Attach();
}

void CDrawingTable::unComplete()
{
    // Outside a replay the grid is emptied through the recorded setters before the table itself
    // goes. Setting the rows to 0 removes the cells, so the column step after it has only widths
    // left to drop.
    if (!ReplaysChanges(this)) {
        const int16_t none = 0;
        SetPropertyById(kTablePropRowCount, &none, 0);
        SetPropertyById(kTablePropColumnCount, &none, 0);
    }
    CStructureRecordOnEntry record(this);
    CDataHolded::unComplete();
}

// ---- cells --------------------------------------------------------------------------------

bool CDrawingTable::AttachChild(CDataUnknown* child)
{
    if (!child || child->GetTypeCode() != kTypeDrawingTableItem) {
        return false;
    }
    ReportDrawingChanged(this);
    return AttachToList(m_cells, child);
}

// The list owns one reference to each cell, and it is given back only if the cell really was in
// the list. A child of another type, or null, is ignored.
void CDrawingTable::DetachChild(CDataUnknown* child)
{
    auto* cell = child && child->GetTypeCode() == kTypeDrawingTableItem
                     ? ExactCast<CDrawingTableItem>(child)
                     : nullptr;
    if (!cell) {
        return;
    }
    ReportDrawingChanged(this);
    if (m_cells.Remove(cell)) {
        cell->Release();
    }
}

void CDrawingTable::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    if (typeCode != kTypeDrawingTableItem) {
        out.ResetObjectPtr();
        return;
    }
    MakeListIterator(static_cast<XChDrawingTable*>(this), m_cells, out);
}

bool CDrawingTable::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    if (typeCode != kTypeDrawingTableItem) {
        out.ResetObjectPtr();
        return false;
    }
    return FindObjectInListById(m_cells, id, &out);
}

CDrawingTableItem* CDrawingTable::CellAt(int32_t row, int32_t column) const
{
    // The range check must come before the id is built, since MakeCellId keeps just 16 bits of
    // each number: row 65536 would otherwise find the cell of row 0, and row -1 would ask for row
    // 65535.
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns) {
        return nullptr;
    }
    return m_cells.FindById(MakeCellId(row, column));
}

// Returns a bare pointer that stays valid through the list's reference after the local one ends.
// That is why the list is asked whether it took the cell, and null is returned if it did not.
CDrawingTableItem* CDrawingTable::AddCell(int32_t row, int32_t column)
{
    CDataFactory* factory = GetDataFactory();
    XPtr<CDrawingTableItem> cell = CDrawingTableItem::Make(this, MakeCellId(row, column));
    if (!factory || !cell) {
        return nullptr;
    }
    factory->AddObject(cell.Get());
    return m_cells.Contains(cell.Get()) ? cell.Get() : nullptr;
}

// A place outside the grid or without a cell sets out to null and returns false. Passing a null
// out just asks whether the cell exists.
bool CDrawingTable::GetCell(int32_t row, int32_t column, XPtr<XChDrawingTableItem>* out)
{
    CDrawingTableItem* cell = CellAt(row, column);
    if (out) {
        *out = XPtr<XChDrawingTableItem>(cell);
    }
    return cell != nullptr;
}

// Derives ids from list positions alone, so it is right only when the list already stands row
// after row. With 3 columns, place 7 becomes row 2, column 1, which is id 0x00010002.
void CDrawingTable::RenumberCells()
{
    // Every cell takes the id of its place; the id index follows.
    std::vector<CDrawingTableItem*> cells = m_cells.TakeAll();
    // A table without columns would otherwise divide by zero below.
    const int32_t columns = std::max(m_columns, 1);
    for (size_t place = 0; place < cells.size(); ++place) {
        const auto index = static_cast<int32_t>(place);
        // The id changes while the cell is out of the list and before it is appended again, so the
        // index never holds a cell under an outdated id.
        cells[place]->SetObjectId(MakeCellId(index / columns, index % columns));
        m_cells.Append(cells[place]);
    }
}

// ---- counts and sizes ---------------------------------------------------------------------

bool CDrawingTable::AcceptsGrid(int64_t rows, int64_t columns)
{
    if (rows < 0 || columns < 0) {
        return false;
    }
    if (rows * columns > kMaxCells) {
        SetLastError(kErrValueRejected);
        return false;
    }
    return true;
}

// Works on a copy of the heights and stores the count and heights last, so CellAt still tests
// against the old row count while cells come and go. The result is 0 for a refused count as well;
// callers must read RowCount to learn the outcome.
int32_t CDrawingTable::SetRowCount(int32_t count)
{
    if (count == m_rows || !AcceptsGrid(count, m_columns)) {
        return 0;
    }
    CDataFactory* factory = GetDataFactory();
    const bool makeCells = !ReplaysChanges(this);
    const int32_t old = m_rows;
    std::vector<double> heights = m_heights;
    if (count > old) {
        heights.resize(static_cast<size_t>(count), kNewRowHeight);
        // New rows belong at the end of the list, which is where added cells are appended, so
        // going row by row and column by column needs no moves.
        for (int32_t row = old; makeCells && row < count; ++row) {
            for (int32_t column = 0; column < m_columns; ++column) {
                AddCell(row, column);
            }
        }
    } else {
        // Shrinking loses heights that growing back could only fill with kNewRowHeight, so the
        // full old list is recorded ahead of the count change.
        if (factory) {
            factory->RecordValueBefore(this, kTablePropRowHeights, m_heights.data(),
                                       static_cast<int32_t>(m_heights.size()));
        }
        heights.resize(static_cast<size_t>(count));
        // The cells of the rows that go stand at the end of the list.
        for (int32_t row = old - 1; makeCells && row >= count; --row) {
            // Goes backwards so that the cell removed is the last in the list each time. Going
            // from 3 rows to 2 with 2 columns removes (2, 1) and then (2, 0).
            for (int32_t column = m_columns - 1; column >= 0; --column) {
                CDrawingTableItem* cell = m_cells.FindById(MakeCellId(row, column));
                if (cell && factory) {
                    factory->RemoveObject(cell);
                }
            }
        }
    }
    if (factory) {
        // Recorded as int16_t because SetPropertyById loads a count with that width.
        const auto before = static_cast<int16_t>(old);
        const auto after = static_cast<int16_t>(count);
        factory->RecordValueChange(this, kTablePropRowCount, &before, &after, 0, 0);
    }
    m_rows = count;
    m_heights = std::move(heights);
    ReportDrawingChanged(this);
    return 0;
}

// Same pattern as SetRowCount, but cells of a column are spread through the list, so adding and
// removing them also needs moves. Cells that stay keep their ids, since an id does not depend on
// the number of columns.
int32_t CDrawingTable::SetColumnCount(int32_t count)
{
    if (count == m_columns || !AcceptsGrid(m_rows, count)) {
        return 0;
    }
    CDataFactory* factory = GetDataFactory();
    const bool makeCells = !ReplaysChanges(this);
    const int32_t old = m_columns;
    std::vector<double> widths = m_widths;
    if (count > old) {
        widths.resize(static_cast<size_t>(count), kNewColumnWidth);
        if (makeCells) {
            // Each row's new cells go right before the first cell of the next row.
            std::vector<CDrawingTableItem*> nextRowStarts(static_cast<size_t>(m_rows), nullptr);
            // The last row keeps null, which stands for the end of the list. When there were no
            // columns before, the lookups find nothing and plain appending already gives row
            // order.
            for (int32_t row = 0; row + 1 < m_rows; ++row) {
                nextRowStarts[static_cast<size_t>(row)] = m_cells.FindById(MakeCellId(row + 1, 0));
            }
            for (int32_t row = 0; row < m_rows; ++row) {
                for (int32_t column = old; column < count; ++column) {
                    if (CDrawingTableItem* cell = AddCell(row, column)) {
                        // A new cell is appended at the end and then moved into its row. Going
                        // from 1 to 3 columns with 2 rows, (0, 1) and then (0, 2) are put before
                        // (1, 0), which leaves (0, 0), (0, 1), (0, 2), (1, 0).
                        SObjectPair move{cell, nextRowStarts[static_cast<size_t>(row)]};
                        SetPropertyById(kStructureBefore, &move, kTypeDrawingTableItem);
                    }
                }
            }
        }
    } else {
        if (factory) {
            factory->RecordValueBefore(this, kTablePropColumnWidths, m_widths.data(),
                                       static_cast<int32_t>(m_widths.size()));
        }
        widths.resize(static_cast<size_t>(count));
        if (makeCells) {
            // The cells are collected first because removing them changes the list being walked.
            std::vector<CDrawingTableItem*> going;
            for (CDrawingTableItem* cell : m_cells.Items()) {
                if (ColumnOf(cell->GetId()) >= count) {
                    going.push_back(cell);
                }
            }
            for (auto it = going.rbegin(); it != going.rend(); ++it) {
                // Keeps the cell alive through the move and the removal, in which the list gives
                // up its reference.
                XPtr<CDataUnknown> hold(*it);
                // The recorded move to the end comes before the removal, so the cell's old place
                // is recorded too. The removal alone would not tell where in its row the cell
                // stood.
                SObjectPair move{*it, nullptr};
                SetPropertyById(kStructureBefore, &move, kTypeDrawingTableItem);
                if (factory) {
                    factory->RemoveObject(*it);
                }
            }
        }
    }
    if (factory) {
        const auto before = static_cast<int16_t>(old);
        const auto after = static_cast<int16_t>(count);
        factory->RecordValueChange(this, kTablePropColumnCount, &before, &after, 0, 0);
    }
    m_columns = count;
    m_widths = std::move(widths);
    ReportDrawingChanged(this);
    return 0;
}

int32_t CDrawingTable::SetSizes(int32_t propertyId, const void* value, int32_t count)
{
    const bool widths = propertyId == kTablePropColumnWidths;
    std::vector<double>& current = widths ? m_widths : m_heights;
    // One size per column or row: a list of another length is cut or filled up.
    const auto wanted = static_cast<size_t>(widths ? m_columns : m_rows);
    std::vector<double> sizes(wanted, widths ? kNewColumnWidth : kNewRowHeight);
    // A null value or a count of zero or less copies nothing, which resets all sizes to the
    // default.
    const size_t given = value && count > 0 ? std::min(static_cast<size_t>(count), wanted) : 0;
    if (given > 0) {
        std::memcpy(sizes.data(), value, given * sizeof(double));
    }
    // This form of std::equal also compares the lengths, so lists of different length are never
    // taken as the same.
    const bool same = std::equal(sizes.begin(), sizes.end(), current.begin(), current.end(),
                                 [](double a, double b) { return IsNearlyEqual(a, b); });
    if (same) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, propertyId, current.data(), sizes.data(),
                                   static_cast<int32_t>(current.size()),
                                   static_cast<int32_t>(sizes.size()));
    }
    current = std::move(sizes);
    ReportDrawingChanged(this);
    return 0;
}

void CDrawingTable::SetSizesArray(int32_t propertyId, const std::vector<double>& sizes)
{
    SetPropertyById(propertyId, sizes.data(), static_cast<int32_t>(sizes.size()));
}

// Takes the id of a line format record, not the record. Both the old and the new record are handed
// to the factory before the reference is replaced.
int32_t CDrawingTable::SetLineFormat(int32_t id)
{
    XPtr<CDataUnknown> found = FindFormatRecord(this, kTypeLineFmt, id);
    if (found == m_lineFormat) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, kTablePropLineFormat, m_lineFormat.Get(), found.Get());
    }
    m_lineFormat = found;
    ReportDrawingChanged(this);
    return 0;
}

int32_t CDrawingTable::SetOptions(uint8_t options)
{
    if (options == m_options) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kTablePropOptions, &m_options, &options, 0, 0);
    }
    m_options = options;
    ReportDrawingChanged(this);
    return 0;
}

// Moves one cell within the list without touching its id, so a series of moves has to end in
// kTablePropMovesEnd to bring ids and places together again. The extra argument must carry the
// cell type code.
int32_t CDrawingTable::MoveCell(int32_t code, const void* value, int32_t extra)
{
    if (extra != kTypeDrawingTableItem || !value) {
        return 0;
    }
    const auto* pair = static_cast<const SObjectPair*>(value);
    auto* cell = pair->object && pair->object->GetTypeCode() == kTypeDrawingTableItem
                     ? ExactCast<CDrawingTableItem>(pair->object)
                     : nullptr;
    auto* place = pair->reference && pair->reference->GetTypeCode() == kTypeDrawingTableItem
                      ? ExactCast<CDrawingTableItem>(pair->reference)
                      : nullptr;
    // A reference cell that is not in this table's list is treated as no reference.
    if (place && !m_cells.Holds(place)) {
        place = nullptr;
    }
    // Receives the neighbour the cell had before the move, which is recorded as the old value.
    XPtr<CDataUnknown> previous;
    const bool moved = code == kStructureAfter ? ywx::MoveAfter(m_cells, cell, place, &previous)
                                               : ywx::MoveBefore(m_cells, cell, place, &previous);
    if (!moved) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChangeNewFirst(cell, code, place, previous.Get());
    }
    ReportDrawingChanged(this);
    return 0;
}

// Value types depend on the id: int16_t for counts, int32_t for the line format id, uint8_t for
// options, and an array of doubles for sizes with extra as its length. A null value is ignored for
// counts, format and options, but resets sizes to defaults.
int32_t CDrawingTable::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    CDataFactory* factory = GetDataFactory();
    switch (propertyId) {
        case kTablePropRowCount:
            return value ? SetRowCount(LoadValue<int16_t>(value)) : 0;
        case kTablePropColumnCount:
            return value ? SetColumnCount(LoadValue<int16_t>(value)) : 0;
        case kTablePropRowHeights:
        case kTablePropColumnWidths:
            return SetSizes(propertyId, value, extra);
        case kTablePropLineFormat:
            return value ? SetLineFormat(LoadValue<int32_t>(value)) : 0;
        case kTablePropOptions:
            return value ? SetOptions(LoadValue<uint8_t>(value)) : 0;
        case kTablePropMovesBegin:
            if (factory) {
                // Recorded under the end id, not the begin id: undo reaches this entry after
                // taking back the moves, and it is the end id that renumbers the cells.
                factory->RecordValueBefore(this, kTablePropMovesEnd, nullptr, 0);
            }
            return 0;
        case kTablePropMovesEnd:
            if (factory) {
                // The counterpart for redo, which meets this entry after repeating the moves and
                // renumbers there.
                factory->RecordValueAfter(this, kTablePropMovesEnd, nullptr, 0);
            }
            RenumberCells();
            ReportDrawingChanged(this);
            return 0;
        case kStructureAfter:
        case kStructureBefore:
            return MoveCell(propertyId, value, extra);
        default:
            return CDataHolded::SetPropertyById(propertyId, value, extra);
    }
}

// ---- moving columns and rows --------------------------------------------------------------

void CDrawingTable::MoveColumn(int32_t from, int32_t to)
{
    if (from < 0 || to < 0 || from >= m_columns || to >= m_columns) {
        return;
    }
    CDoingScope doing(GetDataFactory());
    std::vector<double> widths = m_widths;
    std::swap(widths[static_cast<size_t>(from)], widths[static_cast<size_t>(to)]);
    SetSizesArray(kTablePropColumnWidths, widths);
    if (from == to) {
        return;
    }
    SetPropertyById(kTablePropMovesBegin, nullptr, 0);
    // The cell goes past the target when moving right and in front of it when moving left. With
    // columns A B C, moving 0 to 2 gives B C A, and moving 2 to 0 gives C A B.
    const int32_t code = from < to ? kStructureAfter : kStructureBefore;
    for (int32_t row = 0; row < m_rows; ++row) {
        // Lookups by the old ids work for all rows because renumbering waits until the end
        // bracket. A row lacking either cell is skipped.
        SObjectPair move{m_cells.FindById(MakeCellId(row, from)),
                         m_cells.FindById(MakeCellId(row, to))};
        if (move.object && move.reference) {
            SetPropertyById(code, &move, kTypeDrawingTableItem);
        }
    }
    SetPropertyById(kTablePropMovesEnd, nullptr, 0);
}

void CDrawingTable::MoveRow(int32_t from, int32_t to)
{
    if (from < 0 || to < 0 || from >= m_rows || to >= m_rows) {
        return;
    }
    CDoingScope doing(GetDataFactory());
    std::vector<double> heights = m_heights;
    std::swap(heights[static_cast<size_t>(from)], heights[static_cast<size_t>(to)]);
    SetSizesArray(kTablePropRowHeights, heights);
    if (from == to) {
        return;
    }
    SetPropertyById(kTablePropMovesBegin, nullptr, 0);
    // The row's cells go, in column order, before the first cell of the row they come to stand
    // in front of: the row after the target when moving down (the end past the last row).
    const int32_t before = from < to ? to + 1 : to;
    CDrawingTableItem* place = before < m_rows ? m_cells.FindById(MakeCellId(before, 0)) : nullptr;
    for (int32_t column = 0; column < m_columns; ++column) {
        // The same place serves for the whole row: inserting each cell right before it keeps them
        // in column order.
        SObjectPair move{m_cells.FindById(MakeCellId(from, column)), place};
        if (move.object) {
            SetPropertyById(kStructureBefore, &move, kTypeDrawingTableItem);
        }
    }
    SetPropertyById(kTablePropMovesEnd, nullptr, 0);
}

// ---- styles -------------------------------------------------------------------------------

bool CDrawingTable::GetStyle(XProperty& property, uint8_t flag)
{
    switch (property.GetPropId()) {
        case kPropLineStyle: {
            CLineStyle* line = RecordOf<CLineStyle>(property);
            if (!line) {
                return false;
            }
            const uint32_t wanted =
                property.GetMask() ? property.GetMask() : CLineStyle::kAllFieldsMask;
            // The format record is asked just for the fields it keeps; the arrow ends are cleared
            // here and their bits put back into the mask afterwards.
            property.SetMask(wanted & kLineFormatFields);
            if (m_lineFormat) {
                XVariant target = XVariant::InitObject(&property);
                m_lineFormat->GetName(target);
            }
            if (wanted & CLineStyle::kMaskStartArrow) {
                ClearArrowFormat(line->startArrow);
            }
            if (wanted & CLineStyle::kMaskEndArrow) {
                ClearArrowFormat(line->endArrow);
            }
            property.SetMask(property.GetMask() | (wanted & kArrowFields));
            property.ClearFieldMask(property.GetMarkedMask());
            property.OrFieldMask(kLineFormatFields);
            return true;
        }
        case kPropDrawingTableStyle: {
            S* style = RecordOf<S>(property);
            if (!style) {
                return false;
            }
            const uint32_t wanted = property.GetMask() ? property.GetMask() : S::kAllFieldsMask;
            // The mask tells the caller which fields were asked for, though the counts, sizes and
            // flag are filled in regardless of it.
            style->mask = wanted & S::kAllFieldsMask;
            style->columnCount = static_cast<int16_t>(m_columns);
            style->columnWidths.SetDoubleArray(static_cast<int32_t>(m_widths.size()),
                                               m_widths.data());
            style->rowCount = static_cast<int16_t>(m_rows);
            style->rowHeights.SetDoubleArray(static_cast<int32_t>(m_heights.size()),
                                             m_heights.data());
            style->tableFlag = m_options & 1;
            return true;
        }
        default:
            return CDataHolded::GetStyle(property, flag);
    }
}

void CDrawingTable::SetStyle(XProperty& property)
{
    switch (property.GetPropId()) {
        case kPropLineStyle: {
            // The mask is narrowed for the call and then restored, so the caller gets the property
            // back with the mask it passed in.
            const uint32_t saved = property.GetMask();
            property.SetMask(saved & kLineSetFields);
            SetInternedProperty(&property, m_lineFormat.Get(), kTablePropLineFormat, kTypeLineFmt,
                                kLineFormatFields);
            property.SetMask(saved);
            break;
        }
        case kPropDrawingTableStyle: {
            const S* style = RecordOf<S>(property);
            if (!style) {
                break;
            }
            // Each count goes ahead of its sizes. If a table of 2 columns got 4 widths first,
            // SetSizes would cut them to 2 and the later count would fill the rest with defaults.
            if (style->mask & S::kMaskColumnCount) {
                SetPropertyById(kTablePropColumnCount, &style->columnCount, 0);
            }
            if ((style->mask & S::kMaskColumnWidths) && style->columnWidths.Kind() == kVarDoubles) {
                SetSizesArray(kTablePropColumnWidths, SizesOf(style->columnWidths));
            }
            if (style->mask & S::kMaskRowCount) {
                SetPropertyById(kTablePropRowCount, &style->rowCount, 0);
            }
            if ((style->mask & S::kMaskRowHeights) && style->rowHeights.Kind() == kVarDoubles) {
                SetSizesArray(kTablePropRowHeights, SizesOf(style->rowHeights));
            }
            if (style->mask & S::kMaskTableFlag) {
                // Only the lowest bit belongs to the style flag; the others are kept. Options 6
                // with the flag set become 7.
                const auto options =
                    static_cast<uint8_t>((m_options & ~1u) | (style->tableFlag ? 1u : 0u));
                SetPropertyById(kTablePropOptions, &options, 0);
            }
            break;
        }
        default:
            break;
    }
}

// Hands out a pointer to a static array that the caller must not free. The count is returned even
// when kinds is null.
int32_t CDrawingTable::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kTableKinds;
    }
    return static_cast<int32_t>(std::size(kTableKinds));
}

bool CDrawingTable::GetTableStyle(CDrawingTableStyle& style)
{
    return GetRecordStyle(style, kPropDrawingTableStyle, 0);
}

bool CDrawingTable::GetLineStyle(CLineStyle& style)
{
    return GetRecordStyle(style, kPropLineStyle, 0);
}

// ---- storing ------------------------------------------------------------------------------

void CDrawingTable::WriteReferences(XAction& action)
{
    if (m_lineFormat) {
        action.OnReference(m_lineFormat.Get());
    }
    CDataHolded::WriteReferences(action);
}

void CDrawingTable::WriteProperties(XAction& action)
{
    const int32_t line = IdOrNone(m_lineFormat.Get());
    action.OnProperty(kTablePropLineFormat, &line, 0);
    // Counts are written ahead of their size lists, as SetSizes fits a list to the count in force,
    // and as int16_t to match what SetPropertyById loads.
    const auto columns = static_cast<int16_t>(m_columns);
    action.OnProperty(kTablePropColumnCount, &columns, 0);
    action.OnProperty(kTablePropColumnWidths, m_widths.data(),
                      static_cast<int32_t>(m_widths.size()));
    const auto rows = static_cast<int16_t>(m_rows);
    action.OnProperty(kTablePropRowCount, &rows, 0);
    action.OnProperty(kTablePropRowHeights, m_heights.data(),
                      static_cast<int32_t>(m_heights.size()));
    action.OnProperty(kTablePropOptions, &m_options, 0);
    CDataHolded::WriteProperties(action);
}

void CDrawingTable::WriteChildren(XAction& action)
{
    ForEachInListIf(m_cells, action, nullptr, nullptr);
    CDataHolded::WriteChildren(action);
}

}  // namespace ywx
