/*
 * Checks box geometry, frame styles, neighbour walks and box collecting against literal numbers,
 * with fake positions in place of a project. Most tests build an SBox of 4 by 2, change its
 * position's fields or the box's own switches, and read rectangles or styles back. The steps of a
 * test build on each other: a rectangle filled by one call is often the input of the next, and a
 * switch stays set until it is put back. Expected frame depths are written as multiples of one
 * point, so a table row can be checked by hand.
 */
#include <gtest/gtest.h>

#include <memory>

#include "BoxTreeFakes.h"
#include "boxes/style/CQVBoxStyle.h"
#include "scene/CQVChart.h"
#include "scene/CQVShape.h"
#include "styles/CQvImageStyle.h"

using namespace ywx;
using qvtest::BuildBoxTree;
using qvtest::CTreePosition;

namespace {

constexpr double kPt = 1.0 / 72;

// A box of (0, 0, 4, 2) over its own position.
struct SBox {
    explicit SBox(int32_t kind = kLinkSubordinate) : position(new CTreePosition(kind))
    {
        box = std::make_unique<CQVBox>(nullptr, nullptr, position.Get(), 1);
        box->SetRect(0, 0, 4, 2);
    }
    // Declared before the box, so it is destroyed after it: the raw pointer the box was given
    // stays valid through the box's destructor.
    XPtr<CTreePosition> position;
    std::unique_ptr<CQVBox> box;
};

// Each side is compared on its own, so a failure names the side. The tolerance is needed because
// multiples of 1/72 are not exact in binary.
void ExpectRect(const CDRect& r, double l, double t, double rr, double b)
{
    EXPECT_NEAR(r.left, l, 1e-12);
    EXPECT_NEAR(r.top, t, 1e-12);
    EXPECT_NEAR(r.right, rr, 1e-12);
    EXPECT_NEAR(r.bottom, b, 1e-12);
}

}  // namespace

TEST(BoxGeometry, HitsAreHalfOpenAndTheElementRectangleTakesInTheShadow)
{
    SBox s;
    CQVBox& box = *s.box;
    EXPECT_TRUE(box.ContainsPoint({0, 0}, nullptr));
    // The right and bottom edges are outside: x = 4 fails here and y = 2 below, though the other
    // coordinate lies within the box.
    EXPECT_FALSE(box.ContainsPoint({4, 1}, nullptr));
    EXPECT_FALSE(box.ContainsPoint({1, 2}, nullptr));
    // A rectangle equal to the box does not contain it. Growing only the right and bottom by 0.01
    // is enough, so the left and top sides may coincide.
    EXPECT_FALSE(box.IsInsideRect(CDRect(0, 0, 4, 2), nullptr));
    EXPECT_TRUE(box.IsInsideRect(CDRect(0, 0, 4.01, 2.01), nullptr));

    CDRect r;
    ExpectRect(box.GetRect(r), 0, 0, 4, 2);
    // A drop shadow moved off the box: the bounds hold both box and shadow.
    s.position->shadow.mask = CShadowStyle::kAllFieldsMask;
    s.position->shadow.style = CShadowStyle::kShadowDrop;
    s.position->shadow.offsetX = 0.25;
    s.position->shadow.offsetY = 0.5;
    s.position->shadow.direction = CShadowStyle::kDirectionBothNegated;
    // With both offsets negated the shadow covers (-0.25, -0.5) to (3.75, 1.5). Joined with the
    // box, that moves the left and top and leaves 4 and 2.
    ExpectRect(box.GetRect(r), -0.25, -0.5, 4, 2);
    // Drill marks reach out below the box in a top-down chart.
    box.SetDrillDown(true);
    box.SetDrillMarkExtent(0.3);
    // The extent is added to the bottom alone, 2 + 0.3. The shadow ends at 1.5 and has no part in
    // that side.
    ExpectRect(box.GetRect(r), -0.25, -0.5, 4, 2.3);

    // A co-box is hit only through its expand button.
    SBox co(kLinkCoBox);
    EXPECT_FALSE(co.box->ContainsPoint({1, 1}, nullptr));
    EXPECT_TRUE(co.box->GetText().isEmpty());
    EXPECT_FALSE(co.box->IsSelectable());
    EXPECT_TRUE(box.IsSelectable());
}

TEST(BoxGeometry, AttachPoints)
{
    SBox s;
    struct Case {
        int code;
        CDPoint point;
    };
    // In these codes the low hex digit picks the place: 1 left, 2 top, 3 right, 4 bottom, 5
    // centre. The high digit picks the point along the side: 1 is the middle, while 2 and 4 are
    // the quarter points. Their order differs: on the left and top 4 comes first, on the right and
    // bottom 2 does, so 0x42 is (1, 0) but 0x24 is (1, 2). At the centre the high digit changes
    // nothing.
    const Case cases[] = {
        {0x12, {2, 0}},   {0x22, {3, 0}},   {0x42, {1, 0}},   {0x21, {0, 1.5}},
        {0x41, {0, 0.5}}, {0x23, {4, 0.5}}, {0x43, {4, 1.5}}, {0x24, {1, 2}},
        {0x44, {3, 2}},   {0x25, {2, 1}},   {0x45, {2, 1}},   {0x11, {0, 1}},
    };
    for (const Case& c : cases) {
        CDPoint p(-9, -9);
        s.box->GetAttachPoint(c.code, p);
        EXPECT_EQ(p, c.point) << std::hex << c.code;
    }
    // Codes that name no place must leave the caller's point as it was. The start value (-9, -9)
    // lies off the box, so any write would show.
    for (int code : {0, 6, 0x27}) {
        CDPoint p(-9, -9);
        s.box->GetAttachPoint(code, p);
        EXPECT_EQ(p, CDPoint(-9, -9)) << code;
    }
}

TEST(BoxStyle, FrameTypes)
{
    struct Case {
        int type;
        int outer;
        int inner;
        double thickness;
        double extent;
        double innerInset;
    };
    // For the rows with two lines, the thickness is outer + inner + a gap of 2 points, the inset
    // is inner + 2, and the extent is the sum of both. Type 12: 4 + 1 + 2 = 7, 1 + 2 = 3, and 7 +
    // 3 = 10. Types 13 and -1 lie outside the range and get a single line of 1 point.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {1, 0, 0, 0, 0, 0},
        {2, 1, 0, kPt, kPt, 0},
        {5, 4, 0, 4 * kPt, 4 * kPt, 0},
        {6, 1, 1, 4 * kPt, 7 * kPt, 3 * kPt},
        {7, 1, 2, 5 * kPt, 9 * kPt, 4 * kPt},
        {12, 4, 1, 7 * kPt, 10 * kPt, 3 * kPt},
        {13, 1, 0, kPt, kPt, 0},
        {-1, 1, 0, kPt, kPt, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that widths of 0 are really written and not just left alone.
        int outer = -1;
        int inner = -1;
        GetFrameLineWidths(c.type, outer, inner);
        EXPECT_EQ(outer, c.outer) << c.type;
        EXPECT_EQ(inner, c.inner) << c.type;
        EXPECT_NEAR(FrameThicknessOfType(c.type), c.thickness, 1e-12) << c.type;
        EXPECT_NEAR(FrameExtentOfType(c.type), c.extent, 1e-12) << c.type;
        EXPECT_NEAR(InnerFrameInsetOfType(c.type), c.innerInset, 1e-12) << c.type;
        EXPECT_EQ(IsDoubleFrameType(c.type), c.type >= 6) << c.type;
    }
}

TEST(BoxStyle, EffectiveStyleOfABox)
{
    SBox s;
    CTreePosition& p = *s.position;
    p.boxStyle.mask = CBoxStyle::kAllFieldsMask;
    p.boxStyle.shape = CBoxStyle::kShapeCircle;
    p.boxStyle.frameStyle = CBoxStyle::kFrameDoubleSingle;
    p.shadow.mask = CShadowStyle::kAllFieldsMask;
    p.shadow.style = CShadowStyle::kShadowRLine;

    CQVBoxStyle style = CQVBoxStyle::ConstructForBox(*s.box, false);
    EXPECT_EQ(style.shape, CBoxStyle::kShapeCircle);
    EXPECT_EQ(style.GetOuterLinePoints(), 1);
    EXPECT_EQ(style.GetInnerLinePoints(), 2);
    // Outer 1, inner 2 and the gap of 2 points make 5, as in the row for type 7 of the frame
    // table.
    EXPECT_NEAR(style.GetFrameThickness(), 5 * kPt, 1e-12);
    EXPECT_EQ(style.GetUsedFieldsMask(), 63u);
    EXPECT_EQ(style.GetAllFieldsMask(), 0u);

    // Link mode 0 takes the frame away; a cleared shape switch the shape and the shadow.
    s.box->SetLinkMode(0);
    s.box->SetShapeSwitch(false);
    style = CQVBoxStyle::ConstructForBox(*s.box, false);
    EXPECT_EQ(style.frameStyle, CBoxStyle::kFrameNone);
    EXPECT_EQ(style.GetFrameThickness(), 0);
    EXPECT_EQ(style.shape, CBoxStyle::kShapeRect);
    // The mask falls from 63 to 1 with the shadow, not with the frame: the framed record without a
    // shadow in the last test also gives 1.
    EXPECT_EQ(style.GetUsedFieldsMask(), 1u);

    // A group frame is a rectangle in the style of its source: here the parent box.
    auto* group = new CQVGroupBox(nullptr, s.box.get());
    group->SetGroupFrameSource(kGroupFrameParent);
    XPtr<CTreePosition> groupPosition(new CTreePosition(kLinkGroup));
    group->SetPosition(groupPosition.Get());
    // The parent box still has link mode 0 and its shape switch cleared, yet its frame arrives
    // here. The group takes the frame set in the parent's position, not the style the parent
    // itself ends up with, and it does not take the circle.
    style = CQVBoxStyle::ConstructForBox(*group, true);
    EXPECT_EQ(style.shape, CBoxStyle::kShapeRect);
    EXPECT_EQ(style.frameStyle, CBoxStyle::kFrameDoubleSingle);
    // Without a source the group's own (empty) style is used.
    group->SetGroupFrameSource(kGroupFrameFirstChild);
    style = CQVBoxStyle::ConstructForBox(*group, true);
    EXPECT_EQ(style.frameStyle, CBoxStyle::kFrameNone);

    // A box without a position has an empty style.
    CQVBox bare(nullptr, nullptr, nullptr, 1);
    style = CQVBoxStyle::ConstructForBox(bare, false);
    // The style has a box part and a shadow part, each with its own mask, so the name must be
    // qualified to say which is meant.
    EXPECT_EQ(style.CBoxStyle::mask, 0u);
    EXPECT_EQ(style.GetFrameThickness(), 0);
}

TEST(BoxGeometry, MarginsAndContentArea)
{
    SBox s;
    CQVBox& box = *s.box;
    CDRect r;
    // Margins of 0 still leave 1/72 on each side.
    ExpectRect(box.GetContentAreaRect(r, nullptr), kPt, kPt, 4 - kPt, 2 - kPt);

    // A single-single frame is 4 pt deep; the content keeps its margins inside it.
    s.position->boxStyle.mask = CBoxStyle::kAllFieldsMask;
    s.position->boxStyle.frameStyle = CBoxStyle::kFrameSingleSingle;
    // The frame was written straight into the position, without a call on the box, so margins
    // worked out for the first rectangle have to be dropped.
    box.InvalidateMargins();
    box.SetMargin(kMarginLeft, 0.1);
    // The margin of 0.1 replaces the 1 point minimum on the left: 4 points + 0.1. The other sides
    // have 4 + 1 = 5 points.
    ExpectRect(box.GetContentAreaRect(r, nullptr), 4 * kPt + 0.1, 5 * kPt, 4 - 5 * kPt,
               2 - 5 * kPt);
    CDRect frame;
    // The reverse calculation: r still holds the content area from the call above and must lead
    // back to the full box.
    ExpectRect(box.GetFrameForContent(frame, r), 0, 0, 4, 2);
    // Link mode 0 measures without the frame.
    box.SetLinkMode(0);
    ExpectRect(box.GetContentAreaRect(r, nullptr), 0.1, kPt, 4 - kPt, 2 - kPt);
    // The frame is switched on again because the content origin checked further down counts its 4
    // points.
    box.SetLinkMode(1);

    // Margins only grow, and unknown sides are ignored.
    box.SetMargin(kMarginTop, 0.2);
    box.SetMargin(kMarginTop, 0.1);
    box.SetMargin(7, 5);
    EXPECT_DOUBLE_EQ(box.GetMargin(kMarginTop), 0.2);
    EXPECT_EQ(box.GetMargin(7), 0);
    // These are the margins as set, with 0 on the right and bottom. The minimum of 1/72 comes in
    // only when the content area is worked out.
    ExpectRect(box.GetMargins(), 0.1, 0.2, 0, 0);

    // Strips of the arrangement narrow the layout frame.
    qvtest::CFakeLayoutManager manager;
    manager.strip1Total = 0.25;
    manager.strip0Total = 0.5;
    box.SetLayoutManager(&manager);
    // One strip total comes off the top, the other off the bottom: 0.25 and 2 - 0.5 = 1.5.
    ExpectRect(box.GetLayoutFrameRect(r, false), 0, 0.25, 4, 1.5);
    CDPoint origin;
    CDSize size;
    CDPoint contentOrigin;
    CDSize contentSize;
    box.GetContentGeometry(origin, size, contentOrigin, contentSize);
    EXPECT_EQ(size, CDSize(4, 2));
    // The strip, the frame and the top margin add up: 0.25 + 4/72 + 0.2, about 0.506.
    EXPECT_NEAR(contentOrigin.y, 0.25 + 4 * kPt + 0.2, 1e-12);
    // Without fields the field points are halfway down the layout frame, at its left edge.
    box.GetTopFieldPoint(origin);
    // The layout frame runs from 0.25 to 1.5, and its middle is 1.75 / 2 = 0.875.
    EXPECT_EQ(origin, CDPoint(0, 0.875));
    // The manager is declared after the box's holder and is destroyed first, so it is detached
    // here to keep the box from pointing at a dead object.
    box.SetLayoutManager(nullptr);
}

TEST(BoxGeometry, FrameInsetDoublesForInnerShapesUnlessKeptSingle)
{
    CBoxStyle style(CBoxStyle::kAllFieldsMask);
    style.frameStyle = CBoxStyle::kFrameSingleSingle;
    style.shape = CBoxStyle::kShapeCircleInSquare;
    style.pixelFrame = 1;
    const CDRect frame(0, 0, 2, 2);
    CDRect inner;
    // Kept single, the inset is exactly the 4 points of the frame, with no fitting into the
    // circle.
    ExpectRect(CQVBox::GetFrameInnerRect(inner, style, frame), 4 * kPt, 4 * kPt, 2 - 4 * kPt,
               2 - 4 * kPt);
    CDRect outer;
    ExpectRect(CQVBox::GetFrameOuterRect(outer, style, inner), 0, 0, 2, 2);

    style.pixelFrame = 0;
    CQVBox::GetFrameInnerRect(inner, style, frame);
    // Only a lower bound is checked because the fitting adds to the doubled 8 points. The way back
    // to (0, 0, 2, 2) below shows that both directions use the same amount.
    EXPECT_GT(inner.left, 8 * kPt);  // doubled, then fitted into the circle
    CQVBox::GetFrameOuterRect(outer, style, inner);
    ExpectRect(outer, 0, 0, 2, 2);
}

TEST(BoxGeometry, ExplicitSizeAndAutomaticDimensions)
{
    SBox s;
    CTreePosition& p = *s.position;
    p.posLayout.mask = CPosLayout::kMaskBoxSize;
    p.posLayout.boxSize = {3, 1.5};
    p.state = uint32_t{kStateAutoWidth} | uint32_t{kStateExplicitSize};
    CQVBox& box = *s.box;
    // The automatic flags are taken from the position's state here, so the state has to be set
    // before this call.
    box.ResetLayout();
    EXPECT_TRUE(box.IsAutoWidth());
    EXPECT_FALSE(box.IsAutoHeight());
    EXPECT_TRUE(box.IsExplicitSizeFromPosition(false));
    EXPECT_EQ(box.GetExplicitSize(false), CDSize(3, 1.5));
    box.MarkVerticalPlaced();
    // Once placed vertically, the box reports an explicit height of 0 and keeps its width.
    EXPECT_EQ(box.GetExplicitSize(false), CDSize(3, 0));
    box.MarkHorizontalPlaced();
    EXPECT_FALSE(box.IsAutoWidth());
    // Placing trades the automatic flag for the placed one. Masking with both shows that one is
    // set and the other gone.
    EXPECT_EQ(box.GetLayoutFlags() & (kLayoutAutoWidth | kLayoutWidthPlaced),
              uint32_t{kLayoutWidthPlaced});
    EXPECT_DOUBLE_EQ(box.GetExplicitWidth(false), 3);
    box.ResetLayout();
    // Comparing all the flags shows that a reset also clears both placed marks and sets automatic
    // width again from the position.
    EXPECT_EQ(box.GetLayoutFlags(), uint32_t{kLayoutShapeSwitch | kLayoutAutoWidth});
}

TEST(BoxGeometry, InnerBoxesFollowTheirOwner)
{
    SBox s;
    XPtr<CTreePosition> record(new CTreePosition);
    CQVMRBInnerBox* inner = s.box->AddInnerBox(nullptr, s.box.get(), record.Get(), 2);
    EXPECT_TRUE(inner->IsInnerBox());
    EXPECT_FALSE(s.box->IsInnerBox());
    EXPECT_EQ(inner->GetOwnerBox(), s.box.get());
    EXPECT_EQ(inner->GetParent(), s.box.get());
    EXPECT_EQ(s.box->GetChildCount(), 0);  // not among the children
    // Without an arrangement the inner box has no place.
    CDRect r(1, 1, 1, 1);
    EXPECT_TRUE(inner->GetRect(r).IsNull());
    EXPECT_EQ(inner->GetOrigin(), CDPoint(0, 0));
    // Its content area is its frame rectangle.
    const CDRect frame(1, 1, 2, 2);
    EXPECT_EQ(inner->GetContentAreaRect(r, &frame), frame);

    // The walks reach inner boxes with flag 4 only.
    std::vector<CQVGroupBox*> seen;
    // The callback captures nothing and reaches the vector through the void pointer. The walk
    // starts with the calling box itself.
    s.box->ForEachBox(
        [](CQVGroupBox* b, void* c) { static_cast<std::vector<CQVGroupBox*>*>(c)->push_back(b); },
        kWalkInner, &seen);
    EXPECT_EQ(seen, (std::vector<CQVGroupBox*>{s.box.get(), inner}));
    // The condition accepts any box, yet the inner box is returned: unlike the walk above, the
    // search does not consider the box it is called on.
    EXPECT_EQ(s.box->FindFirstBox([](CQVGroupBox*, void*) { return true; }, kWalkInner, nullptr),
              inner);

    s.box->DeleteInnerBox(inner);
    EXPECT_TRUE(s.box->GetInnerBoxes().empty());
    // The pointer is stale by now, so DeleteInnerBox may compare it with the boxes it holds but
    // must not read through it.
    s.box->DeleteInnerBox(inner);  // not held: nothing happens
}

TEST(BoxNavigation, NextAndPreviousWrapOverTheChart)
{
    CQVChart chart;
    XPtr<CTreePosition> rootPosition(new CTreePosition(kLinkUnnumbered));
    CTreePosition* first = rootPosition->Add();
    rootPosition->Add(kLinkCoBox);
    CTreePosition* last = rootPosition->Add();
    // The chart owns the tree it builds.
    CQVGroupBox* root = chart.BuildBranch(rootPosition.Get(), nullptr, 0, true);
    ASSERT_NE(root, nullptr);
    auto* a = dynamic_cast<CQVBox*>(root->GetChildAt(0));
    auto* co = dynamic_cast<CQVBox*>(root->GetChildAt(1));
    auto* b = dynamic_cast<CQVBox*>(root->GetChildAt(2));
    ASSERT_TRUE(a && co && b);
    EXPECT_EQ(a->GetNextBox(false), b);  // the co-box is no ordinary box
    // From the last box the search starts over and also passes by the root, which is never the
    // answer here.
    EXPECT_EQ(b->GetNextBox(false), a);  // wraps
    EXPECT_EQ(a->GetPreviousBox(false), b);
    EXPECT_EQ(co->GetNextBox(false), a);
    // The state is changed after the tree was built and counts at once, since the search reads it
    // from the position. Passing true leaves ghosts out, false lets them in.
    last->state = kStateGhost;
    EXPECT_EQ(a->GetNextBox(true), a);  // the only qualifying box finds itself
    EXPECT_EQ(a->GetNextBox(false), b);
    first->state = kStateGhost;
    // With both ordinary boxes ghosts and the co-box not counted, even the starting box no longer
    // qualifies, so the result is null.
    EXPECT_EQ(a->GetNextBox(true), nullptr);

    // Without a chart there is nothing to navigate.
    SBox lone;
    EXPECT_EQ(lone.box->GetNextBox(false), nullptr);
}

TEST(BoxNavigation, CollectingBoxes)
{
    XPtr<CTreePosition> rootPosition(new CTreePosition(kLinkSubordinate, kStateGhost));
    rootPosition->Add(kLinkCoBox);
    CTreePosition* managed = rootPosition->Add(kLinkCoManaged);
    managed->Add();
    rootPosition->Add(kLinkCoManaged, kStateGhost);
    // Declared after the positions, so the boxes are destroyed before the positions they refer to.
    std::unique_ptr<CQVGroupBox> root(BuildBoxTree(nullptr, rootPosition.Get()));
    auto* rootBox = static_cast<CQVBox*>(root.get());
    auto* co = static_cast<CQVBox*>(root->GetChildAt(0));
    auto* coManaged = static_cast<CQVBox*>(root->GetChildAt(1));

    CQVBoxList list;
    EXPECT_FALSE(rootBox->CollectVisibleBoxes(list));  // a ghost root
    EXPECT_TRUE(coManaged->CollectVisibleBoxes(list));
    EXPECT_EQ(list.GetCount(), 2u);  // the co-box and the co-managed box, not the ghost

    // A co-managed box collects the branches of all its parent's boxes.
    coManaged->CollectBoxes(list, 0);
    // The co-box, the co-managed box, its one subordinate and the ghost make 4. The earlier 2 are
    // not added, as each call starts the list anew.
    EXPECT_EQ(list.GetCount(), 4u);
    co->CollectBoxes(list, 0);
    // A co-box collects only itself, without its neighbours.
    EXPECT_EQ(list.GetCount(), 1u);

    EXPECT_EQ(co->FindFirstNonCoBox(), coManaged);
    EXPECT_EQ(coManaged->FindFirstNonCoBox(), coManaged);
}

TEST(BoxStyle, StylesOfOtherBoxLikeThings)
{
    CBoxStyle record(CBoxStyle::kAllFieldsMask);
    record.shape = CBoxStyle::kShapeRoundRect;
    record.frameStyle = CBoxStyle::kFrameDouble;
    CQVBoxStyle inner = CQVBoxStyle::ConstructFromBoxStyle(record, nullptr);
    EXPECT_EQ(inner.shape, CBoxStyle::kShapeRoundRect);
    // This frame is one line of 2 points, not two lines, which would take at least 1 + 1 + 2 = 4.
    EXPECT_NEAR(inner.GetFrameThickness(), 2 * kPt, 1e-12);
    EXPECT_EQ(inner.GetUsedFieldsMask(), 1u);  // no shadow

    CQvImageStyle image(CQvImageStyle::kAllFieldsMask);
    image.frameStyle = CBoxStyle::kFrameSingleSingle;
    image.lineColor = 0x123456;
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    shadow.style = CShadowStyle::kShadowDrop;
    CQVBoxStyle picture = CQVBoxStyle::ConstructFromImageStyle(image, &shadow, nullptr);
    // An image style gives no shape here, so the picture is a rectangle. Its line colour and frame
    // do carry over.
    EXPECT_EQ(picture.shape, CBoxStyle::kShapeRect);
    EXPECT_EQ(picture.lineColor, 0x123456u);
    EXPECT_NEAR(picture.GetFrameThickness(), 4 * kPt, 1e-12);
    EXPECT_EQ(picture.GetUsedFieldsMask(), 31u);
    picture = CQVBoxStyle::ConstructFromImageStyle(image, nullptr, nullptr);
    // A missing shadow is allowed and reads as no shadow, not as the one passed in the call
    // before.
    EXPECT_EQ(picture.CShadowStyle::style, CShadowStyle::kShadowNone);

    // Nothing to read from: every part empty.
    const CQVBoxStyle none = CQVBoxStyle::ConstructForObject(nullptr, nullptr);
    EXPECT_EQ(none.CBoxStyle::mask, 0u);
    EXPECT_EQ(none.CShadowStyle::mask, 0u);
    EXPECT_EQ(CQVBoxStyle::ConstructFromData(nullptr).GetFrameThickness(), 0);
}
