/*
 * Tests the fill value of a box and the box record that contains it. The kind of a fill decides
 * which of its members take part in equality, so one table changes single members under several
 * kinds. The record tests then check that each field answers to its own mask bit, that copies
 * share the picture object instead of duplicating it, and that a property refuses data from a
 * property of another record type.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/TestObjects.h"
#include "core/XPtr.h"
#include "styles/CBoxStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/XPropT.h"

using namespace ywx;
using qvtest::CCounted;

namespace {

// Fills in the gradient and the picture members whatever the kind is. That way a case can change a
// member the kind does not use and show that equality ignores it.
CBackgroundValue MakeFill(uint32_t kind, const XPtr<XObj>& picture = nullptr)
{
    CBackgroundValue b;
    b.kind = kind;
    b.flags = CBackgroundValue::kFlagBoxAligned;
    b.color = 0x00FF00;
    b.gradStyle = CBackgroundValue::kGradientVertical;
    b.gradType = CBackgroundValue::kGradientDouble;
    b.gradVar = 3;
    b.gradColor2 = 0x0000FF;
    b.placement = CBackgroundValue::kPlacementCenter | CBackgroundValue::kPlacementKeepAspect;
    b.size = {5.0 / 18, 25.0 / 72};
    b.picture = picture;
    return b;
}

CBoxStyle MakeBox(const CBackgroundValue& fill)
{
    CBoxStyle box(CBoxStyle::kAllFieldsMask);
    box.shape = CBoxStyle::kShapeRoundRect;
    box.background = fill;
    box.frameStyle = CBoxStyle::kFrameSingle;
    box.lineColor = 0x666666;
    box.lineStyle = kPenSolid;
    box.pixelFrame = 1;
    return box;
}

}  // namespace

TEST(BackgroundValueTest, NewValueHasNoFill)
{
    const CBackgroundValue b;
    EXPECT_EQ(CBackgroundValue::kNone, b.kind);
    EXPECT_EQ(kNoColor, b.color);
    EXPECT_EQ(0u, b.rectFlags);
    EXPECT_EQ(0.0, b.size.width);
    EXPECT_TRUE(b.picture.IsNull());
    // An empty box record starts with this same blank fill.
    EXPECT_TRUE(CBoxStyle(0).background.IsEqual(b));
}

TEST(BackgroundValueTest, EqualityCountsWhatTheKindShows)
{
    const XPtr<XObj> a(new CCounted);
    const XPtr<XObj> b(new CCounted);
    using Change = std::function<void(CBackgroundValue&)>;
    struct Case {
        const char* name;
        // The case runs once for each kind listed here, because the same change can matter for one
        // kind and be ignored for another.
        std::vector<uint32_t> kinds;
        Change change;
        bool equal;
    } const cases[] = {
        {"other kind", {0, 1, 2, 3, 4}, [](CBackgroundValue& v) { v.kind ^= 1; }, false},
        {"colour of no fill", {0}, [](CBackgroundValue& v) { v.color = 1; }, true},
        {"colour", {1, 2, 3, 4}, [](CBackgroundValue& v) { v.color = 1; }, false},
        {"gradient style of a colour", {1}, [](CBackgroundValue& v) { v.gradStyle = 512; }, true},
        {"gradient style", {2}, [](CBackgroundValue& v) { v.gradStyle = 512; }, false},
        {"gradient type", {2}, [](CBackgroundValue& v) { v.gradType = 0; }, false},
        {"gradient variant", {2}, [](CBackgroundValue& v) { v.gradVar = 4; }, false},
        {"second colour", {2}, [](CBackgroundValue& v) { v.gradColor2 = 4; }, false},
        {"second colour of a picture", {3, 4}, [](CBackgroundValue& v) { v.gradColor2 = 4; }, true},
        {"any flag of a gradient", {2}, [](CBackgroundValue& v) { v.flags |= 1; }, false},
        {"uncompared flag", {3, 4}, [](CBackgroundValue& v) { v.flags |= 1; }, true},
        {"compared flag", {3, 4}, [](CBackgroundValue& v) { v.flags |= 0x40; }, false},
        {"placement", {3, 4}, [](CBackgroundValue& v) { v.placement |= 0x200; }, false},
        {"placement above compared bits",
         {3, 4},
         [](CBackgroundValue& v) { v.placement |= 0x800; },
         true},
        {"size within tolerance",
         {3, 4},
         [](CBackgroundValue& v) { v.size.height += 1e-10; },
         true},
        {"size", {3, 4}, [](CBackgroundValue& v) { v.size.width += 1e-3; }, false},
        {"other picture", {3, 4}, [&](CBackgroundValue& v) { v.picture = b; }, false},
        {"no picture", {3, 4}, [](CBackgroundValue& v) { v.picture = nullptr; }, false},
        {"unused rectangle", {3, 4}, [](CBackgroundValue& v) { v.rect.left = 7; }, true},
        {"rectangle in use",
         {3, 4},
         [](CBackgroundValue& v) { v.rectFlags = CBackgroundValue::kRectInUse; },
         false},
        {"unknown kind", {5, 200}, [](CBackgroundValue&) {}, false},
    };
    for (const Case& c : cases) {
        for (const uint32_t kind : c.kinds) {
            // Both fills hold the same picture object, so a difference can come only from the
            // change. Kinds 5 and 200 get no change at all and are still unequal: a fill of an
            // unknown kind does not even match its twin.
            const CBackgroundValue base = MakeFill(kind, a);
            CBackgroundValue other = MakeFill(kind, a);
            c.change(other);
            // For pictures, a size difference of 1e-10 is ignored and one of 1e-3 counts. A
            // rectangle is ignored while neither side has it in use, and marking it on one side
            // alone is already a difference.
            EXPECT_EQ(c.equal, base.IsEqual(other)) << c.name << " kind " << kind;
        }
    }

    // Both rectangles in use: compared member by member.
    CBackgroundValue r1 = MakeFill(CBackgroundValue::kPicture);
    r1.rectFlags = CBackgroundValue::kRectInUse;
    r1.rect = {1, 2, 3, 4};
    CBackgroundValue r2 = r1;
    EXPECT_TRUE(r1.IsEqual(r2));
    r2.rect.bottom = 5;
    EXPECT_FALSE(r1.IsEqual(r2));
    // Equal content in two picture objects is still two pictures; no pictures at all match.
    EXPECT_FALSE(MakeFill(4, a).IsEqual(MakeFill(4, b)));
    EXPECT_TRUE(MakeFill(4).IsEqual(MakeFill(4)));
}

// Follows one picture through its owners. It must outlive the record it came from and be destroyed
// once, when the last record lets go of it.
TEST(BoxStyleTest, CopiesSharePictures)
{
    int destroyed = 0;
    XPtr<XObj> picture(new CCounted(&destroyed));
    CBoxStyle copy(0);
    {
        const CBoxStyle original = MakeBox(MakeFill(CBackgroundValue::kPicture, picture));
        copy.CopyFrom(original);
        EXPECT_EQ(picture.Root(), copy.background.picture.Root());
        EXPECT_TRUE(copy.IsEqual(original));
    }
    // The original record is already gone, so after this the copy alone keeps the picture alive.
    picture = nullptr;
    EXPECT_EQ(0, destroyed);
    CBoxStyle filled(0);
    filled.FillFrom(copy);
    // Pictures match only as the same object, so this also shows that filling passed the reference
    // on.
    EXPECT_TRUE(filled.IsEqual(copy));
    // Assigning empty records releases the last two references. A count of exactly 1 means no
    // second picture was made along the way.
    copy = CBoxStyle(0);
    filled = CBoxStyle(0);
    EXPECT_EQ(1, destroyed);
}

TEST(BoxStyleTest, FieldComparisons)
{
    struct Case {
        const char* name;
        std::function<void(CBoxStyle&)> change;
        uint32_t bit;
    } const cases[] = {
        {"shape", [](CBoxStyle& b) { b.shape = CBoxStyle::kShapeRhombus; }, 0x01},
        {"fill", [](CBoxStyle& b) { b.background.color = 0x123456; }, 0x02},
        {"frame style", [](CBoxStyle& b) { b.frameStyle = CBoxStyle::kFrameDouble; }, 0x04},
        {"frame colour", [](CBoxStyle& b) { b.lineColor = 0; }, 0x08},
        {"pen style", [](CBoxStyle& b) { b.lineStyle = kPenDotted; }, 0x10},
        {"pixel frame", [](CBoxStyle& b) { b.pixelFrame = 0; }, 0x20},
    };
    for (const Case& c : cases) {
        const CBoxStyle base = MakeBox(MakeFill(CBackgroundValue::kSimpleColor));
        CBoxStyle other = base;
        c.change(other);
        EXPECT_FALSE(base.IsEqual(other)) << c.name;
        CBoxStyle meet = base;
        meet.IntersectWith(other);
        // For the shape case this is 0x3F without 0x01, which is 0x3E.
        EXPECT_EQ(CBoxStyle::kAllFieldsMask & ~c.bit, meet.mask) << c.name;
        // With the bit cleared on both sides the members still differ, but they no longer count,
        // so the records become equal.
        other.mask &= ~c.bit;
        meet.mask = other.mask;
        EXPECT_TRUE(meet.IsEqual(other)) << c.name;
    }

    // Only the colour of a simple fill counts; a gradient compares its parts.
    CBoxStyle a = MakeBox(MakeFill(CBackgroundValue::kSimpleColor));
    CBoxStyle b = a;
    // Narrowing both masks to the background keeps the frame members out of the result.
    a.mask = b.mask = CBoxStyle::kMaskBackground;
    b.background.gradStyle = CBackgroundValue::kGradientFromCenter;
    EXPECT_TRUE(a.IsEqual(b));
    // The gradient styles already differed; changing the kind on both sides is what makes that
    // difference count.
    a.background.kind = b.background.kind = CBackgroundValue::kGradient;
    EXPECT_FALSE(a.IsEqual(b));
}

TEST(BoxStyleTest, PropertiesOfOtherRecordsAreRefused)
{
    XPtr<XProperty> box;
    ASSERT_TRUE(CreateProperty(&box, kPropBoxStyle));
    EXPECT_EQ(0x3Fu, box->GetMarkedMask());
    // The cast is to a reference, so a property of the wrong type would throw here instead of
    // giving a null to check.
    dynamic_cast<XPropT<CBoxStyle>&>(*box).GetRecord() =
        MakeBox(MakeFill(CBackgroundValue::kSimpleColor));

    XPropAuto<CPropT<CShadowStyle, kPropBoxShadow>> shadow(0);
    shadow.style = CShadowStyle::kShadowDrop;
    shadow.mask = CShadowStyle::kMaskStyle;
    // Assignment is refused in both directions. The masks and the style are read only afterwards,
    // to show that a refused call left both targets as they were.
    EXPECT_FALSE(shadow.Assign(box.Root()));
    EXPECT_FALSE(box->Assign(&shadow));
    EXPECT_EQ(CShadowStyle::kMaskStyle, shadow.GetMask());
    EXPECT_EQ(CShadowStyle::kShadowDrop, shadow.style);
    EXPECT_EQ(0x3Fu, box->GetMask());

    XPtr<XProperty> clone;
    // The clone keeps the property kind as well as the values, so it compares equal to its source.
    ASSERT_TRUE(box->Clone(&clone));
    EXPECT_EQ(kPropBoxStyle, clone->GetPropId());
    EXPECT_TRUE(clone->IsEqual(box.Root()));
}
