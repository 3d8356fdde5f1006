#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>

class QPainter;

namespace ywx {

class CQVChart;
class XChart;

// File types the document's save passes for pictures of a chart.
enum EPictureFileType : int {
    kPictureFileJpeg = 260,
    kPictureFileBmp = 261,
    kPictureFileGif = 262,
    kPictureFileTiff = 263,
    kPictureFilePng = 264,
    kPictureFileWmf = 265,
    kPictureFileEmf = 266,
};

// Raster pictures are painted at this resolution, and at most this many pixels on their longer
// side.
constexpr double kPictureDpi = 96.0;
constexpr int kMaxPictureSideForSave = 2048;

// Writes a vector picture of a frame (inches), SVG or PDF by the path's extension, painted by
// the callback; false for any other extension, an empty or non-finite frame, or when the file
// cannot be written (the file on disk is then left as it was).
bool WriteVectorPicture(const QString& path, const QRectF& frame,
                        const std::function<void(QPainter&)>& paint);

// The picture kind of a raster file type: 261 BMP, 262 GIF, 263 TIFF, 264 PNG, anything else
// JPEG.
uint32_t PictureKindOfFileType(int fileType);
// The page scale and pixel size of a raster picture of a page frame (inches): 96 dots per inch,
// reduced so that the longer side has at most maxSide pixels (2048 for saved pictures). An
// empty size for a frame that is empty or not finite.
struct SRasterSize {
    double scale = 1.0;
    QSize pixels;
};
SRasterSize RasterSizeOfFrame(const QSizeF& frameInches, int maxSide = kMaxPictureSideForSave);

// Paints a chart scene's whole page as a saved picture shows it, at most maxSide pixels on the
// longer side; a null image when the page is empty or not finite or the image cannot be made.
QImage RenderChartPicture(CQVChart& chart, bool showBackground,
                          int maxSide = kMaxPictureSideForSave);

// Writes a raster picture of the model chart's whole page to the path in the file type's
// format, through a chart scene built for it. False when the chart cannot be drawn, the
// format has no writer here, or the file cannot be written; the file is then left as it was.
bool SaveChartPicture(const QString& path, XChart* model, int fileType, bool showBackground);
// The same for a chart scene as it stands.
bool WriteChartPicture(CQVChart& chart, const QString& path, int fileType, bool showBackground);

}  // namespace ywx
