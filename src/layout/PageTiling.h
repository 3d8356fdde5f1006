#pragma once

#include "util/CDRect.h"
#include "util/CDSize.h"

namespace ywx {

struct PageSettings;

// Grows the content size so that the page extent covers whole sheets: without fitting, a whole
// number of sheets less the overlaps; with fitting, the block of sheets across and down at the
// fitted scale. pageMargins are the chart's page margins as they stand (frame and shadow
// additions included); the paper's margins come from settings. Answers whether the content
// size was replaced. Paper too small to hold more than the overlap, or an empty page, is left
// alone (false).
bool TilePages(const PageSettings& settings, const CDRect& pageMargins, CDSize& contentSize);

}  // namespace ywx
