#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "RecordingPaintDevice.h"
#include "platform/graphics/CGraphics.h"
#include "scene/ChartDrawContext.h"
#include "scene/DeviceLineCuts.h"
#include "scene/GdiLineOutput.h"
#include "styles/CLineStyle.h"

using namespace ywx;
using qvtest::EPrimitive;
using qvtest::SRecordedPrimitive;

namespace {

// Paints on a 100 dpi recording device in pixel units.
std::vector<SRecordedPrimitive> Paint(const std::function<void(qvplatform::CGraphics&)>& f)
{
    qvtest::CRecordingPaintDevice device(800, 800, 100);
    {
        QPainter painter(&device);
        qvplatform::CGraphics g(painter);
        f(g);
    }
    return device.Primitives();
}

CLineStyle Style(uint32_t pen, COLORREF colour = 0x0000FF, int startKind = 0, int endKind = 0)
{
    CLineStyle style(CLineStyle::kAllFieldsMask);
    style.style = pen;
    style.color = colour;
    style.startArrow.kind = startKind;
    style.endArrow.kind = endKind;
    return style;
}

QVector<qreal> DashesInPixels(const SRecordedPrimitive& p)
{
    QVector<qreal> out;
    for (const qreal d : p.dashes) out << d * std::max(1.0, p.penWidth);
    return out;
}

}  // namespace

TEST(GdiLineOutput, DashedLineIsOneDeviceLine)
{
    const auto p = Paint([](auto& g) {
        DrawLineGdi(g, nullptr, Style(kPenDashed), 2.6, {10, 10}, {100.4, 10}, false, 0);
    });
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, EPrimitive::Polyline);
    EXPECT_EQ(p[0].penStyle, Qt::DashLine);
    EXPECT_NEAR(p[0].penWidth, 3, 1e-9);
    EXPECT_EQ(p[0].points[1], QPointF(100, 10));
    EXPECT_EQ(p[0].penColor, QColor(255, 0, 0));
}

TEST(GdiLineOutput, AlternateModeColourDashesAndRepeats)
{
    ChartDrawContext context;
    const auto draw = [&](auto& g) {
        DrawLineGdi(g, &context, Style(kPenSolid), 3, {10, 10}, {100, 10}, true, 0xFFFFFF);
    };
    auto p = Paint([&](auto& g) {
        draw(g);
        draw(g);  // lies inside the rectangle of the first: left out
    });
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].penColor, QColor(255, 127, 127));
    EXPECT_EQ(p[0].penCap, Qt::FlatCap);
    EXPECT_EQ(DashesInPixels(p[0]), (QVector<qreal>{9, 3, 9, 3, 3, 3}));
    ASSERT_EQ(context.deviceRects.size(), 2u);
    EXPECT_EQ(context.deviceRects[0], QRect(9, 9, 93, 3));

    ChartDrawContext fixed;
    fixed.fixedDashes = true;
    p = Paint([&](auto& g) {
        DrawLineGdi(g, &fixed, Style(kPenSolid), 3, {10, 10}, {100, 10}, true, 0xFFFFFF);
    });
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(DashesInPixels(p[0]), (QVector<qreal>{3, 1, 3, 1, 1, 1}));

    // Hairlines turn the alternate mode off and draw one cosmetic pixel.
    ChartDrawContext hair;
    hair.hairlines = true;
    p = Paint([&](auto& g) {
        DrawLineGdi(g, &hair, Style(kPenDashed), 3, {10, 10}, {100, 10}, true, 0xFFFFFF);
    });
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].penColor, QColor(255, 0, 0));
    EXPECT_EQ(p[0].penWidth, 0);
    EXPECT_EQ(p[0].penStyle, Qt::DashLine);
    EXPECT_TRUE(hair.deviceRects.empty());
}

TEST(GdiLineOutput, LineRectanglesKeepLinesOutButNotArrowHeads)
{
    ChartDrawContext context;
    context.lineRects.push_back(CDRect(0.5, 0.5, 2, 1.5));  // 50..200 x 50..150 pixels
    context.lineRects.push_back(CDRect(6, 6, 7, 7));        // far away: never consulted
    const auto p = Paint([&](auto& g) {
        // Wholly inside the first rectangle: no line, the arrow head still.
        DrawLineGdi(g, &context, Style(kPenDashed, 0x0000FF, 0, 1), 1, {60, 100}, {150, 100}, false,
                    0);
        // Crossing it: drawn, with the rectangle grown by 2 cut from the clip.
        DrawLineGdi(g, &context, Style(kPenDashed), 1, {10, 100}, {300, 100}, false, 0);
    });
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].kind, EPrimitive::Polygon);
    EXPECT_EQ(p[0].points[0], QPoint(150, 100));
    EXPECT_EQ(p[1].kind, EPrimitive::Polyline);
    EXPECT_TRUE(p[1].clipped);

    // On pixels: the line stops two pixels before the rectangle and goes on after it.
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    {
        QPainter painter(&image);
        qvplatform::CGraphics g(painter);
        ChartDrawContext one;
        one.lineRects.push_back(CDRect(0.5, 0.5, 2, 1.5));
        DrawLineGdi(g, &one, Style(kPenSolid), 3, {10, 100}, {300, 100}, false, 0);
    }
    EXPECT_EQ(QColor(image.pixel(20, 100)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(47, 100)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(48, 100)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(120, 100)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(210, 100)), QColor(255, 0, 0));
}

TEST(GdiLineOutput, ArrowHeadsAndSquareEnds)
{
    const auto p = Paint([](auto& g) {
        g.SetDeviceMode(true);
        DrawArrowHeadGdi(g, {0, 0}, {100, 0}, 1, 0x00FF00, kArrowHeadAtTo);
        DrawArrowHeadGdi(g, {0, 0}, {100, 0}, 1, 0x00FF00, kSquareEndAtTo);
        DrawArrowHeadGdi(g, {0, 0}, {0, 100}, 2, 0x00FF00, kArrowHeadAtFrom);
    });
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].points, QPolygonF({{100, 0}, {91, 4}, {91, -4}}));
    EXPECT_EQ(p[0].brushColor, QColor(0, 255, 0));
    EXPECT_EQ(p[0].penStyle, Qt::NoPen);
    EXPECT_EQ(p[1].points, QPolygonF({{100, 2}, {100, -2}, {96, -2}, {96, 2}}));
    // A head at `from` points back at it, its base toward `to`.
    EXPECT_EQ(p[2].points[0], QPointF(0, 0));
    EXPECT_EQ(p[2].points[1].y(), 9);
    EXPECT_EQ(p[2].points[2].y(), 9);
}

// A page drawn at a quarter of its size (a whole page in one picture) draws the heads of its
// lines at a quarter of their size too, in proportion to the lines they end.
TEST(GdiLineOutput, ArrowHeadsFollowThePageScale)
{
    const auto headLength = [](double scale) {
        const auto p = Paint([scale](auto& g) {
            g.SetPageScale(scale);
            DrawLineGdi(g, nullptr, Style(kPenSolid, 0x0000FF, 0, 1), 2, {0, 400}, {400, 400},
                        false, 0);
        });
        for (const SRecordedPrimitive& r : p) {
            if (r.kind == EPrimitive::Polygon) {
                return r.bounds.width();
            }
        }
        return -1.0;
    };
    const double whole = headLength(1.0);
    const double quarter = headLength(0.25);
    EXPECT_NEAR(whole, 9, 1);
    EXPECT_GT(quarter, 0);
    EXPECT_LE(quarter, whole / 4 + 1);
}

TEST(GdiLineOutput, DeviceLineAndRectangleClip)
{
    const QRect clip(0, 0, 400, 300);
    const auto p = Paint([&](auto& g) {
        DrawDeviceLine(g, QPen(Qt::blue, 2, Qt::DashLine), {-50, 10}, {500, 10}, &clip);
        g.SetPageUnit(qvplatform::kUnitInch);
        DrawDeviceRectangle(g, QPen(Qt::red, 0.02), CDRect(1, 1, 5, 2), &clip);
        DrawDeviceLine(g, QPen(Qt::red, 0), {1, 1}, {2, 1}, nullptr);
        g.SetDeviceMode(true);
        DrawRectangleGdi(g, QRect(10, 20, 30, 40), 0x00FF00);
    });
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[3].bounds, QRectF(10, 20, 29, 39));
    EXPECT_EQ(p[3].penColor, QColor(0, 255, 0));
    EXPECT_EQ(p[3].brushStyle, Qt::NoBrush);
    EXPECT_EQ(p[0].points, QPolygonF({QPointF(0, 10), QPointF(400, 10)}));
    EXPECT_EQ(p[0].penStyle, Qt::DashLine);
    EXPECT_EQ(p[0].penCap, Qt::FlatCap);
    EXPECT_EQ(p[1].bounds, QRectF(100, 100, 300, 100));
    EXPECT_NEAR(p[1].penWidth, 2, 1e-9);
    EXPECT_EQ(p[2].points, QPolygonF({QPointF(100, 100), QPointF(200, 100)}));
    EXPECT_NEAR(p[2].penWidth, 1, 1e-9);
}

TEST(GdiLineOutput, FewerThanTwoPointsDrawNothing)
{
    const QPointF one(1, 1);
    const auto p = Paint([&](auto& g) {
        DrawPolylineGdi(g, nullptr, Style(kPenSolid, 0, 1, 1), 1, &one, 1, false, 0);
        DrawPolylineGdi(g, nullptr, Style(kPenSolid), 1, nullptr, 5, false, 0);
    });
    EXPECT_TRUE(p.empty());
}

TEST(GdiLineOutput, DamagedGeometryIsHeldInRange)
{
    const double nan = std::nan("");
    const auto p = Paint([&](auto& g) {
        DrawLineGdi(g, nullptr, Style(kPenDashed, 0x0000FF, 1, 1), 1e12, {-1e15, nan}, {1e300, 5},
                    false, 0);
        DrawDeviceLine(g, QPen(Qt::red, 1e40), {nan, 0}, {1e20, 1e20}, nullptr);
    });
    EXPECT_EQ(p.size(), 4u);  // line, two heads, device line: no overflow on the way
}

// The clip a line keeps is its area less the rectangles it stays out of: the banded sweep must
// cover exactly the pixels that region arithmetic gives, whatever the cuts do (overlap, abut,
// repeat, reach outside, stay empty).
TEST(GdiLineOutput, AreaLessCutsCoversTheSamePixelsAsRegionArithmetic)
{
    const QRect base(10, 20, 60, 40);
    std::vector<std::vector<QRect>> cases = {
        {},
        {QRect(0, 0, 200, 200)},
        {QRect(20, 30, 10, 10), QRect(25, 35, 10, 10), QRect(30, 30, 5, 2)},
        {QRect(10, 20, 30, 40), QRect(40, 20, 30, 40)},
        {QRect(12, 22, 0, 5), QRect(15, 25, 5, 0), QRect(-50, -50, 10, 10)},
        {QRect(20, 25, 10, 5), QRect(20, 30, 10, 5), QRect(20, 35, 10, 5)},
    };
    uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
    };
    for (int n : {5, 50, 400}) {
        std::vector<QRect> cuts;
        for (int i = 0; i < n; ++i) {
            cuts.emplace_back(next(90), next(80), next(12), next(12));
        }
        cases.push_back(cuts);
    }
    for (size_t c = 0; c < cases.size(); ++c) {
        QRegion expected(base);
        for (const QRect& r : cases[c]) {
            expected -= QRegion(r);
        }
        const QRegion actual = RectMinusRects(base, cases[c]);
        EXPECT_TRUE(expected.xored(actual).isEmpty()) << "case " << c;
        // Bands that repeat the one above are merged, as region arithmetic leaves them.
        EXPECT_EQ(actual.rectCount(), expected.rectCount()) << "case " << c;
    }
    EXPECT_TRUE(RectMinusRects(QRect(), {QRect(0, 0, 5, 5)}).isEmpty());
}

// Lines on a picture drawn with the paint's shared pixel maps must come out exactly as lines
// that look their rectangles up one by one.
namespace {

// A fixed sequence of numbers, the same on every run.
class CCutsTestNumbers {
public:
    explicit CCutsTestNumbers(uint32_t seed) : m_state(seed) {}
    double Next(double from, double to)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return from + (to - from) * (static_cast<double>(m_state >> 8) / double(1u << 24));
    }

private:
    uint32_t m_state;
};

CLineStyle CutsTestStyle(uint32_t pen, int startKind, int endKind)
{
    CLineStyle style(CLineStyle::kAllFieldsMask);
    style.style = pen;
    style.color = 0x00AA2211;
    style.startArrow.kind = startKind;
    style.endArrow.kind = endKind;
    return style;
}

// Many small rectangles (inches) over a page of 12 x 8 inches, a few of them long bars.
std::vector<CDRect> CutsTestRects(uint32_t seed, int count)
{
    CCutsTestNumbers numbers(seed);
    std::vector<CDRect> rects;
    for (int i = 0; i < count; ++i) {
        const double x = numbers.Next(0, 12);
        const double y = numbers.Next(0, 8);
        const bool bar = i % 25 == 0;
        // Blocks large enough for whole lines to lie inside them.
        const bool block = i % 40 == 1;
        const double w = bar ? numbers.Next(2, 6) : block ? 1.5 : numbers.Next(0, 0.3);
        const double h = bar ? numbers.Next(0, 0.05) : block ? 1.0 : numbers.Next(0, 0.3);
        rects.emplace_back(x, y, x + w, y + h);
    }
    return rects;
}

// Lines of every kind the whole-pixel output draws: plain, dashed, with heads and square ends,
// bent, wide, and in alternate mode.
void DrawCutsTestLines(qvplatform::CGraphics& g, ChartDrawContext& context, uint32_t seed)
{
    CCutsTestNumbers numbers(seed);
    const uint32_t pens[] = {kPenSolid, kPenDashed, kPenFlatSolid, kPenFlatDashed};
    for (int i = 0; i < 120; ++i) {
        // Points in pixels of a 100 dpi page: 1200 x 800.
        const double x = numbers.Next(0, 1200);
        const double y = numbers.Next(0, 800);
        const double length = numbers.Next(0, i % 3 == 0 ? 900 : 120);
        const bool across = i % 2 == 0;
        // Some wide enough to show beyond the rectangle that holds them.
        const double width = numbers.Next(0.5, i % 9 == 0 ? 14 : 4.5);
        const int start = i % 7 == 0 ? CArrowFormat::kArrowSquare : 0;
        const int end = i % 5 == 0 ? 1 : 0;
        const CLineStyle style = CutsTestStyle(pens[i % 4], start, end);
        const bool alternate = i % 6 == 1;
        if (i % 4 == 3) {
            const QPointF bent[] = {{x, y},
                                    {x + length, y},
                                    {x + length, y + length / 2},
                                    {x + length / 3, y + length / 2}};
            DrawPolylineGdi(g, &context, style, width, bent, 4, alternate, 0x00FFFFFF);
        } else {
            const CDPoint to = across ? CDPoint{x + length, y} : CDPoint{x, y + length};
            DrawLineGdi(g, &context, style, width, {x, y}, to, alternate, 0x00FFFFFF);
            if (alternate) {
                // Again, and a piece of it: both lie where it was drawn.
                DrawLineGdi(g, &context, style, width, {x, y}, to, true, 0x00FFFFFF);
                DrawLineGdi(g, &context, style, width, {x + 1, y + 1}, {x + 2, y + 1}, true,
                            0x00FFFF00);
            }
        }
    }
}

// The lines over the rectangles at a page scale, with or without the shared maps. The second
// set of rectangles replaces the first halfway, as a paint forgets its rectangles.
QImage PaintCutsTest(double scale, bool shared, const std::vector<CDRect>& first,
                     const std::vector<CDRect>& second)
{
    QImage image(static_cast<int>(1200 * scale) + 40, static_cast<int>(800 * scale) + 40,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    QPainter painter(&image);
    qvplatform::CGraphics g(painter);
    g.SetPageScale(scale);
    ChartDrawContext context;
    context.offScreen = true;
    std::optional<CDeviceLineCutScope> scope;
    if (shared) {
        scope.emplace(&context);
    }
    context.lineRects = first;
    DrawCutsTestLines(g, context, 7);
    // The list grows while lines are drawn.
    context.lineRects.insert(context.lineRects.end(), second.begin(), second.begin() + 10);
    DrawCutsTestLines(g, context, 8);
    context.lineRects = second;
    context.lineRectIndex.Clear();
    context.deviceRects.clear();
    context.deviceRectIndex.Clear();
    if (shared) {
        ForgetDeviceLineCuts(context);
    }
    DrawCutsTestLines(g, context, 9);
    return image;
}

int CutsTestDifferentPixels(const QImage& a, const QImage& b)
{
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            different += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return different;
}

}  // namespace

TEST(DeviceLineCuts, SharedMapsPaintTheSamePixelsAsTheSearchPerLine)
{
    const std::vector<CDRect> first = CutsTestRects(1, 3000);
    const std::vector<CDRect> second = CutsTestRects(2, 400);
    for (const double scale : {1.0, 0.5, 0.1, 0.03}) {
        SCOPED_TRACE(scale);
        const QImage searched = PaintCutsTest(scale, false, first, second);
        const QImage mapped = PaintCutsTest(scale, true, first, second);
        ASSERT_EQ(searched.size(), mapped.size());
        EXPECT_EQ(CutsTestDifferentPixels(searched, mapped), 0);
        // Something was drawn, and something kept out.
        EXPECT_NE(searched, QImage(searched.size(), QImage::Format_RGB32));
    }
}

TEST(DeviceLineCuts, FewRectanglesAndNoScopeLeaveTheSearchAlone)
{
    // Below the count a map pays for, and outside a scope, the lines search as ever; a scope of
    // another context changes nothing either.
    const std::vector<CDRect> few = CutsTestRects(3, 20);
    const QImage plain = PaintCutsTest(0.5, false, few, few);
    const QImage scoped = PaintCutsTest(0.5, true, few, few);
    EXPECT_EQ(CutsTestDifferentPixels(plain, scoped), 0);
}

TEST(DeviceLineCuts, LinesInsideARectangleAreLeftOutAsWithoutTheMaps)
{
    // Wide lines whose points lie inside a rectangle near its edge: left out, though their pen
    // would show beyond the rectangle grown by two pixels.
    std::vector<CDRect> rects(70, CDRect(3.5, 2.5, 3.6, 2.6));  // enough for the maps
    rects.push_back(CDRect(0.5, 0.5, 2, 1.5));                  // 50..200 x 50..150 pixels
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(3937);
        {
            QPainter painter(&image);
            qvplatform::CGraphics g(painter);
            ChartDrawContext context;
            context.offScreen = true;
            std::optional<CDeviceLineCutScope> scope;
            if (shared) {
                scope.emplace(&context);
            }
            context.lineRects = rects;
            const CLineStyle style = CutsTestStyle(kPenFlatSolid, 0, 0);
            DrawLineGdi(g, &context, style, 12, {60, 52}, {190, 52}, false, 0);
            DrawLineGdi(g, &context, style, 12, {52, 60}, {52, 140}, false, 0);
            // Crossing the edge, or ending on its first pixel outside: drawn.
            DrawLineGdi(g, &context, style, 12, {100, 250}, {100, 140}, false, 0);
            DrawLineGdi(g, &context, style, 12, {60, 148}, {200, 148}, false, 0);
        }
        EXPECT_EQ(QColor(image.pixel(120, 46)), QColor(Qt::white));
        EXPECT_EQ(QColor(image.pixel(46, 100)), QColor(Qt::white));
        EXPECT_NE(QColor(image.pixel(100, 240)), QColor(Qt::white));
        EXPECT_NE(QColor(image.pixel(120, 153)), QColor(Qt::white));
    }
}
