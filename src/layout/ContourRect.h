#pragma once

#include "layout/IContour.h"
#include "util/CDRect.h"

namespace ywx {

// The contour's rectangle, or with alternate the rectangle the makers set to the bounds of its
// whole branch.
CDRect GetContourRect(const nsLayout::IContour& contour, bool alternate);

}  // namespace ywx
