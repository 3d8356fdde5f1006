#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>

class QPicture;

namespace ywx {

class XObj;

// Kinds of preview picture.
enum EPreviewKind : int {
    kPreviewNone = 0,
    kPreviewBmp = 1,
};

// Bytes before the pixels of a preview BMP: file header, information header and a palette of 256
// entries.
constexpr int kPreviewPixelOffset = 14 + 40 + 256 * 4;

// The size of the reduced bitmap for a picture of w by h pixels asked at the requested size: a
// wider picture keeps its aspect within the requested area (at most 300 pixels wide); a narrower
// one fits the requested width or height. Empty when any size is not positive.
QSize PreviewBitmapSize(int w, int h, int requestedWidth, int requestedHeight);

// The 8-bit BMP file image of a picture: a palette of a 6 x 6 x 6 colour cube (entry
// 36 i + 6 j + k is red 51 i, blue 51 j, green 51 k) and the greys 216 to 255, each pixel the
// nearest entry, rows bottom-up.
QByteArray MakePreviewBmp(const QImage& image);

// A preview picture of a box design or a sub-chart for a project's file information, as an
// 8-bit BMP in the buffer. size is the buffer's room in bytes (0: the buffer is made exactly as
// large as the picture); width and height ask for a size and receive the picture's. Answers the
// kind made: none for another object, an empty picture, or a picture that does not fit.
int MakePreviewPicture(QByteArray& buffer, int32_t& size, int32_t& width, int32_t& height,
                       XObj* object);
// The same for a picture already recorded; its extent in pixels is the picture's size.
int MakePreviewFromPicture(const QPicture& picture, QByteArray& buffer, int32_t& size,
                           int32_t& width, int32_t& height);

}  // namespace ywx
