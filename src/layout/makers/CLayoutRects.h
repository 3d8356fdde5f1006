#pragma once

#include <cstddef>
#include <memory_resource>
#include <utility>

#include "layout/LayoutUnits.h"
#include "layout/makers/MakerPool.h"

namespace nsLayout {

// Lefter(a, b) is positive when a lies further left than b; Righter when a lies further right.
constexpr LUnit Lefter(LUnit a, LUnit b)
{
    return b - a;
}
constexpr LUnit Righter(LUnit a, LUnit b)
{
    return a - b;
}

// The outline of a laid-out part of the tree as two step profiles: for every band of depth the
// leftmost and the rightmost x the part occupies. Moving a contour costs nothing per segment:
// each profile keeps its segments in a frame of its own and an offset to the layout frame.
class CLayoutRects {
public:
    // One step of a profile: x over the band [top, bottom).
    struct CBoundSegment {
        LUnit x = 0;
        LUnit top = 0;
        LUnit bottom = 0;
    };

    // A profile's segments as a doubly linked list whose nodes come from the contour's pool.
    // The list keeps no allocator of its own (the contour passes its pool in), which keeps a
    // profile at four words: makers hold four profiles each and every pass walks them.
    struct CNode {
        CNode* prev;
        CNode* next;
        CBoundSegment s;
    };
    // Where nodes come from: the contour's pool, or the default resource for none.
    using Resource = CMakerPool;

    template <LUnit (*Compare)(LUnit, LUnit)>
    class CBound {
    public:
        // A position in the list; null is the end.
        using Cursor = CNode*;

        CBound() = default;
        CBound(const CBound&) = delete;
        CBound& operator=(const CBound&) = delete;

        bool IsEmpty() const { return m_head == nullptr; }
        size_t Count() const
        {
            size_t n = 0;
            for (const CNode* p = m_head; p != nullptr; p = p->next) {
                ++n;
            }
            return n;
        }
        // Segments in layout coordinates, in order.
        template <typename F>
        void ForEach(F&& f) const
        {
            for (const CNode* p = m_head; p != nullptr; p = p->next) {
                f(Actual(p->s));
            }
        }
        CBoundSegment Front() const { return Actual(m_head->s); }
        CBoundSegment Back() const { return Actual(m_tail->s); }

        void Offset(LUnit dx, LUnit dy)
        {
            m_dx += dx;
            m_dy += dy;
        }

    private:
        template <LUnit (*)(LUnit, LUnit)>
        friend class CBound;
        friend class CLayoutRects;

        CBoundSegment Actual(const CBoundSegment& s) const
        {
            return {s.x + m_dx, s.top + m_dy, s.bottom + m_dy};
        }
        // Gives every node back and clears the offset.
        void Clear(Resource* r);
        // Gives every node back and leaves the list as it is: for the contour's destructor, which
        // a tree's teardown runs for every contour of every maker.
        void FreeNodes(Resource* r)
        {
            for (CNode* p = m_head; p != nullptr;) {
                CNode* next = p->next;
                FreeNode(r, p);
                p = next;
            }
        }
        // Clears the offset and leaves s as the only segment, in the first node when there is one.
        void ResetToOne(const CBoundSegment& s, Resource* r);
        // Copies other's segments (stored values and offset) into this empty profile.
        void CopyFrom(const CBound& other, Resource* r);
        // Takes other's nodes over; other is left empty.
        void Steal(CBound& other);
        // A new node holding s (stored coordinates) before cursor (at the end for null).
        CNode* InsertBefore(Cursor cursor, const CBoundSegment& s, Resource* r);
        // The same, in the spare node when there is one (taking it).
        CNode* InsertBefore(Cursor cursor, const CBoundSegment& s, Resource* r, CNode*& spare);
        // Unlinks and frees the node; answers the one after it.
        CNode* Erase(CNode* node, Resource* r);
        // The same, keeping the node as the spare when there is none yet.
        CNode* Erase(CNode* node, Resource* r, CNode*& spare);
        // Moves the nodes from first to the end of other to the end of this list.
        void SpliceTail(CBound& other, CNode* first);
        // Appends copies of the nodes from first to the end of their list.
        void AppendCopies(const CNode* first, Resource* r);

        // Adds one segment given in layout coordinates; the search starts at the cursor, which
        // is left where the next segment further down may start. A node the insert frees is
        // kept in spare (when that is empty) and a node it needs is taken from there first:
        // a merge that drops one band for another reuses the node instead of freeing one and
        // taking another. The caller frees what is left in spare (a node of pool r).
        void Insert(CBoundSegment s, Cursor& cursor, Resource* r, CNode*& spare);
        // Adds everything of other moved by (dx, dy); with move other's segments below this
        // profile are taken over instead of copied (both share the pool r).
        void Merge(CBound& other, LUnit dx, LUnit dy, bool release, bool move, Resource* r,
                   Resource* otherResource);
        // The dominating x over all segments.
        LUnit Extreme() const;
        // Moves the part above y into target.
        void CutAbove(LUnit y, CBound& target, Resource* r, Resource* targetResource);
        // On a right profile: the least shift, not below start, that keeps other (a left
        // profile) at least gap to the right in every band both occupy.
        template <LUnit (*OtherCompare)(LUnit, LUnit)>
        LUnit MaxGap(const CBound<OtherCompare>& other, LUnit start, LUnit gap) const;
        void Rebase(LUnit dx, LUnit dy);
        // The first node whose band ends at or below y (stored coordinates), or null: where
        // an insertion at y starts. Walked to from both ends at once, so it costs the distance
        // from the nearer end.
        CNode* Seek(LUnit y) const;
        CNode* SeekFrom(LUnit y) const { return Seek(y - m_dy); }

        // The offset first: moving a contour touches it alone.
        LUnit m_dx = 0;
        LUnit m_dy = 0;
        CNode* m_head = nullptr;
        CNode* m_tail = nullptr;
    };

    static_assert(CMakerPool::IsSmall(sizeof(CNode), alignof(CNode)));

    using CLeftBound = CBound<&Lefter>;
    using CRightBound = CBound<&Righter>;

    // A contour takes its segments from the pool of the run it is made in (the default
    // resource outside a run) and keeps that pool alive; a copy starts on the default resource,
    // a moved contour keeps its pool.
    CLayoutRects() = default;
    ~CLayoutRects()
    {
        m_left.FreeNodes(m_pool.Get());
        m_right.FreeNodes(m_pool.Get());
    }
    CLayoutRects(const CLayoutRects& other) : m_pool(nullptr, other.IsEmpty()), m_rect(other.m_rect)
    {
        m_left.CopyFrom(other.m_left, m_pool.Get());
        m_right.CopyFrom(other.m_right, m_pool.Get());
    }
    CLayoutRects(CLayoutRects&& other) noexcept
        : m_pool(other.m_pool.Get(), other.IsEmpty()), m_rect(other.m_rect)
    {
        m_left.Steal(other.m_left);
        m_right.Steal(other.m_right);
    }
    CLayoutRects& operator=(const CLayoutRects& other)
    {
        if (&other != this) {
            m_rect = other.m_rect;
            m_pool.SetFlag(other.IsEmpty());
            m_left.Clear(m_pool.Get());
            m_right.Clear(m_pool.Get());
            m_left.CopyFrom(other.m_left, m_pool.Get());
            m_right.CopyFrom(other.m_right, m_pool.Get());
        }
        return *this;
    }
    CLayoutRects& operator=(CLayoutRects&& other)
    {
        if (&other == this) {
            return *this;
        }
        m_rect = other.m_rect;
        m_pool.SetFlag(other.IsEmpty());
        m_left.Clear(m_pool.Get());
        m_right.Clear(m_pool.Get());
        // Nodes move between contours of one pool only; across pools they are copied.
        if (SharesPool(other)) {
            m_left.Steal(other.m_left);
            m_right.Steal(other.m_right);
        } else {
            m_left.CopyFrom(other.m_left, m_pool.Get());
            m_right.CopyFrom(other.m_right, m_pool.Get());
        }
        return *this;
    }

    void Reset();
    void ResetTo(const CRect& r);
    // Turns the contour into its placed form, the single rectangle r (an empty contour stays
    // empty). A released contour, which holds only its extent, keeps holding only r.
    void PlaceAs(const CRect& r);
    bool IsEmpty() const { return m_pool.Flag(); }
    const CRect& GetRect() const { return m_rect; }
    LUnit Height() const { return m_rect.Height(); }

    void AddRect(const CRect& r);
    void Absorb(CLayoutRects& other, bool release = false) { MergeShifted(other, 0, 0, release); }
    // Adds everything of other moved by (dx, dy). With release other's segments move over and
    // other keeps only its extent.
    void MergeShifted(CLayoutRects& other, LUnit dx, LUnit dy, bool release = false);
    // Every move of a branch moves its contours: kept inline.
    void Offset(LUnit dx, LUnit dy)
    {
        if (IsEmpty()) {
            return;
        }
        m_left.Offset(dx, dy);
        m_right.Offset(dx, dy);
        m_rect.Offset(dx, dy);
    }
    bool Fit(const CLayoutRects& right, LUnit* x, LUnit gap) const;
    void CutAbove(LUnit y, CLayoutRects* taken);

    const CLeftBound& Left() const { return m_left; }
    const CRightBound& Right() const { return m_right; }

private:
    bool SharesPool(const CLayoutRects& other) const { return m_pool.Get() == other.m_pool.Get(); }
    static void* NewNode(Resource* pool)
    {
        return pool != nullptr
                   ? pool->AllocateSmall(sizeof(CNode))
                   : std::pmr::get_default_resource()->allocate(sizeof(CNode), alignof(CNode));
    }
    static void FreeNode(Resource* pool, void* p) noexcept
    {
        if (pool != nullptr) {
            pool->FreeSmall(p, sizeof(CNode));
        } else {
            std::pmr::get_default_resource()->deallocate(p, sizeof(CNode), alignof(CNode));
        }
    }

    // First: it outlives the profiles. Its flag tells whether the contour is empty.
    CMakerPool::CFlaggedRef m_pool{CMakerPool::Current(), true};
    CRect m_rect;
    CLeftBound m_left;
    CRightBound m_right;
};

}  // namespace nsLayout
