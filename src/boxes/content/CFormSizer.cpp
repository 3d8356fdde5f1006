#include "boxes/content/CFormSizer.h"

#include <algorithm>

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

// Body band code of the form.
constexpr int32_t kBodyBand = 0;

// Vertical alignments of the content inside a taller box.
constexpr int32_t kAlignTop = 0;
constexpr int32_t kAlignBottom = 8;

// Item alignment bits that choose where a justified cell puts its slack.
constexpr int32_t kJustifyMask = 0x06;
constexpr int32_t kJustifyLast = 0x00;
constexpr int32_t kJustifyFirst = 0x02;

int32_t ClampCount(int32_t count)
{
    return std::clamp(count, 0, kMaxLines);
}

// The items of a cell, within what a cell can hold.
int32_t TermCount(ICell* cell)
{
    return cell ? std::clamp(cell->GetTermCount(), 0, ywx::CL6Cell::kMaxStoredItems) : 0;
}

}  // namespace

CFormSizer::CFormSizer(IForm* form, IBox* box, CLayoutInfo* info)
    : m_info(info), m_form(form), m_box(box)
{
    if (!m_form || !m_box) {
        return;
    }
    const int32_t reportedColumns = m_form->GetCount(kBodyBand, false);
    m_columns = ClampCount(reportedColumns);
    m_rows = ClampCount(m_form->GetCount(kBodyBand, true));
    for (int32_t band = kStrip1Left; band <= kStrip0Right; ++band) {
        m_stripRows[static_cast<size_t>(band - kStrip1Left)] =
            ClampCount(m_form->GetCount(band, true));
    }

    m_presetWidths.assign(static_cast<size_t>(m_columns), -1.0);
    // The form writes one width per column it reports: a damaged count beyond the cap gets no
    // array to write into, only the mode.
    const bool fits = reportedColumns == m_columns;
    m_widthMode0 = m_form->GetColumnWidths(fits ? m_presetWidths.data() : nullptr, &m_widthMode1);
    m_changed = m_box->IsChanged();

    for (int32_t c = 0; c < m_columns; ++c) {
        for (int32_t r = 0; r < m_rows; ++r) {
            ICell* cell = CellAt(r, c);
            if (!cell) {
                continue;
            }
            int32_t columnSpan = 0;
            int32_t rowSpan = 0;
            SpansOf(cell, columnSpan, rowSpan);
            if (columnSpan > 1) {
                m_columnSpanning.push_back({c, r});
            }
            if (rowSpan > 1) {
                m_rowSpanning.push_back({c, r});
            }
        }
    }
    if (m_widthMode1) {
        m_box->SetPresetWidthsMode(true);
    }
}

void CFormSizer::SizeWidth(double width)
{
    if (m_form && m_box && m_box->GetWidth() < width) {
        ColumnPass(width);
    }
}

void CFormSizer::SizeHeight(double height)
{
    if (m_form && m_box && m_box->GetHeight() < height) {
        RowPass(height);
    }
}

// ---- form access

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

ICell* CFormSizer::CellAt(int32_t row, int32_t column) const
{
    return m_form->GetCell(row, column);
}

void CFormSizer::SpansOf(ICell* cell, int32_t& columnSpan, int32_t& rowSpan)
{
    columnSpan = 0;
    rowSpan = 0;
    if (cell) {
        cell->GetSpan(&rowSpan, &columnSpan);
    }
}

int32_t CFormSizer::ClampSpan(int32_t span, int32_t first, int32_t count)
{
    return std::clamp(span, 0, std::max(count - first, 0));
}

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

double CFormSizer::CellWidth(ICell* cell, double available)
{
    const int32_t n = TermCount(cell);
    if (n == 1) {
        ITerm* item = cell->GetTerm(0);
        return item ? ItemWidth(item, available) : 0.0;
    }
    // Items side by side each take their natural width.
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        if (ITerm* item = cell->GetTerm(i)) {
            sum += ItemWidth(item, 0.0);
        }
    }
    return sum;
}

double CFormSizer::CellHeight(ICell* cell) const
{
    double height = 0.0;
    if (!cell) {
        return height;
    }
    const int32_t n = TermCount(cell);
    for (int32_t i = 0; i < n; ++i) {
        if (ITerm* item = cell->GetTerm(i)) {
            height = std::max(height, m_box->GetItemHeight(item));
        }
    }
    return height;
}

double CFormSizer::SizeColumn(int32_t band, double minimum)
{
    double result = std::max(minimum, 0.0);
    const int32_t rows = RowsOf(band);
    for (int32_t i = 0; i < rows; ++i) {
        ICell* cell = CellAt(i, band);
        if (!cell) {
            continue;
        }
        int32_t columnSpan = 0;
        int32_t rowSpan = 0;
        SpansOf(cell, columnSpan, rowSpan);
        if (columnSpan == 1 && rowSpan >= 1) {
            result = std::max(result, CellWidth(cell, result));
        }
    }
    if (band >= 0) {
        m_box->SetColumnWidth(band, result);
    }
    return result;
}

void CFormSizer::SizeRow(int32_t row)
{
    double height = 0.0;
    for (int32_t c = 0; c < m_columns; ++c) {
        ICell* cell = CellAt(row, c);
        if (!cell) {
            continue;
        }
        int32_t columnSpan = 0;
        int32_t rowSpan = 0;
        SpansOf(cell, columnSpan, rowSpan);
        if (rowSpan == 1 && columnSpan >= 1) {
            height = std::max(height, CellHeight(cell));
        }
    }
    m_box->SetRowHeight(row, height);
}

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
    for (const SCellAt& at : m_columnSpanning) {
        ICell* cell = CellAt(at.row, at.column);
        int32_t columnSpan = 0;
        int32_t rowSpan = 0;
        SpansOf(cell, columnSpan, rowSpan);
        const int32_t span = ClampSpan(columnSpan, at.column, m_columns);
        if (!cell || span < 1) {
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
        const double need = CellWidth(cell, widths + gaps) - gaps;
        if (widths >= need) {
            continue;
        }
        for (int32_t k = at.column; k < at.column + span; ++k) {
            const double width =
                widths <= kTolerance ? need / span : m_box->GetColumnWidth(k) * need / widths;
            m_box->SetColumnWidth(k, width);
        }
    }
}

void CFormSizer::WidenForRowSpans()
{
    for (const SCellAt& at : m_rowSpanning) {
        ICell* cell = CellAt(at.row, at.column);
        int32_t columnSpan = 0;
        int32_t rowSpan = 0;
        SpansOf(cell, columnSpan, rowSpan);
        const int32_t span = ClampSpan(rowSpan, at.row, m_rows);
        if (!cell || span < 1) {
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
    const double s1 = std::max(SizeColumn(kStrip1Left, (width - g1) / 2),
                               SizeColumn(kStrip1Right, (width - g1) / 2));
    const double s0 = std::max(SizeColumn(kStrip0Left, (width - g0) / 2),
                               SizeColumn(kStrip0Right, (width - g0) / 2));

    double decoration = 0.0;
    double extra = 0.0;
    if (m_box->IsDecorationHorizontal()) {
        ywx::CDSize size;
        m_box->GetDecorationSize(&size, width, &extra);
        decoration = size.cx;
    }

    for (int32_t i = 0; i < m_columns; ++i) {
        double minimum = m_columns == 1 ? width - TotalColumnGaps() : 0.0;
        const double preset = m_presetWidths[static_cast<size_t>(i)];
        if (m_widthMode0 && preset >= 0 && m_box->GetColumnWidth(i) < preset - kTolerance) {
            minimum = preset;
        }
        SizeColumn(i, minimum);
    }

    WidenForColumnSpans();

    if (m_widthMode0) {
        for (int32_t i = 0; i < m_columns; ++i) {
            const double preset = m_presetWidths[static_cast<size_t>(i)];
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

    m_box->SetWidth(TotalColumnGaps() + sum);
    FinishColumns(need);
    m_box->SetChanged(m_changed);
}

void CFormSizer::FinishColumns(double width)
{
    const double contentBefore = m_box->GetWidth() - TotalColumnGaps();
    m_box->SetWidth(width);

    const double g1 = StripHalfGap(true);
    const double g0 = StripHalfGap(false);
    ArrangeBand(kStrip1Left, (width - g1) / 2);
    ArrangeBand(kStrip1Right, (width - g1) / 2);
    ArrangeBand(kStrip0Left, (width - g0) / 2);
    ArrangeBand(kStrip0Right, (width - g0) / 2);

    const double content = width - TotalColumnGaps();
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
        const bool keepWidths =
            m_box->IsScaleLocked() && m_box->IsPresetWidthsMode() && !m_box->IsScaleForced();
        for (int32_t i = 0; i < m_columns; ++i) {
            double columnWidth = m_box->GetColumnWidth(i);
            if (!keepWidths) {
                columnWidth *= content / contentBefore;
            }
            ArrangeBand(i, columnWidth);
            m_box->SetColumnWidth(i, columnWidth);
        }
    }

    for (const SCellAt& at : m_columnSpanning) {
        ICell* cell = CellAt(at.row, at.column);
        int32_t columnSpan = 0;
        int32_t rowSpan = 0;
        SpansOf(cell, columnSpan, rowSpan);
        if (cell) {
            ArrangeCell(cell, SpannedWidth(at.column, ClampSpan(columnSpan, at.column, m_columns)));
        }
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
        ICell* cell = CellAt(i, band);
        int32_t columnSpan = 0;
        int32_t rowSpan = 0;
        SpansOf(cell, columnSpan, rowSpan);
        if (cell && columnSpan == 1) {
            ArrangeCell(cell, width);
        }
    }
}

void CFormSizer::ArrangeCell(ICell* cell, double width)
{
    const int32_t n = TermCount(cell);
    if (n <= 0) {
        return;
    }
    std::vector<ITerm*> items(static_cast<size_t>(n));
    std::vector<double> widths(static_cast<size_t>(n), 0.0);
    std::vector<bool> fixedItems(static_cast<size_t>(n), false);
    double total = 0.0;
    double fixed = 0.0;
    int32_t fixedCount = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        items[i] = cell->GetTerm(static_cast<int32_t>(i));
        if (!items[i]) {
            continue;
        }
        widths[i] = m_box->GetItemWidth(items[i]);
        total += widths[i];
        if (m_box->IsItemFixedWidth(items[i])) {
            fixedItems[i] = true;
            fixed += widths[i];
            ++fixedCount;
        }
    }
    const int32_t freeCount = n - fixedCount;

    std::vector<double> placed(widths);
    if (total <= kTolerance) {
        std::fill(placed.begin(), placed.end(), width / n);
    } else if (m_box->IsJustified() && n >= 2) {
        const int32_t alignment =
            (items.front() ? m_box->GetItemAlignment(items.front()) : 0) & kJustifyMask;
        const double slack = width - total;
        if (alignment == kJustifyLast) {
            placed.back() += slack;
        } else if (alignment == kJustifyFirst) {
            placed.front() += slack;
        } else {
            placed.front() += slack / 2;
            placed.back() += slack / 2;
        }
    } else if (n == 1 || fixedCount == 0 || freeCount == 0 || width <= total) {
        for (double& w : placed) {
            w = w * width / total;
        }
    } else {
        const double freeTotal = total - fixed;
        for (size_t i = 0; i < placed.size(); ++i) {
            if (fixedItems[i]) {
                continue;
            }
            // Free items too narrow to scale share what the fixed ones leave equally.
            placed[i] = freeTotal <= kTolerance ? (width - fixed) / freeCount
                                                : widths[i] * (width - fixed) / freeTotal;
        }
    }

    double x = 0.0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]) {
            m_box->PlaceItem(items[i], placed[i], x, 0.0, m_info);
        }
        x += placed[i];
    }
}

// ---- rows

double CFormSizer::SizeStripRow(int32_t row, bool strip1, ICell* left, ICell* right)
{
    const double height = std::max(CellHeight(left), CellHeight(right));
    SetCellItemHeights(left, height);
    SetCellItemHeights(right, height);
    m_box->SetStripRowHeight(row, strip1, height);
    return height;
}

void CFormSizer::RowPass(double height)
{
    if (m_box->GetWidth() < 0) {
        ColumnPass(0.0);
    }

    // Strip 1 reports the leading runs of empty cells of its halves.
    double total1 = 0.0;
    SStripExtent extent1;
    bool leftRun = true;
    bool rightRun = true;
    for (int32_t k = 0; k < RowsOf(kStrip1Left); ++k) {
        ICell* left = CellAt(k, kStrip1Left);
        ICell* right = CellAt(k, kStrip1Right);
        const double h = SizeStripRow(k, true, left, right);
        total1 += h;
        leftRun = leftRun && (!left || left->IsVacant());
        rightRun = rightRun && (!right || right->IsVacant());
        extent1.left += leftRun ? h : 0.0;
        extent1.right += rightRun ? h : 0.0;
    }

    for (int32_t r = 0; r < m_rows; ++r) {
        SizeRow(r);
    }
    WidenForRowSpans();
    double total = TotalRowGaps();
    for (int32_t r = 0; r < m_rows; ++r) {
        total += m_box->GetRowHeight(r);
    }
    m_box->SetHeight(total);

    // Strip 0 reports the trailing runs of empty cells of its halves.
    double total0 = 0.0;
    SStripExtent extent0;
    for (int32_t k = 0; k < RowsOf(kStrip0Left); ++k) {
        ICell* left = CellAt(k, kStrip0Left);
        ICell* right = CellAt(k, kStrip0Right);
        const double h = SizeStripRow(k, false, left, right);
        total0 += h;
        extent0.left = (!left || left->IsVacant()) ? extent0.left + h : 0.0;
        extent0.right = (!right || right->IsVacant()) ? extent0.right + h : 0.0;
    }

    if (total0 > kTolerance) {
        total0 += m_box->GetStrip0Padding();
    }
    if (total1 > kTolerance) {
        total1 += m_box->GetStrip1Padding();
    }
    m_box->SetStripExtents(total1, total0, extent1, extent0);

    if (!m_box->IsDecorationHorizontal()) {
        ywx::CDSize size;
        double extra = 0.0;
        m_box->GetDecorationSize(&size, -1, &extra);
        const double decorated = 2 * size.cy + extra;
        if (total < decorated) {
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
        const double offset = alignment == kAlignTop      ? 0.0
                              : alignment == kAlignBottom ? height - have
                                                          : (height - have) / 2;
        m_box->SetVerticalOffset(offset);
        m_box->SetHeight(height);
    }

    for (int32_t r = 0; r < m_rows; ++r) {
        const double rowHeight = m_box->GetRowHeight(r);
        for (int32_t c = 0; c < m_columns; ++c) {
            ICell* cell = CellAt(r, c);
            int32_t columnSpan = 0;
            int32_t rowSpan = 0;
            SpansOf(cell, columnSpan, rowSpan);
            if (cell && rowSpan == 1) {
                SetCellItemHeights(cell, rowHeight);
            }
        }
    }

    for (const SCellAt& at : m_rowSpanning) {
        ICell* cell = CellAt(at.row, at.column);
        int32_t columnSpan = 0;
        int32_t rowSpan = 0;
        SpansOf(cell, columnSpan, rowSpan);
        if (cell) {
            SetCellItemHeights(cell, SpannedHeight(at.row, ClampSpan(rowSpan, at.row, m_rows)));
        }
    }
}

void CFormSizer::SetCellItemHeights(ICell* cell, double height)
{
    if (!cell) {
        return;
    }
    const int32_t n = TermCount(cell);
    for (int32_t i = 0; i < n; ++i) {
        if (ITerm* item = cell->GetTerm(i)) {
            m_box->SetItemHeight(item, height);
        }
    }
}

}  // namespace nsLayoutBox
