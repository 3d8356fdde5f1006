/*
 * Checks what a chart box shows beyond its body: the expand button and the room kept for it, the
 * list of other managers, and the drill marks with their texts and stubs. Where a test needs a
 * chart, it wraps a fake model in a CQVChart, gives the box a fake position, and then edits the
 * model's style between questions. The box sees those edits because the style is read when it
 * answers, except while a measure memo is open. Positions are tied together by parent and child
 * and by ringNext, and the box walks both to build its list. The last test paints marks into an
 * image and samples single pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdlib>
#include <map>

#include "BoxOutlineFakes.h"
#include "boxes/BoxChartValues.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVLabel.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "core/XVariant.h"
#include "platform/graphics/CGraphics.h"
#include "platform/text/TestGuiApp.h"
#include "scene/ChartDrawContext.h"
#include "util/ScreenDpi.h"
#include "util/StringTable.h"

namespace {

using namespace ywx;
using qvtest::COutlineChart;
using qvtest::COutlinePosition;
using qvtest::CTextValue;

TEST(BoxDecorations, ButtonSizes)
{
    // The expected sizes depend on the screen's resolution and GUI services, so the application
    // has to exist before the first box call.
    qvtest::EnsureGuiApp();
    struct SCase {
        double zoom;
        int kind;
        QSize pixels;
    };
    // The sides are odd at each zoom, which leaves one middle pixel for the button's sign. At zoom
    // 1.5, 9 becomes 13.5, rounds to 14 and goes up to 15; at 2.0, 18 goes up to 19. Zoom 0 still
    // gives one pixel, not an empty button.
    const SCase cases[] = {
        {1.0, 0, {9, 9}},   {1.0, 1, {13, 9}},  {1.0, 2, {9, 9}}, {1.5, 0, {15, 15}},
        {1.5, 1, {21, 15}}, {2.0, 0, {19, 19}}, {0.0, 0, {1, 1}},
    };
    // A button's size comes from the zoom and the kind alone, so the box can do without chart,
    // parent and position.
    CQVBox box(nullptr, nullptr, nullptr, 1);
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " kind " << c.kind);
        ChartDrawContext context;
        context.scale = c.zoom;
        QSize size;
        box.GetButtonSizeOnDevice(&size, &context, c.kind);
        EXPECT_EQ(size, c.pixels);
    }
    // With no context there is no zoom: the size is the one for zoom 1, turned into inches by the
    // screen's dots per inch.
    CDPoint inches;
    box.GetButtonSize(&inches, 1);
    EXPECT_NEAR(inches.x, 13 / GetScreenDpi().x, 1e-12);
    EXPECT_NEAR(inches.y, 9 / GetScreenDpi().y, 1e-12);
}

TEST(BoxDecorations, ExpandButtonAndRoomBelow)
{
    qvtest::EnsureGuiApp();
    XPtr<COutlineChart> model(new COutlineChart());
    CQVChart chart(model.Get());
    XPtr<COutlinePosition> position(new COutlinePosition());
    COutlinePosition* child = position->Add();
    CQVBox box(&chart, nullptr, position.Get(), 1);
    // The position already has a child, but the box has no child box yet. The button depends on
    // boxes, not on positions, so there is none and no room is kept.
    EXPECT_FALSE(box.HasDecoration(CQVBox::kDecorationExpand));
    EXPECT_EQ(box.GetRoomBelow(false), 0);
    EXPECT_FALSE(box.NeedsRoomBelow(false));
    // The constructor links the new box to the parent it is given, which is why its result can be
    // dropped. From here on the box has something to collapse.
    new CQVBox(&chart, &box, child, 2);
    // The collapse option defaults to on.
    EXPECT_TRUE(box.HasDecoration(CQVBox::kDecorationExpand));
    EXPECT_TRUE(box.NeedsRoomBelow(true));
    EXPECT_DOUBLE_EQ(box.GetRoomBelow(false), CQVBox::GetButtonUnit());
    EXPECT_DOUBLE_EQ(box.GetRoomBelow(true), CQVBox::GetButtonUnit());
    // The mask bit makes the option count; a 0 under that bit then turns the button off, together
    // with its room below.
    model->style.mask = boxchart::kMaskCollapseOption;
    model->style.emptyBoxFlag = 0;
    EXPECT_FALSE(box.HasDecoration(CQVBox::kDecorationExpand));
    EXPECT_EQ(box.GetRoomBelow(false), 0);
    // A decoration number the box does not know is answered with false, even though the box has a
    // child.
    EXPECT_FALSE(box.HasDecoration(7));

    // The button sits inside the bottom-right corner of the frame.
    model->style.emptyBoxFlag = 1;
    box.SetRect(1, 1, 3, 2);
    CDRect button;
    box.GetDecorationRect(&button, nullptr, CQVBox::kDecorationExpand);
    // One point, the gap between button and frame. With the frame ending at (3, 2), the button
    // ends at about (2.986, 1.986).
    const double g = 1.0 / 72;
    EXPECT_NEAR(button.right, 3 - g, 1e-9);
    EXPECT_NEAR(button.bottom, 2 - g, 1e-9);
    EXPECT_NEAR(button.Height(), 9 / GetScreenDpi().y, 1e-9);
}

// A model change comes from a project being made.
class BoxDecorationsMemo : public qvtest::CProjectTest {};

TEST_F(BoxDecorationsMemo, ChartButtonOptionsReadInAPassStandUntilTheModelChangesOrThePassEnds)
{
    qvtest::EnsureGuiApp();
    XPtr<COutlineChart> model(new COutlineChart());
    CQVChart chart(model.Get());
    XPtr<COutlinePosition> position(new COutlinePosition());
    CQVBox box(&chart, nullptr, position.Get(), 1);
    new CQVBox(&chart, &box, position->Add(), 2);
    model->style.mask = boxchart::kMaskCollapseOption;
    model->style.emptyBoxFlag = 1;

    // The memo belongs to the class, not to this box, so it outlives a test that does not close
    // it. Each open here is paired with a close.
    CQVLabel::OpenMeasureMemo();
    EXPECT_TRUE(box.HasDecoration(CQVBox::kDecorationExpand));
    model->style.emptyBoxFlag = 0;
    // The option is off in the model by now, but no model change was announced. The answer kept by
    // the question above still stands, and a different question shares it.
    EXPECT_TRUE(box.NeedsRoomBelow(true));
    // Any change to the model has the chart style read again.
    XPtr<CProject> project = MakeProject();
    // MakeProject counts as a model change although it does not touch this chart, so the kept
    // answer is dropped and the 0 set earlier is seen at last.
    EXPECT_FALSE(box.HasDecoration(CQVBox::kDecorationExpand));
    EXPECT_FALSE(box.NeedsRoomBelow(true));
    // After the pass every question reads it.
    CQVLabel::CloseMeasureMemo();
    // With the memo closed, a bare edit of the style is enough: no project has to be made for the
    // next question to see it.
    model->style.emptyBoxFlag = 1;
    EXPECT_TRUE(box.NeedsRoomBelow(true));
    EXPECT_DOUBLE_EQ(box.GetRoomBelow(false), CQVBox::GetButtonUnit());
}

TEST(BoxDecorations, AlsoReportsToRing)
{
    qvtest::EnsureGuiApp();
    XPtr<COutlineChart> model(new COutlineChart());
    CQVChart chart(model.Get());
    XPtr<COutlinePosition> self(new COutlinePosition(kLinkSubordinate, kStateAlsoReportsTo, 1));
    CQVBox box(&chart, nullptr, self.Get(), 1);
    // Alone in its ring.
    EXPECT_FALSE(box.HasAlsoReportsTo());
    // The state bit alone is not enough: ringNext leads nowhere, so there is no other member to
    // count.
    EXPECT_EQ(box.CountAlsoReportsTo(), 0);
    QStringList texts;
    box.BuildAlsoReportsToTexts(&texts);
    EXPECT_TRUE(texts.isEmpty());

    // A ring of four: one member is a ghost and is skipped.
    XPtr<COutlinePosition> a(new COutlinePosition(kLinkSubordinate, 0, 2));
    XPtr<COutlinePosition> ghost(new COutlinePosition(kLinkSubordinate, kStateGhost, 3));
    XPtr<COutlinePosition> b(new COutlinePosition(kLinkSubordinate, 0, 4));
    // The order is self, a, ghost, b and back to self. The walk starts after the box's own
    // position, so self is not part of its own list.
    self->ringNext = a.Get();
    a->ringNext = ghost.Get();
    ghost->ringNext = b.Get();
    b->ringNext = self.Get();
    EXPECT_TRUE(box.HasAlsoReportsTo());
    EXPECT_EQ(box.CountAlsoReportsTo(), 2);
    // Indexes count only the members that are kept: b is the third step of the ring but has index
    // 1, because the ghost takes no number. An index past the end gives a null pointer.
    EXPECT_EQ(box.GetLinkedPosition(0).Get(), static_cast<XChPosition*>(a.Get()));
    EXPECT_EQ(box.GetLinkedPosition(1).Get(), static_cast<XChPosition*>(b.Get()));
    EXPECT_TRUE(box.GetLinkedPosition(2).IsNull());
    // Members without a manager report to the root.
    box.BuildAlsoReportsToTexts(&texts);
    EXPECT_EQ(texts, (QStringList{"Report to Root", "Report to Root"}));
    // Two entries exist, so 5 is out of range and comes back unchanged instead of being looked up.
    EXPECT_EQ(box.GetSortedAlsoReportsTo(5), 5);

    // A ring that never comes back to its start ends at the first member met twice.
    b->ringNext = a.Get();
    // The walk now goes a, ghost, b, a. It has to notice the second a, because waiting for self
    // would never end; a and b are still counted once each.
    EXPECT_EQ(box.CountAlsoReportsTo(), 2);
    // The ring is made whole again so that only the ghost state can explain the empty answer that
    // follows.
    b->ringNext = self.Get();

    // A ghost position has no list.
    self->state |= kStateGhost;
    EXPECT_FALSE(box.HasAlsoReportsTo());
}

TEST(BoxDecorations, AlsoReportsToTexts)
{
    qvtest::EnsureGuiApp();
    EXPECT_EQ(LoadResString(3059), QStringLiteral("Also reports to:"));
    XPtr<CDataUnknown> fieldA(new CTextValue("A", 11));
    XPtr<CDataUnknown> fieldB(new CTextValue("B", 12));
    XPtr<COutlineChart> model(new COutlineChart());
    // Under this mask bit the two object references name the fields whose values make up an entry,
    // in that order.
    model->style.mask = boxchart::kMaskListFields;
    model->style.objectRef1 = XPtr<XObj>(static_cast<XObj*>(fieldA.Get()));
    model->style.objectRef2 = XPtr<XObj>(static_cast<XObj*>(fieldB.Get()));
    CQVChart chart(model.Get());

    struct SCase {
        // Values are keyed by field id, 11 for the first list field and 12 for the second. A
        // missing value is left out along with its separator, so {12: T} gives "T" and not ", T".
        std::map<int32_t, QString> values;
        QString text;
    };
    const SCase cases[] = {
        {{{11, "S"}, {12, "T"}}, "S, T"},
        {{{12, "T"}}, "T"},
        {{{11, "S"}}, "S"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The member reports to a manager through a group position.
        XPtr<COutlinePosition> manager(new COutlinePosition(kLinkSubordinate, 0, 5));
        manager->values = c.values;
        // The member's direct parent is a group, which is not a manager. The search has to climb
        // one more step to reach the position that holds the values.
        COutlinePosition* group = manager->Add(kLinkGroup);
        COutlinePosition* member = group->Add();
        XPtr<COutlinePosition> self(new COutlinePosition(kLinkSubordinate, kStateAlsoReportsTo, 1));
        // A ring of two: the member is the one entry, and the text describes the member's manager
        // rather than the member.
        self->ringNext = member;
        member->ringNext = self.Get();
        CQVBox box(&chart, nullptr, self.Get(), 1);
        QStringList texts;
        box.BuildAlsoReportsToTexts(&texts);
        EXPECT_EQ(texts, QStringList{c.text});
    }

    // Ancestors that are all groups: the entry reports to the root.
    XPtr<COutlinePosition> top(new COutlinePosition(kLinkGroup, 0, 5));
    COutlinePosition* member = top->Add();
    XPtr<COutlinePosition> self(new COutlinePosition(kLinkSubordinate, kStateAlsoReportsTo, 1));
    // Here the climb passes the group and runs out of parents without meeting a manager, which
    // gives the root text instead of an empty entry.
    self->ringNext = member;
    member->ringNext = self.Get();
    CQVBox box(&chart, nullptr, self.Get(), 1);
    QStringList texts;
    box.BuildAlsoReportsToTexts(&texts);
    EXPECT_EQ(texts, QStringList{"Report to Root"});
}

// A 2 x 1 inch box at (1, 1) on a chart whose drill marks have the given size.
struct SDrillBox {
    // The mark size is set on the chart, so every box of that chart would share it; only the
    // rectangle belongs to the box.
    explicit SDrillBox(CDSize markSize)
    {
        chart.SetDrillMarkSize(markSize);
        box.SetRect(1, 1, 3, 2);
    }

    // The order of these members matters: the chart is built from the model, and the box from the
    // chart and the position. Destruction runs the other way, so the box goes first.
    XPtr<COutlineChart> model{new COutlineChart()};
    CQVChart chart{model.Get()};
    XPtr<COutlinePosition> position{new COutlinePosition()};
    CQVBox box{&chart, nullptr, position.Get(), 1};
};

TEST(BoxDrillMarks, MarkRectanglesInEveryOrientation)
{
    qvtest::EnsureGuiApp();
    SDrillBox drill(CDSize(0.25, 0.22));
    CQVBox& box = drill.box;
    struct SCase {
        int orientation;
        int side;
        CDRect expected;
    };
    // Side 0 is the edge the chart grows towards and side 1 the opposite one. The mark touches
    // that edge from outside and is centred on it: below the box, 2 - 0.25 / 2 = 1.875 is the left
    // side and 2 + 0.22 the bottom. On the left and right edges the mark is turned, so 0.22
    // becomes its width.
    const SCase cases[] = {
        {0, 0, {1.875, 2, 2.125, 2.22}}, {0, 1, {1.875, 0.78, 2.125, 1}},
        {1, 0, {3, 1.375, 3.22, 1.625}}, {1, 1, {0.78, 1.375, 1, 1.625}},
        {2, 0, {0.78, 1.375, 1, 1.625}}, {3, 0, {1.875, 0.78, 2.125, 1}},
        {3, 1, {1.875, 2, 2.125, 2.22}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " side " << c.side);
        drill.model->style.mask = CChartStyle::kMaskChartValue1;
        drill.model->style.chartValue1 = c.orientation;
        CDRect r;
        box.GetDrillMarkRect(r, c.side, nullptr);
        EXPECT_NEAR(r.left, c.expected.left, 1e-12);
        EXPECT_NEAR(r.top, c.expected.top, 1e-12);
        EXPECT_NEAR(r.right, c.expected.right, 1e-12);
        EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-12);
    }
}

TEST(BoxDrillMarks, TextRectangles)
{
    qvtest::EnsureGuiApp();
    SDrillBox drill(CDSize(0.25, 0.22));
    CQVBox& box = drill.box;
    // The extent is how far the mark area reaches from the box edge, so texts end at 2 + 0.5 = 2.5
    // below the box and begin at 1 - 0.5 = 0.5 above it.
    box.SetDrillMarkExtent(0.5);
    box.SetDrillDown(true);
    CChartStyle style(CChartStyle::kAllFieldsMask);
    style.chartValue3 = boxchart::kDrillTextNameNumber;
    CDRect first;
    CDRect second;
    // Mode 2: the name left of a bottom mark, the number right of it; a stub below the box.
    box.GetDrillTextRect(first, 0, nullptr, style, false);
    box.GetDrillTextRect(second, 0, nullptr, style, true);
    const double stub = 4.0 / 72;
    // The name runs from the box's left side to the mark's left side at 1.875, the number from the
    // mark's right side at 2.125 to the box's right side.
    EXPECT_EQ(first, CDRect(1, 2 + stub, 1.875, 2.5));
    EXPECT_EQ(second, CDRect(2.125, 2 + stub, 3, 2.5));
    // Mode 0 with text side 1: the single text right of the mark, no second text.
    style.chartValue3 = boxchart::kDrillTextName;
    style.chartFlag3 = 1;
    box.GetDrillTextRect(first, 0, nullptr, style, false);
    box.GetDrillTextRect(second, 0, nullptr, style, true);
    EXPECT_EQ(first, CDRect(2.125, 2 + stub, 3, 2.5));
    // The variable still held the number's rectangle, so this also shows that the call empties its
    // output when there is no second text.
    EXPECT_EQ(second, CDRect());
    // The drill-marked side of a top-down chart starts right at the box's top.
    box.SetDrillDown(false);
    box.SetDrillMarked(true);
    style.chartFlag3 = 0;
    box.GetDrillTextRect(first, 1, nullptr, style, false);
    EXPECT_EQ(first, CDRect(1, 0.5, 1.875, 1));
    // Corner marks have no rectangle of their own: the first text ends at the box's middle.
    style.boxCode = 3;
    box.SetDrillMarked(false);
    box.SetDrillDown(true);
    box.GetDrillTextRect(first, 0, nullptr, style, false);
    // The box spans 1 to 3, so its middle is at 2. The stub still pushes the top of the text down.
    EXPECT_EQ(first, CDRect(1, 2 + stub, 2, 2.5));
    // Without a chart there is no text rectangle.
    CQVBox lone(nullptr, nullptr, drill.position.Get(), 1);
    lone.GetDrillTextRect(first, 0, nullptr, style, false);
    EXPECT_EQ(first, CDRect());
}

TEST(BoxDrillMarks, StubLengths)
{
    CQVBox box(nullptr, nullptr, nullptr, 1);
    const double stub = 4.0 / 72;
    box.SetDrillDown(true);
    EXPECT_EQ(box.GetDrillStubLength(0), stub);
    EXPECT_EQ(box.GetDrillStubLength(1), stub);
    EXPECT_EQ(box.GetDrillStubLength(2), 0);
    EXPECT_EQ(box.GetDrillStubLength(3), 0);
    // The two flags are independent. Clearing the first leaves the second alone in force, and the
    // stubs move from arguments 0 and 1 to 2 and 3.
    box.SetDrillDown(false);
    box.SetDrillMarked(true);
    EXPECT_EQ(box.GetDrillStubLength(2), stub);
    EXPECT_EQ(box.GetDrillStubLength(3), stub);
    EXPECT_EQ(box.GetDrillStubLength(0), 0);
}

}  // namespace

namespace {

using namespace ywx;

// Each channel may differ by up to the tolerance, limit included, which absorbs smoothed edges.
// Alpha is not compared. Against red, (220, 30, 10) passes and (200, 0, 0) fails.
bool NearColour(QRgb pixel, QColor expected, int tolerance = 40)
{
    const QColor c = QColor::fromRgba(pixel);
    return std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

// Paints a drill-down box's marks at 100 pixels per inch.
QImage PaintDrillMark(CQVBox& box, ChartDrawContext* context)
{
    QImage image(400, 300, QImage::Format_ARGB32);
    // 100 dots per inch over 0.0254 metres is 3937.008 dots per metre; adding 0.5 before the cut
    // rounds it to 3937.
    const int dotsPerMeter = static_cast<int>(100 / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels, so without the fill the checks for white would mean
    // nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    qvplatform::CGraphics g(painter);
    g.SetPageUnit(qvplatform::kUnitInch);
    box.DrawDrillMarks(g, context);
    return image;
}

TEST(BoxDrillMarks, TriangleMarkPaintsInTheChartColours)
{
    qvtest::EnsureGuiApp();
    SDrillBox drill(CDSize(0.4, 0.11));
    CChartStyle& style = drill.model->style;
    style.mask = boxchart::kMaskMarkKind | boxchart::kMaskMarkColours;
    style.boxCode = 2;
    style.noColors = 0;
    // Colour values hold blue in the high byte and red in the low byte, the reverse of the usual
    // web order.
    style.color1 = 0xFF0000;  // fill: blue
    style.color2 = 0x0000FF;  // line and symbol: red
    CQVChart& chart = drill.chart;
    CQVBox& box = drill.box;
    box.SetDrillDown(true);

    ChartDrawContext screen;
    QImage image = PaintDrillMark(box, &screen);
    // The mark is 0.4 by 0.11 inch, centred under a box that ends at y = 2, so it covers pixels
    // 180 to 220 across and 200 to 211 down. The samples are its middle, a spot near its left end,
    // and a point on the box above it.
    EXPECT_TRUE(NearColour(image.pixel(200, 204), Qt::red));    // the triangle
    EXPECT_TRUE(NearColour(image.pixel(185, 205), Qt::blue));   // the fill beside it
    EXPECT_TRUE(NearColour(image.pixel(200, 190), Qt::white));  // nothing on the box

    // Printed output follows the chart's print switch.
    ChartDrawContext output;
    output.offScreen = true;
    // Only a context marked off screen is held to this switch. Each call paints a new white image,
    // so white here means that no mark was drawn.
    chart.SetPrintsDrillMarks(false);
    image = PaintDrillMark(box, &output);
    EXPECT_TRUE(NearColour(image.pixel(200, 204), Qt::white));
    chart.SetPrintsDrillMarks(true);
    image = PaintDrillMark(box, &output);
    EXPECT_TRUE(NearColour(image.pixel(200, 204), Qt::red));
}

}  // namespace
