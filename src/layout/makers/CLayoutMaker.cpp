/*
 * Turns a tree of boxes into final rectangles and connector segments. Makers work in a canonical
 * frame, in whole units of 1/144 inch, where children hang below their parent whatever the chart's
 * orientation. RunLayout fills one shared pass record and builds the maker tree, then arranges,
 * connects and places it in that order; placing turns the canonical frame into the chart's own.
 * Moves are lazy: a maker moves itself at once and owes the move to the makers below until a walk
 * flushes it. The build may arrange a branch early and the connect walk may place it early, and
 * flags on the makers tell the later walk what to leave out. An annotation run ends after the
 * build, having recorded decisions on the boxes.
 */
#include "layout/makers/CLayoutMaker.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

#include "layout/IContour.h"
#include "layout/IOutline.h"
#include "layout/ISegment.h"
#include "layout/makers/LayoutMakerFactory.h"
#include "layout/makers/MakerPool.h"

namespace nsLayout {

namespace {

// Upper limit for the level count read from the outline: 4194304. It bounds the per-level lists
// that RunLayout reserves and the loop that fills them.
constexpr int kMaxLevelCount = 1 << 22;

bool IsZero(const CPoint& p)
{
    return p.x == 0 && p.y == 0;
}

}  // namespace

// Sideways charts read their alignment from bits 2-3 and upright ones from bits 0-1, so flags 6
// give 1 left to right and 2 top down. Right-to-left and bottom-up count from the opposite end,
// hence the 4 - a. The result is 1 to 3, as an unset field (0) becomes 1.
int AlignmentFromFlags(int orientation, int flags)
{
    int a = 0;
    switch (orientation) {
        case IOutline::kLeftToRight:
            a = (flags & 0xC) >> 2;  // 4 -> 1, 8 -> 2, 12 -> 3
            break;
        case IOutline::kRightToLeft:
            a = (flags & 0xC) >> 2;
            a = a == 0 ? 0 : 4 - a;  // 4 -> 3, 8 -> 2, 12 -> 1
            break;
        case IOutline::kBottomUp:
            a = flags & 3;
            a = a == 0 ? 0 : 4 - a;  // 1 -> 3, 2 -> 2, 3 -> 1
            break;
        default:
            a = flags & 3;
            break;
    }
    return a == 0 ? 1 : a;
}

CLayoutMaker::CLayoutMaker(IContour* box, int code) : m_pContour(box), m_code(code)
{
    // The group test comes first, so a box that is both a group and hidden gets mode 2. That mode
    // collapses the connection points to the centre, while mode 1 makes lines run through the box.
    if (box->IsGroup()) {
        m_lineMode = 2;
    } else if (box->IsHidden()) {
        m_lineMode = 1;
    }
}

CLayoutMaker::~CLayoutMaker()
{
    // A maker that the maker above it took apart holds no makers any more (most of a tree's).
    if (m_pCompanion || GetExtra() != nullptr || !m_children.empty()) {
        // Take the tree apart with a stack: a deep chart must not nest destructors.
        std::vector<std::unique_ptr<CLayoutMaker>> stack;
        // Moves everything that m owns onto the stack, so that its destructor finds nothing below
        // it and does not recurse.
        auto detach = [&stack](CLayoutMaker& m) {
            if (m.m_pCompanion) {
                stack.push_back(std::move(m.m_pCompanion));
            }
            if (m.GetExtra() != nullptr) {
                stack.push_back(std::move(m.m_rare->extra));
            }
            // Last child first on the stack: the makers go in the order they were made, which
            // is the order of their memory.
            for (auto it = m.m_children.rbegin(); it != m.m_children.rend(); ++it) {
                stack.push_back(std::move(*it));
            }
            // The moved-from pointers are null but still count as entries. Without this the list
            // would not be empty and the destructor of m would set up a stack of its own.
            m.m_children.clear();
        };
        detach(*this);
        while (!stack.empty()) {
            // Taken off the stack before detach pushes more entries. The maker dies at the end of
            // this round, once it has been emptied.
            std::unique_ptr<CLayoutMaker> m = std::move(stack.back());
            stack.pop_back();
            detach(*m);
        }
    }
}

// The class brings its own operator new, so the pool's alignment has to suffice; this checks it
// when compiling.
static_assert(alignof(CLayoutMaker) <= CMakerPool::kObjectAlign);

void* CLayoutMaker::operator new(std::size_t bytes)
{
    return CMakerPool::AllocateObject(bytes);
}

// Makers are deleted through base pointers, and the virtual destructor makes bytes the size of the
// actual derived maker, the same number that operator new was given.
void CLayoutMaker::operator delete(void* p, std::size_t bytes) noexcept
{
    CMakerPool::FreeObject(p, bytes);
}

// A maker without a parent, which is the root or an extra maker, gets index 0 here. The others get
// theirs when AddChild or SetCompanion takes them in.
void CLayoutMaker::SetRelations(CLayoutMaker* parent, CLayoutMaker* owner, int level)
{
    m_pParent = parent;
    m_pOwner = owner;
    m_level = level;
    if (parent == nullptr) {
        m_index = 0;
    }
}

// The owned pass and the extra maker live in a separate block made on first use, so a maker that
// has neither carries just one pointer for them.
CLayoutMaker::CRareParts& CLayoutMaker::RareParts()
{
    if (!m_rare) {
        m_rare = std::make_unique<CRareParts>();
    }
    return *m_rare;
}

// The root owns the pass record and the makers below hold raw pointers to it. A maker taken out of
// the tree must therefore not read its pass after the root is gone.
void CLayoutMaker::KeepPass(std::unique_ptr<CLayoutPassInfo> pass)
{
    RareParts().ownedPass = std::move(pass);
}

// An extra maker is not among the children. BuildBranch visits it after them and Flush hands it
// moves, but the base GetPassItems does not list it, so a maker with an extra must list it itself
// for the passes to reach it.
void CLayoutMaker::HoldExtra(std::unique_ptr<CLayoutMaker> maker)
{
    RareParts().extra = std::move(maker);
}

int CLayoutMaker::AddChild(std::unique_ptr<CLayoutMaker> child)
{
    const int index = int(m_children.size());
    // With several marked children the last one added wins.
    if (child->m_pContour->IsDrillMarked()) {
        m_markedChild = index;
    }
    child->m_index = index;
    m_children.push_back(std::move(child));
    return index;
}

// There is room for one companion: a second call destroys the first. Index -1 keeps it apart from
// the children, whose indexes are their positions from 0.
int CLayoutMaker::SetCompanion(std::unique_ptr<CLayoutMaker> companion)
{
    companion->m_index = -1;
    m_pCompanion = std::move(companion);
    return -1;
}

// The index must be valid, as it is not checked. The children behind the gap are renumbered so
// that m_index stays the position in the list: taking child 1 of 4 turns old indexes 2 and 3 into
// 1 and 2.
std::unique_ptr<CLayoutMaker> CLayoutMaker::ReleaseChildAt(int index)
{
    std::unique_ptr<CLayoutMaker> m = std::move(m_children[size_t(index)]);
    m_children.erase(m_children.begin() + index);
    for (size_t i = size_t(index); i < m_children.size(); ++i) {
        m_children[i]->m_index = int(i);
    }
    return m;
}

// The pass pointer is set when BuildBranch enters the maker. Until then this getter and the three
// after it answer fixed defaults, so code that runs earlier, such as a constructor, cannot learn
// the chart's real settings from them.
int CLayoutMaker::GetOrientation() const
{
    return m_pPass != nullptr ? m_pPass->orientation : 0;
}

int CLayoutMaker::GetAlignment() const
{
    return m_pPass != nullptr ? m_pPass->alignment : 1;
}

bool CLayoutMaker::IsAnnotateOnly() const
{
    return m_pPass != nullptr && m_pPass->annotateOnly;
}

ywx::CDSize CLayoutMaker::GetDrillMarkSize() const
{
    return m_pPass != nullptr ? m_pPass->drillMarkSize : ywx::CDSize();
}

// Maps a rectangle in inches from the chart's frame to the canonical one, choosing the axes so
// that the edge facing the parent becomes the top. Left to right, a box (0, 0, 2, 1) becomes x 0
// to 144 and y 0 to 288.
CRect CLayoutMaker::ToCanonical(double l, double t, double r, double b) const
{
    // Near edge and extent are rounded apart, so whole-unit widths equal rounded widths.
    auto span = [](double lo, double hi) {
        // With edges at 0.4 and 10.6 units this gives 0 and 10, because the width 10.2 rounds to
        // 10. Rounding both edges would give a width of 11.
        const LUnit near = RoundTimes144(lo);
        return std::pair<LUnit, LUnit>(near, near + RoundTimes144(hi - lo));
    };
    std::pair<LUnit, LUnit> x;
    std::pair<LUnit, LUnit> y;
    switch (GetOrientation()) {
        case IOutline::kLeftToRight:
            x = span(t, b);
            y = span(l, r);
            break;
        case IOutline::kRightToLeft:
            x = span(t, b);
            // Negating swaps the two edges, so the right one comes first: l = -2, r = 0 gives y
            // from 0 to 288, with the edge nearest the parent on top.
            y = span(-r, -l);
            break;
        case IOutline::kBottomUp:
            x = span(l, r);
            y = span(-b, -t);
            break;
        default:
            x = span(l, r);
            y = span(t, b);
            break;
    }
    return CRect{x.first, y.first, x.second, y.second};
}

// Relies on the box having been set to the origin and on the pass being known, since ToCanonical
// asks for the orientation. Whatever earlier moves did to the rectangles, anchor and stem is
// overwritten.
void CLayoutMaker::ReadBoxGeometry()
{
    IContour* box = m_pContour;
    double l = 0.0;
    double t = 0.0;
    double r = 0.0;
    double b = 0.0;
    box->GetRect(&l, &t, &r, &b, false);
    m_boxRect = ToCanonical(l, t, r, b);
    double fl = 0.0;
    double ft = 0.0;
    double fr = 0.0;
    double fb = 0.0;
    box->GetFrameRect(&fl, &ft, &fr, &fb);
    // Most boxes' frames are their rectangles: the same inches give the same units.
    m_frameRect =
        fl == l && ft == t && fr == r && fb == b ? m_boxRect : ToCanonical(fl, ft, fr, fb);
    // Lines come in level with the anchor and leave from the stem. Both start on the box's
    // vertical centre line, the stem at the bottom edge, and an arrangement may shift them apart.
    m_anchor = CPoint{m_boxRect.CenterX(), m_boxRect.CenterY()};
    m_stem = CPoint{m_anchor.x, m_boxRect.bottom};
    m_stemLeft = 0;
    m_stemRight = 0;
}

// Answers whether the layout passes should follow. A full build ends with true. In an annotation
// build the answer is that of the last maker finished, which is this one, as makers finish after
// everything below them.
bool CLayoutMaker::BuildBranch(CLayoutPassInfo* pass)
{
    // Entering a maker places its box at the origin and makes the makers of its child boxes
    // (the factory reads only the parent's own decisions); then its companion's branch and its
    // children's are built in order, and the hooks that need the whole subtree run last.
    //
    // Children that are all boxes (no groups) are made one by one as the walk reaches them
    // instead: a box is never a companion and ends the sibling hint, so each is made with the
    // same answers, and the makers then lie in memory in the order every later pass and the
    // destructor visit them. Entering answers how many children wait to be made so (-1: none,
    // all made already).
    auto enter = [pass](CLayoutMaker* m) -> int {
        // Comes before the geometry is read, because GetOrientation needs the pass and would
        // otherwise answer its default.
        m->m_pPass = pass;
        if (m->AsFreeFormMaker() != nullptr) {
            pass->releaseWork = true;
        }
        IContour* box = m->m_pContour;
        double w = 0.0;
        double h = 0.0;
        box->GetSize(&w, &h);
        // A box of 2 by 1 inches becomes (-1, 0, 1, 1) in the chart's frame. In a left-to-right
        // chart that reads back as x 0 to 144 and y -144 to 144, so the canonical top need not be
        // 0 at this point.
        box->SetRect(-w / 2, 0.0, w / 2, h);
        // The annotation run builds the tree for its decisions only: nothing it runs reads the
        // makers' geometry, so it reads none from the boxes.
        if (!pass->annotateOnly) {
            m->ReadBoxGeometry();
        }
        // A leaf's child boxes are not read here. A free-form box is such a leaf: its children
        // hang under its extra maker, which the walk still visits.
        if (m->IsLeaf()) {
            return -1;
        }
        const int count = box->GetChildCount();
        // A negative count would turn into a huge size_t.
        m->m_children.reserve(size_t(std::max(count, 0)));
        bool boxesOnly = true;
        for (int i = 0; i < count && boxesOnly; ++i) {
            const IContour* child = box->GetChild(i);
            // A null child also rules out the one-by-one way, because that way makes a maker for
            // each index without testing for null. With no children at all the flag stays true and
            // 0 children wait.
            boxesOnly = child != nullptr && !child->IsGroup();
        }
        if (boxesOnly) {
            return count;
        }
        // The hint is the code of child 0, kept while each following child is a group whose maker
        // got the same code. Codes 5, 5, 7 give the fourth child the hint 0, and once lost the
        // hint does not come back, as just child 0 can set it.
        int hint = 0;
        for (int i = 0; i < count; ++i) {
            IContour* child = box->GetChild(i);
            if (child == nullptr) {
                continue;
            }
            std::unique_ptr<CLayoutMaker> made = CreateLayoutMaker(child, m, nullptr, hint);
            if (!child->IsGroup()) {
                hint = 0;
            } else if (i == 0) {
                hint = made->m_code;
            } else if (made->m_code != hint) {
                hint = 0;
            }
            if (made->IsCompanion()) {
                m->SetCompanion(std::move(made));
            } else {
                m->AddChild(std::move(made));
            }
        }
        return -1;
    };

    struct CFrame {
        CLayoutMaker* maker;
        size_t next;  // 0: the companion's turn; then 1 + the index of the next child
        bool extraDone = false;
        int waiting = -1;  // children made as the walk reaches them (-1: all made on entering)
        int made = 0;      // how many of those are made
    };
    std::vector<CFrame> stack;
    std::vector<CPassItem> items;
    stack.push_back(CFrame{this, 0});
    stack.back().waiting = enter(this);
    bool result = false;
    while (!stack.empty()) {
        // A reference into the vector, valid until the next push; the push below is therefore
        // followed at once by continue.
        CFrame& frame = stack.back();
        CLayoutMaker* m = frame.maker;
        CLayoutMaker* next = nullptr;
        if (frame.next == 0) {
            frame.next = 1;
            next = m->m_pCompanion.get();
        }
        // Holds when the walk has used up the children made so far. With two waiting, child 0 is
        // made and its whole branch built; then next is 2 with one child in the list, 2 - 1 equals
        // 1, and child 1 is made.
        if (next == nullptr && frame.made < frame.waiting &&
            frame.next - 1 == m->m_children.size()) {
            IContour* child = m->m_pContour->GetChild(frame.made++);
            m->AddChild(CreateLayoutMaker(child, m, nullptr, 0));
        }
        if (next == nullptr && frame.next - 1 < m->m_children.size()) {
            next = m->m_children[frame.next - 1].get();
            ++frame.next;
        }
        // The extra maker comes last, after the companion and the children, and just once per
        // frame.
        if (next == nullptr && !frame.extraDone) {
            frame.extraDone = true;
            next = m->GetExtra();
        }
        if (next != nullptr) {
            stack.push_back(CFrame{next, 0});
            stack.back().waiting = enter(next);
            continue;
        }
        m->OnTreeBuilt();
        if (m->IsAnnotateOnly()) {
            result = m->AnnotateContour();
        } else {
            m->ApplyOrder();
            result = true;
            if (pass->arrangeInBuild) {
                m->ArrangeBuiltBranch(items);
            }
        }
        stack.pop_back();
    }
    return result;
}

// Runs as the last step of building a maker and decides whether it can be arranged now with the
// same result as in the arrange pass. If not, it is left for ArrangePass, as are the makers above
// that depend on it.
void CLayoutMaker::ArrangeBuiltBranch(std::vector<CPassItem>& items)
{
    // The arrange pass runs, for every maker it walks, ReadSpacing before the branch below and
    // ArrangeOwn after it. Here the branch below is arranged already; so are the makers the
    // pass would walk below this one when every one of them was.
    bool below = true;
    if (m_ownPassItems) {
        items.clear();
        GetPassItems(kPassArrange, items);
        for (const CPassItem& item : items) {
            below = below && item.maker->ArrangedInBuild(item.subtreeOnly);
        }
    } else {
        below = m_pCompanion == nullptr || m_pCompanion->m_arranged;
        for (size_t i = 0; below && i < m_children.size(); ++i) {
            below = m_children[i]->m_arranged;
        }
    }
    // Recorded before the early returns, so it can be true for a maker that itself has to wait.
    m_branchArranged = below;
    if (!below || !KeepsToOwnBranch()) {
        return;
    }
    // Reading the spacing after the branch below was arranged instead of before gives the
    // same as long as the maker above neither touches this one when it reads its own spacing
    // nor arranges anything that moves it first. An extra maker (no parent, an owner) is
    // arranged by its owner.
    const bool allowed =
        m_pParent != nullptr ? m_pParent->LetsChildArrangeEarly(*this) : m_pOwner == nullptr;
    if (!allowed) {
        return;
    }
    ReadSpacing();
    ArrangeOwn();
    m_arranged = true;
}

bool CLayoutMaker::LetsChildArrangeEarly(const CLayoutMaker& /*child*/) const
{
    // A companion is arranged before the children and may move them.
    return !m_pCompanion;
}

void CLayoutMaker::ApplyOrder()
{
    m_pContour->SetLayoutOrder(m_code, m_index);
}

// Writes the maker's decisions to its box for an annotation run. The reset comes first so that it
// cannot undo what the setters after it write. Returning false makes BuildBranch answer false, and
// RunLayout then leaves out the passes.
bool CLayoutMaker::AnnotateContour()
{
    IContour* box = m_pContour;
    box->ResetLayout();
    box->SetLayoutOrder(m_code, m_index);
    if (IsLeftSideBranch()) {
        box->SetLeftSide(true);
    }
    if (IsRightSideBranch()) {
        box->SetRightSide(true);
    }
    box->SetLinkMode(GetLinkMode());
    box->SetShapeSwitch(GetLinkFlag());
    box->SetGroupFrameSource(HasExtraRect());
    return false;
}

int CLayoutMaker::GetLinkMode() const
{
    // The flag first: few makers head a list, and asking a chart box whether it is collapsed
    // resolves its position's state.
    if (m_rootInList != 0 && !m_pContour->IsCollapsed()) {
        return 2;
    }
    // An extra maker has no parent, so its owner answers for it. The root has neither and gets 0.
    const CLayoutMaker* up = m_pParent != nullptr ? m_pParent : m_pOwner;
    return up != nullptr && up->LinksChildren() ? 1 : 0;
}

bool CLayoutMaker::GetLinkFlag() const
{
    const CLayoutMaker* up = m_pParent != nullptr ? m_pParent : m_pOwner;
    return up != nullptr && up->FlagsChildren();
}

// ---- Pass walks

void CLayoutMaker::GetPassItems(EPass /*pass*/, std::vector<CPassItem>& items)
{
    // Companion first, then the children in order. WalkPass repeats this order from the members
    // without calling here, so the two must change together; its debug check compares them.
    if (m_pCompanion) {
        items.push_back(CPassItem{m_pCompanion.get(), false});
    }
    for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
        items.push_back(CPassItem{child.get(), false});
    }
}

// Hands the owed move down by one level: the makers directly below move themselves and then owe
// the same move to their own branches. A walk that flushes each maker on entry thus brings a whole
// branch up to date in one go.
void CLayoutMaker::Flush()
{
    if (IsZero(m_pending)) {
        return;
    }
    const CPoint d = m_pending;
    // Cleared so that the next flush does not move the branch a second time.
    m_pending = CPoint{};
    auto pass = [d](CLayoutMaker* m) {
        m->MoveOwn(d.x, d.y);
        // Added rather than assigned, because the maker below may already owe a move of its own.
        m->m_pending.x += d.x;
        m->m_pending.y += d.y;
    };
    // Everything a recursive move takes along: the companion, the children and an extra maker.
    if (m_pCompanion) {
        pass(m_pCompanion.get());
    }
    for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
        pass(child.get());
    }
    if (CLayoutMaker* extra = GetExtra()) {
        pass(extra);
    }
}

CPoint CLayoutMaker::PendingFrom(const CLayoutMaker* stop) const
{
    // Nothing lies between the stop and itself: a move pending above the stop moves this
    // maker and everything read with it alike.
    CPoint sum;
    // The sum covers the makers strictly between this one and stop. With stop above A above B
    // above this maker, A owing 5 and B owing 3 in y, the answer is 8. This maker's own pending
    // move is left out, as its geometry has it already. If stop is not above it, the sum runs up
    // to the top.
    if (this == stop) {
        return sum;
    }
    for (const CLayoutMaker* up = m_pParent; up != nullptr && up != stop; up = up->m_pParent) {
        sum.x += up->m_pending.x;
        sum.y += up->m_pending.y;
    }
    return sum;
}

namespace {

// A post-order walk with one explicit stack: pre runs when a maker is entered, post after the
// makers below it are done. Entries marked done wait for their post step; makers that skip
// answers true for are left out with everything below them.
template <typename Pre, typename Post, typename Skip>
void WalkPass(CLayoutMaker* root, CLayoutMaker::EPass pass, Pre&& pre, Post&& post, Skip&& skip)
{
    struct CEntry {
        CLayoutMaker* maker;
        bool subtreeOnly;
        bool entered;
    };
    std::vector<CEntry> stack;
    std::vector<CLayoutMaker::CPassItem> items;
    stack.push_back(CEntry{root, false, false});
    while (!stack.empty()) {
        CEntry& top = stack.back();
        if (top.entered) {
            // Copied because the pop ends the life of the entry that top refers to.
            const CEntry done = top;
            stack.pop_back();
            post(done.maker, done.subtreeOnly);
            continue;
        }
        top.entered = true;
        CLayoutMaker* m = top.maker;
        // Runs before the makers below are pushed, so a flush made here reaches them before they
        // are entered.
        pre(m, top.subtreeOnly);
        if (m->HasOwnPassItems()) {
            items.clear();
            m->GetPassItems(pass, items);
            // Pushed in reverse, so the first item is popped first. The list is used up before the
            // next maker is entered, which is why one buffer serves the whole walk.
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                if (!skip(it->maker, it->subtreeOnly)) {
                    stack.push_back(CEntry{it->maker, it->subtreeOnly, false});
                }
            }
            continue;
        }
        // The base order, companion first, read from the members without a list.
        const size_t count = size_t(m->GetChildCount());
#ifndef NDEBUG
        // A maker that changes the order must say so (WalksOwnItems).
        items.clear();
        m->GetPassItems(pass, items);
        const size_t first = m->GetCompanion() != nullptr ? 1 : 0;
        assert(items.size() == count + first);
        assert(first == 0 || items[0].maker == m->GetCompanion());
        for (size_t i = 0; i < count; ++i) {
            assert(items[first + i].maker == m->GetChild(int(i)) && !items[first + i].subtreeOnly);
        }
#endif
        // The test comes before the decrement, so a count of 0 does not wrap the unsigned index.
        for (size_t i = count; i-- > 0;) {
            CLayoutMaker* child = m->GetChild(int(i));
            if (!skip(child, false)) {
                stack.push_back(CEntry{child, false, false});
            }
        }
        // Pushed last and so popped first: the companion's whole branch is done before child 0 is
        // entered.
        if (CLayoutMaker* companion = m->GetCompanion()) {
            if (!skip(companion, false)) {
                stack.push_back(CEntry{companion, false, false});
            }
        }
    }
}

template <typename Pre, typename Post>
void WalkPass(CLayoutMaker* root, CLayoutMaker::EPass pass, Pre&& pre, Post&& post)
{
    WalkPass(root, pass, std::forward<Pre>(pre), std::forward<Post>(post),
             [](CLayoutMaker*, bool) { return false; });
}

}  // namespace

// The flush lets Arrange read the makers below where they really stand. The companion's step
// follows Arrange, so it sees the box and the children after they were arranged.
void CLayoutMaker::ArrangeOwn()
{
    Flush();
    Arrange();
    if (m_pCompanion) {
        m_pCompanion->ArrangeAsCompanion(m_pPass != nullptr ? m_pPass->layoutInfo : nullptr);
    }
}

void CLayoutMaker::ArrangePass(ywx::CLayoutInfo* info)
{
    // Branches the build arranged are left out, once: a later pass arranges everything.
    bool arrangedInBuild = false;
    if (m_pPass != nullptr) {
        m_pPass->layoutInfo = info;
        arrangedInBuild = m_pPass->arrangeInBuild;
        m_pPass->arrangeInBuild = false;
    }
    // WalkPass does not put the skip question to its root, so the root is tested here.
    if (arrangedInBuild && m_arranged) {
        return;
    }
    WalkPass(
        this, kPassArrange,
        [](CLayoutMaker* m, bool subtreeOnly) {
            if (!subtreeOnly) {
                m->ReadSpacing();
            }
        },
        [](CLayoutMaker* m, bool subtreeOnly) {
            if (!subtreeOnly) {
                m->ArrangeOwn();
            }
        },
        [arrangedInBuild](CLayoutMaker* m, bool subtreeOnly) {
            return arrangedInBuild && m->ArrangedInBuild(subtreeOnly);
        });
}

// On the way down each maker is flushed and computes its points; on the way up it connects. A
// maker therefore connects when the makers walked below it have final geometry and valid points
// and have drawn their own lines.
void CLayoutMaker::ConnectPass()
{
    const bool placeEarly = m_pPass != nullptr && m_pPass->placeInConnect;
    const int orientation = GetOrientation();
    std::vector<CPassItem> items;
    WalkPass(
        this, kPassConnect,
        [](CLayoutMaker* m, bool) {
            m->Flush();
            m->ComputeConnectionPoints();
        },
        [placeEarly, orientation, &items](CLayoutMaker* m, bool) {
            m->Connect();
            if (m->m_pCompanion) {
                m->m_pCompanion->ConnectAsCompanion();
            }
            if (placeEarly) {
                m->PlaceConnectedBranches(items, orientation);
            }
        });
}

// Places the makers directly below once this one has connected them. In a chain root, A, B the
// walk finishes B first, with nothing below it; finishing A places B, and finishing the root
// places A. The root itself is left for Place.
void CLayoutMaker::PlaceConnectedBranches(std::vector<CPassItem>& items, int orientation)
{
    // A branch below is complete once this maker has connected it: nothing later in the
    // connect pass moves it, adds to its boxes' segments or reads it. Its own branch below it
    // is placed already when every maker the placement pass would walk there was.
    const bool mayPlace = KeepsToOwnBranch() && !m_pCompanion;
    bool below = true;
    auto visit = [&below, mayPlace, orientation](CLayoutMaker* c) {
        if (mayPlace && c->m_branchPlaced && c->KeepsToOwnBranch()) {
            // The connect pass handed every move on already.
            assert(IsZero(c->m_pending));
            c->Flush();
            // Axis 0 is enough because it matters to bottom-up charts alone, and RunLayout does
            // not turn early placing on for those.
            c->OnEnterPlace(orientation, 0);
            c->PlaceOwn(orientation, 0);
            c->m_placed = true;
        }
        // One maker left unplaced keeps this branch from being placed early as well, and so on up
        // the tree.
        below = below && c->m_placed;
    };
    if (m_ownPassItems) {
        items.clear();
        GetPassItems(kPassPlace, items);
        for (const CPassItem& item : items) {
            visit(item.maker);
        }
    } else {
        if (m_pCompanion) {
            visit(m_pCompanion.get());
        }
        for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
            visit(child.get());
        }
    }
    m_branchPlaced = below;
}

void CLayoutMaker::PlaceOwn(int orientation, LUnit axis)
{
    switch (orientation) {
        case IOutline::kLeftToRight:
            PlaceLeftToRight();
            break;
        case IOutline::kRightToLeft:
            PlaceRightToLeft();
            break;
        case IOutline::kBottomUp:
            PlaceBottomUp(axis);
            break;
        default:
            PlaceTopDown();
            break;
    }
}

// Ends the use of canonical geometry: except top down, placing overwrites rectangles and contours
// with chart coordinates. Whatever needs the canonical frame has to run before it.
void CLayoutMaker::Place(int orientation, LUnit axis)
{
    // Branches the connect pass placed are left out, once.
    bool placedInConnect = false;
    if (m_pPass != nullptr) {
        placedInConnect = m_pPass->placeInConnect;
        m_pPass->placeInConnect = false;
    }
    WalkPass(
        this, kPassPlace,
        [orientation, axis](CLayoutMaker* m, bool) {
            m->Flush();
            m->OnEnterPlace(orientation, axis);
        },
        [orientation, axis](CLayoutMaker* m, bool) { m->PlaceOwn(orientation, axis); },
        [placedInConnect](CLayoutMaker* m, bool) { return placedInConnect && m->m_placed; });
}

// RunLayout does not start this walk itself. Makers without a pass are walked anyway, as nothing
// is known about what lies below them.
void CLayoutMaker::ReleasePass()
{
    // Work left for after the layout (free-form routes) runs as the walk enters each maker. Every
    // maker of a built tree was entered by BuildBranch, which marks the pass when one of them
    // has such work.
    if (m_pPass != nullptr && !m_pPass->releaseWork) {
        return;
    }
    WalkPass(
        this, kPassRelease, [](CLayoutMaker* m, bool) { m->OnEnterRelease(); },
        [](CLayoutMaker*, bool) {});
}

// ---- Spacing and geometry

void CLayoutMaker::ReadSpacing()
{
    // Converts the box's spacing to units and starts both contours afresh: the upper one is the
    // box alone, the lower one empty. It has to come before ArrangeOwn, as it would wipe what an
    // arrangement has packed into them.
    BranchSpacing spacing;
    m_pContour->GetBranchSpacing(&spacing);
    m_gapHoriz = RoundTimes144(spacing.horizSpacing);
    m_gapVert = RoundTimes144(spacing.vertSpacing);
    m_gapBottom = RoundTimes144(spacing.bottomSpacing);
    m_gapTop = RoundTimes144(spacing.topSpacing);
    m_gapGroup = RoundTimes144(spacing.grpDistance);
    m_extraRoom = CPoint{RoundTimes144(spacing.extraRoom.x), RoundTimes144(spacing.extraRoom.y)};
    m_displacement =
        CPoint{RoundTimes144(spacing.displacement.x), RoundTimes144(spacing.displacement.y)};
    m_boxBounds.ResetTo(m_boxRect);
    m_branchBounds.Reset();
}

// Any further field kept in canonical units has to be moved here too, or it stays behind. The
// connection points in inches are not moved, so a move after ComputeConnectionPoints leaves them
// out of date.
void CLayoutMaker::MoveOwn(LUnit dx, LUnit dy)
{
    m_boxRect.Offset(dx, dy);
    m_frameRect.Offset(dx, dy);
    m_anchor.x += dx;
    m_anchor.y += dy;
    m_stem.x += dx;
    m_stem.y += dy;
    m_boxBounds.Offset(dx, dy);
    m_branchBounds.Offset(dx, dy);
}

// Costs the same however large the branch is. Moves add up, so 10 and then 5 reach the makers
// below as a single 15. Until the flush these hold old coordinates, and a reader has to add
// PendingFrom. Without recursive the box leaves its branch where it is.
void CLayoutMaker::MoveBy(LUnit dx, LUnit dy, bool recursive)
{
    MoveOwn(dx, dy);
    if (recursive) {
        // The subtree follows when a pass next reads it.
        m_pending.x += dx;
        m_pending.y += dy;
    }
}

// Sets how far below the box's top edge the lines come in: with the top at 100 and d = 36, a
// quarter inch, the anchor is at 136. The stem is not touched, and the companion is told so that
// it can follow.
void CLayoutMaker::SetAttachFromTop(LUnit d)
{
    m_anchor.y = m_boxRect.top + d;
    if (m_pCompanion) {
        m_pCompanion->OnAttachFromTop(d);
    }
}

void CLayoutMaker::SetAttachFromBottom(LUnit d)
{
    m_anchor.y = m_boxRect.bottom - d;
    if (m_pCompanion) {
        m_pCompanion->OnAttachFromBottom(d);
    }
}

void CLayoutMaker::ExtendStem(LUnit depth)
{
    const LUnit oldBottom = m_boxBounds.GetRect().bottom;
    // The depth counts from the box's top, while the contour may already reach lower than the box.
    // Top 0, contour bottom 100 and depth 150 give 50: a strip from 100 to 150 is added, and the
    // children, lower contour and stem go down by 50. At zero or less nothing here moves.
    const LUnit delta = m_boxRect.top + depth - oldBottom;
    if (delta > 0) {
        // The strip reserves the room of the lengthened stem, so that neighbours are not packed
        // across it. Negative widths count as zero.
        CRect r{m_stem.x - std::max<LUnit>(m_stemLeft, 0), oldBottom,
                m_stem.x + std::max<LUnit>(m_stemRight, 0), oldBottom + delta};
        // A maker that heads a list reserves the full width of its contour instead of just the
        // stem's.
        if (m_rootInList != 0) {
            r.left = m_boxBounds.GetRect().left;
            r.right = m_boxBounds.GetRect().right;
        }
        m_boxBounds.AddRect(r);
        for (const std::unique_ptr<CLayoutMaker>& child : m_children) {
            child->MoveBy(0, delta, true);
        }
        m_branchBounds.Offset(0, delta);
        m_stem.y += delta;
    }
    // Told even when delta is zero or negative, so an override has to test it as the base version
    // does.
    if (m_pCompanion) {
        m_pCompanion->OnExtendStem(depth, delta);
    }
}

void CLayoutMaker::OnExtendStem(LUnit /*depth*/, LUnit delta)
{
    if (delta > 0) {
        MoveBy(0, delta, true);
    }
}

// Makes room between the box and its children: a block 60 high sends the children, the lower
// contour and the stem down by 60. The block is merged without a shift, so the caller must already
// have given it the coordinates of the gap.
void CLayoutMaker::InsertBelowBox(CLayoutRects* block, bool release)
{
    if (block == nullptr || block->IsEmpty()) {
        return;
    }
    const LUnit h = block->Height();
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        (*it)->MoveBy(0, h, true);
    }
    // Comes before the merge; afterwards it would push the new block down as well.
    m_branchBounds.Offset(0, h);
    m_stem.y += h;
    m_branchBounds.MergeShifted(*block, 0, 0, release);
}

void CLayoutMaker::GetCollectSteps(bool grouped, std::vector<CCollectStep>& steps)
{
    if (m_pCompanion) {
        // A companion's step keeps the level, so its children count at the same depth as this
        // maker's.
        steps.push_back(CCollectStep{CCollectStep::kSame, m_pCompanion.get()});
    }
    const size_t n = m_children.size();
    if (!grouped) {
        for (size_t i = 0; i < n; ++i) {
            steps.push_back(CCollectStep{CCollectStep::kChild, m_children[i].get()});
        }
        return;
    }
    // Grouped order runs backwards inside each group: five children in groups of 2 come out as 1,
    // 0, 3, 2, 4. A group size below 1 counts as 1, as otherwise the loop would not advance.
    const size_t g = size_t(std::max(GetGroupSize(), 1));
    for (size_t first = 0; first < n; first += g) {
        for (size_t j = std::min(first + g, n); j > first; --j) {
            steps.push_back(CCollectStep{CCollectStep::kChild, m_children[j - 1].get()});
        }
    }
}

void CLayoutMaker::CollectLevel(int maxLevel, int level, std::vector<CLayoutMaker*>& out,
                                bool grouped)
{
    struct CFrame {
        int level;
        std::vector<CCollectStep> steps;
        size_t next;
    };
    std::vector<CFrame> stack;
    stack.push_back(CFrame{level, {}, 0});
    GetCollectSteps(grouped, stack.back().steps);
    while (!stack.empty()) {
        CFrame& frame = stack.back();
        if (frame.next >= frame.steps.size()) {
            stack.pop_back();
            continue;
        }
        const CCollectStep step = frame.steps[frame.next++];
        int nextLevel = frame.level;
        if (step.kind == CCollectStep::kChild) {
            // The list is as long as the levels reached so far, so this holds just for the first
            // maker met on a level. With children A (no children) and B (child C), starting at
            // level 0 with an empty list, the result is A, C. The caller must pass a list whose
            // size matches the start level.
            if (out.size() == size_t(frame.level)) {
                out.push_back(step.maker);
            }
            if (frame.level >= maxLevel) {
                continue;
            }
            nextLevel = frame.level + 1;
        }
        // Filled apart and pushed last, because the push may move the stack's memory and leave
        // frame dangling.
        CFrame child{nextLevel, {}, 0};
        step.maker->GetCollectSteps(grouped, child.steps);
        stack.push_back(std::move(child));
    }
}

LUnit CLayoutMaker::GapToLevel(CLayoutMaker* ref, CLayoutMaker* root, bool last)
{
    // Geometry below the arranging maker may still owe a pending move: add it on reading.
    CLayoutMaker* m = this;
    // Climbs to the maker directly below root, whose upper contour sets the reference bottom.
    // Nothing lies between it and root, so no pending move has to be added for it.
    while (m->m_pParent != nullptr && m->m_pParent != root) {
        m = m->m_pParent;
    }
    const LUnit b = m->m_boxBounds.GetRect().bottom;
    if (!IsCompanion() && !(HasLowerBounds() && !m_children.empty())) {
        if (m_pParent == nullptr) {
            return 0;
        }
        // A plain maker measures down to the bottom of its parent's lower contour, which may owe
        // moves of the makers above it.
        const LUnit parentBottom =
            m_pParent->m_branchBounds.GetRect().bottom + m_pParent->PendingFrom(root).y;
        return parentBottom - b;
    }
    if (m_children.empty()) {
        return 0;
    }
    size_t i = 0;
    // Picks the last child of the first group, clipped to the children there are: group size 3
    // with 2 children gives index 1. A group size of 0 falls back to child 0.
    if (last) {
        i = size_t(std::min<int>(GetGroupSize(), int(m_children.size())));
        i = i == 0 ? 0 : i - 1;
    }
    const CLayoutMaker* c = m_children[i].get();
    const LUnit top = c->m_boxRect.top + c->PendingFrom(root).y;
    // What is left between the two levels once ref's own gaps are taken off: a child top of 500,
    // gaps of 20 and 30 and a bottom of 400 leave 50.
    return top - (ref->m_gapTop + ref->m_gapBottom + b);
}

// ---- Extents and packing

LUnit CLayoutMaker::GetBranchTop(bool withLower) const
{
    // The upper contour holds at least the box, but the lower one may be empty. An empty contour's
    // rectangle must not enter the minimum; the three getters after this one keep to the same
    // rule.
    LUnit v = m_boxBounds.GetRect().top;
    if (withLower && !m_branchBounds.IsEmpty()) {
        v = std::min(v, m_branchBounds.GetRect().top);
    }
    return v;
}

LUnit CLayoutMaker::GetBranchLeft(bool withLower) const
{
    LUnit v = m_boxBounds.GetRect().left;
    if (withLower && !m_branchBounds.IsEmpty()) {
        v = std::min(v, m_branchBounds.GetRect().left);
    }
    return v;
}

LUnit CLayoutMaker::GetBranchRight(bool withLower) const
{
    LUnit v = m_boxBounds.GetRect().right;
    if (withLower && !m_branchBounds.IsEmpty()) {
        v = std::max(v, m_branchBounds.GetRect().right);
    }
    return v;
}

LUnit CLayoutMaker::GetBranchBottom(bool withLower) const
{
    LUnit v = m_boxBounds.GetRect().bottom;
    if (withLower && !m_branchBounds.IsEmpty()) {
        v = std::max(v, m_branchBounds.GetRect().bottom);
    }
    return v;
}

void CLayoutMaker::GetBranchExtent(ywx::CDRect* out) const
{
    *out = ywx::CDRect(DivideBy144(GetBranchLeft(true)), DivideBy144(GetBranchTop(true)),
                       DivideBy144(GetBranchRight(true)), DivideBy144(GetBranchBottom(true)));
}

void CLayoutMaker::GapAfterUpper(CLayoutMaker* left, LUnit* gap)
{
    // The gap goes both ways here and in the three methods after this: it comes in as the distance
    // to keep and goes out as the shift that Fit found.
    LUnit x = 0;
    left->m_boxBounds.Fit(m_boxBounds, &x, *gap);
    *gap = x;
}

void CLayoutMaker::GapBeforeUpper(LUnit* gap, CLayoutMaker* right)
{
    LUnit x = 0;
    m_boxBounds.Fit(right->m_boxBounds, &x, *gap);
    *gap = x;
}

void CLayoutMaker::GapAfterLower(CLayoutMaker* left, LUnit* gap)
{
    // Stays 0 when either lower contour is empty, since then there is nothing to keep apart.
    LUnit x = 0;
    if (!left->m_branchBounds.IsEmpty() && !m_branchBounds.IsEmpty()) {
        left->m_branchBounds.Fit(m_branchBounds, &x, *gap);
    }
    *gap = x;
}

void CLayoutMaker::GapBeforeLower(LUnit* gap, CLayoutMaker* right)
{
    LUnit x = 0;
    if (!right->m_branchBounds.IsEmpty() && !m_branchBounds.IsEmpty()) {
        m_branchBounds.Fit(right->m_branchBounds, &x, *gap);
    }
    *gap = x;
}

// Finds one shift at which both the box's contour and the lower one clear what is packed already.
// If the upper needs 120 and the lower 150, both go in at 150. The lower one keeps the group
// distance instead of the caller's gap.
void CLayoutMaker::PackAgainst(CLayoutRects* acc, LUnit* gap, bool release)
{
    LUnit x = 0;
    acc->Fit(m_boxBounds, &x, *gap);
    if (!m_branchBounds.IsEmpty()) {
        LUnit lower = 0;
        acc->Fit(m_branchBounds, &lower, m_gapGroup);
        x = std::max(x, lower);
    }
    *gap = x;
    // Just the accumulated contour receives the shifted shapes. The maker itself stays put, and
    // the caller moves it by the returned gap.
    MergeInto(acc, x, 0, release);
}

void CLayoutMaker::MergeInto(CLayoutRects* acc, LUnit dx, LUnit dy, bool release)
{
    acc->MergeShifted(m_boxBounds, dx, dy, release);
    if (!m_branchBounds.IsEmpty()) {
        acc->MergeShifted(m_branchBounds, dx, dy, release);
    }
}

// Takes the child's contours without a shift, so the child must already stand in its place
// relative to this maker.
void CLayoutMaker::AbsorbIntoLower(CLayoutMaker* child, bool release)
{
    m_branchBounds.Absorb(child->m_boxBounds, release);
    m_branchBounds.Absorb(child->m_branchBounds, release);
}

void CLayoutMaker::AbsorbIntoUpper(CLayoutMaker* child, bool release)
{
    m_boxBounds.Absorb(child->m_boxBounds, release);
    m_boxBounds.Absorb(child->m_branchBounds, release);
}

void CLayoutMaker::AppendToLower(CLayoutRects* rects, bool release)
{
    m_branchBounds.Absorb(*rects, release);
}

void CLayoutMaker::AppendToUpper(CLayoutRects* rects, bool release)
{
    m_boxBounds.Absorb(*rects, release);
}

// ---- Connection points and segments

void CLayoutMaker::ComputeConnectionPoints()
{
    // The points are in inches, still in the canonical frame. Top, left and right lie on the frame
    // in line with the anchor, the bottom one in line with the stem.
    const ywx::CDPoint anchor(DivideBy144(m_anchor.x), DivideBy144(m_anchor.y));
    m_ptCentre = anchor;
    const int orientation = GetOrientation();
    if (m_lineMode == 2) {
        m_ptTop = m_ptLeft = m_ptRight = m_ptBottom = m_ptCentre;
    } else {
        m_ptTop = ywx::CDPoint(anchor.x, DivideBy144(m_frameRect.top));
        m_ptLeft = ywx::CDPoint(DivideBy144(m_frameRect.left), anchor.y);
        m_ptRight = ywx::CDPoint(DivideBy144(m_frameRect.right), anchor.y);
        m_ptBottom = ywx::CDPoint(DivideBy144(m_stem.x), DivideBy144(m_frameRect.bottom));
    }
    bool allowance = false;
    // With the stem moved off the anchor, the bottom point is measured up from the box's bottom
    // edge by the allowance the box reports: a bottom at 288 units and d = 0.1 give 1.9 inches.
    if (m_stem.x != m_anchor.x) {
        double d = 0.0;
        if (orientation == IOutline::kTopDown) {
            allowance = m_pContour->GetWidthAllowance(m_anchor.x < m_stem.x, &d);
            m_ptBottom.y = DivideBy144(m_boxRect.bottom) - d;
        } else if (orientation == IOutline::kBottomUp) {
            allowance = m_pContour->GetHeightAllowance(m_anchor.x < m_stem.x, &d);
            m_ptBottom.y = DivideBy144(m_boxRect.bottom) - d;
        }
    }
    if (m_rootInList == 0 && GetLinkMode() != 0) {
        // Bring the points onto the outline of the box's shape.
        const double T = m_ptTop.y;
        const double B = m_ptBottom.y;
        const double L = m_ptLeft.x;
        const double R = m_ptRight.x;
        IContour* box = m_pContour;
        const bool sideways =
            orientation == IOutline::kLeftToRight || orientation == IOutline::kRightToLeft;
        // Low and high start at the frame's edges and the box may narrow them. A point whose
        // height lies outside the frame is left as it is.
        if (T <= m_ptLeft.y && m_ptLeft.y <= B) {
            double low = L;
            double high = R;
            const double y = m_ptLeft.y;
            // The box answers in the chart's own axes. In a sideways chart the canonical
            // horizontal is the chart's vertical, so the other span is asked for; bottom up, the
            // distance counts from the opposite edge.
            if (sideways) {
                box->GetVerticalSpan(B - T, y - T, &low, &high);
            } else if (orientation == IOutline::kBottomUp) {
                box->GetHorizontalSpan(B - T, B - y, &low, &high);
            } else {
                box->GetHorizontalSpan(B - T, y - T, &low, &high);
            }
            m_ptLeft.x = low;
            m_ptRight.x = high;
        }
        auto span = [&](double x, double* low, double* high) {
            if (sideways) {
                box->GetHorizontalSpan(R - L, x - L, low, high);
            } else {
                box->GetVerticalSpan(R - L, x - L, low, high);
            }
        };
        // In these two orientations canonical y runs against the chart's axis, so the edges go in
        // negated and swapped. T = 1 and B = 3 go in as -3 and -1; left unchanged by the box, they
        // come back as top 1 and bottom 3.
        const bool negated =
            orientation == IOutline::kRightToLeft || orientation == IOutline::kBottomUp;
        if (L <= m_ptTop.x && m_ptTop.x <= R && (orientation != IOutline::kBottomUp || allowance)) {
            double low = negated ? -B : T;
            double high = negated ? -T : B;
            span(m_ptTop.x, &low, &high);
            m_ptTop.y = negated ? -high : low;
        }
        if (L <= m_ptBottom.x && m_ptBottom.x <= R &&
            (orientation != IOutline::kTopDown || allowance)) {
            double low = negated ? -B : T;
            double high = negated ? -T : B;
            span(m_ptBottom.x, &low, &high);
            m_ptBottom.y = negated ? -low : high;
        }
    }
    // FinishOwnLines tests this before it draws to the points. Clearing the segment starts an
    // empty chain for the lines made from here on.
    m_pointsValid = true;
    m_pSegment = nullptr;
}

ISegment* CLayoutMaker::ExchangeSegment(ISegment* s)
{
    ISegment* previous = m_pSegment;
    m_pSegment = s;
    return previous;
}

// The segment belongs to the owner's box and leads to the target's. The box may make none, so
// callers have to expect null.
ISegment* CLayoutMaker::NewSegment(CLayoutMaker* owner, ISegment* previous, int kind,
                                   CLayoutMaker* target)
{
    if (target == nullptr) {
        target = owner;
    }
    ISegment* s = owner->m_pContour->AddSegment(target->m_pContour, kind);
    if (s == nullptr) {
        return nullptr;
    }
    if (kind == kSegDrop) {
        s->SetStartJoin(kJoinBox);
    }
    if (kind == kSegStem && target->m_code != kCodeBoxListCenter &&
        target->m_code != kCodeAssistants && target->m_code != kCodeAssistRightColumn) {
        s->SetEndJoin(kJoinBox);
    }
    // Links each new segment to the one before it, newest first. ClearPendingMarks follows this
    // chain, and groups and through segments take their style from it.
    s->SetLinked(previous);
    s->SetActive(true);
    return s;
}

ISegment* CLayoutMaker::AcquireSegment(int kind, CLayoutMaker* target)
{
    ISegment* previous = TakeSegment();
    ISegment* s = NewSegment(this, previous, kind, target);
    // A box that makes no segment keeps the chain it had.
    m_pSegment = s != nullptr ? s : previous;
    return s;
}

// The segment is added to this maker's box but continues the child's chain. On success it is just
// returned and stored in neither maker; on failure the child gets its chain back.
ISegment* CLayoutMaker::AcquireSegmentFor(CLayoutMaker* child, int kind)
{
    ISegment* previous = child->TakeSegment();
    ISegment* s = NewSegment(this, previous, kind, child);
    if (s == nullptr) {
        child->m_pSegment = previous;
    }
    return s;
}

void CLayoutMaker::ClearPendingMarks(ISegment* first)
{
    for (ISegment* s = first; s != nullptr; s = s->GetLinked()) {
        s->SetActive(false);
    }
}

void CLayoutMaker::ApplyLineStyle(CLayoutMaker* m, ISegment* s)
{
    // A group has no line style of its own to give, so the line copies the segment it is linked
    // to.
    if (m->m_lineMode == 2) {
        s->TakeStyle(nullptr, s->GetLinked());
    } else {
        s->TakeStyle(m->m_pContour, nullptr);
    }
}

ISegment* CLayoutMaker::ConnectToParent(const ywx::CDPoint& from, const ywx::CDPoint& to)
{
    // In a hidden box the line goes on from its entry point to the centre, provided there is a
    // chain to continue. It is made before the drop, so that the drop links to it. With the stub
    // from FinishOwnLines, which runs from centre to bottom, the line crosses the whole box.
    if (m_lineMode == 1 && m_pSegment != nullptr) {
        ISegment* through = AcquireSegment(kSegThrough, nullptr);
        if (through != nullptr) {
            through->SetStartJoin(kJoinBox);
            through->SetPoints(to.x, to.y, m_ptCentre.x, m_ptCentre.y);
            through->TakeStyle(m_pContour, nullptr);
        }
    }
    // Without a parent there is no drop, though a through segment may have been made by now.
    if (m_pParent == nullptr) {
        return nullptr;
    }
    ISegment* seg = m_pParent->AcquireSegmentFor(this, kSegDrop);
    if (seg != nullptr) {
        seg->SetPoints(from.x, from.y, to.x, to.y);
        seg->SetEndJoin(kJoinBox);
        ApplyLineStyle(this, seg);
        seg->SetEndArrow(m_lineMode != 2);
    }
    return seg;
}

void CLayoutMaker::FinishOwnLines(bool stub)
{
    // With a stub asked for, mode 0 switches its open chain off, and mode 1 leads it from the
    // centre to the bottom point if the points are known.
    if (stub && m_lineMode != 3) {
        if (m_lineMode == 0) {
            ClearPendingMarks(TakeSegment());
        } else if (m_lineMode == 1 && m_pointsValid) {
            ISegment* s = AcquireSegment(kSegThrough, nullptr);
            if (s != nullptr) {
                s->TakeStyle(nullptr, s->GetLinked());
                s->SetPoints(m_ptCentre.x, m_ptCentre.y, m_ptBottom.x, m_ptBottom.y);
                s->SetEndJoin(kJoinBox);
            }
        }
        return;
    }
    // Mode 3 lasts for one call: it suppresses the stub once and then becomes 0.
    if (m_lineMode == 3) {
        m_lineMode = 0;
    }
    TakeSegment();
}

void CLayoutMaker::SetSegmentFlagA(int index, bool on)
{
    m_pContour->SetSegmentFlagA(index, on);
}

void CLayoutMaker::SetSegmentFlagB(int index, bool on)
{
    m_pContour->SetSegmentFlagB(index, on);
}

// ---- Placement

void CLayoutMaker::PlaceSegments(int orientation, LUnit axis)
{
    // Turns the end points of the segments that this box holds, each box seeing to its own. Right
    // to left, (1, 2) becomes (-2, 1); bottom up with an axis of 720 units, which is 5 inches, y =
    // 1 becomes 4. A second run would turn them again.
    IContour* box = m_pContour;
    const int count = box->GetSegmentCount();
    const double a = DivideBy144(axis);
    for (int j = 0; j < count; ++j) {
        ISegment* s = box->GetSegment(j);
        if (s == nullptr) {
            continue;
        }
        double x1 = 0.0;
        double y1 = 0.0;
        double x2 = 0.0;
        double y2 = 0.0;
        s->GetStart(x1, y1);
        s->GetEnd(x2, y2);
        switch (orientation) {
            case IOutline::kLeftToRight:
                s->SetPoints(y1, x1, y2, x2);
                break;
            case IOutline::kRightToLeft:
                s->SetPoints(-y1, x1, -y2, x2);
                break;
            case IOutline::kBottomUp:
                s->SetPoints(x1, a - y1, x2, a - y2);
                break;
            default:
                break;
        }
    }
}

namespace {

ywx::CDRect ToInches(const CRect& r)
{
    return ywx::CDRect(DivideBy144(r.left), DivideBy144(r.top), DivideBy144(r.right),
                       DivideBy144(r.bottom));
}

void SetBoxRects(IContour* box, const CRect& rect, const ywx::CDRect& branch)
{
    const ywx::CDRect r = ToInches(rect);
    box->SetRect(r.left, r.top, r.right, r.bottom);
    box->SetAlternateRect(branch.left, branch.top, branch.right, branch.bottom);
}

}  // namespace

void CLayoutMaker::PlaceTopDown()
{
    // The canonical frame is the chart's own here, so neither the rectangles nor the segments have
    // to be turned.
    if (HasExtraRect() != 0) {
        ywx::CDRect extra;
        GetExtraRect(&extra);
        m_pContour->SetOuterRect(extra.left, extra.top, extra.right, extra.bottom);
    }
    ywx::CDRect branch;
    GetBranchExtent(&branch);
    SetBoxRects(m_pContour, m_boxRect, branch);
}

namespace {

// Replaces a contour by the single rectangle of its transformed extent. The contours packed
// into their parent's hold only their extent and keep it so, as in the top-down frame.
template <typename F>
void TransformBounds(CLayoutRects& rects, F&& f)
{
    // An empty contour stays empty; turning its rectangle would make room out of nothing.
    if (!rects.IsEmpty()) {
        rects.PlaceAs(f(rects.GetRect()));
    }
}

}  // namespace

void CLayoutMaker::PlaceLeftToRight()
{
    // Undoes the swap made by ToCanonical: (0, 300, 144, 500) becomes (300, 0, 500, 144). The box
    // rectangle and contours change in place, while the frame rectangle, anchor and stem remain
    // canonical, so a second call would swap the box back.
    auto transpose = [](const CRect& r) { return CRect{r.top, r.left, r.bottom, r.right}; };
    if (HasExtraRect() != 0) {
        ywx::CDRect e;
        GetExtraRect(&e);
        m_pContour->SetOuterRect(e.top, e.left, e.bottom, e.right);
    }
    m_boxRect = transpose(m_boxRect);
    TransformBounds(m_boxBounds, transpose);
    TransformBounds(m_branchBounds, transpose);
    ywx::CDRect branch;
    // Read after the contours were turned, because the extent is computed from them and has to be
    // in chart coordinates.
    GetBranchExtent(&branch);
    SetBoxRects(m_pContour, m_boxRect, branch);
    PlaceSegments(IOutline::kLeftToRight, 0);
}

void CLayoutMaker::PlaceRightToLeft()
{
    // Negating swaps the edges, so the bottom becomes the left: (0, 300, 144, 500) becomes (-500,
    // 0, -300, 144).
    auto turn = [](const CRect& r) { return CRect{-r.bottom, r.left, -r.top, r.right}; };
    if (HasExtraRect() != 0) {
        ywx::CDRect e;
        GetExtraRect(&e);
        m_pContour->SetOuterRect(-e.bottom, e.left, -e.top, e.right);
    }
    m_boxRect = turn(m_boxRect);
    TransformBounds(m_boxBounds, turn);
    TransformBounds(m_branchBounds, turn);
    ywx::CDRect branch;
    GetBranchExtent(&branch);
    SetBoxRects(m_pContour, m_boxRect, branch);
    PlaceSegments(IOutline::kRightToLeft, 0);
}

void CLayoutMaker::PlaceBottomUp(LUnit axis)
{
    // The axis is the lowest edge of the whole chart, which lands at 0. With an axis of 720, a box
    // from 0 to 144 ends up from 576 to 720, so the root, on top in the canonical frame, comes to
    // the bottom.
    auto mirror = [axis](const CRect& r) {
        return CRect{r.left, axis - r.bottom, r.right, axis - r.top};
    };
    if (HasExtraRect() != 0) {
        ywx::CDRect e;
        GetExtraRect(&e);
        const double a = DivideBy144(axis);
        m_pContour->SetOuterRect(e.left, a - e.bottom, e.right, a - e.top);
    }
    m_boxRect = mirror(m_boxRect);
    TransformBounds(m_boxBounds, mirror);
    TransformBounds(m_branchBounds, mirror);
    ywx::CDRect branch;
    GetBranchExtent(&branch);
    SetBoxRects(m_pContour, m_boxRect, branch);
    PlaceSegments(IOutline::kBottomUp, axis);
}

// ---- The run

std::unique_ptr<CLayoutMaker> RunLayout(IOutline* outline, bool full, ywx::CLayoutInfo* info)
{
    // Null comes back when there is no outline or no root box. An annotation run still returns its
    // tree.
    if (outline == nullptr) {
        return nullptr;
    }
    IContour* rootBox = outline->GetRootContour();
    if (rootBox == nullptr) {
        return nullptr;
    }
    auto pass = std::make_unique<CLayoutPassInfo>();
    int orientation = outline->GetOrientation();
    // An unknown orientation is laid out top down.
    if (orientation < IOutline::kTopDown || orientation > IOutline::kBottomUp) {
        orientation = IOutline::kTopDown;
    }
    pass->orientation = orientation;
    pass->alignment = AlignmentFromFlags(orientation, outline->GetAlignmentFlags());
    pass->drillMarkSize = outline->GetDrillMarkSize();
    pass->annotateOnly = !full;
    int levelCount = 0;
    pass->autoLayout = outline->GetAutoLayout(levelCount);
    pass->levelCount = std::clamp(levelCount, 0, kMaxLevelCount);
    pass->levelOffset = outline->GetLevelOffset();
    // With -1 the per-level limits are not read and both lists stay empty. Levels count from 1 and
    // the lists from 0, so level 1 is at index 0.
    if (pass->autoLayout != -1) {
        pass->maxChildren.reserve(size_t(pass->levelCount));
        pass->leafChildren.reserve(size_t(pass->levelCount));
        for (int level = 1; level <= pass->levelCount; ++level) {
            pass->maxChildren.push_back(outline->GetMaxChildren(level));
            pass->leafChildren.push_back(outline->GetLeafChildren(level));
        }
    }
    // Set before the build, because makers arranged during it already pass it to their companions.
    pass->layoutInfo = info;
    pass->arrangeInBuild = full;
    // A bottom-up chart is mirrored about an axis that is read from the root after the connect
    // pass, so its branches cannot be placed during that pass.
    pass->placeInConnect = full && orientation != IOutline::kBottomUp;
    // The tree and its contours take their memory from one pool, which lasts as long as they
    // do (the caller may keep the tree).
    const CMakerPool::CScope poolScope;
    std::unique_ptr<CLayoutMaker> root = CreateLayoutMaker(rootBox, nullptr, nullptr, 0);
    // Taken before the move, which leaves pass empty. The root owns the record from then on, so it
    // lives as long as the returned tree.
    CLayoutPassInfo* p = pass.get();
    root->KeepPass(std::move(pass));
    // The order is fixed: connecting needs the arranged positions, and placing turns rectangles
    // and segments together, so the segments must exist by then.
    if (root->BuildBranch(p)) {
        root->ArrangePass(info);
        root->ConnectPass();
        root->Place(orientation,
                    orientation == IOutline::kBottomUp ? root->GetBranchBottom(true) : 0);
    }
    return root;
}

}  // namespace nsLayout
