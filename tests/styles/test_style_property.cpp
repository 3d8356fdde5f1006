/*
 * Checks property objects that pair a style record, such as CShadowStyle, with a kind number. The
 * record's mask tells which fields are set, while a second mask, the marks, is read through
 * GetMarkedMask. Typically a test builds records with MakeShadow, writes them into stack
 * properties through GetRecord, runs Assign, Merge, Intersect or Clone, and then reads both masks
 * and the fields. Box and text shadow properties appear together because these operations accept
 * any property over the same record class.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/TestObjects.h"
#include "core/XPtr.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/StylePropertyKinds.h"
#include "styles/XPropT.h"

using namespace ywx;

namespace {

using CShadowProp = XPropT<CShadowStyle>;
using CBoxShadowAuto = XPropAuto<CPropT<CShadowStyle, kPropBoxShadow>>;
using CTextShadowAuto = XPropAuto<CPropT<CShadowStyle, kPropTextShadow>>;

// The mask is written last and exactly as given, so the result can hold values whose bits are
// clear, or bits beyond the six fields. Tests rely on both: Merge can take an offsetX that is not
// set, and 0xFFFFFFFF shows where a mask gets limited.
CShadowStyle MakeShadow(uint32_t mask, int32_t style, double offsetX = 0.25)
{
    CShadowStyle s(CShadowStyle::kAllFieldsMask);
    s.style = style;
    s.offsetX = offsetX;
    s.offsetY = 0.5;
    s.direction = CShadowStyle::kDirectionXNegated;
    s.shadowColor = 0x808080;
    s.hiliteColor = 0xFFFFFF;
    s.mask = mask;
    return s;
}

}  // namespace

TEST(StylePropertyTest, NearlyEqualUsesTheSinglePrecisionTolerance)
{
    // At 1.0 a gap of 5e-10 passes and one of 1e-9 does not. The NAN row matters because
    // comparisons with NaN are false: a check written as "not above the tolerance" would call the
    // pair equal.
    struct Case {
        double a, b;
        bool equal;
    } const cases[] = {
        {1.0, 1.0, true},         {1.0, 1.0 + 5e-10, true},   {1.0, 1.0 + 1e-9, false},
        {1.0 + 5e-10, 1.0, true}, {-2.0, -2.0 - 8e-10, true}, {0.0, 1e-6, false},
        {1.0, NAN, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, IsNearlyEqual(c.a, c.b)) << c.a << " " << c.b;
    }
}

TEST(StylePropertyTest, NearlyEqualLengthAllowsAHundredthOfAMillimetre)
{
    // Lengths are in inches: 0.01 mm / 25.4 = 0.0003937, so a gap of 0.0003 passes and 0.0005
    // fails.
    EXPECT_TRUE(IsNearlyEqualLength(1.0, 1.0003));
    EXPECT_FALSE(IsNearlyEqualLength(1.0, 1.0005));
    EXPECT_TRUE(IsNearlyEqualLength(-0.5, -0.5 - 0.0003937 / 2));
    EXPECT_FALSE(IsNearlyEqualLength(0.0, NAN));
}

TEST(StylePropertyTest, CreatePropertyRefusesWhatIsNoCreatableKind)
{
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int. The
    // negative kinds would slip past a check of the upper bound alone.
    for (const int kind : {-1, 63, 40, 1000, -2147483647 - 1}) {
        XPtr<XProperty> out;
        CreateProperty(&out, kPropBoxShadow);  // a held property must be dropped on failure
        EXPECT_FALSE(CreateProperty(&out, kind)) << kind;
        EXPECT_TRUE(out.IsNull()) << kind;
    }
    // With nowhere to put the property, the call must report failure through its result.
    EXPECT_FALSE(CreateProperty(nullptr, kPropBoxShadow));
}

TEST(StylePropertyTest, CreatePropertyMakesAnEmptyPropertyOfTheKind)
{
    for (const int kind :
         {kPropBoxShadow, kPropLineShadow, kPropTextShadow, kPropPictureShadow, kPropTextShadow2}) {
        XPtr<XProperty> out;
        ASSERT_TRUE(CreateProperty(&out, kind)) << kind;
        EXPECT_EQ(kind, out->GetPropId());
        EXPECT_EQ(0u, out->GetMask());
        // A new property has no field set but every field marked: mask 0, marks 0x3F.
        EXPECT_EQ(CShadowStyle::kAllFieldsMask, out->GetMarkedMask());
        EXPECT_EQ(63u, out->GetAllFieldsMask());
        EXPECT_NE(nullptr, dynamic_cast<CShadowProp*>(out.Get()));
        EXPECT_EQ(out.Get(), out.Root()->AsProperty());
        // The XPtr owns the only reference; a second one left over from creation would leak the
        // object.
        EXPECT_EQ(1, static_cast<CObj*>(out.Get())->RefCount());
    }
}

TEST(StylePropertyTest, AutoPropertyLimitsItsMaskAndSurvivesHolders)
{
    // Construction keeps only the six field bits: 0xFFFFFFFF & 0x3F = 63.
    CBoxShadowAuto all(0xFFFFFFFF);
    EXPECT_EQ(63u, all.GetMask());
    EXPECT_EQ(kPropBoxShadow, all.GetPropId());
    {
        // The property lives on the stack and counts one reference for itself. The holders raise
        // and lower the count without reaching zero, where a counted object would be deleted.
        XPtr<XProperty> holder(&all);
        XPtr<XProperty> second = holder;
    }
    EXPECT_EQ(1, all.RefCount());

    CBoxShadowAuto none(0);
    EXPECT_EQ(0u, none.GetMask());

    // The copy has a count of its own, starting at one, and takes over the record with its mask.
    CBoxShadowAuto copy(all);
    EXPECT_EQ(1, copy.RefCount());
    EXPECT_TRUE(copy.IsEqual(&all));
}

TEST(StylePropertyTest, SetMaskStoresTheWholeMaskAndAssignLimitsIt)
{
    CBoxShadowAuto a(0x03);
    // SetMask returns the mask it replaces, here 0x03, and stores the new one unlimited. Bits
    // above 0x3F can therefore sit in a property until Assign copies its record.
    EXPECT_EQ(0x03u, a.SetMask(0xFFFFFFFF));
    EXPECT_EQ(0xFFFFFFFFu, a.GetMask());
    CBoxShadowAuto b(0);
    EXPECT_TRUE(b.Assign(&a));
    EXPECT_EQ(63u, b.GetMask());
}

TEST(StylePropertyTest, OperationsTestTheRecordClassNotTheKind)
{
    CBoxShadowAuto boxShadow(0);
    // GetRecord gives access to the record itself, so this replaces all fields and the mask; the 0
    // passed to the constructor no longer counts.
    boxShadow.GetRecord() = MakeShadow(0x3F, CShadowStyle::kShadowRaised);
    CTextShadowAuto textShadow(0);
    EXPECT_TRUE(textShadow.Assign(&boxShadow));
    EXPECT_TRUE(textShadow.IsEqual(&boxShadow));
    EXPECT_EQ(kPropTextShadow, textShadow.GetPropId());

    // Objects that are no property over the shadow record change nothing.
    qvtest::CCounted notAProperty;
    // Taken by hand, since no XPtr holds this stack object.
    notAProperty.AddRef();
    // A copy rather than a reference, so that the comparison after the loop can notice a change
    // made by a refused call.
    const CShadowStyle before = textShadow.GetRecord();
    for (XObj* other : {static_cast<XObj*>(&notAProperty), static_cast<XObj*>(nullptr)}) {
        EXPECT_FALSE(textShadow.Assign(other));
        EXPECT_FALSE(textShadow.Merge(other, 0));
        EXPECT_FALSE(textShadow.Intersect(other));
        EXPECT_FALSE(textShadow.IsEqual(other));
    }
    EXPECT_TRUE(textShadow.GetRecord().IsEqual(before));
    EXPECT_EQ(before.mask, textShadow.GetMask());
}

namespace {

// A property over the shadow record by way of a class of its own.
class CDerivedShadowProp final : public CPropT<CShadowStyle, kPropLineShadow> {};

// A property of its own making, over no record class.
class CRecordlessProp final : public XProperty {
public:
    // The stubs refuse every operation and report no marks. What counts is the type: an XProperty
    // for which PropertyOver must answer null with either record class.
    bool Intersect(XObj*) override { return false; }
    bool Assign(XObj*) override { return false; }
    bool Merge(XObj*, uint32_t) override { return false; }
    bool IsEqual(XObj*) const override { return false; }
    uint32_t GetMarkedMask() const override { return 0; }
    void OrFieldMask(uint32_t) override {}
    void ClearFieldMask(uint32_t) override {}
};

}  // namespace

TEST(StylePropertyTest, PropertyOverAnswersAsTheCastToThePropertyClass)
{
    XPtr<XProperty> made;
    ASSERT_TRUE(CreateProperty(&made, kPropTextShadow));
    XPtr<XProperty> text;
    ASSERT_TRUE(CreateProperty(&text, kPropTextStyle));
    CBoxShadowAuto automatic(0);
    XPtr<CDerivedShadowProp> derived(new CDerivedShadowProp);
    XPtr<CRecordlessProp> recordless(new CRecordlessProp);
    qvtest::CCounted notAProperty;
    notAProperty.AddRef();

    const XObj* const objects[] = {made.Root(),       text.Root(),   &automatic, derived.Root(),
                                   recordless.Root(), &notAProperty, nullptr};
    for (const XObj* constObject : objects) {
        // None of these objects was defined const, so the cast is well defined.
        XObj* object = const_cast<XObj*>(constObject);
        XProperty* property = object ? object->AsProperty() : nullptr;
        // dynamic_cast gives the reference answer. It also accepts derived classes, so comparing
        // exact types would fail for CDerivedShadowProp and the automatic property.
        EXPECT_EQ(PropertyOver<CShadowStyle>(object),
                  object ? dynamic_cast<XPropT<CShadowStyle>*>(object) : nullptr);
        EXPECT_EQ(PropertyOver<CShadowStyle>(property),
                  property ? dynamic_cast<XPropT<CShadowStyle>*>(property) : nullptr);
        EXPECT_EQ(PropertyOver<CTextStyle>(property),
                  property ? dynamic_cast<XPropT<CTextStyle>*>(property) : nullptr);
    }
    // The cases above hold both answers.
    EXPECT_NE(PropertyOver<CShadowStyle>(derived.Root()), nullptr);
    EXPECT_EQ(PropertyOver<CShadowStyle>(text.Get()), nullptr);
    // RecordOf points at the record inside the property, not at a copy, and answers null for
    // another record class.
    EXPECT_EQ(RecordOf<CShadowStyle>(*derived), &derived->GetRecord());
    EXPECT_EQ(RecordOf<CTextStyle>(*derived), nullptr);
}

TEST(StylePropertyTest, MergeFollowsTheFieldsAsked)
{
    struct Case {
        const char* name;
        uint32_t thisMask;
        int32_t thisStyle;
        uint32_t otherMask;
        // Zero asks for the fields that the other has and this one lacks, in the third row 0x03 &
        // ~0x01 = 0x02. Any other value names the fields to take.
        uint32_t fields;
        uint32_t expectedMask;
        int32_t expectedStyle;
        // Tells whose offsetX must remain: 2.0 is the other's, 1.0 its own. Bit 0x02 stands for
        // that field and bit 0x01 for the style.
        bool takesOffsetX;
    } const cases[] = {
        // Named fields are taken whether or not the other has them.
        {"fields taken even when unset", 0x01, CShadowStyle::kShadowRaised, 0x01, 0x02, 0x03,
         CShadowStyle::kShadowRaised, true},
        {"named field overwrites own", 0x03, CShadowStyle::kShadowRaised, 0x03, 0x01, 0x03,
         CShadowStyle::kShadowDrop, false},
        {"fields 0 takes only what is missing", 0x01, CShadowStyle::kShadowRaised, 0x03, 0, 0x03,
         CShadowStyle::kShadowRaised, true},
        {"fields 0 into nothing copies", 0, CShadowStyle::kShadowRaised, 0x3F, 0, 0x3F,
         CShadowStyle::kShadowDrop, true},
    };
    for (const Case& c : cases) {
        CBoxShadowAuto self(0);
        self.GetRecord() = MakeShadow(c.thisMask, c.thisStyle, 1.0);
        // Marks start out full, so they are emptied here; the zero expected at the end then shows
        // that Merge adds none.
        self.ClearFieldMask(0x3F);
        CTextShadowAuto other(0);
        other.GetRecord() = MakeShadow(c.otherMask, CShadowStyle::kShadowDrop, 2.0);
        ASSERT_TRUE(self.Merge(&other, c.fields)) << c.name;
        EXPECT_EQ(c.expectedMask, self.GetMask()) << c.name;
        EXPECT_EQ(c.expectedStyle, self.style) << c.name;
        EXPECT_EQ(c.takesOffsetX ? 2.0 : 1.0, self.offsetX) << c.name;
        EXPECT_EQ(c.otherMask, other.GetMask()) << c.name;
        EXPECT_EQ(0u, self.GetMarkedMask()) << c.name;
    }

    // Merging with fields 0 into an empty property is Assign's copy of the record.
    CBoxShadowAuto merged(0);
    CBoxShadowAuto assigned(0);
    CTextShadowAuto source(0);
    source.GetRecord() = MakeShadow(0x1B, CShadowStyle::kShadowSunken, 0.75);
    merged.Merge(&source, 0);
    assigned.Assign(&source);
    EXPECT_TRUE(merged.IsEqual(&assigned));
}

TEST(StylePropertyTest, IntersectKeepsAgreeingFieldsAndUnitesMarks)
{
    struct Case {
        // The masks share 0x3F & 0x07 = 0x07. A gap of 1e-6 then drops offsetX, bit 0x02, and
        // leaves 0x05. The wider length tolerance would have kept it, so offsets are compared with
        // the strict one.
        double offsetDelta;
        uint32_t expectedMask;
    } const cases[] = {{1e-10, 0x07}, {1e-6, 0x05}, {0, 0x07}};
    for (const Case& c : cases) {
        CBoxShadowAuto a(0);
        a.GetRecord() = MakeShadow(0x3F, CShadowStyle::kShadowRaised, 0.5);
        a.ClearFieldMask(0x30);
        CTextShadowAuto b(0);
        b.GetRecord() = MakeShadow(0x07, CShadowStyle::kShadowRaised, 0.5 + c.offsetDelta);
        // The marks are now 0x0F in a and 0x30 in b. Neither is complete, so only their union
        // gives 0x3F.
        b.ClearFieldMask(0x0F);
        ASSERT_TRUE(a.Intersect(&b));
        EXPECT_EQ(c.expectedMask, a.GetMask()) << c.offsetDelta;
        EXPECT_EQ(0x3Fu, a.GetMarkedMask());
    }
}

TEST(StylePropertyTest, RecordEqualityComparesMasksAndSetFields)
{
    const CShadowStyle a = MakeShadow(0x03, 1);
    CShadowStyle b = MakeShadow(0x07, 1);
    EXPECT_FALSE(a.IsEqual(b));
    b.mask = 0x03;
    b.offsetY = 9;  // not set: not compared
    EXPECT_TRUE(a.IsEqual(b));
    b.offsetX += 1e-3;
    EXPECT_FALSE(a.IsEqual(b));

    // With no field set there is nothing to compare, so different styles and offsets still count
    // as equal.
    CShadowStyle empty1 = MakeShadow(0, 1);
    CShadowStyle empty2 = MakeShadow(0, 5, 7.0);
    EXPECT_TRUE(empty1.IsEqual(empty2));
}

TEST(StylePropertyTest, RecordCopyAndFill)
{
    // Only the style is set here, so FillFrom keeps it and takes the rest. The source's surplus
    // bits must not come along: the mask ends as 0x3F.
    CShadowStyle dst = MakeShadow(0x01, CShadowStyle::kShadowRaised, 1.0);
    CShadowStyle src = MakeShadow(0xFFFFFFFF, CShadowStyle::kShadowDrop, 2.0);
    dst.FillFrom(src);
    EXPECT_EQ(0x3Fu, dst.mask);
    EXPECT_EQ(CShadowStyle::kShadowRaised, dst.style);
    EXPECT_EQ(2.0, dst.offsetX);

    CShadowStyle copy(0);
    copy.CopyFrom(src);
    EXPECT_EQ(0x3Fu, copy.mask);
    EXPECT_EQ(CShadowStyle::kShadowDrop, copy.style);
    // Copying a record onto itself must not lose its fields.
    copy.CopyFrom(copy);
    EXPECT_EQ(0x3Fu, copy.mask);
}

TEST(StylePropertyTest, ShadowUsedFieldsFollowTheStyle)
{
    struct Case {
        uint32_t mask;
        int32_t style;
        // While the style is unset or 0, only the style itself is used, 1. Styles 1, 3, 4 and 9
        // use all but the highest field, 31. The other values tried, including -1 and 10, use all
        // six, 63.
        uint32_t used;
    } const cases[] = {
        {0, CShadowStyle::kShadowRaised, 1},
        {1, 0, 1},
        {1, 1, 31},
        {1, 3, 31},
        {1, 4, 31},
        {1, 9, 31},
        {1, 5, 63},
        {1, 7, 63},
        {1, 8, 63},
        {1, -1, 63},
        {1, 10, 63},
    };
    for (const Case& c : cases) {
        CBoxShadowAuto p(0);
        p.GetRecord() = MakeShadow(c.mask, c.style);
        EXPECT_EQ(c.used, p.GetUsedFieldsMask()) << c.style;
        // Asking through the base class must give the same answer as asking the concrete property.
        EXPECT_EQ(c.used, static_cast<XProperty&>(p).GetUsedFieldsMask()) << c.style;
    }
}

TEST(StylePropertyTest, CloneKeepsKindRecordAndMarks)
{
    CTextShadowAuto source(0);
    source.GetRecord() = MakeShadow(0x1D, CShadowStyle::kShadowSunken);
    // Leaves marks 0x39, neither full nor empty, so a clone that kept the marks of a new property
    // would be noticed.
    source.ClearFieldMask(0x06);
    XPtr<XProperty> copy;
    ASSERT_TRUE(source.Clone(&copy));
    EXPECT_EQ(kPropTextShadow, copy->GetPropId());
    EXPECT_TRUE(copy->IsEqual(&source));
    EXPECT_EQ(source.GetMarkedMask(), copy->GetMarkedMask());
    EXPECT_EQ(1, static_cast<CObj*>(copy.Get())->RefCount());

    // OrFieldMask adds to the marks: 0x39 | 0x02 = 0x3B.
    source.OrFieldMask(0x02);
    EXPECT_EQ(0x3Bu, source.GetMarkedMask());
}
