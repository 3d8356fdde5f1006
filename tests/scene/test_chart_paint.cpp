#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>

#include "ChartPaintFakes.h"
#include "RecordingPaintDevice.h"
#include "platform/graphics/CGraphics.h"
#include "scene/ChartPaintSupport.h"
#include "scene/LinePainter.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"

using namespace ywx;
using painttest::CLogFreeObj;
using painttest::CPaintChart;
using painttest::CPaintView;
using painttest::CPassAuxLine;
using painttest::CPassBox;
using painttest::CRectLineLabel;
using qvtest::CRecordingPaintDevice;
using qvtest::EPrimitive;
using qvtest::SRecordedPrimitive;
using scenetest::CSceneChart;
using scenetest::CScenePosition;

namespace {

constexpr int kDpi = 100;

// A chart of a root box with two boxes of its own, one near the origin and one far off, and
// the index loaded; painted on a recording device at 100 dots per inch.
struct SPaintScene {
    explicit SPaintScene(const CQVChartAttr* attr = nullptr) : chart(model.Get(), attr)
    {
        model->m_root = XPtr<CScenePosition>(new CScenePosition());
        chart.Rebuild();
        chart.page = CDRect(0, 0, 8.5, 11);
        chart.pageArea = chart.page;
        near = new CPassBox(&chart, chart.GetRootGroupBox(), position.Get(), CDRect(1, 1, 2, 1.5));
        far =
            new CPassBox(&chart, chart.GetRootGroupBox(), position.Get(), CDRect(20, 20, 21, 20.5));
        chart.RebuildIndex();
        context.InitFromScale(1.0, nullptr);
    }

    std::vector<SRecordedPrimitive> Paint(const CDRect* clip = nullptr)
    {
        CRecordingPaintDevice device(1200, 1200, kDpi);
        QPainter painter(&device);
        qvplatform::CGraphics g(painter);
        chart.PrepareGraphics(g, nullptr, nullptr);
        context.clipRect = clip;
        const QTransform before = g.GetTransform();
        chart.Draw(g, &context);
        transformKept = g.GetTransform() == before && !g.IsClipped();
        painter.end();
        return device.Primitives();
    }

    XPtr<CSceneChart> model{new CSceneChart};
    XPtr<CScenePosition> position{new CScenePosition};
    CPaintChart chart;
    CPassBox* near = nullptr;
    CPassBox* far = nullptr;
    ChartDrawContext context;
    bool transformKept = false;
};

std::vector<SRecordedPrimitive> FilledWith(const std::vector<SRecordedPrimitive>& all,
                                           const QColor& colour)
{
    std::vector<SRecordedPrimitive> out;
    for (const SRecordedPrimitive& p : all) {
        if (p.brushStyle == Qt::SolidPattern && p.brushColor == colour) {
            out.push_back(p);
        }
    }
    return out;
}

}  // namespace

TEST(ChartPaint, PassesOfThePlainChartAndOfAChartWithALabelledAuxiliaryLine)
{
    {
        SPaintScene scene;
        const CDRect clip(0, 0, 5, 5);
        scene.Paint(&clip);
        // Lines and boxes in one walk; the box out of sight is never visited.
        EXPECT_EQ(scene.near->passes, (std::vector<int>{kPassShadows, kPassAll}));
        EXPECT_TRUE(scene.far->passes.empty());
        EXPECT_EQ(scene.context.pass, kPassTreeBoxes);
    }
    SPaintScene scene;
    CRectLineLabel label(&scene.chart, CDRect(3, 3, 4, 3.5), false);
    auto* line = new CPassAuxLine(&scene.chart, &label);
    scene.chart.GetAuxLines().AddTail(line);
    scene.chart.NoteAuxLabelSize(false, 1, {1, 0.5});
    scene.Paint();
    EXPECT_EQ(scene.near->passes,
              (std::vector<int>{kPassShadows, kPassLines, kPassFreeFormBoxes, kPassTreeBoxes}));
    EXPECT_EQ(line->passes, (std::vector<int>{kPassShadows, kPassLines, kPassAuxLineLabels}));
    // The rectangles that kept lines out of the label are gone after the paint.
    EXPECT_TRUE(scene.context.lineRects.empty());
}

TEST(ChartPaint, PageShadowAndHighlight)
{
    SPaintScene scene;
    std::vector<SRecordedPrimitive> painted = scene.Paint();
    const auto shadows = FilledWith(painted, QColor(64, 64, 64));
    ASSERT_EQ(shadows.size(), 1u);
    // min(8.5, 11) / 100 = 0.085 in away, drawn only outside the page.
    EXPECT_EQ(shadows[0].bounds, QRectF(8.5, 8.5, 850, 1100));
    EXPECT_TRUE(shadows[0].clipped);
    EXPECT_TRUE(scene.transformKept);

    const QColor green(0, 255, 0, 80);
    EXPECT_TRUE(FilledWith(painted, green).empty());
    scene.chart.SetHighlightRect(CDRect(-1, -1, 0, 0));
    painted = scene.Paint();
    const auto tints = FilledWith(painted, green);
    ASSERT_EQ(tints.size(), 1u);
    EXPECT_EQ(tints[0].bounds, QRectF(-100, -100, 100, 100));

    // Pictures and printouts have no page shadow.
    scene.context.offScreen = true;
    EXPECT_TRUE(FilledWith(scene.Paint(), QColor(64, 64, 64)).empty());
}

TEST(ChartPaint, WhatEachModeLeavesOut)
{
    std::vector<std::string> log;
    CScenePosition data;
    const auto fill = [&](CPaintChart& chart) {
        for (const auto& [name, kind] : std::vector<std::pair<std::string, int>>{
                 {"comment A", ekComment}, {"free", ekFreeObject}, {"comment B", ekComment}}) {
            auto* object = new CLogFreeObj(&chart, name, &log, kind);
            object->data = &data;
            object->SetSelected(kind == ekComment);
            chart.GetChartFreeObjects().AddTail(object);
        }
        auto* page = new CLogFreeObj(&chart, "page", &log);
        page->data = &data;
        chart.GetPageFreeObjects().AddTail(page);
    };

    // Of two selected comments the first in list order comes last, above the other.
    SPaintScene all;
    fill(all.chart);
    all.Paint();
    EXPECT_EQ(log, (std::vector<std::string>{"page", "free", "comment B", "comment A"}));

    // The page frame alone: page free objects, no boxes, comments or chart free objects.
    log.clear();
    SPaintScene frame;
    fill(frame.chart);
    frame.context.pageFrameOnly = true;
    frame.Paint();
    EXPECT_EQ(log, (std::vector<std::string>{"page"}));
    EXPECT_TRUE(frame.near->passes.empty());

    // The background only, and the surface as it was.
    log.clear();
    CQVChartAttr backgroundOnly;
    backgroundOnly.backgroundOnly = true;
    SPaintScene background(&backgroundOnly);
    fill(background.chart);
    const auto painted = background.Paint();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(background.near->passes.empty());
    EXPECT_FALSE(FilledWith(painted, QColor(64, 64, 64)).empty());
    EXPECT_TRUE(background.transformKept);
}

TEST(ChartPaint, AFailingElementEndsThePaintButNotTheCaller)
{
    std::vector<std::string> log;
    CScenePosition data;
    SPaintScene scene;
    auto* bad = new CLogFreeObj(&scene.chart, "bad", &log);
    bad->data = &data;
    bad->throws = true;
    scene.chart.GetChartFreeObjects().AddTail(bad);
    scene.chart.GetChartFreeObjects().AddTail(
        new CLogFreeObj(&scene.chart, "comment", &log, ekComment));
    EXPECT_NO_THROW(scene.Paint());
    // The steps after the failure are left out; the state and pass are those from before.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(scene.near->passes.empty());
    EXPECT_TRUE(scene.transformKept);
    EXPECT_EQ(scene.context.pass, kPassTreeBoxes);
}

TEST(ChartPaint, TransparentLabelsKeepLinesOutNearThem)
{
    SPaintScene scene;
    CRectLineLabel shown(&scene.chart, CDRect(1, 0.5, 2, 1.5), false);
    CRectLineLabel hidden(&scene.chart, CDRect(5, 5, 6, 6), true);
    scene.chart.GetLineLabels().AddTail(&shown);
    scene.chart.GetLineLabels().AddTail(&hidden);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    {
        QPainter painter(&image);
        qvplatform::CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        scene.chart.ExcludeLabelAreas(g, &scene.context);
        EXPECT_EQ(scene.context.lineRects, (std::vector<CDRect>{CDRect(1, 0.5, 2, 1.5)}));
        CLineStyle style(CLineStyle::kAllFieldsMask);
        style.width = 0.05;
        DrawLineSegment(g, &scene.context, {0.5, 1}, {3.5, 1}, style, nullptr, kLineDrawLine, false,
                        false);
    }
    scene.chart.GetLineLabels().RemoveAll();
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(75, 100), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(250, 100), QColor(Qt::black));
}

TEST(ChartPaint, OverlappedStretchesAreDashedTwiceAlongTheirMiddle)
{
    const COverlappedRect flat{CDRect(1, 1, 3, 1.02), 0x0000FF, 0x00FF00};
    const auto painted = qvtest::PaintInches([&](qvplatform::CGraphics& g) {
        ChartDrawContext context;
        PaintOverlappedSegments(g, &context, {flat});
    });
    ASSERT_EQ(painted.size(), 2u);
    for (const SRecordedPrimitive& p : painted) {
        EXPECT_EQ(p.kind, EPrimitive::Line);
        EXPECT_EQ(p.points, QPolygonF({QPointF(100, 101), QPointF(300, 101)}));
        EXPECT_NEAR(p.penWidth, 2.0, 1e-6);
        EXPECT_EQ(p.dashes, (QVector<qreal>{3, 1, 3, 1, 1, 1}));
        EXPECT_EQ(p.penCap, Qt::FlatCap);
    }
    EXPECT_EQ(painted[0].penColor, QColor(255, 0, 0));
    EXPECT_EQ(painted[1].penColor, QColor(0, 255, 0, 128));

    // The next stretch keeps off the one before, unless the line turns there: then it is drawn
    // whole and the earlier one stays clear of what follows. A stretch left out between them
    // (a paint of the stretches near its clip only) kept the earlier one clear already.
    struct SCase {
        COverlappedRect next;
        bool follows;
        bool clipped;
    };
    for (const SCase& c : {SCase{{CDRect(3, 1, 5, 1.02), 1, 2}, true, true},
                           SCase{{CDRect(2.98, 1, 3, 2), 1, 2}, true, false},
                           SCase{{CDRect(2.98, 1, 3, 2), 1, 2}, false, true}}) {
        const auto both = qvtest::PaintInches([&](qvplatform::CGraphics& g) {
            ChartDrawContext context;
            PaintOverlappedSegments(g, &context, {flat, c.next},
                                    [&](size_t i) { return i == 0 || c.follows; });
        });
        ASSERT_EQ(both.size(), 4u);
        EXPECT_EQ(both[2].clipped, c.clipped);
        EXPECT_FALSE(both[0].clipped);
    }
}

TEST(ChartPaint, OverlappedStretchesKeepLinesAway)
{
    const std::vector<COverlappedRect> segments{{CDRect(1, 1, 3, 1.02), 0, 0},
                                                {CDRect(4, 1, 4.02, 3), 0, 0}};
    ChartDrawContext context;
    const auto painted = qvtest::PaintInches(
        [&](qvplatform::CGraphics& g) { ExcludeOverlappedRects(g, &context, segments); });
    EXPECT_TRUE(painted.empty());
    ASSERT_EQ(context.lineRects.size(), 2u);
    // Across the stretch on screen, all round off screen.
    EXPECT_EQ(context.lineRects[0], CDRect(1, 1 - 1.0 / 144, 3, 1.02 + 1.0 / 144));
    EXPECT_EQ(context.lineRects[1], CDRect(4 - 1.0 / 144, 1, 4.02 + 1.0 / 144, 3));
    context.lineRects.clear();
    context.offScreen = true;
    qvtest::PaintInches(
        [&](qvplatform::CGraphics& g) { ExcludeOverlappedRects(g, &context, segments); });
    EXPECT_EQ(context.lineRects[0],
              CDRect(1 - 1.0 / 72, 1 - 1.0 / 72, 3 + 1.0 / 72, 1.02 + 1.0 / 72));
}

TEST(ChartPaint, AnElementEditedInPlaceIsLeftAlone)
{
    struct SCase {
        int flag;
        bool ignore;
        bool background;  // the page background paints the edited area
        bool chart;       // the rest of the chart does
    };
    for (const SCase& c : {SCase{0, false, true, true}, SCase{1, false, false, true},
                           SCase{2, false, false, false}, SCase{2, true, true, true}}) {
        SPaintScene scene;
        scene.chart.SetHighlightRect(CDRect(0, 0, 3, 3));
        CPaintView view;
        view.editingFlag = c.flag;
        const CDRect clip(0, 0, 4, 4);
        const CDRect edited(0.5, 0.5, 2.5, 2.5);
        scene.context.view = &view;
        scene.context.clipRect = &clip;
        scene.context.clipRect2 = &edited;
        scene.context.ignoreClipRect2 = c.ignore;
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(3937);
        {
            QPainter painter(&image);
            qvplatform::CGraphics g(painter);
            scene.chart.PrepareGraphics(g, nullptr, nullptr);
            scene.chart.Draw(g, &scene.context);
        }
        const QColor inside = image.pixelColor(150, 150);
        const QColor outside = image.pixelColor(275, 275);
        EXPECT_GT(outside.green(), outside.red()) << c.flag;
        // Grey where nothing painted, white under the page background, green-tinted by the
        // highlight.
        EXPECT_EQ(inside.red() > 128, c.background) << c.flag;
        EXPECT_EQ(inside.green() > inside.red(), c.chart) << c.flag;
    }
}

TEST(ChartPaint, ALabelledFreeObjectIsDrawnAroundItsLabelThenAgainForTheLabel)
{
    std::vector<std::string> log;
    CScenePosition data;
    SPaintScene scene;
    CRectLineLabel label(&scene.chart, CDRect(1, 1, 2, 1.5), false);
    auto* line = new CLogFreeObj(&scene.chart, "line", &log);
    line->data = &data;
    line->label = &label;
    scene.chart.GetChartFreeObjects().AddTail(line);
    scene.context.offScreen = true;
    scene.Paint();
    EXPECT_EQ(log, (std::vector<std::string>{"line", "line"}));
    // First with the transparent label cut out of the clip, then plainly for the label pass.
    EXPECT_EQ(line->clippedWhenDrawn, (std::vector<bool>{true, false}));
    EXPECT_TRUE(scene.context.lineRects.empty());
}

namespace {

// A white image at 100 dots per inch, painted in inches.
QImage PaintOnImage(const std::function<void(qvplatform::CGraphics&)>& paint)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    QPainter painter(&image);
    qvplatform::CGraphics g(painter);
    g.SetPageUnit(qvplatform::kUnitInch);
    paint(g);
    return image;
}

// How many pixels of row y from x0 to x1 (inclusive) are not white.
int PaintedAlong(const QImage& image, int y, int x0, int x1)
{
    int painted = 0;
    for (int x = x0; x <= x1; ++x) {
        painted += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    }
    return painted;
}

}  // namespace

TEST(ChartPaint, OverlapDashesAndExtrudedShadowsKeepOutOfTransparentLabels)
{
    // A transparent label from 1.5 to 2.5 in across a line at y = 1 in.
    const CDRect label(1.5, 0.5, 2.5, 1.5);
    {
        ChartDrawContext context;
        context.lineRects.push_back(label);
        const QImage image = PaintOnImage([&](qvplatform::CGraphics& g) {
            PaintOverlappedSegments(g, &context, {{CDRect(0.5, 0.98, 3.5, 1.02), 0, 0}});
        });
        EXPECT_EQ(PaintedAlong(image, 100, 155, 245), 0);
        EXPECT_GT(PaintedAlong(image, 100, 50, 145), 0);
        EXPECT_GT(PaintedAlong(image, 100, 255, 345), 0);
    }
    // The extruded shadow of a solid line fills the band below it, except under the label.
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    shadow.style = CShadowStyle::kShadowCont;
    shadow.offsetX = 0.1;
    shadow.offsetY = 0.1;
    shadow.shadowColor = 0x0000FF;
    CLineStyle style(CLineStyle::kAllFieldsMask);
    style.width = 0.05;
    for (const bool labelled : {false, true}) {
        SCOPED_TRACE(labelled);
        ChartDrawContext context;
        if (labelled) {
            context.lineRects.push_back(label);
        }
        const QImage image = PaintOnImage([&](qvplatform::CGraphics& g) {
            DrawLineSegment(g, &context, {0.5, 1}, {3.5, 1}, style, &shadow, kLineDrawShadow, false,
                            false);
        });
        EXPECT_EQ(PaintedAlong(image, 108, 155, 245) == 0, labelled);
        EXPECT_EQ(PaintedAlong(image, 108, 70, 145), 76);
    }
}

TEST(ChartPaint, ALineKeepsOutOfManyOverlappingCutRectangles)
{
    // An L-shaped line: along y = 1 in from x = 0.5 to 3.5, then down to y = 2.5 (100 dpi).
    const std::vector<CDPoint> points = {{0.5, 1}, {3.5, 1}, {3.5, 2.5}};
    CLineStyle style(CLineStyle::kAllFieldsMask);
    style.width = 0.04;
    ChartDrawContext context;
    // Twenty cut rectangles over x 1.0 to 1.6, each overlapping the next; a cluster over the
    // corner; and many more inside the line's bounds but nowhere near its ink.
    for (int i = 0; i < 20; ++i) {
        context.lineRects.push_back(
            CDRect(1.0 + i * 0.02, 0.8 + (i % 3) * 0.02, 1.2 + i * 0.02, 1.2 - (i % 4) * 0.02));
    }
    for (int i = 0; i < 10; ++i) {
        context.lineRects.push_back(CDRect(3.3 + i * 0.01, 0.9 - i * 0.01, 3.6, 1.3 + i * 0.01));
    }
    for (int i = 0; i < 200; ++i) {
        const double x = 0.6 + (i % 20) * 0.12;
        const double y = 1.4 + (i / 20) * 0.1;
        context.lineRects.push_back(CDRect(x, y, x + 0.1, y + 0.08));
    }
    const QImage image = PaintOnImage([&](qvplatform::CGraphics& g) {
        DrawPolyline(g, &context, points, style, nullptr, kLineDrawLine, 255);
    });
    // Inside the overlapping cuts nothing; the rest of the line whole.
    EXPECT_EQ(PaintedAlong(image, 100, 101, 157), 0);
    EXPECT_EQ(PaintedAlong(image, 100, 52, 98), 47);
    EXPECT_EQ(PaintedAlong(image, 100, 162, 328), 167);
    for (int y = 92; y <= 128; ++y) {
        EXPECT_EQ(image.pixelColor(350, y), QColor(Qt::white)) << y;
    }
    for (int y = 142; y <= 247; ++y) {
        EXPECT_NE(image.pixelColor(350, y), QColor(Qt::white)) << y;
    }
    // Away from the line nothing is drawn, cut or not.
    EXPECT_EQ(PaintedAlong(image, 150, 0, 340), 0);

    // The same line with no cut rectangles draws all of its stretches.
    ChartDrawContext plain;
    const QImage whole = PaintOnImage([&](qvplatform::CGraphics& g) {
        DrawPolyline(g, &plain, points, style, nullptr, kLineDrawLine, 255);
    });
    EXPECT_EQ(PaintedAlong(whole, 100, 101, 157), 57);
    // Outside the cuts both pictures agree pixel for pixel.
    EXPECT_EQ(image.copy(0, 80, 95, 40), whole.copy(0, 80, 95, 40));
    EXPECT_EQ(image.copy(165, 80, 160, 40), whole.copy(165, 80, 160, 40));
}

TEST(ChartPaint, ABoxIsFoundAnywhereOnItsGroupFrame)
{
    SPaintScene scene;
    // A frame round the near box's branch reaching well beyond the box.
    scene.near->SetOuterRect(CDRect(0.5, 0.5, 6, 6));
    scene.near->SetGroupFrameSource(kGroupFrameParent);
    scene.chart.RebuildIndex();
    CDRect indexed;
    ASSERT_TRUE(scene.chart.GetIndex().GetRect(scene.near, indexed));
    EXPECT_GE(indexed.right, 6);
    EXPECT_GE(indexed.bottom, 6);
    // A repaint of only the frame's far corner still draws the box (and so its frame).
    const CDRect corner(5, 5, 5.5, 5.5);
    scene.Paint(&corner);
    EXPECT_FALSE(scene.near->passes.empty());
    EXPECT_TRUE(scene.far->passes.empty());
}

TEST(ChartPaint, ARepaintDrawsOnlyTheFreeObjectsCommentsAndAuxiliaryLinesInSight)
{
    std::vector<std::string> log;
    CScenePosition data;
    SPaintScene scene;
    const CDRect near(1, 1, 2, 2);
    const CDRect far(9, 9, 10, 10);
    struct SObject {
        std::string name;
        int kind;
        CDRect area;
        bool selected;
    };
    for (const SObject& o : {SObject{"free 1", ekFreeObject, near, false},
                             SObject{"free far", ekFreeObject, far, false},
                             SObject{"free 2", ekFreeObject, near, false},
                             SObject{"comment selected", ekComment, near, true},
                             SObject{"comment far", ekComment, far, false},
                             SObject{"comment 2", ekComment, near, false}}) {
        auto* object = new CLogFreeObj(&scene.chart, o.name, &log, o.kind);
        object->data = &data;
        object->area = o.area;
        object->SetSelected(o.selected);
        scene.chart.GetChartFreeObjects().AddTail(object);
    }
    auto* nearLine = new CPassAuxLine(&scene.chart, nullptr);
    nearLine->area = CDRect(1, 3, 4, 3.1);
    auto* farLine = new CPassAuxLine(&scene.chart, nullptr);
    farLine->area = CDRect(6, 9, 9, 9.1);
    scene.chart.GetAuxLines().AddTail(nearLine);
    scene.chart.GetAuxLines().AddTail(farLine);
    scene.chart.RebuildIndex();
    const CDRect clip(0, 0, 5, 5);
    scene.Paint(&clip);
    // In list order, the selected comment last.
    EXPECT_EQ(log, (std::vector<std::string>{"free 1", "free 2", "comment 2", "comment selected"}));
    EXPECT_EQ(nearLine->passes, (std::vector<int>{kPassShadows, kPassLines}));
    EXPECT_TRUE(farLine->passes.empty());
    // Unclipped, the whole device area (12 in square) shows every one.
    log.clear();
    scene.Paint();
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(farLine->passes.size(), 2u);
}
