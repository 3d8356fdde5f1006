/*
 * Covers the split, summary and summary item style records: the kind and masks of new properties,
 * then copying, comparing, filling and intersecting. The split record can hold an object as its
 * value, which copies share through references, so one test counts destructions to see that the
 * references balance.
 */
#include <gtest/gtest.h>

#include "core/TestObjects.h"
#include "core/XPtr.h"
#include "styles/CSplitStyle.h"
#include "styles/CSummaryItemStyle.h"
#include "styles/CSummaryStyle.h"
#include "styles/XPropT.h"

using namespace ywx;
using qvtest::CCounted;

TEST(SplitSummaryStyleTest, NewPropertiesOfTheirKinds)
{
    struct Case {
        int kind;
        uint32_t all;
    } const cases[] = {
        {kPropSplitStyle, 0xF}, {kPropSummaryStyle, 0x1}, {kPropSummaryItemStyle, 0xF}};
    for (const Case& c : cases) {
        XPtr<XProperty> p;
        ASSERT_TRUE(CreateProperty(&p, c.kind)) << c.kind;
        EXPECT_EQ(c.kind, p->GetPropId());
        EXPECT_EQ(0u, p->GetMask());
        EXPECT_EQ(c.all, p->GetMarkedMask());
        EXPECT_EQ(c.all, p->GetUsedFieldsMask());
    }
}

TEST(SplitSummaryStyleTest, SplitValueIsSharedByCopies)
{
    // Raised by the CCounted object when it is destroyed; the inner block ends the records that
    // refer to it before the count is checked.
    int destroyed = 0;
    XPtr<XObj> expression(new CCounted(&destroyed));
    XPtr<XObj> field(new CCounted);
    {
        using CSplitAuto = XPropAuto<CPropT<CSplitStyle, kPropSplitStyle>>;
        CSplitAuto source(CSplitStyle::kAllFieldsMask);
        source.splitKind = CSplitStyle::kSplitByExpression;
        source.splitValue = XVariant::InitObject(expression.Get());
        source.splitFieldDef = field;
        source.splitOption = -1;
        CSplitAuto target(0);
        ASSERT_TRUE(target.Assign(&source));
        // Both records refer to one expression object; Assign makes no clone.
        EXPECT_EQ(expression.Root(), target.splitValue.GetObject());
        EXPECT_TRUE(target.IsEqual(&source));

        CSplitStyle other = source.GetRecord();
        // Objects compare by identity, so a new object in either member makes the records differ,
        // and the intersection loses the bits of both.
        other.splitValue = XVariant::InitObject(new CCounted);
        other.splitFieldDef = XPtr<XObj>(new CCounted);
        EXPECT_FALSE(other.IsEqual(source.GetRecord()));
        other.IntersectWith(source.GetRecord());
        EXPECT_EQ(CSplitStyle::kMaskSplitKind | CSplitStyle::kMaskSplitOption, other.mask);

        CSplitStyle text(CSplitStyle::kMaskSplitValue);
        // Text values compare by content instead, and by case: Sales is not sales.
        text.splitValue = XVariant::InitString(QStringLiteral("Sales"));
        CSplitStyle text2 = text;
        EXPECT_TRUE(text.IsEqual(text2));
        text2.splitValue = XVariant::InitString(QStringLiteral("sales"));
        EXPECT_FALSE(text.IsEqual(text2));
    }
    // Drops the last reference. A leaked one would leave the count at 0.
    expression = nullptr;
    EXPECT_EQ(1, destroyed);
}

TEST(SplitSummaryStyleTest, SummaryFlag)
{
    // meetMask is the mask after the intersection. In the last row no bit is set, so the differing
    // flags are not compared and the records are equal.
    struct Case {
        uint32_t mask;
        uint8_t flagA, flagB;
        uint32_t meetMask;
        bool equal;
    } const cases[] = {
        {1, 1, 0, 0, false},
        {1, 1, 1, 1, true},
        {0, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        CSummaryStyle a(c.mask);
        a.summaryFlag = c.flagA;
        CSummaryStyle b(c.mask);
        b.summaryFlag = c.flagB;
        EXPECT_EQ(c.equal, a.IsEqual(b));
        a.IntersectWith(b);
        EXPECT_EQ(c.meetMask, a.mask);
    }
}

TEST(SplitSummaryStyleTest, SummaryItemBackgroundsAndCaption)
{
    CSummaryItemStyle full(CSummaryItemStyle::kAllFieldsMask);
    full.itemFlag = 1;
    full.background1.kind = CBackgroundValue::kSimpleColor;
    full.background1.color = 0xEBEBEB;
    full.background2.kind = CBackgroundValue::kSimpleColor;
    full.background2.color = 0xFFFFFF;
    full.caption = XVariant::InitString(QStringLiteral("Head count"));

    CSummaryItemStyle fill(CSummaryItemStyle::kMaskItemFlag);
    fill.itemFlag = 0;
    fill.FillFrom(full);
    EXPECT_EQ(0xFu, fill.mask);
    // The target has this bit, so its 0 wins over the 1 in full.
    EXPECT_EQ(0, fill.itemFlag);
    EXPECT_EQ(0xEBEBEBu, fill.background1.color);
    EXPECT_EQ(QStringLiteral("Head count"), fill.caption.Text());

    CSummaryItemStyle other = full;
    other.background2.color = 0;
    // An empty variant differs from the text, so the caption's bit goes along with that of
    // background2.
    other.caption = XVariant();
    other.IntersectWith(full);
    EXPECT_EQ(CSummaryItemStyle::kMaskItemFlag | CSummaryItemStyle::kMaskBackground1, other.mask);

    // A colour that a fill of no kind does not show does not count.
    CSummaryItemStyle none1(CSummaryItemStyle::kMaskBackground1);
    CSummaryItemStyle none2(CSummaryItemStyle::kMaskBackground1);
    none2.background1.color = 0x123456;
    EXPECT_TRUE(none1.IsEqual(none2));

    CSummaryItemStyle limited(0);
    CSummaryItemStyle wide = full;
    // Written past the constructor to get bits that no field owns; CopyFrom must cut 0xFFFF back
    // to 0xF.
    wide.mask = 0xFFFF;
    limited.CopyFrom(wide);
    EXPECT_EQ(0xFu, limited.mask);
}
