// Pictures of a whole chart page: raster files, SVG and PDF files, and recorded pictures.

#include "scene/ChartPicture.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "util/ScreenDpi.h"
#include "util/pictures/CXImgConverter.h"
#include "util/pictures/PictureFormats.h"

namespace ywx {

using qvplatform::CGraphics;

namespace {

// The corner marks make every picture span its whole page, even an empty chart's.
constexpr double kCornerMarkSide = 0.001;
// A vector file's marks are this share of the page's width.
constexpr double kVectorCornerShare = 0.001;
// A PDF page is laid out at this resolution.
constexpr int kPdfResolution = 1200;

// For the time of an output the chart's shift is folded into its extent and the box markers are
// off; both come back whatever happens.
class COutputBracket {
public:
    // Only a chart whose shift was not yet folded is folded here, and m_folded remembers that.
    // With a bracket inside another, the inner one finds the shift already folded, leaves it
    // alone, and the outer one unfolds it at the end.
    explicit COutputBracket(CQVChart& chart)
        : m_chart(chart), m_markers(chart.ShowsBoxMarkers()), m_folded(!chart.IsShiftFolded())
    {
        if (m_folded) {
            chart.FoldShift();
        }
        chart.SetShowBoxMarkers(false);
    }
    ~COutputBracket()
    {
        m_chart.SetShowBoxMarkers(m_markers);
        if (m_folded) {
            m_chart.UnfoldShift();
        }
    }
    COutputBracket(const COutputBracket&) = delete;
    COutputBracket& operator=(const COutputBracket&) = delete;

private:
    CQVChart& m_chart;
    bool m_markers;
    bool m_folded;
};

// The wait cursor for the time of a save, where there is a screen to show it on.
class CWaitCursorScope {
public:
    // The cast gives null when there is no application object or only a console one, and then
    // neither cursor call is made. Override cursors are stacked by Qt, so the set here must be
    // matched by exactly one restore in the destructor; that is why the scope cannot be copied.
    CWaitCursorScope() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        if (m_shown) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    ~CWaitCursorScope()
    {
        if (m_shown) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    bool m_shown;
};

ChartDrawContext OutputContext(bool showBackground, bool hairlines)
{
    ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    context.offScreen = true;
    context.showBackground = showBackground;
    context.hairlines = hairlines;
    return context;
}

// The marks sit inside the frame, at its top left and bottom right corners, so they touch all four
// edges without going past them. The side is in the units of the frame, so the painter must
// already be mapped to chart coordinates.
void FillCornerMarks(QPainter& painter, const QRectF& frame, double side)
{
    painter.fillRect(QRectF(frame.left(), frame.top(), side, side), Qt::white);
    painter.fillRect(QRectF(frame.right() - side, frame.bottom() - side, side, side), Qt::white);
}

// The finite checks are needed besides the sign checks: an infinite width would pass a test for
// being above zero and then fail in the conversion to pixels.
bool IsUsableFrame(const QRectF& frame)
{
    return std::isfinite(frame.left()) && std::isfinite(frame.top()) &&
           std::isfinite(frame.width()) && std::isfinite(frame.height()) && frame.width() > 0 &&
           frame.height() > 0;
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a short write
// that is cancelled leaves an existing picture untouched.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

// The metafile types 265 and 266 have no case of their own and so give JPEG too.
uint32_t PictureKindOfFileType(int fileType)
{
    switch (fileType) {
        case kPictureFileBmp:
            return kPictureBmp;
        case kPictureFileGif:
            return kPictureGif;
        case kPictureFileTiff:
            return kPictureTiff;
        case kPictureFilePng:
            return kPicturePng;
        default:
            return kPictureJpeg;
    }
}

// A frame of 30 by 10 inches is 2880 by 960 pixels at 96 dpi; with maxSide 2048 the scale becomes
// 2048 / 2880, about 0.711, and the size 2048 by 683. A default QSize counts as empty, which is
// how callers recognise a refused frame.
SRasterSize RasterSizeOfFrame(const QSizeF& frameInches, int maxSide)
{
    SRasterSize size;
    const double w = frameInches.width() * kPictureDpi;
    const double h = frameInches.height() * kPictureDpi;
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) {
        return size;
    }
    // Raising the limit to 1 keeps the scale positive and the bounds of the clamp below in order.
    maxSide = std::max(maxSide, 1);
    const double longer = std::max(w, h);
    if (longer > maxSide) {
        size.scale = maxSide / longer;
    }
    // A very thin page may round to zero pixels on its short side; the lower bound of 1 keeps the
    // image from becoming empty.
    const auto side = [&](double v) {
        return std::clamp(static_cast<int>(std::lround(v * size.scale)), 1, maxSide);
    };
    size.pixels = QSize(side(w), side(h));
    return size;
}

// The output methods here create their COutputBracket before calling this, so that the extent
// already holds the folded shift.
QRectF CQVChart::GetOutputPageFrame() const
{
    const CDPoint origin = GetScrollOrigin();
    const CDSize extent = GetPageExtent();
    return {origin.x, origin.y, extent.cx, extent.cy};
}

std::unique_ptr<QPicture> CQVChart::RenderEnhMetafile(bool showBackground, bool halfScale)
{
    COutputBracket bracket(*this);
    auto picture = std::make_unique<QPicture>();
    QPainter painter(picture.get());
    const SScreenDpi dpi = GetScreenDpi();
    CGraphics g(painter, dpi.x, dpi.y);
    PrepareGraphics(g, nullptr, nullptr);
    if (halfScale) {
        g.SetPageScale(0.5);
    }
    const QRectF frame = GetOutputPageFrame();
    g.SetClip(frame, qvplatform::kClipIntersect);
    ChartDrawContext context = OutputContext(showBackground, m_attr.hairlineOutput);
    // A pen of width 0 is cosmetic: it stays one pixel wide under any transform, so the tiny marks
    // still leave a trace in the recording.
    painter.setPen(QPen(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(frame.left(), frame.top(), kCornerMarkSide, kCornerMarkSide));
    painter.drawRect(QRectF(frame.right() - kCornerMarkSide, frame.bottom() - kCornerMarkSide,
                            kCornerMarkSide, kCornerMarkSide));
    Draw(g, &context);
    // The picture's extent is its page, whatever was drawn.
    const QRect extent = g.GetDeviceTransform().mapRect(frame).toAlignedRect();
    painter.end();
    picture->setBoundingRect(extent);
    return picture;
}

// The extension and the frame are checked before the file is opened, and each later failure
// cancels the writing. The painter is declared after both devices, so on an early return it is
// destroyed before the device it may be painting on.
bool WriteVectorPicture(const QString& path, const QRectF& frame,
                        const std::function<void(QPainter&)>& paint)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool svg = suffix == QLatin1String("svg");
    const bool pdf = suffix == QLatin1String("pdf");
    if (!svg && !pdf) {
        return false;
    }
    if (!IsUsableFrame(frame)) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QSvgGenerator generator;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    if (svg) {
        // The size is rounded to whole pixels while the view box keeps the fraction: a width of
        // 8.27 inches gives a view box 793.92 wide and a size of 794. Only the frame's size is
        // used here; mapping its origin is left to the callback.
        const QSizeF pixels(frame.width() * kPictureDpi, frame.height() * kPictureDpi);
        generator.setOutputDevice(&file);
        generator.setResolution(static_cast<int>(kPictureDpi));
        generator.setSize(pixels.toSize());
        generator.setViewBox(QRectF(QPointF(0, 0), pixels));
        if (!painter.begin(&generator)) {
            file.cancelWriting();
            return false;
        }
    } else {
        writer = std::make_unique<QPdfWriter>(&file);
        writer->setResolution(kPdfResolution);
        // Without margins the painter's origin is the corner of the page, and the whole page can
        // be painted.
        writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        if (!writer->setPageSize(QPageSize(frame.size(), QPageSize::Inch)) ||
            !painter.begin(writer.get())) {
            file.cancelWriting();
            return false;
        }
    }
    paint(painter);
    // Ending the painter completes the document in the device, so it has to succeed before the
    // file may be committed.
    if (!painter.end()) {
        file.cancelWriting();
        return false;
    }
    // The PDF writer holds a pointer to the file, so it goes before commit closes that file. For
    // SVG there is no writer and this does nothing.
    writer.reset();
    return file.commit();
}

// The extension is tested here as well as in WriteVectorPicture, so that a wrong one returns
// before the chart's shift and markers are touched. The callback runs inside that call, while the
// bracket and the captured locals are still alive.
bool CQVChart::SaveEnhancedMetafile(const QString& path, bool showBackground, bool fixedDashes,
                                    IChartDrawView* view)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("pdf")) {
        return false;
    }
    COutputBracket bracket(*this);
    const QRectF frame = GetOutputPageFrame();
    return WriteVectorPicture(path, frame, [&](QPainter& painter) {
        CGraphics g(painter);
        ChartDrawContext context = OutputContext(showBackground, m_attr.hairlineOutput);
        context.view = view;
        context.fixedDashes = fixedDashes;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        PrepareGraphics(g, nullptr, &context);
        g.SetClip(frame, qvplatform::kClipIntersect);
        Draw(g, &context);
        // Drawn after the chart, the marks lie on top of it. Their side follows the page's width:
        // 0.01 inch on a page 10 inches wide.
        FillCornerMarks(painter, frame, frame.width() * kVectorCornerShare);
    });
}

bool SaveChartPicture(const QString& path, XChart* model, int fileType, bool showBackground)
{
    if (model == nullptr) {
        return false;
    }
    // Declared before the chart, this is destroyed after it, so the wait cursor also covers taking
    // the scene down.
    CWaitCursorScope wait;
    CQVChart chart(model);
    chart.Rebuild();
    return WriteChartPicture(chart, path, fileType, showBackground);
}

// The bracket comes first because it changes the extent from which the frame, and so the pixel
// size, is taken. The image's own edges bound the painting, so no clip is set as in the vector
// outputs.
QImage RenderChartPicture(CQVChart& chart, bool showBackground, int maxSide)
{
    COutputBracket bracket(chart);
    const QRectF frame = chart.GetOutputPageFrame();
    if (!IsUsableFrame(frame)) {
        return {};
    }
    const SRasterSize raster = RasterSizeOfFrame(frame.size(), maxSide);
    if (raster.pixels.isEmpty()) {
        return {};
    }
    QImage image(raster.pixels, QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    // A new QImage has undefined pixels, so it is filled before anything is painted; where the
    // chart draws nothing the page stays white.
    image.fill(Qt::white);
    // QImage stores its resolution per metre: 96 / 0.0254 is 3779.5, rounded to 3780.
    const int dotsPerMetre = static_cast<int>(std::lround(kPictureDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&image);
    CGraphics g(painter, kPictureDpi, kPictureDpi);
    chart.PrepareGraphics(g, nullptr, nullptr);
    // The graphics work at the full 96 dpi, so a page reduced to fit maxSide needs the same factor
    // here, or it would run past the image.
    if (raster.scale != 1.0) {
        g.SetPageScale(raster.scale);
    }
    ChartDrawContext context = OutputContext(showBackground, chart.GetAttr().hairlineOutput);
    chart.Draw(g, &context);
    FillCornerMarks(painter, frame, kCornerMarkSide);
    return image;
}

bool WriteChartPicture(CQVChart& chart, const QString& path, int fileType, bool showBackground)
{
    // Only the requested format is ever written: without its writer the save fails.
    SPictureEncoder encoder;
    // The encoder is looked up before rendering, so a format without one costs no painting.
    if (!GetEncoderClsidOfMime(GetMimeOfPictureFormat(PictureKindOfFileType(fileType)), encoder)) {
        return false;
    }
    const QImage image = RenderChartPicture(chart, showBackground);
    if (image.isNull()) {
        return false;
    }
    QByteArray bytes;
    // The picture is encoded in memory first; the file is opened only once that has succeeded.
    return EncodePicture(image, encoder, bytes) && WriteFile(path, bytes);
}

}  // namespace ywx
