/*
 * Places assistants beside their owner's box and draws the horizontal lines that join them to it.
 * Arrange agrees on a common stem depth and attachment distance, and ArrangeAsCompanion then moves
 * the assistants next to the owner and merges their outlines into the owner's. For the lines,
 * Connect prepares the owner, and ConnectAsCompanion builds one chain of segments per side and
 * settles which of them the owner continues. Both companion passes rely on SplitIndex, so the left
 * assistants have to come first among the children.
 */
#include "layout/makers/CLineAssistMaker.h"

#include <algorithm>

#include "layout/IContour.h"
#include "layout/ISegment.h"
#include "layout/makers/CFreeFormMaker.h"
#include "layout/makers/COneColumnMaker.h"
#include "layout/makers/ColumnLayout.h"

namespace nsLayout {

namespace {

// The height of a box's upper contour, or 0 for a group, which has no box.
LUnit UpperHeight(const CLayoutMaker* m)
{
    return m->m_pContour->IsGroup() ? 0 : m->m_boxBounds.Height();
}

// A null segment is skipped, so callers can pass the result of AcquireSegment straight in. Both
// ends are joined to a box, because the pieces drawn this way start and end at a box's side or
// centre.
void Through(ISegment* s, IContour* styleBox, const ywx::CDPoint& from, const ywx::CDPoint& to)
{
    if (s == nullptr) {
        return;
    }
    s->TakeStyle(styleBox, nullptr);
    s->SetStartJoin(kJoinBox);
    s->SetPoints(from.x, from.y, to.x, to.y);
    s->SetEndJoin(kJoinBox);
}

}  // namespace

// Counts from the front and stops at the first child that is not on the left. Five children with
// the first three on the left give 3; 0 means that nobody stands on the left, and the child count
// that nobody stands on the right.
int CLineAssistMaker::SplitIndex() const
{
    const int n = int(m_children.size());
    int split = 0;
    while (split < n && IsLeftAssistant(split)) {
        ++split;
    }
    return split;
}

void CLineAssistMaker::Arrange()
{
    CLayoutMaker* owner = m_pParent;
    if (owner == nullptr || m_children.empty()) {
        return;
    }
    // Owner and assistants on one level.
    const bool ownerBox = !owner->m_pContour->IsGroup();
    switch (GetAlignment()) {
        case 2: {
            // Centred boxes: an owner 40 high and a tallest assistant 60 high give 50, the
            // distance from the owner's top to the bottom of a 60 high box centred on it.
            LUnit tallest = 0;
            for (const std::unique_ptr<CLayoutMaker>& a : m_children) {
                tallest = std::max(tallest, a->m_boxBounds.Height());
            }
            owner->ExtendStem((UpperHeight(owner) + tallest) / 2);
            break;
        }
        case 3: {
            // A group has no box to measure, so the search starts at the limit and the assistants
            // decide alone. The early return for an empty list ensures that at least one real
            // distance is compared.
            LUnit least = ownerBox ? owner->m_boxRect.bottom - owner->m_anchor.y : kUnitLimit;
            for (const std::unique_ptr<CLayoutMaker>& a : m_children) {
                least = std::min(least, a->m_boxRect.bottom - a->m_anchor.y);
            }
            owner->SetAttachFromBottom(least);
            break;
        }
        default: {
            // The mirror of the bottom case: the smallest distance from a top edge to its
            // attachment point wins. The stem is also extended to the tallest box of the level,
            // the owner's included.
            LUnit least = ownerBox ? owner->m_anchor.y - owner->m_boxRect.top : kUnitLimit;
            LUnit tallest = UpperHeight(owner);
            for (const std::unique_ptr<CLayoutMaker>& a : m_children) {
                least = std::min(least, a->m_anchor.y - a->m_boxRect.top);
                tallest = std::max(tallest, UpperHeight(a.get()));
            }
            owner->ExtendStem(tallest);
            owner->SetAttachFromTop(least);
            break;
        }
    }
}

// The same distance goes to all assistants, without a correction for their different heights, so
// that the level keeps one common attachment distance.
void CLineAssistMaker::OnAttachFromTop(LUnit d)
{
    for (const std::unique_ptr<CLayoutMaker>& a : m_children) {
        a->SetAttachFromTop(d);
    }
}

void CLineAssistMaker::OnAttachFromBottom(LUnit d)
{
    for (const std::unique_ptr<CLayoutMaker>& a : m_children) {
        a->SetAttachFromBottom(d);
    }
}

// Converts a depth given for the owner into one for each assistant, since their boxes need not
// start at the same height.
void CLineAssistMaker::OnExtendStem(LUnit depth, LUnit /*delta*/)
{
    const CLayoutMaker* owner = m_pParent;
    if (owner == nullptr) {
        return;
    }
    Flush();
    const int alignment = GetAlignment();
    for (const std::unique_ptr<CLayoutMaker>& a : m_children) {
        LUnit d = depth;
        if (alignment == 2) {
            // With a depth of 50, an owner 40 high and an assistant 60 high this gives 50 + 30 -
            // 20 = 60, because the centred assistant starts 10 above the owner.
            d += a->m_boxRect.Height() / 2 - owner->m_boxRect.Height() / 2;
        } else if (alignment == 3) {
            // Keeps the absolute end level: an owner top at 100 with depth 50 ends at 150, and an
            // assistant top at 80 therefore needs 70.
            d += owner->m_boxRect.top - a->m_boxRect.top;
        }
        a->ExtendStem(d);
    }
}

void CLineAssistMaker::ArrangeAsCompanion(ywx::CLayoutInfo* /*info*/)
{
    CLayoutMaker* owner = m_pParent;
    const int n = int(m_children.size());
    if (owner == nullptr || n == 0) {
        return;
    }
    Flush();
    const int split = SplitIndex();
    const int alignment = GetAlignment();
    // Every assistant level with the owner, on the owner's centre line for now.
    LUnit upperBottom = owner->m_boxBounds.GetRect().bottom;
    for (int i = 0; i < n; ++i) {
        CLayoutMaker* a = m_children[size_t(i)].get();
        LUnit dy = 0;
        if (alignment == 1) {
            dy = owner->m_boxRect.top - a->m_boxRect.top;
        } else if (alignment == 3) {
            dy = owner->m_boxRect.bottom - a->m_boxRect.bottom;
        } else if (i < split) {
            // Brings the middles of the two boxes together. An owner from 0 to 40 and an assistant
            // from 10 to 70 give (40 - 80) / 2 = -20, so the assistant ends up from -10 to 50.
            // Right assistants line up their attachment points instead.
            dy = (owner->m_boxRect.top + owner->m_boxRect.bottom - a->m_boxRect.top -
                  a->m_boxRect.bottom) /
                 2;
        } else {
            dy = owner->m_anchor.y - a->m_anchor.y;
        }
        a->MoveBy(owner->m_anchor.x - a->m_anchor.x, dy, true);
        // Read after the move, so the value is the lowest edge of the level with the vertical
        // alignment already applied.
        upperBottom = std::max(upperBottom, a->m_boxBounds.GetRect().bottom);
    }
    // The assistants' subtrees start below the owner's level. They move before any contour is
    // merged into the owner's, so that the owner's lower contour holds them where they end up.
    const LUnit push = upperBottom - owner->m_boxRect.bottom;
    if (push > 0) {
        for (const std::unique_ptr<CLayoutMaker>& a : m_children) {
            if (!a->HasLowerBounds()) {
                continue;
            }
            // A block without width, push high, is inserted at the top of the subtree. If the
            // owner ends at 40 and the lowest assistant at 50, all assistants with a subtree get
            // the same 10, whatever their own height.
            const LUnit top = a->m_branchBounds.GetRect().top;
            CLayoutRects block;
            block.AddRect(CRect{a->m_anchor.x, top, a->m_anchor.x, top + push});
            a->InsertBelowBox(&block, false);
        }
    }
    // Moves one assistant sideways until both its box and its subtree clear what the owner's
    // outlines already hold. The larger of the two gaps decides, and afterwards the outlines are
    // appended, so the next assistant on that side is measured against this one too.
    auto place = [this, owner](CLayoutMaker* a, bool leftSide) {
        LUnit upper = m_gapHoriz + a->m_extraRoom.x;
        LUnit lower = m_gapGroup;
        if (leftSide) {
            owner->GapAfterUpper(a, &upper);
            owner->GapAfterLower(a, &lower);
        } else {
            owner->GapBeforeUpper(&upper, a);
            owner->GapBeforeLower(&lower, a);
        }
        const LUnit shift = std::max(upper, lower);
        a->MoveBy(leftSide ? -shift : shift, 0, true);
        // Asked before the assistant's bounds are handed to the owner, so the answer describes the
        // assistant as it was placed.
        const bool hasLower = a->HasLowerBounds();
        owner->AppendToUpper(&a->m_boxBounds, true);
        owner->AppendToLower(&a->m_branchBounds, true);
        if (hasLower) {
            // The owner's stem column covers the assistant's stem, on either side.
            const CRect& upperExtent = a->m_boxBounds.GetRect();
            const LUnit l = a->m_rootInList != 0 ? upperExtent.left : a->m_stem.x;
            const LUnit r = a->m_rootInList != 0 ? upperExtent.right : a->m_stem.x;
            // With the owner's anchor and stem at 100 and a right assistant's stem at 180, the
            // candidates are -80 for the left and 80 for the right. The maximum then lets only the
            // right side grow, so no test of the side is needed.
            owner->m_stemLeft = std::max(owner->m_stemLeft, owner->m_anchor.x - l);
            owner->m_stemRight = std::max(owner->m_stemRight, r - owner->m_stem.x);
        }
    };
    // Runs from the assistant nearest the owner outwards. In the opposite order the outer ones
    // would take the places next to the box.
    for (int i = split; i-- > 0;) {
        place(m_children[size_t(i)].get(), true);
    }
    for (int i = split; i < n; ++i) {
        place(m_children[size_t(i)].get(), false);
    }
}

void CLineAssistMaker::Connect()
{
    CLayoutMaker* owner = m_pParent;
    if (owner == nullptr) {
        return;
    }
    // A free-form owner's route may not enter the sides the assistants' lines leave from.
    CFreeFormMaker* free =
        owner->m_pOwner != nullptr ? owner->m_pOwner->AsFreeFormMaker() : nullptr;
    const int n = int(m_children.size());
    if (free != nullptr && n > 0) {
        // As the left assistants come first, the first child tells whether the left side is used
        // and the last child whether the right side is.
        if (IsLeftAssistant(0)) {
            free->SetEntrySides(kSideLeft, false);
        }
        if (!IsLeftAssistant(n - 1)) {
            free->SetEntrySides(kSideRight, false);
        }
    }
    owner->m_pointsValid = false;
}

// Each side's chain is collected in m_pSegment and then put aside. Whether zero, one or two sides
// carry a line, and whether the owner has one itself, decides what is left in the owner's
// m_pSegment.
void CLineAssistMaker::ConnectAsCompanion()
{
    CLayoutMaker* owner = m_pParent;
    const int n = int(m_children.size());
    if (owner == nullptr || n == 0) {
        return;
    }
    const int split = SplitIndex();
    ISegment* chain[2] = {nullptr, nullptr};
    bool had[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        const bool leftSide = side == 0;
        m_pSegment = nullptr;
        const int count = leftSide ? split : n - split;
        for (int k = 0; k < count; ++k) {
            // From the outermost assistant in towards the owner.
            const int i = leftSide ? k : n - 1 - k;
            CLayoutMaker* a = m_children[size_t(i)].get();
            const bool innermost = k + 1 == count;
            CLayoutMaker* next =
                innermost ? owner : m_children[size_t(leftSide ? i + 1 : i - 1)].get();
            const ywx::CDPoint aSide = leftSide ? a->m_ptRight : a->m_ptLeft;
            const ywx::CDPoint nSide = leftSide ? next->m_ptLeft : next->m_ptRight;
            // Stored first because the arguments of one call have no fixed order of evaluation,
            // and TakeSegment could otherwise run before the question is asked.
            const bool aHasLine = a->HasLine();
            TakeLine(*this, aHasLine, a->TakeSegment(), &had[side]);
            CFreeFormMaker* free = a->AsFreeFormMaker();
            if (free != nullptr) {
                free->SetOpenDirections(kSideTop | kSideBottom, true);
                free->SetLineEnds(kSideBottom, kSideTop);
                KeepFreeFormDrop(*this, *a, *free);
            }
            if (free != nullptr || a->m_lineMode == 1) {
                Through(AcquireSegment(free != nullptr ? kSegDrop : kSegThrough, a), a->m_pContour,
                        aSide, a->m_ptCentre);
            }
            ISegment* link = AcquireSegment(kSegDrop, a);
            // Drawn from the inner neighbour out to the assistant, so the end arrow set below
            // belongs to the assistant's end.
            Through(link, a->m_pContour, nSide, aSide);
            if (link != nullptr) {
                link->SetEndArrow(true);
            }
            // The inner half of a line across the neighbour, from its centre to the side facing
            // this assistant. When the neighbour is an assistant, its own turn adds the other
            // half.
            if (next->m_lineMode == 1 || (next != owner && next->AsFreeFormMaker() != nullptr)) {
                Through(AcquireSegment(kSegBar, a), a->m_pContour, next->m_ptCentre, nSide);
            }
        }
        chain[side] = m_pSegment;
    }
    m_pSegment = nullptr;
    // Two lines cannot both continue as one chain, so neither is kept and m_pSegment stays null. A
    // single line is carried on.
    if (had[0] && had[1]) {
        ClearPendingMarks(chain[0]);
        ClearPendingMarks(chain[1]);
    } else if (had[0]) {
        m_pSegment = chain[0];
    } else if (had[1]) {
        m_pSegment = chain[1];
    }
    const bool anySide = had[0] || had[1];
    if (owner->HasLine()) {
        // No assistant brings a line: the owner keeps its own segment, and in mode 1 gets a piece
        // from its centre to its bottom in its own style.
        if (!anySide) {
            if (owner->m_lineMode == 1) {
                ISegment* s = owner->AcquireSegment(kSegThrough, nullptr);
                if (s != nullptr) {
                    ApplyLineStyle(owner, s);
                    s->SetPoints(owner->m_ptCentre.x, owner->m_ptCentre.y, owner->m_ptBottom.x,
                                 owner->m_ptBottom.y);
                    s->SetEndJoin(kJoinBox);
                }
            }
            return;
        }
        if (owner->m_lineMode == 1) {
            ISegment* s = AcquireSegment(kSegThrough, nullptr);
            if (s != nullptr) {
                ISegment* source = chain[0] != nullptr ? chain[0] : chain[1];
                s->TakeStyle(nullptr, source);
                // With chains on both sides, the style comes from the left one and is then
                // compared with the right one.
                if (chain[0] != nullptr && chain[1] != nullptr) {
                    s->ClearStyleIfDifferent(nullptr, chain[1]);
                }
                s->SetPoints(owner->m_ptCentre.x, owner->m_ptCentre.y, owner->m_ptBottom.x,
                             owner->m_ptBottom.y);
                s->SetEndJoin(kJoinBox);
            }
        }
        ClearPendingMarks(owner->TakeSegment());
        ClearPendingMarks(TakeSegment());
    } else {
        // A single chain passes to the owner and the work is done. With lines on both sides
        // m_pSegment is null here, so the owner starts without a segment and goes on to the point
        // below.
        owner->m_pSegment = TakeSegment();
        if (!(had[0] && had[1])) {
            return;
        }
    }
    if (owner->m_lineMode == 1) {
        // A hidden owner passes the assistants' lines on through a point.
        ISegment* s = owner->AcquireSegment(kSegThrough, nullptr);
        if (s != nullptr) {
            ApplyLineStyle(owner, s);
            s->SetStartJoin(kJoinBox);
            s->SetPoints(owner->m_ptCentre.x, owner->m_ptCentre.y, owner->m_ptCentre.x,
                         owner->m_ptCentre.y);
            s->SetEndJoin(kJoinBox);
        }
    }
}

}  // namespace nsLayout
