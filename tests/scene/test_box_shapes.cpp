/*
 * Checks the geometry and drawing of the box shapes against numbers worked out by hand. Tests
 * fetch shape objects through GetShapeByKind, pass them small rectangles and compare the resulting
 * outlines, spans, content rectangles and shadow bands. Figure turns a painter path into corner
 * points, so that the order of corners can be checked as well as the bounds, and ExpectRect
 * compares rectangles with a small tolerance. The last test paints through CGraphics onto a
 * recording device and reads back what was drawn.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include "RecordingPaintDevice.h"
#include "platform/graphics/CGraphics.h"
#include "scene/BoxShapes.h"
#include "scene/CQVShape.h"
#include "util/ScreenDpi.h"

using namespace ywx;
using qvplatform::kUnitInch;
using qvplatform::kUnitPixel;
using qvplatform::kUnitPoint;

namespace {

// Flattens the path and returns one subpath's points, from which the tests read corners by index.
// A closed figure repeats its first point at the end, so four corners give a size of 5. An index
// past the last subpath yields an empty polygon.
QPolygonF Figure(const QPainterPath& path, int index = 0)
{
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    return index < polygons.size() ? polygons[index] : QPolygonF();
}

void ExpectRect(const CDRect& r, double l, double t, double rr, double b)
{
    EXPECT_NEAR(r.left, l, 1e-12);
    EXPECT_NEAR(r.top, t, 1e-12);
    EXPECT_NEAR(r.right, rr, 1e-12);
    EXPECT_NEAR(r.bottom, b, 1e-12);
}

}  // namespace

TEST(BoxShapes, KindTableGivesClassNamesIconsAndFlags)
{
    struct SRow {
        int kind;
        int nameId;
        int iconId;
        bool device, rectangular, clips, inner;
        int join;
    };
    const SRow rows[] = {
        {0, 3013, 3302, true, true, false, false, 0},
        {1, 3013, 3302, true, true, false, false, 0},
        {2, 3028, 3301, true, false, false, false, 0},
        {3, 3026, 3304, true, false, false, false, 0},
        {4, 3029, 3306, true, false, true, false, 2},
        {5, 3030, 3307, true, false, true, false, 0},
        {6, 3031, 3308, false, true, false, true, 0},
        {7, 3032, 3309, false, true, false, true, 0},
        {8, 3033, 3310, false, false, true, true, 2},
        {9, 3034, 3311, false, true, false, true, 0},
        {100, -1, -1, true, true, false, false, 0},
        {101, 3027, 3303, false, false, true, false, 0},
        {102, 3028, 3301, true, false, false, false, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.kind);
        const CQVShape& shape = GetShapeByKind(row.kind);
        EXPECT_EQ(shape.GetNameId(), row.nameId);
        EXPECT_EQ(shape.GetIconId(), row.iconId);
        EXPECT_EQ(shape.HasDeviceOutline(), row.device);
        EXPECT_EQ(shape.IsRectangular(), row.rectangular);
        EXPECT_EQ(shape.ClipsContent(), row.clips);
        EXPECT_EQ(shape.HasInnerShape(), row.inner);
        EXPECT_EQ(shape.GetLineJoin(), row.join);
    }
    // Kinds outside the table are the rectangle.
    for (const int kind : {10, 99, 103, -1}) {
        // Compares addresses, so an unknown kind must yield the very same object as kind 0, not
        // just an equal one. The values lie around the table's two runs, 0 to 9 and 100 to 102.
        EXPECT_EQ(&GetShapeByKind(kind), &GetShapeByKind(0)) << kind;
    }
    EXPECT_NE(dynamic_cast<const CRectShape*>(&GetShapeByKind(1)), nullptr);
}

TEST(BoxShapes, RoundRectangleClampsItsOutlineButNotItsSpans)
{
    const CQVShape& shape = GetShapeByKind(kShapeRoundRect);
    QPainterPath path;
    // The radius is 0.125 inch, but a width of 0.2 leaves room for only 0.1 on each side, so the
    // arc begins at y = 0.1.
    shape.AddOutline(QRectF(0, 0, 0.2, 1), path, kUnitInch);
    // The first corner arc starts at the left side, one (clamped) radius below the top.
    EXPECT_NEAR(path.elementAt(0).x, 0.0, 1e-9);
    EXPECT_NEAR(path.elementAt(0).y, 0.1, 1e-9);
    EXPECT_NEAR(path.boundingRect().width(), 0.2, 1e-9);

    // In points the radius is 9.
    QPainterPath points;
    // The radius is a fixed length converted to the unit passed in: 0.125 inch times 72 points is
    // 9.
    shape.AddOutline(QRectF(0, 0, 72, 72), points, kUnitPoint);
    EXPECT_NEAR(points.elementAt(0).y, 9.0, 1e-9);

    const CDRect rect(0, 0, 0.2, 1);
    double left = 0, right = 0;
    // The span uses the full 0.125 even here, so on the top edge the left end, 0.125, lies to the
    // right of the right end, 0.075. Callers must expect such crossed ends on narrow boxes.
    shape.GetHorizontalSpan(rect, 0.0, left, right);
    EXPECT_NEAR(left, 0.125, 1e-12);
    EXPECT_NEAR(right, 0.2 - 0.125, 1e-12);
    shape.GetHorizontalSpan(rect, 0.125, left, right);
    EXPECT_DOUBLE_EQ(left, 0.0);
    EXPECT_DOUBLE_EQ(right, 0.2);
    double top = 0, bottom = 0;
    shape.GetVerticalSpan(CDRect(0, 0, 1, 1), 1.0, top, bottom);
    EXPECT_NEAR(top, 0.125, 1e-12);
    EXPECT_NEAR(bottom, 0.875, 1e-12);

    CDRect content(0, 0, 1, 1);
    shape.OuterToContent(content, false);
    // The inset is where the corner's diagonal meets the arc: 0.125 * (1 - 1/sqrt(2)) = 0.0366.
    const double i = 0.03661165235168156;
    ExpectRect(content, i, i, 1 - i, 1 - i);
    shape.ContentToOuter(content, true);
    ExpectRect(content, 0, 0, 1, 1);
    const CDSize inset = shape.GetContentInset(false, content, 0.1, {});
    EXPECT_NEAR(inset.cx, -(i + 0.1), 1e-12);
}

TEST(BoxShapes, FivePixelRoundRectangleFollowsTheScreen)
{
    const SScreenDpi dpi = GetScreenDpi();
    // A cast to a reference throws std::bad_cast if the kind maps to another class, which fails
    // the test, so no null check is needed.
    const auto& shape = dynamic_cast<const CRoundRectShape&>(GetShapeByKind(kShapeTZNRoundRect));
    EXPECT_DOUBLE_EQ(shape.GetCornerRadius(), 5 / dpi.x);
}

TEST(BoxShapes, RoundRectangleWithoutRadiusIsTheRectangle)
{
    // The five-pixel shape before the screen's resolution is known.
    class CNoRadius final : public CRoundRectShape {
    public:
        // Only the radius is replaced; outline and spans still run the base class code, which has
        // to cope with 0.
        double GetCornerRadius() const override { return 0; }
    } shape;
    QPainterPath path;
    shape.AddOutline(QRectF(0, 0, 2, 1), path, kUnitInch);
    EXPECT_EQ(Figure(path), QPolygonF(QRectF(0, 0, 2, 1)));
    double left = 0, right = 0;
    shape.GetHorizontalSpan(CDRect(0, 0, 2, 1), 0, left, right);
    EXPECT_DOUBLE_EQ(left, 0);
    EXPECT_DOUBLE_EQ(right, 2);
}

TEST(BoxShapes, OctagonAndRhombusGeometry)
{
    const CQVShape& octagon = GetShapeByKind(kShapeOctagon);
    QPainterPath path;
    octagon.AddOutline(QRectF(0, 0, 4, 2), path, kUnitInch);
    const QPolygonF p = Figure(path);
    EXPECT_EQ(p[0], QPointF(0.5, 0));
    EXPECT_EQ(p[2], QPointF(4, 0.5));
    double left = 0, right = 0;
    // The corner cut is 0.5 and runs at 45 degrees: at y = 0.2 it still takes 0.5 - 0.2 = 0.3 from
    // each side.
    octagon.GetHorizontalSpan(CDRect(0, 0, 4, 2), 0.2, left, right);
    EXPECT_NEAR(left, 0.3, 1e-12);
    EXPECT_NEAR(right, 3.7, 1e-12);
    CDRect rect(0, 0, 4, 2);
    octagon.OuterToContent(rect, false);
    ExpectRect(rect, 0.25, 0.25, 3.75, 1.75);

    const CQVShape& rhombus = GetShapeByKind(kShapeRhombus);
    // A purely vertical move joins the bottom and top vertices.
    QPainterPath band;
    // Both rhombi have their top and bottom vertices at x = 1, so the four band points lie on one
    // line and enclose no area.
    rhombus.AddSweepBand(QRectF(0, 0, 2, 2), QRectF(0, 3, 2, 2), band, kUnitInch);
    const QPolygonF b = Figure(band);
    EXPECT_EQ(b[0], QPointF(1, 2));
    EXPECT_EQ(b[1], QPointF(1, 5));
    EXPECT_EQ(b[2], QPointF(1, 3));
    EXPECT_EQ(b[3], QPointF(1, 0));
    // A horizontal move keeps within both ranges: bottom to bottom, top to top.
    QPainterPath across;
    rhombus.AddSweepBand(QRectF(0, 0, 2, 2), QRectF(5, 0, 2, 2), across, kUnitInch);
    EXPECT_EQ(Figure(across)[0], QPointF(1, 2));
    EXPECT_EQ(Figure(across)[1], QPointF(6, 2));
    EXPECT_EQ(Figure(across)[2], QPointF(6, 0));
    // A steep diagonal move leaves the ranges: the band runs along the side vertices.
    QPainterPath steep;
    // With a shift of (1, 5), the left vertex of the first, (0, 1), and the right vertex of the
    // second, (3, 6), bound the band. Using the top and bottom vertices here would make it
    // narrower than the shapes.
    rhombus.AddSweepBand(QRectF(0, 0, 2, 2), QRectF(1, 5, 2, 2), steep, kUnitInch);
    EXPECT_EQ(Figure(steep)[0], QPointF(0, 1));
    EXPECT_EQ(Figure(steep)[2], QPointF(3, 6));
}

TEST(BoxShapes, RectangleBandJoinsOppositeCorners)
{
    QPainterPath band;
    // The second square lies to the lower right, so the bottom-left and top-right corners are
    // farthest from the line of movement and bound the swept area.
    GetShapeByKind(0).AddSweepBand(QRectF(0, 0, 1, 1), QRectF(2, 3, 1, 1), band, kUnitInch);
    const QPolygonF b = Figure(band);
    EXPECT_EQ(b[0], QPointF(0, 1));  // bottom-left of the first
    EXPECT_EQ(b[1], QPointF(1, 0));  // top-right of the first
    EXPECT_EQ(b[2], QPointF(3, 3));  // top-right of the second
    EXPECT_EQ(b[3], QPointF(2, 4));  // bottom-left of the second
}

TEST(BoxShapes, CommentKeepsItsPointerGeometryAtAnySize)
{
    const CQVShape& shape = GetShapeByKind(kShapeComment);
    QPainterPath path;
    // The pointer has fixed sizes in inches: the body starts at x = 0.125 and the tip sits at y =
    // 0.625, although the box is only 0.5 high.
    shape.AddOutline(QRectF(0, 0, 2, 0.5), path, kUnitInch);
    const QPolygonF p = Figure(path);
    EXPECT_EQ(p[0], QPointF(0.125, 0));
    EXPECT_EQ(p[5], QPointF(0, 0.625));  // the tip, below this short box
    EXPECT_EQ(p[4], QPointF(0.125, 0.75));
    QPainterPath pixels;
    shape.AddOutline(QRectF(0, 0, 200, 100), pixels, kUnitPixel);
    // The same tip in pixels: 0.625 inch times 96 is 60.
    EXPECT_EQ(Figure(pixels)[5], QPointF(0, 60));
    CDRect rect(0, 0, 1, 1);
    shape.OuterToContent(rect, false);
    EXPECT_DOUBLE_EQ(rect.left, 0.125);
    // Stroked, the outline moves inwards by half the pen.
    const QPolygonF stroked = CCommentShape::Outline(QRectF(0, 0, 2, 1), kUnitInch, 0.02);
    EXPECT_NEAR(stroked[1].x(), 1.99, 1e-12);
    EXPECT_NEAR(stroked[5].x(), 0.01, 1e-12);
}

TEST(BoxShapes, TriangleAndEllipseSpans)
{
    const CQVShape& triangle = GetShapeByKind(kShapeTriangle);
    const CDRect rect(0, 0, 2, 1);
    double l = 0, r = 0;
    triangle.GetHorizontalSpan(rect, 0, l, r);
    EXPECT_DOUBLE_EQ(l, 1);
    EXPECT_DOUBLE_EQ(r, 1);
    triangle.GetHorizontalSpan(rect, 1, l, r);
    EXPECT_DOUBLE_EQ(l, 0);
    EXPECT_DOUBLE_EQ(r, 2);
    // With a height of zero there is no slope to divide by, so the span must fall on the middle, x
    // = 1.
    triangle.GetHorizontalSpan(CDRect(0, 1, 2, 1), 1, l, r);
    EXPECT_DOUBLE_EQ(l, 1);
    EXPECT_DOUBLE_EQ(r, 1);
    double t = 0, b = 0;
    triangle.GetVerticalSpan(rect, 0.5, t, b);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(b, 1);

    const CQVShape& ellipse = GetShapeByKind(kShapeCircle);
    ellipse.GetHorizontalSpan(rect, 0.5, l, r);
    EXPECT_DOUBLE_EQ(l, 0);
    EXPECT_DOUBLE_EQ(r, 2);
    // Heights outside the ellipse have no crossing, so both ends collapse onto the centre rather
    // than becoming the root of a negative number.
    for (const double y : {-0.1, 1.1}) {
        ellipse.GetHorizontalSpan(rect, y, l, r);
        EXPECT_DOUBLE_EQ(l, 1);
        EXPECT_DOUBLE_EQ(r, 1);
    }
    ellipse.GetHorizontalSpan(CDRect(1, 1, 1, 1), 1, l, r);
    EXPECT_DOUBLE_EQ(l, 1);
    EXPECT_DOUBLE_EQ(r, 1);
    ellipse.GetVerticalSpan(rect, 3, t, b);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(b, 0.5);
}

TEST(BoxShapes, ContentRectanglesAndOuterOnly)
{
    struct SCase {
        int kind;
        bool outerOnly;
        CDRect content;
    };
    // The inscribed rectangle leaves 1 - 1/sqrt(2) of the half-axis on each side: 2 * 0.2929 =
    // 0.5858. The integer division 4 / 2 is exact.
    const double e = 4 / 2 * 0.2928932188134524;
    // A triangle's content is the middle half of its width and the half of its height next to the
    // base: x from 1 to 3, y from 2 to 4, or 0 to 2 when inverted. With outerOnly the inner figure
    // does not count, so a square frame keeps 0 to 4 while an outer triangle still shrinks.
    const SCase cases[] = {
        {kShapeTriangle, false, {1, 2, 3, 4}},
        {kShapeTriangleInRectangle, true, {0, 0, 4, 4}},
        {kShapeCircleInSquare, true, {0, 0, 4, 4}},
        {kShapeInvTriangleInRectangle, true, {0, 0, 4, 4}},
        {kShapeCircleInTriangle, true, {1, 2, 3, 4}},
        {kShapeTriangleInRectangle, false, {1, 2, 3, 4}},
        {kShapeInvTriangleInRectangle, false, {1, 0, 3, 2}},
        {kShapeCircle, false, {e, e, 4 - e, 4 - e}},
        {kShapeCircleInSquare, false, {e, e, 4 - e, 4 - e}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const CQVShape& shape = GetShapeByKind(c.kind);
        CDRect rect(0, 0, 4, 4);
        shape.OuterToContent(rect, c.outerOnly);
        ExpectRect(rect, c.content.left, c.content.top, c.content.right, c.content.bottom);
        shape.ContentToOuter(rect, c.outerOnly);
        ExpectRect(rect, 0, 0, 4, 4);
    }
    // The ellipse in a triangle round-trips through its inner ellipse.
    const CQVShape& shape = GetShapeByKind(kShapeCircleInTriangle);
    CDRect rect(0, 0, 3, 3);
    shape.OuterToContent(rect, false);
    EXPECT_GT(rect.top, 1.0);
    shape.ContentToOuter(rect, false);
    ExpectRect(rect, 0, 0, 3, 3);
}

TEST(BoxShapes, ShadowOutlinesAndBands)
{
    const CQVShape& ellipse = GetShapeByKind(kShapeCircle);
    // One path collects the output of all four calls, so a single isEmpty proves that none of them
    // added anything.
    QPainterPath none;
    ellipse.AddNarrowShadowOutline(QRectF(0, 0, 1, 1), QRectF(0, 0, 0.00001, 1), none, kUnitInch);
    ellipse.AddNarrowShadowOutline(QRectF(0, 0, 0.00001, 1), QRectF(0, 0, 1, 1), none, kUnitInch);
    // Equal centres sweep nothing.
    ellipse.AddSweepBand(QRectF(0, 0, 1, 1), QRectF(0, 0, 1, 1), none, kUnitInch);
    ellipse.AddWideSweepBand(QRectF(0, 0, 1, 1), QRectF(0, 0, 1, 1), none, kUnitInch);
    EXPECT_TRUE(none.isEmpty());

    QPainterPath capsule;
    ellipse.AddWideShadowOutline(QRectF(0, 0, 1, 1), QRectF(0, 0, 3, 1), capsule, kUnitInch);
    EXPECT_EQ(capsule.boundingRect(), QRectF(0, 0, 3, 1));

    QPainterPath band;
    // The centres are (1, 1) and (4, 1) with radius 1, so the tangents are horizontal, at y = 0
    // and y = 2, and end at x = 4.
    ellipse.AddSweepBand(QRectF(0, 0, 2, 2), QRectF(3, 0, 2, 2), band, kUnitInch);
    const QPolygonF b = Figure(band);
    EXPECT_NEAR(b[0].y(), 2, 1e-9);  // tangent points below and above the centres
    EXPECT_NEAR(b[1].y(), 0, 1e-9);
    EXPECT_NEAR(b[2].x(), 4, 1e-9);

    const CQVShape& triangle = GetShapeByKind(kShapeTriangle);
    const QRectF box(0, 0, 2, 2);
    struct SBand {
        QRectF shadow;
        int points;
    };
    const SBand bands[] = {
        {QRectF(-0.5, -0.5, 3, 3), 5},  // starts above, ends below: four corners
        {QRectF(0.5, 0.5, 2.5, 1), 8},  // ends above the box's bottom: seven points
        {QRectF(0.5, 0.5, 2, 2), 6},    // starts lower: the apex joins
    };
    for (const SBand& s : bands) {
        QPainterPath wide;
        triangle.AddWideSweepBand(box, s.shadow, wide, kUnitInch);
        EXPECT_EQ(Figure(wide).size(), s.points) << s.shadow.x();  // closed: first repeated
        EXPECT_LE(Figure(wide).size(), 8);
    }
    QPainterPath narrow;
    triangle.AddNarrowShadowOutline(QRectF(0, 0, 0, 1), QRectF(0, 0, 1, 1), narrow, kUnitInch);
    EXPECT_TRUE(narrow.isEmpty());
    // The path can be reused because the zero-width call before added nothing. The 2 by 1 box
    // scaled to a width of 1 is 0.5 high; set on the shadow's bottom at y = 2, it starts at 1.5.
    triangle.AddNarrowShadowOutline(QRectF(0, 0, 2, 1), QRectF(0, 0, 1, 2), narrow, kUnitInch);
    EXPECT_EQ(narrow.boundingRect(), QRectF(0, 1.5, 1, 0.5));  // box proportions, bottom-aligned
}

TEST(BoxShapes, InnerOutlinesAndZeroSizeRectangles)
{
    QPainterPath path;
    GetShapeByKind(kShapeTriangle).AddInnerOutline(QRectF(0, 0, 0, 0), path, 0.1, 0);
    GetShapeByKind(kShapeTriangleInRectangle).AddInnerOutline(QRectF(1, 1, 0, 0), path, 0.1, 0);
    EXPECT_TRUE(path.isEmpty());

    QRectF out;
    // With the same two lengths the plain rectangle grows by 0.2 on each side and the circle in a
    // square by only 0.1: 2 + 2 * 0.2 = 2.4 against 2 + 2 * 0.1 = 2.2.
    GetShapeByKind(kShapeRectangle).GetInnerOutlineRect(QRectF(0, 0, 2, 2), out, 0.1, 0.3);
    EXPECT_EQ(out, QRectF(-0.2, -0.2, 2.4, 2.4));
    GetShapeByKind(kShapeCircleInSquare).GetInnerOutlineRect(QRectF(0, 0, 2, 2), out, 0.1, 0.3);
    EXPECT_EQ(out, QRectF(-0.1, -0.1, 2.2, 2.2));
    QPainterPath triangle;
    GetShapeByKind(kShapeTriangle).AddInnerOutline(QRectF(0, 0, 2, 2), triangle, 0.2, 0);
    const QRectF inner = triangle.boundingRect();
    // The outline lies half of the 0.2 pen inside. At the sharp base corners, moving the sides in
    // by 0.1 shifts the corner by more than 0.1 horizontally, hence the strict check.
    EXPECT_GT(inner.x(), 0.1);
    EXPECT_LT(inner.y() + inner.height(), 2 - 0.1 + 1e-9);
}

TEST(BoxShapes, DrawStrokesOutlineThenInnerShape)
{
    qvtest::CRecordingPaintDevice device(400, 400, 100);
    {
        // The painter ends when this block closes, before the recorded primitives are read.
        QPainter painter(&device);
        qvplatform::CGraphics g(painter);
        g.SetPageUnit(kUnitInch);
        const QPen pen(Qt::red, 0.02);
        GetShapeByKind(kShapeTriangleInRectangle).Draw(g, QRectF(1, 1, 2, 1), pen, 0.02);
        GetShapeByKind(kShapeRectangle).Fill(g, QRectF(0, 0, 1, 1), QBrush(Qt::blue));
    }
    const auto& p = device.Primitives();
    // Two primitives from Draw, then one from Fill. Stopping here keeps the indexes below within
    // range.
    ASSERT_EQ(p.size(), 3u);
    // At 100 pixels per inch the box covers 100 to 300 by 100 to 200 and the pen is 2 wide; moving
    // in by 1 leaves 198 by 98.
    EXPECT_EQ(p[0].bounds, QRectF(101, 101, 198, 98));  // the frame, half a pen inside
    // The inner triangle's base corners stay on the frame's inner corners.
    EXPECT_EQ(p[1].kind, qvtest::EPrimitive::Path);
    EXPECT_NEAR(p[1].bounds.left(), 102, 1e-6);
    EXPECT_NEAR(p[1].bounds.bottom(), 198, 1e-6);
    EXPECT_NEAR(p[1].bounds.top(), 103, 1e-6);
    EXPECT_EQ(p[2].kind, qvtest::EPrimitive::Rect);
    EXPECT_EQ(p[2].brushColor, QColor(Qt::blue));
}
