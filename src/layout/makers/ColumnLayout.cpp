/*
 * Places and connects the children of a box when they hang in columns beside vertical lines, or in
 * several rows under one trunk. Vertical positions must be settled first, which is the work of
 * StackRows, because the horizontal placement reads box tops and anchors to know how far lines and
 * drops reach. That placement builds contours at provisional positions, lets Fit push them apart,
 * moves the boxes by the result and merges the contours into the parent's lower bounds. The
 * connecting functions then draw from the lowest row upwards. On the way they carry one pending
 * segment in the parent's m_pSegment: a single child line is passed up, while two or more hide
 * each other.
 */
#include "layout/makers/ColumnLayout.h"

#include <algorithm>
#include <cstdlib>

#include "layout/ISegment.h"
#include "layout/makers/CFreeFormMaker.h"
#include "util/CDPoint.h"

namespace nsLayout {

namespace {

// A piece of a line between the lines of pairs, or of the trunk between two rows.
constexpr int kSegJoin = 3;
// Least distance of a free-form child's anchor from its parent's before its route may also leave
// upwards: 1/18 inch.
constexpr LUnit kFreeFormClearance = 7;

// An empty contour counts as the zero rectangle here, so its left and right edges both read as 0.
CRect ExtentOrNone(const CLayoutRects& r)
{
    return r.IsEmpty() ? CRect{} : r.GetRect();
}

}  // namespace

// The corners may come in either order, so a line can be given from its start to its end: (10, 5)
// to (2, 9) is added as left 2, top 5, right 10, bottom 9.
void AddSpan(CLayoutRects& rects, LUnit x1, LUnit y1, LUnit x2, LUnit y2)
{
    rects.AddRect(CRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
}

// Folds one child's drop into the parent's pending segment. The caller keeps hadLine across the
// children, and it stays true once set: a null m_pSegment with hadLine true means that lines were
// found but hid each other, which differs from having found none.
void TakeLine(CLayoutMaker& m, bool childHasLine, ISegment* drop, bool* hadLine)
{
    if (!childHasLine) {
        return;
    }
    // From the second line on, both the kept segment and the new drop lose their marks. A third
    // child still lands here because hadLine is never reset, so it cannot become pending by
    // itself.
    if (*hadLine) {
        CLayoutMaker::ClearPendingMarks(m.m_pSegment);
        CLayoutMaker::ClearPendingMarks(drop);
        m.m_pSegment = nullptr;
    } else {
        m.m_pSegment = drop;
    }
    *hadLine = true;
}

// Gives s the style of source and then clears what differs from compared, so that a shared piece
// keeps only what its branches agree on. A further call with a null source compares with one more
// segment without taking a new style.
void StyleFrom(ISegment* s, ISegment* source, ISegment* compared)
{
    if (s == nullptr) {
        return;
    }
    if (source != nullptr) {
        s->TakeStyle(nullptr, source);
    }
    // Comparing with the segment the style was just taken from would add nothing.
    if (compared != nullptr && compared != source) {
        s->ClearStyleIfDifferent(nullptr, compared);
    }
}

// Both limits are strict and the larger one decides. With m_gapHoriz at 36 the child must be more
// than 18 away; with m_gapHoriz at 10 the half gap is 5, so the constant 7 decides.
bool ClearOfParentStem(const CLayoutMaker& parent, const CLayoutMaker& child)
{
    const LUnit away = std::llabs(child.m_anchor.x - parent.m_anchor.x);
    return away > kFreeFormClearance && away > parent.m_gapHoriz / 2;
}

// Only the parent's stem x changes, back to its anchor; a companion without a parent is left as it
// is.
void CentreOwnerStem(CLayoutMaker& companion)
{
    if (companion.m_pParent != nullptr) {
        companion.m_pParent->m_stem.x = companion.m_pParent->m_anchor.x;
    }
}

// Adds a to the sum of the two distances while making them as equal as possible, without reducing
// either. The smaller one grows first, and what remains after they are level is shared. An odd
// remainder goes to p.
void WidenPair(LUnit* p, LUnit* q, LUnit a)
{
    if (*q < *p) {
        // The whole amount fits below the larger value: p = 10, q = 4, a = 3 gives 10 and 7.
        if (*q + a < *p) {
            *q += a;
            return;
        }
        const LUnit oldQ = *q;
        // Level first, then share the rest: p = 10, q = 4, a = 9 leaves 3 after levelling, so e =
        // 1, q = 11 and p = 4 + 9 - 1 = 12. The sum is 23, which is 14 + 9.
        const LUnit e = (*q + a - *p) / 2;
        *q = *p + e;
        *p = oldQ + a - e;
        return;
    }
    if (*p + a < *q) {
        *p += a;
        return;
    }
    // Here e is the whole excess over q, not half of it as above: p = 4, q = 10, a = 9 gives e =
    // 3, p = 13 - 1 = 12 and q = 11.
    const LUnit e = *p + a - *q;
    *p = *p + a - e / 2;
    *q = *q + e / 2;
}

// Both connecting functions call this before they draw. It has an effect only when the owner
// exists and is a free-form maker.
void CloseOwnerBottom(CLayoutMaker& m)
{
    if (m.m_pOwner == nullptr) {
        return;
    }
    if (CFreeFormMaker* owner = m.m_pOwner->AsFreeFormMaker()) {
        owner->SetEntrySides(kSideBottom, false);
    }
}

// Draws a plain straight drop from the child's centre to its top and hands it to the free-form
// maker as its incoming segment. The result is null, and nothing is handed over, when no segment
// could be acquired.
ISegment* KeepFreeFormDrop(CLayoutMaker& parent, CLayoutMaker& child, CFreeFormMaker& free)
{
    ISegment* s = parent.AcquireSegment(kSegDrop, &child);
    if (s == nullptr) {
        return nullptr;
    }
    s->SetPoints(child.m_ptCentre.x, child.m_ptCentre.y, child.m_ptTop.x, child.m_ptTop.y);
    s->SetStartJoin(kJoinBox);
    s->SetEndJoin(kJoinBox);
    s->TakeStyle(child.m_pContour, nullptr);
    free.KeepIncoming(s);
    return s;
}

// Sets the vertical position of each row in two passes: the first measures the row, the second
// moves its boxes to the common height. Offsets are counted from m_stem.y, and noteRow receives
// the top of each row that has boxes, before those boxes move.
void StackRows(CLayoutMaker& m, const std::vector<std::vector<CLayoutMaker*>>& rows, LUnit rowGap,
               bool centreByUpper, const std::function<void(LUnit)>& noteRow)
{
    const int alignment = m.GetAlignment();
    // The first row starts below both gaps, which leaves the bar m_gapBottom above it: with gaps
    // of 18 and 12 and no displacement the row top is 30 and the bar is at 18.
    LUnit y = m.m_gapTop + m.m_gapBottom + m.m_displacement.y;
    bool firstRow = true;
    for (const std::vector<CLayoutMaker*>& row : rows) {
        // An empty row takes no height and no gap, and noteRow is not called for it, so the calls
        // can be fewer than the rows.
        if (row.empty()) {
            continue;
        }
        // Extra room is taken from the row's first box alone and applies only between rows, so the
        // first row that has boxes ignores it.
        if (!firstRow) {
            y += row.front()->m_extraRoom.y;
        }
        firstRow = false;
        noteRow(y);
        LUnit height = 0;
        LUnit subtree = 0;
        LUnit offset = 0;
        bool first = true;
        for (const CLayoutMaker* c : row) {
            height = std::max(height, c->m_boxBounds.Height());
            if (!c->m_branchBounds.IsEmpty()) {
                subtree = std::max(subtree, c->m_branchBounds.Height());
            }
            const LUnit o = alignment == 3 ? c->m_boxRect.bottom - c->m_anchor.y
                                           : c->m_anchor.y - c->m_boxRect.top;
            // The first box seeds the minimum, since starting from 0 would hold it at 0 whenever
            // the offsets are positive. The least offset becomes the attachment height shared by
            // the row when tops or bottoms are aligned.
            offset = first ? o : std::min(offset, o);
            first = false;
        }
        const LUnit top = m.m_stem.y + y;
        for (CLayoutMaker* c : row) {
            if (alignment == 2) {
                const LUnit own = centreByUpper ? c->m_boxBounds.Height() : c->m_boxRect.Height();
                // The stem is lengthened to run from the box top to the bottom of the row: in a
                // row 60 high a box of 40 gets t = 10 and a stem length of 50, so the subtrees in
                // the row start level.
                const LUnit t = FloorHalf(height - own);
                c->MoveBy(0, top + t - c->m_boxRect.top, true);
                if (!c->m_branchBounds.IsEmpty()) {
                    c->ExtendStem(height - t);
                }
            } else if (alignment == 3) {
                // With the bottoms aligned the boxes already end at the row's bottom, so no stem
                // needs lengthening.
                c->MoveBy(0, top + height - c->m_boxRect.bottom, true);
                c->SetAttachFromBottom(offset);
            } else {
                c->MoveBy(0, top - c->m_boxRect.top, true);
                if (!c->m_branchBounds.IsEmpty()) {
                    c->ExtendStem(height);
                }
                c->SetAttachFromTop(offset);
            }
        }
        // The next row clears the tallest box and the tallest subtree even if they belong to
        // different children: 40 + 100 with a gap of 20 moves y down by 160.
        y += height + subtree + rowGap;
    }
}

// Finds the x of each vertical line and moves the boxes to both sides of it. Entries of a column
// must be in ascending row order, because back() is read as the lowest one. On return lineX is
// relative to the parent's stem, not absolute, which is the form ConnectColumnPairs expects.
void PlaceColumnPairs(CLayoutMaker& m, std::vector<CColumnPair>& pairs, bool usesAllRows,
                      std::vector<LUnit>& lineX)
{
    lineX.assign(pairs.size(), 0);
    // The centring below reads the first and last line, so an empty list has to stop here.
    if (pairs.empty()) {
        return;
    }
    const LUnit junction = m.m_stem.y + m.m_gapTop + m.m_displacement.y;
    CLayoutRects accUpper;
    CLayoutRects accLower;
    for (size_t p = 0; p < pairs.size(); ++p) {
        CColumnPair& pair = pairs[p];
        // An empty pair repeats the line before it, so an empty last pair does not shift the
        // centre.
        if (pair.left.empty() && pair.right.empty()) {
            lineX[p] = p > 0 ? lineX[p - 1] : 0;
            continue;
        }
        const int lastLeft = pair.left.empty() ? -1 : pair.left.back().row;
        const int lastRight = pair.right.empty() ? -1 : pair.right.back().row;
        const int lastRow = std::max(lastLeft, lastRight);
        // How far the subtrees reach across the line; the last row's subtrees hang below the
        // line's end and do not count.
        LUnit wL = 0;
        LUnit wR = 0;
        for (const CColumnEntry& e : pair.left) {
            if (usesAllRows || e.row != lastRow) {
                const CLayoutMaker* c = e.maker;
                wL = std::max(wL, c->GetBranchRight(true) - c->m_boxBounds.GetRect().right);
            }
        }
        for (const CColumnEntry& e : pair.right) {
            if (usesAllRows || e.row != lastRow) {
                const CLayoutMaker* c = e.maker;
                wR = std::max(wR, c->m_boxBounds.GetRect().left - c->GetBranchLeft(true));
            }
        }
        // wL and wR are now the distances from the line to the near edges of the left and right
        // boxes. One value serves a whole column, so its boxes end flush.
        wL += m.m_gapHoriz;
        wR += m.m_gapHoriz;
        // The subtrees of a shared last row were left out of the widths, yet they hang side by
        // side below the line's end and could meet. This check makes room for them.
        if (!usesAllRows && lastLeft == lastRight) {
            CLayoutMaker* left = pair.left.back().maker;
            CLayoutMaker* right = pair.right.back().maker;
            if (left->HasLowerBounds() && right->HasLowerBounds()) {
                LUnit fit = m.m_gapGroup;
                left->GapBeforeLower(&fit, right);
                // The distance the two subtrees need between the boxes, less the wL + wR already
                // there. If 70 is needed and the widths are 20 and 30, the missing 20 makes both
                // 35.
                const LUnit c = fit + right->m_boxBounds.GetRect().left -
                                left->m_boxBounds.GetRect().right - wL - wR;
                if (c > 0) {
                    WidenPair(&wL, &wR, c);
                }
            }
        }
        CLayoutRects upper;
        CLayoutRects lower;
        // Row by row, so that every box joins the pair's contours at their bottom end.
        size_t li = 0;
        // For equal rows the left box goes first; an exhausted column leaves the rest to the
        // other.
        size_t ri = 0;
        while (li < pair.left.size() || ri < pair.right.size()) {
            const bool takeLeft =
                ri == pair.right.size() ||
                (li < pair.left.size() && pair.left[li].row <= pair.right[ri].row);
            CLayoutMaker* c = (takeLeft ? pair.left[li++] : pair.right[ri++]).maker;
            const LUnit dx = takeLeft ? -wL - c->m_boxBounds.GetRect().right
                                      : wR - c->m_boxBounds.GetRect().left;
            // Contours are merged as if the line stood at 0, so the single shift x found by Fit
            // serves the whole pair.
            upper.MergeShifted(c->m_boxBounds, dx, 0, true);
            lower.MergeShifted(c->m_branchBounds, dx, 0, true);
        }
        // The line itself, from the junction down to the lowest box of the longer column; added
        // last so that the boxes merge in row order.
        const CLayoutMaker* lowest =
            lastLeft >= lastRight ? pair.left.back().maker : pair.right.back().maker;
        // The maximum with junction keeps the rectangle from turning upside down when the lowest
        // anchor lies above the junction.
        upper.AddRect(CRect{0, junction, 0, std::max(junction, lowest->m_anchor.y)});
        LUnit x = 0;
        // Both fits work on the same x, so the second starts from the first one's result: boxes
        // keep m_gapHoriz to the earlier pairs and subtrees keep m_gapGroup.
        accUpper.Fit(upper, &x, m.m_gapHoriz);
        accLower.Fit(lower, &x, m.m_gapGroup);
        lineX[p] = x;
        accUpper.MergeShifted(upper, x, 0, true);
        accLower.MergeShifted(lower, x, 0, true);
        for (const CColumnEntry& e : pair.left) {
            e.maker->MoveBy(x - wL - e.maker->m_boxBounds.GetRect().right, 0, true);
        }
        for (const CColumnEntry& e : pair.right) {
            e.maker->MoveBy(x + wR - e.maker->m_boxBounds.GetRect().left, 0, true);
        }
    }
    m.AppendToLower(&accUpper, true);
    m.AppendToLower(&accLower, true);
    // Only the outer lines define the centre. Lines at 0, 50 and 120 have their centre at 60 and
    // become -60, -10 and 60.
    const LUnit centre =
        pairs.size() == 1 ? lineX.front() : FloorHalf(lineX.front() + lineX.back());
    for (LUnit& x : lineX) {
        x -= centre;
    }
    const LUnit dx = m.m_stem.x - centre;
    // The merged contours must shift by the same dx as the boxes. Anything else already held in
    // m_branchBounds would shift too.
    m.m_branchBounds.Offset(dx, 0);
    for (const CColumnPair& pair : pairs) {
        for (const CColumnEntry& e : pair.left) {
            e.maker->MoveBy(dx, 0, true);
        }
        for (const CColumnEntry& e : pair.right) {
            e.maker->MoveBy(dx, 0, true);
        }
    }
    // Added after the shift because the stem's rectangle is already in final coordinates.
    m.AddRectToLower(CRect{m.m_stem.x, m.m_stem.y, m.m_stem.x, junction});
}

namespace {

// The drop of one box hanging beside a line at x.
ISegment* ConnectBeside(const CColumnEntry& e, bool left, double x)
{
    CLayoutMaker* c = e.maker;
    // A box left of the line is joined at its right side and one right of it at its left side;
    // from takes the same y, so the drop is level.
    const ywx::CDPoint to = left ? c->m_ptRight : c->m_ptLeft;
    const ywx::CDPoint from(x, to.y);
    CFreeFormMaker* free = c->AsFreeFormMaker();
    if (free == nullptr) {
        return c->ConnectToParent(from, to);
    }
    // The side facing away from the line is open from the start. The side facing it opens only for
    // an entry marked alone, and the bottom only for one marked lowest.
    int open = left ? kSideLeft : kSideRight;
    if (e.alone) {
        open |= left ? kSideRight : kSideLeft;
    }
    if (e.lowest) {
        open |= kSideBottom;
    }
    free->SetOpenDirections(open, true);
    if (left) {
        free->SetLineEnds(kSideLeft, kSideRight);
    } else {
        free->SetLineEnds(kSideRight, kSideLeft);
    }
    return free->ConnectToParentFreeForm(from, to);
}

}  // namespace

// Draws each pair's line in pieces, one per occupied row, and then joins the lines along the
// junction. With ownStart the top piece of a line starts at the parent's bottom and no common stem
// is drawn. Pairs and lineX must correspond by index; surplus entries of either are ignored.
void ConnectColumnPairs(CLayoutMaker& m, const std::vector<CColumnPair>& pairs,
                        const std::vector<LUnit>& lineX, bool takeParentChain, bool ownStart)
{
    CloseOwnerBottom(m);
    const double junction = DivideBy144(m.m_stem.y + m.m_gapTop + m.m_displacement.y);
    const size_t n = std::min(pairs.size(), lineX.size());
    std::vector<ISegment*> chains(n, nullptr);
    std::vector<char> had(n, 0);
    bool anyLine = false;
    for (size_t p = 0; p < n; ++p) {
        const CColumnPair& pair = pairs[p];
        const double x = m.m_ptBottom.x + DivideBy144(lineX[p]);
        m.m_pSegment = nullptr;
        // A segment taken over from the parent counts as a line already found, so the first child
        // with a line of its own hides both.
        if (takeParentChain && n == 1 && m.m_pParent != nullptr) {
            m.m_pSegment = m.m_pParent->TakeSegment();
        }
        bool hadLine = m.m_pSegment != nullptr;
        ISegment* pieceBelow = nullptr;
        // Rows from the bottom up; li and ri count the entries not yet connected.
        size_t li = pair.left.size();
        size_t ri = pair.right.size();
        while (li > 0 || ri > 0) {
            const int row =
                std::max(li > 0 ? pair.left[li - 1].row : -1, ri > 0 ? pair.right[ri - 1].row : -1);
            const CColumnEntry* left =
                li > 0 && pair.left[li - 1].row == row ? &pair.left[--li] : nullptr;
            const CColumnEntry* right =
                ri > 0 && pair.right[ri - 1].row == row ? &pair.right[--ri] : nullptr;
            ISegment* drops[2] = {nullptr, nullptr};
            for (int side = 0; side < 2; ++side) {
                const CColumnEntry* e = side == 0 ? left : right;
                if (e == nullptr) {
                    continue;
                }
                // Read before the drop is made, so that it tells the child's state before
                // connecting.
                const bool childHasLine = e->maker->HasLine();
                drops[side] = ConnectBeside(*e, side == 0, x);
                TakeLine(m, childHasLine, drops[side], &hadLine);
            }
            const CColumnEntry* target = left != nullptr ? left : right;
            // When a row has boxes on both sides, the left one's centre sets where the piece ends.
            const double here = target->maker->m_ptCentre.y;
            // The next occupied row above, or -1 when this is the topmost. Rows without entries
            // are passed over, so a piece can span several row numbers.
            const int above =
                std::max(li > 0 ? pair.left[li - 1].row : -1, ri > 0 ? pair.right[ri - 1].row : -1);
            ISegment* piece = nullptr;
            if (above < 0 && ownStart) {
                piece = m.AcquireSegment(kSegStem, nullptr);
                if (piece != nullptr) {
                    piece->SetPoints(x, m.m_ptBottom.y, x, here);
                    piece->SetStartArrow(m.m_lineMode != 2);
                    piece->SetStartJoin(kJoinBox);
                }
            } else {
                double top = junction;
                if (above >= 0) {
                    const bool leftAbove = li > 0 && pair.left[li - 1].row == above;
                    top = (leftAbove ? pair.left[li - 1] : pair.right[ri - 1]).maker->m_ptCentre.y;
                }
                piece = m.AcquireSegment(kSegBar, target->maker);
                if (piece != nullptr) {
                    piece->SetPoints(x, top, x, here);
                }
            }
            ISegment* source = drops[0] != nullptr ? drops[0] : drops[1];
            // The piece takes its style from a drop and is checked against the other drop and then
            // against the piece below. With no drop at all it continues the style from below.
            StyleFrom(piece, source != nullptr ? source : pieceBelow,
                      drops[0] != nullptr ? drops[1] : nullptr);
            if (source != nullptr) {
                StyleFrom(piece, nullptr, pieceBelow);
            }
            if (piece != nullptr) {
                pieceBelow = piece;
            }
        }
        // Each line's result is set aside because m_pSegment is used again for the next pair and
        // for the bars.
        chains[p] = m.m_pSegment;
        had[p] = hadLine ? 1 : 0;
        anyLine = anyLine || hadLine;
    }
    ISegment* lastBar[2] = {nullptr, nullptr};
    if (n == 1) {
        m.m_pSegment = chains.front();
    } else if (n > 1) {
        size_t split = 0;
        // Lines run from left to right, so those at or left of the centre form a prefix. For -60,
        // -10 and 60 split is 2, and a line exactly at the centre counts as left.
        while (split < n && lineX[split] <= 0) {
            ++split;
        }
        bool sideHad[2] = {false, false};
        for (int side = 0; side < 2; ++side) {
            m.m_pSegment = nullptr;
            const size_t count = side == 0 ? split : n - split;
            for (size_t k = 0; k < count; ++k) {
                // Each side is walked from its outer line inwards, so a bar can take in what the
                // outer bars carry. For -60, -10 and 60 the bars span -60 to -10, -10 to 0, and 60
                // to 0.
                const size_t p = side == 0 ? k : n - 1 - k;
                const bool inner = k + 1 == count;
                const double next =
                    inner ? m.m_ptBottom.x
                          : m.m_ptBottom.x + DivideBy144(lineX[side == 0 ? p + 1 : p - 1]);
                const double own = m.m_ptBottom.x + DivideBy144(lineX[p]);
                if (had[p] != 0) {
                    // A second line on the same side hides the one gathered so far; sideHad stays
                    // true, so later ones are hidden as well.
                    if (sideHad[side]) {
                        CLayoutMaker::ClearPendingMarks(m.m_pSegment);
                        CLayoutMaker::ClearPendingMarks(chains[p]);
                        m.m_pSegment = nullptr;
                    } else {
                        m.m_pSegment = chains[p];
                    }
                    sideHad[side] = true;
                }
                ISegment* bar = m.AcquireSegment(kSegJoin, pairs[p].barTarget);
                if (bar != nullptr) {
                    bar->SetPoints(next, junction, own, junction);
                    StyleFrom(bar, chains[p] != nullptr ? chains[p] : lastBar[side], lastBar[side]);
                    lastBar[side] = bar;
                }
            }
        }
        // The two sides meet at the stem, where the same rule holds: lines from both hide each
        // other, and a line from one side goes on through that side's innermost bar.
        if (sideHad[0] && sideHad[1]) {
            CLayoutMaker::ClearPendingMarks(lastBar[0]);
            CLayoutMaker::ClearPendingMarks(lastBar[1]);
            m.m_pSegment = nullptr;
        } else if (sideHad[0]) {
            m.m_pSegment = lastBar[0];
        } else if (sideHad[1]) {
            m.m_pSegment = lastBar[1];
        }
    }
    if (!ownStart) {
        ISegment* stem = m.AcquireSegment(kSegStem, nullptr);
        if (stem != nullptr) {
            stem->SetPoints(m.m_ptBottom.x, m.m_ptBottom.y, m.m_ptBottom.x, junction);
            stem->SetStartArrow(m.m_lineMode != 2);
            stem->SetStartJoin(kJoinBox);
            ISegment* source = lastBar[0] != nullptr ? lastBar[0] : lastBar[1];
            // With a single pair there are no bars, so the style comes from the segment linked to
            // the stem.
            StyleFrom(stem, source != nullptr ? source : stem->GetLinked(),
                      lastBar[0] != nullptr ? lastBar[1] : nullptr);
        }
    }
    m.FinishOwnLines(anyLine);
}

// Places the first half columns left of the trunk and the others right of it, then uses spare room
// to even out the inner columns. Boxes must already have their final heights, since the drops are
// measured from the bar to the box top.
void PlaceTreeHalves(CLayoutMaker& m, const std::vector<std::vector<CColumnEntry>>& columns,
                     int half, int lastRow, const std::vector<LUnit>& rowTops)
{
    const LUnit ax = m.m_anchor.x;
    auto barOf = [&](int row) {
        const LUnit top = row >= 0 && size_t(row) < rowTops.size() ? rowTops[size_t(row)] : 0;
        // The bar of a row lies m_gapBottom above the row's top, with rowTops counted from
        // m_stem.y. A row without an entry in rowTops counts as 0.
        return m.m_stem.y + top - m.m_gapBottom;
    };
    // The trunk ends at the last row's bar, so subtrees of that row hang below it and are kept
    // apart from those that must clear it.
    const LUnit trunkBottom = barOf(lastRow);
    CLayoutRects leftUpper;
    CLayoutRects leftLower;
    CLayoutRects rightUpper;
    CLayoutRects rightLower;
    CLayoutRects lastLower;  // the last row's subtrees of both halves: they only meet each other

    // One column at a time: its boxes are gathered with their anchors at 0 and their drops, and
    // fitted as one piece, which gives the least position that keeps every box clear.
    auto placeColumn = [&](const std::vector<CColumnEntry>& column, CLayoutRects& upper,
                           CLayoutRects& lower, LUnit start) {
        CLayoutRects colUpper;
        CLayoutRects colLower;
        CLayoutRects colLast;
        for (const CColumnEntry& e : column) {
            CLayoutMaker* c = e.maker;
            const LUnit dx = -c->m_anchor.x;
            CLayoutRects piece;
            // The drop is part of the contour, so a neighbouring column cannot be pushed across
            // it.
            piece.AddRect(CRect{0, barOf(e.row), 0, c->m_boxRect.top});
            piece.MergeShifted(c->m_boxBounds, dx, 0, true);
            colUpper.MergeShifted(piece, 0, 0, true);
            (e.row == lastRow ? colLast : colLower).MergeShifted(c->m_branchBounds, dx, 0, true);
        }
        LUnit x = start;
        upper.Fit(colUpper, &x, m.m_gapHoriz);
        lower.Fit(colLower, &x, m.m_gapGroup);
        lastLower.Fit(colLast, &x, m.m_gapGroup);
        upper.MergeShifted(colUpper, x, 0, true);
        lower.MergeShifted(colLower, x, 0, true);
        lastLower.MergeShifted(colLast, x, 0, true);
        for (const CColumnEntry& e : column) {
            e.maker->MoveBy(x - e.maker->m_anchor.x, 0, true);
        }
    };

    const int count = int(columns.size());
    // Keeps the two loops below within columns whatever value is passed in.
    half = std::clamp(half, 0, count);
    for (int c = 0; c < half; ++c) {
        placeColumn(columns[size_t(c)], leftUpper, leftLower, 0);
    }
    if (!leftUpper.IsEmpty()) {
        // The left half was built rightwards from 0, and s is how far it must move back. With a
        // right edge of 90, the trunk at 50 and a gap of 10, s = 50 puts the edge at 40. The fit
        // raises s further if a subtree would come too near the trunk.
        LUnit s = leftUpper.GetRect().right - ax + m.m_gapHoriz;
        CLayoutRects trunk;
        trunk.AddRect(CRect{ax, m.m_stem.y, ax, trunkBottom});
        leftLower.Fit(trunk, &s, m.m_gapHoriz);
        leftUpper.Offset(-s, 0);
        leftLower.Offset(-s, 0);
        // At this point lastLower holds only the left half's subtrees, so this shift has to come
        // before the right half is placed.
        lastLower.Offset(-s, 0);
        for (int c = 0; c < half; ++c) {
            for (const CColumnEntry& e : columns[size_t(c)]) {
                e.maker->MoveBy(-s, 0, true);
            }
        }
    }
    bool anyRight = false;
    for (int c = half; c < count; ++c) {
        const std::vector<CColumnEntry>& column = columns[size_t(c)];
        LUnit start = 0;
        for (const CColumnEntry& e : column) {
            const CLayoutMaker* b = e.maker;
            const LUnit left =
                e.row == lastRow ? b->m_boxBounds.GetRect().left : b->GetBranchLeft(true);
            // The start at which this box would keep exactly m_gapHoriz from the trunk; the
            // largest over the column holds for all its boxes. In the last row only the box
            // counts, not its subtree.
            start = std::max(start, ax + m.m_gapHoriz + b->m_anchor.x - left);
        }
        anyRight = anyRight || !column.empty();
        placeColumn(column, rightUpper, rightLower, start);
    }
    // The order of the tests matters: anyRight proves that a column exists at index half, and half
    // > 0 that one exists before it.
    if (anyRight && half > 0 && !columns[size_t(half - 1)].empty() &&
        !columns[size_t(half)].empty()) {
        const CLayoutMaker* innerLeft = columns[size_t(half - 1)].front().maker;
        const CLayoutMaker* innerRight = columns[size_t(half)].front().maker;
        LUnit rightEdge = ExtentOrNone(rightUpper).left;
        if (!rightLower.IsEmpty()) {
            rightEdge = std::min(rightEdge, rightLower.GetRect().left);
        }
        LUnit leftEdge = ExtentOrNone(leftUpper).right;
        if (!leftLower.IsEmpty()) {
            leftEdge = std::max(leftEdge, leftLower.GetRect().right);
        }
        // The room between the halves beyond one gap on each side of the trunk. Last-row subtrees
        // are not counted.
        const LUnit free = rightEdge - leftEdge - 2 * m.m_gapHoriz;
        if (free > 0) {
            LUnit a = ax - innerLeft->m_anchor.x;
            // The spare room is first taken off the right distance and then shared out again. With
            // inner anchors 20 left and 40 right of the trunk and free = 12, a = 20 and b = 28
            // both become 30, so d = -10 and all columns move left by 10.
            LUnit b = innerRight->m_anchor.x - ax - free;
            const LUnit oldA = a;
            WidenPair(&a, &b, free);
            const LUnit d = oldA - a;
            if (d != 0) {
                for (const std::vector<CColumnEntry>& column : columns) {
                    for (const CColumnEntry& e : column) {
                        e.maker->MoveBy(d, 0, true);
                    }
                }
                // The contours follow the boxes; the trunk stays at ax and is added only
                // afterwards.
                leftUpper.Offset(d, 0);
                leftLower.Offset(d, 0);
                rightUpper.Offset(d, 0);
                rightLower.Offset(d, 0);
                lastLower.Offset(d, 0);
            }
        }
    }
    m.AddRectToLower(CRect{ax, m.m_stem.y, ax, trunkBottom});
    m.AppendToLower(&leftUpper, true);
    m.AppendToLower(&leftLower, true);
    m.AppendToLower(&rightUpper, true);
    m.AppendToLower(&rightLower, true);
    m.AppendToLower(&lastLower, true);
}

// Draws a bar with drops for each row and links the bars by trunk pieces. The cells of a row must
// run from left to right, since their order decides which box is outermost and where each bar
// piece ends.
void ConnectTreeRows(CLayoutMaker& m, const std::vector<std::vector<CRowCell>>& rows, int half,
                     const std::vector<LUnit>& rowTops)
{
    CloseOwnerBottom(m);
    auto barOf = [&](size_t r) {
        const LUnit top = r < rowTops.size() ? rowTops[r] : 0;
        return DivideBy144(m.m_stem.y + top - m.m_gapBottom);
    };
    bool anyLine = false;
    bool carriedHad = false;
    ISegment* centralBelow = nullptr;
    ISegment* top = nullptr;
    std::vector<CLayoutMaker*> order;
    for (size_t r = rows.size(); r-- > 0;) {
        const std::vector<CRowCell>& row = rows[r];
        const double bar = barOf(r);
        // Whatever the rows below left pending is taken out first, because m_pSegment is needed
        // for the two halves of this row.
        ISegment* carried = m.TakeSegment();
        ISegment* lastPiece[2] = {nullptr, nullptr};
        ISegment* chain[2] = {nullptr, nullptr};
        bool had[2] = {false, false};
        for (int side = 0; side < 2; ++side) {
            // The left half from the outside in, the right half from its last box back in.
            order.clear();
            for (const CRowCell& cell : row) {
                if ((cell.column < half) == (side == 0)) {
                    order.push_back(cell.maker);
                }
            }
            if (side == 1) {
                std::reverse(order.begin(), order.end());
            }
            m.m_pSegment = nullptr;
            for (size_t k = 0; k < order.size(); ++k) {
                CLayoutMaker* c = order[k];
                // Each piece runs inwards to the next box's centre, and the innermost one to the
                // parent's centre, so the pieces of one half form a continuous bar.
                const double next =
                    k + 1 < order.size() ? order[k + 1]->m_ptCentre.x : m.m_ptCentre.x;
                const bool childHasLine = c->HasLine();
                const ywx::CDPoint from(c->m_ptTop.x, bar);
                ISegment* drop = nullptr;
                if (CFreeFormMaker* free = c->AsFreeFormMaker()) {
                    int open = kSideBottom;
                    // Only the outermost box of each half may open to its outer side.
                    if (k == 0) {
                        open |= side == 0 ? kSideLeft : kSideRight;
                    }
                    // The top opens only in the first row, and only for a box far enough from the
                    // parent's anchor.
                    if (r == 0 && ClearOfParentStem(m, *c)) {
                        open |= kSideTop;
                    }
                    free->SetOpenDirections(open, true);
                    free->SetLineEnds(kSideBottom, kSideTop);
                    drop = free->ConnectToParentFreeForm(from, c->m_ptTop);
                } else {
                    drop = c->ConnectToParent(from, c->m_ptTop);
                }
                TakeLine(m, childHasLine, drop, &had[side]);
                ISegment* piece = m.AcquireSegment(kSegBar, c);
                if (piece != nullptr) {
                    piece->SetPoints(next, bar, c->m_ptCentre.x, bar);
                    StyleFrom(piece, drop != nullptr ? drop : lastPiece[side],
                              drop != nullptr ? lastPiece[side] : nullptr);
                    lastPiece[side] = piece;
                }
            }
            chain[side] = m.m_pSegment;
        }
        // The row's chain with the trunk below it: one of them with a line keeps it pending,
        // two hide each other.
        ISegment* leftChain = had[0] ? chain[0] : nullptr;
        ISegment* rightChain = had[1] ? chain[1] : nullptr;
        // carriedHad stays true even when the lines below have already hidden each other, so a
        // single line in this row is then hidden too instead of passing up alone.
        const int lines = int(had[0]) + int(had[1]) + int(carriedHad);
        if (lines > 1) {
            CLayoutMaker::ClearPendingMarks(leftChain);
            CLayoutMaker::ClearPendingMarks(rightChain);
            CLayoutMaker::ClearPendingMarks(carriedHad ? carried : nullptr);
            m.m_pSegment = nullptr;
        } else if (had[0]) {
            m.m_pSegment = leftChain;
        } else if (had[1]) {
            m.m_pSegment = rightChain;
        } else if (carriedHad) {
            m.m_pSegment = carried;
        }
        anyLine = anyLine || had[0] || had[1];
        carriedHad = carriedHad || had[0] || had[1];
        ISegment* central = nullptr;
        if (r == 0) {
            central = m.AcquireSegment(kSegStem, nullptr);
            if (central != nullptr) {
                central->SetPoints(m.m_ptBottom.x, m.m_ptBottom.y, m.m_ptBottom.x, bar);
            }
        } else {
            CLayoutMaker* first = row.empty() ? nullptr : row.front().maker;
            // Below the first row the trunk piece spans from the bar above to this row's bar.
            central = m.AcquireSegment(kSegJoin, first);
            if (central != nullptr) {
                central->SetPoints(m.m_ptBottom.x, barOf(r - 1), m.m_ptCentre.x, bar);
            }
        }
        ISegment* source = lastPiece[0] != nullptr ? lastPiece[0] : lastPiece[1];
        StyleFrom(central, source != nullptr ? source : centralBelow,
                  lastPiece[0] != nullptr ? lastPiece[1] : nullptr);
        if (source != nullptr) {
            StyleFrom(central, nullptr, centralBelow);
        }
        if (central != nullptr) {
            centralBelow = central;
            // Rows are visited upwards, so top ends as the highest trunk piece acquired; that one
            // alone gets the start arrow setting and the join to the box.
            top = central;
        }
    }
    if (top != nullptr) {
        top->SetStartArrow(m.m_lineMode != 2);
        top->SetStartJoin(kJoinBox);
    }
    m.FinishOwnLines(anyLine);
}

}  // namespace nsLayout
