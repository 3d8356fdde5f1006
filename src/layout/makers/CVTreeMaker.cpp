/*
 * Places children side by side under a horizontal bar, in one row or several interleaved ones, and
 * draws bar, drops and stem. OnTreeBuilt splits the children into a middle run and side children
 * at either end, which hang at the depth of a lower level. Arrange packs them from left to right
 * with the rows starting at 0, picks the stem's place and shifts the whole branch under the box.
 * Connect works out the bar's height again from the same stem, gap and displacement, so these must
 * stay unchanged between the two.
 */
#include "layout/makers/CVTreeMaker.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <vector>

#include "layout/IContour.h"
#include "layout/ISegment.h"
#include "layout/makers/CFreeFormMaker.h"
#include "layout/makers/ColumnLayout.h"

namespace nsLayout {

namespace {

// Extra room under the box when every child is level-shifted: half an inch.
constexpr LUnit kAllShiftedExtra = 72;
// Least distance of the stem from the outer children's centres: 1/12 inch.
constexpr LUnit kStemMargin = 12;

// The test is a range, so the staggered codes have to stay consecutive between these two
// constants.
int RowsForCode(int code)
{
    return code >= kCodeStagger && code <= kCodeStaggerLeft ? 2 : 1;
}

LUnit CentreX(const CLayoutMaker* m)
{
    return m->m_boxRect.CenterX();
}

}  // namespace

CVTreeMaker::CVTreeMaker(IContour* box, int code)
    : CLayoutMaker(box, code), m_rows(RowsForCode(code))
{
}

CVTreeMaker::CVTreeMaker(IContour* box, int code, int rows) : CLayoutMaker(box, code), m_rows(rows)
{
}

// Null means that the child has no mapped maker; Arrange then takes the tallest middle branch as
// its depth.
CLayoutMaker* CVTreeMaker::GetSideMaker(const CLayoutMaker* child) const
{
    if (!m_sideMap) {
        return nullptr;
    }
    const auto it = m_sideMap->find(child);
    return it != m_sideMap->end() ? it->second : nullptr;
}

void CVTreeMaker::OnTreeBuilt()
{
    CLayoutMaker::OnTreeBuilt();
    const size_t n = m_children.size();
    auto shifted = [this](size_t i) { return m_children[i]->m_pContour->IsLevelShifted(); };
    size_t firstMiddle = 0;
    while (firstMiddle < n && shifted(firstMiddle)) {
        ++firstMiddle;
    }
    // The middle run ends at the next shifted child. With shifted, plain, plain, shifted, plain
    // the middle is children 1 and 2, and children 3 and 4 both go to the right side, though the
    // last is not shifted itself.
    if (firstMiddle < n) {
        size_t middleEnd = firstMiddle;
        while (middleEnd < n && !shifted(middleEnd)) {
            ++middleEnd;
        }
        m_firstMiddle = int(firstMiddle);
        m_middleEnd = int(middleEnd);
    } else {
        // Every child shifted (or none): all are middle children, set apart by extra room.
        m_firstMiddle = 0;
        m_middleEnd = int(n);
        if (IsAnnotateOnly()) {
            for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
                child->m_pContour->SetLevelCount(1);
            }
        }
        m_extraBottom = kAllShiftedExtra;
    }
    // A staggered tree with a single middle child gets one row, so that no empty row adds a gap.
    m_rows = std::min(m_rows, m_middleEnd - m_firstMiddle);
    MapSideChildren(0, size_t(m_firstMiddle), false);
    // The flag turns the walk round, from the last child backwards as in GetCollectSteps, so that
    // the right side meets its own edge of the tree first.
    MapSideChildren(size_t(m_middleEnd), n, true);
}

// Finds for each side child the maker whose level it hangs beside. An offset depth of 2 with four
// levels found takes the parent of levels[2]; with only two levels found it falls back to the
// deepest one, levels[1]. When no level is found the child stays out of the map.
void CVTreeMaker::MapSideChildren(size_t first, size_t end, bool grouped)
{
    if (first >= end) {
        return;
    }
    // Zero and negative offsets count as one level.
    auto offsetDepth = [this](size_t i) {
        const int v = m_children[i]->m_pContour->GetOffsetDepth();
        return v <= 0 ? 1 : v;
    };
    int deepest = 1;
    for (size_t i = first; i < end; ++i) {
        deepest = std::max(deepest, offsetDepth(i));
    }
    // The first maker of each level does not depend on how deep the walk goes, so one walk to
    // the deepest offset serves every side child.
    std::vector<CLayoutMaker*> levels;
    CollectLevel(deepest, 0, levels, grouped);
    for (size_t i = first; i < end; ++i) {
        const size_t v = size_t(offsetDepth(i));
        const size_t held = std::min(v + 1, levels.size());
        CLayoutMaker* entry = nullptr;
        // Ends up as the wanted depth, or as the number of levels found when there are fewer.
        size_t left = held;
        if (held > v) {
            entry = levels[v]->m_pParent;
            left = v;
        } else if (held > 0) {
            entry = levels[held - 1];
        }
        if (entry != nullptr) {
            if (!m_sideMap) {
                m_sideMap = std::make_unique<CSideMap>();
            }
            (*m_sideMap)[m_children[i].get()] = entry;
        }
        if (IsAnnotateOnly()) {
            m_children[i]->m_pContour->SetLevelCount(int(left));
        }
    }
}

void CVTreeMaker::GetCollectSteps(bool grouped, std::vector<CCollectStep>& steps)
{
    if (m_children.empty() || !m_children.front()->m_pContour->IsGroup()) {
        CLayoutMaker::GetCollectSteps(grouped, steps);
        return;
    }
    // Child groups add no level: their members stand on this maker's level.
    const int first = m_firstMiddle;
    // With a middle run of children 1 to 3 the plain walk lists 1, 2, 3 and the grouped one 3, 2,
    // 1. Side children are left out.
    const int end = std::min<int>(m_middleEnd, int(m_children.size()));
    for (int k = 0; k < end - first; ++k) {
        const int i = grouped ? end - 1 - k : first + k;
        steps.push_back(CCollectStep{CCollectStep::kSame, m_children[size_t(i)].get()});
    }
}

void CVTreeMaker::ReadSpacing()
{
    CLayoutMaker::ReadSpacing();
    if (m_markedChild > 0) {
        m_gapBottom = std::max(m_gapBottom, RoundTimes144(GetDrillMarkSize().cy));
    }
    // Added after the mark's minimum so that both count: a gap of 10 with a mark 20 high and 72
    // extra gives 92.
    m_gapBottom += m_extraBottom;
}

// The child must already stand at its height in the row with its anchor at x 0. The gap goes in as
// the distance wanted and comes back as the shift that sets the child beside those packed before
// it.
void CVTreeMaker::PlaceChild(CLayoutMaker* c)
{
    LUnit gap = m_gapHoriz + c->m_extraRoom.x;
    c->PackAgainst(&m_branchBounds, &gap, true);
    c->MoveBy(gap, 0, true);
}

void CVTreeMaker::Arrange()
{
    const size_t n = m_children.size();
    if (n == 0) {
        return;
    }
    const int rows = std::max(m_rows, 0);
    // One or two rows in practice: their figures stay off the heap.
    constexpr int kInlineRows = 4;
    // One buffer serves both sets of figures: the row heights come first and the attach offsets
    // follow from index rows on.
    std::array<LUnit, 2 * kInlineRows> inlineRows{};
    std::vector<LUnit> manyRows;
    LUnit* rowHeight = inlineRows.data();
    if (rows > kInlineRows) {
        manyRows.assign(2 * size_t(rows), 0);
        rowHeight = manyRows.data();
    }
    LUnit* rowAnchor = rowHeight + rows;
    LUnit total = 0;
    LUnit tallest = 0;
    const int alignment = GetAlignment();
    for (int r = 0; r < rows; ++r) {
        bool first = true;
        // Children alternate between the rows: with two rows and middle children 0 to 4, the first
        // row holds 0, 2, 4 and the second 1, 3.
        for (int i = m_firstMiddle + r; i < m_middleEnd; i += rows) {
            const CLayoutMaker* c = m_children[size_t(i)].get();
            rowHeight[size_t(r)] = std::max(rowHeight[size_t(r)], c->m_boxBounds.Height());
            if (!c->m_branchBounds.IsEmpty()) {
                tallest = std::max(tallest, c->m_branchBounds.Height());
            }
            LUnit offset = 0;
            if (alignment == 1) {
                offset = c->m_anchor.y - c->m_boxRect.top;
            } else if (alignment == 3) {
                offset = c->m_boxRect.bottom - c->m_anchor.y;
            }
            // Alignment 1 measures anchors from the box tops and 3 from the bottoms. The row keeps
            // the smallest, so its boxes are all given the same attach distance.
            rowAnchor[size_t(r)] = first ? offset : std::min(rowAnchor[size_t(r)], offset);
            first = false;
        }
        total += rowHeight[size_t(r)];
    }
    // The depth of all rows together: heights of 30 and 40 with a gap of 10 give 80.
    total += LUnit(rows - 1) * m_gapVert;

    auto placeSide = [this, tallest](size_t i, bool last) {
        CLayoutMaker* c = m_children[i].get();
        c->MoveBy(-c->m_anchor.x, -c->m_boxRect.top, true);
        CLayoutMaker* side = GetSideMaker(c);
        const LUnit depth = side != nullptr ? side->GapToLevel(c, this, last) : tallest;
        // The stem is extended before packing, because the lengthened branch is what has to clear
        // its neighbours.
        c->ExtendStem(depth);
        PlaceChild(c);
    };

    for (size_t i = 0; i < size_t(m_firstMiddle); ++i) {
        placeSide(i, false);
    }

    const LUnit markWidth = RoundTimes144(GetDrillMarkSize().cx);
    // A group is one child from each row, packed one after the other. The loop steps by rows, so a
    // value of zero would never end it.
    for (int group = m_firstMiddle; rows > 0 && group < m_middleEnd; group += rows) {
        LUnit y = 0;
        for (int r = 0; r < rows && group + r < m_middleEnd; ++r) {
            CLayoutMaker* c = m_children[size_t(group + r)].get();
            const LUnit height = rowHeight[size_t(r)];
            if (alignment == 2) {
                y += height;
                // Centres the box in its row: with a row height of 40 and y at 40, a box from 0 to
                // 20 moves by 40 - 30 = 10 and stands from 10 to 30.
                c->MoveBy(-c->m_anchor.x,
                          y - FloorHalf(height + c->m_boxRect.top + c->m_boxRect.bottom), true);
                y += m_gapVert;
            } else if (alignment == 3) {
                y += height;
                c->MoveBy(-c->m_anchor.x, y - c->m_boxRect.bottom, true);
                y += m_gapVert;
                c->SetAttachFromBottom(rowAnchor[size_t(r)]);
            } else {
                c->MoveBy(-c->m_anchor.x, y - c->m_boxRect.top, true);
                y += height + m_gapVert;
                c->SetAttachFromTop(rowAnchor[size_t(r)]);
            }
            // The drop from the row's top down to the box, widened to the drill mark under a
            // drill-marked first child of a group.
            CRect drop{0, 0, 0, c->m_boxRect.top};
            if (group == m_markedChild) {
                drop.left = -(markWidth / 2);
                // Adding the full width keeps an odd one whole: 15 runs from -7 to 8.
                drop.right = drop.left + markWidth;
            }
            c->AddRectToUpper(drop);
            if (!c->m_branchBounds.IsEmpty()) {
                // Depth counts from the box's own top, and the subtrees of all rows start below
                // the last row. With a total of 80, a box at 0 gets 80 and one at 40 gets 40.
                c->ExtendStem(total - c->m_boxRect.top);
            }
            PlaceChild(c);
        }
    }

    for (size_t i = size_t(m_middleEnd); i < n; ++i) {
        placeSide(i, true);
    }

    const LUnit firstC = CentreX(m_children.front().get());
    const LUnit lastC = CentreX(m_children.back().get());
    const LUnit barY = m_stem.y + m_gapTop + m_displacement.y;
    const LUnit childTop = barY + m_gapBottom;

    LUnit stemX = 0;
    if (n == 1) {
        stemX = m_children.front()->m_anchor.x;
    } else if (m_displacement.x != 0) {
        // A sideways displacement overrules the place that the layout code would give.
        stemX = m_displacement.x;
    } else {
        const CRect extent = m_branchBounds.GetRect();
        switch (m_code) {
            case kCodeTree:
            case kCodeStagger:
                stemX = extent.CenterX();
                break;
            case kCodeTreeRight:
            case kCodeStaggerRight:
                stemX = extent.right;
                break;
            case kCodeTreeLeft:
            case kCodeStaggerLeft:
                stemX = extent.left;
                break;
            case kCodeCoManagers:
                stemX = FloorHalf(firstC + lastC);
                break;
            default:
                stemX = 0;
                break;
        }
    }
    // Keeps the stem between the outer centres. With centres at 0 and 200 a stem at 230 comes back
    // to 188; with centres only 10 apart the margin shrinks to 5 and the stem lands in the middle.
    const LUnit margin = lastC - firstC < 2 * kStemMargin ? (lastC - firstC) / 2 : kStemMargin;
    if (stemX < firstC + margin) {
        stemX = firstC + margin;
    } else if (stemX > lastC - margin) {
        stemX = lastC - margin;
    }

    // One shift brings the stem to the box's anchor and the rows from 0 down to childTop. With the
    // anchor at 300 and the stem at 120, dx is 180 and the contour is given a sideways offset of
    // -1.25.
    const LUnit dx = m_anchor.x - stemX;
    if (n > 1) {
        m_pContour->SetStemOffset(-DivideBy144(dx), DivideBy144(m_displacement.y));
    }
    for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
        child->MoveBy(dx, childTop, true);
    }
    m_branchBounds.Offset(dx, childTop);
    // The bar and the stem count as occupied area, so that a branch packed against this one keeps
    // clear of them.
    m_branchBounds.AddRect(CRect{firstC + dx, barY, lastC + dx, barY + m_gapBottom});
    m_branchBounds.AddRect(CRect{m_stem.x, m_stem.y, m_stem.x, barY});
}

void CVTreeMaker::Connect()
{
    CloseOwnerBottom(*this);
    const size_t n = m_children.size();
    bool anyLine = false;
    for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
        // Asked before the children are connected, and handed to FinishOwnLines at the end.
        anyLine = anyLine || child->HasLine();
    }
    if (n == 1) {
        // A single child needs no bar: one connection runs from the box's bottom to the child's
        // top.
        CLayoutMaker* c = m_children.front().get();
        if (CFreeFormMaker* free = c->AsFreeFormMaker()) {
            free->SetOpenDirections(kSideBottom, true);
            if (m_pCompanion) {
                free->SetOpenDirections(m_pCompanion->GetCompanionSide(), true);
            }
            free->SetLineEnds(kSideBottom, kSideTop);
            m_pSegment = free->ConnectToParentFreeForm(m_ptBottom, c->m_ptTop);
        } else {
            m_pSegment = c->ConnectToParent(m_ptBottom, c->m_ptTop);
        }
        if (m_pSegment != nullptr) {
            m_pSegment->SetStartArrow(false);
        }
    } else if (n > 1) {
        const double bar = DivideBy144(m_stem.y + m_gapTop + m_displacement.y);
        size_t split = 0;
        // Children up to and including the stem's x form the left side, the rest the right side.
        while (split < n && m_children[split]->m_anchor.x <= m_stem.x) {
            ++split;
        }
        ISegment* lastPiece[2] = {nullptr, nullptr};
        bool hadLine[2] = {false, false};
        for (int side = 0; side < 2; ++side) {
            // Each side builds its own chain, from the outermost child in towards the stem.
            m_pSegment = nullptr;
            const size_t count = side == 0 ? split : n - split;
            for (size_t k = 0; k < count; ++k) {
                const size_t i = side == 0 ? k : n - 1 - k;
                CLayoutMaker* c = m_children[i].get();
                const bool nextToStem = k + 1 == count;
                const size_t towards = side == 0 ? i + 1 : i - 1;
                const double nextX = nextToStem ? m_ptBottom.x : m_children[towards]->m_ptTop.x;
                const bool cHasLine = c->HasLine();
                const ywx::CDPoint from(c->m_ptTop.x, bar);
                ISegment* drop = nullptr;
                if (CFreeFormMaker* free = c->AsFreeFormMaker()) {
                    // The route may also leave sideways at the ends of the bar, and upwards
                    // where the box stands clear of the stem.
                    int open = kSideBottom;
                    int end = kSideBottom;
                    if (i == 0) {
                        open |= kSideLeft;
                        end = kSideLeft;
                    } else if (i == n - 1) {
                        open |= kSideRight;
                        end = kSideRight;
                    }
                    if (ClearOfParentStem(*this, *c)) {
                        open |= kSideTop;
                    }
                    free->SetOpenDirections(open, true);
                    free->SetLineEnds(end, kSideTop);
                    drop = free->ConnectToParentFreeForm(from, c->m_ptTop);
                } else {
                    drop = c->ConnectToParent(from, c->m_ptTop);
                }
                if (drop != nullptr) {
                    drop->SetStartArrow(false);
                }
                if (cHasLine) {
                    // A chain passes along the bar only while one child of the side has a line.
                    // From the second such child on, the pending marks are cleared and the next
                    // piece starts without a chain.
                    if (hadLine[side]) {
                        ClearPendingMarks(m_pSegment);
                        ClearPendingMarks(drop);
                        m_pSegment = nullptr;
                    } else {
                        m_pSegment = drop;
                    }
                    hadLine[side] = true;
                }
                ISegment* piece = AcquireSegment(kSegBar, c);
                if (piece != nullptr) {
                    // The piece runs from its child inwards to the next child, and the innermost
                    // one to the stem.
                    piece->SetPoints(nextX, bar, c->m_ptTop.x, bar);
                    if (drop != nullptr) {
                        piece->TakeStyle(nullptr, drop);
                        if (lastPiece[side] != nullptr) {
                            // The drop's style holds only where the piece before agrees; a piece
                            // without a drop repeats the style of the piece before.
                            piece->ClearStyleIfDifferent(nullptr, lastPiece[side]);
                        }
                    } else if (lastPiece[side] != nullptr) {
                        piece->TakeStyle(nullptr, lastPiece[side]);
                    }
                    lastPiece[side] = piece;
                }
            }
        }
        ISegment* leftChain = lastPiece[0];
        ISegment* rightChain = lastPiece[1];
        // The same rule applies where the sides meet: lines from both end their chains here, while
        // a line on one side only carries that side's chain into the stem.
        if (hadLine[0] && hadLine[1]) {
            ClearPendingMarks(leftChain);
            ClearPendingMarks(rightChain);
            m_pSegment = nullptr;
        } else if (hadLine[0]) {
            m_pSegment = leftChain;
        } else if (hadLine[1]) {
            m_pSegment = rightChain;
        }
        ISegment* stem = AcquireSegment(kSegStem, nullptr);
        if (stem != nullptr) {
            stem->SetPoints(m_ptBottom.x, m_ptBottom.y, m_ptBottom.x, bar);
            // The left side gives the stem its style when it has a piece, and what the right side
            // does not share is cleared.
            ISegment* source = leftChain != nullptr ? leftChain : rightChain;
            if (source != nullptr) {
                stem->TakeStyle(nullptr, source);
                if (leftChain != nullptr && rightChain != nullptr) {
                    stem->ClearStyleIfDifferent(nullptr, rightChain);
                }
            }
        }
    }
    if (m_pSegment != nullptr) {
        // The drops were given no start arrow, so the segment that meets the box is the one to
        // carry it, except in line mode 2.
        m_pSegment->SetStartArrow(m_lineMode != 2);
        m_pSegment->SetStartJoin(kJoinBox);
    }
    FinishOwnLines(anyLine);
}

}  // namespace nsLayout
