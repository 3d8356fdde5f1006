/*
 * Tests the chart record and the auxiliary line record, whose mask bits often cover several
 * members at once. Tables change one member at a time and expect the whole bit to drop on
 * intersection. Further tests cover the rules that go beyond plain comparison: a byte that
 * switches the colours off, filling that takes or keeps all members of a bit together, and small
 * codes that are turned into lengths or split into two halves.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/TestObjects.h"
#include "core/XPtr.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CChartStyle.h"
#include "styles/XPropT.h"

using namespace ywx;
using qvtest::CCounted;

namespace {

// Sets the no-colours byte to 0 so that the two colours take part in comparisons. The reference
// comes from the caller because references match only as the same object, and two charts built
// separately must still be equal.
CChartStyle MakeChart(const XPtr<XObj>& ref)
{
    CChartStyle s(CChartStyle::kAllFieldsMask);
    s.chartSwitch = 1;
    s.boxCode = 2;
    s.noColors = 0;
    s.color1 = 0x112233;
    s.color2 = 0x445566;
    s.objectRef1 = ref;
    // The length is given, so the data is three bytes without the ending zero of the literal.
    s.chartData = XVariant::InitBytes(3, "abc");
    return s;
}

CAuxLineStyle MakeAux(const XPtr<XObj>& one, const XPtr<XObj>& two)
{
    CAuxLineStyle s(CAuxLineStyle::kAllFieldsMask);
    s.auxSwitch = 1;
    const double d[] = {0.1, 0.2, 0.3};
    s.auxDisplacement.SetDoubleArray(3, d);
    s.edgeOne = 4;
    s.positionOne = one;
    s.edgeTwo = 2;
    s.positionTwo = two;
    s.auxMode = 3;
    return s;
}

}  // namespace

TEST(ChartStyleTest, NewRecordHoldsItsValues)
{
    const CChartStyle s(0);
    EXPECT_EQ(0u, s.mask);
    EXPECT_EQ(5, s.chartValue2);
    EXPECT_EQ(1, s.noColors);
    EXPECT_EQ(-1, s.chartValue3);
    EXPECT_EQ(1, s.count1);
    EXPECT_EQ(1, s.count2);
    EXPECT_EQ(1, s.emptyBoxFlag);
    EXPECT_EQ(0.625, s.ratio);
    EXPECT_EQ(kVarEmpty, s.chartData.Kind());
    // Bit 0x8000 names no field, so the constructor drops it along with everything above 0x10000.
    EXPECT_EQ(0x17FFFu, CChartStyle(0xFFFFFFFF).mask);
}

TEST(ChartStyleTest, FieldsCompareByTheirBits)
{
    const XPtr<XObj> ref(new CCounted);
    const XPtr<XObj> other(new CCounted);
    using Change = std::function<void(CChartStyle&)>;
    struct Case {
        const char* name;
        Change change;
        // Members can share a bit: the second colour and the no-colours byte both drop 0x20, and
        // flag B and the ratio both drop 0x2000.
        uint32_t lostBit;  // 0: still equal
    } const cases[] = {
        {"switch", [](CChartStyle& s) { s.chartSwitch = 0; }, 0x1},
        {"box code", [](CChartStyle& s) { s.boxCode = 5; }, 0x10},
        {"colour", [](CChartStyle& s) { s.color2 = 0; }, 0x20},
        {"no-colours byte", [](CChartStyle& s) { s.noColors = 1; }, 0x20},
        {"other reference", [&](CChartStyle& s) { s.objectRef2 = other; }, 0x200},
        {"second count", [](CChartStyle& s) { s.count2 = 3; }, 0x400},
        {"value 5", [](CChartStyle& s) { s.chartValue5 = 3; }, 0x800},
        {"empty box flag", [](CChartStyle& s) { s.emptyBoxFlag = 0; }, 0x1000},
        {"flag B", [](CChartStyle& s) { s.flagB = 1; }, 0x2000},
        {"ratio by 5e-7", [](CChartStyle& s) { s.ratio += 5e-7; }, 0},
        {"ratio by 2e-6", [](CChartStyle& s) { s.ratio += 2e-6; }, 0x2000},
        {"flag 4", [](CChartStyle& s) { s.chartFlag4 = 1; }, 0x4000},
        {"data", [](CChartStyle& s) { s.chartData = XVariant::InitBytes(2, "ab"); }, 0x10000},
    };
    for (const Case& c : cases) {
        const CChartStyle a = MakeChart(ref);
        CChartStyle b = MakeChart(ref);
        c.change(b);
        EXPECT_EQ(c.lostBit == 0, a.IsEqual(b)) << c.name;
        CChartStyle i = a;
        i.IntersectWith(b);
        // For the colour case this is 0x17FFF without 0x20, which is 0x17FDF. The ratio tolerates
        // 5e-7 but not 2e-6.
        EXPECT_EQ(CChartStyle::kAllFieldsMask & ~c.lostBit, i.mask) << c.name;
    }
}

TEST(ChartStyleTest, ColoursCountOnlyWithoutTheNoColoursByte)
{
    CChartStyle a(CChartStyle::kMaskColors);
    CChartStyle b(CChartStyle::kMaskColors);
    b.color1 = 0x123456;
    EXPECT_TRUE(a.IsEqual(b));  // both have noColors set
    // The colours have differed all along; they start to count once the byte is 0 on both sides.
    a.noColors = b.noColors = 0;
    EXPECT_FALSE(a.IsEqual(b));

    // A flag of its own bit counts whether or not bit 0x2000 is set.
    CChartStyle c(CChartStyle::kMaskChartFlag4);
    CChartStyle d(CChartStyle::kMaskChartFlag4);
    d.chartFlag4 = 1;
    EXPECT_FALSE(c.IsEqual(d));
}

TEST(ChartStyleTest, FillTakesWholeBits)
{
    const XPtr<XObj> ref(new CCounted);
    // The colours bit is set while its members still hold their constructor values. Filling goes
    // by the bit, so the source's byte of 0 and its colours are not taken, even though no colour
    // was chosen here.
    CChartStyle s(CChartStyle::kMaskBoxCode | CChartStyle::kMaskColors);
    s.boxCode = 3;
    CChartStyle src = MakeChart(ref);
    src.ratio = 0.5;
    src.flagA = 1;
    s.FillFrom(src);
    EXPECT_EQ(CChartStyle::kAllFieldsMask, s.mask);
    EXPECT_EQ(3, s.boxCode);
    EXPECT_EQ(1, s.noColors);  // kept with its bit
    EXPECT_EQ(kNoColor, s.color1);
    // The ratio and the first flag arrive together with bits this record did not have.
    EXPECT_EQ(0.5, s.ratio);
    EXPECT_EQ(1, s.flagA);
    EXPECT_EQ(ref.Root(), s.objectRef1.Root());

    // Through the property the copy shares the references and copies the data.
    XPtr<XProperty> p;
    ASSERT_TRUE(CreateProperty(&p, kPropChartStyle));
    XPropAuto<CPropT<CChartStyle, kPropChartStyle>> q(0);
    q.GetRecord().CopyFrom(src);
    ASSERT_TRUE(p->Assign(&q));
    EXPECT_TRUE(p->IsEqual(&q));
}

TEST(ChartStyleTest, BoxCodeGivesAPairOfLengths)
{
    struct Case {
        int32_t code;
        double first;
        double second;
    } const cases[] = {{1, 0.25, 0.25}, {2, 0.4, 0.11},  {3, 0, 0},       {4, 0, 0},
                       {5, 0.8, 0.19},  {0, 0.25, 0.22}, {7, 0.25, 0.22}, {-1, 0.25, 0.22}};
    // Codes 1, 2 and 5 have their own pairs, 3 and 4 give no length at all, and any other tested
    // code, such as 0, 7 or -1, gets 0.25 and 0.22. The lengths are fixed numbers and not
    // computed, so exact comparison works.
    for (const Case& c : cases) {
        const CChartStyle::CBoxCodeLengths l = CChartStyle::GetBoxCodeLengths(c.code);
        EXPECT_EQ(c.first, l.first) << c.code;
        EXPECT_EQ(c.second, l.second) << c.code;
    }
}

TEST(AuxLineStyleTest, FieldsPositionsAndEdges)
{
    const XPtr<XObj> one(new CCounted);
    const XPtr<XObj> two(new CCounted);
    using Change = std::function<void(CAuxLineStyle&)>;
    struct Case {
        const char* name;
        Change change;
        uint32_t lostBit;
    } const cases[] = {
        {"switch", [](CAuxLineStyle& s) { s.auxSwitch = 0; }, 0x1},
        {"displacement", [](CAuxLineStyle& s) { s.auxDisplacement.SetDoubleArray(0, nullptr); },
         0x80},
        {"second code of the first edge", [](CAuxLineStyle& s) { s.edgeOne = 0x14; }, 0x100},
        {"same position object", [&](CAuxLineStyle& s) { s.positionOne = one; }, 0},
        {"other position", [&](CAuxLineStyle& s) { s.positionTwo = one; }, 0x800},
        {"mode", [](CAuxLineStyle& s) { s.auxMode = 1; }, 0x1000},
    };
    for (const Case& c : cases) {
        // Both records get the same two position objects, because positions match by identity;
        // putting the first object in the second place is enough to drop 0x800.
        const CAuxLineStyle a = MakeAux(one, two);
        CAuxLineStyle b = MakeAux(one, two);
        c.change(b);
        EXPECT_EQ(c.lostBit == 0, a.IsEqual(b)) << c.name;
        CAuxLineStyle i = a;
        i.IntersectWith(b);
        EXPECT_EQ(CAuxLineStyle::kAllFieldsMask & ~c.lostBit, i.mask) << c.name;
    }

    // Edge bytes 4 and 0x14 meet at the same edge with second codes 0 and 1.
    EXPECT_EQ(4, CAuxLineStyle::EdgeCode(4));
    EXPECT_EQ(4, CAuxLineStyle::EdgeCode(0x14));
    EXPECT_EQ(0, CAuxLineStyle::SecondCode(4));
    EXPECT_EQ(1, CAuxLineStyle::SecondCode(0x14));
    // Packing keeps only the second codes: 1 from 0x14 goes into the low half and 3 from 0x32 into
    // the high half, which gives 0x31.
    EXPECT_EQ(0x31, CAuxLineStyle::PackSecondCodes(0x14, 0x32));

    CAuxLineStyle filled(0);
    filled.FillFrom(MakeAux(one, two));
    // The mask has a gap: after 0x1 the next field bit is 0x80, so the bits between them stay
    // clear even in a full record.
    EXPECT_EQ(0x3F81u, filled.mask);
    EXPECT_EQ(3, filled.auxDisplacement.Doubles().size());
    EXPECT_EQ(two.Root(), filled.positionTwo.Root());
    EXPECT_EQ(kVarDoubles, CAuxLineStyle(0).auxDisplacement.Kind());
}
