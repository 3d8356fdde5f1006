#pragma once

#include <QPoint>
#include <cmath>

namespace ywx {

// Rounds a chart coordinate to a whole unit: half up for non-negative values, toward zero below,
// as every conversion to device integers does.
inline int RoundCoordinate(double v)
{
    return static_cast<int>(std::trunc(v + 0.5));
}

// A point in chart coordinates (inches).
struct CDPoint {
    double x = 0.0;
    double y = 0.0;

    constexpr CDPoint() = default;
    constexpr CDPoint(double px, double py) : x(px), y(py) {}

    static CDPoint FromPoint(QPoint p) { return {double(p.x()), double(p.y())}; }
    QPoint ToPoint() const { return {RoundCoordinate(x), RoundCoordinate(y)}; }
    constexpr CDPoint Negated() const { return {-x, -y}; }
    constexpr CDPoint Subtract(double dx, double dy) const { return {x - dx, y - dy}; }
    constexpr CDPoint Add(double dx, double dy) const { return {x + dx, y + dy}; }

    friend constexpr bool operator==(const CDPoint&, const CDPoint&) = default;
};

// Whether two points differ by more than 1e-6 in x or y.
inline bool IsDifferentPoint(const CDPoint& a, const CDPoint& b)
{
    constexpr double kTolerance = 1e-6;
    return std::fabs(a.x - b.x) > kTolerance || std::fabs(a.y - b.y) > kTolerance;
}

}  // namespace ywx
