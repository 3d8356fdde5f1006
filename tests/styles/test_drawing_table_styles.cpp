/*
 * Checks the drawing table, table item and legend item records, both as plain values and as
 * properties created by kind. A table record built by MakeTable is changed one field at a time,
 * and comparison, intersection and fill must agree on which mask bit that field owns. Further
 * tests cover masks wider than the known fields, shared object references and their release, and
 * the legend item's bit assignment.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/TestObjects.h"
#include "core/XPtr.h"
#include "styles/CDrawingLegendItemStyle.h"
#include "styles/CDrawingTableItemStyle.h"
#include "styles/CDrawingTableStyle.h"
#include "styles/XPropT.h"

using namespace ywx;
using qvtest::CCounted;

namespace {

// Builds the double array variant used for row heights as well as column widths. The count is
// passed separately, so it must match the list.
XVariant Widths(std::initializer_list<double> values)
{
    XVariant v;
    v.SetDoubleArray(static_cast<int32_t>(values.size()), values.begin());
    return v;
}

// The counts match the array lengths, 2 and 3, but the cases below change one without the other:
// the record compares them as independent fields.
CDrawingTableStyle MakeTable()
{
    CDrawingTableStyle t(CDrawingTableStyle::kAllFieldsMask);
    t.columnCount = 2;
    t.columnWidths = Widths({1.0, 1.5});
    t.rowCount = 3;
    t.rowHeights = Widths({0.25, 0.25, 0.5});
    t.tableFlag = 1;
    return t;
}

}  // namespace

TEST(DrawingTableStyleTest, NewPropertiesOfTheTableKinds)
{
    struct Case {
        int kind;
        uint32_t all;
    } const cases[] = {{kPropDrawingTableStyle, 0x1F},
                       {kPropDrawingTableItemStyle, 0x0F},
                       {kPropDrawingLegendItemStyle, 0x03}};
    for (const Case& c : cases) {
        XPtr<XProperty> p;
        ASSERT_TRUE(CreateProperty(&p, c.kind)) << c.kind;
        EXPECT_EQ(c.kind, p->GetPropId());
        EXPECT_EQ(0u, p->GetMask());
        // The marked mask is full from the start, while the field mask of a new property is still
        // 0.
        EXPECT_EQ(c.all, p->GetMarkedMask());
        EXPECT_EQ(c.all, p->GetAllFieldsMask());
        EXPECT_EQ(c.all, p->GetUsedFieldsMask());
    }
    // The constructor trims unknown bits: 0xFF becomes 0x1F. The two array fields start as empty
    // variants, not as arrays of length 0.
    const CDrawingTableStyle table(0xFF);
    EXPECT_EQ(0x1Fu, table.mask);
    EXPECT_EQ(kVarEmpty, table.columnWidths.Kind());
    EXPECT_EQ(kVarEmpty, table.rowHeights.Kind());
}

TEST(DrawingTableStyleTest, TableFieldComparisons)
{
    struct Case {
        const char* name;
        std::function<void(CDrawingTableStyle&)> change;
        // The mask bit owned by the changed field, or 0 when the change must not be noticed. In
        // the last case a second array with the same numbers is equal, so arrays compare by
        // content.
        uint32_t bit;
    } const cases[] = {
        {"column count sign", [](CDrawingTableStyle& t) { t.columnCount = -2; }, 0x01},
        {"one width",
         [](CDrawingTableStyle& t) {
             t.columnWidths = Widths({1.0, 1.25});
         },
         0x02},
        {"widths no array", [](CDrawingTableStyle& t) { t.columnWidths = XVariant(); }, 0x02},
        {"row count", [](CDrawingTableStyle& t) { t.rowCount = 4; }, 0x04},
        {"heights", [](CDrawingTableStyle& t) { t.rowHeights = Widths({0.25}); }, 0x08},
        {"flag", [](CDrawingTableStyle& t) { t.tableFlag = 0; }, 0x10},
        {"equal arrays",
         [](CDrawingTableStyle& t) {
             t.columnWidths = Widths({1.0, 1.5});
         },
         0},
    };
    for (const Case& c : cases) {
        const CDrawingTableStyle base = MakeTable();
        CDrawingTableStyle other = MakeTable();
        c.change(other);
        EXPECT_EQ(c.bit == 0, base.IsEqual(other)) << c.name;
        // The intersection narrows its own mask, so it works on a copy and leaves base for the
        // fill below.
        CDrawingTableStyle meet = base;
        meet.IntersectWith(other);
        EXPECT_EQ(CDrawingTableStyle::kAllFieldsMask & ~c.bit, meet.mask) << c.name;
        CDrawingTableStyle filled = base;
        // Clearing the bit of the changed field makes the fill take just that field. For the row
        // count the mask goes from 0x1F to 0x1B, the fill brings 4 and bit 0x04, and the result
        // equals other. With bit 0 nothing is cleared and the records are equal already.
        filled.mask &= ~c.bit;
        filled.FillFrom(other);
        EXPECT_TRUE(filled.IsEqual(other)) << c.name;
    }

    // The flag counts only while its bit is set.
    CDrawingTableStyle a = MakeTable();
    CDrawingTableStyle b = MakeTable();
    // Mask 0x03 covers the column count and widths. Adding 0x10 brings in the flag, the one field
    // in which the two records differ.
    a.mask = b.mask = 0x03;
    b.tableFlag = 0;
    EXPECT_TRUE(a.IsEqual(b));
    a.mask = b.mask = 0x13;
    EXPECT_FALSE(a.IsEqual(b));
}

TEST(DrawingTableStyleTest, CopyKeepsAWidenedMask)
{
    using CItemAuto = XPropAuto<CPropT<CDrawingTableItemStyle, kPropDrawingTableItemStyle>>;
    CItemAuto wide(CDrawingTableItemStyle::kAllFieldsMask);
    // SetMask does not trim, so bits beyond the four known fields get in and must pass through
    // Assign unchanged.
    wide.SetMask(0xFFFFFFFF);
    CItemAuto target(0);
    ASSERT_TRUE(target.Assign(&wide));
    EXPECT_EQ(0xFFFFFFFFu, target.GetMask());

    CItemAuto meet(CDrawingTableItemStyle::kAllFieldsMask);
    ASSERT_TRUE(meet.Intersect(&wide));
    // An intersection keeps the common bits: 0x0F & 0xFFFFFFFF = 0x0F.
    EXPECT_EQ(0x0Fu, meet.GetMask());

    // Clone goes through the same copy.
    XPtr<XProperty> clone;
    ASSERT_TRUE(wide.Clone(&clone));
    EXPECT_EQ(0xFFFFFFFFu, clone->GetMask());
}

TEST(DrawingTableStyleTest, CellReferencesAndBackground)
{
    // Declared before the object that reports to it, so the counter is still alive when the object
    // goes.
    int destroyed = 0;
    XPtr<XObj> field(new CCounted(&destroyed));
    XPtr<XObj> otherField(new CCounted);
    {
        // The records live in this inner block so that their references are gone before the count
        // is checked after it.
        CDrawingTableItemStyle a(CDrawingTableItemStyle::kAllFieldsMask);
        a.contentKind = CDrawingTableItemStyle::kContentText;
        a.text = XVariant::InitString(QStringLiteral("Total: <count>"));
        a.fieldDef = field;
        a.background.kind = CBackgroundValue::kSimpleColor;
        a.background.color = 0xECE6DB;

        CDrawingTableItemStyle copy(0);
        copy.CopyFrom(a);
        EXPECT_TRUE(copy.IsEqual(a));
        // The copy points at the same field object; it is not cloned.
        EXPECT_EQ(field.Root(), copy.fieldDef.Root());

        CDrawingTableItemStyle b = a;
        b.fieldDef = otherField;
        EXPECT_FALSE(b.IsEqual(a));
        b.IntersectWith(a);
        // 0x0F without 0x04, the bit of the field reference: two different objects never count as
        // the same field.
        EXPECT_EQ(0x0Bu, b.mask);

        CDrawingTableItemStyle c = a;
        c.background.color = 0;
        c.text = XVariant::InitString(QStringLiteral("total: <count>"));
        c.IntersectWith(a);
        // Text and background colour both differ, which costs 0x02 and 0x08 together. The texts
        // differ only in the case of their first letter, so the comparison is case-sensitive.
        EXPECT_EQ(0x05u, c.mask);

        // Null references on both sides are equal.
        CDrawingTableItemStyle n1(CDrawingTableItemStyle::kMaskFieldDef);
        CDrawingTableItemStyle n2(CDrawingTableItemStyle::kMaskFieldDef);
        EXPECT_TRUE(n1.IsEqual(n2));
        // The field bit is set with a null reference, which counts as a value: the fill adds the
        // other three fields and keeps the null.
        n2.FillFrom(a);
        EXPECT_EQ(0x0Fu, n2.mask);
        EXPECT_TRUE(n2.fieldDef.IsNull());  // a set field is never overwritten
    }
    // This drops the test's own reference. A count of 1 then shows that no record above still
    // holds one.
    field = nullptr;
    EXPECT_EQ(1, destroyed);  // every copy released its reference
}

TEST(DrawingTableStyleTest, LegendItemBitsDoNotFollowTheMembers)
{
    const XPtr<XObj> item1(new CCounted);
    const XPtr<XObj> item2(new CCounted);

    CDrawingLegendItemStyle a(CDrawingLegendItemStyle::kMaskItemValue);
    a.itemValue = 4;
    a.clampingItem = item1;
    CDrawingLegendItemStyle b(CDrawingLegendItemStyle::kMaskItemValue);
    b.itemValue = 4;
    b.clampingItem = item2;
    EXPECT_TRUE(a.IsEqual(b));  // only the value is compared under 0x02
    // With the value bit off, the reference decides, and it is compared by object. The value bit
    // is 0x02, so the reference has 0x01.
    a.mask = b.mask = CDrawingLegendItemStyle::kMaskClampingItem;
    b.itemValue = 5;
    EXPECT_FALSE(a.IsEqual(b));  // two distinct items, however alike

    CDrawingLegendItemStyle fill(CDrawingLegendItemStyle::kMaskItemValue);
    fill.itemValue = 9;
    CDrawingLegendItemStyle src(CDrawingLegendItemStyle::kAllFieldsMask);
    src.itemValue = 1;
    src.clampingItem = item2;
    // The value bit is already set, so 9 stays and the fill takes just the reference.
    fill.FillFrom(src);
    EXPECT_EQ(0x03u, fill.mask);
    EXPECT_EQ(9, fill.itemValue);
    EXPECT_EQ(item2.Root(), fill.clampingItem.Root());
}
