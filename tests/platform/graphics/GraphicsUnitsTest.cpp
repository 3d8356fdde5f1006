/*
 * Checks the helpers that switch a surface from inches to pixels or points and convert the
 * caller's geometry with it, so that a drawing keeps its place. The surface's translation is
 * converted along with the unit; the rectangle helper cuts it to whole pixels, while the line
 * helper keeps the fraction.
 */
#include "platform/graphics/GraphicsUnits.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace qvplatform;

namespace {

// Members are built in this order and destroyed in reverse, which matters because the painter
// needs the image and g needs the painter. At the 600 dpi given here, one inch is 600 pixels.
struct Surface {
    Surface() : image(10, 10, QImage::Format_ARGB32), painter(&image), g(painter, 600, 600) {}
    QImage image;
    QPainter painter;
    CGraphics g;
};

}  // namespace

TEST(GraphicsUnits, InchesToPixelsRectTruncatesTheTranslation)
{
    Surface s;
    s.g.SetPageUnit(kUnitInch);
    s.g.TranslateTransform(0.5, 0.25);
    QRectF rect(1, 1, 1, 1);
    InchesToPixelsRect(s.g, &rect);
    EXPECT_EQ(s.g.GetPageUnit(), kUnitPixel);
    EXPECT_DOUBLE_EQ(s.g.GetTransform().dx(), 300.0);
    EXPECT_DOUBLE_EQ(s.g.GetTransform().dy(), 150.0);
    EXPECT_EQ(rect, QRectF(600, 600, 600, 600));

    Surface t;
    t.g.SetPageUnit(kUnitInch);
    // 0.0017 inch is 1.02 pixels, cut to 1. The null rectangle must not stop the surface from
    // being switched.
    t.g.TranslateTransform(0.0017, 0.0017);
    InchesToPixelsRect(t.g, nullptr);
    EXPECT_DOUBLE_EQ(t.g.GetTransform().dx(), 1.0);
}

TEST(GraphicsUnits, LineSwitchesKeepFractions)
{
    Surface s;
    s.g.SetPageUnit(kUnitInch);
    s.g.TranslateTransform(0.0017, 0);
    QPointF a(1, 2);
    double width = 0.01;
    InchesToPixelsLine(s.g, &a, nullptr, &width);
    EXPECT_NEAR(s.g.GetTransform().dx(), 1.02, 1e-9);
    EXPECT_EQ(a, QPointF(600, 1200));
    EXPECT_DOUBLE_EQ(width, 6.0);

    // A surface already in pixels is untouched, and so is the geometry.
    QPointF b(1, 1);
    InchesToPixelsLine(s.g, &b, nullptr, nullptr);
    EXPECT_EQ(b, QPointF(1, 1));
    EXPECT_NEAR(s.g.GetTransform().dx(), 1.02, 1e-9);
}

TEST(GraphicsUnits, PointSwitchesScaleBy72)
{
    Surface s;
    s.g.SetPageUnit(kUnitInch);
    s.g.TranslateTransform(0.5, 1);
    QPointF pts[2] = {{1, 0.5}, {2, 0}};
    double width = 1.0 / 72;
    // Points are 72 to the inch whatever the dpi, so the 600 of the surface must not show up in
    // the results.
    InchesToPointsPolyline(s.g, pts, 2, &width);
    EXPECT_EQ(s.g.GetPageUnit(), kUnitPoint);
    EXPECT_DOUBLE_EQ(s.g.GetTransform().dx(), 36.0);
    EXPECT_DOUBLE_EQ(s.g.GetTransform().dy(), 72.0);
    EXPECT_EQ(pts[0], QPointF(72, 36));
    EXPECT_EQ(pts[1], QPointF(144, 0));
    EXPECT_DOUBLE_EQ(width, 1.0);
}

TEST(GraphicsUnits, SmoothingScopeRestoresTheMode)
{
    Surface s;
    s.g.SetSmoothingMode(kSmoothingNone);
    {
        // The destructor puts the earlier mode back, so the checks for it come after the block.
        SmoothingScope scope(s.g, kLineSmoothingMode);
        EXPECT_EQ(s.g.GetSmoothingMode(), kSmoothingHighQuality);
        EXPECT_TRUE(s.painter.testRenderHint(QPainter::Antialiasing));
    }
    EXPECT_EQ(s.g.GetSmoothingMode(), kSmoothingNone);
    EXPECT_FALSE(s.painter.testRenderHint(QPainter::Antialiasing));
}
