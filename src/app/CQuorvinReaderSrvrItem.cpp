/*
 * Packs the reader's chart for the clipboard. CopyToClipboard asks OnGetClipboardData for the
 * data, which first writes the whole document through SerializeNative and then draws the current
 * chart once into a recorded picture, from which both the PNG and the SVG are made. The native
 * data is required, while a picture that cannot be made is left out. The same two serialize
 * methods also load, going through the document, and ChartExtent works out a page size on its own.
 */
#include "app/CQuorvinReaderSrvrItem.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QSvgGenerator>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/CQuorvinReaderDoc.h"
#include "app/ClipboardCopy.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/CQVChartAttr.h"
#include "scene/ChartPicture.h"
#include "ui/controls/ClipboardText.h"

namespace ywx {

namespace {

// Hundredths of a millimetre in an inch, the unit of a chart's extent.
constexpr double kHimetricPerInch = 2540.0;
// The third integer of the native data.
constexpr int32_t kNativeReserved = 0;
// The writer puts its three integers at offsets 0, 4 and 8, so this size and those offsets must
// change together.
constexpr qsizetype kNativeHeaderSize = 3 * sizeof(int32_t);

// The scene options of the item's pictures: no page shadow, sub-chart page insets off, and
// the page objects left out of the drawing.
CQVChartAttr PictureAttributes()
{
    CQVChartAttr attr;
    attr.showPageShadow = 0;
    attr.subChartPage = true;
    attr.option12 = true;
    attr.option13 = true;
    attr.hidePageObjects = true;
    return attr;
}

// Adds a half and truncates; a value no int holds is held at the nearest one.
int RoundToWhole(double value)
{
    // The clamp has to come before the cast, because converting a double outside the range of int
    // is undefined. 2.4 becomes 2 and 2.5 becomes 3, while infinity and NaN give 0.
    constexpr double kLimit = 2147483647.0;
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(value + 0.5, -kLimit, kLimit));
}

// The recorded chart as SVG, at the picture's own size.
QByteArray SvgOfPicture(const QPicture& picture)
{
    const QRect frame = picture.boundingRect();
    if (frame.isEmpty()) {
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        return {};
    }
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(static_cast<int>(kPictureDpi));
    generator.setSize(frame.size());
    generator.setViewBox(QRect(QPoint(0, 0), frame.size()));
    QPainter painter;
    if (!painter.begin(&generator)) {
        return {};
    }
    // The recording's bounding box may start anywhere, but the view box starts at 0,0, so the
    // drawing is moved by the box's corner to keep it inside.
    painter.translate(-frame.topLeft());
    painter.drawPicture(0, 0, picture);
    // Ending the painter finishes the SVG document, so the bytes may only be taken after it.
    return painter.end() ? bytes : QByteArray();
}

// The recorded chart as PNG, its longer side at most as long as a saved picture's.
QByteArray PngOfPicture(const QPicture& picture)
{
    const QRect frame = picture.boundingRect();
    if (frame.isEmpty()) {
        return {};
    }
    const double longer = std::max(frame.width(), frame.height());
    // The factor stops at 1, so a small picture keeps its size. One twice as long as the limit
    // gets 0.5.
    const double scale = std::min(1.0, kMaxPictureSideForSave / longer);
    // A very thin picture could round to a side of 0 and give a null image, so each side keeps at
    // least one pixel.
    const QSize pixels(std::max(1, static_cast<int>(std::lround(frame.width() * scale))),
                       std::max(1, static_cast<int>(std::lround(frame.height() * scale))));
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved. The scale is set before the
        // shift, so the shift counts in the picture's own units.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(scale, scale);
        painter.translate(-frame.topLeft());
        painter.drawPicture(0, 0, picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        return {};
    }
    return bytes;
}

}  // namespace

CQuorvinReaderSrvrItem::CQuorvinReaderSrvrItem(CQuorvinReaderDoc* document, bool hasDrawingObjects,
                                               bool hasBoxes)
    : m_document(document), m_hasDrawingObjects(hasDrawingObjects), m_hasBoxes(hasBoxes)
{
}

bool CQuorvinReaderSrvrItem::Serialize(QIODevice& device, bool storing)
{
    if (m_document == nullptr) {
        return false;
    }
    // That overload returns nothing, so success is read from whether the document has a project
    // afterwards. The empty path gives it no file extension to go by.
    if (!storing) {
        m_document->Serialize(device, QString());
        return m_document->GetProject() != nullptr;
    }
    m_document->SetObjectStream(true);
    const bool written = m_document->Serialize(device);
    m_document->SetObjectStream(false);
    return written;
}

bool CQuorvinReaderSrvrItem::SerializeNative(QIODevice& device, bool storing)
{
    // The byte order is fixed, whatever the machine. Boxes without drawing objects give 1, 0, 0,
    // and the document's stream follows directly.
    if (storing) {
        std::array<char, kNativeHeaderSize> header{};
        qToLittleEndian<int32_t>(m_hasBoxes ? 1 : 0, header.data());
        qToLittleEndian<int32_t>(m_hasDrawingObjects ? 1 : 0, header.data() + 4);
        qToLittleEndian<int32_t>(kNativeReserved, header.data() + 8);
        return device.write(header.data(), kNativeHeaderSize) == kNativeHeaderSize &&
               Serialize(device, true);
    }
    std::array<char, kNativeHeaderSize> header{};
    if (device.read(header.data(), kNativeHeaderSize) != kNativeHeaderSize) {
        return false;
    }
    // The document reads from a stream of its own, which it may go back to the start of.
    QByteArray rest = device.readAll();
    QBuffer buffer(&rest);
    return buffer.open(QIODevice::ReadOnly) && Serialize(buffer, false);
}

std::unique_ptr<QMimeData> CQuorvinReaderSrvrItem::OnGetClipboardData()
{
    if (m_document == nullptr) {
        return nullptr;
    }
    // The native data comes first, and its failure ends the call before any format is offered.
    QByteArray native;
    {
        QBuffer buffer(&native);
        if (!buffer.open(QIODevice::WriteOnly) || !SerializeNative(buffer, true)) {
            return nullptr;
        }
    }
    auto data = std::make_unique<QMimeData>();
    data->setData(CQuorvinDocBase::ClipboardMimeType(CQuorvinDocBase::kClipChart), native);

    // The pictures of the current chart stand for the object in other programs.
    XPtr<XChart> chart;
    CProject* project = m_document->GetProject();
    if (project != nullptr && GetCurrentChart(*project, &chart) && chart) {
        const CQVChartAttr attr = PictureAttributes();
        // This scene serves the pictures alone and is not one the views show, so it must be
        // rebuilt before it can be drawn. The options are declared first and so outlive it.
        CQVChart scene(chart.Get(), &attr);
        scene.Rebuild();
        const std::unique_ptr<QPicture> picture = scene.RenderEnhMetafile(true, false);
        if (picture) {
            if (const QByteArray png = PngOfPicture(*picture); !png.isEmpty()) {
                data->setData(QString::fromLatin1(kMimePng), png);
            }
            if (const QByteArray svg = SvgOfPicture(*picture); !svg.isEmpty()) {
                data->setData(QString::fromLatin1(kMimeSvg), svg);
            }
        }
    }
    if (m_hasDrawingObjects && !m_hasBoxes) {
        FillDataSourceFromSingleDrawing(*m_document, data.get());
    }
    return data;
}

bool CQuorvinReaderSrvrItem::CopyToClipboard()
{
    QClipboard* clipboard = nmQVUI::AppClipboard();
    if (clipboard == nullptr) {
        return false;
    }
    std::unique_ptr<QMimeData> data = OnGetClipboardData();
    if (!data) {
        return false;
    }
    // The clipboard takes ownership of the data, hence the release.
    clipboard->setMimeData(data.release());
    return true;
}

QSize CQuorvinReaderSrvrItem::ChartExtent(const CDSize& size)
{
    int width = RoundToWhole(size.cx);
    int height = RoundToWhole(size.cy);
    // A width of 64000 with a height of 10000 gives the factor 2 and so 32000 by 5000, the height
    // being cut to a whole number. A height above the limit does not shrink by itself.
    if (width > kMaxExtentWidth) {
        const double factor = static_cast<double>(width) / kMaxExtentWidth;
        height = static_cast<int>(height / factor);
        width = kMaxExtentWidth;
    }
    return {width, height};
}

QSize CQuorvinReaderSrvrItem::ChartExtent(const CQVChart* scene)
{
    if (scene == nullptr) {
        return {0, 0};
    }
    // The page extent is in inches here: 8.5 by 11 becomes 21590 by 27940.
    const CDSize page = scene->GetPageExtent();
    return ChartExtent(CDSize(page.cx * kHimetricPerInch, page.cy * kHimetricPerInch));
}

}  // namespace ywx
