// Small preview pictures of box designs and sub-charts, as the 8-bit BMP that a project's file
// information carries.

#include "scene/PreviewPicture.h"

#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "boxes/CQVBox.h"
#include "core/XPtr.h"
#include "definitions/XChBoxDesign.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "storage/qvx/Framing.h"
#include "util/CSysInfo.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

// Turns a box design or sub-chart into an in-memory BMP in three stages: the object's drawing is
// recorded into a QPicture, the picture is replayed scaled down onto a white RGB image, and each
// pixel is mapped to a fixed palette. A caller that already has a recording enters at the second
// stage, which is also where the first one leads. Failure at any stage ends in kPreviewNone, and
// the caller's buffer, size, width and height are written only once the BMP is complete. The
// palette layout is written in one function and inverted in another, so the two must change
// together.
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kPaletteEntries = 256;
constexpr int kCubeSteps = 6;
constexpr int kCubeStep = 51;
// Six levels 51 apart span 0 to 255 exactly. The cube fills entries 0 to 215, so the first grey is
// entry 216, and from there on an entry's number is also its grey level.
constexpr int kCubeEntries = kCubeSteps * kCubeSteps * kCubeSteps;
constexpr int kBitsPerPixel = 8;
// The widest preview made of a picture wider than asked.
constexpr int kMaxPreviewWidth = 300;
// No caller asks for previews larger than this; a larger request makes none.
constexpr int kMaxPreviewSide = 4096;
constexpr double kCornerMarkSide = 0.001;

// Bytes of one pixel row: one a pixel, padded to a multiple of four.
int PreviewRowBytes(int width)
{
    // A width of 5 gives 8 bytes and a width of 8 stays 8. Both the size check before rendering
    // and the BMP writer use this, so their totals agree.
    return (width + 3) / 4 * 4;
}

// The palette entry nearest to a colour: the nearest point of the colour cube (each channel on
// its own), or the nearest of the greys 216 to 255 when that is nearer.
uint8_t NearestEntry(int r, int g, int b)
{
    // Adding half a step rounds to the nearest level: 25 gives 0, 26 gives 1, and 255 gives 5, so
    // the result stays within the cube.
    const auto step = [](int v) { return (v + kCubeStep / 2) / kCubeStep; };
    const int i = step(r);
    const int j = step(b);
    const int k = step(g);
    const auto square = [](int v) { return v * v; };
    const int cube =
        square(r - kCubeStep * i) + square(g - kCubeStep * k) + square(b - kCubeStep * j);
    // The rounded mean of the channels, held to the grey entries. For (230, 230, 230) the cube
    // offers 255 at distance 1875 and the grey 230 matches exactly, so entry 230 wins.
    const int grey = std::clamp((r + g + b + 1) / 3, kCubeEntries, kPaletteEntries - 1);
    const int greyDistance = square(r - grey) + square(g - grey) + square(b - grey);
    // A tie goes to the grey, so pure white becomes entry 255 rather than the cube's 215.
    if (greyDistance <= cube) {
        return static_cast<uint8_t>(grey);
    }
    // Blue is the middle digit and green the last. For example (200, 30, 100) has levels red 4,
    // blue 2, green 1, which gives 144 + 12 + 1 = 157.
    return static_cast<uint8_t>(kCubeSteps * kCubeSteps * i + kCubeSteps * j + k);
}

// A picture of a box design's position: a stand-alone box drawn alone.
bool RecordBoxDesign(XChBoxDesign& design, QPicture& picture)
{
    XPtr<XChPosition> position;
    if (!design.GetAsPosition(position) || position.IsNull()) {
        return false;
    }
    CQVBox box(nullptr, nullptr, position.Get(), 1);
    box.SetStandalone(true);
    box.Measure(nullptr);
    CDRect rect;
    box.GetRect(rect);
    QPainter painter(&picture);
    const SScreenDpi dpi = GetScreenDpi();
    qvplatform::CGraphics g(painter, dpi.x, dpi.y);
    g.SetPageUnit(qvplatform::kUnitInch);
    const QRectF r = rect.ToRectF().normalized();
    // From here on the coordinates are inches, and the clip keeps the drawing inside the box's
    // measured rectangle.
    g.SetClip(r, qvplatform::kClipReplace);
    painter.fillRect(QRectF(r.left(), r.top(), kCornerMarkSide, kCornerMarkSide), Qt::white);
    painter.fillRect(QRectF(r.right() - kCornerMarkSide, r.bottom() - kCornerMarkSide,
                            kCornerMarkSide, kCornerMarkSide),
                     Qt::white);
    ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    context.designPreview = true;
    // The same context serves both passes. The shadow pass comes first because whatever is drawn
    // later covers it.
    context.pass = kPassShadows;
    box.Draw(g, &context);
    context.pass = kPassTreeBoxes;
    box.Draw(g, &context);
    // Maps the rectangle from inches to device pixels, rounded outward so that partly covered edge
    // pixels count. This extent later decides the preview's aspect and scale.
    const QRect extent = g.GetDeviceTransform().mapRect(r).toAlignedRect();
    if (!painter.end()) {
        return false;
    }
    picture.setBoundingRect(extent);
    return true;
}

// A picture of a sub-chart's chart at half scale.
bool RecordSubChart(XChSubChart& subChart, QPicture& picture)
{
    // Declared before the chart that is built on it, so it is destroyed after that chart.
    XPtr<XChart> model;
    if (!subChart.GetChart(&model) || model.IsNull()) {
        return false;
    }
    CQVChartAttr attr;
    attr.subChartPage = true;
    attr.option12 = true;
    attr.option13 = true;
    attr.drawPageAreaBackground = false;
    CQVChart chart(model.Get(), &attr);
    chart.Rebuild();
    std::unique_ptr<QPicture> recorded = chart.RenderEnhMetafile(true, true);
    if (!recorded) {
        return false;
    }
    picture = *recorded;
    return true;
}

}  // namespace

QSize PreviewBitmapSize(int w, int h, int requestedWidth, int requestedHeight)
{
    if (w <= 0 || h <= 0 || requestedWidth <= 0 || requestedHeight <= 0) {
        return {};
    }
    int width = 0;
    int height = 0;
    if (w > requestedWidth) {
        // Solves for the width whose aspect-true height covers the requested area. An 800 by 200
        // picture asked at 100 by 100 gives sqrt(40000) = 200 and a height of 50, so the result
        // may be wider than requested. Starting in double keeps the product from overflowing int.
        const double area = static_cast<double>(requestedWidth) * requestedHeight * w / h;
        width = static_cast<int>(std::min(std::sqrt(area), static_cast<double>(kMaxPreviewWidth)));
        height = MulDiv(width, h, w);
    } else {
        // Tries the full requested width first and falls back to the full height if that is too
        // tall. At 100 by 100, a 50 by 25 picture grows to 100 by 50, while a 50 by 100 one would
        // need height 200 and so becomes 50 by 100.
        const int aspectHeight = MulDiv(requestedWidth, h, w);
        if (aspectHeight > requestedHeight) {
            width = MulDiv(requestedHeight, w, h);
            height = requestedHeight;
        } else {
            width = requestedWidth;
            height = aspectHeight;
        }
    }
    // A very flat or very thin picture can round down to zero on one side, which counts as no
    // preview.
    if (width <= 0 || height <= 0 || width > kMaxPreviewSide || height > kMaxPreviewSide) {
        return {};
    }
    return {width, height};
}

QByteArray MakePreviewBmp(const QImage& image)
{
    if (image.isNull() || image.width() > kMaxPreviewSide || image.height() > kMaxPreviewSide) {
        return {};
    }
    // One 32-bit QRgb per pixel is what the row loop below reads, whatever format came in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    const int rowSize = PreviewRowBytes(width);
    // With both sides at most 4096, this is at most 16,777,216 bytes, so int is wide enough.
    const int imageSize = rowSize * height;
    const int total = kPreviewPixelOffset + imageSize;
    // Zero filling also supplies the reserved header bytes and the padding at the end of each row.
    QByteArray out(total, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    out[0] = 'B';
    out[1] = 'M';
    QVX::PutU32(bytes + 2, static_cast<uint32_t>(total));
    QVX::PutU32(bytes + 10, kPreviewPixelOffset);
    int at = kFileHeaderBytes;
    QVX::PutU32(bytes + at, kInfoHeaderBytes);
    QVX::PutU32(bytes + at + 4, static_cast<uint32_t>(width));
    // A positive height tells BMP readers that the bottom row comes first, matching the order of
    // the pixel loop.
    QVX::PutU32(bytes + at + 8, static_cast<uint32_t>(height));
    QVX::PutU16(bytes + at + 12, 1);
    QVX::PutU16(bytes + at + 14, kBitsPerPixel);
    QVX::PutU32(bytes + at + 16, 0);
    QVX::PutU32(bytes + at + 20, static_cast<uint32_t>(imageSize));
    QVX::PutU32(bytes + at + 24, 0);
    QVX::PutU32(bytes + at + 28, 0);
    QVX::PutU32(bytes + at + 32, kPaletteEntries);
    QVX::PutU32(bytes + at + 36, kPaletteEntries);
    at += kInfoHeaderBytes;
    for (int n = 0; n < kPaletteEntries; ++n) {
        int red = n;
        int green = n;
        int blue = n;
        // Undoes the numbering of NearestEntry: entry 157 gives red 204, blue 102 and green 51.
        if (n < kCubeEntries) {
            red = kCubeStep * (n / (kCubeSteps * kCubeSteps));
            blue = kCubeStep * (n / kCubeSteps % kCubeSteps);
            green = kCubeStep * (n % kCubeSteps);
        }
        // BMP palette entries are stored as blue, green, red and a zero byte.
        out[at++] = static_cast<char>(blue);
        out[at++] = static_cast<char>(green);
        out[at++] = static_cast<char>(red);
        out[at++] = 0;
    }
    for (int y = 0; y < height; ++y) {
        // Rows run bottom-up.
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(height - 1 - y));
        char* row = out.data() + kPreviewPixelOffset + static_cast<qsizetype>(y) * rowSize;
        for (int x = 0; x < width; ++x) {
            row[x] =
                static_cast<char>(NearestEntry(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
        }
    }
    return out;
}

int MakePreviewPicture(QByteArray& buffer, int32_t& size, int32_t& width, int32_t& height,
                       XObj* object)
{
    if (object == nullptr || size < 0) {
        return kPreviewNone;
    }
    QPicture picture;
    bool recorded = false;
    if (auto* design = dynamic_cast<XChBoxDesign*>(object)) {
        recorded = RecordBoxDesign(*design, picture);
    } else if (auto* subChart = dynamic_cast<XChSubChart*>(object)) {
        recorded = RecordSubChart(*subChart, picture);
    }
    if (!recorded) {
        return kPreviewNone;
    }
    return MakePreviewFromPicture(picture, buffer, size, width, height);
}

int MakePreviewFromPicture(const QPicture& picture, QByteArray& buffer, int32_t& size,
                           int32_t& width, int32_t& height)
{
    if (size < 0) {
        return kPreviewNone;
    }
    // The extent's origin need not be zero; the translation below moves it to the bitmap's corner.
    const QRect extent = picture.boundingRect();
    const QSize reduced = PreviewBitmapSize(extent.width(), extent.height(), width, height);
    if (reduced.isEmpty()) {
        return kPreviewNone;
    }
    if (size != 0) {
        // A picture that cannot fit the caller's buffer is not worth rendering.
        const int64_t needed =
            kPreviewPixelOffset + int64_t{PreviewRowBytes(reduced.width())} * reduced.height();
        // The stated room and the buffer's real length must both suffice, since the bytes are
        // copied in without resizing.
        if (needed > size || needed > buffer.size()) {
            return kPreviewNone;
        }
    }
    QImage image(reduced, QImage::Format_RGB32);
    if (image.isNull()) {
        return kPreviewNone;
    }
    // A new QImage has undefined pixels, and the picture need not paint all of them.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The translation, though called second, applies to the picture's coordinates first, so
        // its top left lands at the origin before scaling. The two factors can differ slightly
        // because the reduced sides are whole pixels.
        painter.scale(static_cast<double>(reduced.width()) / extent.width(),
                      static_cast<double>(reduced.height()) / extent.height());
        painter.translate(-extent.topLeft());
        painter.drawPicture(0, 0, picture);
    }
    const QByteArray bmp = MakePreviewBmp(image);
    if (bmp.isEmpty()) {
        return kPreviewNone;
    }
    if (size == 0) {
        buffer = bmp;
        size = static_cast<int32_t>(bmp.size());
    } else if (bmp.size() > size || bmp.size() > buffer.size()) {
        return kPreviewNone;
    } else {
        // A larger buffer keeps its length and its old bytes past the BMP; size tells the caller
        // how much is used.
        std::copy(bmp.constBegin(), bmp.constEnd(), buffer.begin());
    }
    width = reduced.width();
    height = reduced.height();
    size = static_cast<int32_t>(bmp.size());
    return kPreviewBmp;
}

}  // namespace ywx
