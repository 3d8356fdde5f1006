/*
 * Exercises four layout records whose mask says which members count as set, through equality,
 * intersection, filling and copying. Most tests start from a record with every bit set, change one
 * member, and then read the mask to see which bit the operation dropped or took. Filling must
 * leave members alone whose bit is already set, and copying must cut the mask to the known bits.
 * The item and position tests add stored flag bits and shared layout objects, where equality and
 * intersection can disagree about the same pair.
 */
#include <gtest/gtest.h>

#include <functional>

#include "styles/IL6BoxLayout.h"
#include "core/TestObjects.h"
#include "core/XPtr.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6CellStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/XPropT.h"
#include "styles/FakeBoxLayout.h"

using namespace ywx;
using qvtest::CCounted;

namespace {

// A layout that compares by a content number, as real layouts compare by value.
class CFakeLayout : public CObj, public qvtest::CFakeLayoutOps {
public:
    explicit CFakeLayout(int content) : m_content(content) {}
    bool IsEqual(ywxl6::ILSInfo* other) override
    {
        // The cast gives null both for a null argument and for a layout of another class, so
        // either one compares unequal before any content is read.
        const auto* fake = dynamic_cast<CFakeLayout*>(other);
        return fake && fake->m_content == m_content;
    }

private:
    int m_content;
};

XVariant Widths(std::initializer_list<double> values)
{
    XVariant v;
    v.SetDoubleArray(static_cast<int32_t>(values.size()), values.begin());
    return v;
}

// Sets every bit but leaves the two layout settings at their constructor values, 24 and 1, so the
// cases that write 0 there make a real difference. Each call builds a separate record with its own
// widths, so equality between two results rests on values.
CL6BoxLayoutStyle MakeRoot()
{
    CL6BoxLayoutStyle r(CL6BoxLayoutStyle::kAllFieldsMask);
    r.leftMargin = r.topMargin = r.rightMargin = r.bottomMargin = 1.0 / 36;
    r.headerRowCount = 1;
    r.footerRowCount = 0;
    r.rowCount = 2;
    r.columnCount = 2;
    r.columnSizing = 2;
    r.columnWidths = Widths({0.5, 0.75});
    return r;
}

}  // namespace

TEST(BoxContentLayoutStyleTest, NewPropertiesOfTheLayoutKinds)
{
    struct Case {
        int kind;
        uint32_t all;
    } const cases[] = {{kPropL6BoxLayoutStyle, 0xFFF},
                       {kPropL6CellStyle, 0x7},
                       {kPropL6ItemStyle, 0xFF},
                       {kPropL6PositionStyle, 0x3}};
    for (const Case& c : cases) {
        XPtr<XProperty> p;
        ASSERT_TRUE(CreateProperty(&p, c.kind)) << c.kind;
        EXPECT_EQ(c.kind, p->GetPropId());
        // A property straight from the factory has no field set, yet both other queries already
        // report the full set of bits for its kind.
        EXPECT_EQ(0u, p->GetMask());
        EXPECT_EQ(c.all, p->GetMarkedMask());
        EXPECT_EQ(c.all, p->GetUsedFieldsMask());
    }
    const CL6BoxLayoutStyle root(0);
    // The widths start as a double array of length zero, not as an empty variant, so Doubles() can
    // be read without a check first.
    EXPECT_EQ(kVarDoubles, root.columnWidths.Kind());
    EXPECT_TRUE(root.columnWidths.Doubles().isEmpty());
    EXPECT_EQ(24, root.layoutSetting1);
    EXPECT_EQ(1, root.layoutSetting2);
    EXPECT_EQ(0.0, root.leftMargin);
}

TEST(BoxContentLayoutStyleTest, RootFieldComparisons)
{
    struct Case {
        const char* name;
        std::function<void(CL6BoxLayoutStyle&)> change;
        uint32_t dropped;
    } const cases[] = {
        {"margin within 0.0003", [](CL6BoxLayoutStyle& r) { r.leftMargin += 0.0003; }, 0},
        {"margin just inside", [](CL6BoxLayoutStyle& r) { r.topMargin -= 0.00039; }, 0},
        {"margin by 0.0005", [](CL6BoxLayoutStyle& r) { r.rightMargin += 0.0005; }, 0x004},
        {"bottom margin", [](CL6BoxLayoutStyle& r) { r.bottomMargin = 0; }, 0x008},
        {"header rows", [](CL6BoxLayoutStyle& r) { r.headerRowCount = 0; }, 0x010},
        {"footer rows", [](CL6BoxLayoutStyle& r) { r.footerRowCount = 2; }, 0x020},
        {"box rows", [](CL6BoxLayoutStyle& r) { r.rowCount = 1; }, 0x040},
        {"columns", [](CL6BoxLayoutStyle& r) { r.columnCount = 3; }, 0x080},
        // Sizing and widths travel together: either drops both.
        {"sizing", [](CL6BoxLayoutStyle& r) { r.columnSizing = 1; }, 0x100},
        {"widths", [](CL6BoxLayoutStyle& r) { r.columnWidths = Widths({0.5}); }, 0x100},
        {"setting 1", [](CL6BoxLayoutStyle& r) { r.layoutSetting1 = 0; }, 0x200},
        {"setting 2", [](CL6BoxLayoutStyle& r) { r.layoutSetting2 = 0; }, 0x400},
    };
    for (const Case& c : cases) {
        // Both sides are built afresh for each case, so one change cannot leak into the next.
        const CL6BoxLayoutStyle base = MakeRoot();
        CL6BoxLayoutStyle other = MakeRoot();
        c.change(other);
        EXPECT_EQ(c.dropped == 0, base.IsEqual(other)) << c.name;
        CL6BoxLayoutStyle meet = base;
        meet.IntersectWith(other);
        // Equality and intersection share one tolerance for margins here: 0.00039 still matches
        // and 0.0005 does not. For the widths case the result is 0xFFF without 0x100, which is
        // 0xEFF.
        EXPECT_EQ(CL6BoxLayoutStyle::kAllFieldsMask & ~c.dropped, meet.mask) << c.name;
    }

    // The unused bit compares nothing.
    CL6BoxLayoutStyle a = MakeRoot();
    CL6BoxLayoutStyle b(0);
    // The two records differ in nearly every member, but with no other bit set none of those
    // members is looked at.
    a.mask = b.mask = CL6BoxLayoutStyle::kMaskUnused;
    EXPECT_TRUE(a.IsEqual(b));

    // Taking bit 0x100 takes both members.
    CL6BoxLayoutStyle fill(0);
    fill.FillFrom(MakeRoot());
    EXPECT_EQ(0xFFFu, fill.mask);
    EXPECT_EQ(2, fill.columnSizing);
    EXPECT_EQ(2, fill.columnWidths.Doubles().size());
    EXPECT_TRUE(fill.IsEqual(MakeRoot()));
}

// The item count owns the highest of the three bits, 0x4, so the bits must be taken by name and
// not by guessing from member order.
TEST(BoxContentLayoutStyleTest, CellBitsRunBackwards)
{
    CL6CellStyle a(CL6CellStyle::kAllFieldsMask);
    a.itemCount = 3;
    a.firstExtent = 1;
    a.secondExtent = 2;
    CL6CellStyle b = a;
    b.itemCount = 4;
    b.IntersectWith(a);
    EXPECT_EQ(CL6CellStyle::kMaskFirstExtent | CL6CellStyle::kMaskSecondExtent, b.mask);
    EXPECT_EQ(0x4u, CL6CellStyle::kMaskItemCount);

    // Only the second extent is marked as set, so filling keeps its 7 and takes the count and the
    // first extent from the other record.
    CL6CellStyle fill(CL6CellStyle::kMaskSecondExtent);
    fill.secondExtent = 7;
    fill.FillFrom(a);
    EXPECT_EQ(0x7u, fill.mask);
    EXPECT_EQ(7, fill.secondExtent);
    EXPECT_EQ(1, fill.firstExtent);

    CL6CellStyle copy(0);
    copy.CopyFrom(a);
    // Writing the member directly gets past the constructor, so the mask can hold bits that name
    // no field. Copying cuts 0xFF back to 0x7.
    copy.mask = 0xFF;
    CL6CellStyle limited(0);
    limited.CopyFrom(copy);
    EXPECT_EQ(0x7u, limited.mask);
}

TEST(BoxContentLayoutStyleTest, ItemOptionsAreSingleFlagBits)
{
    struct Case {
        uint32_t fieldBit;
        uint32_t flagBit;
        bool inverted;
    } const cases[] = {
        {CL6ItemStyle::kMaskShowLabel, 0x4000, false},
        {CL6ItemStyle::kMaskOption2000, 0x2000, false},
        {CL6ItemStyle::kMaskOption1000, 0x1000, false},
        {CL6ItemStyle::kMaskOption8000, 0x8000, false},
        {CL6ItemStyle::kMaskOption10000, 0x10000, true},
    };
    for (const Case& c : cases) {
        CL6ItemStyle s(CL6ItemStyle::kAllFieldsMask);
        // The top bit belongs to no option and must survive every call, which shows that setting
        // an option touches its own bit alone.
        s.itemFlags = 0x80000000u;
        s.SetOption(c.fieldBit, true);
        EXPECT_TRUE(s.GetOption(c.fieldBit));
        // The inverted option stores its off state: turning it on leaves 0x80000000, and turning
        // it off gives 0x80010000.
        EXPECT_EQ(0x80000000u | (c.inverted ? 0 : c.flagBit), s.itemFlags) << c.fieldBit;
        s.SetOption(c.fieldBit, false);
        EXPECT_FALSE(s.GetOption(c.fieldBit));
        EXPECT_EQ(0x80000000u | (c.inverted ? c.flagBit : 0), s.itemFlags) << c.fieldBit;
    }
    CL6ItemStyle none(0);
    none.SetOption(CL6ItemStyle::kMaskItemFormat, true);  // names no option
    EXPECT_EQ(0u, none.itemFlags);
    EXPECT_FALSE(none.GetOption(CL6ItemStyle::kMaskItemFormat));
    EXPECT_TRUE(none.GetOption10000());  // a clear stored bit is an option that is on

    // Filling takes each missing option bit alone.
    CL6ItemStyle fill(CL6ItemStyle::kMaskShowLabel);
    // The word starts as 0x16000 with only the label marked as set. The source brings the other
    // bits of 0x43 with clear flags, so 0x2000 and 0x10000 are cleared while 0x4000 stays.
    fill.itemFlags = 0x4000 | 0x2000 | 0x10000;
    CL6ItemStyle src(0x43);
    src.itemFlags = 0;
    fill.FillFrom(src);
    EXPECT_EQ(0x43u, fill.mask);
    EXPECT_EQ(0x4000u, fill.itemFlags);

    // Options compare by their values; references as the same object.
    const XPtr<XObj> format(new CCounted);
    CL6ItemStyle a(CL6ItemStyle::kAllFieldsMask);
    a.itemFormat = format;
    CL6ItemStyle b = a;
    b.itemFlags = 0x20000;  // no option's bit
    EXPECT_TRUE(a.IsEqual(b));
    // The other record has no second object, so one side being null is enough to make the field
    // differ.
    b.itemObject2 = format;
    b.SetOption8000(true);
    EXPECT_FALSE(a.IsEqual(b));
    b.IntersectWith(a);
    EXPECT_EQ(0xFFu & ~(CL6ItemStyle::kMaskItemObject2 | CL6ItemStyle::kMaskOption8000), b.mask);
}

TEST(BoxContentLayoutStyleTest, PositionLayoutsEqualByContentIntersectByIdentity)
{
    const XPtr<ywxl6::ILSBoxLayout> first(new CFakeLayout(1));
    const XPtr<ywxl6::ILSBoxLayout> alike(new CFakeLayout(1));
    const XPtr<ywxl6::ILSBoxLayout> other(new CFakeLayout(2));

    CL6PosStyle a(CL6PosStyle::kMaskBoxLayout);
    a.boxLayout = first;
    CL6PosStyle b(CL6PosStyle::kMaskBoxLayout);
    b.boxLayout = alike;
    // Equality asks the layout itself, and both hold content 1. Intersection compares the objects,
    // so the same pair loses its bit below.
    EXPECT_TRUE(a.IsEqual(b));
    CL6PosStyle meet = a;
    meet.IntersectWith(b);
    EXPECT_EQ(0u, meet.mask);
    meet = a;
    meet.IntersectWith(a);
    EXPECT_EQ(CL6PosStyle::kMaskBoxLayout, meet.mask);

    b.boxLayout = other;
    EXPECT_FALSE(a.IsEqual(b));
    b.boxLayout = nullptr;
    EXPECT_FALSE(a.IsEqual(b));
    // A set field without a layout on this side is unequal, even to another null.
    CL6PosStyle empty1(CL6PosStyle::kMaskBoxLayout);
    CL6PosStyle empty2(CL6PosStyle::kMaskBoxLayout);
    EXPECT_FALSE(empty1.IsEqual(empty2));
    CL6PosStyle unset1(0);
    EXPECT_TRUE(unset1.IsEqual(CL6PosStyle(0)));

    CL6PosStyle copy(0);
    copy.CopyFrom(a);
    EXPECT_EQ(first.Root(), copy.boxLayout.Root());
    // The bit is set although the pointer is null. Filling goes by the bit, so the null stays and
    // only the missing own layout is taken from the source.
    CL6PosStyle fill(CL6PosStyle::kMaskBoxLayout);
    CL6PosStyle src(CL6PosStyle::kAllFieldsMask);
    src.boxLayout = other;
    src.ownBoxLayout = alike;
    fill.FillFrom(src);
    EXPECT_EQ(0x3u, fill.mask);
    EXPECT_TRUE(fill.boxLayout.IsNull());
    EXPECT_EQ(alike.Root(), fill.ownBoxLayout.Root());
}
