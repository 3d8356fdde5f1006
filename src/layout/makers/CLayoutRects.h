#pragma once

#include <list>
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

    template <LUnit (*Compare)(LUnit, LUnit)>
    class CBound {
    public:
        using List = std::pmr::list<CBoundSegment>;
        using Cursor = List::iterator;

        explicit CBound(std::pmr::memory_resource* pool = std::pmr::get_default_resource())
            : m_list(pool)
        {
        }

        bool IsEmpty() const { return m_list.empty(); }
        size_t Count() const { return m_list.size(); }
        void Clear()
        {
            m_list.clear();
            m_dx = 0;
            m_dy = 0;
        }
        // Segments in layout coordinates, in order.
        template <typename F>
        void ForEach(F&& f) const
        {
            for (const CBoundSegment& s : m_list) {
                f(CBoundSegment{s.x + m_dx, s.top + m_dy, s.bottom + m_dy});
            }
        }
        CBoundSegment Front() const { return Actual(m_list.front()); }
        CBoundSegment Back() const { return Actual(m_list.back()); }

        void Offset(LUnit dx, LUnit dy)
        {
            m_dx += dx;
            m_dy += dy;
        }
        // Adds one segment given in layout coordinates; the search starts at the cursor, which
        // is left where the next segment further down may start.
        void Insert(CBoundSegment s, Cursor& cursor);
        // Adds everything of other moved by (dx, dy); with release other is emptied and its
        // segments below this profile are taken over instead of copied.
        void Merge(CBound& other, LUnit dx, LUnit dy, bool release);
        // The dominating x over all segments.
        LUnit Extreme() const;
        // Moves the part above y into target.
        void CutAbove(LUnit y, CBound& target);
        // On a right profile: the least shift, not below start, that keeps other (a left
        // profile) at least gap to the right in every band both occupy.
        template <LUnit (*OtherCompare)(LUnit, LUnit)>
        LUnit MaxGap(const CBound<OtherCompare>& other, LUnit start, LUnit gap) const;

    private:
        template <LUnit (*)(LUnit, LUnit)>
        friend class CBound;
        friend class CLayoutRects;

        CBoundSegment Actual(const CBoundSegment& s) const
        {
            return {s.x + m_dx, s.top + m_dy, s.bottom + m_dy};
        }
        void Rebase(LUnit dx, LUnit dy);
        // The first segment whose band ends at or below y (layout coordinates), or the end:
        // where an insertion at y starts. Walked to from both ends at once, so it costs the
        // distance from the nearer end.
        template <typename It>
        static It Seek(It first, It last, LUnit y);
        Cursor SeekFrom(LUnit y) { return Seek(m_list.begin(), m_list.end(), y - m_dy); }

        // The offset first: moving a contour touches it alone.
        LUnit m_dx = 0;
        LUnit m_dy = 0;
        List m_list;
    };

    using CLeftBound = CBound<&Lefter>;
    using CRightBound = CBound<&Righter>;

    // A contour takes its segments from the pool of the run it is made in (the default
    // resource outside a run) and keeps that pool alive; a copy starts on the default resource,
    // a moved contour keeps its pool.
    CLayoutRects() = default;
    ~CLayoutRects() = default;
    CLayoutRects(const CLayoutRects& other)
        : m_pool(),
          m_rect(other.m_rect),
          m_bEmpty(other.m_bEmpty),
          m_left(other.m_left),
          m_right(other.m_right)
    {
    }
    CLayoutRects(CLayoutRects&& other) noexcept
        : m_pool(other.m_pool),
          m_rect(other.m_rect),
          m_bEmpty(other.m_bEmpty),
          m_left(std::move(other.m_left)),
          m_right(std::move(other.m_right))
    {
    }
    CLayoutRects& operator=(const CLayoutRects& other)
    {
        m_rect = other.m_rect;
        m_bEmpty = other.m_bEmpty;
        m_left = other.m_left;
        m_right = other.m_right;
        return *this;
    }
    CLayoutRects& operator=(CLayoutRects&& other)
    {
        m_rect = other.m_rect;
        m_bEmpty = other.m_bEmpty;
        m_left = std::move(other.m_left);
        m_right = std::move(other.m_right);
        return *this;
    }

    void Reset();
    void ResetTo(const CRect& r);
    bool IsEmpty() const { return m_bEmpty; }
    const CRect& GetRect() const { return m_rect; }
    LUnit Height() const { return m_rect.Height(); }

    void AddRect(const CRect& r);
    void Absorb(CLayoutRects& other, bool release = false) { MergeShifted(other, 0, 0, release); }
    // Adds everything of other moved by (dx, dy). With release other's segments move over and
    // other keeps only its extent.
    void MergeShifted(CLayoutRects& other, LUnit dx, LUnit dy, bool release = false);
    void Offset(LUnit dx, LUnit dy);
    bool Fit(const CLayoutRects& right, LUnit* x, LUnit gap) const;
    void CutAbove(LUnit y, CLayoutRects* taken);

    const CLeftBound& Left() const { return m_left; }
    const CRightBound& Right() const { return m_right; }

private:
    CMakerPool::CRef m_pool{CMakerPool::Current()};  // first: it outlives the profiles
    CRect m_rect;
    bool m_bEmpty = true;
    CLeftBound m_left{m_pool.Resource()};
    CRightBound m_right{m_pool.Resource()};
};

}  // namespace nsLayout
