/*
 * Checks how a CGraphics surface drives the QPainter under it: page units and scale, translation,
 * saved states, clipping and device mode. The tests set state through the surface but draw
 * straight on the painter, so a black pixel in the right place proves that the surface passed its
 * transform and clip on. The painter is ended before pixels are read back from the image.
 */
#include "platform/graphics/CGraphics.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <limits>
#include <vector>

using namespace qvplatform;

namespace {

constexpr double kInchesPerMeter = 39.37007874015748;

// QImage keeps its resolution as whole dots per meter, so the value is rounded: 100 dpi gives
// 3937.008, stored as 3937. That is 99.9998 dpi, which is reported back as the whole number 100.
QImage MakeImage(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = static_cast<int>(dpi * kInchesPerMeter + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

bool IsBlack(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

}  // namespace

TEST(CGraphics, PageUnitsScaleWorldToDevice)
{
    QImage image = MakeImage(200, 200, 100);
    QPainter painter(&image);
    CGraphics g(painter);
    EXPECT_DOUBLE_EQ(g.GetDpiX(), 100.0);
    EXPECT_EQ(g.GetPageUnit(), kUnitPixel);

    g.SetPageUnit(kUnitInch);
    EXPECT_DOUBLE_EQ(g.PageToDeviceX(), 100.0);
    g.SetPageUnit(kUnitPoint);
    EXPECT_DOUBLE_EQ(g.PageToDeviceY(), 100.0 / 72.0);
    g.SetPageScale(2.0);
    EXPECT_DOUBLE_EQ(g.PageToDeviceY(), 200.0 / 72.0);
    g.SetPageUnit(99);  // not a unit: ignored
    EXPECT_EQ(g.GetPageUnit(), kUnitPoint);

    // The world offset is in page units: half an inch at 100 dpi is 50 pixels.
    g.SetPageScale(1.0);
    g.SetPageUnit(kUnitInch);
    g.TranslateTransform(0.5, 0.25);
    // At 100 dpi the square covers x 50 to 70 and y 25 to 45. The samples lie inside it, to its
    // left and above it, so a shift lost on either axis shows.
    painter.fillRect(QRectF(0, 0, 0.2, 0.2), Qt::black);
    painter.end();
    EXPECT_TRUE(IsBlack(image, 55, 30));
    EXPECT_FALSE(IsBlack(image, 45, 30));
    EXPECT_FALSE(IsBlack(image, 55, 20));
}

TEST(CGraphics, RestoreDropsLaterStates)
{
    QImage image = MakeImage(50, 50, 96);
    QPainter painter(&image);
    CGraphics g(painter);
    const CGraphics::State outer = g.Save();
    g.SetPageUnit(kUnitInch);
    g.SetSmoothingMode(kSmoothingHighQuality);
    // This inner state is never restored on its own: restoring the outer one has to undo
    // everything set after it, across this save too.
    g.Save();
    g.TranslateTransform(1, 1);
    g.SetClip(QRectF(0, 0, 0.1, 0.1));
    g.Restore(outer);
    EXPECT_EQ(g.GetPageUnit(), kUnitPixel);
    EXPECT_EQ(g.GetSmoothingMode(), kSmoothingDefault);
    EXPECT_TRUE(g.GetTransform().isIdentity());
    EXPECT_FALSE(g.IsClipped());
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    g.Restore(outer);  // already restored: nothing happens
    EXPECT_EQ(g.GetPageUnit(), kUnitPixel);
}

TEST(CGraphics, ClipModesAndVisibility)
{
    QImage image = MakeImage(100, 100, 96);
    QPainter painter(&image);
    CGraphics g(painter);
    EXPECT_TRUE(g.IsVisible(QPointF(10, 10)));
    EXPECT_FALSE(g.IsVisible(QPointF(150, 10)));  // off the device

    g.SetClip(QRectF(0, 0, 60, 60));
    // The first clip, 0 to 60, meets 20 to 80 in 20 to 60, hence bounds of 40 by 40. Excluding 30
    // to 40 leaves a ring: (25, 25) is in it, (35, 35) is in the hole, and (10, 10) was already
    // lost to the intersection.
    g.SetClip(QRectF(20, 20, 60, 60), kClipIntersect);
    EXPECT_EQ(g.GetClipBounds(), QRectF(20, 20, 40, 40));
    g.SetClip(QRectF(30, 30, 10, 10), kClipExclude);
    EXPECT_TRUE(g.IsVisible(QPointF(25, 25)));
    EXPECT_FALSE(g.IsVisible(QPointF(35, 35)));
    EXPECT_FALSE(g.IsVisible(QPointF(10, 10)));
    // A rectangle counts as visible when only part of it shows, here the corner from 20 to 25.
    EXPECT_TRUE(g.IsVisible(QRectF(0, 0, 25, 25)));
    EXPECT_FALSE(g.IsVisible(QRectF(32, 32, 5, 5)));

    // Exclude with no clip cuts the hole out of the whole device.
    g.ResetClip();
    g.SetClip(QRectF(0, 0, 50, 100), kClipExclude);
    EXPECT_FALSE(g.IsVisible(QPointF(10, 10)));
    EXPECT_TRUE(g.IsVisible(QPointF(70, 10)));
    painter.fillRect(QRectF(0, 0, 100, 100), Qt::black);
    painter.end();
    EXPECT_FALSE(IsBlack(image, 10, 10));
    EXPECT_TRUE(IsBlack(image, 70, 10));
}

TEST(CGraphics, ClipFollowsTheWorldUnits)
{
    QImage image = MakeImage(200, 200, 100);
    QPainter painter(&image);
    CGraphics g(painter);
    g.SetPageUnit(kUnitInch);
    g.SetClip(QRectF(0.5, 0.5, 1, 1));
    EXPECT_TRUE(g.IsVisible(QPointF(1, 1)));
    EXPECT_FALSE(g.IsVisible(QPointF(0.4, 1)));
    painter.fillRect(QRectF(0, 0, 2, 2), Qt::black);
    painter.end();
    EXPECT_TRUE(IsBlack(image, 100, 100));
    EXPECT_FALSE(IsBlack(image, 40, 100));
}

// Halves go towards positive infinity, as with floor(value + 0.5), so -1.5 gives -1 and not -2.
// Converting a double outside the range of int is undefined in C++, so huge values have to stop at
// the int limits and NaN has to give 0.
TEST(CGraphics, RoundToPixelTakesHalvesUpAndStaysAnInt)
{
    const struct {
        double value;
        int pixel;
    } cases[] = {
        {0.5, 1},
        {-0.5, 0},
        {-1.5, -1},
        {2.4999, 2},
        {-2.6, -3},
        {1e300, std::numeric_limits<int>::max()},
        {-1e300, std::numeric_limits<int>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToPixel(c.value), c.pixel) << c.value;
    }
}

TEST(CGraphics, DeviceModeMapsWholePixels)
{
    QImage image = MakeImage(100, 100, 96);
    QPainter painter(&image);
    CGraphics g(painter);
    g.SetPageUnit(kUnitInch);
    g.SetDeviceMode(true);
    g.SetWindowExt(QSize(1, 1));
    g.SetViewportExt(QSize(2, 2));
    g.SetViewportOrg(QPoint(10, 5));
    // Device is viewport origin plus logical times viewport extent over window extent: 10 + 3 * 2
    // = 16 and 5 + 4 * 2 = 13. The inch unit set earlier plays no part until device mode ends.
    EXPECT_EQ(g.LogicalToDevice(QPoint(3, 4)), QPoint(16, 13));
    EXPECT_EQ(g.DeviceToLogical(QPoint(16, 13)), QPoint(3, 4));
    g.SetWindowExt(QSize(0, 5));  // a zero extent would divide by zero: ignored
    EXPECT_EQ(g.GetWindowExt(), QSize(1, 1));
    painter.fillRect(QRect(0, 0, 5, 5), Qt::black);  // device (10, 5) to (20, 15)
    g.SetDeviceMode(false);
    EXPECT_DOUBLE_EQ(g.GetDeviceTransform().m11(), 96.0);
    painter.end();
    EXPECT_TRUE(IsBlack(image, 12, 7));
    EXPECT_FALSE(IsBlack(image, 8, 7));
    EXPECT_FALSE(IsBlack(image, 21, 7));
}

TEST(CGraphics, ExcludingRectanglesAtOnceCutsWhatOneByOneWould)
{
    // Overlapping and apart cut-outs on whole pixels, so both ways cover the same pixels.
    const std::vector<QRectF> cuts = {{10, 10, 20, 20}, {20, 20, 20, 20}, {15, 5, 5, 40},
                                      {60, 60, 10, 10}, {65, 62, 30, 3},  {-5, 90, 20, 20}};
    // Runs one way of clipping on a fresh surface and returns the picture. The starting clip is
    // the same, 5 to 95, so the images differ only where the resulting clips do.
    const auto paint = [&](const std::function<void(CGraphics&)>& clip) {
        QImage image = MakeImage(100, 100, 96);
        QPainter painter(&image);
        CGraphics g(painter);
        g.SetClip(QRectF(5, 5, 90, 90));
        clip(g);
        painter.fillRect(QRectF(0, 0, 100, 100), Qt::black);
        painter.end();
        return image;
    };
    const QImage oneByOne = paint([&](CGraphics& g) {
        for (const QRectF& r : cuts) {
            QPainterPath path;
            path.addRect(r);
            g.SetClip(path, kClipExclude);
        }
    });
    const QImage atOnce = paint([&](CGraphics& g) { g.ExcludeRects(cuts); });
    EXPECT_EQ(atOnce, oneByOne);
    EXPECT_FALSE(IsBlack(atOnce, 25, 25));  // in two overlapping cut-outs
    EXPECT_FALSE(IsBlack(atOnce, 17, 42));
    EXPECT_TRUE(IsBlack(atOnce, 50, 50));
    EXPECT_FALSE(IsBlack(atOnce, 2, 50));  // outside the clip
    // In steps, rectangle by rectangle, and narrowed to where the drawing lies.
    const QImage inSteps = paint([&](CGraphics& g) {
        for (const QRectF& r : cuts) g.SetClip(r, kClipExclude);
    });
    EXPECT_EQ(inSteps, oneByOne);
    const QRectF reach(0, 0, 50, 50);
    const QImage narrowed = paint([&](CGraphics& g) { g.ExcludeRects(cuts, &reach); });
    // Only the top left 50 by 50 pixels can be compared, because the reach limits the clip as
    // well: pixel (50, 50) is black without it and stays white here.
    EXPECT_EQ(narrowed.copy(0, 0, 50, 50), oneByOne.copy(0, 0, 50, 50));
    EXPECT_FALSE(IsBlack(narrowed, 50, 50));
}

TEST(CGraphics, ExcludingAfterAClipSetBehindTheSurfaceStillKeepsThatClip)
{
    QImage image = MakeImage(100, 100, 96);
    QPainter painter(&image);
    CGraphics g(painter);
    g.SetClip(QRectF(0, 0, 100, 100));
    g.ExcludeRects({QRectF(10, 10, 10, 10)});
    const CGraphics::State saved = g.Save();
    // The painter's clip narrowed directly, then more cut out through the surface.
    painter.setClipRect(QRectF(0, 0, 50, 100), Qt::IntersectClip);
    // The surface has to start from the clip the painter has now, not from one it remembers, or
    // (70, 70) would show again.
    g.ExcludeRects({QRectF(30, 30, 10, 10)});
    EXPECT_FALSE(g.IsVisible(QPointF(70, 70)));
    EXPECT_FALSE(g.IsVisible(QPointF(15, 15)));
    EXPECT_FALSE(g.IsVisible(QPointF(35, 35)));
    EXPECT_TRUE(g.IsVisible(QPointF(45, 45)));
    g.Restore(saved);
    // Back to the clip before: the second cut-out is gone, the first stays.
    g.ExcludeRects({QRectF(80, 80, 5, 5)});
    EXPECT_TRUE(g.IsVisible(QPointF(70, 70)));
    EXPECT_TRUE(g.IsVisible(QPointF(35, 35)));
    EXPECT_FALSE(g.IsVisible(QPointF(15, 15)));
    EXPECT_FALSE(g.IsVisible(QPointF(82, 82)));
    // A transform changed since: the cut-outs still land where they were asked for.
    g.TranslateTransform(10, 0);
    // World x 50 is device x 60 after the shift, and the point (52, 2) is shifted the same way, to
    // device (62, 2). The first cut-out stays at device x 10 to 20, which is now world 0 to 10.
    g.ExcludeRects({QRectF(50, 0, 5, 5)});
    EXPECT_FALSE(g.IsVisible(QPointF(52, 2)));
    EXPECT_FALSE(g.IsVisible(QPointF(5, 15)));  // the first cut-out, now 10 to the left
    EXPECT_TRUE(g.IsVisible(QPointF(30, 50)));
}
