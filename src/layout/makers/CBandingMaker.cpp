/*
 * Lays out children in a shared grid whose rows follow the band index, and connects them either to
 * vertical lines or to a trunk. OnTreeBuilt cuts the child list into rows and fixes the column
 * count; Arrange then stacks the rows and leaves the horizontal placement to the variant's
 * ArrangeColumns; Connect draws the lines last. Both variants read the same m_grid and m_columns,
 * so the grid has to survive from OnTreeBuilt until Connect, which empties it.
 */
#include "layout/makers/CBandingMaker.h"

#include <algorithm>

#include "layout/IContour.h"
#include "layout/makers/CBandingLineMaker.h"
#include "layout/makers/CBandingTreeMaker.h"
#include "layout/makers/ColumnLayout.h"

namespace nsLayout {

namespace {

constexpr int kFamilyBandingLine = 0x216;
constexpr int kFamilyBandingTree = 0x316;

}  // namespace

CBandingMaker::CBandingMaker(IContour* box, int code) : CLayoutMaker(box, code) {}

// Band indices 1, 1, 1, 2 with two columns give the rows [0, 2), [2, 3) and [3, 4): a full row
// breaks a band, and a new band starts a new row even when there is room left.
void CBandingMaker::OnTreeBuilt()
{
    CLayoutMaker::OnTreeBuilt();
    ClearGrid();
    const int n = GetChildCount();
    int columns = std::max(GetColumnCount(), 1);
    // Cut the children into rows: a row runs while the band index stays and the row has room.
    int longest = 0;
    int i = 0;
    while (i < n) {
        int ignored = 0;
        const int band = GetChild(i)->m_pContour->GetBandIndex(&ignored);
        // A row takes its first child unconditionally, so i advances on each pass and the loop
        // ends.
        int j = i + 1;
        while (j < n && j - i < columns &&
               GetChild(j)->m_pContour->GetBandIndex(&ignored) == band) {
            ++j;
        }
        m_grid.push_back(CGridRow{0, i, j - i});
        longest = std::max(longest, j - i);
        i = j;
    }
    // Columns no row reaches are dropped; padding the short rows to the narrower grid gives the
    // same cells as padding them to the full width and removing the surplus afterwards.
    const int used = RoundUpEven(longest);
    if (used < columns) {
        columns = used;
    }
    m_columns = columns;
    const int placement = m_code & kPlacementMask;
    for (CGridRow& row : m_grid) {
        if (placement == kPlacementCentred) {
            // An odd remainder leaves the larger gap at the end: one child in four columns gets
            // offset 5 / 2 - 1 = 1, with one empty column before it and two after.
            row.offset = (columns + row.count) / 2 - row.count;
        } else if (placement == kPlacementFar) {
            row.offset = columns - row.count;
        } else {
            row.offset = 0;
        }
    }
}

void CBandingMaker::GetGridSize(int* rows, int* columns) const
{
    *rows = m_columns == 0 ? 0 : int(m_grid.size());
    *columns = m_columns;
}

// The column is turned into a child index by way of the row's offset: with first 3 and offset 1,
// column 2 holds child 4. Cells outside the run are empty.
CLayoutMaker* CBandingMaker::GetCell(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_grid.size()) {
        return nullptr;
    }
    const CGridRow& r = m_grid[size_t(row)];
    if (column < r.offset || column >= r.offset + r.count) {
        return nullptr;
    }
    return GetChild(r.first + column - r.offset);
}

CLayoutMaker* CBandingMaker::FirstInRow(int row) const
{
    if (row < 0 || size_t(row) >= m_grid.size() || m_grid[size_t(row)].count == 0) {
        return nullptr;
    }
    return GetChild(m_grid[size_t(row)].first);
}

// The top row may leave this column empty, so the rows are searched downwards until one has a
// child there.
CLayoutMaker* CBandingMaker::FirstInColumn(int column) const
{
    for (size_t r = 0; r < m_grid.size(); ++r) {
        if (CLayoutMaker* m = GetCell(int(r), column)) {
            return m;
        }
    }
    return nullptr;
}

void CBandingMaker::ClearGrid()
{
    m_grid.clear();
    m_columns = 0;
}

// Each entry also records its row, whether the child stands alone in that row, and whether the row
// is the last one, so the placing code does not need the grid itself.
std::vector<std::vector<CColumnEntry>> CBandingMaker::GetColumnEntries() const
{
    std::vector<std::vector<CColumnEntry>> columns(size_t(std::max(m_columns, 0)));
    const int lastRow = int(m_grid.size()) - 1;
    for (size_t r = 0; r < m_grid.size(); ++r) {
        const CGridRow& row = m_grid[r];
        for (int k = 0; k < row.count; ++k) {
            const size_t column = size_t(std::clamp(row.offset + k, 0, m_columns - 1));
            columns[column].push_back(
                CColumnEntry{GetChild(row.first + k), int(r), row.count == 1, int(r) == lastRow});
        }
    }
    return columns;
}

std::vector<std::vector<CRowCell>> CBandingMaker::GetRowCells() const
{
    std::vector<std::vector<CRowCell>> rows(m_grid.size());
    for (size_t r = 0; r < m_grid.size(); ++r) {
        const CGridRow& row = m_grid[r];
        for (int k = 0; k < row.count; ++k) {
            rows[r].push_back(CRowCell{row.offset + k, GetChild(row.first + k)});
        }
    }
    return rows;
}

// Rows come before columns: StackRows reports row tops through OnRowTop, and the tree variant's
// ArrangeColumns needs the collected values.
void CBandingMaker::Arrange()
{
    if (m_grid.empty()) {
        return;
    }
    std::vector<std::vector<CLayoutMaker*>> rows(m_grid.size());
    for (size_t r = 0; r < m_grid.size(); ++r) {
        for (int k = 0; k < m_grid[r].count; ++k) {
            rows[r].push_back(GetChild(m_grid[r].first + k));
        }
    }
    StackRows(*this, rows, GetRowGap(), true, [this](LUnit y) { OnRowTop(y); });
    ArrangeColumns();
}

// In the grouped order the companion comes first, then the rows from the top down, each from its
// last child to its first.
void CBandingMaker::GetCollectSteps(bool grouped, std::vector<CCollectStep>& steps)
{
    if (!grouped) {
        CLayoutMaker::GetCollectSteps(grouped, steps);
        return;
    }
    if (m_pCompanion) {
        steps.push_back(CCollectStep{CCollectStep::kSame, m_pCompanion.get()});
    }
    for (const CGridRow& row : m_grid) {
        for (int k = row.count; k-- > 0;) {
            steps.push_back(CCollectStep{CCollectStep::kChild, GetChild(row.first + k)});
        }
    }
}

// Climbs to the ancestor directly below root, or to the top of the tree if root is not met, and
// measures from the bottom of that box. With b 100, a first-row child at 180 and ref gaps of 20
// and 10, the result is 50. A maker with empty branch bounds that is not a companion measures to
// its parent's branch bottom instead.
LUnit CBandingMaker::GapToLevel(CLayoutMaker* ref, CLayoutMaker* root, bool last)
{
    CLayoutMaker* m = this;
    while (m->m_pParent != nullptr && m->m_pParent != root) {
        m = m->m_pParent;
    }
    const LUnit b = m->m_boxBounds.GetRect().bottom;
    if (!IsCompanion() && m_branchBounds.IsEmpty()) {
        if (m_pParent == nullptr) {
            return 0;
        }
        const LUnit parentBottom =
            m_pParent->m_branchBounds.GetRect().bottom + m_pParent->PendingFrom(root).y;
        return parentBottom - b;
    }
    if (m_grid.empty() || m_grid.front().count == 0) {
        return 0;
    }
    const CGridRow& first = m_grid.front();
    // Only the first row counts; last picks its final child instead of its first.
    const CLayoutMaker* c = GetChild(last ? first.first + first.count - 1 : first.first);
    const LUnit top = c->m_boxRect.top + c->PendingFrom(root).y;
    return top - (ref->m_gapTop + ref->m_gapBottom + b);
}

// ---- Line variant

CBandingLineMaker::CBandingLineMaker(IContour* box, int code) : CBandingMaker(box, code)
{
    // A pair count of 0 or below from a file would give a grid without columns: one pair.
    m_pairs = IsFamily(code, kFamilyBandingLine) ? std::max(code >> kCountShift, 1) : 1;
}

// Two columns per pair, never fewer than two: with two pairs, five children are limited to four
// columns.
int CBandingLineMaker::GetColumnCount() const
{
    return std::min(std::max(RoundUpEven(GetChildCount()), 2), 2 * m_pairs);
}

// Columns 2p and 2p + 1 become the left and right side of pair p. The bar target is looked up in
// the child list and not in the grid; it is null when there are too few children.
std::vector<CColumnPair> CBandingLineMaker::GetColumnPairs() const
{
    std::vector<std::vector<CColumnEntry>> columns = GetColumnEntries();
    std::vector<CColumnPair> pairs(columns.size() / 2);
    for (size_t p = 0; p < pairs.size(); ++p) {
        pairs[p].left = std::move(columns[2 * p]);
        pairs[p].right = std::move(columns[2 * p + 1]);
        const size_t target = 2 * p;
        pairs[p].barTarget = target < size_t(GetChildCount()) ? GetChild(int(target)) : nullptr;
    }
    return pairs;
}

void CBandingLineMaker::ArrangeColumns()
{
    std::vector<CColumnPair> pairs = GetColumnPairs();
    PlaceColumnPairs(*this, pairs, UsesAllRows(), m_lineX);
}

// The pairs are rebuilt from the grid, so both clears must come after the connecting; the line
// positions are those left by ArrangeColumns.
void CBandingLineMaker::Connect()
{
    const std::vector<CColumnPair> pairs = GetColumnPairs();
    ConnectColumnPairs(*this, pairs, m_lineX, false, false);
    m_lineX.clear();
    ClearGrid();
}

// ---- Tree variant

CBandingTreeMaker::CBandingTreeMaker(IContour* box, int code) : CBandingMaker(box, code)
{
    // Columns come in pairs; a count of 0 or below from a file counts as one pair.
    m_maxColumns = IsFamily(code, kFamilyBandingTree) ? 2 * std::max(code >> kCountShift, 1) : 2;
}

// m_maxColumns is even, so the trunk at m_columns / 2 has equally many columns on either side when
// the limit applies.
int CBandingTreeMaker::GetColumnCount() const
{
    const int n = GetChildCount();
    return m_maxColumns < n ? m_maxColumns : std::max(RoundUpEven(n), 2);
}

void CBandingTreeMaker::ArrangeColumns()
{
    PlaceTreeHalves(*this, GetColumnEntries(), m_columns / 2, int(m_grid.size()) - 1, m_rowTops);
}

void CBandingTreeMaker::Connect()
{
    ConnectTreeRows(*this, GetRowCells(), m_columns / 2, m_rowTops);
    // OnRowTop only appends, so tops left here would stand in front of those of the next
    // arrangement.
    m_rowTops.clear();
    ClearGrid();
}

}  // namespace nsLayout
