/*
 * Checks the field definition, date format and name format records through the shared helpers
 * CheckRecordCases and CheckRecordKinds. Each Make function returns a record with all fields set,
 * and the case tables change one field of such a record and state what the change costs. The field
 * definition gets extra tests, because some of its flags have a mask bit but take no part in
 * comparisons.
 */
#include <gtest/gtest.h>

#include "styles/CDateTimeStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CNameStyle.h"
#include "styles/RecordCases.h"

using namespace ywx;
using qvtest::CheckRecordCases;
using qvtest::CheckRecordKinds;

namespace {

// Two of the flags that the cases toggle start on here, linked and link, while the others start
// off, so the toggles are tried in both directions.
CFieldDefStyle MakeFieldDef()
{
    CFieldDefStyle f(CFieldDefStyle::kAllFieldsMask);
    f.type = CFieldDefStyle::kFieldTypeAmount;
    f.fieldClass = CFieldDefStyle::kFieldClassStored;
    f.flags = CFieldDefStyle::kFlagLinked | CFieldDefStyle::kFlagLink | CFieldDefStyle::kFlag0400;
    return f;
}

CDateTimeStyle MakeDateTime()
{
    CDateTimeStyle d(CDateTimeStyle::kAllFieldsMask);
    d.format = XVariant::InitString("dd.MM.yyyy");
    return d;
}

CNameStyle MakeName()
{
    CNameStyle n(CNameStyle::kAllFieldsMask);
    n.nameFormat = 3;
    return n;
}

}  // namespace

TEST(FieldDefStyleTest, ValueOperations)
{
    using F = CFieldDefStyle;
    // The constructor trims the mask to the 16 known bits: 0x1FFFF becomes 0xFFFF.
    EXPECT_EQ(0xFFFFu, F(0x1FFFF).mask);
    // The last two columns go together: a bit with false where the change must be noticed, 0 with
    // true where it must not. The flags are changed with XOR, so a toggle makes a difference
    // whatever the flag was before.
    CheckRecordCases<F>(
        MakeFieldDef,
        {
            {"type", [](F& f) { f.type = 0x20B03; }, F::kMaskType, F::kMaskType, false},
            {"class", [](F& f) { f.fieldClass = F::kFieldClassFormula; }, F::kMaskFieldClass,
             F::kMaskFieldClass, false},
            {"linked", [](F& f) { f.flags ^= F::kFlagLinked; }, F::kMaskFlagLinked,
             F::kMaskFlagLinked, false},
            {"flag 0x02", [](F& f) { f.flags ^= F::kFlag0002; }, F::kMaskFlag0002, F::kMaskFlag0002,
             false},
            {"link", [](F& f) { f.flags ^= F::kFlagLink; }, F::kMaskFlagLink, F::kMaskFlagLink,
             false},
            {"flag 0x40", [](F& f) { f.flags ^= F::kFlag0040; }, F::kMaskFlag0040, F::kMaskFlag0040,
             false},
            {"flag 0x800", [](F& f) { f.flags ^= F::kFlag0800; }, F::kMaskFlag0800,
             F::kMaskFlag0800, false},
            // Carried in the mask, never compared.
            {"third linked", [](F& f) { f.flags ^= F::kFlagThirdLinked; }, 0, 0, true},
            {"flag 0x20", [](F& f) { f.flags ^= F::kFlag0020; }, 0, 0, true},
            {"flag 0x200", [](F& f) { f.flags ^= F::kFlag0200; }, 0, 0, true},
        });

    // A mask bit of an uncompared flag is taken without its flag.
    F src(F::kMaskFlagThirdLinked);
    src.flags = F::kFlagThirdLinked;
    F dst(0);
    // The target mask is empty, so the bit is free to be taken. Only the mask moves; a reader of
    // the target cannot conclude from the bit that the flag was carried over.
    dst.FillFrom(src);
    EXPECT_EQ(F::kMaskFlagThirdLinked, dst.mask);
    EXPECT_EQ(0u, dst.flags & F::kFlagThirdLinked);

    // The first case differs in a flag that is not compared, so its bit survives the intersection.
    // The second differs in a compared flag and loses its bit, which leaves 0.
    struct Case {
        uint32_t mask;
        uint32_t differingFlag;
        uint32_t meetMask;
    } const meets[] = {
        {F::kMaskFlag0020, F::kFlag0020, F::kMaskFlag0020},
        {F::kMaskFlagLink, F::kFlagLink, 0},
    };
    for (const Case& c : meets) {
        F a(c.mask);
        F b(c.mask);
        b.flags = c.differingFlag;
        a.IntersectWith(b);
        EXPECT_EQ(c.meetMask, a.mask) << c.mask;
    }
    F three = MakeFieldDef();
    // Both records hold the same values, so the difference comes from the masks alone: 0x07 has a
    // bit that 0x03 lacks.
    three.mask = 0x03;
    F seven = MakeFieldDef();
    seven.mask = 0x07;
    EXPECT_FALSE(three.IsEqual(seven));

    CheckRecordKinds({kPropFieldDefStyle}, MakeFieldDef());
}

TEST(DateTimeStyleTest, ValueOperations)
{
    using D = CDateTimeStyle;
    // One known field: 0xFF is trimmed to 0x01, and the format starts as an empty variant although
    // its bit is set.
    EXPECT_EQ(0x01u, D(0xFF).mask);
    EXPECT_EQ(kVarEmpty, D(0xFF).format.Kind());
    // The first case builds a second variant with the same text and must count as equal, so
    // formats compare by content. The integer case changes the kind of the variant, which counts
    // as a difference.
    CheckRecordCases<D>(
        MakeDateTime,
        {
            {"same text", [](D& d) { d.format = XVariant::InitString("dd.MM.yyyy"); },
             D::kMaskFormat, 0, true},
            {"other text", [](D& d) { d.format = XVariant::InitString("MM/dd/yyyy"); },
             D::kMaskFormat, D::kMaskFormat, false},
            {"integer", [](D& d) { d.format = XVariant::InitInt(1); }, D::kMaskFormat,
             D::kMaskFormat, false},
        });
    CheckRecordKinds({kPropDateTimeFormat}, MakeDateTime());
}

TEST(NameStyleTest, ValueOperations)
{
    using N = CNameStyle;
    // As with the date format there is one known bit, so 0xFF becomes 0x01.
    EXPECT_EQ(0x01u, N(0xFF).mask);
    CheckRecordCases<N>(MakeName, {
                                      {"format", [](N& n) { n.nameFormat = 4; }, N::kMaskNameFormat,
                                       N::kMaskNameFormat, false},
                                  });
    CheckRecordKinds({kPropNameFormat}, MakeName());
}
