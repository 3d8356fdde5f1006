/*
 * Keeps a box layout as a value: a grid of cells stored row by row, two header and two footer
 * cells, and the lines between rows and between columns. Cells and lines are filed by an id made
 * of row and column, so whatever moves cells must also rewrite their ids. Changes to counts,
 * margins and flags arrive as properties in ReadProperty, where a new count adds or drops cells
 * and lines. Attach freezes the layout and lists its field definitions; from then on SetStyle and
 * AssignFrom leave it alone. The value cache finds equal layouts through ContentHash and IsEqual,
 * which have to agree.
 */
#include "boxes/ls/CBoxLayout.h"

#include <QHash>
#include <algorithm>
#include <functional>

#include "boxes/ls/CItemField.h"
#include "boxes/ls/CItemLabel.h"
#include "boxes/ls/CItemsRow.h"
#include "boxes/ls/CSeparator.h"
#include "boxes/ls/LSStyleAccess.h"
#include "core/CDataCacher.h"
#include "core/CDataFactory.h"
#include "core/DataCreators.h"
#include "core/ResultCodes.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "definitions/XChFieldDef.h"
#include "styles/CL5PosStyle.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/EXProperty.h"
#include "styles/FormatRecordSupport.h"
#include "undo/XAction.h"

namespace ywx {

using ywxls::kFooterRow;
using ywxls::kHeaderRow;
using ywxls::MakeGridId;
using ywxls::SplitGridId;

namespace {

using L = CLSBoxLayoutStyle;

constexpr int32_t kLayoutKinds[] = {kPropLSBoxLayoutStyle};

// Field definitions of the picture type do not name the field above a cell: the search passes
// over them.
constexpr int32_t kPictureFieldType = 5;

// The CL5PosStyle a value holds, asking for its layout field; null for anything else.
XPropT<CL5PosStyle>* PositionStyleOf(XObj* object)
{
    return PropertyOver<CL5PosStyle>(object);
}

// Null when the layout field is not marked in the mask, is empty, or holds some other
// implementation of the interface, so callers need just the one check.
CBoxLayout* LayoutIn(XPropT<CL5PosStyle>* style)
{
    if (!style || (style->mask & CL5PosStyle::kMaskBoxLayout) == 0 || !style->boxLayout) {
        return nullptr;
    }
    return dynamic_cast<CBoxLayout*>(style->boxLayout.Get());
}

template <class T>
T LoadOr(const void* value, T fallback)
{
    return value ? LoadPropertyValue<T>(value) : fallback;
}

}  // namespace

// ---- the owner chain ----------------------------------------------------------------------

CBoxLayout* OwningBoxLayout(CDataUnknown* node)
{
    // The walk starts at the node itself, so a layout passed in is its own answer.
    for (CDataUnknown* p = node; p; p = p->GetOwner()) {
        if (p->GetTypeCode() == kTypeBoxLayout) {
            return dynamic_cast<CBoxLayout*>(p);
        }
        // The data factory ends the chain: a node that is its own factory has no layout above it.
        if (p == static_cast<CDataUnknown*>(p->GetDataFactory())) {
            break;
        }
    }
    return nullptr;
}

// A node outside any layout counts as not frozen.
bool IsInFrozenLayout(CDataUnknown* node)
{
    CBoxLayout* layout = OwningBoxLayout(node);
    return layout && layout->IsFrozen();
}

void NoteLayoutContentChanged(CDataUnknown* node)
{
    if (CBoxLayout* layout = OwningBoxLayout(node)) {
        layout->NoteContentChanged();
    }
}

// ---- life cycle ---------------------------------------------------------------------------

CBoxLayout::CBoxLayout(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}

CDataCached* CBoxLayout::Create(CDataUnknown* owner, int32_t id)
{
    auto* layout = new CBoxLayout(owner, id);
    layout->Build();
    return layout;
}

CDataCached* CBoxLayout::CreateDefault(CDataUnknown* owner, XIFHolder* /*host*/)
{
    return Create(owner, 0);
}

void CBoxLayout::Build()
{
    // The defaults come from the style defaults registered for this layout's source. If there are
    // none, every margin gets the same built-in value and the three grid settings are zero.
    XPropAuto<CPropT<L, kPropLSBoxLayoutStyle>> defaults(L::kAllFieldsMask);
    if (!ApplyStyleDefaults(&defaults, DefaultsSourceOf(*this))) {
        defaults.leftMargin = defaults.topMargin = defaults.rightMargin = defaults.bottomMargin =
            L::kDefaultMargin;
        defaults.gridSetting1 = defaults.gridSetting2 = defaults.gridSetting3 = 0;
    }
    m_margins = CDRect(defaults.leftMargin, defaults.topMargin, defaults.rightMargin,
                       defaults.bottomMargin);
    m_flags = {L::GridSettingByte(defaults.gridSetting1), L::GridSettingByte(defaults.gridSetting2),
               L::GridSettingByte(defaults.gridSetting3)};
    // The four band cells can be made before the counts are set, because their places are fixed
    // arrays that CellPlace checks only by column.
    for (const int32_t row : {kHeaderRow, kFooterRow}) {
        MakeCell(row, 0);
        MakeCell(row, 1);
    }
    m_rowCount = 1;
    m_columnCount = 1;
    // The counts and the empty slot have to exist before the cell is made: AttachChild files a
    // cell only where CellPlace finds a place for its id, and refuses it otherwise.
    m_cells.resize(1);
    MakeCell(0, 0);
}

bool CBoxLayout::Attach()
{
    // A layout becomes a shared value of the project: from now on it is never edited.
    Freeze();
    // The base class attaches last, so it already sees the frozen state and the finished list of
    // field definitions.
    return CDataCached::Attach();
}

// Undoes what Freeze did: the layout can be edited again, and the field list is emptied because
// the next Freeze collects it anew.
void CBoxLayout::unComplete()
{
    m_frozen = false;
    m_fieldDefinitions.clear();
    CDataCached::unComplete();
}

void CBoxLayout::DetachAll()
{
    // The node is taken by value, so this reference keeps it alive while detaching clears the
    // layout's own reference to it.
    auto detach = [](XPtr<CDataUnknown> node) {
        if (node) {
            node->Detach();
        }
    };
    // The band cells sit in fixed arrays, so their places are emptied and not removed as in the
    // lists below.
    for (auto* special : {&m_header, &m_footer}) {
        for (XPtr<CRowsCell>& cell : *special) {
            detach(XPtr<CDataUnknown>(cell.Get()));
            cell.ResetObjectPtr();
        }
    }
    for (auto* list : {&m_cells}) {
        // Going from the back keeps every remaining part at the index its id stands for, so
        // DetachChild can still find the right place.
        while (!list->empty()) {
            detach(XPtr<CDataUnknown>(list->back().Get()));
            list->pop_back();
        }
    }
    for (auto* list : {&m_horizontalLines, &m_verticalLines}) {
        while (!list->empty()) {
            detach(XPtr<CDataUnknown>(list->back().Get()));
            list->pop_back();
        }
    }
}

void CBoxLayout::OnFinalRelease()
{
    // Holds the layout itself while its parts are let go, since they refer back to it as their
    // owner.
    XPtr<CDataUnknown> hold(this);
    if (IsDetached()) {
        DetachAll();
    } else {
        // Still filed while its last reference goes: the cache itself is being destroyed, and
        // the parts only lose their references.
        m_header = {};
        m_footer = {};
        m_cells.clear();
        m_horizontalLines.clear();
        m_verticalLines.clear();
    }
    m_fieldDefinitions.clear();
    CDataCached::OnFinalRelease();
}

void CBoxLayout::NoteContentChanged()
{
    // Before it is frozen a layout is not yet a shared value, so there is no stored record whose
    // change would have to be reported.
    if (!m_frozen) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->NoteRecordChanged(*this);
    }
}

// ---- places of cells and lines ------------------------------------------------------------

XPtr<CRowsCell>* CBoxLayout::CellPlace(int32_t id)
{
    // The header and footer rows have special row numbers and exactly two columns, 0 and 1,
    // whatever the size of the grid. Any other id has to lie within the current row and column
    // counts.
    const ywxls::SGridPosition at = SplitGridId(id);
    if (at.row == kHeaderRow || at.row == kFooterRow) {
        if (at.column < 0 || at.column > 1) {
            return nullptr;
        }
        auto& band = at.row == kHeaderRow ? m_header : m_footer;
        return &band[static_cast<size_t>(at.column)];
    }
    if (at.row < 0 || at.row >= m_rowCount || at.column < 0 || at.column >= m_columnCount) {
        return nullptr;
    }
    // Cells are stored row by row: with 3 columns, row 2 and column 1 give index 2 * 3 + 1 = 7.
    const size_t index = static_cast<size_t>(at.row) * static_cast<size_t>(m_columnCount) +
                         static_cast<size_t>(at.column);
    // The counts can be ahead of the list, since AddRows raises the row count before it adds the
    // slots, so the index is checked against the list as well.
    return index < m_cells.size() ? &m_cells[index] : nullptr;
}

XPtr<CGridLine>* CBoxLayout::LinePlace(int32_t id, bool& placeless)
{
    placeless = false;
    const ywxls::SGridPosition at = SplitGridId(id);
    if (at.column == 0 && at.row >= 1 &&
        static_cast<size_t>(at.row - 1) < m_horizontalLines.size()) {
        return &m_horizontalLines[static_cast<size_t>(at.row - 1)];
    }
    if (at.row == 0 && at.column >= 1 &&
        static_cast<size_t>(at.column - 1) < m_verticalLines.size()) {
        return &m_verticalLines[static_cast<size_t>(at.column - 1)];
    }
    placeless = at.row != 0 && at.column != 0;
    return nullptr;
}

CRowsCell* CBoxLayout::CellAt(int32_t row, int32_t column) const
{
    // A row or column beyond 16 bits would wrap into another place.
    if (row < kHeaderRow || row > INT16_MAX || column < 0 || column > INT16_MAX) {
        return nullptr;
    }
    // CellPlace hands out places that can be changed and so is not const. Here the place is only
    // read, which is why casting the const away does no harm.
    XPtr<CRowsCell>* place = const_cast<CBoxLayout*>(this)->CellPlace(MakeGridId(row, column));
    return place ? place->Get() : nullptr;
}

// The layout keeps the cell through the place AttachChild gives it, so the plain pointer stays
// valid after the local reference ends. The slot for this row and column must exist beforehand, or
// attaching fails and the result is null.
CRowsCell* CBoxLayout::MakeCell(int32_t row, int32_t column)
{
    XPtr<CRowsCell> cell = CRowsCell::Make(this, MakeGridId(row, column));
    return cell && cell->Attach() ? cell.Get() : nullptr;
}

// As with cells, the slot in the line list has to be there first. Callers therefore append an
// empty slot and then make the line.
CGridLine* CBoxLayout::MakeLine(int32_t row, int32_t column)
{
    XPtr<CGridLine> line = CGridLine::Make(this, MakeGridId(row, column));
    return line && line->Attach() ? line.Get() : nullptr;
}

// To be called after a cell has moved to another index. With the old id, DetachChild would look in
// the wrong place and leave the cell's reference behind.
void CBoxLayout::PlaceCell(size_t index, int32_t row, int32_t column)
{
    if (XPtr<CRowsCell>& cell = m_cells[index]) {
        cell->SetObjectId(MakeGridId(row, column));
    }
}

// Files a new child under its id and replaces whatever the place held. The result tells the child
// whether the layout accepts it.
bool CBoxLayout::AttachChild(CDataUnknown* child)
{
    const int32_t type = child ? child->GetTypeCode() : kTypeNone;
    switch (type) {
        case kTypeRowsCell: {
            auto* cell = dynamic_cast<CRowsCell*>(child);
            XPtr<CRowsCell>* place = cell ? CellPlace(child->GetId()) : nullptr;
            if (!place) {
                return false;
            }
            *place = XPtr<CRowsCell>(cell);
            NoteContentChanged();
            return true;
        }
        case kTypeGridLine: {
            auto* line = dynamic_cast<CGridLine*>(child);
            bool placeless = false;
            XPtr<CGridLine>* place = line ? LinePlace(child->GetId(), placeless) : nullptr;
            if (!place) {
                // A placeless line is accepted without being kept. A line whose id names a place
                // the grid does not have is refused.
                return line && placeless;
            }
            *place = XPtr<CGridLine>(line);
            NoteContentChanged();
            return true;
        }
        case kTypeSeparator:
        case kTypeItemLabel:
        case kTypeItemField:
            // Free items and separators belong to the layout without a place in it.
            return true;
        default:
            return false;
    }
}

void CBoxLayout::DetachChild(CDataUnknown* child)
{
    const int32_t type = child ? child->GetTypeCode() : kTypeNone;
    if (type == kTypeRowsCell) {
        XPtr<CRowsCell>* place = CellPlace(child->GetId());
        // The place is emptied only if it still holds this very child; by now another cell may
        // have been filed under the same id.
        if (place && static_cast<CDataUnknown*>(place->Get()) == child) {
            // The place may own the last reference, so the child is held until the reset is
            // complete.
            XPtr<CDataUnknown> hold(child);
            place->ResetObjectPtr();
        }
    } else if (type == kTypeGridLine) {
        bool placeless = false;
        XPtr<CGridLine>* place = LinePlace(child->GetId(), placeless);
        if (place && static_cast<CDataUnknown*>(place->Get()) == child) {
            XPtr<CDataUnknown> hold(child);
            place->ResetObjectPtr();
        }
    }
}

bool CBoxLayout::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    // Cleared first, so a type that is not looked up here or an empty place leaves no old object
    // in the result.
    out.ResetObjectPtr();
    if (typeCode == kTypeRowsCell) {
        if (XPtr<CRowsCell>* place = CellPlace(id); place && *place) {
            out = XPtr<CDataUnknown>(place->Get());
        }
    } else if (typeCode == kTypeGridLine) {
        bool placeless = false;
        if (XPtr<CGridLine>* place = LinePlace(id, placeless); place && *place) {
            out = XPtr<CDataUnknown>(place->Get());
        }
    }
    return static_cast<bool>(out);
}

// ---- grid counts --------------------------------------------------------------------------

bool CBoxLayout::AcceptsGrid(int64_t rows, int64_t columns)
{
    // The counts are taken as 64-bit numbers so that the product of two 32-bit counts cannot
    // overflow before it is compared with the bound.
    if (rows >= 1 && columns >= 1 && rows * columns <= kMaxRegularCells) {
        return true;
    }
    SetLastError(kErrValueRejected);
    return false;
}

void CBoxLayout::AddRows(int32_t count)
{
    const int32_t old = m_rowCount;
    // The new count has to be in force before the first MakeCell, because CellPlace rejects rows
    // beyond it.
    m_rowCount = count;
    m_cells.reserve(static_cast<size_t>(count) * static_cast<size_t>(m_columnCount));
    for (int32_t row = old; row < count; ++row) {
        for (int32_t column = 0; column < m_columnCount; ++column) {
            m_cells.emplace_back();
            MakeCell(row, column);
            if (column == 0) {
                m_horizontalLines.emplace_back();
                MakeLine(row, 0);
            }
        }
    }
}

void CBoxLayout::DropRows(int32_t count)
{
    // Rows go from the last cell backwards, each taken off the end of the list.
    for (int32_t row = m_rowCount - 1; row >= count; --row) {
        for (int32_t column = m_columnCount - 1; column >= 0; --column) {
            if (!m_cells.empty()) {
                // This second reference keeps the cell alive while Detach empties its slot; only
                // then is the slot removed.
                XPtr<CRowsCell> last = m_cells.back();
                if (last) {
                    last->Detach();
                }
                m_cells.pop_back();
            }
            if (column == 0 && !m_horizontalLines.empty()) {
                XPtr<CGridLine> line = m_horizontalLines.back();
                if (line) {
                    line->Detach();
                }
                m_horizontalLines.pop_back();
            }
        }
    }
    // Lowered last, because DetachChild needs the old count to find the places of the cells being
    // dropped.
    m_rowCount = count;
}

void CBoxLayout::SetRowCount(int32_t count)
{
    // A refused count leaves the grid as it was, with the last error set by AcceptsGrid. The
    // current count is no change and no error.
    if (count == m_rowCount || !AcceptsGrid(count, m_columnCount)) {
        return;
    }
    if (count < m_rowCount) {
        DropRows(count);
    } else {
        AddRows(count);
    }
}

void CBoxLayout::AddColumns(int32_t count)
{
    const int32_t old = m_columnCount;
    const auto rows = static_cast<size_t>(m_rowCount);
    // Widening shifts the index of every cell after the first row, so the list is rebuilt. Going
    // from 2 columns to 3, the cell at row 1, column 0 moves from index 2 to index 3. Its id names
    // row and column and stays the same.
    std::vector<XPtr<CRowsCell>> cells(rows * static_cast<size_t>(count));
    for (size_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < old; ++column) {
            const size_t from = row * static_cast<size_t>(old) + static_cast<size_t>(column);
            if (from < m_cells.size()) {
                cells[row * static_cast<size_t>(count) + static_cast<size_t>(column)] =
                    std::move(m_cells[from]);
            }
        }
    }
    // The wider list and the new count are put in place before any cell is made, since MakeCell
    // files the new cells through them.
    m_cells = std::move(cells);
    m_columnCount = count;
    for (int32_t row = 0; row < m_rowCount; ++row) {
        for (int32_t column = old; column < count; ++column) {
            MakeCell(row, column);
            // A column needs only one line however many rows there are, so lines are made during
            // the first row.
            if (row == 0) {
                m_verticalLines.emplace_back();
                MakeLine(0, column);
            }
        }
    }
}

void CBoxLayout::DropColumns(int32_t count)
{
    // The old width is used for every index up to the rebuilding below. The member count also
    // stays at it, so DetachChild finds the cells by their ids while they are detached.
    const int32_t old = m_columnCount;
    for (int32_t row = m_rowCount - 1; row >= 0; --row) {
        for (int32_t column = old - 1; column >= count; --column) {
            const size_t index =
                static_cast<size_t>(row) * static_cast<size_t>(old) + static_cast<size_t>(column);
            if (index < m_cells.size()) {
                if (XPtr<CRowsCell> cell = m_cells[index]) {
                    cell->Detach();
                }
                m_cells[index].ResetObjectPtr();
            }
            // Row 0 is visited last and its columns run from right to left, so the line at the
            // back of the list belongs to the column being dropped.
            if (row == 0 && !m_verticalLines.empty()) {
                XPtr<CGridLine> line = m_verticalLines.back();
                if (line) {
                    line->Detach();
                }
                m_verticalLines.pop_back();
            }
        }
    }
    // The places of the dropped columns go in one pass.
    std::vector<XPtr<CRowsCell>> cells;
    cells.reserve(static_cast<size_t>(m_rowCount) * static_cast<size_t>(count));
    for (int32_t row = 0; row < m_rowCount; ++row) {
        for (int32_t column = 0; column < count; ++column) {
            const size_t index =
                static_cast<size_t>(row) * static_cast<size_t>(old) + static_cast<size_t>(column);
            cells.push_back(index < m_cells.size() ? std::move(m_cells[index]) : nullptr);
        }
    }
    m_cells = std::move(cells);
    m_columnCount = count;
}

int32_t CBoxLayout::RightmostEmptyColumn() const
{
    // The last column is left out, because it is the one that goes anyway when no other is empty.
    // Header and footer cells do not count, and a missing cell counts as empty.
    for (int32_t column = m_columnCount - 2; column >= 0; --column) {
        bool empty = true;
        for (int32_t row = 0; row < m_rowCount && empty; ++row) {
            CRowsCell* cell = CellAt(row, column);
            empty = !cell || cell->IsEmpty();
        }
        if (empty) {
            return column;
        }
    }
    return -1;
}

void CBoxLayout::MoveColumnToEnd(int32_t column)
{
    RotateColumns(column, m_columnCount - 1);
}

void CBoxLayout::SetColumnCount(int32_t count)
{
    if (count == m_columnCount || !AcceptsGrid(m_rowCount, count)) {
        return;
    }
    // Applies only when exactly one column goes; a larger cut takes the columns at the right end,
    // empty or not.
    if (count == m_columnCount - 1) {
        // One column fewer: an empty column goes rather than one with content.
        const int32_t empty = RightmostEmptyColumn();
        // With columns 0, 1, 2 and column 1 empty, the order becomes 0, 2, 1 and the empty one is
        // dropped. If none is empty, the last column is moved onto itself, which does nothing.
        MoveColumnToEnd(empty >= 0 ? empty : m_columnCount - 1);
    }
    if (count < m_columnCount) {
        DropColumns(count);
    } else {
        AddColumns(count);
    }
}

// Moves one row to another position and shifts the rows between by one. Only the cells move; the
// horizontal lines stay where they are, as do their formats. Equal or out-of-range positions
// change nothing.
void CBoxLayout::RotateRows(int32_t from, int32_t to)
{
    if (from == to || from < 0 || to < 0 || from >= m_rowCount || to >= m_rowCount) {
        return;
    }
    const auto columns = static_cast<size_t>(m_columnCount);
    const int32_t low = std::min(from, to);
    const int32_t high = std::max(from, to);
    if (m_cells.size() < static_cast<size_t>(m_rowCount) * columns) {
        return;
    }
    auto rowStart = [&](int32_t row) {
        return m_cells.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(row) * columns);
    };
    // Moving up brings the high row to the front of the range: from 3 to 1 turns 0 1 2 3 into 0 3
    // 1 2. Moving down sends the low row to its end: from 1 to 3 gives 0 2 3 1.
    if (from > to) {
        std::rotate(rowStart(low), rowStart(high), rowStart(high + 1));
    } else {
        std::rotate(rowStart(low), rowStart(low + 1), rowStart(high + 1));
    }
    // Every row in the range has a new position, so the ids are rewritten to match before the
    // change is reported.
    for (int32_t row = low; row <= high; ++row) {
        for (int32_t column = 0; column < m_columnCount; ++column) {
            PlaceCell(static_cast<size_t>(row) * columns + static_cast<size_t>(column), row,
                      column);
        }
    }
    NoteContentChanged();
}

// The same move for columns, done within each row because a column's cells are not next to each
// other in the list. Moving column 0 to 2 turns A B C into B C A in every row. Vertical lines stay
// in place.
void CBoxLayout::RotateColumns(int32_t from, int32_t to)
{
    if (from == to || from < 0 || to < 0 || from >= m_columnCount || to >= m_columnCount) {
        return;
    }
    const auto columns = static_cast<size_t>(m_columnCount);
    if (m_cells.size() < static_cast<size_t>(m_rowCount) * columns) {
        return;
    }
    const int32_t low = std::min(from, to);
    const int32_t high = std::max(from, to);
    for (int32_t row = 0; row < m_rowCount; ++row) {
        const auto start =
            m_cells.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(row) * columns);
        if (from > to) {
            std::rotate(start + low, start + high, start + high + 1);
        } else {
            std::rotate(start + low, start + low + 1, start + high + 1);
        }
        for (int32_t column = low; column <= high; ++column) {
            PlaceCell(static_cast<size_t>(row) * columns + static_cast<size_t>(column), row,
                      column);
        }
    }
    NoteContentChanged();
}

bool CBoxLayout::InsertRow(int32_t index)
{
    const int32_t last = m_rowCount;
    const auto count = static_cast<int16_t>(last + 1);
    // The count travels as a 16-bit value, so the largest such number is refused here, before the
    // converted value is used.
    if (last >= INT16_MAX || !AcceptsGrid(last + 1, m_columnCount)) {
        return false;
    }
    SetPropertyById(kLSLayoutPropRowCount, &count, 0);
    // SetPropertyById gives no result to check, so the count itself shows whether the row was
    // really added.
    if (m_rowCount != last + 1) {
        return false;
    }
    // The new row is made at the end and then moved. With two rows and index 0 the order becomes
    // 2, 0, 1. An index below zero puts it first, and one past the end leaves it last.
    RotateRows(last, std::clamp(index, 0, last));
    return true;
}

bool CBoxLayout::InsertColumn(int32_t index)
{
    const int32_t last = m_columnCount;
    const auto count = static_cast<int16_t>(last + 1);
    if (last >= INT16_MAX || !AcceptsGrid(m_rowCount, last + 1)) {
        return false;
    }
    SetPropertyById(kLSLayoutPropColumnCount, &count, 0);
    if (m_columnCount != last + 1) {
        return false;
    }
    // As for rows, the new column is made at the right end and moved, with the index limited to
    // the valid range.
    RotateColumns(last, std::clamp(index, 0, last));
    return true;
}

bool CBoxLayout::DeleteRow(int32_t index)
{
    // A single row has no grid line to give up: it stays.
    if (m_rowCount <= 1 || index < 0 || index >= m_rowCount) {
        return false;
    }
    // Lowering the row count always takes the last row, so the row to delete is moved there first.
    RotateRows(index, m_rowCount - 1);
    const auto count = static_cast<int16_t>(m_rowCount - 1);
    SetPropertyById(kLSLayoutPropRowCount, &count, 0);
    return true;
}

bool CBoxLayout::DeleteColumn(int32_t index)
{
    if (m_columnCount <= 1 || index < 0 || index >= m_columnCount) {
        return false;
    }
    MoveColumnToEnd(index);
    // DropColumns is called directly because SetColumnCount, asked for one column fewer, would
    // look for an empty column and could drop that one instead of the column just moved to the
    // end.
    DropColumns(m_columnCount - 1);
    // The column count did not go through the property path here, so the change is reported by
    // hand.
    if (CDataFactory* factory = GetDataFactory()) {
        factory->NoteRecordChanged(*this);
    }
    return true;
}

// ---- properties and styles ----------------------------------------------------------------

void CBoxLayout::ReadProperty(int32_t propertyId, const void* value, int32_t /*extra*/)
{
    // The value must point to exactly the type read below: a double for margins, a 16-bit count, a
    // byte for flags. Without a value the property is left as it is.
    if (!value) {
        return;
    }
    switch (propertyId) {
        case kLSLayoutPropTopMargin:
            m_margins.top = LoadPropertyValue<double>(value);
            break;
        case kLSLayoutPropLeftMargin:
            m_margins.left = LoadPropertyValue<double>(value);
            break;
        case kLSLayoutPropRightMargin:
            m_margins.right = LoadPropertyValue<double>(value);
            break;
        case kLSLayoutPropBottomMargin:
            m_margins.bottom = LoadPropertyValue<double>(value);
            break;
        case kLSLayoutPropRowCount:
            // Not a plain assignment: cells and lines are added or dropped at once, and a count
            // beyond the bound is ignored.
            SetRowCount(LoadPropertyValue<int16_t>(value));
            break;
        case kLSLayoutPropColumnCount:
            SetColumnCount(LoadPropertyValue<int16_t>(value));
            break;
        case kLSLayoutPropFlag1:
            m_flags[0] = LoadPropertyValue<uint8_t>(value);
            break;
        case kLSLayoutPropFlag2:
            m_flags[1] = LoadPropertyValue<uint8_t>(value);
            break;
        case kLSLayoutPropFlag3:
            m_flags[2] = LoadPropertyValue<uint8_t>(value);
            break;
        default:
            break;
    }
}

void CBoxLayout::WriteProperties(XAction& action)
{
    action.OnProperty(kLSLayoutPropTopMargin, &m_margins.top, 0);
    action.OnProperty(kLSLayoutPropLeftMargin, &m_margins.left, 0);
    action.OnProperty(kLSLayoutPropRightMargin, &m_margins.right, 0);
    action.OnProperty(kLSLayoutPropBottomMargin, &m_margins.bottom, 0);
    // The counts are kept as 32-bit numbers but handed over as 16-bit ones, the type ReadProperty
    // loads, so copies are needed to point at.
    const auto rows = static_cast<int16_t>(m_rowCount);
    const auto columns = static_cast<int16_t>(m_columnCount);
    action.OnProperty(kLSLayoutPropRowCount, &rows, 0);
    action.OnProperty(kLSLayoutPropColumnCount, &columns, 0);
    const int32_t ids[] = {kLSLayoutPropFlag1, kLSLayoutPropFlag2, kLSLayoutPropFlag3};
    for (size_t i = 0; i < m_flags.size(); ++i) {
        const auto flag = static_cast<uint8_t>(m_flags[i]);
        action.OnProperty(ids[i], &flag, 0);
    }
}

void CBoxLayout::AcceptAction(XAction& action)
{
    // Properties come before children because the counts set the size of the grid: applied in this
    // order, every cell and line finds its place when it is attached.
    WriteProperties(action);
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
    auto child = [&](CDataUnknown* node) {
        if (node) {
            action.OnChild(node);
        }
    };
    // Header, regular cells, horizontal lines, vertical lines, footer. Empty slots are passed
    // over; the ids of the children, not their order, tell where they belong.
    child(m_header[0].Get());
    child(m_header[1].Get());
    for (const XPtr<CRowsCell>& cell : m_cells) {
        child(cell.Get());
    }
    for (const XPtr<CGridLine>& line : m_horizontalLines) {
        child(line.Get());
    }
    for (const XPtr<CGridLine>& line : m_verticalLines) {
        child(line.Get());
    }
    child(m_footer[0].Get());
    child(m_footer[1].Get());
}

int32_t CBoxLayout::GetPropIds(const int32_t** kinds)
{
    // A caller that needs only the number of kinds may pass null.
    if (kinds) {
        *kinds = kLayoutKinds;
    }
    return static_cast<int32_t>(std::size(kLayoutKinds));
}

void CBoxLayout::FillLayoutStyle(L& style, uint32_t wanted) const
{
    // The mask starts empty and gains a bit only with its value, so afterwards it tells exactly
    // which members were filled.
    style.mask = 0;
    auto fill = [&](uint32_t field, auto& member, auto value) {
        if (wanted & field) {
            member = value;
            style.mask |= field;
        }
    };
    fill(L::kMaskLeftMargin, style.leftMargin, m_margins.left);
    fill(L::kMaskTopMargin, style.topMargin, m_margins.top);
    fill(L::kMaskRightMargin, style.rightMargin, m_margins.right);
    fill(L::kMaskBottomMargin, style.bottomMargin, m_margins.bottom);
    fill(L::kMaskRowCount, style.rowCount, m_rowCount);
    fill(L::kMaskColumnCount, style.columnCount, m_columnCount);
    fill(L::kMaskGridSetting1, style.gridSetting1, m_flags[0]);
    fill(L::kMaskGridSetting2, style.gridSetting2, m_flags[1]);
    fill(L::kMaskGridSetting3, style.gridSetting3, m_flags[2]);
}

bool CBoxLayout::GetStyle(XProperty& property, uint8_t flag)
{
    L* style = property.GetPropId() == kPropLSBoxLayoutStyle ? RecordOf<L>(property) : nullptr;
    if (!style) {
        return CDataCached::GetStyle(property, flag);
    }
    // An empty mask asks for everything. It has to be read before FillLayoutStyle, which resets
    // the record's mask.
    const uint32_t wanted = property.GetMask() ? property.GetMask() : L::kAllFieldsMask;
    property.ClearFieldMask(property.GetMarkedMask());
    FillLayoutStyle(*style, wanted);
    // A frozen layout tells its values but offers none of them for change.
    if (!m_frozen) {
        property.OrFieldMask(L::kAllFieldsMask);
    }
    return true;
}

void CBoxLayout::SetStyle(XProperty& property)
{
    const L* style =
        property.GetPropId() == kPropLSBoxLayoutStyle ? RecordOf<L>(property) : nullptr;
    // A frozen layout ignores the whole record without setting an error.
    if (!style || m_frozen) {
        return;
    }
    const uint32_t fields = style->mask;
    auto setDouble = [&](uint32_t field, int32_t id, double value) {
        if (fields & field) {
            SetPropertyById(id, &value, 0);
        }
    };
    auto setCount = [&](uint32_t field, int32_t id, int32_t value) {
        if (fields & field) {
            // The count is brought into range before it is narrowed to the 16-bit type the
            // property carries.
            const int16_t count = L::ClampGridCount(value);
            SetPropertyById(id, &count, 0);
        }
    };
    auto setFlag = [&](uint32_t field, int32_t id, int32_t value) {
        if (fields & field) {
            const uint8_t byte = L::GridSettingByte(value);
            SetPropertyById(id, &byte, 0);
        }
    };
    setDouble(L::kMaskTopMargin, kLSLayoutPropTopMargin, style->topMargin);
    setDouble(L::kMaskLeftMargin, kLSLayoutPropLeftMargin, style->leftMargin);
    setDouble(L::kMaskRightMargin, kLSLayoutPropRightMargin, style->rightMargin);
    setDouble(L::kMaskBottomMargin, kLSLayoutPropBottomMargin, style->bottomMargin);
    // Rows are applied before columns, and AcceptsGrid checks each against the other's current
    // value. A caller that changes both at once has to mind the size in between, as AssignFrom
    // does.
    setCount(L::kMaskRowCount, kLSLayoutPropRowCount, style->rowCount);
    setCount(L::kMaskColumnCount, kLSLayoutPropColumnCount, style->columnCount);
    setFlag(L::kMaskGridSetting1, kLSLayoutPropFlag1, style->gridSetting1);
    setFlag(L::kMaskGridSetting2, kLSLayoutPropFlag2, style->gridSetting2);
    setFlag(L::kMaskGridSetting3, kLSLayoutPropFlag3, style->gridSetting3);
}

bool CBoxLayout::GetLayoutStyle(L& style)
{
    return GetStyleRecord(*this, kPropLSBoxLayoutStyle, style);
}

// ---- the value cache's hooks --------------------------------------------------------------

bool CBoxLayout::GetName(XVariant& out)
{
    // Puts this layout into the position style that the caller's variant holds. Anything other
    // than such a style is refused and left untouched.
    XPropT<CL5PosStyle>* style = PositionStyleOf(out.GetObject());
    if (!style) {
        return false;
    }
    if (style->mask & CL5PosStyle::kMaskBoxLayout) {
        style->boxLayout = XPtr<ywxls::ILSBoxLayout>(static_cast<ywxls::ILSBoxLayout*>(this));
    }
    // Bits of other fields are removed, because a layout can answer only for its own field.
    style->mask &= CL5PosStyle::kMaskBoxLayout;
    return true;
}

// Copies the content of the given layout into this one; the given object itself is not adopted. A
// value without a layout sets the last error.
void CBoxLayout::SetName(const XVariant& value)
{
    CBoxLayout* source = LayoutIn(PositionStyleOf(value.GetObject()));
    if (!source) {
        SetLastError(kErrRefused);
        return;
    }
    AssignFrom(source);
}

bool CBoxLayout::IsEqualTo(XProperty* property)
{
    XPropT<CL5PosStyle>* style = PositionStyleOf(property);
    // The check is made here as well as in LayoutIn, because the pointer comparison below reads
    // the field first.
    if (!style || (style->mask & CL5PosStyle::kMaskBoxLayout) == 0 || !style->boxLayout) {
        return false;
    }
    // The same object is equal without looking at its content, which spares the full comparison.
    if (style->boxLayout.Get() == static_cast<ywxls::ILSBoxLayout*>(this)) {
        return true;
    }
    CBoxLayout* other = LayoutIn(style);
    return other && IsEqual(other);
}

// ---- comparing and copying ----------------------------------------------------------------

bool CBoxLayout::IsEqual(ywxls::ILSInfo* other)
{
    auto* that = dynamic_cast<CBoxLayout*>(other);
    if (!that) {
        return false;
    }
    if (that == this) {
        return true;
    }
    // Cheap checks come first, and equal list sizes are what allows the loops below to use one
    // index for both layouts.
    if (m_rowCount != that->m_rowCount || m_columnCount != that->m_columnCount ||
        m_flags != that->m_flags || m_cells.size() != that->m_cells.size() ||
        m_horizontalLines.size() != that->m_horizontalLines.size() ||
        m_verticalLines.size() != that->m_verticalLines.size()) {
        return false;
    }
    // Margins may differ by up to the tolerance and still count as equal, so ContentHash must not
    // depend on them.
    const auto near = [](double a, double b) {
        return (a > b ? a - b : b - a) <= kEqualMarginTolerance;
    };
    if (!near(m_margins.left, that->m_margins.left) || !near(m_margins.top, that->m_margins.top) ||
        !near(m_margins.right, that->m_margins.right) ||
        !near(m_margins.bottom, that->m_margins.bottom)) {
        return false;
    }
    // Two empty slots are equal; an empty one against a filled one is a difference.
    const auto sameCell = [](const XPtr<CRowsCell>& a, const XPtr<CRowsCell>& b) {
        return a && b ? a->SameCell(*b) : (!a && !b);
    };
    const auto sameLine = [](const XPtr<CGridLine>& a, const XPtr<CGridLine>& b) {
        // Line formats are compared by pointer, so two format objects with the same values count
        // as different.
        return a && b ? (a->Flags() == b->Flags() && a->LineFormat() == b->LineFormat())
                      : (!a && !b);
    };
    for (size_t i = 0; i < 2; ++i) {
        if (!sameCell(m_header[i], that->m_header[i]) ||
            !sameCell(m_footer[i], that->m_footer[i])) {
            return false;
        }
    }
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (!sameCell(m_cells[i], that->m_cells[i])) {
            return false;
        }
    }
    for (size_t i = 0; i < m_horizontalLines.size(); ++i) {
        if (!sameLine(m_horizontalLines[i], that->m_horizontalLines[i])) {
            return false;
        }
    }
    for (size_t i = 0; i < m_verticalLines.size(); ++i) {
        if (!sameLine(m_verticalLines[i], that->m_verticalLines[i])) {
            return false;
        }
    }
    return true;
}

bool CBoxLayout::AssignFrom(ywxls::ILSInfo* other)
{
    auto* that = dynamic_cast<CBoxLayout*>(other);
    if (!that || m_frozen) {
        return false;
    }
    if (that == this) {
        return true;
    }
    // Keeps the source alive to the end of the copy, even if changing this layout releases the
    // last other reference to it.
    XPtr<CDataUnknown> hold(static_cast<CDataUnknown*>(that));
    XPropAuto<CPropT<L, kPropLSBoxLayoutStyle>> grid(L::kAllFieldsMask);
    that->FillLayoutStyle(grid, L::kAllFieldsMask);
    // The counts rebuild the grid; the one that shrinks goes first, so that the grid never
    // passes through a size beyond the bound on its way.
    const bool columnsFirst =
        static_cast<int64_t>(grid.rowCount) * m_columnCount > kMaxRegularCells;
    // Growing a tall grid from a wide one shows why the order matters: from 1 row by 100 columns
    // to 100 rows by 1 column, rows first would pass through 10000 cells, columns first through a
    // single one.
    const auto rows = static_cast<int16_t>(grid.rowCount);
    const auto columns = static_cast<int16_t>(grid.columnCount);
    // The counts are set separately below, so they leave the mask and SetStyle passes on only
    // margins and flags.
    grid.mask &= ~(L::kMaskRowCount | L::kMaskColumnCount);
    if (columnsFirst) {
        SetPropertyById(kLSLayoutPropColumnCount, &columns, 0);
    }
    SetPropertyById(kLSLayoutPropRowCount, &rows, 0);
    // When the columns already went first, this repeats the current count and SetColumnCount
    // returns at once.
    SetPropertyById(kLSLayoutPropColumnCount, &columns, 0);
    SetStyle(grid);
    // Content is copied into the cells this layout already has, so they keep their ids and owner.
    // A slot empty on either side is passed over.
    const auto copyCell = [](XPtr<CRowsCell>& target, const XPtr<CRowsCell>& source) {
        if (target && source) {
            target->CopyCell(*source);
        }
    };
    for (size_t i = 0; i < 2; ++i) {
        copyCell(m_header[i], that->m_header[i]);
        copyCell(m_footer[i], that->m_footer[i]);
    }
    const size_t cells = std::min(m_cells.size(), that->m_cells.size());
    for (size_t i = 0; i < cells; ++i) {
        copyCell(m_cells[i], that->m_cells[i]);
    }
    const auto copyLines = [](std::vector<XPtr<CGridLine>>& target,
                              const std::vector<XPtr<CGridLine>>& source) {
        const size_t count = std::min(target.size(), source.size());
        for (size_t i = 0; i < count; ++i) {
            if (target[i] && source[i]) {
                target[i]->AssignFrom(source[i].Get());
            }
        }
    };
    copyLines(m_horizontalLines, that->m_horizontalLines);
    copyLines(m_verticalLines, that->m_verticalLines);
    m_flags[0] = that->m_flags[0];
    m_flags[1] = that->m_flags[1];
    return true;
}

// The copy is a new object from the same factory with an id of its own, filled by AssignFrom. A
// missing factory, a failed creation or a refused copy all end in the same failure result.
bool CBoxLayout::Clone(XPtr<ywxls::ILSBoxLayout>* out)
{
    CDataFactory* factory = GetDataFactory();
    XPtr<CDataUnknown> made;
    if (!factory || !factory->CreateObjectOfType(kTypeBoxLayout, kNextFreeId, &made)) {
        return XQueryFail(out);
    }
    auto* copy = dynamic_cast<CBoxLayout*>(made.Get());
    if (!copy || !copy->AssignFrom(this)) {
        return XQueryFail(out);
    }
    if (out) {
        *out = XPtr<ywxls::ILSBoxLayout>(static_cast<ywxls::ILSBoxLayout*>(copy));
    }
    return true;
}

// ---- cells and lines through the interface -----------------------------------------------

bool CBoxLayout::GetCell(int32_t row, int32_t column, XPtr<ywxls::ILSCell>* out)
{
    // Header and footer rows are reached through their special row numbers. The output may be null
    // when only the existence of the cell matters.
    CRowsCell* cell = CellAt(row, column);
    if (!cell) {
        return XQueryFail(out);
    }
    if (out) {
        *out = XPtr<ywxls::ILSCell>(static_cast<ywxls::ILSCell*>(cell));
    }
    return true;
}

bool CBoxLayout::GetVerticalLine(int32_t index, XPtr<ywxls::ILSLine>* out)
{
    // Index 0 is the line between columns 0 and 1, so a grid with n columns has n - 1 of them.
    CGridLine* line = index >= 0 && static_cast<size_t>(index) < m_verticalLines.size()
                          ? m_verticalLines[static_cast<size_t>(index)].Get()
                          : nullptr;
    if (!line) {
        return XQueryFail(out);
    }
    if (out) {
        *out = XPtr<ywxls::ILSLine>(static_cast<ywxls::ILSLine*>(line));
    }
    return true;
}

bool CBoxLayout::GetHorizontalLine(int32_t index, XPtr<ywxls::ILSLine>* out)
{
    // Index 0 is the line between rows 0 and 1; a single row has none.
    CGridLine* line = index >= 0 && static_cast<size_t>(index) < m_horizontalLines.size()
                          ? m_horizontalLines[static_cast<size_t>(index)].Get()
                          : nullptr;
    if (!line) {
        return XQueryFail(out);
    }
    if (out) {
        *out = XPtr<ywxls::ILSLine>(static_cast<ywxls::ILSLine*>(line));
    }
    return true;
}

// Makes a label that belongs to the layout but sits in no cell. Only the returned pointer refers
// to it here, since AttachChild keeps no reference to free items.
bool CBoxLayout::CreateLabel(XPtr<ywxls::ILSLabel>* out, const QString& text)
{
    XPtr<CItemLabel> label = CItemLabel::Make(this, ywxls::kFreeItemId);
    if (!label) {
        return XQueryFail(out);
    }
    label->SetTextDirectly(text);
    if (out) {
        *out = XPtr<ywxls::ILSLabel>(static_cast<ywxls::ILSLabel*>(label.Get()));
    }
    return true;
}

// The same for a field item. AddFieldItem uses such a free field as the pattern for the one it
// places.
bool CBoxLayout::CreateField(XPtr<ywxls::ILSField>* out, XObj* fieldDef)
{
    XPtr<CItemField> field = CItemField::Make(this, ywxls::kFreeItemId);
    if (!field) {
        return XQueryFail(out);
    }
    field->SetFieldDefDirectly(fieldDef);
    if (out) {
        *out = XPtr<ywxls::ILSField>(static_cast<ywxls::ILSField*>(field.Get()));
    }
    return true;
}

bool CBoxLayout::CreateSeparator(XPtr<ywxls::ILSHSeparator>* out)
{
    XPtr<CSeparator> separator = CSeparator::Make(this, ywxls::kFreeItemId);
    if (!separator) {
        return XQueryFail(out);
    }
    if (out) {
        *out = XPtr<ywxls::ILSHSeparator>(static_cast<ywxls::ILSHSeparator*>(separator.Get()));
    }
    return true;
}

// ---- field definitions --------------------------------------------------------------------

template <class F>
void CBoxLayout::ForEachCell(F&& visit) const
{
    // Missing cells are passed over. The order, header, footer, then rows from the top, decides
    // the order of the field list in Freeze and the result of ContentHash.
    for (const auto* band : {&m_header, &m_footer}) {
        for (const XPtr<CRowsCell>& cell : *band) {
            if (cell) {
                visit(*cell);
            }
        }
    }
    for (const XPtr<CRowsCell>& cell : m_cells) {
        if (cell) {
            visit(*cell);
        }
    }
}

void CBoxLayout::Freeze()
{
    m_frozen = true;
    // Emptied first, so that freezing again does not list the fields twice. A definition used by
    // several items does appear once for each of them.
    m_fieldDefinitions.clear();
    // Header, footer, then the regular rows top to bottom; in each cell its rows top to bottom
    // and their items left to right. A field without a definition lists nothing.
    ForEachCell([&](CRowsCell& cell) {
        for (int32_t r = 0; r < cell.Count(); ++r) {
            CItemsRow* row = cell.ItemsRowAt(r);
            // A row that holds no items, such as a separator, gives no items row, and the loop
            // then ends before its first step.
            for (int32_t i = 0; row && i < row->Count(); ++i) {
                CLSItem* item = row->ItemAt(i);
                if (item && item->GetTypeCode() == kTypeItemField) {
                    if (XChFieldDef* fieldDef = static_cast<CItemField*>(item)->FieldDef()) {
                        m_fieldDefinitions.emplace_back(static_cast<XObj*>(fieldDef));
                    }
                }
            }
        }
    });
}

void CBoxLayout::GetFieldDefinitions(XPtr<XIterator>* out)
{
    if (!out) {
        return;
    }
    XPtr<CStdListIterator> list(new CStdListIterator);
    // The list is filled only by Freeze, so a layout that can still be edited gives an empty
    // iterator. The caller gets a list of its own.
    for (const XPtr<XObj>& fieldDef : m_fieldDefinitions) {
        list->Add(fieldDef.Get());
    }
    *out = XPtr<XIterator>(list.Get());
}

bool CBoxLayout::RowIsEmpty(int32_t row) const
{
    // A missing cell counts as empty, as it does in RightmostEmptyColumn.
    for (int32_t column = 0; column < m_columnCount; ++column) {
        CRowsCell* cell = CellAt(row, column);
        if (cell && !cell->IsEmpty()) {
            return false;
        }
    }
    return true;
}

bool CBoxLayout::RemoveFieldDefinition(XObj* fieldDef)
{
    // Fields are matched by definition id, not by pointer. A negative id matches nothing, as the
    // item loop below requires an id of zero or more.
    const int32_t id = FieldDefIdOf(fieldDef);
    // The cells from the last regular row up, then the footer and the header; in each row from
    // the last column.
    std::vector<CRowsCell*> cells;
    // Four more for the two header and two footer cells.
    cells.reserve(m_cells.size() + 4);
    for (int32_t row = m_rowCount - 1; row >= 0; --row) {
        for (int32_t column = m_columnCount - 1; column >= 0; --column) {
            cells.push_back(CellAt(row, column));
        }
    }
    for (const auto* band : {&m_footer, &m_header}) {
        cells.push_back((*band)[1].Get());
        cells.push_back((*band)[0].Get());
    }
    bool removed = false;
    for (CRowsCell* cell : cells) {
        if (!cell) {
            continue;
        }
        XPtr<CDataUnknown> hold(cell);
        // Rows and items are visited from the end, so a removal does not shift the ones still to
        // come.
        for (int32_t r = cell->Count() - 1; r >= 0; --r) {
            CItemsRow* row = cell->ItemsRowAt(r);
            if (!row) {
                continue;
            }
            for (int32_t i = row->Count() - 1; i >= 0 && id >= 0; --i) {
                CLSItem* item = row->ItemAt(i);
                if (item && item->GetTypeCode() == kTypeItemField &&
                    FieldDefIdOf(static_cast<CItemField*>(item)->FieldDef()) == id) {
                    row->RemoveItem(i);
                    removed = true;
                }
            }
            if (row->IsEmpty()) {
                cell->RemoveRow(r);
            }
        }
        // Separators with no items row below them go, and a run of separators keeps its last.
        bool itemsBelow = false;
        for (int32_t r = cell->Count() - 1; r >= 0; --r) {
            if (!cell->SeparatorAt(r)) {
                itemsBelow = true;
                continue;
            }
            // Take a separator, items, two separators, items. From below, the lower of the pair
            // stays, the upper goes because another separator follows it, and the top one stays.
            // If the last items row was removed, nothing lies below the pair and both go. A row r
            // + 1 exists whenever itemsBelow is set.
            if (!itemsBelow || cell->SeparatorAt(r + 1)) {
                cell->RemoveRow(r);
            }
        }
    }
    if (!removed) {
        return false;
    }
    // Regular rows left empty go, keeping one row; the rows with content keep their order.
    std::vector<int32_t> kept;
    std::vector<int32_t> emptied;
    for (int32_t row = 0; row < m_rowCount; ++row) {
        (RowIsEmpty(row) ? emptied : kept).push_back(row);
    }
    // The kept rows are put in front and the emptied ones behind: with row 1 of four empty, the
    // order becomes 0, 2, 3, 1, and lowering the count to 3 cuts off the empty one.
    if (!emptied.empty() && m_rowCount > 1) {
        const auto columns = static_cast<size_t>(m_columnCount);
        std::vector<XPtr<CRowsCell>> cellsInOrder;
        cellsInOrder.reserve(m_cells.size());
        for (const auto* group : {&kept, &emptied}) {
            for (const int32_t row : *group) {
                for (size_t column = 0; column < columns; ++column) {
                    cellsInOrder.push_back(m_cells[static_cast<size_t>(row) * columns + column]);
                }
            }
        }
        m_cells = std::move(cellsInOrder);
        // The ids must match the new order before the count drops, because the dropped cells are
        // found by their ids when they are detached.
        for (int32_t row = 0; row < m_rowCount; ++row) {
            for (int32_t column = 0; column < m_columnCount; ++column) {
                PlaceCell(static_cast<size_t>(row) * columns + static_cast<size_t>(column), row,
                          column);
            }
        }
        // If every row is empty, one still remains, as a grid has at least one row.
        const auto count = static_cast<int16_t>(std::max<size_t>(kept.size(), 1));
        SetPropertyById(kLSLayoutPropRowCount, &count, 0);
    }
    return true;
}

int32_t CBoxLayout::AddFieldItem(XObj* fieldDef)
{
    // Taken out first so that the field ends up in one place only. This can also remove rows, so
    // the row count is read afterwards.
    RemoveFieldDefinition(fieldDef);
    XPtr<ywxls::ILSField> free;
    if (!CreateField(&free, fieldDef)) {
        return -1;
    }
    const int32_t lastRow = m_rowCount - 1;
    CRowsCell* target = nullptr;
    // Walks left over the empty cells at the end of the last row and keeps the leftmost. In a row
    // with content only in column 0 of three, the field goes into column 1.
    for (int32_t column = m_columnCount - 1; column >= 0; --column) {
        CRowsCell* cell = CellAt(lastRow, column);
        if (!cell || !cell->IsEmpty()) {
            break;
        }
        target = cell;
    }
    // The last cell is taken, so a new row is added at the bottom and its first cell is used.
    if (!target) {
        if (!InsertRow(m_rowCount)) {
            return -1;
        }
        target = CellAt(m_rowCount - 1, 0);
    }
    auto* row =
        target ? dynamic_cast<CItemsRow*>(target->MakeRow(0, ywxls::ILSRow::kRowItems)) : nullptr;
    CLSItem* item = row ? row->MakeItem(0, ywxls::ILSItem::kItemField) : nullptr;
    if (!item) {
        return -1;
    }
    // The placed item was made by its row and is still blank; it takes over the field definition
    // and formats of the free one, which is then released.
    item->CopyItem(*static_cast<CItemField*>(free.Get()));
    return target->GetId();
}

int32_t CBoxLayout::FindFieldAbove(int32_t cellId)
{
    const ywxls::SGridPosition at = SplitGridId(cellId);
    if (at.row < 0 || at.row >= m_rowCount || at.column < 0 || at.column >= m_columnCount) {
        return -1;
    }
    int32_t result = -1;
    // Goes up from the row above the cell, in the same column. Empty cells are passed over, and so
    // are cells whose first item is not a field.
    for (int32_t row = at.row - 1; row >= 0; --row) {
        CRowsCell* cell = CellAt(row, at.column);
        if (!cell || cell->IsEmpty()) {
            continue;
        }
        CItemsRow* first = cell->ItemsRowAt(0);
        CLSItem* item = first ? first->ItemAt(0) : nullptr;
        if (!item || item->GetTypeCode() != kTypeItemField) {
            continue;
        }
        XChFieldDef* fieldDef = static_cast<CItemField*>(item)->FieldDef();
        // Noted even for a picture field, so if only picture fields lie above, the topmost one is
        // the answer: id 9 directly above and id 7 over it give 7. A field without a definition
        // sets the result back to -1 and the search goes on.
        result = fieldDef ? fieldDef->GetId() : -1;
        if (fieldDef && fieldDef->GetBaseType() != kPictureFieldType) {
            break;
        }
    }
    return result;
}

// ---- hashing ------------------------------------------------------------------------------

uint64_t CBoxLayout::ContentHash() const
{
    CValueHash hash;
    // Margins are left out on purpose: IsEqual lets them differ slightly, and layouts that are
    // equal must have the same hash. Two layouts that differ only in margins share a hash and are
    // told apart by IsEqual.
    hash.AddInt(m_rowCount).AddInt(m_columnCount);
    for (const int32_t flag : m_flags) {
        hash.AddInt(flag);
    }
    // Formats and definitions enter by address, in line with the pointer comparison of line
    // formats in IsEqual. The hash therefore means something only within the running process.
    const auto pointer = [](const void* p) {
        return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p));
    };
    ForEachCell([&](CRowsCell& cell) {
        // The number of rows goes in before them, so the same rows divided differently among the
        // cells give a different hash.
        hash.AddInt(cell.Count());
        for (int32_t r = 0; r < cell.Count(); ++r) {
            if (CSeparator* separator = cell.SeparatorAt(r)) {
                hash.AddInt(kTypeSeparator).AddInt(pointer(separator->LineFormat()));
                continue;
            }
            CItemsRow* row = cell.ItemsRowAt(r);
            hash.AddInt(kTypeItemsRow).AddInt(row ? row->Count() : 0);
            for (int32_t i = 0; row && i < row->Count(); ++i) {
                CLSItem* item = row->ItemAt(i);
                hash.AddInt(item->GetTypeCode()).AddInt(item->Flags());
                hash.AddInt(pointer(item->Line1())).AddInt(pointer(item->Line2()));
                if (item->GetTypeCode() == kTypeItemField) {
                    hash.AddInt(pointer(static_cast<CItemField*>(item)->FieldDef()));
                } else {
                    // Whatever is not a field is treated as a label here, so a third kind of item
                    // would need its own branch.
                    auto* label = static_cast<CItemLabel*>(item);
                    hash.AddInt(pointer(label->Font())).AddInt(pointer(label->TextFormat()));
                    hash.AddInt(pointer(label->Shadow())).AddInt(qHash(label->Text()));
                }
            }
        }
    });
    for (const auto* lines : {&m_horizontalLines, &m_verticalLines}) {
        for (const XPtr<CGridLine>& line : *lines) {
            // An empty slot adds -1 and a null address, so that later lines keep their position in
            // the sequence.
            hash.AddInt(line ? line->Flags() : -1)
                .AddInt(pointer(line ? line->LineFormat() : nullptr));
        }
    }
    return hash.Value();
}

// Hashes the layout inside a position style with the same function as HashRecord, so a value being
// looked up and the stored layout equal to it get the same number. Without a layout the result is
// 0.
uint64_t CBoxLayout::HashProperty(XProperty& property)
{
    CBoxLayout* layout = LayoutIn(PositionStyleOf(&property));
    return layout ? layout->ContentHash() : 0;
}

uint64_t CBoxLayout::HashRecord(CDataCached& record)
{
    auto* layout = dynamic_cast<CBoxLayout*>(&record);
    return layout ? layout->ContentHash() : 0;
}

// ---- start-up -----------------------------------------------------------------------------

void StartLegacyBoxLayouts()
{
    // Registers the layout with the value cache, giving it the functions that create and hash one.
    // The parts are bound to plain create functions, since they live inside a layout and are not
    // shared values themselves.
    SCachedTypeFunctions functions;
    functions.create = &CBoxLayout::Create;
    functions.createDefault = &CBoxLayout::CreateDefault;
    functions.hashProperty = &CBoxLayout::HashProperty;
    functions.hashRecord = &CBoxLayout::HashRecord;
    CDataCacher::RegisterCachedType(kTypeBoxLayout, functions);
    BindCreateFunction(kTypeItemField, &CItemField::Creator);
    BindCreateFunction(kTypeItemLabel, &CItemLabel::Creator);
    BindCreateFunction(kTypeSeparator, &CSeparator::Creator);
    BindCreateFunction(kTypeItemsRow, &CItemsRow::Creator);
    BindCreateFunction(kTypeRowsCell, &CRowsCell::Creator);
    BindCreateFunction(kTypeGridLine, &CGridLine::Creator);
}

}  // namespace ywx
