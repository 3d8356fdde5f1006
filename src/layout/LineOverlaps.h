#pragma once

#include <vector>

#include "util/CDPoint.h"
#include "util/CDRect.h"

namespace ywx {

// Drops the middle point of every straight run, so that the legs alternate between lying flat
// (y differing by less than 1e-6) and standing up.
std::vector<CDPoint> SimplifyPolyline(const std::vector<CDPoint>& points);

// Whether leg s0-s1 of a line of half width h1 and leg t0-t1 of a line of half width h2 lie on
// each other for a stretch that shows: legs of one orientation whose widened rectangles meet,
// or legs at right angles where one ends on the other (not a plain crossing); and the common
// area, longer than 1/24 inch and more than three times longer than wide. area receives it.
bool LineOverlapArea(const CDPoint& s0, const CDPoint& s1, double h1, const CDPoint& t0,
                     const CDPoint& t1, double h2, CDRect& area);

}  // namespace ywx
