/*
 * Checks how boxes are painted, measured and hit, from the shadow and body up to pictures, cell
 * borders and content. Most painting tests draw on a small canvas measured in inches and sample
 * single points, while the side borders are recorded as primitives so that their joins can be
 * counted. Style values go in first, then derived frame metrics where a frame is used, then the
 * draw call. A draw context, when given, alters the result through its pass, scale and dimming
 * flags. The layout tests place elements by hand through a fake arranger, which has to be detached
 * from the box before it goes out of scope.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "BoxContentFakes.h"
#include "BoxTreeFakes.h"
#include "RecordingPaintDevice.h"
#include "RenderingFakes.h"
#include "boxes/BoxDrawing.h"
#include "boxes/content/BoxContentPainter.h"
#include "boxes/content/CQVField.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/content/PictureItemPainter.h"
#include "boxes/style/BoxBodyPainter.h"
#include "boxes/style/CQVBoxShadow.h"
#include "boxes/style/CQVBoxStyle.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVSelection.h"
#include "scene/ChartDrawContext.h"
#include "styles/CQvImageStyle.h"

using namespace ywx;
using qvtest::CBorderItem;
using qvtest::CFakePicture;
using qvtest::CGridArranger;
using qvtest::CRecordingPicture;
using qvtest::SInchCanvas;
using qvtest::SolidBorder;

namespace {

constexpr double kPt = 1.0 / 72;
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Colours keep red in the low byte and blue in the third, so 0x0000FF compares equal to kRed and
// 0xFF0000 to kBlue.
CShadowStyle Shadow(int32_t type, double x, double y, int32_t direction = 0)
{
    CShadowStyle s(CShadowStyle::kAllFieldsMask);
    s.style = type;
    s.offsetX = x;
    s.offsetY = y;
    s.direction = direction;
    s.shadowColor = 0x0000FF;  // red
    s.hiliteColor = 0xFF0000;  // blue
    return s;
}

CBoxStyle RectStyle(int32_t frameType = CBoxStyle::kFrameNone)
{
    CBoxStyle s(CBoxStyle::kAllFieldsMask);
    s.shape = CBoxStyle::kShapeRect;
    s.frameStyle = frameType;
    s.lineStyle = kPenSolid;
    return s;
}

// Compares the three channels and ignores alpha and colour spec, which QColor's own equality would
// also take into account.
bool Same(const QColor& a, const QColor& b)
{
    return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}

}  // namespace

TEST(BoxShadow, OffsetsDirectionsUnitsAndGhosting)
{
    struct SCase {
        const char* name;
        CShadowStyle shadow;
        bool pixels;
        double dx, dy;
    };
    // An offset of 0.005 inch is below 1/72, about 0.0139, and is raised to it, while a zero
    // offset stays zero. On the pixel page 0.1 inch at 96 pixels per inch gives 9.6.
    const SCase cases[] = {
        {"a short offset is one point", Shadow(kBoxShadowDrop, 0.005, 0), false, kPt, 0},
        {"direction 2 negates both", Shadow(kBoxShadowDrop, 0.1, 0.1, 2), false, -0.1, -0.1},
        {"a pixel page scales by the resolution", Shadow(kBoxShadowDrop, 0.1, 0), true, 9.6, 0},
    };
    const CDRect box(1, 1, 2, 2);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SInchCanvas canvas;
        if (c.pixels) {
            // Switched before the shadow is built, as the constructor is handed the graphics whose
            // unit scales the offset.
            canvas.g->SetPageUnit(qvplatform::kUnitPixel);
        }
        const CQVBoxShadow shadow(*canvas.g, nullptr, RectStyle(), c.shadow, box, false, false);
        EXPECT_NEAR(shadow.GetOffset().x, c.dx, 1e-12);
        EXPECT_NEAR(shadow.GetOffset().y, c.dy, 1e-12);
        EXPECT_NEAR(shadow.GetShadowRect().left, box.left + c.dx, 1e-12);
        EXPECT_NEAR(shadow.GetShadowRect().top, box.top + c.dy, 1e-12);
    }

    SInchCanvas canvas;
    ChartDrawContext context;
    // Dimming on screen keeps the red and lowers its alpha to 32. Off screen the same shadow
    // becomes an opaque grey instead, which is why the later check compares whole colours.
    context.dimmed = true;
    const CQVBoxShadow screen(*canvas.g, &context, RectStyle(), Shadow(1, 0.1, 0.1), box, false,
                              false);
    EXPECT_EQ(screen.GetFirstColour().alpha(), 32);
    EXPECT_TRUE(Same(screen.GetFirstColour(), kRed));
    context.offScreen = true;
    const CQVBoxShadow printed(*canvas.g, &context, RectStyle(), Shadow(1, 0.1, 0.1), box, false,
                               false);
    EXPECT_EQ(printed.GetFirstColour(), QColor(160, 160, 160));

    // The gradient kind starts 0.1 inch inside the corner the shadow falls to.
    const CQVBoxShadow gradient(*canvas.g, nullptr, RectStyle(), Shadow(10, 0.1, 0.1, 1), box,
                                false, false);
    // The float literal matters: 0.1f differs from 0.1 by about 1.5e-9, far more than the
    // tolerance of 1e-12. The centre lies near (1.1, 1.9), by the lower left corner.
    EXPECT_NEAR(gradient.GradientCentre().x(), box.left + 0.1f, 1e-12);
    EXPECT_NEAR(gradient.GradientCentre().y(), box.bottom - 0.1f, 1e-12);
}

TEST(BoxShadow, PaintedKinds)
{
    const CDRect box(0.5, 0.5, 1.5, 1.5);
    // A bevel: the side the offset points to takes the shadow colour, the other the highlight;
    // the sunken kind exchanges them.
    for (int type : {int(kBoxShadowRaised), int(kBoxShadowSunken)}) {
        SCOPED_TRACE(type);
        SInchCanvas canvas;
        CQVBoxShadow(*canvas.g, nullptr, RectStyle(), Shadow(type, 0.1, 0.1), box, false, false)
            .Draw(*canvas.g, nullptr);
        // Both probes lie 0.05 outside the box's sides at 0.5 and 1.5, within the 0.1 that the
        // bevel covers.
        const QColor lowerRight = canvas.At(1.55, 1.0);
        const QColor upperLeft = canvas.At(0.45, 1.0);
        EXPECT_TRUE(Same(lowerRight, type == kBoxShadowRaised ? kRed : kBlue));
        EXPECT_TRUE(Same(upperLeft, type == kBoxShadowRaised ? kBlue : kRed));
    }
    // The "diff" kind moves left by at most half the box.
    SInchCanvas canvas;
    // The box is 1 wide, so the offset of 0.8 is cut to 0.5 and the shadow spans x from 0 to 1 and
    // y from 0.7 to 1.7. With the whole offset it would end at x = 0.7 and miss the probe at 0.95.
    CQVBoxShadow(*canvas.g, nullptr, RectStyle(), Shadow(kBoxShadowDiff, 0.8, 0.2), box, false,
                 false)
        .Draw(*canvas.g, nullptr);
    EXPECT_TRUE(Same(canvas.At(0.1, 1.6), kRed));
    // Covered by a shadow moved half the box left, not by one moved the whole offset.
    EXPECT_TRUE(Same(canvas.At(0.95, 1.69), kRed));
    EXPECT_TRUE(Same(canvas.At(1.4, 1.6), Qt::white));
    // A drop shadow of an unfilled box stays out of the box.
    SInchCanvas drop;
    // The shadow spans 0.7 to 1.7 both ways. The point (1.2, 1.2) lies in both shadow and box, so
    // it stays white because the box area is left out.
    CQVBoxShadow(*drop.g, nullptr, RectStyle(), Shadow(kBoxShadowDrop, 0.2, 0.2), box, true, false)
        .Draw(*drop.g, nullptr);
    EXPECT_TRUE(Same(drop.At(1.6, 1.6), kRed));
    EXPECT_TRUE(Same(drop.At(1.2, 1.2), Qt::white));
    // Kind 0 and unknown kinds paint nothing.
    for (int type : {int(kBoxShadowNone), 11}) {
        SInchCanvas none;
        CQVBoxShadow(*none.g, nullptr, RectStyle(), Shadow(type, 0.2, 0.2), box, false, false)
            .Draw(*none.g, nullptr);
        EXPECT_TRUE(Same(none.At(1.6, 1.6), Qt::white));
    }
}

TEST(BoxBody, FramePenAndCornerCut)
{
    CQVBoxStyle style;
    style.frameStyle = CBoxStyle::kFrameSingleSingle;
    // Must follow the choice of frame style, since the widths read below come from the derived
    // metrics.
    style.DeriveFrameMetrics();
    const SFrameWidths w = FrameWidthsOf(style);
    EXPECT_NEAR(w.total, 4 * kPt, 1e-12);
    // The positions are fractions of the total width: of 4 points, the outer lines take 1 each and
    // the gap between them takes 2.
    const auto positions = w.CompoundPositions();
    EXPECT_NEAR(positions[0], 0, 1e-12);
    EXPECT_NEAR(positions[1], 0.25, 1e-12);
    EXPECT_NEAR(positions[2], 0.75, 1e-12);
    EXPECT_NEAR(positions[3], 1, 1e-12);
    // The hairline flag is read when the widths are asked for, so it brings the total to 0 without
    // deriving the metrics again.
    style.hairline = 1;
    EXPECT_EQ(FrameWidthsOf(style).total, 0);

    // The cut is a quarter of the shorter side, worked out in the argument's type: 7 / 4 is 1 for
    // integers and 1.75 for float and double.
    EXPECT_EQ(CornerCutSize(10, 7), 1);
    EXPECT_FLOAT_EQ(CornerCutSize(10.0f, 7.0f), 1.75f);
    EXPECT_DOUBLE_EQ(CornerCutSize(10.0, 7.0), 1.75);

    const ChartDrawContext* none = nullptr;
    EXPECT_EQ(FramePenColour(0x0000FF, none), kRed);
    ChartDrawContext ghost;
    ghost.dimmed = true;
    EXPECT_EQ(FramePenColour(0x0000FF, &ghost).alpha(), 32);
    // With selection hidden, the dimmed pen turns from translucent red into an opaque grey. The
    // grey is 170, not the 160 used for shadows.
    ghost.hideSelection = true;
    EXPECT_EQ(FramePenColour(0x0000FF, &ghost), QColor(170, 170, 170));
    // Qt counts dash lengths in pen widths, so {3, 1} is a dash of three widths followed by a gap
    // of one.
    EXPECT_EQ(FrameDashPattern(kPenDashed), QVector<qreal>({3, 1}));
    EXPECT_EQ(FrameDashPattern(kPenDotted), QVector<qreal>({1, 1}));
    EXPECT_TRUE(FrameDashPattern(kPenNone).isEmpty());
}

TEST(BoxBody, FillFrameAndKeepEmpty)
{
    const CDRect rect(0.5, 0.5, 2.0, 1.5);
    for (bool keepEmpty : {false, true}) {
        SCOPED_TRACE(keepEmpty);
        // The grey ground tells an unpainted interior from one filled with white.
        SInchCanvas canvas(300, 300, Qt::gray);
        CQVBoxStyle style;
        style.shape = CBoxStyle::kShapeRect;
        style.frameStyle = CBoxStyle::kFrameQuad;
        style.lineColor = 0xFF0000;
        style.lineStyle = kPenSolid;
        style.DeriveFrameMetrics();
        style.Draw(*canvas.g, nullptr, rect, keepEmpty, false);
        EXPECT_TRUE(Same(canvas.At(1.2, 1.0), keepEmpty ? QColor(Qt::gray) : QColor(Qt::white)));
        // The frame lies inside the rectangle.
        EXPECT_TRUE(Same(canvas.At(0.51, 1.0), kBlue));
        EXPECT_TRUE(Same(canvas.At(0.48, 1.0), Qt::gray));
    }
    // In the shadow pass only the shadow; a tiny box is one rectangle of the line colour.
    SInchCanvas canvas;
    CQVBoxStyle style;
    style.shape = CBoxStyle::kShapeRect;
    style.background.kind = CBackgroundValue::kSimpleColor;
    style.background.color = 0x00FF00;
    // The qualified name selects the shadow kind that the box style inherits from CShadowStyle.
    style.CShadowStyle::style = kBoxShadowDrop;
    style.offsetX = style.offsetY = 0.2;
    style.shadowColor = 0x0000FF;
    ChartDrawContext context;
    context.pass = kPassShadows;
    style.Draw(*canvas.g, &context, rect, false, false);
    EXPECT_TRUE(Same(canvas.At(2.1, 1.6), kRed));
    // The shadow spans x from 0.7 to 2.2 and y from 0.7 to 1.7, so it also runs under the box. The
    // body pass then paints green over it on the same canvas, which is why shadows come first.
    EXPECT_TRUE(Same(canvas.At(1.0, 1.0), kRed));
    context.pass = kPassTreeBoxes;
    style.Draw(*canvas.g, &context, rect, false, false);
    EXPECT_TRUE(Same(canvas.At(1.0, 1.0), QColor(0, 255, 0)));

    SInchCanvas tiny;
    // Small enough for the tiny box case. The line colour is set to blue so that it can be told
    // from the green background, which is what the centre shows.
    context.scale = 0.01;
    style.lineColor = 0xFF0000;
    style.Draw(*tiny.g, &context, CDRect(1, 1, 2, 2), false, false);
    EXPECT_TRUE(Same(tiny.At(1.5, 1.5), QColor(0, 255, 0)));
    // A tiny box gets no shadow: at full scale the shadow would span 1.2 to 2.2 and cover the
    // probe at 1.5.
    context.pass = kPassShadows;
    SInchCanvas tinyShadow;
    style.Draw(*tinyShadow.g, &context, CDRect(1, 1, 2, 2), false, false);
    EXPECT_TRUE(Same(tinyShadow.At(1.5, 1.5), Qt::white));
}

TEST(BoxBody, SideBordersJoinEqualSides)
{
    const auto record = [](const CBoxStyle* l, const CBoxStyle* t, const CBoxStyle* r,
                           const CBoxStyle* b) {
        // At 72 units per inch the recorded coordinates are in points: the rectangle (1, 1, 3, 2)
        // becomes (72, 72, 216, 144).
        qvtest::CRecordingPaintDevice device(400, 400, 72);
        {
            // The inner block ends the painter before the device's primitives are read.
            QPainter painter(&device);
            qvplatform::CGraphics g(painter, 72, 72);
            g.SetPageUnit(qvplatform::kUnitInch);
            DrawSideBorders(g, CDRect(1, 1, 3, 2), l, t, r, b, nullptr);
        }
        return device.Primitives();
    };
    const CBoxStyle a = SolidBorder(CBoxStyle::kFrameSingle, 0x0000FF);
    const CBoxStyle other = SolidBorder(CBoxStyle::kFrameDouble, 0x0000FF);

    // Four equal sides make one closed line: four corners plus the first one repeated.
    auto p = record(&a, &a, &a, &a);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].points.size(), 5);
    EXPECT_EQ(p[0].points.front(), p[0].points.back());

    // The bottom differs, so left, top and right join into one open line that runs from the lower
    // left corner, over the top, to the lower right. The bottom follows as a piece of its own with
    // two points.
    p = record(&a, &a, &a, &other);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].points.size(), 4);
    EXPECT_EQ(p[0].points[0], QPointF(72, 144));
    EXPECT_EQ(p[0].points[3], QPointF(216, 144));
    EXPECT_EQ(p[1].points.size(), 2);
    EXPECT_NEAR(p[1].penWidth, 2, 1e-9);

    // No style, no frame, or no colour: nothing.
    CBoxStyle noColour = a;
    noColour.lineColor = kNoColor;
    EXPECT_TRUE(record(nullptr, &noColour, nullptr, nullptr).empty());

    // A style that lacks a field is shown as a 4-point hatched line.
    CBoxStyle partial = a;
    // Clearing the mask bit makes the colour count as missing, although the field still holds its
    // value. That differs from kNoColor above, which draws nothing.
    partial.mask &= ~CBoxStyle::kMaskLineColor;
    p = record(nullptr, nullptr, nullptr, &partial);
    ASSERT_FALSE(p.empty());
    for (const auto& primitive : p) {
        EXPECT_NEAR(primitive.penWidth, 4, 1e-9);
        EXPECT_NEAR(primitive.bounds.top(), 144, 1e-6);
    }
}

TEST(PictureItem, TargetSizeAndFitting)
{
    CQvImageStyle style(CQvImageStyle::kAllFieldsMask);
    style.sizeMode = CQvImageStyle::kSizeStandard;
    // The scales are percentages of a standard size of 20 by 25 points: 200 % of 20 is 40, and 50
    // % of 25 is 12.5.
    style.scaleX = 200;
    style.scaleY = 50;
    double w = 0;
    double h = 0;
    GetPictureTargetSize(style, w, h);
    EXPECT_NEAR(w, 40 * kPt, 1e-12);
    EXPECT_NEAR(h, 12.5 * kPt, 1e-12);

    // A wide picture in a square area: the spare height goes by the vertical alignment.
    const QRectF area(0, 0, 2, 2);
    // A 4 by 1 picture fits the 2 by 2 area as 2 by 0.5, which leaves 1.5 spare. Value 8 puts all
    // of it above the picture, 24 half of it and 0 none.
    const struct {
        uint8_t align;
        double top;
    } cases[] = {{8, 1.5}, {24, 0.75}, {0, 0}};
    for (const auto& c : cases) {
        style.align = c.align;
        const QRectF r = FitPictureRect(area, 4, 1, &style);
        EXPECT_NEAR(r.top(), c.top, 1e-12);
        EXPECT_NEAR(r.height(), 0.5, 1e-12);
        EXPECT_NEAR(r.width(), 2, 1e-12);
    }
    // Without a style the picture is centred: 1 by 4 becomes 0.5 by 2, with 0.75 on either side.
    const QRectF tall = FitPictureRect(area, 1, 4, nullptr);
    EXPECT_NEAR(tall.left(), 0.75, 1e-12);
    const QRectF wide = FitPictureRect(area, 4, 1, nullptr);
    EXPECT_NEAR(wide.top(), 0.75, 1e-12);
    // A picture without width has no usable ratio, so the area comes back unchanged.
    EXPECT_EQ(FitPictureRect(area, 0, 1, nullptr), area);
}

TEST(PictureItem, DrawsFadedWhenGhostedAndMeasuresWithItsShadow)
{
    CRecordingPicture image;
    image.width = 1;
    image.height = 1;
    // The fake picture refers to the image by address, so the image is declared first and outlives
    // it.
    XPtr<CFakePicture> picture(new CFakePicture(&image));
    CQvImageStyle style(CQvImageStyle::kAllFieldsMask);
    style.sizeMode = 2;
    style.align = CQvImageStyle::kAlignCenterAcross;
    style.frameStyle = CBoxStyle::kFrameNone;
    SInchCanvas canvas;
    ChartDrawContext context;
    DrawPictureItem(*canvas.g, &context, CDRect(0, 0, 2, 1), picture.Get(), style, nullptr,
                    nullptr);
    EXPECT_EQ(image.transparency, 0.0f);
    // Fitted into the wide room, centred.
    EXPECT_NEAR(image.drawn.left(), 0.5, 1e-9);
    EXPECT_NEAR(image.drawn.width(), 1, 1e-9);
    context.dimmed = true;
    DrawPictureItem(*canvas.g, &context, CDRect(0, 0, 2, 1), picture.Get(), style, nullptr,
                    nullptr);
    EXPECT_FLOAT_EQ(image.transparency, 0.8f);
    // Without a picture nothing is drawn and nothing fails.
    DrawPictureItem(*canvas.g, nullptr, CDRect(0, 0, 2, 1), nullptr, style, nullptr, nullptr);
    // The two calls with a picture account for both draws; the call without one adds nothing.
    EXPECT_EQ(image.draws, 2);

    CDPoint total, size, offset;
    style.sizeMode = CQvImageStyle::kSizeStandard;
    style.frameStyle = CBoxStyle::kFrameSingle;
    // Without a picture the standard 20 by 25 points are used, and the single frame adds 2 points
    // each way. With no shadow the total equals the size.
    MeasurePictureItem(nullptr, style, nullptr, total, size, offset);
    EXPECT_NEAR(size.x, 20 * kPt + 2 * kPt, 1e-12);
    EXPECT_NEAR(size.y, 25 * kPt + 2 * kPt, 1e-12);
    EXPECT_EQ(total, size);
    const CShadowStyle shadow = Shadow(kBoxShadowDrop, 0.1, 0.2, 2);
    // Direction 2 sends the shadow to the upper left, by -0.1 and -0.2. The picture is therefore
    // moved by +0.1 and +0.2 to make room, and the total width grows by the same 0.1.
    MeasurePictureItem(picture.Get(), style, &shadow, total, size, offset);
    EXPECT_NEAR(size.x, 1 + 2 * kPt, 1e-12);
    EXPECT_NEAR(offset.x, 0.1, 1e-12);
    EXPECT_NEAR(offset.y, 0.2, 1e-12);
    EXPECT_NEAR(total.x, size.x + 0.1, 1e-12);
}

TEST(CellBorders, EdgeSidesBecomeOnePieceOfTheOutline)
{
    XPtr<qvtest::CTreePosition> position(new qvtest::CTreePosition());
    CQVBox box(nullptr, nullptr, position.Get(), 1);
    box.SetRect(0, 0, 2, 1);
    CGridArranger arranger;
    box.SetLayoutManager(&arranger);
    CBorderItem item;
    CQVLabel label(&box, &item, &arranger);
    arranger.elements.push_back(&label);
    // With its outer size the label covers (0.2, 0.2) to (1.2, 0.7) of a box that is 2 by 1.
    label.origin = CDPoint(0.2, 0.2);
    label.outerSize = CDPoint(1.0, 0.5);
    label.firstInCell = label.lastInCell = true;
    label.reachBoxEdge = true;

    const CDRect content(0, 0, 2, 1);
    SCellSides sides;
    CDRect r;
    bool atEdge = false;
    CExtBorderList extended;
    // Without borders the cell is not bordered.
    EXPECT_FALSE(GetCellBorderRect(box, label, arranger, content, sides, r, atEdge, extended));

    const CBoxStyle border = SolidBorder(CBoxStyle::kFrameSingle);
    // Keys 1 and 4 are the left and bottom sides, as the last checks of this test show.
    item.borders.emplace(1, border);
    item.borders.emplace(4, border);
    ASSERT_TRUE(GetCellBorderRect(box, label, arranger, content, sides, r, atEdge, extended));
    EXPECT_TRUE(atEdge);
    EXPECT_EQ(r, content);
    ASSERT_EQ(extended.size(), 1u);
    // The bordered sides move out to the box edge, left from 0.2 to 0 and bottom from 0.7 to 1.0,
    // while top and right stay on the label. The piece goes to the extended list, so the four side
    // pointers are left null and no border is drawn twice.
    EXPECT_EQ(extended[0].rect, CDRect(0, 0.2, 1.2, 1.0));
    for (const CBoxStyle* side : sides.sides) {
        EXPECT_EQ(side, nullptr);
    }

    // Not first in its cell, in the second column: the left border stays on the label's edge.
    arranger.columns = 2;
    arranger.gap = 0.1;
    label.column = 1;
    label.firstInCell = false;
    label.reachBoxEdge = false;
    // Emptied so that the check below cannot see the entry left by the previous call.
    extended.clear();
    ASSERT_TRUE(GetCellBorderRect(box, label, arranger, content, sides, r, atEdge, extended));
    EXPECT_FALSE(atEdge);
    EXPECT_TRUE(extended.empty());
    EXPECT_DOUBLE_EQ(r.left, 0.2);
    EXPECT_NE(sides.sides[kCellLeft], nullptr);
    EXPECT_NE(sides.sides[kCellBottom], nullptr);
    // The arranger is declared after the box and is destroyed before it, so the box must let go of
    // the pointer here.
    box.SetLayoutManager(nullptr);
}

TEST(BoxHit, ContentPartsBySelectionMode)
{
    XPtr<qvtest::CTreePosition> position(new qvtest::CTreePosition());
    CQVBox box(nullptr, nullptr, position.Get(), 1);
    box.SetRect(0, 0, 3, 1);
    CGridArranger arranger;
    box.SetLayoutManager(&arranger);
    XPtr<qvtest::CFakeItem> labelItem(new qvtest::CFakeItem);
    XPtr<qvtest::CFakeItem> fieldItem(new qvtest::CFakeItem);
    fieldItem->m_fieldId = 3;
    CQVLabel label(&box, labelItem.Get(), &arranger);
    CQVField field(&box, fieldItem.Get(), &arranger);
    arranger.elements = {&label, &field};
    // The label covers x from 0.1 to 1.1 and the field x from 1.5 to 2.5, both with y from 0.1 to
    // 0.6. The probe at 1.3 falls in the gap between them.
    arranger.cells[&label] = CDPoint(0.1, 0.1);
    arranger.cells[&field] = CDPoint(1.5, 0.1);
    label.outerSize = CDPoint(1, 0.5);
    field.outerSize = CDPoint(1, 0.5);

    const struct {
        CDPoint point;
        int mode;
        int part;
        bool element;
    } cases[] = {
        {{0.5, 0.3}, 0, kBoxHitLabel, true},
        {{2.0, 0.3}, 0, kBoxHitLabel, true},
        // Inside boxes only pictures are picked; a text field gives nothing.
        {{2.0, 0.3}, CQVSelection::kModeEditingPicture, kBoxHitNothing, false},
        {{0.5, 0.3}, CQVSelection::kModeEditingPicture, kBoxHitLabel, true},
        {{1.3, 0.3}, 0, kBoxHitNothing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x);
        // A new record for each case keeps an element found earlier from passing as a hit. The
        // element is set exactly in the cases that report a part.
        CBoxHitTestInfo record(nullptr);
        EXPECT_EQ(box.HitContent(record, c.mode, c.point), c.part);
        EXPECT_EQ(record.element != nullptr, c.element);
    }
    box.SetLayoutManager(nullptr);
}
