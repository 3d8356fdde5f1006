#pragma once

#include <cmath>
#include <cstdint>

namespace qvplatform {

// Layout lengths of formatted text: twips (1440 per inch), points (72 per inch, 20 twips each).
inline constexpr int32_t kTwipsPerInch = 1440;
inline constexpr int32_t kTwipsPerPoint = 20;
inline constexpr int32_t kPointsPerInch = 72;
inline constexpr int32_t kHalfPointsPerPoint = 2;
inline constexpr int32_t kTwipsPerHalfPoint = kTwipsPerPoint / kHalfPointsPerPoint;

inline constexpr double TwipsToPoints(int32_t twips)
{
    return static_cast<double>(twips) / kTwipsPerPoint;
}
inline constexpr double TwipsToInches(int32_t twips)
{
    return static_cast<double>(twips) / kTwipsPerInch;
}
// Rounded to the nearest twip; whole and half points convert exactly.
inline int32_t PointsToTwips(double points)
{
    return static_cast<int32_t>(std::lround(points * kTwipsPerPoint));
}
inline int32_t InchesToTwips(double inches)
{
    return static_cast<int32_t>(std::lround(inches * kTwipsPerInch));
}
inline double TwipsToPixels(int32_t twips, double dotsPerInch)
{
    return static_cast<double>(twips) * dotsPerInch / kTwipsPerInch;
}
inline double PixelsToTwips(double pixels, double dotsPerInch)
{
    return dotsPerInch > 0 ? pixels * kTwipsPerInch / dotsPerInch : 0.0;
}

}  // namespace qvplatform
