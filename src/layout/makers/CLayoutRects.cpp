/*
 * Builds the outline of a part of a tree as two linked lists of depth bands, joins such outlines,
 * cuts them at a depth and measures how far one must shift to clear another. The contour methods
 * near the end check the empty flag, maintain the bounding rectangle and pass their pool down to
 * the left and right lists. AddRect, Merge and CutAbove feed bands to CBound::Insert, which keeps
 * them in order down the profile and without overlap; Fit compares one contour's right list with
 * the other's left list through MaxGap. Stored coordinates become layout coordinates only after
 * the list's offset is added, so code that links nodes across lists must reconcile the offsets
 * first. A node has to go back to the pool it came from.
 */
#include "layout/makers/CLayoutRects.h"

#include <algorithm>
#include <new>

namespace nsLayout {

// ---- The node list

template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::Clear(Resource* r)
{
    for (CNode* p = m_head; p != nullptr;) {
        // The link is read before the node goes back to its pool, as the memory may not be touched
        // afterwards.
        CNode* next = p->next;
        FreeNode(r, p);
        p = next;
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_dx = 0;
    m_dy = 0;
}

template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::ResetToOne(const CBoundSegment& s, Resource* r)
{
    // With a zero offset, stored and layout coordinates coincide, so s can be written into the
    // node as it is.
    m_dx = 0;
    m_dy = 0;
    if (m_head == nullptr) {
        InsertBefore(nullptr, s, r);
        return;
    }
    for (CNode* p = m_head->next; p != nullptr;) {
        CNode* next = p->next;
        FreeNode(r, p);
        p = next;
    }
    m_head->next = nullptr;
    m_head->s = s;
    m_tail = m_head;
}

template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::CopyFrom(const CBound& other, Resource* r)
{
    m_dx = other.m_dx;
    m_dy = other.m_dy;
    // Copies are appended, so the list must be empty on entry: segments already in it would be
    // reinterpreted under the offset just taken from other.
    AppendCopies(other.m_head, r);
}

// Constant time, as only the ends change hands. The list must hold no nodes on entry, since its
// old head is overwritten without being freed, and both contours must use one pool because the
// nodes are later freed to the new owner's.
template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::Steal(CBound& other)
{
    m_dx = other.m_dx;
    m_dy = other.m_dy;
    m_head = other.m_head;
    m_tail = other.m_tail;
    other.m_head = nullptr;
    other.m_tail = nullptr;
    other.m_dx = 0;
    other.m_dy = 0;
}

template <LUnit (*Compare)(LUnit, LUnit)>
CLayoutRects::CNode* CLayoutRects::CBound<Compare>::InsertBefore(Cursor cursor,
                                                                 const CBoundSegment& s,
                                                                 Resource* r)
{
    CNode* spare = nullptr;
    return InsertBefore(cursor, s, r, spare);
}

template <LUnit (*Compare)(LUnit, LUnit)>
CLayoutRects::CNode* CLayoutRects::CBound<Compare>::InsertBefore(Cursor cursor,
                                                                 const CBoundSegment& s,
                                                                 Resource* r, CNode*& spare)
{
    // A spare node is overwritten by the placement new below, so s must not refer into it;
    // clearing the caller's pointer keeps the node from being used twice.
    void* memory = spare;
    if (memory != nullptr) {
        spare = nullptr;
    } else {
        memory = NewNode(r);
    }
    // A null cursor means the end, so the old tail becomes the predecessor; in an empty list that
    // is null too and the node becomes both head and tail.
    CNode* prev = cursor != nullptr ? cursor->prev : m_tail;
    auto* node = ::new (memory) CNode{prev, cursor, s};
    if (prev != nullptr) {
        prev->next = node;
    } else {
        m_head = node;
    }
    if (cursor != nullptr) {
        cursor->prev = node;
    } else {
        m_tail = node;
    }
    return node;
}

template <LUnit (*Compare)(LUnit, LUnit)>
CLayoutRects::CNode* CLayoutRects::CBound<Compare>::Erase(CNode* node, Resource* r)
{
    // Starting with no spare makes the other overload park the node here instead of freeing it, so
    // it is freed exactly once.
    CNode* spare = nullptr;
    CNode* next = Erase(node, r, spare);
    FreeNode(r, spare);
    return next;
}

template <LUnit (*Compare)(LUnit, LUnit)>
CLayoutRects::CNode* CLayoutRects::CBound<Compare>::Erase(CNode* node, Resource* r, CNode*& spare)
{
    CNode* next = node->next;
    if (node->prev != nullptr) {
        node->prev->next = next;
    } else {
        m_head = next;
    }
    if (next != nullptr) {
        next->prev = node->prev;
    } else {
        m_tail = node->prev;
    }
    // One spare is kept at most; a second erased node goes straight back to the pool.
    if (spare == nullptr) {
        spare = node;
    } else {
        FreeNode(r, node);
    }
    return next;
}

// Relinks the run without visiting its nodes. Stored values are not converted, so both lists must
// already be in the same frame, and first must belong to other.
template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::SpliceTail(CBound& other, CNode* first)
{
    if (first == nullptr) {
        return;
    }
    // Saved before the cut, which moves other's tail back to the node before first.
    CNode* last = other.m_tail;
    // Cut [first, end) out of other.
    if (first->prev != nullptr) {
        first->prev->next = nullptr;
        other.m_tail = first->prev;
    } else {
        other.m_head = nullptr;
        other.m_tail = nullptr;
    }
    first->prev = m_tail;
    if (m_tail != nullptr) {
        m_tail->next = first;
    } else {
        m_head = first;
    }
    m_tail = last;
}

template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::AppendCopies(const CNode* first, Resource* r)
{
    for (const CNode* p = first; p != nullptr; p = p->next) {
        InsertBefore(nullptr, p->s, r);
    }
}

// ---- Profile operations

template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::Insert(CBoundSegment s, Cursor& cursor, Resource* r,
                                           CNode*& spare)
{
    // From here on s is in stored coordinates, like the nodes it is compared with. The loop walks
    // down the bands that s meets, settling one per pass, and s shrinks or grows until nothing of
    // it is left to place.
    s.x -= m_dx;
    s.top -= m_dy;
    s.bottom -= m_dy;
    if (s.top >= s.bottom) {
        return;
    }
    while (true) {
        if (cursor == nullptr) {
            cursor = InsertBefore(nullptr, s, r, spare);
            return;
        }
        CBoundSegment& q = cursor->s;
        // Strictly less: a band that ends exactly where s starts is still examined, so that one
        // with the same x can be joined to s instead of leaving two touching segments.
        if (q.bottom < s.top) {
            cursor = cursor->next;
            continue;
        }
        if (s.bottom <= q.top) {
            // Wholly above q, or touching it: a segment of the same x grows up over s and over
            // any gap between them.
            if (q.x == s.x) {
                q.top = s.top;
            } else {
                cursor = InsertBefore(cursor, s, r, spare);
            }
            return;
        }
        // Positive when s reaches further out than q and so wins the shared band, negative when q
        // hides s there, zero when the two can become one segment.
        const LUnit c = Compare(s.x, q.x);
        if (c < 0) {
            if (s.top < q.top) {
                // Only the parts of s outside q survive. With q over [4, 6) and s over [0, 10),
                // [0, 4) is inserted here and the loop goes on with [6, 10).
                InsertBefore(cursor, CBoundSegment{s.x, s.top, q.top}, r, spare);
            }
            if (s.bottom <= q.bottom) {
                return;
            }
            s.top = q.bottom;
            cursor = cursor->next;
            continue;
        }
        if (c == 0) {
            if (s.top < q.top) {
                q.top = s.top;
            } else {
                // s grows to cover both bands, and if it reaches below q it replaces q and is
                // tried against the next node. With q over [0, 4) and s over [2, 9), s becomes [0,
                // 9) and q is erased.
                s.top = q.top;
            }
            if (s.bottom <= q.bottom) {
                return;
            }
            cursor = Erase(cursor, r, spare);
            continue;
        }
        if (q.top == s.top && q.bottom == s.bottom) {
            // s covers q's band exactly (siblings of one shape give little else): the steps
            // below would erase q and put s in its place, or let the next segment grow up over
            // the band when it has s's x. Done in place, without giving back and taking a node.
            CNode* next = cursor->next;
            if (next != nullptr && next->s.x == s.x) {
                next->s.top = s.top;
                Erase(cursor, r, spare);
                cursor = next;
            } else {
                q.x = s.x;
            }
            return;
        }
        if (q.top < s.top) {
            if (s.bottom < q.bottom) {
                // q sticks out above and below s.
                InsertBefore(cursor, CBoundSegment{q.x, q.top, s.top}, r, spare);
                CNode* inserted = InsertBefore(cursor, s, r, spare);
                q.top = s.bottom;
                cursor = inserted;
                return;
            }
            // Only the upper part of q stays visible; s is still whole and goes on to the next
            // node.
            q.bottom = s.top;
            cursor = cursor->next;
            continue;
        }
        if (s.bottom < q.bottom) {
            // s hides the top of q, so q now starts where s ends and s goes in front of it.
            q.top = s.bottom;
            cursor = InsertBefore(cursor, s, r, spare);
            return;
        }
        cursor = Erase(cursor, r, spare);  // q lies wholly inside s
    }
}

// Works because bottoms grow down the list. For bottoms 10, 20, 30, 40 and y = 35, the front moves
// past 10, the back settles on 40, the front moves past 20, and then 30 is too high, so 40 is the
// answer. An empty list gives null.
template <LUnit (*Compare)(LUnit, LUnit)>
CLayoutRects::CNode* CLayoutRects::CBound<Compare>::Seek(LUnit y) const
{
    // Bottoms grow down the profile; the answer always lies in [first, last], last null for
    // the end.
    CNode* first = m_head;
    CNode* last = nullptr;
    while (first != last) {
        if (first->s.bottom >= y) {
            return first;
        }
        first = first->next;
        if (first == last) {
            break;
        }
        CNode* before = last != nullptr ? last->prev : m_tail;
        if (before->s.bottom < y) {
            return last;
        }
        last = before;
    }
    return first;
}

// Changes the offset without moving the profile: each stored value absorbs the difference. A
// stored x of 5 under offset 10 becomes 11 under offset 4, and both mean 15.
template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::Rebase(LUnit dx, LUnit dy)
{
    const LUnit mx = m_dx - dx;
    const LUnit my = m_dy - dy;
    for (CNode* p = m_head; p != nullptr; p = p->next) {
        p->s.x += mx;
        p->s.top += my;
        p->s.bottom += my;
    }
    m_dx = dx;
    m_dy = dy;
}

template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::Merge(CBound& other, LUnit dx, LUnit dy, bool release,
                                          bool move, Resource* r, Resource* otherResource)
{
    if (other.m_head == nullptr || &other == this) {
        return;
    }
    // The offset that takes other's stored values straight to their shifted place in layout
    // coordinates.
    const LUnit odx = other.m_dx + dx;
    const LUnit ody = other.m_dy + dy;
    if (m_head == nullptr) {
        if (move) {
            // The nodes keep their stored values; taking over the combined offset below is what
            // shifts them.
            m_head = other.m_head;
            m_tail = other.m_tail;
            other.m_head = nullptr;
            other.m_tail = nullptr;
        } else {
            AppendCopies(other.m_head, r);
        }
        if (release) {
            other.Clear(otherResource);
        }
        m_dx = odx;
        m_dy = ody;
        return;
    }
    // Segments that share depth with this profile are inserted one by one; those starting
    // below its last band would only be appended, so they move over as one piece.
    const LUnit lastBottom = m_tail->s.bottom + m_dy;
    // One cursor serves the whole loop, since other's segments come in downward order and none
    // needs a search from the top again.
    Cursor cursor = SeekFrom(other.m_head->s.top + ody);
    CNode* it = other.m_head;
    // A moving merge takes each inserted node out of other as it goes (other's rest stays a
    // list) and lends it to the insert, which needs a node for about every band it adds.
    CNode* spare = nullptr;
    while (it != nullptr) {
        const CBoundSegment s{it->s.x + odx, it->s.top + ody, it->s.bottom + ody};
        if (s.top > lastBottom) {
            break;
        }
        // The link and the values in s are copied out first, because Insert may reuse this very
        // node through spare.
        CNode* next = it->next;
        if (move) {
            other.m_head = next;
            if (next != nullptr) {
                next->prev = nullptr;
            } else {
                other.m_tail = nullptr;
            }
            if (spare == nullptr) {
                spare = it;
            } else {
                FreeNode(r, it);
            }
        }
        Insert(s, cursor, r, spare);
        it = next;
    }
    if (spare != nullptr) {
        FreeNode(r, spare);
    }
    if (it != nullptr) {
        // Holds the rest of other in other's stored coordinates. The profile has no destructor
        // that frees nodes, so they must be spliced on before it goes out of scope.
        CBound tail;
        if (move) {
            tail.SpliceTail(other, it);
        } else {
            tail.AppendCopies(it, r);
        }
        // Bring the shorter of the two into the other's frame; the lengths are compared by
        // walking both only as far as the shorter goes.
        const CNode* a = m_head;
        const CNode* b = tail.m_head;
        while (a != nullptr && b != nullptr) {
            a = a->next;
            b = b->next;
        }
        // This list ran out first, so it is cheaper to re-express it in the incoming frame: with 2
        // nodes here and 50 in the tail, 2 are rewritten. On equal length the tail is rewritten.
        if (a == nullptr && b != nullptr) {
            Rebase(odx, ody);
        } else {
            const LUnit mx = odx - m_dx;
            const LUnit my = ody - m_dy;
            for (CNode* p = tail.m_head; p != nullptr; p = p->next) {
                p->s.x += mx;
                p->s.top += my;
                p->s.bottom += my;
            }
        }
        SpliceTail(tail, tail.m_head);
    }
    if (release) {
        // After a move this just resets the offset; after a copy it also gives the originals back
        // to other's own pool.
        other.Clear(otherResource);
    }
}

template <LUnit (*Compare)(LUnit, LUnit)>
LUnit CLayoutRects::CBound<Compare>::Extreme() const
{
    // Needs at least one segment. Comparing stored values is enough, as a shared offset does not
    // change which one wins.
    LUnit best = m_head->s.x;
    for (const CNode* p = m_head; p != nullptr; p = p->next) {
        if (Compare(p->s.x, best) > 0) {
            best = p->s.x;
        }
    }
    return best + m_dx;
}

template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::CutAbove(LUnit y, CBound& target, Resource* r,
                                             Resource* targetResource)
{
    // Starting at the target's head is enough: Insert skips the bands that end higher up, and the
    // cursor then moves down along with the segments taken off here.
    Cursor cursor = target.m_head;
    CNode* spare = nullptr;
    while (m_head != nullptr) {
        CBoundSegment& p = m_head->s;
        const CBoundSegment a = Actual(p);
        if (a.bottom <= y) {
            target.Insert(a, cursor, targetResource, spare);
            // Freed to this profile's pool and not lent as spare, because spare holds nodes of the
            // target's pool, which may be a different one.
            Erase(m_head, r);
            continue;
        }
        if (a.top < y) {
            // A band across the cut is divided: with y = 5, [2, 8) gives [2, 5) to the target and
            // keeps [5, 8). The new top is stored without the offset.
            target.Insert(CBoundSegment{a.x, a.top, y}, cursor, targetResource, spare);
            p.top = y - m_dy;
        }
        break;
    }
    if (spare != nullptr) {
        FreeNode(targetResource, spare);
    }
}

template <LUnit (*Compare)(LUnit, LUnit)>
template <LUnit (*OtherCompare)(LUnit, LUnit)>
LUnit CLayoutRects::CBound<Compare>::MaxGap(const CBound<OtherCompare>& other, LUnit start,
                                            LUnit gap) const
{
    LUnit a = start;
    if (other.m_head == nullptr) {
        return a;
    }
    // Other's first top is taken to layout coordinates and then into this profile's frame, which
    // is what Seek expects.
    const CNode* p = Seek(other.m_head->s.top + other.m_dy - m_dy);
    for (const CNode* stored = other.m_head; stored != nullptr; stored = stored->next) {
        if (p == nullptr) {
            break;  // nothing of this profile lies at or below the rest of other
        }
        const CBoundSegment n = other.Actual(stored->s);
        for (const CNode* m = p; m != nullptr; m = m->next) {
            const CBoundSegment ms = Actual(m->s);
            if (ms.bottom < n.top) {
                // Other's tops grow downward, so a band that ends above this one cannot meet a
                // later one either, and the next round starts below it. Bands that do meet are
                // kept, as one may face several of other's.
                p = m->next;
                continue;
            }
            if (n.bottom < ms.top) {
                break;
            }
            // The shift this pair needs: with ms.x = 100, n.x = 80 and gap 10 it is 30. Both tests
            // above are strict, so bands that merely touch count as well.
            a = std::max(a, gap + ms.x - n.x);
        }
    }
    return a;
}

// The member bodies are in this source file, so other sources link against these two
// instantiations. MaxGap, a member template, is not covered by them and is instantiated by its use
// in Fit.
template class CLayoutRects::CBound<&Lefter>;
template class CLayoutRects::CBound<&Righter>;

void CLayoutRects::Reset()
{
    m_left.Clear(m_pool.Get());
    m_right.Clear(m_pool.Get());
    m_rect = CRect{};
    m_pool.SetFlag(true);
}

void CLayoutRects::ResetTo(const CRect& r)
{
    // As Reset and AddRect, keeping a node of each profile rather than giving it back and
    // taking another.
    Resource* pool = m_pool.Get();
    m_left.ResetToOne(CBoundSegment{r.left, r.top, r.bottom}, pool);
    m_right.ResetToOne(CBoundSegment{r.right, r.top, r.bottom}, pool);
    m_rect = r;
    m_pool.SetFlag(false);
}

void CLayoutRects::PlaceAs(const CRect& r)
{
    if (IsEmpty()) {
        return;
    }
    // No segments but not flagged empty: the state a releasing merge leaves behind, where the
    // rectangle alone is kept.
    if (m_left.IsEmpty() && m_right.IsEmpty()) {
        m_rect = r;
        return;
    }
    ResetTo(r);
}

void CLayoutRects::AddRect(const CRect& r)
{
    if (IsEmpty()) {
        // The first rectangle stands even when it has no height.
        Resource* pool = m_pool.Get();
        // Clearing also zeroes the offsets, which InsertBefore relies on here: unlike Insert, it
        // stores the coordinates as given.
        m_left.Clear(pool);
        m_right.Clear(pool);
        m_left.InsertBefore(nullptr, CBoundSegment{r.left, r.top, r.bottom}, pool);
        m_right.InsertBefore(nullptr, CBoundSegment{r.right, r.top, r.bottom}, pool);
        m_rect = r;
        m_pool.SetFlag(false);
        return;
    }
    m_rect.Union(r);
    if (r.top >= r.bottom) {
        return;  // no band to add: the profiles stay as they are
    }
    Resource* pool = m_pool.Get();
    // Shared by both profiles, which draw on one pool: a node dropped on the left can serve on the
    // right.
    CNode* spare = nullptr;
    CLeftBound::Cursor left = m_left.SeekFrom(r.top);
    m_left.Insert(CBoundSegment{r.left, r.top, r.bottom}, left, pool, spare);
    CRightBound::Cursor right = m_right.SeekFrom(r.top);
    m_right.Insert(CBoundSegment{r.right, r.top, r.bottom}, right, pool, spare);
    if (spare != nullptr) {
        FreeNode(pool, spare);
    }
}

void CLayoutRects::MergeShifted(CLayoutRects& other, LUnit dx, LUnit dy, bool release)
{
    if (other.IsEmpty() || &other == this) {
        return;
    }
    // Shifted as a copy, so other's own extent stays where it was.
    CRect shifted = other.m_rect;
    shifted.Offset(dx, dy);
    if (IsEmpty()) {
        m_left.Clear(m_pool.Get());
        m_right.Clear(m_pool.Get());
        m_rect = shifted;
        m_pool.SetFlag(false);
    } else {
        m_rect.Union(shifted);
    }
    // A released contour gives up its segments but keeps its extent, which still tells where
    // the branch lies once it has been packed.
    // Segments move between contours of one pool only; across pools they are copied.
    const bool move = release && SharesPool(other);
    Resource* pool = m_pool.Get();
    Resource* otherPool = other.m_pool.Get();
    m_left.Merge(other.m_left, dx, dy, release, move, pool, otherPool);
    m_right.Merge(other.m_right, dx, dy, release, move, pool, otherPool);
}

// Answers true and raises *x when this contour's right side demands a larger shift of right;
// otherwise *x is left untouched.
bool CLayoutRects::Fit(const CLayoutRects& right, LUnit* x, LUnit gap) const
{
    if (IsEmpty() || right.IsEmpty()) {
        return false;
    }
    // The depth ranges do not even touch, so no pair of bands could meet in MaxGap; the strict
    // tests match the ones there.
    if (right.m_rect.bottom < m_rect.top || m_rect.bottom < right.m_rect.top) {
        return false;
    }
    // The extents are already at least gap apart, so no band could ask for a shift above zero.
    if (right.m_rect.left >= gap + m_rect.right) {
        return false;
    }
    const LUnit a = m_right.MaxGap(right.m_left, *x, gap);
    if (a > *x) {
        *x = a;
        return true;
    }
    return false;
}

void CLayoutRects::CutAbove(LUnit y, CLayoutRects* taken)
{
    if (IsEmpty()) {
        return;
    }
    // Receives the cut part when the caller does not want it, and frees it on return.
    CLayoutRects discard;
    CLayoutRects& target = taken != nullptr ? *taken : discard;
    m_left.CutAbove(y, target.m_left, m_pool.Get(), target.m_pool.Get());
    m_right.CutAbove(y, target.m_right, m_pool.Get(), target.m_pool.Get());
    auto recompute = [](CLayoutRects& r) {
        // The extent is rebuilt from the profiles, so a contour left without segments becomes
        // empty, even if it held a bare extent before.
        if (r.m_left.IsEmpty() || r.m_right.IsEmpty()) {
            r.Reset();
            return;
        }
        r.m_pool.SetFlag(false);
        // Extreme gives the outermost x of each side; top and bottom come from the first and last
        // bands of the left profile.
        r.m_rect = CRect{r.m_left.Extreme(), r.m_left.Front().top, r.m_right.Extreme(),
                         r.m_left.Back().bottom};
    };
    recompute(*this);
    recompute(target);
}

}  // namespace nsLayout
