/*
 * Checks line drawing by what reaches the device instead of by comparing pictures. Style and
 * Shadow build the inputs in inches, a lambda draws with them, and PaintInches hands back the
 * recorded primitives in paint order, at 100 pixels to the inch. The tests then read shape, place,
 * pen and brush from that list, so an index such as p[1] also states what was painted after what.
 * Two tests differ: the arrow cap sizes are asked for directly, and the test of thin cuts uses the
 * paint only to get a graphics object with a scale.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <functional>

#include "RecordingPaintDevice.h"
#include "platform/graphics/CGraphics.h"
#include "scene/ChartDrawContext.h"
#include "scene/LinePainter.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"

using namespace ywx;
using qvtest::EPrimitive;
using qvtest::PaintInches;
using qvtest::SRecordedPrimitive;

namespace {

// A COLORREF keeps red in its lowest byte, the reverse of the usual RRGGBB order, so 0x0000FF is
// expected back as QColor(255, 0, 0).
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;

// The line colour is fixed to blue so that a recorded primitive can be told from the red and green
// shadow layers by colour alone. Arrow kinds default to 0, which draws no cap.
CLineStyle Style(uint32_t pen, double width, int startKind = 0, int endKind = 0)
{
    CLineStyle style(CLineStyle::kAllFieldsMask);
    style.style = pen;
    style.color = kBlue;
    style.width = width;
    style.startArrow.kind = startKind;
    style.endArrow.kind = endKind;
    return style;
}

// The default offset of 0.1 inch is 10 pixels on the recording device, well clear of the 2 pixel
// line most shadow tests draw.
CShadowStyle Shadow(int type, double dx = 0.1, double dy = 0.1)
{
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    shadow.style = type;
    shadow.offsetX = dx;
    shadow.offsetY = dy;
    shadow.shadowColor = kRed;
    shadow.hiliteColor = kGreen;
    return shadow;
}

}  // namespace

TEST(LinePainter, ArrowCapSizes)
{
    struct SCase {
        double length, width, height, across;
    };
    const SCase cases[] = {
        {1, 1.0 / 72, 4, 3},
        {0.02, 1.0 / 72, 1.08, 1.5},
        {1, 0, 4, 3},  // a cosmetic pen
        {0, 0.1, 0, 1.5},
    };
    for (const SCase& c : cases) {
        const SArrowCapSize s = ArrowCapSize(c.length, c.width);
        EXPECT_NEAR(s.height, c.height, 1e-9) << c.length;
        EXPECT_NEAR(s.width, c.across, 1e-9) << c.length;
    }
    EXPECT_EQ(PenStyleToDashStyle(kPenDashed), kDashDash);
    EXPECT_EQ(PenStyleToDashStyle(kPenDotted), kDashDot);
    EXPECT_EQ(PenStyleToDashStyle(kPenSolid), kDashSolid);
    // A pen value that is neither dashed nor dotted is expected to come out solid.
    EXPECT_EQ(PenStyleToDashStyle(0x12003), kDashSolid);
}

TEST(LinePainter, CapsAreFilledAfterTheStroke)
{
    // An arrow head 4 x 3 pen widths, notched, tip on the end point.
    auto p = PaintInches([](auto& g) {
        DrawLineSegment(g, nullptr, {1, 1}, {3, 1}, Style(kPenSolid, 0.05, 0, 1), nullptr,
                        kLineDrawAll, false, false);
    });
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].kind, EPrimitive::Line);
    // A flat cap ends the stroke exactly at its end point; a square or round one would stick out
    // past the arrow's tip.
    EXPECT_EQ(p[0].penCap, Qt::FlatCap);
    EXPECT_NEAR(p[0].penWidth, 5, 1e-9);
    EXPECT_EQ(p[1].kind, EPrimitive::Polygon);
    ASSERT_EQ(p[1].points.size(), 4);
    EXPECT_EQ(p[1].points[0], QPointF(300, 100));
    // The pen is 5 pixels wide, so the head is 4 x 5 = 20 long, from 280 to the tip at 300, and 3
    // x 5 = 15 high.
    EXPECT_NEAR(p[1].bounds.left(), 280, 1e-9);
    EXPECT_NEAR(p[1].bounds.height(), 15, 1e-9);
    EXPECT_EQ(p[1].brushColor, QColor(0, 0, 255));

    // One square end makes both ends square: 2 x 2 pen widths over the line's ends.
    p = PaintInches([](auto& g) {
        DrawLineSegment(g, nullptr, {1, 1}, {3, 1}, Style(kPenSolid, 0.05, 2, 1), nullptr,
                        kLineDrawAll, false, false);
    });
    ASSERT_EQ(p.size(), 3u);
    // Each square is 2 x 5 = 10 pixels a side, centred on the line at y 100 and lying inside the
    // line's length. The start cap is painted before the end cap.
    EXPECT_EQ(p[1].bounds, QRectF(100, 95, 10, 10));
    EXPECT_EQ(p[2].bounds, QRectF(290, 95, 10, 10));
}

TEST(LinePainter, ShadowLayersByType)
{
    // (colour, offset sign) per layer: +1 below the line, -1 above, 0 on it.
    struct SLayer {
        QColor colour;
        int side;
    };
    struct SCase {
        int type;
        std::vector<SLayer> layers;
    };
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    const SCase cases[] = {
        {CShadowStyle::kShadowRaised, {{red, 1}, {green, -1}, {blue, 0}}},
        {CShadowStyle::kShadowSunken, {{green, 1}, {red, -1}, {blue, 0}}},
        {CShadowStyle::kShadowCont, {{red, 1}, {blue, 0}}},
        {CShadowStyle::kShadowDrop, {{red, 1}, {blue, 0}}},
        {CShadowStyle::kShadowDiff, {{red, 1}, {green, 1}, {blue, 0}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        const CShadowStyle shadow = Shadow(c.type);
        const auto p = PaintInches([&](auto& g) {
            DrawLineSegment(g, nullptr, {1, 2}, {3, 2}, Style(kPenSolid, 0.02), &shadow,
                            kLineDrawAll, false, false);
        });
        // The sizes must agree before the loop, which uses the index of p in the expected layers
        // as well.
        ASSERT_EQ(p.size(), c.layers.size());
        for (size_t i = 0; i < p.size(); ++i) {
            // A shadow layer may be a stroked copy of the line or a filled band, so its colour is
            // in the pen or in the brush.
            const QColor colour = p[i].kind == EPrimitive::Line ? p[i].penColor : p[i].brushColor;
            EXPECT_EQ(colour, c.layers[i].colour) << i;
            const double middle = p[i].bounds.center().y();
            if (c.layers[i].side > 0) {
                // The limit is only 2 pixels from the line because a band reaches from the line to
                // the offset: its middle moves by half, to 205 for an offset of 10, whereas a
                // stroked copy moves the whole way to 210.
                EXPECT_GT(middle, 202) << i;
            } else if (c.layers[i].side < 0) {
                EXPECT_LT(middle, 198) << i;
            } else {
                EXPECT_EQ(p[i].kind, EPrimitive::Line);
                EXPECT_NEAR(middle, 200, 1e-9);
            }
        }
    }
    // The two-coloured extruded kinds draw a band: the line's rectangle swept to the offset.
    const CShadowStyle raised = Shadow(CShadowStyle::kShadowRaised);
    const auto p = PaintInches([&](auto& g) {
        DrawLineSegment(g, nullptr, {1, 2}, {3, 2}, Style(kPenSolid, 0.02), &raised,
                        kLineDrawShadow, false, false);
    });
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].kind, EPrimitive::Polygon);
    // The 2 pixel line covers y 199 to 201 and x 100 to 300. Swept by 10 pixels both ways it
    // reaches 211 and 310, hence 210 by 12.
    EXPECT_EQ(p[0].bounds, QRectF(100, 199, 210, 12));
}

TEST(LinePainter, ModesAndMissingLines)
{
    const CShadowStyle drop = Shadow(CShadowStyle::kShadowDrop);
    struct SCase {
        uint32_t pen;
        const CShadowStyle* shadow;
        int mode;
        std::vector<QColor> colours;
    };
    const QColor red(255, 0, 0), blue(0, 0, 255);
    // The shadow does not depend on the pen: with no line to draw, a drop shadow still appears. A
    // mode that asks for the shadow alone draws nothing when there is none.
    const SCase cases[] = {
        {kPenSolid, nullptr, kLineDrawShadow, {}},     {kPenSolid, &drop, kLineDrawLine, {blue}},
        {kPenNone, &drop, kLineDrawAll, {red}},        {kPenNone, nullptr, kLineDrawAll, {}},
        {kPenSolid, &drop, kLineDrawAll, {red, blue}},
    };
    for (const SCase& c : cases) {
        const auto p = PaintInches([&](auto& g) {
            DrawLineSegment(g, nullptr, {1, 1}, {3, 1}, Style(c.pen, 0.02), c.shadow, c.mode, false,
                            false);
        });
        ASSERT_EQ(p.size(), c.colours.size());
        for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].penColor, c.colours[i]);
    }
}

TEST(LinePainter, DimmingInViewsAndOutput)
{
    ChartDrawContext context;
    context.dimmed = true;
    auto p = PaintInches([&](auto& g) {
        DrawLineSegment(g, &context, {1, 1}, {3, 1}, Style(kPenSolid, 0.02), nullptr, kLineDrawAll,
                        false, false);
    });
    ASSERT_EQ(p.size(), 1u);
    // In a view dimming keeps the line's own colour and lowers its alpha to 32, so what lies
    // beneath shows through.
    EXPECT_EQ(p[0].penColor, QColor(0, 0, 255, 32));
    // The dimmed flag stays set. For output the same line is expected in an opaque light grey,
    // with no transparency left for the output to handle.
    context.offScreen = true;
    p = PaintInches([&](auto& g) {
        DrawLineSegment(g, &context, {1, 1}, {3, 1}, Style(kPenSolid, 0.02), nullptr, kLineDrawAll,
                        false, false);
    });
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].penColor.rgba(), 0xFFD3D3D3u);
}

TEST(LinePainter, EndExtensionAndOffScreenDashes)
{
    auto p = PaintInches([](auto& g) {
        // The last two arguments extend the start and the end. Each extended end moves outwards by
        // half the pen width, 5 of 10 pixels here: 100 becomes 95 and 300 becomes 305.
        DrawLineSegment(g, nullptr, {1, 1}, {3, 1}, Style(kPenSolid, 0.1), nullptr, kLineDrawAll,
                        true, true);
        // Drawn upwards with only the end extended, so that end must move to a smaller y. The
        // direction comes from the segment and not from the axis.
        DrawLineSegment(g, nullptr, {1, 3}, {1, 1}, Style(kPenSolid, 0.1), nullptr, kLineDrawAll,
                        false, true);
    });
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0].points[0].x(), 95, 1e-9);
    EXPECT_NEAR(p[0].points[1].x(), 305, 1e-9);
    EXPECT_NEAR(p[1].points[1].y(), 95, 1e-9);  // a vertical end moves along y

    // Off screen a dashed line goes to the device output, not extended.
    ChartDrawContext context;
    context.offScreen = true;
    p = PaintInches([&](auto& g) {
        DrawLineSegment(g, &context, {1, 1}, {3, 1}, Style(kPenDashed, 0.1), nullptr, kLineDrawAll,
                        true, true);
    });
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, EPrimitive::Polyline);
    EXPECT_EQ(p[0].points[1], QPointF(300, 100));
    EXPECT_EQ(p[0].penStyle, Qt::DashLine);
    EXPECT_NEAR(p[0].penWidth, 10, 1e-9);
}

TEST(LinePainter, ExtrudedCopiesOnePixelApart)
{
    const CShadowStyle raised = Shadow(CShadowStyle::kShadowRaised, 0.05, 0);
    const auto p = PaintInches([&](auto& g) {
        DrawLineSegment(g, nullptr, {1, 1}, {3, 1}, Style(kPenDashed, 0.02), &raised, kLineDrawAll,
                        false, false);
    });
    // An offset of 5 pixels gives five copies on each side, and the line itself comes last: 5 + 5
    // + 1. A dashed line is repeated like this where a solid one gets a filled band.
    ASSERT_EQ(p.size(), 11u);
    for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(p[j].points[0].x(), 101 + j, 1e-9);
        EXPECT_EQ(p[j].penColor, QColor(255, 0, 0));
        EXPECT_NEAR(p[5 + j].points[0].x(), 99 - j, 1e-9);
        EXPECT_EQ(p[5 + j].penColor, QColor(0, 255, 0));
    }
    EXPECT_EQ(p[10].dashes, (QVector<qreal>{3, 1}));
}

TEST(LinePainter, SkipsInvisibleAndCoincidentSegments)
{
    ChartDrawContext context;
    const auto p = PaintInches([&](auto& g) {
        // The first segment lies wholly outside this clip. The second is 0.0001 inch long, a
        // hundredth of a pixel, so its ends count as the same point.
        g.SetClip(QRectF(0, 0, 1, 1));
        DrawLineSegment(g, &context, {5, 5}, {6, 5}, Style(kPenSolid, 0.02), nullptr, kLineDrawAll,
                        false, false);
        DrawLineSegment(g, &context, {0.5, 0.5}, {0.5001, 0.5}, Style(kPenSolid, 0.02), nullptr,
                        kLineDrawAll, false, false);
    });
    EXPECT_TRUE(p.empty());
}

TEST(LinePainter, PolylineFadesAndHandsDashesToTheDevice)
{
    const std::vector<CDPoint> points{{1, 1}, {2, 1}, {2, 2}};
    auto p = PaintInches([&](auto& g) {
        DrawPolyline(g, nullptr, points, Style(kPenSolid, 0.02, 0, 1), nullptr, kLineDrawAll, 128);
    });
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].kind, EPrimitive::Polyline);
    EXPECT_EQ(p[0].penColor.alpha(), 128);
    // The style asks for a solid pen, yet with an alpha of 128 the recorded stroke carries a dash
    // pattern.
    EXPECT_EQ(p[0].dashes, (QVector<qreal>{3, 1, 3, 1, 1, 1}));
    EXPECT_EQ(p[1].points[0], QPointF(200, 200));  // the end arrow on the last segment

    ChartDrawContext context;
    context.offScreen = true;
    p = PaintInches([&](auto& g) {
        DrawPolyline(g, &context, points, Style(kPenDotted, 0.02), nullptr, kLineDrawAll, 255);
    });
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].penStyle, Qt::DotLine);
    // All three points arrive in one primitive, so the device can carry the dots on round the
    // corner instead of starting again at each segment.
    EXPECT_EQ(p[0].points.size(), 3);
}

TEST(LinePainter, SegmentOnDeviceInPixels)
{
    const auto p = PaintInches([](auto& g) {
        // The points are already in device pixels and must not be scaled again, but the pen width
        // is still in inches: 0.02 becomes 2 pixels.
        DrawLineSegmentOnDC(g, nullptr, {100, 100}, {300, 100}, Style(kPenSolid, 0.02), nullptr,
                            true);
    });
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].points[1], QPointF(300, 100));
    EXPECT_NEAR(p[0].penWidth, 2, 1e-9);
}

TEST(LinePainter, HugeShadowOffsetsSpreadABoundedNumberOfCopies)
{
    const CShadowStyle raised = Shadow(CShadowStyle::kShadowRaised, 1e6, 0);
    const auto p = PaintInches([&](auto& g) {
        DrawLineSegment(g, nullptr, {1, 1}, {3, 1}, Style(kPenDashed, 0.02), &raised,
                        kLineDrawShadow, false, false);
    });
    // The offset is 1e8 pixels, so copies one pixel apart would never finish. Each side stops at
    // 2048 copies, spread about 48828 pixels apart so that the last still lands on the full
    // offset.
    ASSERT_EQ(p.size(), 2u * 2048);
    EXPECT_NEAR(p[2047].points[0].x(), 100 + 1e8, 1);  // the last copy at the offset
}

TEST(LinePainter, DamagedWidthsAndPointsDrawNothingHarmful)
{
    const double nan = std::nan("");
    const auto p = PaintInches([&](auto& g) {
        DrawLineSegment(g, nullptr, {1, 1}, {3, 1}, Style(kPenSolid, nan, 0, 2), nullptr,
                        kLineDrawAll, true, true);
        DrawLineSegment(g, nullptr, {nan, 1}, {3, nan}, Style(kPenSolid, 0.02), nullptr,
                        kLineDrawAll, false, false);
        DrawPolyline(g, nullptr, {{1, 1}}, Style(kPenSolid, -1), nullptr, kLineDrawAll, 255);
        DrawPolyline(g, nullptr, {{1, 1}, {nan, 2}}, Style(kPenSolid, 0.02), nullptr, kLineDrawAll,
                     255);
    });
    // The bad width falls back to 0, Qt's thinnest pen, and the line stays. Points that are not
    // numbers and a polyline of one point draw nothing. The start has kind 0 and stays bare
    // although the end is square, so there is one polygon and not two.
    ASSERT_EQ(p.size(), 2u);  // the first line, thinnest, with its square end
    EXPECT_EQ(p[0].penWidth, 0);
    EXPECT_EQ(p[1].kind, EPrimitive::Polygon);
}

TEST(LinePainter, CutsTooThinToShowAreLeftOutOnlyOnScreen)
{
    enum EContext { kNone, kScreen, kOffScreen, kHiddenSelection };
    struct SCase {
        double zoom;  // device pixels per inch over 100
        EContext context;
        bool turned;
        QRectF rect;
        bool unseen;
    };
    // Thickness in pixels is inches x 100 x zoom. At zoom 0.001 a cut of 0.02 is 0.002 pixels,
    // while one of 100 inches is still 10 pixels. The rectangle with negative sizes covers the
    // same kind of strip and must be judged by its extent, not by its sign.
    const SCase cases[] = {
        // At 100 % a stretch 1/50 inch thick is two pixels: kept.
        {1, kScreen, false, QRectF(0, 0, 2, 0.02), false},
        // Far out it is 1/500 pixel: left out, across or along.
        {0.001, kScreen, false, QRectF(0, 0, 2, 0.02), true},
        {0.001, kScreen, false, QRectF(0, 0, 0.02, 2), true},
        {0.001, kScreen, false, QRectF(2, 2, -2, -0.02), true},
        // A large cut keeps its place however far out.
        {0.001, kScreen, false, QRectF(0, 0, 100, 100), false},
        // Outputs, paints without a context and turned surfaces keep every cut.
        {0.001, kOffScreen, false, QRectF(0, 0, 2, 0.02), false},
        {0.001, kHiddenSelection, false, QRectF(0, 0, 2, 0.02), false},
        {0.001, kNone, false, QRectF(0, 0, 2, 0.02), false},
        {0.001, kScreen, true, QRectF(0, 0, 2, 0.02), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.context << " " << c.turned);
        ChartDrawContext context;
        context.offScreen = c.context == kOffScreen;
        context.hideSelection = c.context == kHiddenSelection;
        bool unseen = false;
        PaintInches([&](qvplatform::CGraphics& g) {
            // Scale and rotation are set before the cuts object is made from the graphics, so it
            // sees the surface as it will be drawn on.
            g.SetPageScale(c.zoom);
            if (c.turned) {
                QTransform turn;
                turn.rotate(30);
                g.SetTransform(turn);
            }
            const CUnseenCuts cuts(g, c.context == kNone ? nullptr : &context);
            // The answer is carried out through a captured variable, as the recorded primitives
            // say nothing about it. It starts as false, so the cases that expect true also prove
            // that the lambda ran.
            unseen = cuts.IsUnseen(c.rect);
        });
        EXPECT_EQ(unseen, c.unseen);
    }
}
