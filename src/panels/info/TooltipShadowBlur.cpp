/*
 * Blurs an image in place with a square average, in two passes. The first pass adds the colours up
 * in a table, and the second computes each new pixel from that table alone, so overwriting pixels
 * does not disturb the averages of their neighbours.
 */
#include "panels/info/TooltipShadowBlur.h"

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace ywx {

namespace {

// 64 bits wide because a 32-bit sum would overflow once more than 16,843,009 pixels of value 255
// are added.
struct SChannelSums {
    uint64_t red = 0;
    uint64_t green = 0;
    uint64_t blue = 0;
};

}  // namespace

bool BlurTooltipShadow(QImage& image)
{
    const QImage::Format format = image.format();
    if (image.isNull() || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
                           format != QImage::Format_ARGB32_Premultiplied)) {
        return false;
    }
    const int width = image.width();
    const int height = image.height();
    // A summed-area table, one row and one column of zeros in front: every average then costs
    // four lookups, whatever the radius.
    const size_t stride = static_cast<size_t>(width) + 1;
    std::vector<SChannelSums> table;
    // The table is allocated before any pixel is written, so running out of memory leaves the
    // image as it was.
    try {
        table.resize(stride * (static_cast<size_t>(height) + 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Holds the sums of this row up to x. Adding the entry above makes here[x + 1] the sum
        // over rows 0 to y and columns 0 to x.
        SChannelSums row;
        SChannelSums* above = &table[static_cast<size_t>(y) * stride];
        SChannelSums* here = &table[static_cast<size_t>(y + 1) * stride];
        for (int x = 0; x < width; ++x) {
            row.red += static_cast<uint64_t>(qRed(line[x]));
            row.green += static_cast<uint64_t>(qGreen(line[x]));
            row.blue += static_cast<uint64_t>(qBlue(line[x]));
            here[x + 1].red = above[x + 1].red + row.red;
            here[x + 1].green = above[x + 1].green + row.green;
            here[x + 1].blue = above[x + 1].blue + row.blue;
        }
    }
    for (int y = 0; y < height; ++y) {
        // Top is included and bottom is not. With radius 3 and height 10, y = 5 covers rows 2 to 8
        // (seven rows), while y = 0 covers rows 0 to 3 (four rows).
        const int top = std::max(0, y - kTooltipBlurRadius);
        const int bottom = std::min(height, y + kTooltipBlurRadius + 1);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const SChannelSums* upper = &table[static_cast<size_t>(top) * stride];
        const SChannelSums* lower = &table[static_cast<size_t>(bottom) * stride];
        for (int x = 0; x < width; ++x) {
            const int left = std::max(0, x - kTooltipBlurRadius);
            const int right = std::min(width, x + kTooltipBlurRadius + 1);
            const auto count =
                static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
            // Takes the strips left of and above the square off the big rectangle, then adds back
            // their overlap, which was taken off twice. An intermediate value may wrap below zero;
            // unsigned arithmetic still ends at the right sum.
            const auto sum = [&](uint64_t SChannelSums::*channel) {
                return lower[right].*channel - lower[left].*channel - upper[right].*channel +
                       upper[left].*channel;
            };
            line[x] = qRgb(static_cast<int>(sum(&SChannelSums::red) / count),
                           static_cast<int>(sum(&SChannelSums::green) / count),
                           static_cast<int>(sum(&SChannelSums::blue) / count));
        }
    }
    return true;
}

}  // namespace ywx
