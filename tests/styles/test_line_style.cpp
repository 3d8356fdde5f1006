/*
 * Tests the line style record, a mask with its fields and an arrow for each end, through
 * construction, comparison, filling and use as a property. MakeLine builds a fully masked record
 * with both arrows set, which the shared checks take as their sample, one of them with a table of
 * single changes. The last test passes one record between property kinds.
 */
#include <gtest/gtest.h>

#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/RecordCases.h"

using namespace ywx;
using qvtest::CheckRecordCases;
using qvtest::CheckRecordKinds;

namespace {

// The measures are nonzero even for kArrowNone, so ArrowEquality can compare arrows that have no
// head yet differ in length.
CArrowFormat MakeArrow(int32_t kind)
{
    CArrowFormat a;
    a.kind = kind;
    a.height = 0.1;
    a.length = 0.2;
    a.offset = 0.05;
    return a;
}

CLineStyle MakeLine()
{
    CLineStyle l(CLineStyle::kAllFieldsMask);
    l.style = kPenDashed;
    l.direction = CLineStyle::kDirectionBottomLeftToTopRight;
    l.color = 0x336699;
    l.width = 1.0 / 144;
    l.startArrow = MakeArrow(CArrowFormat::kArrowHead);
    l.endArrow = MakeArrow(CArrowFormat::kArrowSquare);
    l.lineMode = 2;
    return l;
}

}  // namespace

TEST(LineStyleTest, ConstructionClearsBothArrows)
{
    // 0xFFFF asks for more bits than the record has; the constructor keeps 0x7F, one bit for each
    // of the seven fields.
    const CLineStyle l(0xFFFF);
    EXPECT_EQ(0x7Fu, l.mask);
    for (const CArrowFormat& a : {l.startArrow, l.endArrow}) {
        EXPECT_EQ(CArrowFormat::kArrowNone, a.kind);
        EXPECT_EQ(0.0, a.height);
        EXPECT_EQ(0.0, a.length);
        EXPECT_EQ(0.0, a.offset);
    }
    // Starts from a filled arrow, so the zeros below come from ClearArrowFormat and not from
    // construction.
    CArrowFormat arrow = MakeArrow(CArrowFormat::kArrowHead);
    ClearArrowFormat(arrow);
    EXPECT_EQ(0, arrow.kind);
    EXPECT_EQ(0.0, arrow.length);
}

TEST(LineStyleTest, ArrowEquality)
{
    struct Case {
        const char* name;
        int32_t kind;
        double lengthChange;
        bool equal;
    } const cases[] = {
        {"no arrow, other measures", CArrowFormat::kArrowNone, 1.0, true},
        {"head within tolerance", CArrowFormat::kArrowHead, 5e-10, true},
        {"head", CArrowFormat::kArrowHead, 1e-6, false},
        {"square", CArrowFormat::kArrowSquare, 1e-6, false},
    };
    for (const Case& c : cases) {
        const CArrowFormat a = MakeArrow(c.kind);
        CArrowFormat b = a;
        // With kArrowNone, lengths 0.2 and 1.2 still compare equal; with a head, 5e-10 more is
        // equal and 1e-6 more is not.
        b.length += c.lengthChange;
        EXPECT_EQ(c.equal, StyleValueEqual(a, b)) << c.name;
    }
    EXPECT_FALSE(StyleValueEqual(MakeArrow(CArrowFormat::kArrowHead),
                                 MakeArrow(CArrowFormat::kArrowSquare)));
}

TEST(LineStyleTest, ValueOperations)
{
    using L = CLineStyle;
    CheckRecordCases<L>(
        MakeLine,
        {
            {"pen style", [](L& l) { l.style = kPenNone; }, L::kMaskStyle, L::kMaskStyle, false},
            {"direction", [](L& l) { l.direction = 1; }, L::kMaskDirection, L::kMaskDirection,
             false},
            {"colour", [](L& l) { l.color = 0; }, L::kMaskColor, L::kMaskColor, false},
            {"width", [](L& l) { l.width *= 2; }, L::kMaskWidth, L::kMaskWidth, false},
            // Equal within the tolerance, yet not the same width for a selection.
            {"width by 1e-12", [](L& l) { l.width += 1e-12; }, L::kMaskWidth, L::kMaskWidth, true},
            {"start arrow", [](L& l) { l.startArrow.height = 0.3; }, L::kMaskStartArrow,
             L::kMaskStartArrow, false},
            {"end arrow kind", [](L& l) { l.endArrow.kind = 1; }, L::kMaskEndArrow,
             L::kMaskEndArrow, false},
            {"line mode", [](L& l) { l.lineMode = 0; }, L::kMaskLineMode, L::kMaskLineMode, false},
        });

    // Each arrow is taken whole and on its own.
    L dst(L::kMaskEndArrow);
    L src = MakeLine();
    // Only the mask is narrowed: src still holds its square end arrow, which must not reach dst.
    // The expected 0x30 joins dst's own end arrow bit with the start arrow bit from src.
    src.mask = L::kMaskStartArrow;
    dst.FillFrom(src);
    EXPECT_EQ(0x30u, dst.mask);
    EXPECT_TRUE(StyleValueEqual(src.startArrow, dst.startArrow));
    EXPECT_EQ(0.05, dst.startArrow.offset);
    EXPECT_EQ(CArrowFormat::kArrowNone, dst.endArrow.kind);

    CheckRecordKinds({kPropLineStyle, kPropItemLineStyle1, kPropItemLineStyle2}, MakeLine());
}

TEST(LineStyleTest, LineKindsShareTheRecord)
{
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(0);
    line.GetRecord() = MakeLine();
    XPropAuto<CPropT<CLineStyle, kPropItemLineStyle1>> item(0);
    EXPECT_TRUE(item.Assign(&line));
    // Assign carries the record over, but the target keeps its own kind, and IsEqual accepts the
    // differing kinds.
    EXPECT_EQ(kPropItemLineStyle1, item.GetPropId());
    EXPECT_TRUE(item.IsEqual(&line));
    XPropAuto<CPropT<CShadowStyle, kPropLineShadow>> shadow(0);
    EXPECT_FALSE(shadow.Assign(&line));
}
