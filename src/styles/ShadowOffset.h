#pragma once

#include "styles/CShadowStyle.h"
#include "util/CDPoint.h"

namespace ywx {

// The offset of a shadow layer in inches, signed by the shadow's direction. A non-zero offset
// shorter than one point is drawn one point long; a zero offset stays zero.
CDPoint ShadowOffset(const CShadowStyle& shadow);

}  // namespace ywx
