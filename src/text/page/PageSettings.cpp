#include "text/page/PageSettings.h"

#include <algorithm>

namespace ywx {

void PageSettings::ClampMargins()
{
    constexpr double kLargestShare = 3.0;
    margins.left = std::max(margins.left, minimumMargins.left);
    margins.top = std::max(margins.top, minimumMargins.top);
    margins.right = std::max(margins.right, minimumMargins.right);
    margins.bottom = std::max(margins.bottom, minimumMargins.bottom);
    const double widest = paperSize.cx / kLargestShare;
    const double tallest = paperSize.cy / kLargestShare;
    margins.left = std::min(margins.left, widest);
    margins.right = std::min(margins.right, widest);
    margins.top = std::min(margins.top, tallest);
    margins.bottom = std::min(margins.bottom, tallest);
}

}  // namespace ywx
