/*
 * Tests three style records, for projects, drawings and position layouts, each a mask with the
 * fields it covers. A Make function per record returns a fully masked sample, and the table rows
 * change one aspect of it and give the mask bits and the equality expected afterwards. Separate
 * steps cover what a table cannot show: merging a single switch, sharing an anchor object, and
 * filling parts of a packed flag word.
 */
#include <gtest/gtest.h>

#include "core/TestObjects.h"
#include "styles/CDrawingStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CProjectStyle.h"
#include "styles/RecordCases.h"

using namespace ywx;
using qvtest::CCounted;
using qvtest::CheckRecordCases;
using qvtest::CheckRecordKinds;

namespace {

CProjectStyle MakeProject()
{
    CProjectStyle p(CProjectStyle::kAllFieldsMask);
    p.showSymbols = 1;
    p.showHiddenBoxes = 1;
    p.setting10 = 1;
    p.showComments = 1;
    p.value8000 = 12;
    p.text80 = XVariant::InitString("design");
    p.hiddenReports = XVariant::InitString("R1;R2");
    return p;
}

// The anchor is one object for every record made here.
const XPtr<XObj>& SharedAnchor()
{
    // Created on the first call and kept until the program ends. Anchors compare by object and not
    // by content, so a new one on each call would make two results of MakeDrawing unequal before
    // any change was applied.
    static const XPtr<XObj> anchor(new CCounted);
    return anchor;
}

// flag11 and text2 keep their constructed values, so their rows in the table test a change away
// from the default.
CDrawingStyle MakeDrawing()
{
    CDrawingStyle d(CDrawingStyle::kAllFieldsMask);
    d.drawingKind = 4;
    d.flagsLow = 0x03;
    d.flagsHigh = 0x20;
    d.anchorKind = CDrawingStyle::kAnchorPosition;
    d.anchor = SharedAnchor();
    d.left = 1.0;
    d.top = 2.0;
    d.right = 10.0;
    d.bottom = 4.0;
    d.flag10 = 1;
    d.text1 = XVariant::InitString("Note");
    return d;
}

CPosLayout MakePos()
{
    CPosLayout p(CPosLayout::kAllFieldsMask);
    p.ordinal = 3;
    // The constant sets 0x1, 0x100 to 0x800, 0x400000 and 0x2000000. The XOR rows in the table
    // therefore clear 0x100, 0x200 and 0x2000000 rather than set them.
    p.layoutFlags = 0x2400F01 | CPosLayout::kLayoutFlagOrdered;
    p.boxSize = {1.5, 0.75};
    p.offset = {0.25, -0.25};
    p.number = 7;
    p.boxExtra = 0.5;
    p.order = 2;
    return p;
}

}  // namespace

TEST(ProjectStyleTest, ValueOperations)
{
    using P = CProjectStyle;
    EXPECT_EQ(0x3FFFFFu, P(0xFFFFFFFF).mask);
    EXPECT_EQ(kVarEmpty, P(0).hiddenReports.Kind());
    // Texts compare by content and by case: "Design" differs from "design", while a newly made
    // "R1;R2" equals the one in the sample and leaves no mask bit.
    CheckRecordCases<P>(
        MakeProject,
        {
            {"switch", [](P& p) { p.showSymbols = 0; }, P::kMaskShowSymbols, P::kMaskShowSymbols,
             false},
            {"setting", [](P& p) { p.setting80000 = 1; }, P::kMaskSetting80000,
             P::kMaskSetting80000, false},
            {"linked field flag", [](P& p) { p.linkedFieldDef = 1; }, P::kMaskLinkedFieldDef,
             P::kMaskLinkedFieldDef, false},
            {"value", [](P& p) { p.value8000 = 13; }, P::kMaskValue8000, P::kMaskValue8000, false},
            {"design text", [](P& p) { p.text80 = XVariant::InitString("Design"); }, P::kMaskText80,
             P::kMaskText80, false},
            {"hidden reports", [](P& p) { p.hiddenReports = XVariant::InitString("R1"); },
             P::kMaskHiddenReports, P::kMaskHiddenReports, false},
            {"same hidden reports", [](P& p) { p.hiddenReports = XVariant::InitString("R1;R2"); },
             P::kMaskHiddenReports, 0, true},
        });
    CheckRecordKinds({kPropProjectStyle}, MakeProject());

    // A View, Show command carries one switch.
    XPropAuto<CPropT<P, kPropProjectStyle>> command(P::kMaskShowHiddenLines);
    command.showHiddenLines = 1;
    XPropAuto<CPropT<P, kPropProjectStyle>> project(0);
    project.GetRecord() = MakeProject();
    // The project's mask is already full, yet Merge takes the new value for the bit it is given.
    // Switches outside that mask keep the project's values, as showSymbols does.
    EXPECT_TRUE(project.Merge(&command, command.GetMask()));
    EXPECT_EQ(1, project.showHiddenLines);
    EXPECT_EQ(1, project.showSymbols);
}

TEST(DrawingStyleTest, ValueOperations)
{
    using D = CDrawingStyle;
    // Bits above 0x1FFF are dropped from the mask, and the constructor leaves the fields empty
    // even though their bits are set.
    const D empty(0xFFFF);
    EXPECT_EQ(0x1FFFu, empty.mask);
    EXPECT_TRUE(empty.anchor.IsNull());
    EXPECT_EQ(0.0, empty.bottom);
    EXPECT_EQ(kVarEmpty, empty.text2.Kind());

    // A second object of the same class, built the same way, so only its identity differs from the
    // shared anchor. The table's lambda captures it by reference, so it must outlive the call
    // below.
    const XPtr<XObj> lookalike(new CCounted);
    // A coordinate moved by 5e-10 counts as unchanged and 1e-6 does not. An integer 0 in text2
    // differs from the empty variant it replaces, so the kind of a variant counts as well as its
    // value.
    CheckRecordCases<D>(
        MakeDrawing,
        {
            {"kind", [](D& d) { d.drawingKind = 1; }, D::kMaskDrawingKind, D::kMaskDrawingKind,
             false},
            {"low flags", [](D& d) { d.flagsLow = 0; }, D::kMaskFlagsLow, D::kMaskFlagsLow, false},
            {"high flags", [](D& d) { d.flagsHigh = 0; }, D::kMaskFlagsHigh, D::kMaskFlagsHigh,
             false},
            {"anchor kind", [](D& d) { d.anchorKind = 0; }, D::kMaskAnchor, D::kMaskAnchor, false},
            {"anchor of equal content", [&](D& d) { d.anchor = lookalike; }, D::kMaskAnchor,
             D::kMaskAnchor, false},
            {"left", [](D& d) { d.left = 1.5; }, D::kMaskLeft, D::kMaskLeft, false},
            {"top", [](D& d) { d.top = 2.5; }, D::kMaskTop, D::kMaskTop, false},
            {"right within tolerance", [](D& d) { d.right += 5e-10; }, D::kMaskRight, 0, true},
            {"right", [](D& d) { d.right += 1e-6; }, D::kMaskRight, D::kMaskRight, false},
            {"bottom", [](D& d) { d.bottom = 0; }, D::kMaskBottom, D::kMaskBottom, false},
            {"flag 10", [](D& d) { d.flag10 = 0; }, D::kMaskFlag10, D::kMaskFlag10, false},
            {"flag 11", [](D& d) { d.flag11 = 1; }, D::kMaskFlag11, D::kMaskFlag11, false},
            {"first text", [](D& d) { d.text1 = XVariant::InitString("note"); }, D::kMaskText1,
             D::kMaskText1, false},
            {"second text", [](D& d) { d.text2 = XVariant::InitInt(0); }, D::kMaskText2,
             D::kMaskText2, false},
        });
    CheckRecordKinds({kPropDrawingStyle}, MakeDrawing());

    // A copy shares the anchor.
    D copy(0);
    // The source is a temporary that is gone after this statement, so the check below compares
    // object identity through the copy alone.
    copy.CopyFrom(MakeDrawing());
    EXPECT_EQ(SharedAnchor().Root(), copy.anchor.Root());
}

TEST(PosLayoutTest, DefaultsAndFlagParts)
{
    const CPosLayout empty(0);
    EXPECT_EQ(0u, empty.mask);
    // Ordinal and number start at -1, which keeps them apart from a real 0; order starts at plain
    // 0.
    EXPECT_EQ(-1, empty.ordinal);
    EXPECT_EQ(-1, empty.number);
    EXPECT_EQ(0u, empty.layoutFlags);
    EXPECT_EQ(0, empty.order);
    EXPECT_EQ(0.0, empty.boxSize.first);
    EXPECT_EQ(0.0, empty.offset.second);
    EXPECT_EQ(0.0, empty.boxExtra);
    // The mask has a gap: 0x3F7FF is 0x3FFFF without bit 0x800, so that bit is dropped along with
    // the high ones.
    EXPECT_EQ(0x3F7FFu, CPosLayout(0xFFFFFFFF).mask);

    // Filling one flag bit changes only its part of the word.
    CPosLayout dst(0);
    dst.layoutFlags = 0xFF;
    CPosLayout src(CPosLayout::kMaskFlag200);
    // With every source bit set, any bit copied beyond the masked one would show. The result is
    // 0xFF | 0x200 = 0x2FF.
    src.layoutFlags = 0xFFFFFFFF;
    dst.FillFrom(src);
    EXPECT_EQ(CPosLayout::kMaskFlag200, dst.mask);
    EXPECT_EQ(0x2FFu, dst.layoutFlags);
    // The low byte travels with bit 0x800000.
    CPosLayout low(0);
    src.mask = CPosLayout::kMaskFlagsLowByte;
    src.layoutFlags = 0x800012;
    // Bit 0x200 is set in the target only. It must survive because the mask does not cover it:
    // 0x200 joined with 0x800012 gives 0x800212.
    low.layoutFlags = 0x200;
    low.FillFrom(src);
    EXPECT_EQ(0x800212u, low.layoutFlags);
    // Order goes with its bit.
    CPosLayout ordered(0);
    src.mask = CPosLayout::kMaskOrder;
    src.order = 9;
    ordered.FillFrom(src);
    EXPECT_EQ(9, ordered.order);
}

TEST(PosLayoutTest, ValueOperations)
{
    using L = CPosLayout;
    // The mask and the equality expected in a row can disagree. A new order while the ordered bit
    // is set yields no mask bit, yet the records are unequal. boxExtra shares the box size bit but
    // is compared exactly, so 5e-10 matters there and not in boxSize.
    CheckRecordCases<L>(
        MakePos,
        {
            {"ordinal", [](L& p) { p.ordinal = 4; }, L::kMaskOrdinal, L::kMaskOrdinal, false},
            {"low byte", [](L& p) { p.layoutFlags ^= 0x10; }, L::kMaskFlagsLowByte,
             L::kMaskFlagsLowByte, false},
            {"bit 0x800000", [](L& p) { p.layoutFlags ^= 0x800000; }, L::kMaskFlagsLowByte,
             L::kMaskFlagsLowByte, false},
            {"bit 0x2000", [](L& p) { p.layoutFlags ^= 0x2000; }, L::kMaskFlag2000,
             L::kMaskFlag2000, false},
            {"bit 0x200", [](L& p) { p.layoutFlags ^= 0x200; }, L::kMaskFlag200, L::kMaskFlag200,
             false},
            {"bit 0x100", [](L& p) { p.layoutFlags ^= 0x100; }, L::kMaskFlag100, L::kMaskFlag100,
             false},
            {"bit 0x100000", [](L& p) { p.layoutFlags ^= 0x100000; }, L::kMaskFlag100000,
             L::kMaskFlag100000, false},
            {"bit 0x2000000", [](L& p) { p.layoutFlags ^= 0x2000000; }, L::kMaskFlag2000000,
             L::kMaskFlag2000000, false},
            {"unowned flag bit", [](L& p) { p.layoutFlags ^= 0x4000; }, 0, 0, true},
            {"box size within tolerance", [](L& p) { p.boxSize.first += 5e-10; }, L::kMaskBoxSize,
             0, true},
            {"box size", [](L& p) { p.boxSize.second = 1; }, L::kMaskBoxSize, L::kMaskBoxSize,
             false},
            {"box extra, exactly", [](L& p) { p.boxExtra += 5e-10; }, L::kMaskBoxSize,
             L::kMaskBoxSize, false},
            {"offset", [](L& p) { p.offset.first = 0; }, L::kMaskOffset, L::kMaskOffset, false},
            {"number", [](L& p) { p.number = -1; }, L::kMaskNumber, L::kMaskNumber, false},
            {"order while ordered", [](L& p) { p.order = 5; }, L::kMaskOrder, 0, false},
            {"order while not ordered",
             [](L& p) {
                 // Only the changed record loses the ordered bit; the sample it is compared with
                 // still has it, so the records stay unequal.
                 p.layoutFlags &= ~L::kLayoutFlagOrdered;
                 p.order = 5;
             },
             L::kMaskOrder, L::kMaskOrder, false},
        });
    // Without the ordered bit in either record the orders do not count.
    L a = MakePos();
    // The bit is cleared before b is copied from a, so both records lack it and orders 2 and 5
    // compare equal. Copying first would leave the bit in b.
    a.layoutFlags &= ~L::kLayoutFlagOrdered;
    L b = a;
    b.order = 5;
    EXPECT_TRUE(a.IsEqual(b));
    CheckRecordKinds({kPropPositionLayout}, MakePos());
}
