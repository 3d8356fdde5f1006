#pragma once

// Shared steps of the arrangements in rows and columns (multi-column and banding makers): rows
// stacked below the box, pairs of columns around connector lines, and halves of columns left and
// right of a central trunk.

#include <functional>
#include <vector>

#include "layout/makers/CLayoutMaker.h"

namespace nsLayout {

class CFreeFormMaker;

// The column family codes: the family in the low bits, the count of columns or pairs from bit 16.
constexpr int kFamilyMask = 0xFF16;
constexpr int kCountShift = 16;
// Where the empty places of a short (last) row stand: at the start, centred or at the far end.
constexpr int kPlacementMask = 0x60;
constexpr int kPlacementCentred = 0x20;
constexpr int kPlacementFar = 0x40;

// Whether the code is the given member (kFamilyMask bits) of the column family.
inline bool IsFamily(int code, int member)
{
    return (code & kCodeKindMask) == kCodeColumnFamily && (code & kFamilyMask) == member;
}

inline int RoundUpEven(int n)
{
    return n + (n & 1);
}

// Adds the rectangle between two corners, whichever way round they come: spacing values of a
// damaged chart may be negative.
void AddSpan(CLayoutRects& rects, LUnit x1, LUnit y1, LUnit x2, LUnit y2);

// The usual rule for children with a line: the first child with a line keeps its drop as m's
// chain; a second hides both.
void TakeLine(CLayoutMaker& m, bool childHasLine, ISegment* drop, bool* hadLine);

// A piece takes the style of source (when given) and drops the attributes in which it differs
// from compared (when given and not the source).
void StyleFrom(ISegment* s, ISegment* source, ISegment* compared);

// Whether a free-form child's anchor stands far enough from its parent's that its route may also
// leave upwards: more than 1/18 inch and more than half the horizontal spacing.
bool ClearOfParentStem(const CLayoutMaker& parent, const CLayoutMaker& child);

// Assistants beside or under the owner: the owner's line runs straight down its centre.
void CentreOwnerStem(CLayoutMaker& companion);

// One box of a column with the row it stands in. alone: no partner beside it on its line (or in
// its row); lowest: it stands in the last row of its pair of columns.
struct CColumnEntry {
    CLayoutMaker* maker = nullptr;
    int row = 0;
    bool alone = false;
    bool lowest = false;
};

// The boxes of one pair of columns, each column from the top row down.
struct CColumnPair {
    std::vector<CColumnEntry> left;
    std::vector<CColumnEntry> right;
    CLayoutMaker* barTarget = nullptr;  // the target of the pair's bar piece
};

// Stacks the rows (each the row's boxes in order, none null) below the box of m. centreByUpper:
// centred alignment centres each box's upper contour in the row, else its box. noteRow is told
// each row's top offset below the stem point.
void StackRows(CLayoutMaker& m, const std::vector<std::vector<CLayoutMaker*>>& rows, LUnit rowGap,
               bool centreByUpper, const std::function<void(LUnit)>& noteRow);

// Places the pairs of columns around their lines, side by side, and centres them under the stem;
// lineX receives each pair's line x relative to the stem x.
void PlaceColumnPairs(CLayoutMaker& m, std::vector<CColumnPair>& pairs, bool usesAllRows,
                      std::vector<LUnit>& lineX);

// Connects the pairs: a line per pair with a drop to each box, bars along the junction between
// the lines and the stem. ownStart: the first row's piece starts at the box (a companion that
// hangs its rows right under its owner) and no stem is made.
void ConnectColumnPairs(CLayoutMaker& m, const std::vector<CColumnPair>& pairs,
                        const std::vector<LUnit>& lineX, bool takeParentChain, bool ownStart);

// The columns of a tree arrangement: columns[c] holds the boxes of column c from the top; the
// first half of the columns stand left of the trunk. rowTops: each row's top below the stem.
void PlaceTreeHalves(CLayoutMaker& m, const std::vector<std::vector<CColumnEntry>>& columns,
                     int half, int lastRow, const std::vector<LUnit>& rowTops);

// One occupied cell of a row.
struct CRowCell {
    int column = 0;
    CLayoutMaker* maker = nullptr;
};

// Connects the rows of a tree arrangement, each rows[r] its occupied cells from left to right;
// the columns below half stand left of the trunk.
void ConnectTreeRows(CLayoutMaker& m, const std::vector<std::vector<CRowCell>>& rows, int half,
                     const std::vector<LUnit>& rowTops);

// Widens the two widths p and q by a: the narrower grows first; once both are equal the rest is
// shared in halves, an odd unit going to p.
void WidenPair(LUnit* p, LUnit* q, LUnit a);

// The free-form maker of a box's own maker, told that the box's children leave through its
// bottom.
void CloseOwnerBottom(CLayoutMaker& m);

// A free-form child keeps, for its route, a drop that parent's box makes from the child's centre
// up to its top, styled from the child's box. Answers the drop, or null when none was made.
ISegment* KeepFreeFormDrop(CLayoutMaker& parent, CLayoutMaker& child, CFreeFormMaker& free);

}  // namespace nsLayout
