/*
 * Hangs children in a single column beside or across a vertical path and draws the lines to them.
 * ArrangeColumn finds one indent for the whole column and stacks the children from top to bottom,
 * while ConnectColumn draws from the bottom up. Assistants use the same two steps inside the
 * passes of their owner: the column is hung under the owner's box, and the owner's line is
 * suspended in Connect, resumed in ConnectAsCompanion, led through the column and handed back.
 * Lists adjust the attachment points of their children beforehand.
 */
#include "layout/makers/COneColumnMaker.h"

#include <algorithm>

#include "layout/IContour.h"
#include "layout/ISegment.h"
#include "layout/makers/CFreeFormMaker.h"
#include "layout/makers/ColumnLayout.h"

namespace nsLayout {

namespace {

// The piece that joins a centred column's path to the stem.
constexpr int kSegJoin = 3;

}  // namespace

void COneColumnMaker::OnTreeBuilt()
{
    CLayoutMaker::OnTreeBuilt();
    // The stem serves the arranging run only; the annotation run reads no geometry.
    if (IsCentred() || m_lineMode != 0 || IsAnnotateOnly()) {
        return;
    }
    const LUnit w = m_boxRect.Width();
    const LUnit h = m_boxRect.Height();
    // A quarter of the shorter side, but at least a sixteenth of the width. A box of 400 by 200
    // gives 50; a flat one of 1600 by 200 gives 100 rather than 50.
    LUnit inset = std::max(std::min(w, h) / 4, w / 16);
    if (IsAtEdge()) {
        double lineWidth = 0.0;
        m_pContour->GetLineWidth(&lineWidth);
        // Half the line inside the edge; a damaged width never puts the stem outside the box.
        inset = std::clamp<LUnit>(RoundTimes144(lineWidth / 2), 0, std::max<LUnit>(w / 2, 0));
    }
    m_stem.x = IsLeftColumn() ? m_boxRect.right - inset : m_boxRect.left + inset;
}

// The x of the vertical path. Centred children sit on the stem itself, so the path runs m_indent
// to the side of it; the result is valid only once ArrangeColumn has set m_indent.
LUnit COneColumnMaker::PathX() const
{
    if (!IsCentred()) {
        return m_stem.x;
    }
    return IsLeftColumn() ? m_stem.x + m_indent : m_stem.x - m_indent;
}

// The minimums combine by maximum and are not added up. With a vertical gap of 10, extra room of 2
// and a group gap of 30, a child after a sibling with a subtree gets 30, and otherwise 12. It
// relies on m_index being the position in m_children.
LUnit COneColumnMaker::GapAbove(const CLayoutMaker* c) const
{
    const bool marked = c->m_index == m_markedChild;
    const LUnit markHeight = RoundTimes144(GetDrillMarkSize().cy);
    if (c->m_index == 0) {
        return marked ? std::max(m_gapBottom, markHeight) : m_gapBottom;
    }
    LUnit g = m_gapVert + c->m_extraRoom.y;
    if (m_children[size_t(c->m_index - 1)]->HasLowerBounds()) {
        g = std::max(g, m_gapGroup);
    }
    if (marked) {
        g = std::max(g, markHeight);
    }
    return g;
}

// Reserves room for the lines that lead to one child and moves y on to that child's top. On entry
// y holds the top of the previous child; for the first child it is not read.
void COneColumnMaker::AddChildPath(CLayoutMaker* c, LUnit* y)
{
    const LUnit xp = PathX();
    const LUnit g = GapAbove(c);
    LUnit top = 0;
    if (c->m_index == 0) {
        // With the stem at 100, a top gap of 5, no displacement and a gap of 10, y0 is 105 and the
        // first child starts at 115.
        const LUnit y0 = m_stem.y + m_gapTop + m_displacement.y;
        AddSpan(m_branchBounds, m_stem.x, m_stem.y, m_stem.x, y0);
        AddSpan(m_branchBounds, m_stem.x, y0, m_stem.x, y0 + g);
        AddSpan(m_branchBounds, xp, y0, xp, y0 + g);
        top = y0 + g;
    } else {
        // The bottom of the bounds includes the previous child's subtree, which is why
        // ArrangeColumn has to merge a child before asking for the next one.
        top = m_branchBounds.GetRect().bottom + g;
        AddSpan(m_branchBounds, xp, *y, xp, top);
    }
    *y = top;
    // The height of the side drop stays free between the path and the column.
    const LUnit drop = c->m_anchor.y - c->m_boxBounds.GetRect().top;
    // The strip lies right of the stem in two cases: a plain right column, whose children stand
    // there, and a centred left column, whose path runs there. The other two cases use the left.
    if (IsLeftColumn() == IsCentred()) {
        AddSpan(m_branchBounds, m_stem.x, top, m_stem.x + m_indent, top + drop);
    } else {
        AddSpan(m_branchBounds, m_stem.x - m_indent, top, m_stem.x, top + drop);
    }
}

void COneColumnMaker::ArrangeColumn()
{
    const size_t n = m_children.size();
    if (n == 0) {
        return;
    }
    const bool left = IsLeftColumn();
    const bool centred = IsCentred();
    LUnit widest = 0;
    // Finds how far the branches reach beyond their boxes towards the path, or beyond their
    // anchors if centred. Starting with the last child sets the first value without a comparison,
    // so a column whose extents are all negative keeps a negative result and is not held at 0.
    for (size_t k = n; k-- > 0;) {
        const CLayoutMaker* c = m_children[k].get();
        const bool withLower = k + 1 < n || !SkipsLastSubtree();
        LUnit extent = 0;
        if (centred) {
            extent = left ? c->GetBranchRight(withLower) - c->m_anchor.x
                          : c->m_anchor.x - c->GetBranchLeft(withLower);
        } else {
            extent = left ? c->GetBranchRight(withLower) - c->m_boxRect.right
                          : c->m_boxRect.left - c->GetBranchLeft(withLower);
        }
        widest = k + 1 == n ? extent : std::max(widest, extent);
    }
    m_indent = widest + m_gapHoriz;

    LUnit y = 0;
    for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
        CLayoutMaker* c = child.get();
        AddChildPath(c, &y);
        // dx is the distance to take away. For a right column with the stem at 50, an indent of 30
        // and a box at 0 it is -80, so the box moves to 80. A left column ends with its right edge
        // at the stem minus the indent.
        LUnit dx = c->m_boxRect.left - m_stem.x;
        if (centred) {
            dx += c->m_boxRect.Width() / 2;
        } else if (left) {
            dx += c->m_boxRect.Width() + m_indent;
        } else {
            dx -= m_indent;
        }
        const LUnit dy = c->m_boxBounds.GetRect().top - y;
        // The child has not moved yet, so the merge gets the same offset as the move that follows.
        // Merging also has to happen within this pass, because the next child's top depends on it.
        c->MergeInto(&m_branchBounds, -dx, -dy, true);
        c->MoveBy(-dx, -dy, true);
    }
}

// Works from the last child up, so each piece of the path can take its style from the lines
// already joined below it. With children centred at 2, 3 and 4 and a start of 1, the pieces run 3
// to 4, 2 to 3 and 1 to 2.
void COneColumnMaker::ConnectColumn()
{
    const size_t n = m_children.size();
    const bool left = IsLeftColumn();
    double pathX = m_ptBottom.x;
    if (IsCentred()) {
        pathX += left ? DivideBy144(m_indent) : -DivideBy144(m_indent);
    }
    double start = DivideBy144(m_stem.y + m_gapTop + m_displacement.y);
    bool hadLine = false;
    if (IsCompanion()) {
        // The assistants continue the owner's line.
        m_pSegment = m_pParent != nullptr ? m_pParent->TakeSegment() : nullptr;
        hadLine = true;
    }
    // Without any distance above the first child there is no room for a separate stem.
    const bool noStem = IsCompanion() && m_gapTop + m_displacement.y == 0;
    ISegment* lastPiece = nullptr;
    for (size_t i = n; i-- > 0;) {
        CLayoutMaker* c = m_children[i].get();
        const double prev = i > 0 ? m_children[i - 1]->m_ptCentre.y : start;
        const ywx::CDPoint end = left ? c->m_ptRight : c->m_ptLeft;
        const bool cHasLine = c->HasLine();
        const ywx::CDPoint from(pathX, end.y);
        ISegment* drop = nullptr;
        if (CFreeFormMaker* free = c->AsFreeFormMaker()) {
            free->SetOpenDirections(kSideLeft | kSideRight, true);
            // The last child of an ordinary column may also be entered from its bottom; the
            // others, and all assistants, are limited to the left and right sides.
            if (i + 1 == n && !IsCompanion()) {
                free->SetOpenDirections(kSideBottom, true);
                free->SetLineEnds(kSideBottom, kSideTop);
            } else if (left) {
                free->SetLineEnds(kSideLeft, kSideRight);
            } else {
                free->SetLineEnds(kSideRight, kSideLeft);
            }
            drop = free->ConnectToParentFreeForm(from, end);
        } else {
            drop = c->ConnectToParent(from, end);
        }
        TakeLine(*this, cHasLine, drop, &hadLine);
        if (i == 0 && noStem) {
            // The first child gets no piece of its own here. Join and stem below then end at its
            // centre, so they have to read start after the loop.
            start = c->m_ptCentre.y;
            continue;
        }
        ISegment* piece = AcquireSegment(kSegBar, c);
        if (piece != nullptr) {
            piece->SetPoints(pathX, prev, pathX, c->m_ptCentre.y);
            StyleFrom(piece, drop != nullptr ? drop : lastPiece, lastPiece);
            lastPiece = piece;
        }
    }
    if (IsCentred() && n > 0) {
        ISegment* join = AcquireSegment(kSegJoin, m_children.front().get());
        if (join != nullptr) {
            join->SetPoints(pathX, start, m_ptBottom.x, start);
            if (lastPiece != nullptr) {
                join->TakeStyle(nullptr, lastPiece);
            }
            lastPiece = join;
        }
    }
    ISegment* stem = AcquireSegment(kSegStem, nullptr);
    if (stem != nullptr) {
        stem->SetStartArrow(m_lineMode != 2);
        stem->SetStartJoin(kJoinBox);
        stem->SetPoints(m_ptBottom.x, m_ptBottom.y, m_ptBottom.x, start);
        if (lastPiece != nullptr) {
            stem->TakeStyle(nullptr, lastPiece);
        }
    }
    FinishOwnLines(hadLine);
}

// Puts the left edge of the companion's box on the owner's anchor and its top on the lower edge of
// the owner's bounds.
void MoveUnderOwner(CLayoutMaker& companion)
{
    CLayoutMaker* owner = companion.m_pParent;
    if (owner == nullptr) {
        return;
    }
    companion.MoveBy(owner->m_anchor.x - companion.m_boxRect.left,
                     owner->m_boxBounds.GetRect().bottom - companion.m_boxRect.top, true);
}

void HangUnderOwner(CLayoutMaker& companion)
{
    CLayoutMaker* owner = companion.m_pParent;
    if (owner == nullptr) {
        return;
    }
    // The move comes first, so that the bounds inserted into the owner already have their final
    // position.
    MoveUnderOwner(companion);
    owner->InsertBelowBox(&companion.m_branchBounds, true);
}

// Lends the owner's bottom point and line mode to the companion and gives the owner a temporary
// end further down. The x stays, so the owner's line remains in its column. ResumeOwnerLine undoes
// this and must follow before the companion draws.
void SuspendOwnerLine(CLayoutMaker& companion, double ownerBottomY)
{
    CLayoutMaker* owner = companion.m_pParent;
    if (owner == nullptr) {
        return;
    }
    CloseOwnerBottom(*owner);
    // The saved values have to be copied before the next lines overwrite them in the owner.
    companion.m_ptBottom = owner->m_ptBottom;
    companion.m_lineMode = owner->m_lineMode;
    owner->m_lineMode = 2;
    owner->m_pointsValid = false;
    owner->m_ptBottom.y = ownerBottomY;
}

void ResumeOwnerLine(CLayoutMaker& companion)
{
    CLayoutMaker* owner = companion.m_pParent;
    if (owner == nullptr) {
        return;
    }
    owner->m_lineMode = companion.m_lineMode;
    owner->m_ptBottom = companion.m_ptBottom;
    owner->m_pointsValid = true;
    // Mode 2 makes ConnectColumn draw the companion's stem without a start arrow. The bottom point
    // is left in the companion, as the stem starts there.
    companion.m_lineMode = 2;
}

void HandLineToOwner(CLayoutMaker& companion, bool clearFlag)
{
    CLayoutMaker* owner = companion.m_pParent;
    if (owner == nullptr) {
        return;
    }
    companion.SetSegmentFlagA(0, owner->m_lineMode != 2);
    const bool line = companion.HasLine();
    // Replaces the owner's segment, which ConnectColumn took over before; that has to happen
    // first, or the owner's line would be lost from the chain.
    owner->m_pSegment = companion.TakeSegment();
    owner->FinishOwnLines(line);
    if (clearFlag) {
        owner->SetSegmentFlagA(0, false);
    }
}

// ---- Lists

void COneColumnListMaker::ReadSpacing()
{
    CLayoutMaker::ReadSpacing();
    const int orientation = GetOrientation();
    if (orientation != 1 && orientation != 2) {
        return;
    }
    for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
        double t = 0.0;
        child->m_pContour->GetTopAttachOffset(&t);
        const LUnit x = child->m_boxRect.left + RoundTimes144(t);
        // Moves the attachment point to the left only. A box at 10 with an offset of 15 changes an
        // anchor of 40 to 25, but one of 20 stays. Anchor and stem change together.
        if (x < child->m_anchor.x) {
            child->m_anchor.x = x;
            child->m_stem.x = x;
        }
    }
}

bool COneColumnListMaker::AnnotateContour()
{
    const bool result = CLayoutMaker::AnnotateContour();
    for (size_t k = m_children.size(); k-- > 0;) {
        m_children[k]->m_pContour->MarkHorizontalPlaced();
        m_children[k]->m_pContour->MarkVerticalPlaced();
    }
    return result;
}

void COneColumnListMaker::Arrange()
{
    // Attach every child at its first (or last) text line.
    const int orientation = GetOrientation();
    const int alignment = GetAlignment();
    for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
        CLayoutMaker* c = child.get();
        double top = 0.0;
        double bottom = 0.0;
        c->m_pContour->GetTopAttachOffset(&top);
        c->m_pContour->GetBottomAttachOffset(&bottom);
        const LUnit t = RoundTimes144(top);
        const LUnit u = RoundTimes144(bottom);
        if (orientation == 0 && alignment == 1) {
            if (c->m_boxRect.top + t < c->m_anchor.y) {
                c->SetAttachFromTop(t);
            }
        } else if (orientation == 0 && alignment == 3) {
            if (c->m_anchor.y < c->m_boxRect.top + u) {
                // The offset counts from the top, so it is turned into a distance from the bottom:
                // a height of 100 and an offset of 80 give 20. With the anchor at 50 this moves it
                // outwards; an anchor already beyond 80 is left alone.
                c->SetAttachFromBottom(c->m_boxRect.bottom - (c->m_boxRect.top + u));
            }
        } else if (orientation == 3 && alignment == 1) {
            // Orientation 3 exchanges the two ends: the bottom offset now sets the distance from
            // the top, and the top offset the distance from the bottom.
            if (c->m_anchor.y < c->m_boxRect.top + u) {
                c->SetAttachFromTop(c->m_boxRect.bottom - (c->m_boxRect.top + u));
            }
        } else if (orientation == 3 && alignment == 3) {
            if (c->m_boxRect.top + t < c->m_anchor.y) {
                c->SetAttachFromBottom(t);
            }
        }
    }
    ArrangeColumn();
}

// ---- Assistants in one column

void COneColumnAssistMaker::ReadSpacing()
{
    CentreOwnerStem(*this);
    CLayoutMaker::ReadSpacing();
}

void COneColumnAssistMaker::ArrangeAsCompanion(ywx::CLayoutInfo* /*info*/)
{
    Flush();
    // The column has to be complete before it is hung, since its bounds are what the owner makes
    // room for.
    ArrangeColumn();
    HangUnderOwner(*this);
    FinishOwnerAfterCompanion(m_pParent);
}

void COneColumnAssistMaker::Connect()
{
    if (m_children.empty()) {
        return;
    }
    // The owner's temporary bottom is the centre of the last assistant, so lines drawn from that
    // point continue where the column's path ends.
    SuspendOwnerLine(*this, m_children.back()->m_ptCentre.y);
}

void COneColumnAssistMaker::ConnectAsCompanion()
{
    CLayoutMaker* owner = m_pParent;
    // The same condition on the children as in Connect. Resuming without an earlier suspend would
    // overwrite the owner's mode and bottom point with values that were not saved from it.
    if (owner == nullptr || m_children.empty()) {
        return;
    }
    ResumeOwnerLine(*this);
    ConnectColumn();
    HandLineToOwner(*this, true);
}

}  // namespace nsLayout
