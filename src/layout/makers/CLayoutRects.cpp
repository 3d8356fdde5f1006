#include "layout/makers/CLayoutRects.h"

#include <iterator>

namespace nsLayout {

template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::Insert(CBoundSegment s, Cursor& cursor)
{
    s.x -= m_dx;
    s.top -= m_dy;
    s.bottom -= m_dy;
    if (s.top >= s.bottom) {
        return;
    }
    while (true) {
        if (cursor == m_list.end()) {
            cursor = m_list.insert(m_list.end(), s);
            return;
        }
        CBoundSegment& q = *cursor;
        if (q.bottom < s.top) {
            ++cursor;
            continue;
        }
        if (s.bottom <= q.top) {
            // Wholly above q, or touching it: a segment of the same x grows up over s and over
            // any gap between them.
            if (q.x == s.x) {
                q.top = s.top;
            } else {
                cursor = m_list.insert(cursor, s);
            }
            return;
        }
        const LUnit c = Compare(s.x, q.x);
        if (c < 0) {
            if (s.top < q.top) {
                m_list.insert(cursor, CBoundSegment{s.x, s.top, q.top});
            }
            if (s.bottom <= q.bottom) {
                return;
            }
            s.top = q.bottom;
            ++cursor;
            continue;
        }
        if (c == 0) {
            if (s.top < q.top) {
                q.top = s.top;
            } else {
                s.top = q.top;
            }
            if (s.bottom <= q.bottom) {
                return;
            }
            cursor = m_list.erase(cursor);
            continue;
        }
        if (q.top < s.top) {
            if (s.bottom < q.bottom) {
                // q sticks out above and below s.
                m_list.insert(cursor, CBoundSegment{q.x, q.top, s.top});
                const Cursor inserted = m_list.insert(cursor, s);
                q.top = s.bottom;
                cursor = inserted;
                return;
            }
            q.bottom = s.top;
            ++cursor;
            continue;
        }
        if (s.bottom < q.bottom) {
            q.top = s.bottom;
            cursor = m_list.insert(cursor, s);
            return;
        }
        cursor = m_list.erase(cursor);  // q lies wholly inside s
    }
}

template <LUnit (*Compare)(LUnit, LUnit)>
template <typename It>
It CLayoutRects::CBound<Compare>::Seek(It first, It last, LUnit y)
{
    // Bottoms grow down the profile; the answer always lies in [first, last].
    while (first != last) {
        if (first->bottom >= y) {
            return first;
        }
        ++first;
        if (first == last) {
            break;
        }
        const It before = std::prev(last);
        if (before->bottom < y) {
            return last;
        }
        last = before;
    }
    return first;
}

template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::Rebase(LUnit dx, LUnit dy)
{
    const LUnit mx = m_dx - dx;
    const LUnit my = m_dy - dy;
    for (CBoundSegment& s : m_list) {
        s.x += mx;
        s.top += my;
        s.bottom += my;
    }
    m_dx = dx;
    m_dy = dy;
}

template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::Merge(CBound& other, LUnit dx, LUnit dy, bool release)
{
    if (other.m_list.empty() || &other == this) {
        return;
    }
    const LUnit odx = other.m_dx + dx;
    const LUnit ody = other.m_dy + dy;
    // Segments move between lists of one pool only; across pools they are copied.
    const bool move = release && m_list.get_allocator() == other.m_list.get_allocator();
    if (m_list.empty()) {
        if (move) {
            m_list.splice(m_list.end(), other.m_list);
        } else {
            m_list.assign(other.m_list.begin(), other.m_list.end());
        }
        if (release) {
            other.Clear();
        }
        m_dx = odx;
        m_dy = ody;
        return;
    }
    // Segments that share depth with this profile are inserted one by one; those starting
    // below its last band would only be appended, so they move over as one piece.
    const LUnit lastBottom = m_list.back().bottom + m_dy;
    Cursor cursor = SeekFrom(other.m_list.front().top + ody);
    auto it = other.m_list.begin();
    for (; it != other.m_list.end(); ++it) {
        const CBoundSegment s{it->x + odx, it->top + ody, it->bottom + ody};
        if (s.top > lastBottom) {
            break;
        }
        Insert(s, cursor);
    }
    if (it != other.m_list.end()) {
        List tail(m_list.get_allocator());
        if (move) {
            other.m_list.erase(other.m_list.begin(), it);
            tail.splice(tail.end(), other.m_list);
        } else {
            tail.assign(it, other.m_list.end());
        }
        // Bring the shorter of the two into the other's frame.
        if (m_list.size() < tail.size()) {
            Rebase(odx, ody);
        } else {
            const LUnit mx = odx - m_dx;
            const LUnit my = ody - m_dy;
            for (CBoundSegment& s : tail) {
                s.x += mx;
                s.top += my;
                s.bottom += my;
            }
        }
        m_list.splice(m_list.end(), tail);
    }
    if (release) {
        other.Clear();
    }
}

template <LUnit (*Compare)(LUnit, LUnit)>
LUnit CLayoutRects::CBound<Compare>::Extreme() const
{
    LUnit best = m_list.front().x;
    for (const CBoundSegment& s : m_list) {
        if (Compare(s.x, best) > 0) {
            best = s.x;
        }
    }
    return best + m_dx;
}

template <LUnit (*Compare)(LUnit, LUnit)>
void CLayoutRects::CBound<Compare>::CutAbove(LUnit y, CBound& target)
{
    Cursor cursor = target.m_list.begin();
    while (!m_list.empty()) {
        CBoundSegment& p = m_list.front();
        const CBoundSegment a = Actual(p);
        if (a.bottom <= y) {
            target.Insert(a, cursor);
            m_list.pop_front();
            continue;
        }
        if (a.top < y) {
            target.Insert(CBoundSegment{a.x, a.top, y}, cursor);
            p.top = y - m_dy;
        }
        break;
    }
}

template <LUnit (*Compare)(LUnit, LUnit)>
template <LUnit (*OtherCompare)(LUnit, LUnit)>
LUnit CLayoutRects::CBound<Compare>::MaxGap(const CBound<OtherCompare>& other, LUnit start,
                                            LUnit gap) const
{
    LUnit a = start;
    if (other.m_list.empty()) {
        return a;
    }
    auto p = Seek(m_list.begin(), m_list.end(), other.m_list.front().top + other.m_dy - m_dy);
    for (const CBoundSegment& stored : other.m_list) {
        if (p == m_list.end()) {
            break;  // nothing of this profile lies at or below the rest of other
        }
        const CBoundSegment n = other.Actual(stored);
        for (auto m = p; m != m_list.end(); ++m) {
            const CBoundSegment ms = Actual(*m);
            if (ms.bottom < n.top) {
                p = std::next(m);
                continue;
            }
            if (n.bottom < ms.top) {
                break;
            }
            a = std::max(a, gap + ms.x - n.x);
        }
    }
    return a;
}

template class CLayoutRects::CBound<&Lefter>;
template class CLayoutRects::CBound<&Righter>;

void CLayoutRects::Reset()
{
    m_left.Clear();
    m_right.Clear();
    m_rect = CRect{};
    m_bEmpty = true;
}

void CLayoutRects::ResetTo(const CRect& r)
{
    Reset();
    AddRect(r);
}

void CLayoutRects::AddRect(const CRect& r)
{
    if (m_bEmpty) {
        // The first rectangle stands even when it has no height.
        m_left.Clear();
        m_right.Clear();
        m_left.m_list.push_back(CBoundSegment{r.left, r.top, r.bottom});
        m_right.m_list.push_back(CBoundSegment{r.right, r.top, r.bottom});
        m_rect = r;
        m_bEmpty = false;
        return;
    }
    m_rect.Union(r);
    CLeftBound::Cursor left = m_left.SeekFrom(r.top);
    m_left.Insert(CBoundSegment{r.left, r.top, r.bottom}, left);
    CRightBound::Cursor right = m_right.SeekFrom(r.top);
    m_right.Insert(CBoundSegment{r.right, r.top, r.bottom}, right);
}

void CLayoutRects::MergeShifted(CLayoutRects& other, LUnit dx, LUnit dy, bool release)
{
    if (other.m_bEmpty || &other == this) {
        return;
    }
    CRect shifted = other.m_rect;
    shifted.Offset(dx, dy);
    if (m_bEmpty) {
        m_left.Clear();
        m_right.Clear();
        m_rect = shifted;
        m_bEmpty = false;
    } else {
        m_rect.Union(shifted);
    }
    // A released contour gives up its segments but keeps its extent, which still tells where
    // the branch lies once it has been packed.
    m_left.Merge(other.m_left, dx, dy, release);
    m_right.Merge(other.m_right, dx, dy, release);
}

void CLayoutRects::Offset(LUnit dx, LUnit dy)
{
    if (m_bEmpty) {
        return;
    }
    m_left.Offset(dx, dy);
    m_right.Offset(dx, dy);
    m_rect.Offset(dx, dy);
}

bool CLayoutRects::Fit(const CLayoutRects& right, LUnit* x, LUnit gap) const
{
    if (m_bEmpty || right.m_bEmpty) {
        return false;
    }
    if (right.m_rect.bottom < m_rect.top || m_rect.bottom < right.m_rect.top) {
        return false;
    }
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
    if (m_bEmpty) {
        return;
    }
    CLayoutRects discard;
    CLayoutRects& target = taken != nullptr ? *taken : discard;
    m_left.CutAbove(y, target.m_left);
    m_right.CutAbove(y, target.m_right);
    auto recompute = [](CLayoutRects& r) {
        if (r.m_left.IsEmpty() || r.m_right.IsEmpty()) {
            r.Reset();
            return;
        }
        r.m_bEmpty = false;
        r.m_rect = CRect{r.m_left.Extreme(), r.m_left.Front().top, r.m_right.Extreme(),
                         r.m_left.Back().bottom};
    };
    recompute(*this);
    recompute(target);
}

}  // namespace nsLayout
