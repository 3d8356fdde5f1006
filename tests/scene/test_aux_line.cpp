/*
 * Checks how auxiliary lines find the boxes at their ends, get a six-point path, answer hit tests
 * and paint themselves. Most tests start from SAuxChart, which builds a model, lets the chart make
 * its elements, places the boxes by hand and then routes. A test that changes the ends, offsets or
 * states in the model must call RouteAuxLines again before it looks at the path, while widths and
 * shadows are read when they are needed. Painting is checked through recorded primitives, whose
 * pen colours tell the blue line from its red shadow.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <functional>
#include <vector>

#include "AuxRoutingFakes.h"
#include "RecordingPaintDevice.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "core/ProjectFixture.h"
#include "core/XIterator.h"
#include "entities/XChAuxLine.h"
#include "model/CRecord.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "scene/AuxLineRouting.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChangeNotice.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "scene/IChartDrawView.h"
#include "scene/SelectionMark.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"

using namespace ywx;
using qvtest::EPrimitive;
using qvtest::PaintInches;
using qvtest::SRecordedPrimitive;

namespace {

using auxtest::ListOf;
// A position of a chart on one sub-chart.
using CAuxPosition = auxtest::CRoutePosition;

// An auxiliary line with the ends, routing and styles a test gives it.
class CFakeAuxLine final : public auxtest::CRouteLine {
public:
    // A custom route with usable offsets, so that a line needs no further setup to take the path
    // in kCustomPath.
    CFakeAuxLine()
    {
        m_mode = kAuxRouteCustom;
        m_offsets = {0.25, 0.5, -0.25};
    }
    bool GetLineShadow(CShadowStyle& style) override
    {
        // Without a shadow the mask is cleared as well as false returned, so neither answer
        // depends on what the caller's style held before.
        if (!m_shadow) {
            style.mask = 0;
            return false;
        }
        style.style = CShadowStyle::kShadowDrop;
        style.offsetX = 0.05;
        style.offsetY = 0.05;
        style.shadowColor = 0x0000FF;  // red
        return true;
    }

    bool m_shadow = false;
};

class CAuxModelChart final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    bool GetAuxLines(XPtr<XIterator>& out) override
    {
        // Lists the lines present at the time of the call, so a line pushed into m_lines later
        // shows up at the next Rebuild.
        out = ListOf(m_lines);
        return true;
    }
    XPtr<CAuxPosition> m_root;
    std::vector<XPtr<CFakeAuxLine>> m_lines;
};

// A view of 100 pixels per inch at the origin.
class CFakeView final : public IChartDrawView {
public:
    CQVSelection* GetSelection() override { return nullptr; }
    int GetZoomMode() const override { return 0; }
    // Sets the scale for the handle tests: 0.01 inch is one pixel.
    double GetZoomFactor() const override { return 100; }
    QSize GetClientSize() const override { return {800, 800}; }
    CDSize GetPageSize() const override { return {8, 8}; }
    bool ShowsPageFrameOnly() const override { return false; }
    CDPoint DevicePointToChart(QPoint device) override
    {
        return {device.x() / 100.0, device.y() / 100.0};
    }
};

// A chart of a root with three boxes a, b and c in a row, a1 below a, and one line from the
// right side of a to the left side of b. The records bind to positions on the chart's one
// sub-chart, and to one on another sub-chart that must not be taken.
struct SAuxChart {
    // The order matters. The records need the positions, the line needs the records, and Rebuild
    // has to see them all before Box can find anything. The rectangles are then set by hand, and
    // routing comes last because the path is taken from them.
    SAuxChart()
    {
        model->m_root = XPtr<CAuxPosition>(new CAuxPosition(subChart.Get(), nullptr));
        a = model->m_root->Add();
        b = model->m_root->Add();
        c = model->m_root->Add();
        a1 = a->Add();
        elsewhere = XPtr<CAuxPosition>(new CAuxPosition(otherSubChart.Get(), nullptr));
        recordA = auxtest::MakeRouteRecord(11, a);
        recordB = auxtest::MakeRouteRecord(12, elsewhere.Get());
        recordB->BindPosition(b);
        // Not used by the line at first. A test puts it in as the second end to get an end below
        // a, which a can hide by collapsing.
        recordA1 = auxtest::MakeRouteRecord(13, a1);
        line = XPtr<CFakeAuxLine>(new CFakeAuxLine);
        line->m_one = XPtr<XObj>(static_cast<XObj*>(recordA.Get()));
        line->m_two = XPtr<XObj>(static_cast<XObj*>(recordB.Get()));
        model->m_lines.push_back(line);
        chart.Rebuild();
        Box(model->m_root.Get())->SetRect(1.5, -3, 2.5, -2);
        Box(a)->SetRect(0, 0, 1, 1);
        Box(b)->SetRect(3, 0, 4, 1);
        Box(c)->SetRect(6, 0, 7, 1);
        Box(a1)->SetRect(0, 2, 1, 3);
        chart.RouteAuxLines();
    }
    // Gives null when the chart has no box for the position or the element found is not a CQVBox.
    // Callers that use the result at once rely on the position being shown.
    CQVBox* Box(XObj* position)
    {
        return dynamic_cast<CQVBox*>(chart.FindBoxByPosition(position, 7));
    }
    // Walks i steps from the first line without a check, so i must be below the number of lines.
    CQVAuxLine* Line(int i = 0)
    {
        auto it = chart.GetAuxLines().begin();
        std::advance(it, i);
        return *it;
    }

    XPtr<CDataUnknown> subChart{new qvtest::CFakeEntity<qvtest::XNoInterface>(nullptr, 1, 0)};
    XPtr<CDataUnknown> otherSubChart{new qvtest::CFakeEntity<qvtest::XNoInterface>(nullptr, 2, 0)};
    XPtr<CAuxModelChart> model{new CAuxModelChart};
    // Plain pointers for the tests' convenience. This struct does not own the positions through
    // them.
    CAuxPosition* a;
    CAuxPosition* b;
    CAuxPosition* c;
    CAuxPosition* a1;
    XPtr<CAuxPosition> elsewhere;
    XPtr<CRecord> recordA;
    XPtr<CRecord> recordB;
    XPtr<CRecord> recordA1;
    XPtr<CFakeAuxLine> line;
    // Must stay below model, because its initializer reads model.Get(). Being declared last, the
    // chart is also destroyed first, while the model it was given still exists.
    CQVChart chart{model.Get()};
};

// The path for offsets {0.25, 0.5, -0.25}. It starts at the middle of a's right side, (1, 0.5),
// and goes out to x = 1 + 0.25 = 1.25. The long stretch lies at y = 0.5 - 0.5 = 0, since the
// second offset is subtracted. The turn back is at x = 3 - 0.25 = 2.75, and the path ends at the
// middle of b's left side, (3, 0.5).
const std::vector<CDPoint> kCustomPath{{1, 0.5},  {1.25, 0.5}, {1.25, 0},
                                       {2.75, 0}, {2.75, 0.5}, {3, 0.5}};

}  // namespace

TEST(AuxLineRouting, SideRulesAndDirectionCodes)
{
    struct SCase {
        int side;
        int dx, dy;
    } cases[] = {{1, -1, 0}, {2, 0, -1}, {3, 1, 0}, {4, 0, 1}, {5, 7, 7}, {0, 7, 7}};
    for (const SCase& c : cases) {
        // Filled with 7 to show when nothing is written: sides 0 and 5 name no direction and must
        // leave both values alone.
        int v[2] = {7, 7};
        SideDirection(c.side, v);
        EXPECT_EQ(v[0], c.dx) << c.side;
        EXPECT_EQ(v[1], c.dy) << c.side;
        CDPoint p(1, 1);
        MovePointBySide(p, c.side, 0.5);
        // A side without a direction leaves the point at (1, 1). Side 2 moves it up, to y = 1 -
        // 0.5 = 0.5.
        EXPECT_EQ(p.x, c.dx == 7 ? 1 : 1 + 0.5 * c.dx) << c.side;
        EXPECT_EQ(p.y, c.dy == 7 ? 1 : 1 + 0.5 * c.dy) << c.side;
    }
    EXPECT_EQ(DirectionCode(2, 1, {0, 0}, {1, 0}), 0x2100);  // top and left: 0x2000-based
    EXPECT_EQ(DirectionCode(3, 4, {0, 0}, {-1, 5}), 0x2200);
    // From here both sides face along x, which gives the 0x1000 base, against 0x2000 for the mixed
    // pairs above. Only the second point differs between this row and the next, and that alone
    // turns 0x1100 into 0x1200.
    EXPECT_EQ(DirectionCode(3, 1, {0, 0}, {-1, 5}), 0x1100);
    EXPECT_EQ(DirectionCode(3, 1, {0, 0}, {1, 0}), 0x1200);  // not lower: back
}

TEST(AuxLineRouting, CustomRouteFollowsTheThreeOffsets)
{
    SAuxChart s;
    CQVBox* a = s.Box(s.a);
    CQVBox* b = s.Box(s.b);
    AuxLinePath path{};
    std::vector<double> offsets{0.25, 0.5, -0.25};
    ASSERT_TRUE(CustomRoute(a, kAuxSideRight, b, kAuxSideLeft, &path, &offsets));
    EXPECT_EQ(std::vector<CDPoint>(path.begin(), path.end()), kCustomPath);

    // Leaving through the top: out along y, across along x.
    offsets = {-0.5, 0.25, -1};
    ASSERT_TRUE(CustomRoute(a, kAuxSideTop, b, kAuxSideLeft, &path, &offsets));
    // From the middle of a's top, (0.5, 0), the first offset leads to y = -0.5 and the second to x
    // = 0.5 - 0.25 = 0.25. The third is still measured along x, because b is entered from its
    // left: 3 - 1 = 2.
    const std::vector<CDPoint> upward{{0.5, 0},    {0.5, -0.5}, {0.25, -0.5},
                                      {0.25, 0.5}, {2, 0.5},    {3, 0.5}};
    EXPECT_EQ(std::vector<CDPoint>(path.begin(), path.end()), upward);

    // Declined: unusable offsets or something missing.
    const std::vector<std::vector<double>> unusable{{0, 0, 0}, {1, 1},      {1, 1, 1, 1},
                                                    {},        {NAN, 1, 1}, {1, INFINITY, 0}};
    // A usable vector holds exactly three finite numbers that are not all 0. The message prints
    // only the size, so the three cases of size 3 look alike when one fails.
    for (const auto& o : unusable) {
        EXPECT_FALSE(CustomRoute(a, kAuxSideRight, b, kAuxSideLeft, &path, &o)) << o.size();
    }
    // The offsets are still the good ones of the upward route, so each refusal below comes from
    // the one null argument.
    EXPECT_FALSE(CustomRoute(nullptr, kAuxSideRight, b, kAuxSideLeft, &path, &offsets));
    EXPECT_FALSE(CustomRoute(a, kAuxSideRight, nullptr, kAuxSideLeft, &path, &offsets));
    EXPECT_FALSE(CustomRoute(a, kAuxSideRight, b, kAuxSideLeft, nullptr, &offsets));
    EXPECT_FALSE(CustomRoute(a, kAuxSideRight, b, kAuxSideLeft, &path, nullptr));
}

TEST(AuxLineRouting, ChartBuildsResolvesAndRoutesItsLines)
{
    SAuxChart s;
    ASSERT_EQ(s.chart.GetAuxLines().GetCount(), 1u);
    CQVAuxLine* line = s.Line();
    EXPECT_EQ(line->GetData(), static_cast<XObj*>(s.line.Get()));
    EXPECT_EQ(line->GetKind(), ekAuxLine);
    // The record of the second end has a position on another sub-chart first: the one on
    // the chart's sub-chart is taken.
    EXPECT_EQ(line->GetFromBox(), s.Box(s.a));
    EXPECT_EQ(line->GetToBox(), s.Box(s.b));
    EXPECT_EQ(line->GetFromSide(), kAuxSideRight);
    EXPECT_EQ(line->GetToSide(), kAuxSideLeft);
    EXPECT_EQ(line->GetPoints(), kCustomPath);
    CDRect bounds;
    // The path spans x from 1 to 3 and y from 0 to 0.5. GetRect adds half an inch on every side.
    EXPECT_EQ(line->GetRect(bounds), CDRect(0.5, -0.5, 3.5, 1.0));
    EXPECT_TRUE(line->HasValidEnds());
    EXPECT_FALSE(line->TouchesFreeFormBranch());
    // The scene's index finds the line where it was routed.
    std::vector<CQVElement*> found;
    // A small window around (2, 0), the middle of the long stretch and well away from both boxes.
    // It can find the line only if the index was given the routed path.
    s.chart.GetIndex().Query(CDRect(1.9, -0.1, 2.1, 0.1), ekAuxLine, false, found);
    EXPECT_NE(std::find(found.begin(), found.end(), line), found.end());
    // The index holds nothing once routing is over.
    EXPECT_FALSE(s.chart.GetEdgeIndex().IsBuilt());
    EXPECT_EQ(s.chart.GetEdgeIndex().GetOccupantCount(), 0u);

    // While routing, the index records both ends under the positions their boxes show.
    CEdgeIndex& index = s.chart.GetEdgeIndex();
    // Built by hand, because RouteAuxLines has already cleared the index by the time it returns.
    index.Build(&s.chart, true);
    struct CSides final : CEdgeIndex::IOccupantVisitor {
        bool Test(XChAuxLine*, uint8_t* side) override
        {
            sides.push_back(*side);
            return true;
        }
        std::vector<uint8_t> sides;
    } atA, atB;
    // Occupants are looked up by model position, not by box. Each visitor must see exactly one
    // side, that of the single line's end there.
    index.ForEachOccupant(s.a, atA);
    index.ForEachOccupant(s.b, atB);
    EXPECT_EQ(atA.sides, std::vector<uint8_t>{kAuxSideRight});
    EXPECT_EQ(atB.sides, std::vector<uint8_t>{kAuxSideLeft});
    // Leaves the index empty, as routing itself does.
    index.Clear();
}

TEST(AuxLineRouting, LinesWithoutARouteOrEndsShowNoPath)
{
    struct SCase {
        const char* name;
        std::function<void(SAuxChart&)> change;
    } cases[] = {
        // Offsets that make no route leave the line to the router around the boxes.
        {"offsets all 0",
         [](SAuxChart& s) {
             s.line->m_offsets = {0, 0, 0};
         }},
        {"offsets not finite",
         [](SAuxChart& s) {
             s.line->m_offsets = {0, NAN, 0};
         }},
        {"routed under", [](SAuxChart& s) { s.line->m_mode = kAuxRouteUnderBoxes; }},
        {"routed around", [](SAuxChart& s) { s.line->m_mode = 0; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh chart for each case, as the changes stay in the model. Its constructor has
        // already routed the line the custom way, so the second routing has to replace that path.
        SAuxChart s;
        c.change(s);
        s.chart.RouteAuxLines();
        CQVAuxLine* line = s.Line();
        ASSERT_EQ(line->GetPoints().size(), 6u);
        // Only the ends are compared. They stay at the middles of the chosen sides whichever way
        // the line is routed, while the turns between them are up to the router.
        EXPECT_EQ(line->GetPoints().front(), CDPoint(1, 0.5));
        EXPECT_EQ(line->GetPoints().back(), CDPoint(3, 0.5));
    }

    // A hierarchy end, or any end that is not a record, resolves to no box.
    SAuxChart s;
    // The position itself is put in where a record is expected.
    s.line->m_two = XPtr<XObj>(static_cast<XObj*>(s.elsewhere.Get()));
    s.chart.RouteAuxLines();
    EXPECT_EQ(s.Line()->GetToBox(), nullptr);
    EXPECT_FALSE(s.Line()->HasValidEnds());
}

TEST(AuxLineRouting, AnEndUnderACollapsedBoxKeepsTheOldPathAndHides)
{
    SAuxChart s;
    s.line->m_two = XPtr<XObj>(static_cast<XObj*>(s.recordA1.Get()));
    // The new end lies below a, so the line now enters a1 through its top side, y = 2.
    s.line->m_edgeTwo = kAuxSideTop;
    s.chart.RouteAuxLines();
    CQVAuxLine* line = s.Line();
    // A copy, to compare with the path after the next routing.
    const std::vector<CDPoint> routed = line->GetPoints();
    ASSERT_EQ(routed.size(), 6u);
    EXPECT_TRUE(line->ContainsPoint(routed[0], nullptr));

    // Collapsing a takes a1's box out of reach, so the second end no longer resolves.
    s.a->m_state |= kStateCollapsed;
    s.chart.RouteAuxLines();
    EXPECT_EQ(line->GetToBox(), nullptr);
    // The old points remain in the line, so they cannot tell whether it is shown. Hit tests,
    // rectangle selection and drawing each have to look at the ends, as the next checks require.
    EXPECT_EQ(line->GetPoints(), routed);  // not rebuilt
    EXPECT_FALSE(line->ContainsPoint(routed[0], nullptr));
    // The rectangle is far larger than the path, so false can only come from the missing end.
    EXPECT_FALSE(line->IsInsideRect(CDRect(-9, -9, 9, 9), nullptr));
    EXPECT_TRUE(PaintInches([&](auto& g) { line->Draw(g, nullptr); }).empty());

    // A hidden end box: still there, but the line is not drawn.
    s.a->m_state &= ~kStateCollapsed;
    s.chart.RouteAuxLines();
    EXPECT_TRUE(line->HasValidEnds());
    s.b->m_state |= kStateHidden;
    s.line->m_two = XPtr<XObj>(static_cast<XObj*>(s.recordB.Get()));
    s.chart.RouteAuxLines();
    // Unlike a box below a collapsed one, a hidden box still resolves. Code that must know whether
    // the line shows has to ask HasValidEnds and not just test the boxes for null.
    EXPECT_NE(line->GetToBox(), nullptr);
    EXPECT_FALSE(line->HasValidEnds());
}

TEST(AuxLineRouting, RemovedEndBoxesAreDropped)
{
    SAuxChart s;
    // b leaves the model and the scene applies that without a rebuild.
    CQVChangeNotice notice;
    notice.code = CQVChangeNotice::kPositionsChanged;
    // Only the notice names b as removed; the model's own tree is left as it was. The scene must
    // act on the notice alone.
    notice.removed.push_back(s.b);
    s.chart.OnModelChange(notice);
    // Without this the checks below would prove nothing, since they are about a box that is gone.
    ASSERT_EQ(s.chart.FindBoxByPosition(s.b, 7), nullptr);
    CQVAuxLine* line = s.Line();
    // The line must let go of its pointer when the box goes, as no routing runs here to resolve
    // the ends anew.
    EXPECT_EQ(line->GetToBox(), nullptr);
    EXPECT_FALSE(line->HasValidEnds());
    EXPECT_FALSE(line->ContainsPoint(kCustomPath[0], nullptr));
    EXPECT_TRUE(PaintInches([&](auto& g) { line->Draw(g, nullptr); }).empty());
}

TEST(AuxLine, HitTestsItsSegments)
{
    // The reach to each side of the path is half the line width, but at least 1/72 inch, about
    // 0.0139. So 0.013 hits and 0.015 misses for widths of 0.5/72 and 2/72, while 4/72 reaches
    // 0.0278 and takes in 0.015 too.
    struct SCase {
        double width;
        CDPoint point;
        // Segment i runs from point i to point i + 1, so six points give segments 0 to 4; -1 is a
        // miss.
        int index;
        // True for segment 0 as well, although GetInnerSegment refuses that one. The two must not
        // be used in place of each other.
        bool inner;
    } cases[] = {
        {0.5 / 72, {2, 0.013}, 2, true},  // never thinner than 1/72 in
        {2.0 / 72, {2, 0.013}, 2, true},   {0.5 / 72, {2, 0.015}, -1, false},
        {2.0 / 72, {2, 0.015}, -1, false}, {4.0 / 72, {2, 0.015}, 2, true},  // half of a wide line
        {NAN, {2, 0.013}, 2, true},       // a width that is no number: the thinnest
        {1.0 / 72, {1.1, 0.5}, 0, true},  // the first turns from no segment
        {1.0 / 72, {1.25, 0.25}, 1, true}, {1.0 / 72, {2.75, 0.25}, 3, true},
        {1.0 / 72, {2.9, 0.5}, 4, false},  // the last is never inner
        {1.0 / 72, {2, 0.3}, -1, false},
    };
    SAuxChart s;
    CQVAuxLine* line = s.Line();
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " w " << c.width);
        // No new routing is needed: the width is read from the model at each hit test and does not
        // move the path.
        s.line->m_width = c.width;
        auto result = line->HitTest(c.point, 0, nullptr);
        auto* info = dynamic_cast<CAuxLineHitTestInfo*>(result.get());
        // A miss returns an info object too, with the same part and index -1. Callers must check
        // the index and not the pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->part, kHitPartAuxLine);
        EXPECT_EQ(info->pointIndex, c.index);
        EXPECT_EQ(info->inner, c.inner);
        EXPECT_EQ(line->ContainsPoint(c.point, nullptr), c.index >= 0);
    }
    // A handle code as the part skips the geometry: (0, 0) is nowhere near the path, yet the
    // answer is the end point that belongs to the handle, 0 or 5.
    auto start = line->HitTest({0, 0}, CQVAuxLine::kHandleStart, nullptr);
    EXPECT_EQ(start->part, CQVAuxLine::kHandleStart);
    EXPECT_EQ(dynamic_cast<CAuxLineHitTestInfo&>(*start).pointIndex, 0);
    auto end = line->HitTest({0, 0}, CQVAuxLine::kHandleEnd, nullptr);
    EXPECT_EQ(dynamic_cast<CAuxLineHitTestInfo&>(*end).pointIndex, 5);

    // The whole path must fit. It reaches x = 3, so a right edge at 2.9 is enough to leave the
    // line out.
    EXPECT_TRUE(line->IsInsideRect(CDRect(0.9, -0.1, 3.1, 0.6), nullptr));
    EXPECT_FALSE(line->IsInsideRect(CDRect(0.9, -0.1, 2.9, 0.6), nullptr));
}

TEST(AuxLine, HandlesOnlyWhenSelectedInAView)
{
    SAuxChart s;
    CQVAuxLine* line = s.Line();
    CFakeView view;
    ChartDrawContext context;
    context.view = &view;
    // The exact start point is used for all three refusals, so each comes from the missing
    // selection, context or view and not from the distance.
    EXPECT_EQ(line->HitHandle({1, 0.5}, &context), 0);  // not selected
    line->SetSelected(true);
    EXPECT_EQ(line->HitHandle({1, 0.5}, nullptr), 0);
    ChartDrawContext noView;
    EXPECT_EQ(line->HitHandle({1, 0.5}, &noView), 0);
    // At 100 pixels per inch, 0.02 inch is 2 pixels and still hits, while 0.04 inch is 4 pixels
    // and misses. The point (2, 0) lies on the line but has no handle.
    EXPECT_EQ(line->HitHandle({1.02, 0.48}, &context), CQVAuxLine::kHandleStart);
    EXPECT_EQ(line->HitHandle({3, 0.52}, &context), CQVAuxLine::kHandleEnd);
    EXPECT_EQ(line->HitHandle({3, 0.54}, &context), 0);
    EXPECT_EQ(line->HitHandle({2, 0}, &context), 0);
}

TEST(AuxLine, SegmentsMarksNeighboursAndOffset)
{
    SAuxChart s;
    auto second = XPtr<CFakeAuxLine>(new CFakeAuxLine);
    s.model->m_lines.push_back(second);
    // The line was added after the constructor's Rebuild, so the chart has no element for it yet.
    // The element pointers are fetched only after this call.
    s.chart.Rebuild();
    ASSERT_EQ(s.chart.GetAuxLines().GetCount(), 2u);
    CQVAuxLine* first = s.Line(0);
    CQVAuxLine* last = s.Line(1);
    // The neighbours form a ring, so with two lines each is both the previous and the next of the
    // other.
    EXPECT_EQ(first->GetPrevious(), last);
    EXPECT_EQ(first->GetNext(), last);
    EXPECT_EQ(last->GetNext(), first);
    // It knows the chart but is not in the chart's list, so it has no neighbours.
    CQVAuxLine stray(s.line.Get(), &s.chart);
    EXPECT_EQ(stray.GetNext(), nullptr);
    CQVAuxLine alone(s.line.Get(), nullptr);
    EXPECT_EQ(alone.GetPrevious(), nullptr);
    EXPECT_EQ(alone.GetLineWidth(), 1.0 / 72);
    // A line without a model is allowed: it takes the thinnest width and offers neither data nor a
    // selection mark.
    CQVAuxLine noModel(nullptr, nullptr);
    EXPECT_EQ(noModel.GetLineWidth(), 1.0 / 72);
    EXPECT_EQ(noModel.GetData(), nullptr);
    SelectionMark mark;
    EXPECT_FALSE(noModel.GetSelectionMark(mark));

    CQVAuxLine line(s.line.Get(), &s.chart);
    // Two segments have no length here. Drawing drops a point that repeats the one before it, so
    // six points become four, while the stored path keeps all six.
    line.SetPath({CDPoint{1, 1}, {2, 1}, {2, 1}, {2, 3}, {2, 3}, {4, 3}});
    std::vector<CDPoint> drawn;
    line.CollectDrawPoints(drawn);
    EXPECT_EQ(drawn, (std::vector<CDPoint>{{1, 1}, {2, 1}, {2, 3}, {4, 3}}));

    // Only the inner segments, neither the first nor the last.
    line.SetPath({CDPoint{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 3}});
    double min = 0;
    double max = 0;
    bool horizontal = false;
    CDPoint p1;
    CDPoint p2;
    // With five segments, 0 and 4 touch the boxes, and -1 and 5 do not exist.
    for (int refused : {-1, 0, 4, 5}) {
        EXPECT_FALSE(line.GetInnerSegment(refused, min, max, horizontal, p1, p2)) << refused;
    }
    ASSERT_TRUE(line.GetInnerSegment(1, min, max, horizontal, p1, p2));
    EXPECT_FALSE(horizontal);
    EXPECT_EQ(p1, CDPoint(2, 1));
    EXPECT_EQ(p2, CDPoint(2, 2));
    // Both limits began as 0, so these values show that the call wrote them. This line was never
    // routed and has no end boxes.
    EXPECT_EQ(min, -1e38);
    EXPECT_EQ(max, 1e38);
    ASSERT_TRUE(line.GetInnerSegment(2, min, max, horizontal, p1, p2));
    EXPECT_TRUE(horizontal);
    // Back to the earlier path, whose bounds (1, 1) to (4, 3) the mark and the offset are checked
    // against.
    line.SetPath({CDPoint{1, 1}, {2, 1}, {2, 1}, {2, 3}, {2, 3}, {4, 3}});

    s.line->m_width = 0.03;
    ASSERT_TRUE(line.GetSelectionMark(mark));
    EXPECT_EQ(mark.kind, CQVAuxLine::kMarkKind);
    // The mark takes the bare bounds of the path, without the half inch that GetRect adds.
    EXPECT_EQ(mark.rect, CDRect(1, 1, 4, 3));
    EXPECT_EQ(mark.lineWidth, 0.03);
    // Blue: red is in the low byte of these colour values, as in the shadow's 0x0000FF.
    EXPECT_EQ(mark.lineColour, 0xFF0000u);

    line.Offset(1, -1);
    EXPECT_EQ(line.GetPoints().front(), CDPoint(2, 0));
    CDRect bounds;
    // Moved by (1, -1), the path spans (2, 0) to (5, 2), and half an inch is added on each side.
    EXPECT_EQ(line.GetRect(bounds), CDRect(1.5, -0.5, 5.5, 2.5));
}

TEST(AuxLine, DrawsShadowThenLineDimmedOverCrossings)
{
    SAuxChart s;
    s.line->m_shadow = true;
    CQVAuxLine* line = s.Line();
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    // Records one drawing from scratch. A negative pass stands for drawing without a context,
    // which must give the same line as the line pass.
    const auto draw = [&](int pass) {
        return PaintInches([&](auto& g) {
            ChartDrawContext context;
            context.pass = pass;
            line->Draw(g, pass < 0 ? nullptr : &context);
        });
    };

    // Pass 0: the shadow alone.
    auto p = draw(kPassShadows);
    // An empty recording would let the loop below succeed without checking anything.
    ASSERT_FALSE(p.empty());
    for (const auto& primitive : p) {
        EXPECT_EQ(primitive.penColor.rgb(), red.rgb());
    }
    // Other passes: the line alone, solid, one polyline over the five turns.
    for (int pass : {-1, int(kPassLines), int(kPassTreeBoxes), int(kPassAll)}) {
        p = draw(pass);
        ASSERT_EQ(p.size(), 1u) << pass;
        EXPECT_EQ(p[0].kind, EPrimitive::Polyline);
        EXPECT_EQ(p[0].penColor, blue);
        EXPECT_EQ(p[0].points.size(), 6);
    }
    EXPECT_TRUE(draw(kPassAuxLineLabels).empty());

    // One crossing: faded inside it, then solid with it cut out.
    line->GetCrossings().push_back(CDRect(2, 1, 1.5, -0.5));
    p = draw(kPassLines);
    ASSERT_EQ(p.size(), 2u);
    // About half of 255. The line is drawn twice with opposite clips, so the faded and the solid
    // part do not cover each other.
    EXPECT_EQ(p[0].penColor.alpha(), 128);
    EXPECT_TRUE(p[0].clipped);
    EXPECT_NEAR(p[0].clipBounds.left(), 150, 1);
    EXPECT_NEAR(p[0].clipBounds.right(), 200, 1);
    EXPECT_EQ(p[1].penColor.alpha(), 255);
    EXPECT_TRUE(p[1].clipped);
    p = draw(kPassShadows);
    for (const auto& primitive : p) {
        EXPECT_EQ(primitive.penColor.rgb(), red.rgb());
    }
    // The state is restored: what is drawn after the line is not clipped.
    p = PaintInches([&](auto& g) {
        line->Draw(g, nullptr);
        g.Painter().drawLine(QPointF(0, 0), QPointF(1, 1));
    });
    // Two strokes from the line, because the crossing is still in its list, and one from the extra
    // drawLine.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FALSE(p[2].clipped);

    // Off the visible area nothing is drawn.
    p = PaintInches([&](auto& g) {
        // The clip covers 5 to 6 inches each way, while the path ends at x = 3, so the line can
        // skip its drawing altogether.
        g.SetClip(QRectF(5, 5, 1, 1));
        line->Draw(g, nullptr);
    });
    EXPECT_TRUE(p.empty());
}
