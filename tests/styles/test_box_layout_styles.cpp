/*
 * Checks three older-style layout records: grid margins and counts, a position that refers to a
 * layout object, and a group arrangement. Fully set records are changed in one member and compared
 * or intersected, which shows where the two operations use different precision. The static helpers
 * that turn stored numbers into layout values are tested directly, at the edges of their ranges.
 */
#include <gtest/gtest.h>

#include "core/XPtr.h"
#include "styles/CGroupLayout.h"
#include "styles/CL5PosStyle.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/XPropT.h"

using namespace ywx;

namespace {

CLSBoxLayoutStyle MakeGrid()
{
    CLSBoxLayoutStyle s(CLSBoxLayoutStyle::kAllFieldsMask);
    s.leftMargin = s.topMargin = s.rightMargin = s.bottomMargin = CLSBoxLayoutStyle::kDefaultMargin;
    s.rowCount = 3;
    s.columnCount = 2;
    s.gridSetting1 = 1;
    s.gridSetting2 = 2;
    s.gridSetting3 = 3;
    return s;
}

// It has no content of its own, so two instances differ only in being different objects.
class CFakeBoxLayout : public CObj, public ywxls::ILSBoxLayout {};

}  // namespace

TEST(LSBoxLayoutStyleTest, MarginsCompareToALengthButIntersectTightly)
{
    struct Case {
        double diff;
        bool equal;
    } const cases[] = {{0.0003, true}, {0.0004, false}, {0.0005, false}, {-0.0003, true}};
    for (const Case& c : cases) {
        const CLSBoxLayoutStyle a = MakeGrid();
        CLSBoxLayoutStyle b = MakeGrid();
        // The tolerance of equality lies between 0.0003 and 0.0004, in either direction.
        b.topMargin += c.diff;
        EXPECT_EQ(c.equal, a.IsEqual(b)) << c.diff;
        CLSBoxLayoutStyle i = a;
        i.IntersectWith(b);
        // Even a difference of 0.0003, which equality accepts, drops the bit. Equal records can
        // therefore lose a margin when intersected.
        EXPECT_EQ(CLSBoxLayoutStyle::kAllFieldsMask & ~CLSBoxLayoutStyle::kMaskTopMargin, i.mask)
            << c.diff;
    }
    // The integers compare exactly in both.
    CLSBoxLayoutStyle b = MakeGrid();
    b.gridSetting3 = 4;
    EXPECT_FALSE(MakeGrid().IsEqual(b));
    CLSBoxLayoutStyle i = MakeGrid();
    i.IntersectWith(b);
    EXPECT_EQ(0xFFu, i.mask);
}

TEST(LSBoxLayoutStyleTest, FillKeepsOwnFieldsAndCopyLimitsTheMask)
{
    // Only the left margin is marked as set, so its 0.5 is kept and everything else comes from the
    // grid.
    CLSBoxLayoutStyle s(CLSBoxLayoutStyle::kMaskLeftMargin);
    s.leftMargin = 0.5;
    s.FillFrom(MakeGrid());
    EXPECT_EQ(CLSBoxLayoutStyle::kAllFieldsMask, s.mask);
    EXPECT_EQ(0.5, s.leftMargin);
    EXPECT_EQ(CLSBoxLayoutStyle::kDefaultMargin, s.bottomMargin);
    EXPECT_EQ(3, s.rowCount);
    EXPECT_EQ(3, s.gridSetting3);

    CLSBoxLayoutStyle wide = MakeGrid();
    wide.mask = 0xFFFF;
    CLSBoxLayoutStyle copy(0);
    copy.CopyFrom(wide);
    EXPECT_EQ(CLSBoxLayoutStyle::kAllFieldsMask, copy.mask);
    EXPECT_EQ(CLSBoxLayoutStyle::kAllFieldsMask, CLSBoxLayoutStyle(0xFFFF).mask);
}

// Counts below 1 become 1 and counts above 32767 become 32767. Without the upper limit, 40000 cut
// to sixteen bits would turn into -25536.
TEST(LSBoxLayoutStyleTest, GridCountsReachTheLayoutWithinSixteenBits)
{
    struct Case {
        int32_t count;
        int16_t taken;
    } const cases[] = {{0, 1},         {-5, 1},        {1, 1},
                       {7, 7},         {32767, 32767}, {32768, 32767},
                       {40000, 32767}, {INT32_MIN, 1}, {INT32_MAX, 32767}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.taken, CLSBoxLayoutStyle::ClampGridCount(c.count)) << c.count;
    }
    // Only the low byte is kept: 0x1234 gives 0x34.
    EXPECT_EQ(0x34, CLSBoxLayoutStyle::GridSettingByte(0x1234));
}

TEST(L5PosStyleTest, LayoutsCompareByIdentity)
{
    const XPtr<ywxls::ILSBoxLayout> one(new CFakeBoxLayout);
    const XPtr<ywxls::ILSBoxLayout> two(new CFakeBoxLayout);
    using CProp = XPropAuto<CPropT<CL5PosStyle, kPropL5PositionStyle>>;
    CProp a(CL5PosStyle::kMaskBoxLayout);
    a.boxLayout = one;
    CProp b(CL5PosStyle::kMaskBoxLayout);
    b.boxLayout = two;
    EXPECT_FALSE(a.IsEqual(&b));
    // The call reports success even though no field survives; an empty mask is a valid result, not
    // a failure.
    EXPECT_TRUE(a.Intersect(&b));
    EXPECT_EQ(0u, a.GetMask());

    // Filling takes the other layout only when this record has none set.
    CL5PosStyle c(0);
    c.FillFrom(b);
    EXPECT_EQ(two.Root(), c.boxLayout.Root());
    // The first fill also set the mask bit, so after this direct write the second fill leaves the
    // member alone.
    c.boxLayout = one;
    c.FillFrom(b);
    EXPECT_EQ(one.Root(), c.boxLayout.Root());
    CL5PosStyle d(CL5PosStyle::kMaskBoxLayout);
    d.boxLayout = one;
    EXPECT_TRUE(c.IsEqual(d));
}

TEST(GroupLayoutTest, ArrangementReplacesThePositionFlags)
{
    constexpr uint32_t kOther = 0x1;
    constexpr uint32_t kAll = CGroupLayout::kArrangementFlags;
    struct Case {
        int32_t arrangement;
        uint32_t flags;
    } const cases[] = {
        {1, 0x20000}, {2, 0x10000}, {3, 0x24000}, {4, 0x14000}, {0, 0}, {5, 0}, {-1, 0},
    };
    for (const Case& c : cases) {
        // The input carries every arrangement flag plus 0x1. All of them are cleared before the
        // new ones are set, so arrangement 3 gives 0x24001, while 0, 5 and -1 leave just 0x1.
        EXPECT_EQ(c.flags | kOther, CGroupLayout::ApplyArrangement(kAll | kOther, c.arrangement))
            << c.arrangement;
    }

    CGroupLayout a(CGroupLayout::kAllFieldsMask);
    a.groupValue = 0x100;
    a.arrangement = 2;
    a.groupSpacing = -1;
    CGroupLayout b = a;
    b.groupSpacing = 4;
    EXPECT_FALSE(a.IsEqual(b));
    b.IntersectWith(a);
    // Only the spacing differs, so its bit goes and the value and arrangement bits remain.
    EXPECT_EQ(0x3u, b.mask);
}
