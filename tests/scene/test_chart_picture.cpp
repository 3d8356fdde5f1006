#include <gtest/gtest.h>

#include <limits>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>

#include "ChartPaintFakes.h"
#include "definitions/XChBoxDesign.h"
#include "scene/ChartPicture.h"
#include "scene/PreviewPicture.h"
#include "styles/CBoxStyle.h"
#include "styles/CPosLayout.h"
#include "util/CSysInfo.h"
#include "util/ScreenDpi.h"
#include "util/pictures/PictureFormats.h"

using namespace ywx;
using painttest::CPaintChart;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

uint32_t U32At(const QByteArray& bytes, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return v;
}

// A recorded picture of w by h pixels: a red first pixel on white.
QPicture Recorded(int w, int h)
{
    QPicture picture;
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, w, h), Qt::white);
    painter.fillRect(QRect(0, 0, 1, 1), Qt::red);
    painter.end();
    return picture;
}

// A box design whose box is 2 by 1 inches and filled red.
class CRedPosition final : public CObj, public XChPosition {
public:
    int32_t GetLinkKind() override { return 2; }
    bool GetPositionLayout(CPosLayout& style, bool /*clamped*/) override
    {
        style.mask = CPosLayout::kMaskBoxSize;
        style.boxSize = {2.0, 1.0};
        return true;
    }
    bool GetBoxStyle(CBoxStyle& out, bool) override
    {
        out.mask = CBoxStyle::kAllFieldsMask;
        out.shape = CBoxStyle::kShapeRect;
        out.background.kind = CBackgroundValue::kSimpleColor;
        out.background.color = 0x0000FF;
        out.frameStyle = CBoxStyle::kFrameNone;
        return true;
    }
};

class CRedDesign final : public CObj, public XChBoxDesign {
public:
    bool GetAsPosition(XPtr<XChPosition>& out) override
    {
        out = XPtr<XChPosition>(new CRedPosition);
        return true;
    }
};

}  // namespace

TEST(ChartPicture, RasterKindsAndSizes)
{
    struct SKind {
        int fileType;
        uint32_t kind;
    };
    for (const SKind& c :
         {SKind{kPictureFileBmp, kPictureBmp}, SKind{kPictureFileGif, kPictureGif},
          SKind{kPictureFileTiff, kPictureTiff}, SKind{kPictureFilePng, kPicturePng},
          SKind{kPictureFileJpeg, kPictureJpeg}, SKind{999, kPictureJpeg},
          SKind{kPictureFileEmf, kPictureJpeg}}) {
        EXPECT_EQ(PictureKindOfFileType(c.fileType), c.kind) << c.fileType;
    }
    struct SSize {
        QSizeF inches;
        QSize pixels;
    };
    for (const SSize& c : {SSize{{30, 20}, {2048, 1365}}, SSize{{8.5, 11}, {816, 1056}},
                           SSize{{20, 30}, {1365, 2048}}, SSize{{0, 11}, {}},
                           SSize{{qQNaN(), 1}, {}}, SSize{{1e300, 1}, {2048, 1}}}) {
        EXPECT_EQ(RasterSizeOfFrame(c.inches).pixels, c.pixels) << c.inches.width();
    }
    // A larger limit keeps the page's proportions as well; a small page stays at 96 dpi.
    EXPECT_EQ(RasterSizeOfFrame({100, 20}, 4000).pixels, QSize(4000, 800));
    EXPECT_DOUBLE_EQ(RasterSizeOfFrame({100, 20}, 4000).scale, 4000 / 9600.0);
    EXPECT_EQ(RasterSizeOfFrame({8.5, 11}, 4000).pixels, QSize(816, 1056));
}

TEST(ChartPicture, RasterFilesSpanThePageInTheAskedFormat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CPaintChart chart;
    chart.SetContentSize({30, 20});
    const QString png = dir.filePath("wide.png");
    ASSERT_TRUE(WriteChartPicture(chart, png, kPictureFilePng, true));
    const QImage wide(png);
    EXPECT_EQ(wide.size(), QSize(2048, 1365));
    // Under a larger limit the page keeps its 96 dots per inch.
    EXPECT_EQ(RenderChartPicture(chart, true, 4000).size(), QSize(2880, 1920));

    // An empty chart's picture still spans its page; any other code writes JPEG.
    chart.SetContentSize({8.5, 11});
    const QString other = dir.filePath("letter.pic");
    ASSERT_TRUE(WriteChartPicture(chart, other, 999, true));
    EXPECT_TRUE(ReadAll(other).startsWith("\xFF\xD8"));
    EXPECT_EQ(QImageReader(other).size(), QSize(816, 1056));

    const QString gif = dir.filePath("letter.gif");
    ASSERT_TRUE(WriteChartPicture(chart, gif, kPictureFileGif, true));
    EXPECT_TRUE(ReadAll(gif).startsWith("GIF8"));
    const QString bmp = dir.filePath("letter.bmp");
    ASSERT_TRUE(WriteChartPicture(chart, bmp, kPictureFileBmp, true));
    EXPECT_TRUE(ReadAll(bmp).startsWith("BM"));
    // TIFF only where a writer exists; never another format under its name.
    const QString tiff = dir.filePath("letter.tif");
    const bool tiffWriter = QImageWriter::supportedMimeTypes().contains("image/tiff");
    EXPECT_EQ(WriteChartPicture(chart, tiff, kPictureFileTiff, true), tiffWriter);
    EXPECT_EQ(QFile::exists(tiff), tiffWriter);

    // A chart without a page, or a path that cannot be written, saves nothing.
    chart.SetContentSize({0, 0});
    EXPECT_FALSE(WriteChartPicture(chart, dir.filePath("none.png"), kPictureFilePng, true));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.png")));
    EXPECT_TRUE(RenderChartPicture(chart, true, 4000).isNull());
    chart.SetContentSize({1, 1});
    EXPECT_FALSE(WriteChartPicture(chart, dir.filePath("no/such/dir.png"), kPictureFilePng, true));
    EXPECT_FALSE(SaveChartPicture(png, nullptr, kPictureFilePng, true));
    EXPECT_EQ(QImage(png).size(), QSize(2048, 1365));
}

TEST(ChartPicture, VectorFilesByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CPaintChart chart;
    chart.SetContentSize({8.5, 11});
    EXPECT_TRUE(chart.SaveEnhancedMetafile(dir.filePath("chart.svg"), true, false, nullptr));
    const QByteArray svg = ReadAll(dir.filePath("chart.svg"));
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(chart.SaveEnhancedMetafile(dir.filePath("chart.PDF"), true, false, nullptr));
    EXPECT_TRUE(ReadAll(dir.filePath("chart.PDF")).startsWith("%PDF"));
    // No metafile writer: those answer false and write nothing.
    EXPECT_FALSE(chart.SaveEnhancedMetafile(dir.filePath("chart.emf"), true, false, nullptr));
    EXPECT_FALSE(QFile::exists(dir.filePath("chart.emf")));
    EXPECT_FALSE(chart.SaveWindowsMetafile(dir.filePath("chart.wmf"), true));
    EXPECT_EQ(chart.RenderWindowsMetafile(true), nullptr);
    EXPECT_FALSE(
        chart.SaveEnhancedMetafile(dir.filePath("no/such/chart.svg"), true, false, nullptr));
    // The shift and the box markers are the chart's own again afterwards.
    EXPECT_TRUE(chart.ShowsBoxMarkers());
    EXPECT_FALSE(chart.IsShiftFolded());
}

TEST(ChartPicture, RecordedPictureSpansThePage)
{
    CPaintChart chart;
    chart.SetContentSize({4, 2});
    const std::unique_ptr<QPicture> picture = chart.RenderEnhMetafile(true, false);
    ASSERT_NE(picture, nullptr);
    const SScreenDpi dpi = GetScreenDpi();
    const QRect extent = picture->boundingRect();
    EXPECT_NEAR(extent.width(), 4 * dpi.x, 2);
    EXPECT_NEAR(extent.height(), 2 * dpi.y, 2);
}

TEST(ChartPreview, ReducedSizes)
{
    struct SCase {
        int w, h, requestedWidth, requestedHeight;
        QSize size;
    };
    for (const SCase& c :
         {SCase{800, 400, 176, 176, {248, 124}}, SCase{100, 400, 176, 176, {44, 176}},
          SCase{176, 88, 176, 176, {176, 88}}, SCase{4000, 10, 176, 176, {300, 1}},
          SCase{0, 400, 176, 176, {}}, SCase{800, 400, 0, 176, {}}, SCase{800, 0, 176, 176, {}}}) {
        EXPECT_EQ(PreviewBitmapSize(c.w, c.h, c.requestedWidth, c.requestedHeight), c.size)
            << c.w << " x " << c.h;
    }
}

TEST(ChartPreview, BitmapLayoutIsByteForByte)
{
    QImage image(248, 124, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    image.setPixelColor(1, 0, QColor(229, 231, 230));
    const QByteArray bmp = MakePreviewBmp(image);
    ASSERT_EQ(bmp.size(), 31830);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(U32At(bmp, 2), 31830u);
    EXPECT_EQ(U32At(bmp, 6), 0u);
    EXPECT_EQ(U32At(bmp, 10), 1078u);
    EXPECT_EQ(U32At(bmp, 14), 40u);
    EXPECT_EQ(U32At(bmp, 18), 248u);
    EXPECT_EQ(U32At(bmp, 22), 124u);
    EXPECT_EQ(U32At(bmp, 26), 1u | (8u << 16));
    EXPECT_EQ(U32At(bmp, 34), 30752u);
    EXPECT_EQ(U32At(bmp, 46), 256u);
    EXPECT_EQ(U32At(bmp, 50), 256u);
    // Palette entries (blue, green, red, 0): 36 i + 6 j + k is red 51 i, blue 51 j, green 51 k.
    const auto entry = [&](int n) {
        const int at = 54 + 4 * n;
        return QColor(static_cast<uint8_t>(bmp[at + 2]), static_cast<uint8_t>(bmp[at + 1]),
                      static_cast<uint8_t>(bmp[at]));
    };
    EXPECT_EQ(entry(36 * 1 + 6 * 2 + 3), QColor(51, 153, 102));
    EXPECT_EQ(entry(0), QColor(0, 0, 0));
    EXPECT_EQ(entry(215), QColor(255, 255, 255));
    EXPECT_EQ(entry(230), QColor(230, 230, 230));
    // Rows run bottom-up: the image's first row is stored last; colours map to the nearest
    // entry, red to the cube's red and a light grey to its grey.
    const int lastRow = 1078 + 123 * 248;
    EXPECT_EQ(static_cast<uint8_t>(bmp[lastRow]), 180);
    EXPECT_EQ(static_cast<uint8_t>(bmp[lastRow + 1]), 230);
    EXPECT_EQ(static_cast<uint8_t>(bmp[1078]), 255);
}

TEST(ChartPreview, BufferRulesAndObjectsWithoutPreview)
{
    const QPicture picture = Recorded(800, 400);
    // A caller size of 0 gets a buffer made to measure.
    QByteArray buffer;
    int32_t size = 0;
    int32_t width = 176;
    int32_t height = 176;
    EXPECT_EQ(MakePreviewFromPicture(picture, buffer, size, width, height), kPreviewBmp);
    EXPECT_EQ(size, 31830);
    EXPECT_EQ(buffer.size(), 31830);
    EXPECT_EQ(width, 248);
    EXPECT_EQ(height, 124);

    // A buffer of 65535 bytes takes it; one too small takes nothing and keeps its bytes.
    QByteArray large(65535, 'x');
    size = 65535;
    width = height = 176;
    EXPECT_EQ(MakePreviewFromPicture(picture, large, size, width, height), kPreviewBmp);
    EXPECT_TRUE(large.startsWith("BM"));
    QByteArray small(1000, 'x');
    size = 1000;
    width = height = 176;
    EXPECT_EQ(MakePreviewFromPicture(picture, small, size, width, height), kPreviewNone);
    EXPECT_EQ(small, QByteArray(1000, 'x'));
    // A buffer shorter than the size it claims is never written past.
    size = 65535;
    EXPECT_EQ(MakePreviewFromPicture(picture, small, size, width, height), kPreviewNone);
    // The room needed is the headers, the palette and the padded rows: exactly that is enough.
    for (const int room : {31830, 31829}) {
        QByteArray exact(room, 'x');
        size = room;
        width = height = 176;
        EXPECT_EQ(MakePreviewFromPicture(picture, exact, size, width, height),
                  room == 31830 ? kPreviewBmp : kPreviewNone)
            << room;
    }

    // An empty picture and objects that are neither designs nor sub-charts.
    QPicture empty;
    size = 0;
    EXPECT_EQ(MakePreviewFromPicture(empty, buffer, size, width, height), kPreviewNone);
    scenetest::CScenePosition position;
    position.AddRef();
    EXPECT_EQ(MakePreviewPicture(buffer, size, width, height, &position), kPreviewNone);
    EXPECT_EQ(MakePreviewPicture(buffer, size, width, height, nullptr), kPreviewNone);
}

TEST(ChartPreview, MulDivRoundsHalvesAwayFromZeroAndRefusesWhatDoesNotFit)
{
    struct SCase {
        int32_t a, b, c, expected;
    };
    for (const SCase& c :
         {SCase{7, 3, 2, 11}, SCase{-7, 3, 2, -11}, SCase{5, 2, -4, -3}, SCase{1440, 8, 96, 120},
          SCase{1, 1, 0, -1}, SCase{std::numeric_limits<int32_t>::max(), 2, 1, -1},
          SCase{std::numeric_limits<int32_t>::max(), 3, 3, std::numeric_limits<int32_t>::max()}}) {
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
    }
}

TEST(ChartPreview, BoxDesignPreviewShowsItsBox)
{
    XPtr<CRedDesign> design(new CRedDesign);
    QByteArray buffer(65535, '\0');
    int32_t size = 65535;
    int32_t width = 176;
    int32_t height = 176;
    ASSERT_EQ(MakePreviewPicture(buffer, size, width, height, design.Get()), kPreviewBmp);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    EXPECT_LE(width, 176);
    EXPECT_LE(height, 176);
    const int rowSize = (width + 3) / 4 * 4;
    EXPECT_EQ(size, 1078 + rowSize * height);
    EXPECT_TRUE(buffer.startsWith("BM"));
    // Red in the middle: the cube's pure red.
    EXPECT_EQ(static_cast<uint8_t>(buffer[1078 + height / 2 * rowSize + width / 2]), 180);
}
