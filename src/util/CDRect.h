/*
 * Keeps a rectangle as four edges and offers moving, growing, joining, hit testing and conversion
 * to device and painter forms. Width, height and centre are computed from the edges on each call,
 * so an edge may be set directly. Edges are stored in whatever order they are given; call
 * Normalize first where left may exceed right or top may exceed bottom, because PtInRect, Meets
 * and UnionWith rely on that order.
 */
#pragma once

#include <QRectF>
#include <algorithm>
#include <cmath>

#include "styles/Win32Values.h"
#include "util/CDPoint.h"
#include "util/CDSize.h"

namespace ywx {

// A rectangle in chart coordinates (inches): left, top, right, bottom. All zero when made.
struct CDRect {
    // Null and equality tolerance.
    static constexpr double kTolerance = 1e-6;

    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    constexpr CDRect() = default;
    constexpr CDRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b)
    {
    }

    void SetRect(double l, double t, double r, double b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetOriginSize(double x, double y, double w, double h) { SetRect(x, y, x + w, y + h); }
    static CDRect FromRect(const RECT& r)
    {
        return {double(r.left), double(r.top), double(r.right), double(r.bottom)};
    }
    RECT ToRect() const
    {
        // Each edge is rounded by itself, so the device width can differ from the rounded width:
        // left 0.5 and right 2.4 become 1 and 2, a width of 1, although 1.9 alone would round to
        // 2.
        return {RoundCoordinate(left), RoundCoordinate(top), RoundCoordinate(right),
                RoundCoordinate(bottom)};
    }
    // x, y, width and height, as painters take rectangles.
    QRectF ToRectF() const { return {left, top, right - left, bottom - top}; }

    constexpr double Width() const { return right - left; }
    constexpr double Height() const { return bottom - top; }
    constexpr CDPoint Center() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr CDPoint TopLeft() const { return {left, top}; }
    constexpr CDPoint BottomRight() const { return {right, bottom}; }
    constexpr CDSize Size() const { return {Width(), Height()}; }

    // Moves both sides out, so the width grows by twice dx. Negative values shrink the rectangle
    // and can make its edges cross.
    void Inflate(double dx, double dy) { InflateRect(dx, dy, dx, dy); }
    CDRect& InflateRect(double l, double t, double r, double b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
        return *this;
    }
    void Offset(double dx, double dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Moves all four sides inward and leaves the centre in place: (0, 0, 10, 10) with 1 and 2
    // becomes (1, 2, 9, 8).
    void OffsetBack(double dx, double dy) { Inflate(-dx, -dy); }
    void Normalize()
    {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    void UnionWith(const CDRect& o)
    {
        // An all-zero rectangle is not skipped but pulls the result to the origin: joined with (2,
        // 2, 3, 3) it gives (0, 0, 3, 3). Start a union from a real rectangle.
        left = std::min(left, o.left);
        top = std::min(top, o.top);
        right = std::max(right, o.right);
        bottom = std::max(bottom, o.bottom);
    }
    bool IsNull() const
    {
        // Tests the edges, not the size: an empty rectangle at (5, 5, 5, 5) is not null.
        return std::fabs(left) + std::fabs(right) + std::fabs(top) + std::fabs(bottom) < kTolerance;
    }
    // Half-open: the right and bottom edges lie outside.
    constexpr bool PtInRect(double x, double y) const
    {
        // A rectangle of zero width or height contains no point, though Meets can still report it.
        return left <= x && x < right && top <= y && y < bottom;
    }
    bool PtInRect(const CDPoint& p) const { return PtInRect(p.x, p.y); }
    // Whether the two rectangles meet, touching edges included.
    constexpr bool Meets(const CDRect& o) const
    {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }

    bool operator!=(const CDRect& o) const
    {
        // Equality within a tolerance does not carry over: lefts of 0 and 0.8e-6 are equal, as are
        // 0.8e-6 and 1.6e-6, but 0 and 1.6e-6 differ.
        return std::fabs(left - o.left) > kTolerance || std::fabs(top - o.top) > kTolerance ||
               std::fabs(right - o.right) > kTolerance || std::fabs(bottom - o.bottom) > kTolerance;
    }
    bool operator==(const CDRect& o) const { return !(*this != o); }
};

}  // namespace ywx
