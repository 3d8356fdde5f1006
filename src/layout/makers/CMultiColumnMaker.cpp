/*
 * Lays out children in rows of several columns and connects them in two styles: pairs of columns
 * around vertical lines, or rows hanging from bars along a central stem. The shared Arrange stacks
 * the rows first and then lets the subclass place its columns. Connect later regroups the children
 * with the same row and place functions, uses the line or row positions remembered from arranging,
 * and empties them. Arrange therefore has to come before Connect, with the child list unchanged in
 * between.
 */
#include "layout/makers/CMultiColumnMaker.h"

#include <algorithm>

#include "layout/makers/CMultiColumnLineMaker.h"
#include "layout/makers/CMultiColumnTreeMaker.h"
#include "layout/makers/ColumnLayout.h"

namespace nsLayout {

namespace {

constexpr int kCodeLineFour = 8;
constexpr int kCodeTreeFour = 9;
constexpr int kFamilyLine = 0x16;
constexpr int kFamilyTree = 0x116;

// Columns per side of each line. A count of 0 or below from a file would leave rows without
// columns: it counts as one.
int LineColumns(int code)
{
    switch (code & kCodeKindMask) {
        case kCodeLineFour:
            return 2;
        case kCodeColumnFamily:
            return IsFamily(code, kFamilyLine) ? std::max(code >> kCountShift, 1) : 1;
        default:
            return 1;
    }
}

// Columns per row of the tree style; at least two.
int TreeColumns(int code)
{
    switch (code & kCodeKindMask) {
        case kCodeTreeFour:
            return 4;
        case kCodeColumnFamily:
            // Shifting by one bit less yields twice the count, and the mask drops the stray low
            // bit. A count of 3 gives 6 or 7 and then 6; a count of 0 is raised to 2.
            return IsFamily(code, kFamilyTree) ? std::max((code >> (kCountShift - 1)) & ~1, 2) : 2;
        default:
            return 2;
    }
}

}  // namespace

CMultiColumnMaker::CMultiColumnMaker(IContour* box, int code) : CLayoutMaker(box, code) {}

int CMultiColumnMaker::GetBandingOffset() const
{
    if ((m_code & kCodeKindMask) != kCodeColumnFamily) {
        return 0;
    }
    const int c = std::max(GetColumnsPerRow(), 1);
    const int n = GetChildCount();
    // The free places of the last row: the remainder taken non-negative.
    const int free = ((c - n) % c + c) % c;
    switch (m_code & kPlacementMask) {
        case kPlacementCentred:
            return free / 2;
        case kPlacementFar:
            return free;
        default:
            return 0;
    }
}

int CMultiColumnMaker::GetRowCount() const
{
    const int c = std::max(GetColumnsPerRow(), 1);
    const int n = GetChildCount();
    // Rounds up without a separate remainder test: with four columns, eight children give 2 rows
    // and nine give 3. Zero children need their own case, as -1 / c + 1 would give 1 for more than
    // one column.
    return n == 0 ? 0 : (n - 1) / c + 1;
}

int CMultiColumnMaker::RowOf(int i) const
{
    return i / std::max(GetColumnsPerRow(), 1);
}

// Only the last row is shifted. With four columns, six children and an offset of 2, child 4 stands
// in place 2 and child 5 in place 3, while child 1 stays in place 1.
int CMultiColumnMaker::PlaceOf(int i) const
{
    const int c = std::max(GetColumnsPerRow(), 1);
    const int n = GetChildCount();
    const int lastStart = n == 0 ? 0 : ((n - 1) / c) * c;
    return i >= lastStart ? i - lastStart + GetBandingOffset() : i % c;
}

void CMultiColumnMaker::Arrange()
{
    const int n = GetChildCount();
    if (n == 0) {
        return;
    }
    const int c = std::max(GetColumnsPerRow(), 1);
    std::vector<std::vector<CLayoutMaker*>> rows(static_cast<size_t>(GetRowCount()));
    for (int i = 0; i < n; ++i) {
        rows[size_t(i / c)].push_back(GetChild(i));
    }
    // Stacking comes first because it reports the row offsets through NoteRow, and the tree style
    // reads them in PlaceColumns.
    StackRows(*this, rows, GetRowGap(), false, [this](LUnit y) { NoteRow(y); });
    PlaceColumns();
}

// ---- Line style

namespace {

// Spreads the children over the pairs: place / 2 selects the pair and an odd place means the right
// column, so place 3 is the right side of the second pair. The first child to reach a pair becomes
// its bar target, whichever side it is on.
std::vector<CColumnPair> LinePairs(const CMultiColumnLineMaker& m)
{
    const int n = m.GetChildCount();
    const int c = std::max(m.GetColumnsPerRow(), 2);
    std::vector<CColumnPair> pairs(size_t(c / 2));
    for (int i = 0; i < n; ++i) {
        const int place = m.PlaceOf(i);
        const size_t p = size_t(std::clamp(place / 2, 0, c / 2 - 1));
        CColumnEntry e{m.GetChild(i), m.RowOf(i), false, false};
        if (pairs[p].barTarget == nullptr) {
            pairs[p].barTarget = e.maker;
        }
        (place % 2 == 0 ? pairs[p].left : pairs[p].right).push_back(e);
    }
    for (CColumnPair& pair : pairs) {
        // Counted per pair, so a pair that ends a row earlier than its neighbours still has a
        // lowest row of its own. An empty column counts as -1.
        const int lastRow = std::max(pair.left.empty() ? -1 : pair.left.back().row,
                                     pair.right.empty() ? -1 : pair.right.back().row);
        // Each column holds at most one box per row, in row order: a walk in step finds the
        // boxes that have no partner on the other side of the line.
        size_t j = 0;
        // Left rows 0 and 1 against right row 0: the first two match and j advances, then left row
        // 1 finds no partner and is alone. Right boxes remaining after the walk are alone too.
        for (CColumnEntry& e : pair.left) {
            while (j < pair.right.size() && pair.right[j].row < e.row) {
                pair.right[j++].alone = true;
            }
            e.alone = !(j < pair.right.size() && pair.right[j].row == e.row);
            if (!e.alone) {
                ++j;
            }
        }
        for (; j < pair.right.size(); ++j) {
            pair.right[j].alone = true;
        }
        if (!m.UsesAllRows()) {
            for (CColumnEntry& e : pair.left) {
                e.lowest = e.row == lastRow;
            }
            for (CColumnEntry& e : pair.right) {
                e.lowest = e.row == lastRow;
            }
        }
    }
    return pairs;
}

}  // namespace

CMultiColumnLineMaker::CMultiColumnLineMaker(IContour* box, int code)
    : CMultiColumnMaker(box, code), m_columns(LineColumns(code))
{
}

CMultiColumnLineMaker::CMultiColumnLineMaker(IContour* box, int code, int columns)
    : CMultiColumnMaker(box, code), m_columns(std::max(columns, 1))
{
}

int CMultiColumnLineMaker::GetColumnsPerRow() const
{
    const int n = GetChildCount();
    const int full = 2 * m_columns;
    // Few children shrink the row, but to no less than one pair. With two columns per side, three
    // children still use 4 places and two use 2.
    return n >= full ? full : std::max(RoundUpEven(n), 2);
}

void CMultiColumnLineMaker::PlaceColumns()
{
    std::vector<CColumnPair> pairs = LinePairs(*this);
    PlaceColumnPairs(*this, pairs, UsesAllRows(), m_lineX);
}

void CMultiColumnLineMaker::Connect()
{
    // Rebuilt by the same rules as in PlaceColumns, so that the pairs match the entries of m_lineX
    // by index.
    const std::vector<CColumnPair> pairs = LinePairs(*this);
    const bool ownStart = IsCompanion() && m_gapTop + m_displacement.y == 0;
    ConnectColumnPairs(*this, pairs, m_lineX, IsCompanion(), ownStart);
    m_lineX.clear();
}

// ---- Tree style

CMultiColumnTreeMaker::CMultiColumnTreeMaker(IContour* box, int code)
    : CMultiColumnMaker(box, code), m_columns(TreeColumns(code))
{
}

int CMultiColumnTreeMaker::GetColumnsPerRow() const
{
    // At least 1 even without children, so the result can be used as a divisor.
    return std::max(std::min(m_columns, GetChildCount()), 1);
}

void CMultiColumnTreeMaker::PlaceColumns()
{
    const int n = GetChildCount();
    const int c = GetColumnsPerRow();
    std::vector<std::vector<CColumnEntry>> columns(static_cast<size_t>(c));
    for (int i = 0; i < n; ++i) {
        const int place = std::clamp(PlaceOf(i), 0, c - 1);
        columns[size_t(place)].push_back(CColumnEntry{GetChild(i), RowOf(i), false, false});
    }
    // The left half takes the odd column: three columns give 2 on the left and 1 on the right.
    // Connect uses the same split, or the bars would not fit the placed columns.
    PlaceTreeHalves(*this, columns, (c + 1) / 2, GetRowCount() - 1, m_rowTop);
}

void CMultiColumnTreeMaker::Connect()
{
    const int n = GetChildCount();
    const int c = GetColumnsPerRow();
    std::vector<std::vector<CRowCell>> rows(static_cast<size_t>(GetRowCount()));
    for (int i = 0; i < n; ++i) {
        rows[size_t(RowOf(i))].push_back(CRowCell{std::clamp(PlaceOf(i), 0, c - 1), GetChild(i)});
    }
    ConnectTreeRows(*this, rows, (c + 1) / 2, m_rowTop);
    m_rowTop.clear();
}

}  // namespace nsLayout
