/*
 * Arranges children as a vertical list inside a common frame and draws the lines that tie the
 * frame to its owner. The basic list hangs from a stem, centred or to one side; the superior
 * variants put the list directly under a head box, which is widened to match. A companion is
 * arranged separately, so a superior box with a companion postpones its own frame until
 * FinishOwnerAfterCompanion is called. Connecting also passes state between the two: segment, line
 * mode, stem and bottom point move from list to owner, so the order of these calls matters.
 */
#include "layout/makers/CBoxListMaker.h"

#include <algorithm>

#include "layout/CLayoutInfo.h"
#include "layout/IContour.h"
#include "layout/IOutline.h"
#include "layout/ISegment.h"
#include "layout/makers/CFreeFormMaker.h"
#include "layout/makers/ColumnLayout.h"

namespace nsLayout {

namespace {

ywx::CDRect Inches(LUnit l, LUnit t, LUnit r, LUnit b)
{
    return ywx::CDRect(DivideBy144(l), DivideBy144(t), DivideBy144(r), DivideBy144(b));
}

// A rule across a list frame, inside its margin, at height y.
void DrawRule(ISegment* rule, const IContour* styleBox, LUnit left, LUnit right, double y)
{
    if (rule == nullptr) {
        return;
    }
    rule->TakeStyle(const_cast<IContour*>(styleBox), nullptr);
    rule->SetStartJoin(kJoinBox);
    // Left and right are still layout units here, whereas y has already been divided by 144.
    rule->SetPoints(DivideBy144(left), y, DivideBy144(right), y);
    rule->SetEndJoin(kJoinBox);
}

// Free-form children of a list get no drop of their own: the frame is connected as a whole.
// Each keeps an incoming piece from its centre to its top for its route.
void ConnectFreeFormChildren(CLayoutMaker& list, bool leftList)
{
    for (size_t k = size_t(list.GetChildCount()); k-- > 0;) {
        CLayoutMaker* c = list.GetChild(int(k));
        CFreeFormMaker* free = c->AsFreeFormMaker();
        if (free == nullptr) {
            continue;
        }
        free->SetOpenDirections(kSideLeft | kSideRight, true);
        // A list to the left of the stem has the stem on its right, which is why the side is
        // swapped.
        free->SetLineEnds(leftList ? kSideRight : kSideLeft, kSideTop);
        CLayoutMaker::ClearPendingMarks(KeepFreeFormDrop(list, *c, *free));
    }
}

}  // namespace

// A superior box that has a companion skips FinishArrange in its own Arrange, so the companion
// triggers it here. Other owners, and a null owner, are left alone by the cast.
void FinishOwnerAfterCompanion(CLayoutMaker* owner)
{
    if (auto* superior = dynamic_cast<CBoxListSuperiorMaker*>(owner)) {
        superior->FinishArrange();
    }
}

// ---- The list

LUnit CBoxListMaker::FrameThickness(const IContour* box, bool group) const
{
    double t = 0.0;
    box->GetFrameThickness(&t, group);
    // A negative thickness counts as 0, so a frame never shrinks the list.
    return std::max<LUnit>(RoundTimes144(t), 0);
}

bool CBoxListMaker::AnnotateContour()
{
    const bool result = CLayoutMaker::AnnotateContour();
    for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
        child->m_pContour->MarkVerticalPlaced();
    }
    return result;
}

// With gaps of 10 above and 6 below, m_gapTop becomes 16 and m_listGap 6. ConnectList later
// subtracts m_listGap again to find the height where the stem ends.
void CBoxListMaker::ReadSpacing()
{
    CLayoutMaker::ReadSpacing();
    // The whole spacing lies above the frame.
    m_gapTop += m_gapBottom;
    m_listGap = m_gapBottom;
    m_gapBottom = 0;
}

// Reserves the vertical path to the next child in the branch bounds and returns the child's top in
// y. The first child starts from the stem plus the top gap; later ones start from the bottom
// reached so far, so children must be added in order.
void CBoxListMaker::AddChildPath(CLayoutMaker* c, LUnit* y)
{
    LUnit x = m_stem.x;
    if (!IsCentred()) {
        x += IsLeftColumn() ? -m_gapHoriz : m_gapHoriz;
    }
    const LUnit g = GapAbove(c);
    LUnit top = 0;
    if (c->m_index == 0) {
        const LUnit y0 = m_stem.y + m_gapTop + m_displacement.y;
        AddSpan(m_branchBounds, x, y0, x, y0 + g);
        top = y0 + g;
    } else {
        const LUnit bottom = m_branchBounds.GetRect().bottom;
        top = bottom + g;
        AddSpan(m_branchBounds, x, bottom, x, top);
    }
    *y = top;
}

// Makes room for the frame by moving the finished column inwards and then growing its bounds by
// the thickness m. The top edge and the side facing the stem stay in place: a centred column from
// 20 to 80 with m 4 moves to 24 to 84, and its frame runs from 20 to 88.
void CBoxListMaker::ArrangeList()
{
    ArrangeColumn();
    if (m_children.empty()) {
        return;
    }
    const LUnit m = FrameThickness(m_pContour, true);
    const LUnit dx = IsCentred() ? 0 : (IsLeftColumn() ? -m : m);
    for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
        child->MoveBy(dx, m, true);
    }
    m_branchBounds.Offset(dx, m);
    CRect frame = m_branchBounds.GetRect();
    frame.left -= m;
    frame.top -= m;
    frame.right += m;
    frame.bottom += m;
    // The contour becomes a plain rectangle, so that neighbours keep clear of the whole frame and
    // not just of the boxes in it.
    m_branchBounds.ResetTo(frame);
    m_indent = frame.Width();
    m_listHeight = frame.Height();
    // The frame is stored relative to the stem, so GetExtraRect can find it again from m_stem
    // alone after the branch has moved.
    m_listLeft = frame.left - m_stem.x;
    m_listTop = frame.top - m_stem.y;
    if (!IsCentred()) {
        // The connector enters the frame's side at half its height.
        AddSpan(m_branchBounds, m_stem.x, frame.top, IsLeftColumn() ? frame.right : frame.left,
                frame.top + m_listHeight / 2);
    }
    // The stem's path down to the frame belongs to the branch too; without it, that space would
    // not be reserved.
    AddSpan(m_branchBounds, m_stem.x, m_stem.y, m_stem.x, frame.top);
}

void CBoxListMaker::GetExtraRect(ywx::CDRect* out) const
{
    // The frame keeps its place below the stem. The bottom of the lower contour would serve only
    // while the list is the lowest part of the branch: assistants beside the box may add deeper
    // subtrees to it.
    const LUnit left = m_stem.x + m_listLeft;
    const LUnit top = m_stem.y + m_listTop;
    *out = Inches(left, top, left + m_indent, top + m_listHeight);
}

// The stem is turned separately, after the base class has done its part: (30, 10) becomes (10,
// 30).
void CBoxListMaker::PlaceLeftToRight()
{
    CLayoutMaker::PlaceLeftToRight();
    m_stem = CPoint{m_stem.y, m_stem.x};
}

// As above, but the new x is mirrored: (30, 10) becomes (-10, 30).
void CBoxListMaker::PlaceRightToLeft()
{
    CLayoutMaker::PlaceRightToLeft();
    m_stem = CPoint{-m_stem.y, m_stem.x};
}

// Draws up to three pieces: the stem down to the junction, for a side list a bar on to the frame's
// middle, and the drop into the frame. With stem 100, m_gapTop 16, m_listGap 6 and no
// displacement, the junction lies at 110 and the frame top at 116; a side frame of height 60 is
// entered at 146. These are layout units before the division.
void CBoxListMaker::ConnectList()
{
    if (m_children.empty()) {
        return;
    }
    CloseOwnerBottom(*this);
    const double junction = DivideBy144(m_stem.y + m_gapTop - m_listGap + m_displacement.y);
    const double frameTop = DivideBy144(m_stem.y + m_gapTop + m_displacement.y);
    if (IsCompanion()) {
        // A companion works on its owner's segment; ConnectAsCompanion gives a segment back to the
        // owner afterwards.
        m_pSegment = m_pParent != nullptr ? m_pParent->TakeSegment() : nullptr;
    }
    CLayoutMaker* first = m_children.front().get();
    ISegment* drop = AcquireSegment(kSegDrop, first);
    if (drop != nullptr) {
        // One drop serves the whole frame, so its style starts as the first child's and is then
        // compared with every other child's.
        drop->TakeStyle(first->m_pContour, nullptr);
        for (size_t i = 1; i < m_children.size(); ++i) {
            drop->ClearStyleIfDifferent(m_children[i]->m_pContour, nullptr);
        }
        drop->SetEndJoin(kJoinBox);
        drop->SetEndArrow(true);
    }
    const double x = m_ptBottom.x;
    if (IsCentred()) {
        if (drop != nullptr) {
            drop->SetPoints(x, junction, x, frameTop);
        }
    } else {
        const double middle =
            DivideBy144(m_stem.y + m_gapTop + m_displacement.y + m_listHeight / 2);
        // The drop ends at the frame's near side, which ArrangeList left exactly m_gapHoriz from
        // the stem.
        const LUnit side = IsLeftColumn() ? m_stem.x - m_gapHoriz : m_stem.x + m_gapHoriz;
        if (drop != nullptr) {
            drop->SetPoints(x, middle, DivideBy144(side), middle);
        }
        ISegment* bar = AcquireSegment(kSegBar, first);
        if (bar != nullptr) {
            bar->TakeStyle(nullptr, bar->GetLinked());
            bar->SetPoints(x, junction, x, middle);
        }
    }
    ISegment* stem = AcquireSegment(kSegStem, nullptr);
    if (stem != nullptr) {
        stem->TakeStyle(nullptr, stem->GetLinked());
        stem->SetStartJoin(kJoinBox);
        stem->SetStartArrow(m_lineMode != 2);
        stem->SetPoints(x, m_ptBottom.y, x, junction);
    }
    int frameType = 0;
    m_pContour->GetFrameType(&frameType, true);
    FinishOwnLines(frameType != 0);
    ConnectFreeFormChildren(*this, !IsCentred() && IsLeftColumn());
}

// Gives the head box the width of wide and returns how much lower it became, since its height may
// change with the width. If the height falls from 40 to 30, the result is 10 and the box's bottom
// moves up by 10; callers must move everything below by the same amount. A negative result means
// that the box grew taller.
LUnit CBoxListMaker::WidenHead(CLayoutMaker* head, const CRect& wide)
{
    IContour* box = head->m_pContour;
    const CLayoutPassInfo* pass = head->GetPass();
    ywx::CLayoutInfo* info = pass != nullptr ? pass->layoutInfo : nullptr;
    const int orientation = head->GetOrientation();
    // Canonical width runs along the box's real height when the chart grows sideways.
    if (orientation == IOutline::kLeftToRight || orientation == IOutline::kRightToLeft) {
        box->SetHeight(DivideBy144(wide.Width()), info);
    } else {
        box->SetWidth(DivideBy144(wide.Width()), info);
    }
    double w = 0.0;
    double h = 0.0;
    box->GetSize(&w, &h);
    // The box is parked around x = 0 only to measure it: its rectangle and frame are read at the
    // same place and then shifted together to the head's position.
    box->SetRect(-w / 2, 0.0, w / 2, h);
    double l = 0.0;
    double t = 0.0;
    double r = 0.0;
    double b = 0.0;
    box->GetRect(&l, &t, &r, &b, false);
    CRect rect = head->ToCanonical(l, t, r, b);
    box->GetFrameRect(&l, &t, &r, &b);
    CRect frame = head->ToCanonical(l, t, r, b);
    const LUnit dx = wide.left - rect.left;
    // The top edge is kept, so a change in height shows at the bottom only.
    const LUnit dy = head->m_boxRect.top - rect.top;
    rect.Offset(dx, dy);
    frame.Offset(dx, dy);
    head->m_frameRect = frame;
    const LUnit shorter = head->m_boxRect.Height() - rect.Height();
    head->m_boxRect.left = wide.left;
    head->m_boxRect.right = wide.right;
    head->m_boxRect.bottom -= shorter;
    // The box's text may wrap to fewer lines: keep the anchor on the box.
    head->m_anchor.y = std::min(head->m_anchor.y, head->m_boxRect.CenterY());
    CRect bounds = head->m_boxBounds.GetRect();
    bounds.left = std::min(bounds.left, wide.left);
    bounds.right = std::max(bounds.right, wide.right);
    bounds.bottom -= shorter;
    head->m_boxBounds.ResetTo(bounds);
    return shorter;
}

// ---- The superior box

void CBoxListSuperiorMaker::ReadSpacing()
{
    m_listHeight = 0;
    CBoxListMaker::ReadSpacing();
}

// Records the list's height before any frame is added. Without a companion the frame follows at
// once; otherwise it waits, because the companion still changes the extent of the branch.
void CBoxListSuperiorMaker::Arrange()
{
    ArrangeColumn();
    if (!m_branchBounds.IsEmpty()) {
        const CRect extent = m_branchBounds.GetRect();
        m_listHeight = extent.Height();
        m_branchBounds.ResetTo(extent);
    }
    if (!m_pCompanion) {
        FinishArrange();
    }
}

// Adds the frame at the sides and the bottom, but not at the top, where the head box closes it. If
// the result is wider than the head, the head is widened, and any loss of height is made up by
// moving the content along.
void CBoxListSuperiorMaker::FinishArrange()
{
    if (m_branchBounds.IsEmpty()) {
        return;
    }
    CRect frame = m_branchBounds.GetRect();
    const LUnit m = FrameThickness(m_pContour, false);
    // Here m_indent holds the frame thickness, not the frame width that ArrangeList stores in it;
    // Connect uses it to inset the rule.
    m_indent = m;
    frame.left -= m;
    frame.right += m;
    frame.bottom += m;
    // Growing the height together with the bottom keeps bottom minus height at the list's top,
    // from which Connect derives the rule.
    m_listHeight += m;
    frame.left = std::min(frame.left, GetBranchLeft(false));
    frame.right = std::max(frame.right, GetBranchRight(false));
    m_branchBounds.ResetTo(frame);
    CRect head = m_boxBounds.GetRect();
    head.left = std::min(head.left, frame.left);
    head.right = std::max(head.right, frame.right);
    if (head.Width() <= m_boxRect.Width()) {
        return;
    }
    const LUnit shorter = WidenHead(this, head);
    if (shorter == 0) {
        return;
    }
    // Bounds, companion, children and stem must all move by the same distance, or the lines would
    // no longer meet the boxes.
    m_branchBounds.Offset(0, -shorter);
    if (m_pCompanion) {
        m_pCompanion->MoveBy(0, -shorter, true);
    }
    for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
        child->MoveBy(0, -shorter, true);
    }
    m_stem.y -= shorter;
}

void CBoxListSuperiorMaker::GetExtraRect(ywx::CDRect* out) const
{
    const CRect& frame = m_branchBounds.GetRect();
    *out = Inches(frame.left, m_boxRect.top, frame.right, frame.bottom);
}

// Draws the rule between head and list, then the box's own line. Two paths follow: if a listed
// companion has already connected and set m_pointsValid, its line mode is adapted; otherwise the
// box handles its stem itself.
void CBoxListSuperiorMaker::Connect()
{
    CloseOwnerBottom(*this);
    const LUnit half = m_gapTop / 2;
    const CRect frame = m_branchBounds.GetRect();
    const LUnit m = m_indent;
    // The rule lies halfway up the gap: with bottom 114, list height 64 and m_gapTop 10, the list
    // starts at 50 and the rule is at 45.
    const double ruleY = DivideBy144(frame.bottom - m_listHeight - half);
    DrawRule(AcquireSegment(kSegStem, nullptr), m_pContour, frame.left + m, frame.right - m, ruleY);
    int frameType = 0;
    m_pContour->GetFrameType(&frameType, false);
    auto stemToRule = [this, ruleY](int kind) {
        ISegment* s = AcquireSegment(kind, nullptr);
        if (s != nullptr) {
            s->TakeStyle(m_pContour, nullptr);
            s->SetStartJoin(kJoinBox);
            s->SetPoints(m_ptBottom.x, m_ptBottom.y, m_ptBottom.x, ruleY);
        }
    };
    if (m_pointsValid) {
        // The mode was copied from the companion. A drawn frame replaces the line, and only mode 1
        // needs a piece from the bottom point to the rule.
        if (frameType != 0) {
            m_lineMode = 0;
        } else if (m_lineMode == 0) {
            m_lineMode = 2;
        }
        if (m_lineMode == 1) {
            stemToRule(kSegThrough);
        }
        FinishOwnLines(true);
        ConnectFreeFormChildren(*this, false);
        return;
    }
    // A companion connects for this maker: its line mode holds this box's.
    CLayoutMaker* companion = m_pCompanion.get();
    const bool hidden = companion != nullptr && companion->m_lineMode == 1;
    // The segment is released before stemToRule acquires the same kind again, except when the
    // single listed companion has line mode 1.
    if (!(m_rootInList == 1 && hidden)) {
        ClearPendingMarks(TakeSegment());
    }
    if (frameType != 0) {
        if (companion != nullptr) {
            companion->m_lineMode = 3;
        }
        ClearPendingMarks(TakeSegment());
    } else {
        stemToRule(kSegStem);
        FinishOwnLines(true);
    }
    ConnectFreeFormChildren(*this, false);
}

// ---- Assistants as a box list

void CBoxListAssistMaker::ReadSpacing()
{
    CentreOwnerStem(*this);
    CBoxListMaker::ReadSpacing();
}

// The list is built first and then hung under its owner. The owner's postponed frame must come
// last, because finishing it may move the list along with the children.
void CBoxListAssistMaker::ArrangeAsCompanion(ywx::CLayoutInfo* /*info*/)
{
    Flush();
    ArrangeList();
    HangUnderOwner(*this);
    FinishOwnerAfterCompanion(m_pParent);
}

void CBoxListAssistMaker::Connect()
{
    if (!m_branchBounds.IsEmpty()) {
        // The owner's line continues below the assistants' frame.
        SuspendOwnerLine(*this, DivideBy144(m_branchBounds.GetRect().bottom));
    }
}

// Connects the list with the owner's segment and then returns a segment to the owner, so that the
// line to the owner's children continues from it.
void CBoxListAssistMaker::ConnectAsCompanion()
{
    CLayoutMaker* owner = m_pParent;
    if (owner == nullptr || m_branchBounds.IsEmpty()) {
        return;
    }
    ResumeOwnerLine(*this);
    // The owner's own line to its children, which the list's connector continues.
    ISegment* ownerLine = owner->m_pSegment;
    // ConnectList takes the owner's segment away, which is why the pointer was saved beforehand.
    ConnectList();
    SetSegmentFlagA(0, owner->m_lineMode != 2);
    // Asked while the list still has its segment; the next statement hands it to the owner.
    bool line = HasLine();
    owner->m_pSegment = TakeSegment();
    if (!line && ownerLine != nullptr) {
        // A list without a drawn frame drops its connector, but the owner's children keep theirs.
        owner->m_pSegment = ownerLine;
        line = true;
    }
    owner->FinishOwnLines(line);
}

// ---- Assistants listed under their owner

void CBoxListSuperiorAssistMaker::OnTreeBuilt()
{
    CBoxListAssistMaker::OnTreeBuilt();
    if (m_pParent != nullptr) {
        // This is a count and later steps test for exactly 1: an owner whose count was already 1
        // reaches 2 and is not treated as a list head.
        ++m_pParent->m_rootInList;
    }
}

int CBoxListSuperiorAssistMaker::HasExtraRect() const
{
    return m_pParent != nullptr && m_pParent->m_rootInList == 1 ? 1 : 0;
}

// The rectangle starts at the top of the owner's box, so it encloses head and list together.
void CBoxListSuperiorAssistMaker::GetExtraRect(ywx::CDRect* out) const
{
    const CRect& frame = m_branchBounds.GetRect();
    const LUnit top = m_pParent != nullptr ? m_pParent->m_boxRect.top : frame.top;
    *out = Inches(frame.left, top, frame.right, frame.bottom);
}

// Builds the list, moves it under the owner and, when the owner heads just this list, widens both
// to a common width. Only then are the list's bounds inserted into the owner's branch, which a
// superior owner needs for its own frame.
void CBoxListSuperiorAssistMaker::ArrangeAsCompanion(ywx::CLayoutInfo* /*info*/)
{
    CLayoutMaker* owner = m_pParent;
    if (owner == nullptr) {
        return;
    }
    Flush();
    // ArrangeList reads the group frame's thickness from the contour, so the source is switched on
    // for that call and afterwards set to what HasExtraRect answers.
    m_pContour->SetGroupFrameSource(1);
    ArrangeList();
    m_pContour->SetGroupFrameSource(HasExtraRect());
    MoveUnderOwner(*this);
    const LUnit m = FrameThickness(owner->m_pContour, false);
    // This replaces the width left by ArrangeList with the thickness of the owner's frame, by
    // which the rules are inset later.
    m_indent = m;
    if (owner->m_rootInList == 1 && !m_branchBounds.IsEmpty()) {
        CRect frame = m_branchBounds.GetRect();
        // The list grows by the thickness first and then at least to the owner's branch, so the
        // head covers whichever is wider.
        frame.left = std::min(frame.left - m, owner->GetBranchLeft(false));
        frame.right = std::max(frame.right + m, owner->GetBranchRight(false));
        frame.bottom += m;
        m_listHeight += m;
        m_branchBounds.ResetTo(frame);
        if (frame.Width() > owner->m_boxRect.Width()) {
            const LUnit shorter = WidenHead(owner, frame);
            if (shorter != 0) {
                // The owner's children and stem follow the lower head; the list itself is moved
                // separately below, since it is not among those children.
                owner->m_branchBounds.Offset(0, -shorter);
                for (const std::unique_ptr<CLayoutMaker>& child : owner->m_children) {
                    child->MoveBy(0, -shorter, true);
                }
                owner->m_stem.y -= shorter;
                // The list stays right under its head.
                MoveBy(0, -shorter, true);
            }
        }
    }
    // This must precede the owner's finish, which returns early when its branch bounds are empty.
    owner->InsertBelowBox(&m_branchBounds, true);
    FinishOwnerAfterCompanion(owner);
}

// Moves the owner's stem past its gap so that its line begins below the list. With a gap of 10 and
// a displacement of 2, m_movedStem is 12, and the bottom point moves by 12 / 144.
// ConnectAsCompanion takes back the stem's move only; gap and displacement stay 0.
void CBoxListSuperiorAssistMaker::Connect()
{
    CBoxListAssistMaker::Connect();
    // Reset on every call, because ConnectAsCompanion subtracts it even when the owner has a frame
    // and nothing was moved.
    m_movedStem = 0;
    CLayoutMaker* owner = m_pParent;
    if (owner == nullptr || owner->m_rootInList != 1) {
        return;
    }
    int frameType = 0;
    owner->m_pContour->GetFrameType(&frameType, false);
    if (frameType == 0) {
        // Without a frame of its own the owner's stem starts at the list's bottom rule.
        m_movedStem = owner->m_gapTop + owner->m_displacement.y;
        owner->m_gapTop = 0;
        owner->m_displacement.y = 0;
        owner->m_ptBottom.y += DivideBy144(m_movedStem);
        owner->m_stem.y += m_movedStem;
    }
}

// Hands line mode and bottom point to the owner and draws the rules around the list. m_pointsValid
// tells a superior owner's Connect that these values have been supplied, which selects its first
// path.
void CBoxListSuperiorAssistMaker::ConnectAsCompanion()
{
    CLayoutMaker* owner = m_pParent;
    if (owner == nullptr || m_branchBounds.IsEmpty()) {
        return;
    }
    owner->m_lineMode = m_lineMode;
    owner->m_ptBottom = m_ptBottom;
    if (owner->m_rootInList == 1) {
        owner->m_stem.y -= m_movedStem;
    }
    owner->m_pointsValid = true;
    // The mode is changed only after the owner has received the previous value.
    m_lineMode = 2;
    const LUnit half = (m_gapTop + m_gapBottom) / 2;
    const CRect head = owner->m_boxBounds.GetRect();
    const LUnit m = m_indent;
    const LUnit listBottom = m_branchBounds.GetRect().bottom;
    // Bottom minus height is the list's top, because both grew by the same thickness; the rule
    // lies half the gap above it.
    const double ruleY = DivideBy144(listBottom - m_listHeight - half);
    DrawRule(AcquireSegment(kSegStem, nullptr), owner->m_pContour, head.left + m, head.right - m,
             ruleY);
    ClearPendingMarks(TakeSegment());
    int frameType = 0;
    owner->m_pContour->GetFrameType(&frameType, false);
    if (frameType != 0) {
        // With a frame drawn around the owner, its line is released and the lower rule is not
        // needed.
        ClearPendingMarks(owner->TakeSegment());
        owner->m_lineMode = 0;
        ConnectFreeFormChildren(*this, false);
        return;
    }
    if (owner->m_rootInList == 1 && owner->m_pSegment != nullptr) {
        // This second rule closes the list from below, at the height to which Connect moved the
        // owner's stem.
        DrawRule(AcquireSegment(kSegStem, nullptr), owner->m_pContour, head.left + m,
                 head.right - m, DivideBy144(listBottom + m_movedStem));
        ClearPendingMarks(TakeSegment());
    }
    // Only mode 1 runs a line from the owner's bottom point to the upper rule; in any other mode
    // the owner's segment is released and the mode becomes 0.
    if (owner->m_lineMode == 1) {
        ISegment* s = owner->AcquireSegment(kSegThrough, nullptr);
        if (s != nullptr) {
            s->TakeStyle(owner->m_pContour, nullptr);
            s->SetStartJoin(kJoinBox);
            s->SetPoints(owner->m_ptBottom.x, owner->m_ptBottom.y, owner->m_ptBottom.x, ruleY);
        }
        owner->FinishOwnLines(true);
    } else {
        owner->m_lineMode = 0;
        ClearPendingMarks(owner->TakeSegment());
    }
    ConnectFreeFormChildren(*this, false);
}

}  // namespace nsLayout
