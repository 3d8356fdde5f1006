/*
 * Implements the branch arrangement style and translates its codes to and from the words of the
 * XML chart format. The style operations go to StyleOps with a field table, while both
 * translations search one word table. Reading combines a style word with an alignment; writing
 * gives the style word alone, so the alignment of a tree is not part of the result.
 */
#include "styles/CBranchLayout.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

using B = CBranchLayout;

const CStyleFieldList kBranchFields{
    CStyleField{B::kMaskAssistantStyle, &B::assistantStyle},
    CStyleField{B::kMaskStyle, &B::style},
    CStyleField{B::kMaskDisplacement, &B::displacement},
};

struct CBranchWord {
    int32_t code;
    const char* word;
};

// The words of the XML chart format, one per code; the aligned tree variants share a word.
constexpr CBranchWord kBranchWords[] = {
    {B::kBranchTree, "tree"},
    {B::kBranchStaggerTree, "stagger_tree"},
    {B::kBranchTwoColumns, "two_columns"},
    {B::kBranchTwoColumnsTree, "two_columns_tree"},
    {B::kBranchFourColumns, "four_columns"},
    {B::kBranchFourColumnsTree, "four_columns_tree"},
    {B::kBranchOneColumn, "one_column"},
    {B::kBranchOneColumnLeft, "one_column_left"},
    {B::kBranchOneColumnCenter, "one_column_center"},
    {B::kBranchOneColumnCenterLeft, "one_column_center_left"},
    {B::kBranchList, "list"},
    {B::kBranchListLeft, "list_left"},
    {B::kBranchBoxCenter, "box_center"},
    {B::kBranchBoxRight, "box_right"},
    {B::kBranchBoxLeft, "box_left"},
    {B::kBranchSuperiorBox, "superior_box"},
    {B::kBranchComanagers, "comanagers"},
    {B::kBranchOneColumnAssistants, "one_column_assistants"},
    {B::kBranchOneColumnLeftAssistants, "one_column_left_assistants"},
    {B::kBranchTwoColumnAssistants, "two_column_assistants"},
    {B::kBranchSuperiorBoxAssistants, "superior_box_assistants"},
    {B::kBranchHorizRightAssistants, "horiz_right_assistants"},
    {B::kBranchHorizLeftAssistants, "horiz_left_assistants"},
    {B::kBranchHorizCenterAssistants, "horiz_center_assistants"},
    {B::kBranchBoxAssistants, "box_assistants"},
};

// What an alignment adds to a tree arrangement.
constexpr int32_t kAlignRightStep = B::kBranchTreeRight - B::kBranchTree;
// The steps are 1 for right and 2 for left, and they serve the staggered tree too: 3 + 1 is 4 and
// 3 + 2 is 5. Both groups of codes must keep the same order for this to hold.
constexpr int32_t kAlignLeftStep = B::kBranchTreeLeft - B::kBranchTree;

}  // namespace

CBranchLayout::CBranchLayout(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CBranchLayout& CBranchLayout::CopyFrom(const CBranchLayout& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CBranchLayout& CBranchLayout::FillFrom(const CBranchLayout& src)
{
    StyleOps::FillFrom(*this, src, kBranchFields);
    return *this;
}

CBranchLayout& CBranchLayout::IntersectWith(const CBranchLayout& src)
{
    StyleOps::IntersectWith(*this, src, kBranchFields);
    return *this;
}

bool CBranchLayout::IsEqual(const CBranchLayout& src) const
{
    return StyleOps::IsEqual(*this, src, kBranchFields);
}

// Words are compared case-sensitively. "stagger_tree" with "left" gives 3 + 2 = 5. An unknown
// style word leaves the plain tree, to which the alignment still applies, so with "right" it gives
// 1.
int32_t BranchStyleFromXml(QStringView style, QStringView align)
{
    int32_t code = B::kBranchTree;
    for (const CBranchWord& w : kBranchWords) {
        if (style == QLatin1String(w.word)) {
            code = w.code;
            break;
        }
    }
    // Other arrangements must return before a step is added: 6 + 1 would turn two columns into the
    // two-column tree, 7.
    if (code != B::kBranchTree && code != B::kBranchStaggerTree) {
        return code;
    }
    if (align == QLatin1String("left")) {
        return code + kAlignLeftStep;
    }
    if (align == QLatin1String("right")) {
        return code + kAlignRightStep;
    }
    return code;
}

// Codes without a word of their own are first folded onto one that has it, so 23 is written as
// "one_column" and reads back as 10. The returned QLatin1String points at a string literal and
// needs no owner.
QLatin1String BranchStyleXmlName(int32_t code)
{
    switch (code) {
        case B::kBranchTreeRight:
        case B::kBranchTreeLeft:
            code = B::kBranchTree;
            break;
        case B::kBranchStaggerTreeRight:
        case B::kBranchStaggerTreeLeft:
            code = B::kBranchStaggerTree;
            break;
        case B::kBranchOneColumnRightest:
            code = B::kBranchOneColumn;
            break;
        case B::kBranchOneColumnLeftest:
            code = B::kBranchOneColumnLeft;
            break;
        default:
            break;
    }
    for (const CBranchWord& w : kBranchWords) {
        if (w.code == code) {
            return QLatin1String(w.word);
        }
    }
    // Reached by a code with no row in the table, such as 22.
    return QLatin1String("four_columns");
}

void RegisterBranchLayoutKinds()
{
    RegisterPropertyKinds<CBranchLayout, kPropBranchStyle>();
}

}  // namespace ywx
