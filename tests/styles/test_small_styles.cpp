/*
 * Covers the tracking, line label, increment, constant and staging-area styles, partly as bare
 * records and partly as properties. Each record carries a mask of the fields that are set:
 * FillFrom takes what the target lacks, IntersectWith keeps the bits on which both agree, and
 * CopyFrom takes the source over. The tests fix which bit belongs to which field and how values
 * packed into one word are kept apart.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/XPtr.h"
#include "styles/CConstantStyle.h"
#include "styles/CIncrementStyle.h"
#include "styles/CLineLabelStyle.h"
#include "styles/CStagingAreaItemStyle.h"
#include "styles/CTrackingStyle.h"
#include "styles/XPropT.h"

using namespace ywx;

TEST(SmallStylesTest, NewPropertiesOfTheirKinds)
{
    struct Case {
        int kind;
        // Every valid bit of the kind. Tracking has a gap, 0xF1, because bits 1 to 3 belong to no
        // field.
        uint32_t all;
    } const cases[] = {{kPropTrackingStyle, 0xF1},
                       {kPropLineLabelStyle, 0x3},
                       {kPropIncrementStyle, 0x1F},
                       {kPropConstantStyle, 0x3},
                       {kPropStagingAreaItemStyle, 0x3}};
    for (const Case& c : cases) {
        XPtr<XProperty> p;
        ASSERT_TRUE(CreateProperty(&p, c.kind)) << c.kind;
        EXPECT_EQ(c.kind, p->GetPropId());
        EXPECT_EQ(0u, p->GetMask());
        EXPECT_EQ(c.all, p->GetMarkedMask());
        EXPECT_EQ(c.all, p->GetUsedFieldsMask());
    }
}

TEST(SmallStylesTest, StagingAreaPropertiesCloneLikeAnyOther)
{
    XPropAuto<CPropT<CStagingAreaItemStyle, kPropStagingAreaItemStyle>> item(0);
    item.stagingValue1 = 7;
    item.stagingValue2 = -3;
    item.SetMask(CStagingAreaItemStyle::kAllFieldsMask);
    // Clearing the second bit after setting both leaves stagingValue1 marked, and the clone has to
    // carry that state along with the values.
    item.ClearFieldMask(CStagingAreaItemStyle::kMaskStagingValue2);
    XPtr<XProperty> clone;
    ASSERT_TRUE(item.Clone(&clone));
    EXPECT_EQ(kPropStagingAreaItemStyle, clone->GetPropId());
    EXPECT_TRUE(clone->IsEqual(&item));
    EXPECT_EQ(CStagingAreaItemStyle::kMaskStagingValue1, clone->GetMarkedMask());

    CStagingAreaItemStyle fill(CStagingAreaItemStyle::kMaskStagingValue1);
    fill.stagingValue1 = 1;
    CStagingAreaItemStyle src(CStagingAreaItemStyle::kAllFieldsMask);
    src.stagingValue1 = 2;
    src.stagingValue2 = 3;
    fill.FillFrom(src);
    EXPECT_EQ(0x3u, fill.mask);
    EXPECT_EQ(1, fill.stagingValue1);
    EXPECT_EQ(3, fill.stagingValue2);
}

TEST(SmallStylesTest, TrackingFieldsEachOnTheirOwnBit)
{
    XPropAuto<CPropT<CTrackingStyle, kPropTrackingStyle>> fresh(0);
    EXPECT_EQ(0u, fresh.GetMask());
    EXPECT_EQ(CTrackingStyle::kFieldChosenAutomatically, fresh.firstIdentifyingField);
    // Marking the fields as set leaves the second and third ids at -2, the value they must have
    // without any assignment.
    fresh.SetMask(CTrackingStyle::kAllFieldsMask);
    EXPECT_EQ(-2, fresh.secondIdentifyingField);
    EXPECT_EQ(-2, fresh.thirdIdentifyingField);

    // base tells the two sides apart: 0 gives the values 1 to 4 and 100 gives 101 to 104, so a
    // result shows which record it came from.
    auto make = [](uint32_t mask, int32_t base) {
        CTrackingStyle t(CTrackingStyle::kAllFieldsMask);
        t.trackingOn = 1;
        t.firstIdentifyingField = base + 1;
        t.secondIdentifyingField = base + 2;
        t.thirdIdentifyingField = base + 3;
        t.trackingValue = base + 4;
        t.mask = mask;
        return t;
    };
    CTrackingStyle a = make(0xF1, 0);
    CTrackingStyle b = make(0xF1, 0);
    b.trackingValue = -1;
    a.IntersectWith(b);
    // trackingValue owns 0x80, and 0xF1 without it is 0x71.
    EXPECT_EQ(0x71u, a.mask);

    struct Case {
        uint32_t thisMask;
        // The bits of 0xF1 that thisMask lacks. With 0x71 that is 0x80, so trackingValue becomes 4
        // while the first and third ids stay 101 and 103.
        uint32_t expectedTaken;
    } const cases[] = {{0x01, 0xF0}, {0x71, 0x80}, {0, 0xF1}};
    for (const Case& c : cases) {
        CTrackingStyle fill = make(c.thisMask, 100);
        fill.FillFrom(make(0xF1, 0));
        EXPECT_EQ(0xF1u, fill.mask) << c.thisMask;
        EXPECT_EQ((c.expectedTaken & 0x10) ? 1 : 101, fill.firstIdentifyingField) << c.thisMask;
        EXPECT_EQ((c.expectedTaken & 0x40) ? 3 : 103, fill.thirdIdentifyingField) << c.thisMask;
        EXPECT_EQ((c.expectedTaken & 0x80) ? 4 : 104, fill.trackingValue) << c.thisMask;
    }
}

TEST(SmallStylesTest, LineLabelTextIsCaseSensitive)
{
    CLineLabelStyle a(CLineLabelStyle::kMaskLabelText);
    CLineLabelStyle b(CLineLabelStyle::kMaskLabelText);
    EXPECT_EQ(0, a.hasLabel);
    EXPECT_TRUE(a.labelText.isEmpty());
    a.labelText = QStringLiteral("Reports to");
    b.labelText = QStringLiteral("reports to");
    EXPECT_FALSE(a.IsEqual(b));
    b.labelText = a.labelText;
    b.hasLabel = 1;  // not compared under 0x2
    EXPECT_TRUE(a.IsEqual(b));
    CLineLabelStyle c(0);
    // CopyFrom also takes members whose bit is not set: hasLabel arrives as 1 although b marks the
    // text alone.
    c.CopyFrom(b);
    EXPECT_EQ(QStringLiteral("Reports to"), c.labelText);
    EXPECT_EQ(1, c.hasLabel);
}

TEST(SmallStylesTest, IncrementOptionsOwnOneBitOfTheWordEach)
{
    auto make = [](uint32_t mask, uint32_t flags) {
        CIncrementStyle s(CIncrementStyle::kAllFieldsMask);
        s.incrementFlags = flags;
        s.incrementStart = 0;
        s.incrementStep = 1;
        s.incrementLimit = 0x7FFFFFFF;
        s.mask = mask;
        return s;
    };
    // Bits 0x1 and 0x2 of incrementFlags belong to mask bits 0x01 and 0x02, and a fill may touch
    // just the ones it takes. Third row: own flags 0x4 with an empty mask take 0x1 and become 0x5.
    // Last row: both options are missing and the other's are off, so 0x1 is cleared to 0.
    struct FillCase {
        uint32_t thisMask, thisFlags, otherMask, otherFlags;
        uint32_t expectedMask, expectedFlags;
    } const fills[] = {
        {0x01, 0x1, 0x03, 0x2, 0x03, 0x3},
        {0x02, 0x6, 0x03, 0x0, 0x03, 0x6},  // the own option and the foreign bit stay
        {0x00, 0x4, 0x01, 0x1, 0x01, 0x5},  // never a whole-word copy
        {0x1C, 0x1, 0x1F, 0x0, 0x1F, 0x0},
    };
    for (const FillCase& c : fills) {
        CIncrementStyle s = make(c.thisMask, c.thisFlags);
        s.FillFrom(make(c.otherMask, c.otherFlags));
        EXPECT_EQ(c.expectedMask, s.mask) << c.thisMask << " " << c.thisFlags;
        EXPECT_EQ(c.expectedFlags, s.incrementFlags) << c.thisMask << " " << c.thisFlags;
    }

    // Options that differ lose their own mask bit: 0x3 against 0x1 differs in bit 0x2, so 0x01
    // remains.
    struct MeetCase {
        uint32_t flagsA, flagsB;
        uint32_t expectedMask;
        bool equal;
    } const meets[] = {
        {0x1, 0x5, 0x03, true},  // bit 2 belongs to no field
        {0x1, 0x0, 0x02, false},
        {0x3, 0x1, 0x01, false},
        {0x3, 0x0, 0x00, false},
    };
    for (const MeetCase& c : meets) {
        CIncrementStyle a = make(0x03, c.flagsA);
        const CIncrementStyle b = make(0x03, c.flagsB);
        EXPECT_EQ(c.equal, a.IsEqual(b)) << c.flagsA << " " << c.flagsB;
        a.IntersectWith(b);
        EXPECT_EQ(c.expectedMask, a.mask) << c.flagsA << " " << c.flagsB;
    }

    CIncrementStyle copy(0);
    copy.CopyFrom(make(0xFF, 0xFFFFFFFF));
    // The mask is cut down to the five valid bits, while the flag word is copied whole.
    EXPECT_EQ(0x1Fu, copy.mask);
    EXPECT_EQ(0xFFFFFFFFu, copy.incrementFlags);
}

TEST(SmallStylesTest, ConstantKindPacksOptionByteAndValueKind)
{
    // The packed value is option * 16 + valueKind, with a signed option: -13 is -1 * 16 + 3 and
    // 0x25 is 2 * 16 + 5. The low four bits hold the kind, so it reads as 3 even when the whole is
    // negative.
    struct Case {
        int32_t packed;
        int32_t valueKind;
        int32_t option;
    } const cases[] = {{-32, 0, -2}, {0x25, 5, 2}, {3, 3, 0}, {-13, 3, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.valueKind, CConstantStyle::ValueKindOf(c.packed)) << c.packed;
        EXPECT_EQ(c.option, CConstantStyle::OptionByteOf(c.packed)) << c.packed;
        EXPECT_EQ(c.packed, CConstantStyle::PackKind(static_cast<int8_t>(c.option), c.valueKind))
            << c.packed;
    }

    CConstantStyle a(CConstantStyle::kAllFieldsMask);
    a.constantName = XVariant::InitString(QStringLiteral("Rate"));
    a.constantKind = CConstantStyle::PackKind(1, kVarNumber);
    CConstantStyle b = a;
    EXPECT_TRUE(a.IsEqual(b));
    b.constantName = XVariant::InitString(QStringLiteral("rate"));
    EXPECT_FALSE(a.IsEqual(b));
    b.IntersectWith(a);
    EXPECT_EQ(CConstantStyle::kMaskConstantKind, b.mask);
}
