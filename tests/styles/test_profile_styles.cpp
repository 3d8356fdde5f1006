/*
 * Fixes the rules by which four mask-based records compare, intersect, fill and copy. The tables
 * take two equal full records, change one and expect the intersection to lose just the bit named
 * in the row; a lost bit of 0 means that the two still count as equal. Each record has a rule of
 * its own: CProfileStyle depends on its kind, CProfileItemStyle owns nested properties with
 * separate masks, CQvImageStyle compares its placement with a tolerance, and CPictureImage has one
 * bit for its whole value.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/TestObjects.h"
#include "core/XPtr.h"
#include "styles/CPictureImage.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/XPropT.h"

using namespace ywx;
using qvtest::CCounted;

namespace {

// Only the kind varies between calls, so a difference between two results can stem from nothing
// else. Some options are set and the others clear, so the xor rows further down test both setting
// and clearing.
CProfileStyle MakeProfile(int32_t kind)
{
    CProfileStyle s(CProfileStyle::kAllFieldsMask);
    s.profileKind = kind;
    s.profileOptions = CProfileStyle::kOption1 | CProfileStyle::kOptionFollowSelection;
    s.layoutData = XVariant::InitString(QStringLiteral("<html/>"));
    s.profileValue = -1;
    s.profileSet = {1, 5};
    return s;
}

// Fields not set here, such as imageSwitch2 and frameStyle, keep their defaults. The placement
// table relies on those defaults differing from the 1 and 2 it assigns.
CQvImageStyle MakeImage()
{
    CQvImageStyle s(CQvImageStyle::kAllFieldsMask);
    s.sizeMode = CQvImageStyle::kSizeStandard;
    s.scaleX = s.scaleY = 100;
    s.frame = {0, 0, CQvImageStyle::kStandardWidth, CQvImageStyle::kStandardHeight};
    s.imageSwitch1 = 1;
    s.lineStyle = kPenSolid;
    s.align = CQvImageStyle::kAlignCenter;
    return s;
}

}  // namespace

TEST(ProfileStyleTest, TheKindDecides)
{
    // Records of two kinds share nothing, even where every option agrees.
    CProfileStyle i = MakeProfile(1);
    // The whole mask drops to 0 rather than losing the kind bit alone, since the other fields have
    // no common meaning across kinds.
    i.IntersectWith(MakeProfile(3));
    EXPECT_EQ(0u, i.mask);
    EXPECT_FALSE(MakeProfile(1).IsEqual(MakeProfile(3)));

    // Without a kind a record becomes a copy; with another kind it stays as it is.
    CProfileStyle empty(0);
    empty.FillFrom(MakeProfile(3));
    EXPECT_TRUE(empty.IsEqual(MakeProfile(3)));
    CProfileStyle html(CProfileStyle::kMaskProfileKind);
    html.profileKind = 1;
    html.FillFrom(MakeProfile(3));
    // Kinds 1 and 3 clash, so even fields that the record lacks are not taken over.
    EXPECT_EQ(CProfileStyle::kMaskProfileKind, html.mask);
    EXPECT_EQ(1, html.profileKind);

    // Two records without a kind are never equal.
    EXPECT_FALSE(CProfileStyle(0).IsEqual(CProfileStyle(0)));
}

TEST(ProfileStyleTest, OptionsHaveBitsOfTheirOwn)
{
    using Change = std::function<void(CProfileStyle&)>;
    // Option bits and mask bits don't line up: option 0x8 has mask bit 0x4, option 0x4 has 0x10,
    // and option 0x20 has 0x100. The last column therefore gives the mask bit, not the option.
    // Option 0x80 has no mask bit, so changing it goes unnoticed.
    struct Case {
        const char* name;
        Change change;
        uint32_t lostBit;
    } const cases[] = {
        {"option 0x1", [](CProfileStyle& s) { s.profileOptions ^= 0x1; }, 0x1},
        {"option 0x2", [](CProfileStyle& s) { s.profileOptions ^= 0x2; }, 0x2},
        {"option 0x8", [](CProfileStyle& s) { s.profileOptions ^= 0x8; }, 0x4},
        {"option 0x10", [](CProfileStyle& s) { s.profileOptions ^= 0x10; }, 0x8},
        {"option 0x4", [](CProfileStyle& s) { s.profileOptions ^= 0x4; }, 0x10},
        {"option 0x20", [](CProfileStyle& s) { s.profileOptions ^= 0x20; }, 0x100},
        {"option 0x40", [](CProfileStyle& s) { s.profileOptions ^= 0x40; }, 0x200},
        {"word outside the options", [](CProfileStyle& s) { s.profileOptions ^= 0x80; }, 0},
        {"layout data", [](CProfileStyle& s) { s.layoutData.Clear(); }, 0x40},
        {"value", [](CProfileStyle& s) { s.profileValue = 2; }, 0x80},
        {"set element",
         [](CProfileStyle& s) {
             s.profileSet = {1, 6};
         },
         0x400},
        {"set size", [](CProfileStyle& s) { s.profileSet.insert(9); }, 0x400},
    };
    for (const Case& c : cases) {
        const CProfileStyle a = MakeProfile(3);
        CProfileStyle b = MakeProfile(3);
        c.change(b);
        EXPECT_EQ(c.lostBit == 0, a.IsEqual(b)) << c.name;
        CProfileStyle i = a;
        i.IntersectWith(b);
        // In the option 0x8 row, for example, the full mask must come back without 0x4 and with
        // everything else.
        EXPECT_EQ(CProfileStyle::kAllFieldsMask & ~c.lostBit, i.mask) << c.name;
    }

    // Filling takes one option at a time and leaves the others alone.
    CProfileStyle s(CProfileStyle::kMaskProfileKind | CProfileStyle::kMaskOption1);
    s.profileKind = 3;
    s.profileOptions = CProfileStyle::kOptionHidden;  // option 0x1 clear, 0x2 without its bit
    s.FillFrom(MakeProfile(3));
    EXPECT_EQ(CProfileStyle::kAllFieldsMask, s.mask);
    // Option 0x1 had its mask bit, so its clear state wins over the source's set one. Option 0x2
    // was set without its bit and counts as absent, so the source's clear state replaces it. Only
    // the follow-selection option, taken from the source, remains.
    EXPECT_EQ(CProfileStyle::kOptionFollowSelection, s.profileOptions);
    // The lookup goes the other way here, from a mask bit back to its option, which a plain cast
    // couldn't do as the two differ.
    EXPECT_EQ(CProfileStyle::kOptionSingleColumn,
              CProfileStyle::OptionOfMaskBit(CProfileStyle::kMaskOption8));
}

TEST(ProfileItemStyleTest, NestedPropertiesAreOwnedAndAlwaysCombined)
{
    const XPtr<XObj> picture(new CCounted);
    CProfileItemStyle a(CProfileItemStyle::kMaskItemValue);
    a.itemValue = 7;
    CProfileItemStyle b(CProfileItemStyle::kMaskFirstPicture);
    b.firstPicture = picture;
    b.firstImageStyle->GetRecord().CopyFrom(MakeImage());
    b.secondShadow->mask = CShadowStyle::kMaskStyle;
    b.secondShadow->style = CShadowStyle::kShadowDrop;

    // Filling merges the nested properties although neither record has their bits.
    a.FillFrom(b);
    // Only the outer bits of the two records are joined. The image style and the shadow came
    // across without setting theirs.
    EXPECT_EQ(CProfileItemStyle::kMaskItemValue | CProfileItemStyle::kMaskFirstPicture, a.mask);
    // The picture itself is shared: both records refer to one object, unlike the nested
    // properties, which are copied.
    EXPECT_EQ(picture.Root(), a.firstPicture.Root());
    EXPECT_TRUE(a.firstImageStyle->IsEqual(b.firstImageStyle.Get()));
    EXPECT_EQ(CShadowStyle::kShadowDrop, a.secondShadow->style);

    // Copies hold copies of the nested properties, never the same ones.
    CProfileItemStyle c(0);
    c.CopyFrom(b);
    EXPECT_NE(b.firstImageStyle.Get(), c.firstImageStyle.Get());
    EXPECT_TRUE(c.firstImageStyle->IsEqual(b.firstImageStyle.Get()));
    const CProfileItemStyle d = b;
    EXPECT_NE(b.secondShadow.Get(), d.secondShadow.Get());
    EXPECT_EQ(b.mask, d.mask);
    // Writes to the copy's nested style and then reads b's, to show that a change in one record
    // can't reach the other.
    c.firstImageStyle->align = 0;
    EXPECT_EQ(CQvImageStyle::kAlignCenter, b.firstImageStyle->align);
}

TEST(ProfileItemStyleTest, NestedBitsFollowTheNestedMasks)
{
    CProfileItemStyle a(CProfileItemStyle::kAllFieldsMask);
    a.firstImageStyle->GetRecord().CopyFrom(MakeImage());
    a.secondImageStyle->GetRecord().CopyFrom(MakeImage());
    // Gives both shadows a field of their own, so that they agree in a and b and only the two
    // changes below decide what is lost.
    a.firstShadow->mask = a.secondShadow->mask = CShadowStyle::kMaskStyle;
    CProfileItemStyle b = a;
    EXPECT_TRUE(a.IsEqual(b));

    b.firstImageStyle->mask = 0;    // nothing left in common
    b.secondImageStyle->align = 0;  // one field less in common
    EXPECT_FALSE(a.IsEqual(b));
    // With the first style's nested mask empty, nothing is left to intersect and its outer bit
    // goes too. The second style differs in alignment alone: its outer bit stays, and the loss
    // shows in the nested mask.
    a.IntersectWith(b);
    EXPECT_EQ(CProfileItemStyle::kAllFieldsMask & ~CProfileItemStyle::kMaskFirstImageStyle, a.mask);
    EXPECT_EQ(CQvImageStyle::kAllFieldsMask & ~CQvImageStyle::kMaskAlign, a.secondImageStyle->mask);

    // Without its bit a nested property is not compared.
    CProfileItemStyle c(0);
    CProfileItemStyle d(0);
    d.firstShadow->mask = CShadowStyle::kMaskStyle;
    EXPECT_TRUE(c.IsEqual(d));

    // The property of the kind holds the record.
    XPtr<XProperty> p;
    // From here the record is used through the general property interface: created by its kind,
    // cloned, then compared with the clone.
    ASSERT_TRUE(CreateProperty(&p, kPropProfileItemStyle));
    XPtr<XProperty> q;
    ASSERT_TRUE(p->Clone(&q));
    EXPECT_TRUE(p->IsEqual(q.Get()));
}

TEST(QvImageStyleTest, PlacementComparesWithinAMillionth)
{
    // Size mode, scale and frame share bit 0x2, so a change in one of them costs the whole
    // placement. The first two rows enclose the tolerance: 5e-7 passes and 2e-6 doesn't.
    struct Case {
        const char* name;
        void (*change)(CQvImageStyle&);
        uint32_t lostBit;
    } const cases[] = {
        {"scale by 5e-7", [](CQvImageStyle& s) { s.scaleX += 5e-7; }, 0},
        {"scale by 2e-6", [](CQvImageStyle& s) { s.scaleX += 2e-6; }, 0x2},
        {"frame by 2e-6", [](CQvImageStyle& s) { s.frame.bottom += 2e-6; }, 0x2},
        {"size mode", [](CQvImageStyle& s) { s.sizeMode = 0; }, 0x2},
        {"second switch", [](CQvImageStyle& s) { s.imageSwitch2 = 1; }, 0x100},
        {"frame style", [](CQvImageStyle& s) { s.frameStyle = 2; }, 0x10},
        {"line style", [](CQvImageStyle& s) { s.lineStyle = kPenDotted; }, 0x40},
        {"background", [](CQvImageStyle& s) { s.background.kind = 1; }, 0x80},
        {"align", [](CQvImageStyle& s) { s.align = 0; }, 0x8},
    };
    for (const Case& c : cases) {
        const CQvImageStyle a = MakeImage();
        CQvImageStyle b = MakeImage();
        c.change(b);
        EXPECT_EQ(c.lostBit == 0, a.IsEqual(b)) << c.name;
        CQvImageStyle i = a;
        i.IntersectWith(b);
        EXPECT_EQ(CQvImageStyle::kAllFieldsMask & ~c.lostBit, i.mask) << c.name;
    }

    // A copy keeps the mask as it is.
    CQvImageStyle wide = MakeImage();
    wide.mask = 0xFFF;
    CQvImageStyle copy(0);
    copy.CopyFrom(wide);
    // CopyFrom doesn't cut the mask down to kAllFieldsMask, so a caller gets back whatever bits
    // the source had.
    EXPECT_EQ(0xFFFu, copy.mask);
}

TEST(QvImageStyleTest, AlignmentPlacesThePicture)
{
    using S = CQvImageStyle;
    // In hexadecimal, 30 is 0x1E and 10 is 0x0A; they differ by 0x04 and 0x10. With those two bits
    // the picture is centred, without them it goes to the end. Either bit alone leaves it at the
    // start both ways, so they take effect only along with the bits of 0x0A.
    struct Case {
        uint8_t align;
        S::EPlace across;
        S::EPlace down;
    } const cases[] = {
        {30, S::kPlaceCenter, S::kPlaceCenter}, {10, S::kPlaceEnd, S::kPlaceEnd},
        {0, S::kPlaceStart, S::kPlaceStart},    {0x04, S::kPlaceStart, S::kPlaceStart},
        {0x10, S::kPlaceStart, S::kPlaceStart},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.across, S::PlaceAcross(c.align)) << int(c.align);
        EXPECT_EQ(c.down, S::PlaceDown(c.align)) << int(c.align);
    }
    // A picture of size 1 in a space of 3 leaves 2 free: centring puts half of that in front, the
    // end placement all of it and the start none.
    EXPECT_EQ(1.0, S::PlaceOffset(S::kPlaceCenter, 3, 1));
    EXPECT_EQ(2.0, S::PlaceOffset(S::kPlaceEnd, 3, 1));
    EXPECT_EQ(0.0, S::PlaceOffset(S::kPlaceStart, 3, 1));
}

TEST(PictureImageTest, OneBitCoversTheWholeValue)
{
    CPictureImage a(CPictureImage::kMaskPicture);
    a.pictureKind = CPictureImage::kPictureBytesHeld;
    a.pictureParam = 2;
    // The length is passed separately and counts the three letters without the terminating zero.
    a.pictureData = XVariant::InitBytes(3, "png");
    a.pictureUrl = XVariant::InitString(QStringLiteral("file:///a.png"));
    CPictureImage b = a;
    EXPECT_TRUE(a.IsEqual(b));
    // Only the URL differs, yet kind, parameter, data and URL stand or fall together: the
    // intersection gives up the single bit instead of keeping the parts that agree.
    b.pictureUrl = XVariant::InitString(QStringLiteral("file:///b.png"));
    EXPECT_FALSE(a.IsEqual(b));
    CPictureImage i = a;
    i.IntersectWith(b);
    EXPECT_EQ(0u, i.mask);
    // Starts again from the full record, because i lost its bit in the step above.
    i = a;
    i.IntersectWith(a);
    EXPECT_EQ(CPictureImage::kMaskPicture, i.mask);

    CPictureImage empty(0);
    EXPECT_FALSE(empty.IsEqual(a));
    empty.FillFrom(b);
    EXPECT_TRUE(empty.IsEqual(b));
    empty.FillFrom(a);  // already holds a value
    EXPECT_TRUE(empty.IsEqual(b));
    EXPECT_TRUE(CPictureImage(0).IsEqual(CPictureImage(0)));
}
