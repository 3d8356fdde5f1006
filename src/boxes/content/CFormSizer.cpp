/*
 * Sizes a form as a table and stores the results in the box: the constructor reads the cells into
 * flat arrays, the column pass measures and places items, and the row pass turns item heights into
 * row heights. Each pass first writes provisional sizes to the box, and its finishing step reads
 * them back to spread or offset the spare room, so the order of the box calls matters. Columns
 * come before rows, because item heights are read only after items have been placed at a width.
 * Negative bands address the four strip halves and bands from zero up address the grid columns,
 * through the same helpers.
 */
#include "boxes/content/CFormSizer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "boxes/CL6Root.h"
#include "boxes/content/IBox.h"
#include "definitions/CL6Cell.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILayoutCell.h"

namespace nsLayoutBox {

namespace {

// Lengths must differ by more than this to count as different.
constexpr double kTolerance = 1e-6;

// A form reports more lines than this only when its design is damaged; nothing beyond it is
// visited or allocated.
constexpr int32_t kMaxLines = ywx::CL6Root::kMaxCount;

// The most items one cell can hold; a cell that reports more is damaged.
constexpr int32_t kMaxCellTerms = ywx::CL6Cell::kMaxStoredItems;

// The most items kept for one arrangement; the items of further cells are asked of their cells
// each time, so that a damaged form costs time, not memory.
constexpr size_t kMaxKeptTerms = size_t{1} << 16;

// Body band code of the form.
constexpr int32_t kBodyBand = 0;

// Vertical alignments of the content inside a taller box.
constexpr int32_t kAlignTop = 0;
constexpr int32_t kAlignBottom = 8;

// Item alignment bits that choose where a justified cell puts its slack.
constexpr int32_t kJustifyMask = 0x06;
constexpr int32_t kJustifyLast = 0x00;
constexpr int32_t kJustifyFirst = 0x02;

// A negative count becomes 0, so the loops over lines are skipped and the casts to size_t stay in
// range.
int32_t ClampCount(int32_t count)
{
    return std::clamp(count, 0, kMaxLines);
}

}  // namespace

// One list per thread, so no lock is needed. A room returns to the list of the thread that
// destroys the sizer.
std::vector<CFormSizer::SRoom>& CFormSizer::SpareRooms()
{
    thread_local std::vector<SRoom> rooms;
    return rooms;
}

// Moves the last set out of the list, so a sizer nested inside this one finds another set or
// starts with empty vectors. The clearing matters: the constructor relies on resize filling the
// cells with default values.
void CFormSizer::TakeSpareRoom()
{
    std::vector<SRoom>& rooms = SpareRooms();
    if (rooms.empty()) {
        return;
    }
    m_room = std::move(rooms.back());
    rooms.pop_back();
    // Emptied, keeping their room.
    m_room.cells.clear();
    m_room.terms.clear();
    m_room.columnSpanning.clear();
    m_room.rowSpanning.clear();
    m_room.presetWidths.clear();
    m_room.cellItems.clear();
    m_room.cellWidths.clear();
    m_room.cellPlaced.clear();
    m_room.cellFixed.clear();
}

// Runs from the destructor only, since it moves m_room away. A set that is not accepted is freed
// with the sizer.
void CFormSizer::GiveBackRoom()
{
    // Nesting is shallow; a damaged form's large arrays are not kept.
    constexpr size_t kMostSpare = 8;
    // Compared with capacity, not size: a vector that once grew past 4096 entries keeps that
    // memory even after being cleared.
    constexpr size_t kLargestKept = size_t{1} << 12;
    std::vector<SRoom>& rooms = SpareRooms();
    if (rooms.size() >= kMostSpare || m_room.cells.capacity() > kLargestKept ||
        m_room.terms.capacity() > kLargestKept) {
        return;
    }
    rooms.push_back(std::move(m_room));
}

CFormSizer::~CFormSizer()
{
    GiveBackRoom();
}

// Without a form or a box the counts stay 0, and SizeWidth and SizeHeight test both pointers
// again, so such a sizer does nothing.
CFormSizer::CFormSizer(IForm* form, IBox* box, ywx::CLayoutInfo* info)
    : m_info(info), m_form(form), m_box(box)
{
    if (!m_form || !m_box) {
        return;
    }
    TakeSpareRoom();
    const int32_t reportedColumns = m_form->GetCount(kBodyBand, false);
    m_columns = ClampCount(reportedColumns);
    m_rows = ClampCount(m_form->GetCount(kBodyBand, true));
    for (int32_t band = kStrip1Left; band <= kStrip0Right; ++band) {
        m_stripRows[static_cast<size_t>(band - kStrip1Left)] =
            ClampCount(m_form->GetCount(band, true));
    }

    // -1 marks a column without a preset width; the column pass uses only presets of 0 or more, so
    // columns the form leaves untouched are not forced.
    m_room.presetWidths.assign(static_cast<size_t>(m_columns), -1.0);
    // The form writes one width per column it reports: a damaged count beyond the cap gets no
    // array to write into, only the mode.
    const bool fits = reportedColumns == m_columns;
    m_widthMode0 = m_form->GetColumnWidths(fits ? m_room.presetWidths.data() : nullptr, &m_widthMode1);
    m_changed = m_box->IsChanged();

    // Every cell is read once here: the passes visit cells several times each.
    size_t cellCount = static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns);
    // The strip halves follow the grid in the same array. With 3 rows, 2 columns and strip rows 1,
    // 1, 2, 2, the halves start at 6, 7, 8 and 10, and the array holds 12 cells.
    for (size_t b = 0; b < m_stripRows.size(); ++b) {
        m_stripFirst[b] = cellCount;
        cellCount += static_cast<size_t>(m_stripRows[b]);
    }
    // This is the only place that sizes the array. CellAt hands out references into it, so it must
    // not be resized while a pass is running.
    m_room.cells.resize(cellCount);
    m_room.terms.reserve(std::min(cellCount, kMaxKeptTerms));
    // Cells are stored row by row but visited column by column, which puts both spanning lists in
    // column order. The widening steps depend on that order, because each one starts from the
    // sizes the one before it left.
    for (int32_t c = 0; c < m_columns; ++c) {
        for (int32_t r = 0; r < m_rows; ++r) {
            SCellInfo& cell = m_room.cells[static_cast<size_t>(r) * static_cast<size_t>(m_columns) +
                                      static_cast<size_t>(c)];
            ReadCell(r, c, cell);
            if (cell.columnSpan > 1) {
                m_room.columnSpanning.push_back({c, r});
            }
            if (cell.rowSpan > 1) {
                m_room.rowSpanning.push_back({c, r});
            }
        }
    }
    for (int32_t band = kStrip1Left; band <= kStrip0Right; ++band) {
        const size_t b = static_cast<size_t>(band - kStrip1Left);
        for (int32_t k = 0; k < m_stripRows[b]; ++k) {
            ReadCell(k, band, m_room.cells[m_stripFirst[b] + static_cast<size_t>(k)]);
        }
    }

    if (m_widthMode1) {
        m_box->SetPresetWidthsMode(true);
    }
}

// A box that is already wide enough keeps its columns and is not measured again.
void CFormSizer::SizeWidth(double width)
{
    if (m_form && m_box && m_box->GetWidth() < width) {
        ColumnPass(width);
    }
}

// Call this after SizeWidth: when the measured items changed, the column pass sets the box's
// height to -1, which makes the row pass due for any height from 0 up.
void CFormSizer::SizeHeight(double height)
{
    if (m_form && m_box && m_box->GetHeight() < height) {
        RowPass(height);
    }
}

// ---- form access

void CFormSizer::ReadCell(int32_t row, int32_t band, SCellInfo& info)
{
    info.cell = m_form->GetCell(row, band);
    // The defaults stay for a position without a cell: no terms, spans of 0 and vacant. The passes
    // therefore need no null check before walking its terms.
    if (!info.cell) {
        return;
    }
    info.cell->GetSpan(&info.rowSpan, &info.columnSpan);
    info.termCount = std::clamp(info.cell->GetTermCount(), 0, kMaxCellTerms);
    info.vacant = info.cell->IsVacant();
    // The terms of a cell are kept all together or not at all, so firstTerm plus an index is
    // enough to find one. A cell that does not fit keeps kTermsNotKept, while a smaller one read
    // later may still fit.
    if (m_room.terms.size() + static_cast<size_t>(info.termCount) <= kMaxKeptTerms) {
        info.firstTerm = m_room.terms.size();
        for (int32_t i = 0; i < info.termCount; ++i) {
            m_room.terms.push_back(info.cell->GetTerm(i));
        }
    }
}

// Grid columns share one row count. A code below the first strip half has no rows, which makes
// CellAt answer with its empty cell.
int32_t CFormSizer::RowsOf(int32_t band) const
{
    if (band >= 0) {
        return m_rows;
    }
    if (band < kStrip1Left) {
        return 0;
    }
    return m_stripRows[static_cast<size_t>(band - kStrip1Left)];
}

const CFormSizer::SCellInfo& CFormSizer::CellAt(int32_t row, int32_t band) const
{
    // Static, so the returned reference stays valid after the call.
    static const SCellInfo none;
    if (row < 0 || row >= RowsOf(band) || band >= m_columns) {
        return none;
    }
    if (band >= 0) {
        return m_room.cells[static_cast<size_t>(row) * static_cast<size_t>(m_columns) +
                       static_cast<size_t>(band)];
    }
    return m_room.cells[m_stripFirst[static_cast<size_t>(band - kStrip1Left)] +
                   static_cast<size_t>(row)];
}

ITerm* CFormSizer::TermOf(const SCellInfo& cell, int32_t index) const
{
    // This check also protects the call below from a null cell, as a position without a cell has a
    // term count of 0.
    if (index < 0 || index >= cell.termCount) {
        return nullptr;
    }
    if (cell.firstTerm == kTermsNotKept) {
        return cell.cell->GetTerm(index);
    }
    return m_room.terms[cell.firstTerm + static_cast<size_t>(index)];
}

int32_t CFormSizer::ClampSpan(int32_t span, int32_t first, int32_t count)
{
    // A span of 3 starting at column 4 of 5 becomes 1. The inner max keeps the upper bound from
    // falling below 0, since std::clamp needs ordered bounds.
    return std::clamp(span, 0, std::max(count - first, 0));
}

// The gap is read once and reused, so both halves and both steps of the column pass work with the
// same value.
double CFormSizer::StripHalfGap(bool strip1)
{
    std::optional<double>& cached = strip1 ? m_strip1HalfGap : m_strip0HalfGap;
    if (!cached) {
        cached = m_box->GetStripHalfGap(strip1);
    }
    return *cached;
}

double CFormSizer::TotalColumnGaps()
{
    if (!m_totalColumnGaps) {
        m_totalColumnGaps = m_box->GetTotalColumnGaps();
    }
    return *m_totalColumnGaps;
}

double CFormSizer::TotalRowGaps()
{
    if (!m_totalRowGaps) {
        m_totalRowGaps = m_box->GetTotalRowGaps();
    }
    return *m_totalRowGaps;
}

// ---- measuring

double CFormSizer::ItemWidth(ITerm* item, double available)
{
    double width = 0.0;
    double height = 0.0;
    bool changed = false;
    m_box->MeasureItem(&width, &height, item, &changed, available, m_info);
    if (changed) {
        m_changed = true;
    }
    return width;
}

// The available width reaches the item only when it is alone in its cell. Several items are
// measured with 0 and added up, so the result can exceed the available width.
double CFormSizer::CellWidth(const SCellInfo& cell, double available)
{
    if (cell.termCount == 1) {
        ITerm* item = TermOf(cell, 0);
        return item ? ItemWidth(item, available) : 0.0;
    }
    // Items side by side each take their natural width.
    double sum = 0.0;
    for (int32_t i = 0; i < cell.termCount; ++i) {
        if (ITerm* item = TermOf(cell, i)) {
            sum += ItemWidth(item, 0.0);
        }
    }
    return sum;
}

// Items stand side by side, so the tallest one decides; a cell without items gives 0.
double CFormSizer::CellHeight(const SCellInfo& cell) const
{
    double height = 0.0;
    for (int32_t i = 0; i < cell.termCount; ++i) {
        if (ITerm* item = TermOf(cell, i)) {
            height = std::max(height, m_box->GetItemHeight(item));
        }
    }
    return height;
}

// The minimum is also the width offered to the first cell, and each wider cell raises what the
// following ones are offered. Cells spanning several columns are left to WidenForColumnSpans, and
// a row span of 0 keeps a cell out.
double CFormSizer::SizeColumn(int32_t band, double minimum)
{
    double result = std::max(minimum, 0.0);
    const int32_t rows = RowsOf(band);
    for (int32_t i = 0; i < rows; ++i) {
        const SCellInfo& cell = CellAt(i, band);
        if (cell.cell && cell.columnSpan == 1 && cell.rowSpan >= 1) {
            result = std::max(result, CellWidth(cell, result));
        }
    }
    // Strip halves have no column in the box; their width exists only as the return value.
    if (band >= 0) {
        m_box->SetColumnWidth(band, result);
    }
    return result;
}

void CFormSizer::SizeRow(int32_t row)
{
    double height = 0.0;
    for (int32_t c = 0; c < m_columns; ++c) {
        const SCellInfo& cell = CellAt(row, c);
        // Cells over several rows wait for WidenForRowSpans, which needs the single-row heights as
        // its starting point.
        if (cell.cell && cell.rowSpan == 1 && cell.columnSpan >= 1) {
            height = std::max(height, CellHeight(cell));
        }
    }
    m_box->SetRowHeight(row, height);
}

// Counts only the gaps between the covered columns: three columns contribute two gaps, and the gap
// after the last one is left out.
double CFormSizer::SpannedWidth(int32_t column, int32_t span) const
{
    double total = 0.0;
    for (int32_t k = column; k < column + span; ++k) {
        total += m_box->GetColumnWidth(k);
        if (k < column + span - 1) {
            total += m_box->GetColumnGap(k);
        }
    }
    return total;
}

double CFormSizer::SpannedHeight(int32_t row, int32_t span) const
{
    double total = 0.0;
    for (int32_t k = row; k < row + span; ++k) {
        total += m_box->GetRowHeight(k);
        if (k < row + span - 1) {
            total += m_box->GetRowGap(k);
        }
    }
    return total;
}

void CFormSizer::WidenForColumnSpans()
{
    for (const SCellAt& at : m_room.columnSpanning) {
        const SCellInfo& cell = CellAt(at.row, at.column);
        const int32_t span = ClampSpan(cell.columnSpan, at.column, m_columns);
        if (span < 1) {
            continue;
        }
        double widths = 0.0;
        double gaps = 0.0;
        for (int32_t k = at.column; k < at.column + span; ++k) {
            widths += m_box->GetColumnWidth(k);
            if (k < at.column + span - 1) {
                gaps += m_box->GetColumnGap(k);
            }
        }
        // Gaps cannot grow, so they are taken off the cell's width before it is compared with the
        // columns. With columns of 30 and 10, a gap of 5 and a cell of 65, the need is 60 against
        // 40, and the columns become 45 and 15.
        const double need = CellWidth(cell, widths + gaps) - gaps;
        if (widths >= need) {
            continue;
        }
        for (int32_t k = at.column; k < at.column + span; ++k) {
            // Columns with no width yet cannot be scaled, so they take equal parts. Otherwise the
            // divisor is the sum taken before the loop; summing again while widths are being
            // written would distort the proportions.
            const double width =
                widths <= kTolerance ? need / span : m_box->GetColumnWidth(k) * need / widths;
            m_box->SetColumnWidth(k, width);
        }
    }
}

void CFormSizer::WidenForRowSpans()
{
    for (const SCellAt& at : m_room.rowSpanning) {
        const SCellInfo& cell = CellAt(at.row, at.column);
        const int32_t span = ClampSpan(cell.rowSpan, at.row, m_rows);
        if (span < 1) {
            continue;
        }
        double heights = 0.0;
        double gaps = 0.0;
        for (int32_t k = at.row; k < at.row + span; ++k) {
            heights += m_box->GetRowHeight(k);
            if (k < at.row + span - 1) {
                gaps += m_box->GetRowGap(k);
            }
        }
        // Same rule as for columns: rows of 10 and 30 with a gap of 4 under a cell of 84 need 80
        // and grow to 20 and 60.
        const double need = CellHeight(cell) - gaps;
        if (heights >= need) {
            continue;
        }
        for (int32_t k = at.row; k < at.row + span; ++k) {
            const double height =
                heights <= kTolerance ? need / span : m_box->GetRowHeight(k) * need / heights;
            m_box->SetRowHeight(k, height);
        }
    }
}

// ---- columns

void CFormSizer::ColumnPass(double width)
{
    m_changed = false;

    const double g1 = StripHalfGap(true);
    const double g0 = StripHalfGap(false);
    // Both halves of a strip get the width of the wider one. As each starts from half of what the
    // gap leaves, a strip whose content fits asks for exactly the requested width.
    const double s1 = std::max(SizeColumn(kStrip1Left, (width - g1) / 2),
                               SizeColumn(kStrip1Right, (width - g1) / 2));
    const double s0 = std::max(SizeColumn(kStrip0Left, (width - g0) / 2),
                               SizeColumn(kStrip0Right, (width - g0) / 2));

    double decoration = 0.0;
    double extra = 0.0;
    {
        // The orientation is asked only with decorations to place: it is read from the chart.
        ywx::CDSize size;
        double sizeExtra = 0.0;
        m_box->GetDecorationSize(&size, width, &sizeExtra);
        if ((size.cx != 0.0 || sizeExtra != 0.0) && m_box->IsDecorationHorizontal()) {
            decoration = size.cx;
            extra = sizeExtra;
        }
    }

    for (int32_t i = 0; i < m_columns; ++i) {
        // A single column can take all the width at once, so its items are measured with the room
        // they will really have. With several columns the spare width is unknown until all are
        // measured, and they start from 0.
        double minimum = m_columns == 1 ? width - TotalColumnGaps() : 0.0;
        const double preset = m_room.presetWidths[static_cast<size_t>(i)];
        // The box still holds the column's width from before this pass here. If that is below the
        // preset, the preset replaces the starting minimum, so the items are measured at it.
        if (m_widthMode0 && preset >= 0 && m_box->GetColumnWidth(i) < preset - kTolerance) {
            minimum = preset;
        }
        SizeColumn(i, minimum);
    }

    WidenForColumnSpans();

    // Checked again after the spans, because a column that skipped the preset above may have come
    // out narrower. Presets only raise a width, never lower it.
    if (m_widthMode0) {
        for (int32_t i = 0; i < m_columns; ++i) {
            const double preset = m_room.presetWidths[static_cast<size_t>(i)];
            if (preset >= 0 && preset > m_box->GetColumnWidth(i) + kTolerance) {
                m_box->SetColumnWidth(i, preset);
            }
        }
    } else if (m_widthMode1 && m_info) {
        for (int32_t i = 0; i < m_columns; ++i) {
            const double preset = m_box->GetPresetColumnWidth(i);
            if (preset > 0 && preset > m_box->GetColumnWidth(i) + kTolerance) {
                m_box->SetColumnWidth(i, preset);
            }
        }
    }

    double sum = 0.0;
    for (int32_t i = 0; i < m_columns; ++i) {
        sum += m_box->GetColumnWidth(i);
    }

    // With a gap of 10 and halves of 40 and 60 the strip needs 130, not 110, since both halves are
    // given equal width.
    double need = std::max(g1 + 2 * s1, g0 + 2 * s0);
    if (decoration > kTolerance) {
        need = std::max(need, 2 * decoration + extra);
    }
    ywx::CDSize minimumSize;
    m_box->GetMinimumSize(&minimumSize);
    if (minimumSize.cx > kTolerance) {
        need = std::max(need, minimumSize.cx);
    }
    need = std::max(need, TotalColumnGaps() + sum);
    need = std::max(need, width);

    // The measured width goes in first, because FinishColumns takes its scaling base from the box.
    // Setting the final width here would make the scale 1 and leave the spare width unused.
    m_box->SetWidth(TotalColumnGaps() + sum);
    FinishColumns(need);
    m_box->SetChanged(m_changed);
}

void CFormSizer::FinishColumns(double width)
{
    // Must be read before SetWidth below replaces the measured width.
    const double contentBefore = m_box->GetWidth() - TotalColumnGaps();
    m_box->SetWidth(width);

    const double g1 = StripHalfGap(true);
    const double g0 = StripHalfGap(false);
    ArrangeBand(kStrip1Left, (width - g1) / 2);
    ArrangeBand(kStrip1Right, (width - g1) / 2);
    ArrangeBand(kStrip0Left, (width - g0) / 2);
    ArrangeBand(kStrip0Right, (width - g0) / 2);

    const double content = width - TotalColumnGaps();
    // The flag from measuring is set aside for the height reset below. Arranging does not measure,
    // so m_changed stays false from here on.
    const bool changedBefore = m_changed;
    m_changed = false;

    if (contentBefore <= kTolerance) {
        // Nothing measured: the columns share the width equally.
        for (int32_t i = 0; i < m_columns; ++i) {
            const double share = content / m_columns;
            ArrangeBand(i, share);
            m_box->SetColumnWidth(i, share);
        }
    } else {
        // With the widths kept, the columns may add up to less than the box; otherwise they are
        // scaled to fill it.
        const bool keepWidths =
            m_box->IsScaleLocked() && m_box->IsPresetWidthsMode() && !m_box->IsScaleForced();
        for (int32_t i = 0; i < m_columns; ++i) {
            double columnWidth = m_box->GetColumnWidth(i);
            if (!keepWidths) {
                // Columns measured at 20 and 60 in a content width of 120 become 30 and 90.
                columnWidth *= content / contentBefore;
            }
            ArrangeBand(i, columnWidth);
            m_box->SetColumnWidth(i, columnWidth);
        }
    }

    // Comes after the loop above, as SpannedWidth adds up the final column widths stored in the
    // box.
    for (const SCellAt& at : m_room.columnSpanning) {
        const SCellInfo& cell = CellAt(at.row, at.column);
        ArrangeCell(cell,
                    SpannedWidth(at.column, ClampSpan(cell.columnSpan, at.column, m_columns)));
    }

    if (changedBefore) {
        // What the items show changed: the height is computed afresh.
        m_box->SetHeight(-1);
        m_box->SetStripExtents(-1, -1, SStripExtent{}, SStripExtent{});
    }
    m_box->SetChanged(m_changed);
}

void CFormSizer::ArrangeBand(int32_t band, double width)
{
    const int32_t rows = RowsOf(band);
    for (int32_t i = 0; i < rows; ++i) {
        const SCellInfo& cell = CellAt(i, band);
        if (cell.cell && cell.columnSpan == 1) {
            ArrangeCell(cell, width);
        }
    }
}

// Chooses a width for each item from its current width in the box, then places the items from left
// to right. A null item has width 0 and is not placed, but any share it receives still moves the
// items after it.
void CFormSizer::ArrangeCell(const SCellInfo& cell, double width)
{
    const int32_t n = cell.termCount;
    if (n <= 0) {
        return;
    }
    const size_t count = static_cast<size_t>(n);
    // assign resets every entry, so nothing from the previous cell remains in the shared scratch
    // arrays.
    m_room.cellItems.assign(count, nullptr);
    m_room.cellWidths.assign(count, 0.0);
    m_room.cellFixed.assign(count, 0);
    double total = 0.0;
    double fixed = 0.0;
    int32_t fixedCount = 0;
    for (size_t i = 0; i < count; ++i) {
        ITerm* item = TermOf(cell, static_cast<int32_t>(i));
        m_room.cellItems[i] = item;
        if (!item) {
            continue;
        }
        m_room.cellWidths[i] = m_box->GetItemWidth(item);
        total += m_room.cellWidths[i];
        if (m_box->IsItemFixedWidth(item)) {
            m_room.cellFixed[i] = 1;
            fixed += m_room.cellWidths[i];
            ++fixedCount;
        }
    }
    const int32_t freeCount = n - fixedCount;

    m_room.cellPlaced = m_room.cellWidths;
    // Without any width there is nothing to scale by, and the divisions by total further down
    // would fail, so this case is handled first.
    if (total <= kTolerance) {
        std::fill(m_room.cellPlaced.begin(), m_room.cellPlaced.end(), width / n);
    } else if (m_box->IsJustified() && n >= 2) {
        ITerm* first = m_room.cellItems.front();
        // The first item's alignment decides for the whole cell. Items of 10, 20 and 10 in a width
        // of 60 become 10, 20, 30 for the last, 30, 20, 10 for the first, and 20, 20, 20 for other
        // values.
        const int32_t alignment = (first ? m_box->GetItemAlignment(first) : 0) & kJustifyMask;
        const double slack = width - total;
        if (alignment == kJustifyLast) {
            m_room.cellPlaced.back() += slack;
        } else if (alignment == kJustifyFirst) {
            m_room.cellPlaced.front() += slack;
        } else {
            m_room.cellPlaced.front() += slack / 2;
            m_room.cellPlaced.back() += slack / 2;
        }
    } else if (n == 1 || fixedCount == 0 || freeCount == 0 || width <= total) {
        for (double& w : m_room.cellPlaced) {
            w = w * width / total;
        }
    } else {
        // With a fixed item of 20 and free ones of 10 and 30 in a width of 100, the free ones
        // share 80 and become 20 and 60.
        const double freeTotal = total - fixed;
        for (size_t i = 0; i < count; ++i) {
            if (m_room.cellFixed[i]) {
                continue;
            }
            // Free items too narrow to scale share what the fixed ones leave equally.
            m_room.cellPlaced[i] = freeTotal <= kTolerance
                                  ? (width - fixed) / freeCount
                                  : m_room.cellWidths[i] * (width - fixed) / freeTotal;
        }
    }

    double x = 0.0;
    for (size_t i = 0; i < count; ++i) {
        if (m_room.cellItems[i]) {
            m_box->PlaceItem(m_room.cellItems[i], m_room.cellPlaced[i], x, 0.0, m_info);
        }
        x += m_room.cellPlaced[i];
    }
}

// ---- rows

double CFormSizer::SizeStripRow(int32_t row, bool strip1, const SCellInfo& left,
                                const SCellInfo& right)
{
    // The halves of a strip row lie side by side and must match in height. A half with fewer rows
    // yields the empty cell, which adds 0 and counts as vacant.
    const double height = std::max(CellHeight(left), CellHeight(right));
    SetCellItemHeights(left, height);
    SetCellItemHeights(right, height);
    m_box->SetStripRowHeight(row, strip1, height);
    return height;
}

void CFormSizer::RowPass(double height)
{
    // Item heights depend on the width they were placed at, so a box without a width gets its
    // column pass first.
    if (m_box->GetWidth() < 0) {
        ColumnPass(0.0);
    }

    // Strip 1 reports the leading runs of empty cells of its halves.
    double total1 = 0.0;
    SStripExtent extent1;
    bool leftRun = true;
    bool rightRun = true;
    for (int32_t k = 0; k < RowsOf(kStrip1Left); ++k) {
        const SCellInfo& left = CellAt(k, kStrip1Left);
        const SCellInfo& right = CellAt(k, kStrip1Right);
        const double h = SizeStripRow(k, true, left, right);
        total1 += h;
        // Once a filled cell ends the run it stays ended. Left cells of 10 vacant, 20 filled and 5
        // vacant report 10.
        leftRun = leftRun && left.vacant;
        rightRun = rightRun && right.vacant;
        extent1.left += leftRun ? h : 0.0;
        extent1.right += rightRun ? h : 0.0;
    }

    for (int32_t r = 0; r < m_rows; ++r) {
        SizeRow(r);
    }
    // Must run between sizing the rows and adding them up, so that the total includes what
    // spanning cells added.
    WidenForRowSpans();
    double total = TotalRowGaps();
    for (int32_t r = 0; r < m_rows; ++r) {
        total += m_box->GetRowHeight(r);
    }
    // FinishRows reads this content height back to find the spare height, so it is stored before
    // any larger height.
    m_box->SetHeight(total);

    // Strip 0 reports the trailing runs of empty cells of its halves.
    double total0 = 0.0;
    SStripExtent extent0;
    for (int32_t k = 0; k < RowsOf(kStrip0Left); ++k) {
        const SCellInfo& left = CellAt(k, kStrip0Left);
        const SCellInfo& right = CellAt(k, kStrip0Right);
        const double h = SizeStripRow(k, false, left, right);
        total0 += h;
        // A filled cell resets the sum, so only the run at the end survives. Rows of 10 vacant, 20
        // filled and 5 vacant report 5.
        extent0.left = left.vacant ? extent0.left + h : 0.0;
        extent0.right = right.vacant ? extent0.right + h : 0.0;
    }

    // A strip without height gets no padding, so an empty strip takes no room at all.
    if (total0 > kTolerance) {
        total0 += m_box->GetStrip0Padding();
    }
    if (total1 > kTolerance) {
        total1 += m_box->GetStrip1Padding();
    }
    m_box->SetStripExtents(total1, total0, extent1, extent0);

    {
        ywx::CDSize size;
        double extra = 0.0;
        m_box->GetDecorationSize(&size, -1, &extra);
        const double decorated = 2 * size.cy + extra;
        // Decorations raise the height only when they are not horizontal; the horizontal case was
        // already counted in the width by ColumnPass.
        if (total < decorated && !m_box->IsDecorationHorizontal()) {
            height = std::max(height, decorated);
        }
    }
    FinishRows(height);
}

void CFormSizer::FinishRows(double height)
{
    const double have = m_box->GetHeight();
    if (have < height) {
        const int32_t alignment = m_box->GetVerticalAlignment();
        // Spare height does not stretch the rows, unlike spare width in the columns; it only
        // shifts the content. With 40 of content in 100 the offset is 0 at the top, 60 at the
        // bottom and 30 otherwise.
        const double offset = alignment == kAlignTop      ? 0.0
                              : alignment == kAlignBottom ? height - have
                                                          : (height - have) / 2;
        m_box->SetVerticalOffset(offset);
        m_box->SetHeight(height);
    }

    for (int32_t r = 0; r < m_rows; ++r) {
        const double rowHeight = m_box->GetRowHeight(r);
        for (int32_t c = 0; c < m_columns; ++c) {
            const SCellInfo& cell = CellAt(r, c);
            if (cell.cell && cell.rowSpan == 1) {
                SetCellItemHeights(cell, rowHeight);
            }
        }
    }

    // Spanning cells were skipped above, as they take the height of all their rows plus the gaps
    // between them.
    for (const SCellAt& at : m_room.rowSpanning) {
        const SCellInfo& cell = CellAt(at.row, at.column);
        SetCellItemHeights(cell, SpannedHeight(at.row, ClampSpan(cell.rowSpan, at.row, m_rows)));
    }
}

// Each item gets the full height of its cell, replacing its own height, so CellHeight must have
// read the old values before this runs.
void CFormSizer::SetCellItemHeights(const SCellInfo& cell, double height)
{
    for (int32_t i = 0; i < cell.termCount; ++i) {
        if (ITerm* item = TermOf(cell, i)) {
            m_box->SetItemHeight(item, height);
        }
    }
}

}  // namespace nsLayoutBox
