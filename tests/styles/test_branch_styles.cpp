/*
 * Tests a branch arrangement, a set of spacings and an item record, and the translation of branch
 * codes to and from XML words. For each record a maker function supplies a fully set example, and
 * a table of single changes goes with it to shared checking helpers. The translation is tested
 * separately because it is not one to one: several codes share a word, and unknown input falls
 * back to a default in both directions.
 */
#include <gtest/gtest.h>

#include "styles/CBranchLayout.h"
#include "styles/CLSItemStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/RecordCases.h"

using namespace ywx;
using qvtest::CheckRecordCases;
using qvtest::CheckRecordKinds;

namespace {

CBranchLayout MakeBranch()
{
    CBranchLayout b(CBranchLayout::kAllFieldsMask);
    b.assistantStyle = CBranchLayout::kBranchTwoColumnAssistants;
    b.style = CBranchLayout::kBranchStaggerTreeLeft;
    b.displacement = {0.5, -0.25};
    return b;
}

// Four distances are 11/72, about 0.153, and the vertical one is 7/72, about 0.097.
CSpacingStyle MakeSpacing()
{
    CSpacingStyle s(CSpacingStyle::kAllFieldsMask);
    s.topSpacing = 11.0 / 72;
    s.bottomSpacing = 11.0 / 72;
    s.horizSpacing = 11.0 / 72;
    s.vertSpacing = 7.0 / 72;
    s.grpDistance = 11.0 / 72;
    return s;
}

CLSItemStyle MakeItem()
{
    CLSItemStyle i(CLSItemStyle::kAllFieldsMask);
    // The word mixes the low value 0x123, single option bits, and high bits that equality ignores.
    // Together with the added bit it is 0x1AC123.
    i.itemWord = 0x1A8123 | CLSItemStyle::kWordBit4000;
    i.itemInt = 1;
    i.itemPair = {0.125, 0.25};
    i.itemValue = XVariant::InitString("Label");
    return i;
}

}  // namespace

// The word picks the family and the alignment picks a variant, but only trees and staggered trees
// have a left and a right one; a list ignores it. Matching is case-sensitive: "Tree" is unknown,
// falls back to a tree, and still takes its alignment, so with "left" it becomes a left tree.
TEST(BranchLayoutTest, XmlWordsAndCodes)
{
    struct Case {
        const char* style;
        const char* align;
        int32_t code;
    } const reads[] = {
        {"tree", "", CBranchLayout::kBranchTree},
        {"tree", "center", CBranchLayout::kBranchTree},
        {"tree", "right", CBranchLayout::kBranchTreeRight},
        {"tree", "left", CBranchLayout::kBranchTreeLeft},
        {"stagger_tree", "right", CBranchLayout::kBranchStaggerTreeRight},
        {"stagger_tree", "left", CBranchLayout::kBranchStaggerTreeLeft},
        {"list", "left", CBranchLayout::kBranchList},
        {"one_column_center_left", "", CBranchLayout::kBranchOneColumnCenterLeft},
        {"box_assistants", "right", CBranchLayout::kBranchBoxAssistants},
        {"comanagers", "", CBranchLayout::kBranchComanagers},
        {"Tree", "left", CBranchLayout::kBranchTreeLeft},  // an unknown word is a tree
        {"spiral", "", CBranchLayout::kBranchTree},
    };
    for (const Case& c : reads) {
        EXPECT_EQ(c.code,
                  BranchStyleFromXml(QString::fromLatin1(c.style), QString::fromLatin1(c.align)))
            << c.style << " " << c.align;
    }

    // Writing gives the word alone, so the left tree and the plain tree both become "tree", and
    // the side has to be carried by the alignment. Codes such as 300 and -1 fall back to
    // "four_columns".
    struct Write {
        int32_t code;
        const char* word;
    } const writes[] = {
        {CBranchLayout::kBranchTreeLeft, "tree"},
        {CBranchLayout::kBranchStaggerTreeRight, "stagger_tree"},
        {CBranchLayout::kBranchOneColumnRightest, "one_column"},
        {CBranchLayout::kBranchOneColumnLeftest, "one_column_left"},
        {CBranchLayout::kBranchHorizCenterAssistants, "horiz_center_assistants"},
        {22, "four_columns"},
        {300, "four_columns"},
        {-1, "four_columns"},
    };
    for (const Write& w : writes) {
        EXPECT_EQ(QLatin1String(w.word), BranchStyleXmlName(w.code)) << w.code;
    }
    // Every word reads back as the code it was written for.
    for (int32_t code = 0; code <= CBranchLayout::kBranchBoxAssistants; ++code) {
        const QLatin1String word = BranchStyleXmlName(code);
        // With no alignment a sided code reads back as its plain form. That is why words are
        // compared below and not codes: left tree, "tree", plain tree, "tree".
        const int32_t back = BranchStyleFromXml(QString(word), u"");
        // Codes that got this word only as the fallback are skipped; the one it really belongs to
        // is still checked.
        if (word != QLatin1String("four_columns") || code == CBranchLayout::kBranchFourColumns) {
            EXPECT_EQ(BranchStyleXmlName(back), word) << code;
        }
    }
}

TEST(BranchLayoutTest, ValueOperations)
{
    using B = CBranchLayout;
    // The constructor cuts 0xFF to the three known bits.
    const B empty(0xFF);
    EXPECT_EQ(0x07u, empty.mask);
    EXPECT_EQ(0.0, empty.displacement.first);
    EXPECT_EQ(0.0, empty.displacement.second);
    // A displacement off by 5e-10 still counts as equal, while 1e-6 does not. Rows with an ignored
    // change carry 0 as their second mask and true at the end; the others repeat the bit of the
    // changed field and carry false.
    CheckRecordCases<B>(
        MakeBranch,
        {
            {"assistants", [](B& b) { b.assistantStyle = B::kBranchOneColumnAssistants; },
             B::kMaskAssistantStyle, B::kMaskAssistantStyle, false},
            {"arrangement", [](B& b) { b.style = B::kBranchStaggerTree; }, B::kMaskStyle,
             B::kMaskStyle, false},
            {"displacement within tolerance", [](B& b) { b.displacement.second += 5e-10; },
             B::kMaskDisplacement, 0, true},
            {"displacement", [](B& b) { b.displacement.first += 1e-6; }, B::kMaskDisplacement,
             B::kMaskDisplacement, false},
        });
    CheckRecordKinds({kPropBranchStyle}, MakeBranch());
}

TEST(SpacingStyleTest, ValueOperations)
{
    using S = CSpacingStyle;
    EXPECT_EQ(0x1Fu, S(0xFF).mask);
    // The spacings keep to the same limits: 5e-10 is ignored and 1e-6 drops the bit.
    CheckRecordCases<S>(
        MakeSpacing,
        {
            {"top", [](S& s) { s.topSpacing = 0; }, S::kMaskTopSpacing, S::kMaskTopSpacing, false},
            {"bottom", [](S& s) { s.bottomSpacing += 1e-6; }, S::kMaskBottomSpacing,
             S::kMaskBottomSpacing, false},
            {"horizontal", [](S& s) { s.horizSpacing = 1; }, S::kMaskHorizSpacing,
             S::kMaskHorizSpacing, false},
            {"vertical within tolerance", [](S& s) { s.vertSpacing += 5e-10; }, S::kMaskVertSpacing,
             0, true},
            {"group distance", [](S& s) { s.grpDistance = 0; }, S::kMaskGrpDistance,
             S::kMaskGrpDistance, false},
        });
    CheckRecordKinds({kPropBranchSpacing}, MakeSpacing());
}

TEST(LSItemStyleTest, ValueOperations)
{
    using I = CLSItemStyle;
    // Nine bits are passed and eight remain. The value starts as an empty variant, so it has no
    // type until one is set.
    const I empty(0x1FF);
    EXPECT_EQ(0xFFu, empty.mask);
    EXPECT_EQ(0.0, empty.itemPair.first);
    EXPECT_EQ(kVarEmpty, empty.itemValue.Kind());
    // Five mask bits share one stored word, so each of those rows flips only its own part. XOR
    // guarantees a change whatever the example holds: it clears 0x8000, which was set, and sets
    // 0x2000, which was not. Bit 0x800 and the high bits belong to no field, so flipping them
    // changes nothing.
    CheckRecordCases<I>(
        MakeItem,
        {
            {"bit 0x8000", [](I& i) { i.itemWord ^= I::kWordBit8000; }, I::kMaskWord8000,
             I::kMaskWord8000, false},
            {"bit 0x4000", [](I& i) { i.itemWord ^= I::kWordBit4000; }, I::kMaskWord4000,
             I::kMaskWord4000, false},
            {"bit 0x2000", [](I& i) { i.itemWord ^= I::kWordBit2000; }, I::kMaskWord2000,
             I::kMaskWord2000, false},
            {"bit 0x1000", [](I& i) { i.itemWord ^= I::kWordBit1000; }, I::kMaskWord1000,
             I::kMaskWord1000, false},
            {"low value", [](I& i) { i.itemWord ^= 0x001; }, I::kMaskWordValue, I::kMaskWordValue,
             false},
            {"bit 0x800", [](I& i) { i.itemWord ^= 0x800; }, 0, 0, true},
            {"high bits", [](I& i) { i.itemWord ^= 0x30000; }, 0, 0, true},
            {"integer", [](I& i) { i.itemInt = 2; }, I::kMaskItemInt, I::kMaskItemInt, false},
            {"pair", [](I& i) { i.itemPair.second = 0; }, I::kMaskItemPair, I::kMaskItemPair,
             false},
            {"value", [](I& i) { i.itemValue = XVariant::InitInt(1); }, I::kMaskItemValue,
             I::kMaskItemValue, false},
        });

    // Taking the low value keeps the single bits this record has.
    I dst(I::kMaskWord8000);
    // The source word has 0x8000 clear, so replacing the whole word would lose this bit. Filling
    // must merge only the low part, which gives 0x8123.
    dst.itemWord = I::kWordBit8000;
    I src(I::kMaskWordValue);
    src.itemWord = 0x123;
    dst.FillFrom(src);
    // The mask joins the bit this record already had with the one it took.
    EXPECT_EQ(0x21u, dst.mask);
    EXPECT_EQ(0x123u, dst.itemWord & I::kWordValueMask);
    EXPECT_NE(0u, dst.itemWord & I::kWordBit8000);

    I copy(0);
    copy.CopyFrom(MakeItem());
    EXPECT_EQ(MakeItem().itemWord, copy.itemWord);  // a whole copy takes the uncompared bits
    CheckRecordKinds({kPropLSItemStyle}, MakeItem());
}
