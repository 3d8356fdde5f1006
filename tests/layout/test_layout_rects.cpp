// Branch contours: profile steps, merging, fitting and cutting.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "layout/makers/CLayoutRects.h"

using nsLayout::CLayoutRects;
using nsLayout::CRect;
using nsLayout::LUnit;

namespace {

using Seg = CLayoutRects::CBoundSegment;

// Collects the segments in the order ForEach hands them out, which the tests below compare index
// by index; a template so the results of both Left() and Right() can go through it.
template <typename Bound>
std::vector<Seg> Segments(const Bound& b)
{
    std::vector<Seg> out;
    b.ForEach([&out](const Seg& s) { out.push_back(s); });
    return out;
}

// A plain profile: every segment in one vector, each insert walking from the front, every move
// touching every segment. The contours under test must agree with it.
struct CPlainBound {
    // Picks which direction counts as outward: smaller x for a left profile, larger x for a right
    // one.
    bool left = true;
    // Ordered from top to bottom without overlaps; neighbours may touch, and bands without a
    // segment are gaps. Insert relies on this order to stop at the first segment that matters.
    std::vector<Seg> v;

    // Positive when a lies further out than b, negative when further in. With a = -5 and b = 0 the
    // left side gives 5 and the right side gives -5, so Insert needs no separate code for the two
    // sides.
    LUnit Compare(LUnit a, LUnit b) const { return left ? b - a : a - b; }

    // Walks down from cur, settling s against one segment at a time: the outer x wins wherever two
    // overlap, and the part of s not yet settled carries on to the next segment. cur is left where
    // a following insert may resume, provided that its top is no higher than this one's; a caller
    // with unordered segments must start from 0 again.
    void Insert(Seg s, size_t& cur)
    {
        // A segment without height covers no band, so it leaves the profile as it was.
        if (s.top >= s.bottom) {
            return;
        }
        while (true) {
            if (cur >= v.size()) {
                v.push_back(s);
                cur = v.size() - 1;
                return;
            }
            // Strictly above only: a segment that just touches s goes on to the comparison, so
            // that equal x can join. For example, {0, 0, 10} followed by {0, 10, 20} becomes {0,
            // 0, 20}.
            Seg& q = v[cur];
            if (q.bottom < s.top) {
                ++cur;
                continue;
            }
            if (s.bottom <= q.top) {
                // The same x grows q upwards over any gap between them: {0, 0, 5} put above {0,
                // 20, 30} gives {0, 0, 30}. The opposite order leaves two segments, so the result
                // depends on the order of inserts.
                if (q.x == s.x) {
                    q.top = s.top;
                } else {
                    v.insert(v.begin() + long(cur), s);
                }
                return;
            }
            const LUnit c = Compare(s.x, q.x);
            // s lies further in, so it shows just above and below q, and q itself stays whole.
            if (c < 0) {
                if (s.top < q.top) {
                    v.insert(v.begin() + long(cur), Seg{s.x, s.top, q.top});
                    ++cur;
                }
                // Looked up again because the insert above may have moved the vector's storage and
                // shifted q by one place.
                Seg& q2 = v[cur];
                if (s.bottom <= q2.bottom) {
                    return;
                }
                s.top = q2.bottom;
                ++cur;
                continue;
            }
            // Equal x: both take the higher of the two tops. If s also reaches lower, q is dropped
            // and the joined s goes on, since it may still meet the segments below.
            if (c == 0) {
                if (s.top < q.top) {
                    q.top = s.top;
                } else {
                    s.top = q.top;
                }
                if (s.bottom <= q.bottom) {
                    return;
                }
                v.erase(v.begin() + long(cur));
                continue;
            }
            if (q.top < s.top) {
                // s falls inside a q that lies further in, which splits q in three: with {0, 0,
                // 10} on the left side, {-5, 3, 6} gives {0, 0, 3}, {-5, 3, 6}, {0, 6, 10}. The
                // upper piece is copied before q.top changes, and cur ends on s.
                if (s.bottom < q.bottom) {
                    const Seg upper{q.x, q.top, s.top};
                    q.top = s.bottom;
                    v.insert(v.begin() + long(cur), s);
                    v.insert(v.begin() + long(cur), upper);
                    ++cur;
                    return;
                }
                // q keeps what is above s; the rest of it is covered, and s goes on to the next
                // segment.
                q.bottom = s.top;
                ++cur;
                continue;
            }
            // s starts at or above q and ends within it, so q keeps its lower end.
            if (s.bottom < q.bottom) {
                q.top = s.bottom;
                v.insert(v.begin() + long(cur), s);
                return;
            }
            // s covers q entirely. cur stays, as it now names the segment that followed q.
            v.erase(v.begin() + long(cur));
        }
    }

    // The profile's x over the band [y, y + 1), if any segment covers it.
    std::optional<LUnit> At(LUnit y) const
    {
        std::optional<LUnit> best;
        for (const Seg& s : v) {
            // Half-open, so where two segments touch at y the lower one answers, and a segment
            // without height answers for no band.
            if (s.top <= y && y < s.bottom) {
                if (!best || Compare(s.x, *best) > 0) {
                    best = s.x;
                }
            }
        }
        return best;
    }
};

// Two plain profiles with their extent, offering the operations that are compared with
// CLayoutRects. The extent is kept apart from the profiles because a rectangle without height can
// widen it and leave no segment.
struct CPlainContour {
    CPlainBound left{true, {}};
    CPlainBound right{false, {}};
    bool empty = true;
    CRect rect;

    void AddRect(const CRect& r)
    {
        if (empty) {
            // The first rectangle bypasses Insert, so it leaves a segment on each side even when
            // it has no height.
            left.v = {Seg{r.left, r.top, r.bottom}};
            right.v = {Seg{r.right, r.top, r.bottom}};
            rect = r;
            empty = false;
            return;
        }
        rect.Union(r);
        // Rectangles come in any order, so each side is walked from its front.
        size_t a = 0;
        left.Insert(Seg{r.left, r.top, r.bottom}, a);
        size_t b = 0;
        right.Insert(Seg{r.right, r.top, r.bottom}, b);
    }
    // Adds o moved by (dx, dy), leaving o as it is. o must be another contour: the loops walk its
    // segments while inserting into this one's.
    void Merge(const CPlainContour& o, LUnit dx, LUnit dy)
    {
        if (o.empty) {
            return;
        }
        CRect shifted = o.rect;
        shifted.Offset(dx, dy);
        // An empty contour takes the moved extent outright, so its own unset rect does not enter
        // the union.
        if (empty) {
            rect = shifted;
            empty = false;
        } else {
            rect.Union(shifted);
        }
        // One cursor serves the whole loop, since o's segments already run from top to bottom.
        size_t a = 0;
        for (Seg s : o.left.v) {
            left.Insert(Seg{s.x + dx, s.top + dy, s.bottom + dy}, a);
        }
        size_t b = 0;
        for (Seg s : o.right.v) {
            right.Insert(Seg{s.x + dx, s.top + dy, s.bottom + dy}, b);
        }
    }
    void Offset(LUnit dx, LUnit dy)
    {
        if (empty) {
            return;
        }
        for (auto* bound : {&left, &right}) {
            for (Seg& s : bound->v) {
                s.x += dx;
                s.top += dy;
                s.bottom += dy;
            }
        }
        rect.Offset(dx, dy);
    }
    // Raises *x to the smallest shift that keeps r at least gap to the right of this contour
    // wherever their bands meet, and tells whether it had to. *x is a lower bound on entry and is
    // not reduced.
    bool Fit(const CPlainContour& r, LUnit* x, LUnit gap) const
    {
        // Extents that merely touch vertically still count as meeting. The last condition is a
        // shortcut: once r's left edge is gap beyond this right edge, no pair of segments asks for
        // a shift above 0.
        if (empty || r.empty || r.rect.bottom < rect.top || rect.bottom < r.rect.top ||
            r.rect.left >= gap + rect.right) {
            return false;
        }
        LUnit a = *x;
        for (const Seg& n : r.left.v) {
            for (const Seg& m : right.v) {
                // Both comparisons include equality, so bands that share just an edge keep the gap
                // as well.
                if (m.bottom >= n.top && n.bottom >= m.top) {
                    a = std::max(a, gap + m.x - n.x);
                }
            }
        }
        if (a > *x) {
            *x = a;
            return true;
        }
        return false;
    }
};

// Reads a contour's x in the band [y, y + 1) by the same rule as CPlainBound::At, so the two
// results compare directly; without a segment there both are empty.
template <typename Bound>
std::optional<LUnit> ProfileAt(const Bound& b, LUnit y, bool left)
{
    std::optional<LUnit> best;
    b.ForEach([&](const Seg& s) {
        if (s.top <= y && y < s.bottom) {
            if (!best || (left ? s.x < *best : s.x > *best)) {
                best = s.x;
            }
        }
    });
    return best;
}

// Compares the drawn profile rather than the segments, since two contours may cut the same profile
// into different pieces. from and to bound the bands looked at. A failed ASSERT leaves this helper
// but not the calling test.
void ExpectSame(const CLayoutRects& c, const CPlainContour& p, LUnit from, LUnit to)
{
    ASSERT_EQ(c.IsEmpty(), p.empty);
    if (p.empty) {
        return;
    }
    EXPECT_EQ(c.GetRect(), p.rect);
    for (LUnit y = from; y < to; ++y) {
        ASSERT_EQ(ProfileAt(c.Left(), y, true), p.left.At(y)) << "left at " << y;
        ASSERT_EQ(ProfileAt(c.Right(), y, false), p.right.At(y)) << "right at " << y;
    }
}

TEST(LayoutRectsTest, ProfilesKeepTheOuterEdgesOfEachBand)
{
    struct Case {
        const char* name;
        std::vector<CRect> rects;
        std::vector<Seg> left;
        std::vector<Seg> right;
        CRect extent;
    };
    // The order of the rectangles is part of a case: the two gap cases add the same kind of pair,
    // lower first and then upper first, and expect one bridging segment or two separate ones.
    const Case cases[] = {
        {"side by side",
         {{0, 0, 10, 10}, {20, 0, 30, 10}},
         {{0, 0, 10}},
         {{30, 0, 10}},
         {0, 0, 30, 10}},
        {"narrow under wide",
         {{0, 0, 30, 10}, {10, 10, 20, 20}},
         {{0, 0, 10}, {10, 10, 20}},
         {{30, 0, 10}, {20, 10, 20}},
         {0, 0, 30, 20}},
        {"same x touching merges",
         {{0, 0, 10, 10}, {0, 10, 20, 20}},
         {{0, 0, 20}},
         {{10, 0, 10}, {20, 10, 20}},
         {0, 0, 20, 20}},
        {"same x above a gap bridges it",
         {{0, 20, 10, 30}, {0, 0, 10, 5}},
         {{0, 0, 30}},
         {{10, 0, 30}},
         {0, 0, 10, 30}},
        {"same x below a gap keeps it",
         {{0, 0, 10, 5}, {0, 20, 10, 30}},
         {{0, 0, 5}, {0, 20, 30}},
         {{10, 0, 5}, {10, 20, 30}},
         {0, 0, 10, 30}},
        {"zero height on a contour widens only the extent",
         {{0, 0, 10, 10}, {-50, 5, 60, 5}},
         {{0, 0, 10}},
         {{10, 0, 10}},
         {-50, 0, 60, 10}},
        {"zero height first stands", {{5, 3, 7, 3}}, {{5, 3, 3}}, {{7, 3, 3}}, {5, 3, 7, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayoutRects rects;
        for (const CRect& r : c.rects) {
            rects.AddRect(r);
        }
        const auto left = Segments(rects.Left());
        const auto right = Segments(rects.Right());
        // Checked before the loops, which index both lists by the contour's own count.
        ASSERT_EQ(left.size(), c.left.size());
        ASSERT_EQ(right.size(), c.right.size());
        for (size_t i = 0; i < left.size(); ++i) {
            EXPECT_EQ(left[i].x, c.left[i].x);
            EXPECT_EQ(left[i].top, c.left[i].top);
            EXPECT_EQ(left[i].bottom, c.left[i].bottom);
        }
        for (size_t i = 0; i < right.size(); ++i) {
            EXPECT_EQ(right[i].x, c.right[i].x);
            EXPECT_EQ(right[i].top, c.right[i].top);
            EXPECT_EQ(right[i].bottom, c.right[i].bottom);
        }
        EXPECT_EQ(rects.GetRect(), c.extent);
    }
}

TEST(LayoutRectsTest, FitKeepsTheGapOnlyWhereBandsMeet)
{
    CLayoutRects wideBottom;  // narrow on top, wide below
    wideBottom.AddRect({0, 0, 10, 10});
    wideBottom.AddRect({0, 10, 100, 20});

    struct Case {
        const char* name;
        std::vector<CRect> right;
        LUnit start;
        LUnit gap;
        bool moved;
        LUnit x;
    };
    // The right edge is 10 down to y = 10 and 100 below. A box ending at 9 meets the top band
    // alone and needs 5 + 10 - 0 = 15; ending at 10 it touches the wide band too and needs 5 + 100
    // - 0 = 105. A start of 40 already exceeds 15, so it stays.
    const Case cases[] = {
        {"separated vertically", {{0, 30, 10, 40}}, 7, 5, false, 7},
        {"already the gap away", {{105, 0, 110, 20}}, 0, 5, false, 0},
        {"only the top band shared: slides under", {{0, 0, 5, 9}}, 0, 5, true, 15},
        {"touching band counts", {{0, 0, 5, 10}}, 0, 5, true, 105},
        {"start above the need stays", {{0, 0, 5, 9}}, 40, 5, false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayoutRects right;
        for (const CRect& r : c.right) {
            right.AddRect(r);
        }
        LUnit x = c.start;
        EXPECT_EQ(wideBottom.Fit(right, &x, c.gap), c.moved);
        EXPECT_EQ(x, c.x);
    }
    CLayoutRects empty;
    LUnit x = 3;
    // An empty contour on either side asks for nothing, and x keeps its value.
    EXPECT_FALSE(empty.Fit(wideBottom, &x, 5));
    EXPECT_FALSE(wideBottom.Fit(empty, &x, 5));
    EXPECT_EQ(x, 3);
}

TEST(LayoutRectsTest, ReleasingMergeEmptiesTheSourceAndOffsetsMoveEverything)
{
    CLayoutRects acc;
    acc.AddRect({0, 0, 10, 10});
    CLayoutRects deep;
    // Five boxes alternating between x = 0 and x = 10: touching neighbours differ in x, so they
    // stay separate segments and the merge has several to move.
    for (LUnit y = 0; y < 50; y += 10) {
        deep.AddRect({y % 20, y, y % 20 + 5, y + 10});
    }
    deep.Offset(100, 3);
    acc.MergeShifted(deep, -50, 2, true);
    EXPECT_TRUE(deep.Left().IsEmpty());
    EXPECT_TRUE(deep.Right().IsEmpty());
    EXPECT_EQ(deep.GetRect(), (CRect{100, 3, 115, 53}));  // the extent stays
    // deep's extent {100, 3, 115, 53} moved by (-50, 2) is {50, 5, 65, 55}; joined with {0, 0, 10,
    // 10} it gives this.
    EXPECT_EQ(acc.GetRect(), (CRect{0, 0, 65, 55}));
    acc.Offset(1, 1);
    EXPECT_EQ(acc.GetRect(), (CRect{1, 1, 66, 56}));
    EXPECT_EQ(ProfileAt(acc.Left(), 1, true), std::optional<LUnit>(1));
    // The lowest box spans 40 to 50 at first, then 46 to 56 after the shifts of 3, 2 and 1. Its
    // left edge is 0 + 100 - 50 + 1 = 51 and its right edge 56.
    EXPECT_EQ(ProfileAt(acc.Left(), 50, true), std::optional<LUnit>(51));
    EXPECT_EQ(ProfileAt(acc.Right(), 50, false), std::optional<LUnit>(56));
}

TEST(LayoutRectsTest, CutAboveMovesTheUpperPartAndRecomputesTheExtent)
{
    CLayoutRects rects;
    rects.AddRect({0, 0, 10, 10});
    rects.AddRect({-5, 10, 20, 30});
    CLayoutRects taken;
    // The cut runs through the second rectangle: its part from 10 to 15 goes to taken, so both
    // halves reach from -5 to 20.
    rects.CutAbove(15, &taken);
    EXPECT_EQ(rects.GetRect(), (CRect{-5, 15, 20, 30}));
    EXPECT_EQ(taken.GetRect(), (CRect{-5, 0, 20, 15}));
    // A cut below the bottom at 30 leaves nothing, and the part cut off may be discarded by
    // passing null.
    rects.CutAbove(40, nullptr);
    EXPECT_TRUE(rects.IsEmpty());
}

// Resetting and placing leave one rectangle in the frame given, whatever offset and segments the
// contour had; placing keeps a released contour (its extent alone) released.
TEST(LayoutRectsTest, ResetAndPlaceLeaveOneRectangle)
{
    const CRect target{7, 8, 9, 20};
    auto deep = []() {
        CLayoutRects r;
        for (LUnit y = 0; y < 50; y += 10) {
            r.AddRect({y % 20, y, y % 20 + 5, y + 10});
        }
        r.Offset(100, 3);
        return r;
    };
    // One segment (x, top, bottom) on each side.
    auto expectOne = [](const CLayoutRects& r, LUnit left, LUnit right, LUnit top, LUnit bottom) {
        // The sizes are asserted first because the comparison reads element 0 of both lists.
        const auto l = Segments(r.Left());
        const auto rr = Segments(r.Right());
        ASSERT_EQ(l.size(), 1u);
        ASSERT_EQ(rr.size(), 1u);
        EXPECT_EQ(
            (std::vector<LUnit>{l[0].x, l[0].top, l[0].bottom, rr[0].x, rr[0].top, rr[0].bottom}),
            (std::vector<LUnit>{left, top, bottom, right, top, bottom}));
    };
    CLayoutRects reset = deep();
    reset.ResetTo(target);
    CLayoutRects placed = deep();
    placed.PlaceAs(target);
    for (const CLayoutRects* r : {&reset, &placed}) {
        EXPECT_EQ(r->GetRect(), target);
        expectOne(*r, 7, 9, 8, 20);
        // Moving a copy by (1, 1) shows that nothing of the earlier offset (100, 3) is left to
        // come back with the next move.
        CLayoutRects moved(*r);
        moved.Offset(1, 1);
        expectOne(moved, 8, 10, 9, 21);
    }

    CLayoutRects acc;
    CLayoutRects released = deep();
    // Releasing leaves this contour with its extent but no segments. PlaceAs then changes that
    // extent, and IsEmpty stays false although both sides have nothing in them.
    acc.MergeShifted(released, 0, 0, true);
    released.PlaceAs(target);
    EXPECT_EQ(released.GetRect(), target);
    EXPECT_FALSE(released.IsEmpty());
    EXPECT_TRUE(released.Left().IsEmpty());
    EXPECT_TRUE(released.Right().IsEmpty());

    CLayoutRects empty;
    // Unlike the released contour, one that had no rectangle does not gain one by being placed.
    empty.PlaceAs(target);
    EXPECT_TRUE(empty.IsEmpty());
}

// Random contours built, moved and merged both ways agree band by band and in every fit.
TEST(LayoutRectsTest, AgreesWithThePlainProfiles)
{
    // The fixed seed makes a failing round repeat with the same standard library.
    std::mt19937 rng(52);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        CLayoutRects a;
        CLayoutRects b;
        CPlainContour pa;
        CPlainContour pb;
        auto randomRect = [&]() {
            const LUnit l = pick(-30, 30);
            const LUnit t = pick(0, 40);
            // Zero widths and heights are drawn too, so segments that Insert ignores take part.
            // The braces evaluate from left to right, which fixes the order of the draws.
            return CRect{l, t, l + pick(0, 20), t + pick(0, 12)};
        };
        for (int i = pick(1, 8); i > 0; --i) {
            const CRect r = randomRect();
            a.AddRect(r);
            pa.AddRect(r);
        }
        for (int i = pick(1, 12); i > 0; --i) {
            const CRect r = randomRect();
            b.AddRect(r);
            pb.AddRect(r);
        }
        const LUnit ox = pick(-10, 10);
        const LUnit oy = pick(-5, 30);
        b.Offset(ox, oy);
        pb.Offset(ox, oy);
        // b's bands lie between -5 and 40 + 12 + 30 = 82, well inside the range compared.
        ExpectSame(b, pb, -20, 100);
        for (LUnit gap : {0, 3, 9}) {
            LUnit x1 = 0;
            LUnit x2 = 0;
            EXPECT_EQ(a.Fit(b, &x1, gap), pa.Fit(pb, &x2, gap));
            // Compared whatever Fit returned: a fit that moves nothing must leave x at 0 on both
            // sides.
            EXPECT_EQ(x1, x2);
        }
        const LUnit dx = pick(-10, 10);
        const LUnit dy = pick(-10, 40);
        CLayoutRects copy = b;
        // Even rounds release the source and odd ones keep it; the plain merge knows no such
        // difference, so both must give the same contour.
        a.MergeShifted(copy, dx, dy, round % 2 == 0);
        pa.Merge(pb, dx, dy);
        ExpectSame(a, pa, -20, 120);
        if (round % 2 == 0) {
            EXPECT_TRUE(copy.Left().IsEmpty());
        }
    }
}

}  // namespace

// Sibling branches of one shape meet band for band. The merged segments are pinned, not only
// the profile they draw: a later merge grows a segment over a gap when its neighbour has the
// same x, so the segments are what the next steps see.
TEST(LayoutRectsTest, MergingBandForBandKeepsTheSegments)
{
    struct Case {
        const char* name;
        std::vector<CRect> a;
        std::vector<CRect> b;
        LUnit dx;
        std::vector<Seg> left;
        std::vector<Seg> right;
    };
    // In the second case b's upper band replaces 10 with 14 on the right. The band below already
    // has 14, so it grows up to {14, 0, 8}, and b's lower band at 9 lies further in and adds
    // nothing. In the third, a's band from 8 to 12 has no counterpart in b and stays.
    const Case cases[] = {
        {"right sibling takes over the right edge",
         {{0, 0, 10, 4}, {2, 4, 8, 8}},
         {{0, 0, 10, 4}, {2, 4, 8, 8}},
         12,
         {{0, 0, 4}, {2, 4, 8}},
         {{22, 0, 4}, {20, 4, 8}}},
        {"the band below grows up when it has the same x",
         {{0, 0, 10, 4}, {0, 4, 14, 8}},
         {{0, 0, 14, 4}, {0, 4, 9, 8}},
         0,
         {{0, 0, 8}},
         {{14, 0, 8}}},
        {"left sibling over a deeper branch",
         {{0, 0, 10, 4}, {2, 4, 8, 8}, {4, 8, 6, 12}},
         {{0, 0, 10, 4}, {2, 4, 8, 8}},
         -12,
         {{-12, 0, 4}, {-10, 4, 8}, {4, 8, 12}},
         {{10, 0, 4}, {8, 4, 8}, {6, 8, 12}}},
    };
    auto same = [](const std::vector<Seg>& x, const std::vector<Seg>& y) {
        if (x.size() != y.size()) {
            return false;
        }
        for (size_t i = 0; i < x.size(); ++i) {
            if (x[i].x != y[i].x || x[i].top != y[i].top || x[i].bottom != y[i].bottom) {
                return false;
            }
        }
        return true;
    };
    for (const Case& c : cases) {
        for (bool release : {false, true}) {
            // Built anew for both values of release, since the merge changes a and may empty b.
            CLayoutRects a;
            CLayoutRects b;
            for (const CRect& r : c.a) {
                a.AddRect(r);
            }
            for (const CRect& r : c.b) {
                b.AddRect(r);
            }
            a.MergeShifted(b, c.dx, 0, release);
            EXPECT_TRUE(same(Segments(a.Left()), c.left)) << c.name;
            EXPECT_TRUE(same(Segments(a.Right()), c.right)) << c.name;
        }
    }
}
