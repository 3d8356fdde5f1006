/*
 * Checks how boxes paint themselves pass by pass and how they answer hit tests, using real
 * CQVChart and box objects over small fake models. SScene builds a root box with one child, and
 * its Paint method starts at the root, which reaches the boxes below it. The fake positions hand
 * out whatever style, shadow, state and drawings a test puts in their fields, so a test edits them
 * first and paints afterwards. Results are read as colours at points given in inches. The last
 * tests cover two plain helpers, one for sorting texts and one for finding a row.
 */
#include <gtest/gtest.h>

#include <memory>

#include "RenderingFakes.h"
#include "boxes/BoxDrawing.h"
#include "boxes/CQVBox.h"
#include "core/XIterator.h"
#include "entities/XChDrawing.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "scene/ChartDrawContext.h"
#include "scene/IChartDrawView.h"
#include "styles/CChartStyle.h"

using namespace ywx;
using qvtest::SInchCanvas;

namespace {

// Test colours are pure so that a sampled pixel names what painted it: by default green is a box's
// fill and blue its frame.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

// Alpha is left out, so an opaque pixel equals a colour that differs only in its transparency.
bool Same(const QColor& a, const QColor& b)
{
    return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}

// Whether a colour shows within a pixel left or right of a point: whole-pixel marks may round
// either way.
bool ShowsNear(SInchCanvas& canvas, double x, double y, const QColor& colour)
{
    // One pixel in inches at 96 dots per inch. The search goes sideways only, so it suits thin
    // upright marks.
    const double pixel = 1.0 / 96;
    return Same(canvas.At(x - pixel, y), colour) || Same(canvas.At(x, y), colour) ||
           Same(canvas.At(x + pixel, y), colour);
}

// The smallest drawing that counts as a comment: its type is all that a box needs to find it.
// AddRef and Release forward to CObj, so there is one reference count whichever base a pointer
// uses.
class CComment final : public CObj, public XChDrawing {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetDrawingType() override { return kDrawingComment; }
};

// A position with a green, blue-framed box style, a shadow a test may set, and drawings.
class CDrawPosition final : public CObj, public XChPosition {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetLinkKind() override { return kind; }
    uint32_t GetState(bool) override { return state; }
    // The style is copied out, so what the caller does to its copy leaves the position alone,
    // while an edit of the field shows at the next request.
    bool GetBoxStyle(CBoxStyle& out, bool) override
    {
        out.CopyFrom(style);
        return true;
    }
    bool GetBoxShadow(CShadowStyle& out, bool) override
    {
        out.CopyFrom(shadow);
        return true;
    }
    void GetDrawings(XPtr<XIterator>& out) override
    {
        // A new list is built per call, so a drawing added later is found and two callers do not
        // disturb each other's place in it.
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CComment>& d : drawings) {
            list->Add(static_cast<XChDrawing*>(d.Get()));
        }
        // The iterator is set back to its start after filling, since the reader goes on from
        // wherever it stands.
        list->Reset();
        out = XPtr<XIterator>::Cast(list.Root());
    }

    int32_t kind = kLinkSubordinate;
    uint32_t state = 0;
    CBoxStyle style = [] {
        CBoxStyle s(CBoxStyle::kAllFieldsMask);
        s.shape = CBoxStyle::kShapeRect;
        s.background.kind = CBackgroundValue::kSimpleColor;
        // Colour values hold red in the low byte and blue in the high byte. Green looks the same
        // either way, but the line colour 0xFF0000 below is blue.
        s.background.color = 0x00FF00;
        s.frameStyle = CBoxStyle::kFrameQuad;
        s.lineColor = 0xFF0000;
        s.lineStyle = kPenSolid;
        return s;
    }();
    CShadowStyle shadow{CShadowStyle::kAllFieldsMask};
    std::vector<XPtr<CComment>> drawings;
};

class CDrawChart final : public CObj, public XChart {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    bool GetChartStyle(CChartStyle& record) override
    {
        // An empty mask says that no field is set, so the boxes work with the chart's default
        // style.
        record.mask = 0;
        return true;
    }
};

// The view at a zoom: pixels to inches at 96 dots per inch.
class CZoomView final : public IChartDrawView {
public:
    explicit CZoomView(double zoom) : m_zoom(zoom) {}
    CQVSelection* GetSelection() override { return nullptr; }
    int GetZoomMode() const override { return 0; }
    double GetZoomFactor() const override { return m_zoom; }
    QSize GetClientSize() const override { return {800, 600}; }
    CDSize GetPageSize() const override { return {8, 6}; }
    bool ShowsPageFrameOnly() const override { return false; }
    CDPoint DevicePointToChart(QPoint p) override
    {
        // At zoom 0.4 an inch takes 96 * 0.4 = 38.4 pixels, so pixel 96 lies at 2.5 inches.
        return {p.x() / (96 * m_zoom), p.y() / (96 * m_zoom)};
    }

private:
    double m_zoom;
};

// A chart of a box at (0.5, 0.5, 2.5, 1.5) with one child box at (0.5, 2, 2.5, 3).
struct SScene {
    SScene()
    {
        chart = std::make_unique<CQVChart>(model.Get());
        root = new CQVBox(chart.get(), nullptr, parentPosition.Get(), 1);
        // Only the root goes into the owning pointer. The child is handed to the root through its
        // constructor, and the plain pointers are there for the tests to use.
        owner.reset(root);
        child = new CQVBox(chart.get(), root, childPosition.Get(), 2);
        root->SetRect(0.5, 0.5, 2.5, 1.5);
        child->SetRect(0.5, 2, 2.5, 3);
    }
    // The boxes are released first, while the chart and the positions they were built on still
    // exist. Keep this order if members are added or moved.
    ~SScene() { owner.reset(); }

    void Paint(SInchCanvas& canvas, int pass, double scale = 1.0)
    {
        // Each paint gets a new context, so no pass or scale is carried over. The scale only
        // informs the boxes; it does not shrink the canvas, and sample points stay the same at any
        // scale.
        ChartDrawContext context;
        context.InitFromScale(scale, nullptr);
        context.pass = pass;
        root->Draw(*canvas.g, &context);
    }

    XPtr<CDrawChart> model{new CDrawChart};
    XPtr<CDrawPosition> parentPosition{new CDrawPosition};
    XPtr<CDrawPosition> childPosition{new CDrawPosition};
    std::unique_ptr<CQVChart> chart;
    std::unique_ptr<CQVGroupBox> owner;
    CQVBox* root = nullptr;
    CQVBox* child = nullptr;
};

}  // namespace

TEST(BoxDraw, WhatEachPassPaints)
{
    struct SCase {
        int pass;
        bool root, child;  // whose body shows
    };
    // The child lies in a free-form branch.
    const SCase cases[] = {
        {kPassLines, false, false},       {kPassFreeFormBoxes, false, true},
        {kPassTreeBoxes, true, false},    {kPassAll, true, true},
        {kPassAuxLineLabels, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pass);
        SScene scene;
        // This state moves the child out of the tree pass and into the free-form pass, which lets
        // the table tell the two apart.
        scene.childPosition->state = kStateFreeFormBranch;
        SInchCanvas canvas;
        scene.Paint(canvas, c.pass);
        // Both points are box centres, far from the frames, so they show the fill or the bare
        // canvas.
        EXPECT_TRUE(Same(canvas.At(1.5, 1.0), c.root ? kGreen : QColor(Qt::white)));
        EXPECT_TRUE(Same(canvas.At(1.5, 2.5), c.child ? kGreen : QColor(Qt::white)));
    }
}

TEST(BoxDraw, ShadowPassPaintsShadowsOnlyAndNothingForTinyBoxes)
{
    SScene scene;
    SInchCanvas none;
    scene.Paint(none, kPassShadows);
    EXPECT_TRUE(Same(none.At(1.5, 1.0), Qt::white));

    scene.parentPosition->shadow.style = CShadowStyle::kShadowDrop;
    // The shadow is the box moved by 0.2, so it covers (0.7, 0.7) to (2.7, 1.7). The point (2.6,
    // 1.6) lies in it but outside the box, which ends at (2.5, 1.5).
    scene.parentPosition->shadow.offsetX = scene.parentPosition->shadow.offsetY = 0.2;
    scene.parentPosition->shadow.shadowColor = 0x0000FF;
    SInchCanvas shadow;
    scene.Paint(shadow, kPassShadows);
    EXPECT_TRUE(Same(shadow.At(2.6, 1.6), kRed));
    EXPECT_TRUE(Same(shadow.At(1.5, 2.5), Qt::white));

    SInchCanvas tiny;
    // At this scale the 2 by 1 inch box would be about 1.9 by 1 pixels, too small to be worth a
    // shadow.
    scene.Paint(tiny, kPassShadows, 0.01);
    EXPECT_TRUE(Same(tiny.At(2.6, 1.6), Qt::white));
    // Outside the shadow pass a tiny box is one rectangle of its fill colour.
    scene.Paint(tiny, kPassTreeBoxes, 0.01);
    EXPECT_TRUE(Same(tiny.At(1.5, 1.0), kGreen));
    // Just inside the left edge the fill shows as well: the small form has no frame.
    EXPECT_TRUE(Same(tiny.At(0.52, 1.0), kGreen));
}

TEST(BoxDraw, GroupFramesByPass)
{
    // A group box under the root paints its group frame in every pass; the root only in the
    // passes that walk the tree boxes.
    for (int pass : {int(kPassLines), int(kPassFreeFormBoxes), int(kPassTreeBoxes)}) {
        SCOPED_TRACE(pass);
        SScene scene;
        XPtr<CDrawPosition> groupPosition(new CDrawPosition);
        groupPosition->kind = kLinkGroup;
        auto* group = new CQVGroupBox(scene.chart.get(), scene.root, groupPosition.Get());
        group->SetGroupFrameSource(kGroupFrameParent);
        // The group stands clear to the right of the other boxes, so blue at x = 3.01 can only be
        // its own frame.
        group->SetOuterRect(CDRect(3, 0.5, 4, 1.5));
        scene.root->SetGroupFrameSource(kGroupFrameParent);
        // This frame encloses both boxes with a margin. The point (0.21, 1.8) lies on its left
        // line, away from the boxes, which begin at 0.5.
        scene.root->SetOuterRect(CDRect(0.2, 0.2, 2.8, 3.3));
        SInchCanvas canvas;
        scene.Paint(canvas, pass);
        EXPECT_TRUE(Same(canvas.At(3.01, 1.0), kBlue));
        EXPECT_TRUE(Same(canvas.At(0.21, 1.8), pass == kPassTreeBoxes ? kBlue : QColor(Qt::white)));
    }
}

TEST(BoxDraw, ADeepChainPaintsWithoutRecursion)
{
    SScene scene;
    CQVGroupBox* parent = scene.child;
    // Each new box becomes the parent of the next. A draw that called itself once per level would
    // need 100000 nested calls and exhaust the stack, so the walk has to be a loop.
    for (int i = 0; i < 100000; ++i) {
        auto* box = new CQVBox(scene.chart.get(), parent, scene.childPosition.Get(), i + 3);
        // The chain lies to the right of the child box, which ends at 2.5, so the sampled green
        // comes from the chain.
        box->SetRect(2.6, 2.6, 3.0, 3.0);
        parent = box;
    }
    SInchCanvas canvas;
    scene.Paint(canvas, kPassTreeBoxes);
    EXPECT_TRUE(Same(canvas.At(2.8, 2.8), kGreen));
}

TEST(BoxDraw, ExpandButtonShowsByZoomAndSize)
{
    SScene scene;
    ChartDrawContext context;
    CZoomView view(0.4);
    context.InitFromView(&view);
    const double pixel = 1 / (96 * 0.4);
    // One pixel short in width hides the button, and the height of 40 does not make up for it. At
    // 20 by 20 pixels the button appears.
    scene.root->SetRect(0, 0, 19 * pixel, 40 * pixel);
    EXPECT_FALSE(scene.root->IsDecorationShown(&context, kShowExpandButton));
    scene.root->SetRect(0, 0, 20 * pixel, 20 * pixel);
    EXPECT_TRUE(scene.root->IsDecorationShown(&context, kShowExpandButton));
    // A box without children has no button; at half zoom or more every box shows it.
    EXPECT_FALSE(scene.child->IsDecorationShown(&context, kShowExpandButton));
    // From half zoom on, the size test no longer applies: even a box about one pixel wide shows
    // its button.
    context.scale = 0.5;
    scene.root->SetRect(0, 0, pixel, pixel);
    EXPECT_TRUE(scene.root->IsDecorationShown(&context, kShowExpandButton));
    EXPECT_FALSE(scene.root->IsDecorationShown(&context, 7));
}

TEST(BoxDraw, ExpandButtonSignAndHits)
{
    for (bool collapsed : {false, true}) {
        SCOPED_TRACE(collapsed);
        SScene scene;
        scene.parentPosition->state = collapsed ? uint32_t(kStateCollapsed) : 0u;
        // Line and fill are equal: the button's lines take the inverse colour.
        scene.parentPosition->style.lineColor = 0x00FF00;
        SInchCanvas canvas;
        ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        // The button is drawn alone, without the box body, so pixels around it stay clear of the
        // box's fill.
        scene.root->DrawExpandButton(*canvas.g, &context);
        CDRect button;
        // The same context as for drawing gives the same rectangle, since the button's size
        // depends on the zoom.
        scene.root->GetDecorationRect(&button, &context, CQVBox::kDecorationExpand);
        ASSERT_GT(button.Width(), 0);
        const CDPoint c = button.Center();
        const double quarter = button.Height() / 4;
        const QColor inverse(255, 0, 255);
        EXPECT_TRUE(ShowsNear(canvas, c.x, c.y, inverse));
        // A collapsed box shows a plus and an expanded one a minus. Both cover the centre, but
        // only the plus has a stroke a quarter of the height above it.
        EXPECT_EQ(ShowsNear(canvas, c.x, c.y - quarter, inverse), collapsed);

        // Part 0 asks the box to find out what lies under the point; any other number names a part
        // in advance.
        const auto hit = scene.root->HitTest(c, 0, &context);
        EXPECT_EQ(hit->part, collapsed ? kBoxHitCollapsed : kBoxHitExpanded);
        // A box being edited answers no decoration.
        scene.root->SetEditing(true);
        EXPECT_EQ(scene.root->HitTest(c, 0, &context)->part, kBoxHitNothing);
        scene.root->SetEditing(false);
        // A requested part comes back as asked, untested.
        EXPECT_EQ(scene.root->HitTest(c, kBoxHitLabel, &context)->part, kBoxHitLabel);
    }
}

TEST(BoxDraw, CommentIndicator)
{
    SScene scene;
    EXPECT_FALSE(scene.root->HasComment());
    scene.parentPosition->drawings.emplace_back(new CComment);
    EXPECT_TRUE(scene.root->HasComment());
    CDRect mark;
    scene.root->GetCommentMarkRect(mark);
    // The f matters: 0.1f is about 1.5e-9 more than 0.1, which is already beyond the tolerance.
    EXPECT_NEAR(mark.Width(), 0.1f, 1e-9);
    SInchCanvas canvas;
    scene.Paint(canvas, kPassTreeBoxes);
    // The mark sits in the box's upper right corner, and the sample is taken 0.01 inch inside that
    // corner.
    EXPECT_TRUE(Same(canvas.At(mark.right - 0.01, mark.top + 0.01), kRed));
    ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    EXPECT_EQ(scene.root->HitTest({mark.right - 0.01, mark.top + 0.01}, 0, &context)->part,
              kBoxHitComment);
    // Printed charts show no indicator.
    SInchCanvas printed;
    context.offScreen = true;
    scene.root->Draw(*printed.g, &context);
    // Green rather than white: the box body is still painted off screen, and only the indicator is
    // left out.
    EXPECT_TRUE(Same(printed.At(mark.right - 0.01, mark.top + 0.01), kGreen));
}

TEST(BoxDraw, SizingHandles)
{
    SScene scene;
    ChartDrawContext context;
    // Handles need both a view in the context and a selected box. This call lacks both, the next
    // one only the selection.
    EXPECT_EQ(scene.root->HitTestSizingHandle({0.5, 0.5}, &context, nullptr), 0);
    CZoomView view(1.0);
    context.InitFromView(&view);
    EXPECT_EQ(scene.root->HitTestSizingHandle({0.5, 0.5}, &context, nullptr), 0);
    scene.root->SetSelected(true);
    const struct {
        CDPoint p;
        // Handles count clockwise from 1 at the top left, corners and edge middles in turn, to 8
        // at the left middle. 0 means no handle, as at the box's centre.
        int handle;
    } cases[] = {{{0.5, 0.5}, 1}, {{1.5, 0.5}, 2}, {{2.5, 0.5}, 3},
                 {{2.5, 1.0}, 4}, {{2.5, 1.5}, 5}, {{1.5, 1.5}, 6},
                 {{0.5, 1.5}, 7}, {{0.5, 1.0}, 8}, {{1.5, 1.0}, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(scene.root->HitTestSizingHandle(c.p, &context, nullptr), c.handle);
    }
    // Handles reach 1/36 inch at least, though 3 pixels are less at this zoom.
    EXPECT_EQ(scene.root->HitTestSizingHandle({0.5 + 0.027, 0.5}, &context, nullptr), 1);
}

TEST(BoxDraw, SortsTextsKeepingTheirStartingPlaces)
{
    QStringList texts{"Miller", "Adams", "Miller", "Baker"};
    std::vector<int> order;
    SortTextsWithIndex(texts, order);
    EXPECT_EQ(texts, QStringList({"Adams", "Baker", "Miller", "Miller"}));
    // Each entry tells where the text now in that place started: Adams was at 1 and Baker at 3.
    // The two Millers keep their order, 0 before 2.
    EXPECT_EQ(order, std::vector<int>({1, 3, 0, 2}));
    EXPECT_EQ(GetObjectStateBits(nullptr), 0);
}

TEST(BoxHit, AlsoReportsToRows)
{
    const struct {
        double y, top, height;
        int n, row;
    } cases[] = {
        {1.25, 1.0, 0.3, 3, 2}, {1.0, 1.0, 0.3, 3, 0},  {1.3, 1.0, 0.3, 3, 2},
        {1.11, 1.0, 0.3, 3, 1}, {0.9, 1.0, 0.3, 3, 0},  {1.25, 1.0, 1e-7, 3, 0},
        {1.25, 1.0, 0.0, 3, 0}, {1.25, 1.0, 0.3, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlsoReportsToRow(c.y, c.top, c.height, c.n), c.row) << c.y << " " << c.height;
    }
}
