#pragma once

class QImage;

namespace ywx {

// The soft shadow of a tooltip balloon: every pixel's blue, green and red become the integer
// averages over the 7 x 7 pixels centred on it, the square cut at the image's edges. Alpha is
// made opaque so that the image can be ANDed onto an opaque backing. The image must be 32 bits
// per pixel; false (image untouched) for any other format or an empty image.
bool BlurTooltipShadow(QImage& image);

// The half width of the averaged square.
inline constexpr int kTooltipBlurRadius = 3;

}  // namespace ywx
