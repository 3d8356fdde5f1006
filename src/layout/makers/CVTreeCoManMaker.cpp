/*
 * Arranges a box whose first child, when there are three or more, is taken out of the children and
 * hung below the rest. The taken branch is held as the maker's extra, so the base class sees only
 * the row, and the overrides here bring the extra in themselves. Arranging lays the row, stretches
 * the held branch's box around it, arranges that branch and at last packs it in place. Connecting
 * reads the two bar heights back from the spacing and from the stretched box, so neither may
 * change in between. With fewer children the plain tree does the work.
 */
#include "layout/makers/CVTreeCoManMaker.h"

#include <algorithm>
#include <vector>

#include "layout/IContour.h"
#include "layout/ISegment.h"
#include "layout/makers/CFreeFormMaker.h"
#include "layout/makers/ColumnLayout.h"

namespace nsLayout {

namespace {

// Least room between the bar and the co-managers when a shared branch hangs below: 7/72 inch.
constexpr LUnit kSharedBranchGap = 14;

}  // namespace

CVTreeCoManMaker::CVTreeCoManMaker(IContour* box) : CVTreeMaker(box, kCodeCoManagers, 1)
{
    WalksOwnItems();
}

void CVTreeCoManMaker::OnTreeBuilt()
{
    // The tree's own OnTreeBuilt is passed over, so level-shifted children get no side places
    // here. Of four children the first is held back and the other three all become middle children
    // of the single row.
    CLayoutMaker::OnTreeBuilt();
    if (m_children.size() > 2) {
        HoldExtra(ReleaseChildAt(0));
    }
    m_firstMiddle = 0;
    m_middleEnd = int(m_children.size());
}

bool CVTreeCoManMaker::LetsChildArrangeEarly(const CLayoutMaker& child) const
{
    // Answered before this maker's tree is built: a box of three or more children may give
    // its first one up.
    if (child.m_index == 0 && m_pContour->GetChildCount() > 2) {
        return false;
    }
    return CVTreeMaker::LetsChildArrangeEarly(child);
}

void CVTreeCoManMaker::GetPassItems(EPass pass, std::vector<CPassItem>& items)
{
    CLayoutMaker* shared = GetSharedBranch();
    if (shared != nullptr && pass == kPassPlace) {
        // In the placing pass the shared branch goes ahead of the row; in the other passes it
        // follows the row.
        items.push_back(CPassItem{shared, false});
    }
    CVTreeMaker::GetPassItems(pass, items);
    if (shared == nullptr || pass == kPassPlace) {
        return;
    }
    // The shared branch's own arrangement needs this maker's row first: the walk arranges only
    // its subtree, and Arrange finishes it.
    items.push_back(CPassItem{shared, pass == kPassArrange});
}

void CVTreeCoManMaker::ReadSpacing()
{
    const int marked = m_markedChild;
    CLayoutMaker* shared = GetSharedBranch();
    if (shared != nullptr) {
        // The base class would enlarge the gap under the bar for a marked child past the first.
        // With a shared branch the mark is dealt with below, so the index is cleared before the
        // call.
        m_markedChild = -1;
    }
    CVTreeMaker::ReadSpacing();
    if (shared == nullptr) {
        return;
    }
    const LUnit markHeight = RoundTimes144(GetDrillMarkSize().cy);
    // The displacement counts towards the mark's room: with a mark 20 high, a gap of 10 and a
    // displacement of 4, the gap grows to 16 so that the sum is 20.
    if (marked == 0 && m_gapTop + m_displacement.y < markHeight) {
        m_gapTop = markHeight - m_displacement.y;
    }
    m_gapBottom = std::max(m_gapBottom, kSharedBranchGap);
    // With no sideways displacement the base Arrange puts the stem midway between the centres of
    // the outer co-managers.
    m_displacement.x = 0;
}

void CVTreeCoManMaker::Arrange()
{
    // A shared branch is arranged after the row above it. When it is itself a co-manager branch
    // its own shared branch follows, and so on down: the chain is walked with a list, not by
    // nesting, as a chart decides how long it is. Each holder finishes (packs its shared branch)
    // after everything below it, deepest first.
    std::vector<CVTreeCoManMaker*> holders;
    CVTreeCoManMaker* m = this;
    while (m != nullptr) {
        // The qualified call lays only this holder's row; the virtual one would start a nested
        // walk.
        m->CVTreeMaker::Arrange();
        CLayoutMaker* shared = m->StartSharedBranch();
        if (shared == nullptr) {
            break;
        }
        holders.push_back(m);
        // As ArrangeOwn, whose last step (the companion) comes with the finish.
        shared->Flush();
        // A shared branch that is itself a co-manager maker becomes the holder of the next round,
        // any other kind is arranged whole. If A shares B and B shares a plain C, the order is A's
        // row, B's row, C, then C is packed under B and B under A.
        m = shared->AsCoManagerMaker();
        if (m == nullptr) {
            shared->Arrange();
        }
    }
    while (!holders.empty()) {
        CVTreeCoManMaker* holder = holders.back();
        holders.pop_back();
        CLayoutMaker* shared = holder->GetSharedBranch();
        // The companion's block has to be in place before the holder merges the branch's bounds
        // into its own.
        if (shared->m_pCompanion) {
            const CLayoutPassInfo* pass = shared->GetPass();
            shared->m_pCompanion->ArrangeAsCompanion(pass != nullptr ? pass->layoutInfo : nullptr);
        }
        holder->FinishSharedBranch(shared);
    }
}

// Needs the row arranged, because the box is measured from it. With the outer anchors at 100 and
// 300, the bar at 50, the row's bounds ending at 120 and a gap of 14, the box spans 100 to 300
// across and 50 to 134 down, and the branch hangs from (200, 134). Connect later takes the box's
// bottom edge as the height of the lower bar.
CLayoutMaker* CVTreeCoManMaker::StartSharedBranch()
{
    CLayoutMaker* shared = GetSharedBranch();
    if (shared == nullptr || m_children.empty()) {
        return nullptr;
    }
    const LUnit barY = m_stem.y + m_gapTop + m_displacement.y;
    const CRect r{m_children.front()->m_anchor.x, barY, m_children.back()->m_anchor.x,
                  m_branchBounds.GetRect().bottom + m_gapBottom};
    shared->m_pContour->SetRect(DivideBy144(r.left), DivideBy144(r.top), DivideBy144(r.right),
                                DivideBy144(r.bottom));
    shared->m_boxRect = r;
    shared->m_frameRect = r;
    shared->m_anchor = CPoint{r.CenterX(), r.bottom};
    shared->m_stem = shared->m_anchor;
    shared->ReadSpacing();
    return shared;
}

// Brings the branch's anchor under this box's anchor and its top to the upper bar, wherever its
// own arranging left it. Both offsets are measured from the position before the move, so the merge
// comes first and MoveBy after it.
void CVTreeCoManMaker::FinishSharedBranch(CLayoutMaker* shared)
{
    const LUnit barY = m_stem.y + m_gapTop + m_displacement.y;
    const LUnit dx = m_anchor.x - shared->m_anchor.x;
    const LUnit dy = barY - shared->m_boxRect.top;
    shared->MergeInto(&m_branchBounds, dx, dy, true);
    shared->MoveBy(dx, dy, true);
}

// Works from both ends towards the stem, first the upper half of a co-manager and then its lower
// half, so that a bar piece can be matched with the one drawn just outside it. With five
// co-managers and a split of 3 the order is 0, 1, 2 and then 4, 3.
void CVTreeCoManMaker::Connect()
{
    CLayoutMaker* shared = GetSharedBranch();
    if (shared == nullptr) {
        CVTreeMaker::Connect();
        return;
    }
    CloseOwnerBottom(*this);
    // The shared branch has been connected by the pass already.
    const size_t n = m_children.size();
    const double upper = DivideBy144(m_stem.y + m_gapTop + m_displacement.y);
    const double lower = DivideBy144(shared->m_frameRect.bottom);
    size_t split = 0;
    // A co-manager standing exactly at the stem counts to the left side.
    while (split < n && m_children[split]->m_anchor.x <= m_stem.x) {
        ++split;
    }
    ISegment* lastUpper[2] = {nullptr, nullptr};
    ISegment* lastLower[2] = {nullptr, nullptr};
    // Pending marks on the co-managers' chains are kept only when the shared branch has line mode
    // 1.
    auto hide = [shared](ISegment* chain) {
        if (shared->m_lineMode != 1) {
            ClearPendingMarks(chain);
        }
    };
    for (int side = 0; side < 2; ++side) {
        const size_t count = side == 0 ? split : n - split;
        for (size_t k = 0; k < count; ++k) {
            const size_t i = side == 0 ? k : n - 1 - k;
            CLayoutMaker* c = m_children[i].get();
            const bool nextToStem = k + 1 == count;
            const double nextX =
                nextToStem ? m_ptCentre.x : m_children[side == 0 ? i + 1 : i - 1]->m_ptCentre.x;
            const bool outermost = k == 0;
            CFreeFormMaker* free = c->AsFreeFormMaker();
            // For these co-managers the chain runs on from the drop into the bar; for the others
            // it is taken off before the bar piece is acquired.
            const bool keep = outermost || c->m_lineMode != 1 || (side == 0 && free != nullptr);
            const bool hidden = c->m_lineMode == 1;
            if (free != nullptr) {
                // A free-form co-manager keeps a connector from its centre up to its top.
                free->SetOpenDirections(kSideLeft | kSideRight, true);
                free->SetLineEnds(side == 0 ? kSideLeft : kSideRight, kSideTop);
                KeepFreeFormDrop(*this, *c, *free);
            }
            // In line mode 1 the line runs through the box in two halves, from the top to the
            // centre here and from the centre to the bottom ahead of the lower drop.
            if (hidden || free != nullptr) {
                if (ISegment* s = AcquireSegment(free != nullptr ? kSegDrop : kSegThrough, c)) {
                    s->SetPoints(c->m_ptTop.x, c->m_ptTop.y, c->m_ptCentre.x, c->m_ptCentre.y);
                    s->SetStartJoin(kJoinBox);
                    s->SetEndJoin(kJoinBox);
                    s->TakeStyle(c->m_pContour, nullptr);
                }
            }
            ISegment* upDrop = AcquireSegment(kSegDrop, c);
            if (upDrop != nullptr) {
                upDrop->SetPoints(c->m_ptTop.x, upper, c->m_ptTop.x, c->m_ptTop.y);
                upDrop->TakeStyle(c->m_pContour, nullptr);
                upDrop->SetEndJoin(kJoinBox);
                upDrop->SetEndArrow(c->m_lineMode != 2);
            }
            if (!keep) {
                TakeSegment();
            }
            if (ISegment* bar = AcquireSegment(kSegBar, c)) {
                bar->SetPoints(nextX, upper, c->m_ptTop.x, upper);
                if (upDrop != nullptr) {
                    bar->TakeStyle(nullptr, upDrop);
                }
                if (lastUpper[side] != nullptr) {
                    // The style taken from the drop holds only where the piece before it agrees.
                    bar->ClearStyleIfDifferent(nullptr, lastUpper[side]);
                }
                lastUpper[side] = bar;
            }
            // The upper pieces are taken off the maker before the lower half begins, so the two
            // halves do not become one chain.
            hide(TakeSegment());
            if (hidden || free != nullptr) {
                if (ISegment* s =
                        AcquireSegment(free != nullptr ? kSegLowerDrop : kSegThrough, c)) {
                    s->SetPoints(c->m_ptCentre.x, c->m_ptCentre.y, c->m_ptBottom.x,
                                 c->m_ptBottom.y);
                    s->TakeStyle(c->m_pContour, nullptr);
                }
            }
            ISegment* lowDrop = AcquireSegment(kSegLowerDrop, c);
            if (lowDrop != nullptr) {
                lowDrop->SetStartJoin(kJoinBox);
                lowDrop->SetPoints(c->m_ptBottom.x, c->m_ptBottom.y, c->m_ptBottom.x, lower);
                lowDrop->TakeStyle(c->m_pContour, nullptr);
            }
            if (!keep) {
                TakeSegment();
            }
            if (ISegment* bar = AcquireSegment(kSegLowerBar, c)) {
                bar->SetPoints(nextX, lower, c->m_ptBottom.x, lower);
                if (lowDrop != nullptr) {
                    bar->TakeStyle(nullptr, lowDrop);
                }
                if (lastLower[side] != nullptr) {
                    bar->ClearStyleIfDifferent(nullptr, lastLower[side]);
                }
                lastLower[side] = bar;
            }
            hide(TakeSegment());
        }
    }
    // Asked before the shared branch's chain is added to and taken over below; FinishOwnLines
    // needs the earlier answer.
    const bool sharedHadLine = shared->HasLine();
    if (shared->m_lineMode == 1) {
        if (ISegment* t = shared->AcquireSegment(kSegThrough, nullptr)) {
            t->SetStartJoin(kJoinBox);
            t->SetPoints(shared->m_ptTop.x, shared->m_ptTop.y, shared->m_ptCentre.x,
                         shared->m_ptCentre.y);
            t->SetEndJoin(kJoinBox);
            t->TakeStyle(nullptr, t->GetLinked());
        }
    }
    ISegment* sharedChain = shared->TakeSegment();
    // The stem follows on from the shared branch's chain, as the co-managers' pieces were taken
    // off in the loop.
    ISegment* stem = NewSegment(this, sharedChain, kSegStem, nullptr);
    if (stem != nullptr) {
        stem->SetStartJoin(kJoinBox);
        stem->SetPoints(m_ptBottom.x, m_ptBottom.y, m_ptBottom.x, upper);
        ISegment* source = lastUpper[0] != nullptr ? lastUpper[0] : lastUpper[1];
        if (source != nullptr) {
            stem->TakeStyle(nullptr, source);
            if (lastUpper[0] != nullptr && lastUpper[1] != nullptr) {
                stem->ClearStyleIfDifferent(nullptr, lastUpper[1]);
            }
        }
        stem->SetStartArrow(m_lineMode != 2);
        // The stem carries the branch's chain on to the parent, like the tree's stem.
        m_pSegment = stem;
    } else {
        m_pSegment = sharedChain;
    }
    FinishOwnLines(sharedHadLine);
}

// The level below this box is the shared branch alone, and the co-managers of the row are not
// listed. The companion stands on this maker's own level and comes first.
void CVTreeCoManMaker::GetCollectSteps(bool grouped, std::vector<CCollectStep>& steps)
{
    CLayoutMaker* shared = GetSharedBranch();
    if (shared == nullptr) {
        CVTreeMaker::GetCollectSteps(grouped, steps);
        return;
    }
    if (m_pCompanion) {
        steps.push_back(CCollectStep{CCollectStep::kSame, m_pCompanion.get()});
    }
    steps.push_back(CCollectStep{CCollectStep::kChild, shared});
}

// The shared branch is not among m_children, so it is moved here by as much as the depth reaches
// past the box's bounds. With the box's top at 0, its bounds ending at 40 and a depth of 100, it
// moves down by 60; a depth of 40 or less leaves it alone. The bottom is read first, before the
// base call can change it.
void CVTreeCoManMaker::ExtendStem(LUnit depth)
{
    const LUnit before = m_boxBounds.GetRect().bottom;
    CVTreeMaker::ExtendStem(depth);
    CLayoutMaker* shared = GetSharedBranch();
    const LUnit d = m_boxRect.top + depth - before;
    if (shared != nullptr && d > 0) {
        shared->MoveBy(0, d, true);
    }
}

// The block's height is read and the shared branch moved down before the base class is handed the
// block. A null or empty block moves nothing.
void CVTreeCoManMaker::InsertBelowBox(CLayoutRects* block, bool release)
{
    CLayoutMaker* shared = GetSharedBranch();
    if (shared != nullptr && block != nullptr && !block->IsEmpty()) {
        shared->MoveBy(0, block->Height(), true);
    }
    CVTreeMaker::InsertBelowBox(block, release);
}

}  // namespace nsLayout
