/*
 * Maps an object, or one kind of its items, to the fixed list of property kinds it carries. Each
 * getter picks a static array by its selector and passes it to Answer, which stores the pointer
 * and returns the length; where nothing fits, None stores null and returns 0. The arrays last for
 * the whole program, so callers may keep the pointer and must not free it. The out pointer may be
 * null when only the count is wanted. The last two getters list selectors instead of property
 * kinds, for callers that go through all the field or drawing lists.
 */
#include "styles/StylePropLists.h"

#include <iterator>

#include "styles/EXProperty.h"
#include "styles/FieldTypeWord.h"

namespace ywx {

namespace {

// The whole-project selector of the field definition and drawing lists and the selectors of
// the objects themselves (a sub-chart, a profile, a drawing table).
constexpr int kSelectorOwner = -1;

// Given out twice: by GetFieldDefPropIds for selector -1 and by GetOtherPropIds for the project,
// so a change here reaches both.
constexpr int32_t kProject[] = {
    kPropProjectStyle,     kPropDesignItemStyle,  kPropFieldValStyle,    kPropExpGroupStyle,
    kPropProfileStyle,     kPropProfileItemStyle, kPropReportStyle,      kPropRepGroupStyle,
    kPropTextStyle2,       kPropTextShadow2,      kPropReportTextStyle1, kPropReportTextStyle2,
    kPropReportTextStyle3, kPropReportTextStyle4, kPropIndexStyle,       kPropIndexItemStyle,
    kPropSummaryStyle,     kPropSummaryItemStyle,
};

// All six field lists begin with kPropFieldDefStyle and kPropFormula6. Names, dates, numbers and
// money add their format kind before the two text kinds, and a picture field has the image style
// and picture shadow in place of text.
constexpr int32_t kFieldText[] = {kPropFieldDefStyle, kPropFormula6, kPropTextStyle,
                                  kPropTextShadow};
constexpr int32_t kFieldName[] = {kPropFieldDefStyle, kPropFormula6, kPropNameFormat,
                                  kPropTextStyle, kPropTextShadow};
constexpr int32_t kFieldDate[] = {kPropFieldDefStyle, kPropFormula6, kPropDateTimeFormat,
                                  kPropTextStyle, kPropTextShadow};
// The only field list with kPropIncrementStyle.
constexpr int32_t kFieldNumber[] = {kPropFieldDefStyle, kPropFormula6,   kPropAmountFormat,
                                    kPropTextStyle,     kPropTextShadow, kPropIncrementStyle};
constexpr int32_t kFieldMoney[] = {kPropFieldDefStyle, kPropFormula6, kPropMoneyFormat,
                                   kPropTextStyle, kPropTextShadow};
constexpr int32_t kFieldPicture[] = {kPropFieldDefStyle, kPropFormula6, kPropImageStyle,
                                     kPropPictureShadow};

// Differs from kDrawingLine in its first kind alone; the three line kinds are the same.
constexpr int32_t kAuxLine[] = {kPropAuxLineStyle, kPropLineStyle, kPropLineShadow,
                                kPropLineLabelStyle};
constexpr int32_t kDrawingLine[] = {kPropDrawingStyle, kPropLineStyle, kPropLineShadow,
                                    kPropLineLabelStyle};
// The text, date and picture lists below start with these same three kinds and add what they show
// inside the box.
constexpr int32_t kDrawingShape[] = {kPropDrawingStyle, kPropBoxStyle, kPropBoxShadow};
constexpr int32_t kDrawingText[] = {kPropDrawingStyle, kPropBoxStyle, kPropBoxShadow,
                                    kPropTextStyle, kPropTextShadow};
constexpr int32_t kDrawingDate[] = {kPropDrawingStyle, kPropBoxStyle,   kPropBoxShadow,
                                    kPropTextStyle,    kPropTextShadow, kPropDateTimeFormat};
constexpr int32_t kDrawingPicture[] = {kPropDrawingStyle, kPropBoxStyle, kPropBoxShadow,
                                       kPropImageStyle, kPropPictureShadow};

constexpr int32_t kFieldValPicture[] = {kPropFieldValStyle, kPropImageStyle, kPropPictureShadow};
constexpr int32_t kFieldValText[] = {kPropFieldValStyle, kPropTextStyle, kPropTextShadow};

// Has no text kinds: those are in kSubTitle, which is given out for each title of the sub-chart.
constexpr int32_t kSubChart[] = {kPropSubChartStyle, kPropBranchStyle, kPropBranchSpacing,
                                 kPropLineStyle,     kPropLineShadow,  kPropBoxStyle,
                                 kPropBoxShadow};
constexpr int32_t kSubTitle[] = {kPropSubTitleStyle, kPropTextStyle, kPropTextShadow};
// Title indexes run from 0 to 6, both included, so a sub-chart has seven of them.
constexpr int kFirstTitle = 0;
constexpr int kLastTitle = 6;

constexpr int32_t kProfile[] = {kPropProfileStyle, kPropBoxStyle, kPropTextStyle, kPropBoxShadow};
// The four item lists for profiles and indexes have one pattern: the item's own style, the second
// text style, then either the picture pair or the text pair, by the kind of value shown.
constexpr int32_t kProfileItemPicture[] = {kPropProfileItemStyle, kPropTextStyle2, kPropImageStyle,
                                           kPropPictureShadow};
constexpr int32_t kProfileItemText[] = {kPropProfileItemStyle, kPropTextStyle2, kPropTextStyle,
                                        kPropTextShadow};
constexpr int32_t kIndexItemPicture[] = {kPropIndexItemStyle, kPropTextStyle2, kPropImageStyle,
                                         kPropPictureShadow};
constexpr int32_t kIndexItemText[] = {kPropIndexItemStyle, kPropTextStyle2, kPropTextStyle,
                                      kPropTextShadow};

constexpr int32_t kPosition[] = {kPropBranchStyle, kPropBranchSpacing,  kPropLineStyle,
                                 kPropLineShadow,  kPropPositionLayout, kPropL6PositionStyle,
                                 kPropBoxStyle,    kPropBoxShadow,      kPropLineLabelStyle};
// Exactly the first four kinds of kPosition: the branch and line kinds, without layout, box or
// line label.
constexpr int32_t kGroupPosition[] = {kPropBranchStyle, kPropBranchSpacing, kPropLineStyle,
                                      kPropLineShadow};
// Link kinds of positions.
constexpr int kLinkFirstBox = 1;
// Link kinds 1 to 5 form a range that is tested as one; 6 and 10 are tested singly, and 7 to 9
// have no list.
constexpr int kLinkLastBox = 5;
constexpr int kLinkGroup = 6;
constexpr int kLinkAnyPosition = 10;

constexpr int32_t kTable[] = {kPropDrawingTableStyle, kPropLineStyle};
constexpr int32_t kTableCell[] = {kPropDrawingTableItemStyle, kPropTextStyle, kPropTextShadow};
// The same as kTableCell with the amount format added at the end.
constexpr int32_t kTableAmountCell[] = {kPropDrawingTableItemStyle, kPropTextStyle, kPropTextShadow,
                                        kPropAmountFormat};
constexpr int kTableItemAmount = 1;

// This list and those down to kSummaryItem are reached only through GetOtherPropIds, by owner and
// without an item selector.
constexpr int32_t kLegendItem[] = {kPropDrawingLegendItemStyle, kPropTextStyle, kPropTextShadow,
                                   kPropBoxStyle, kPropBoxShadow};
constexpr int32_t kRefGroup[] = {kPropExpGroupStyle};
constexpr int32_t kIndex[] = {kPropIndexStyle};
constexpr int32_t kFieldVal[] = {kPropFieldValStyle};
constexpr int32_t kChartRules[] = {kPropGroupLayout, kPropBranchSpacing};
constexpr int32_t kConnector[] = {kPropLineStyle, kPropLineShadow, kPropLineLabelStyle};
constexpr int32_t kChart[] = {kPropChartStyle, kPropSplitStyle, kPropTextStyle};
constexpr int32_t kBoxLayout[] = {kPropLSBoxLayoutStyle};
constexpr int32_t kItemLabel[] = {kPropTextShadow, kPropTextStyle, kPropLSItemStyle,
                                  kPropItemLineStyle1, kPropItemLineStyle2};
constexpr int32_t kItemField[] = {kPropLSItemStyle, kPropItemLineStyle1, kPropItemLineStyle2};
constexpr int32_t kSeparator[] = {kPropLineStyle};
constexpr int32_t kRepSummary[] = {kPropTextStyle};
constexpr int32_t kRepGroupItem[] = {kPropRepGroupStyle, kPropTextStyle};
// Apart from the report style itself, these are the six text kinds that have a case in
// SetDefaultTextStyle.
constexpr int32_t kReport[] = {kPropReportStyle,      kPropReportTextStyle1, kPropReportTextStyle2,
                               kPropReportTextStyle3, kPropReportTextStyle4, kPropTextStyle2,
                               kPropTextStyle};
constexpr int32_t kSummaryItem[] = {kPropSummaryItemStyle, kPropTextStyle2, kPropTextStyle};

// Begins with the owner selector -1 and goes on with the values 1 to 13, so it has 14 entries; a
// new field type has to be added here to be visited.
constexpr int32_t kFieldTypeSelectors[] = {
    kSelectorOwner, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// Nine entries, each of which gets a non-empty list from GetDrawingPropIds.
constexpr int32_t kDrawingKindSelectors[] = {kSelectorOwner, 1, 2, 3, 4, 5, 6, 7, 8};

// Drawing kinds.
enum EDrawingKind : int {
    kDrawingKindLine = 1,
    kDrawingKindShape = 2,
    // Kinds 3, 4, 7 and 8 are kept apart by number but share the list kDrawingText.
    kDrawingKindText3 = 3,
    kDrawingKindText4 = 4,
    kDrawingKindDate = 5,
    kDrawingKindPicture = 6,
    kDrawingKindText7 = 7,
    kDrawingKindText8 = 8,
};

// Taking the array by reference lets the compiler deduce its length, so the count can't drift from
// the list: kSubChart gives 7. A plain pointer parameter would lose the length.
template <size_t N>
int Answer(const int32_t** out, const int32_t (&list)[N])
{
    if (out) {
        *out = list;
    }
    return static_cast<int>(N);
}

int None(const int32_t** out)
{
    // Null is written so that a caller who reuses one variable is not left with the list of an
    // earlier call.
    if (out) {
        *out = nullptr;
    }
    return 0;
}

}  // namespace

int GetFieldDefPropIds(const int32_t** out, int fieldType)
{
    // An e-mail field is treated as plain text, like a phone number or a title.
    switch (fieldType) {
        case kSelectorOwner:
            return Answer(out, kProject);
        case kFieldTypeGeneral:
        case kFieldTypeZipCode:
        case kFieldTypeZipCode4:
        case kFieldTypePhone:
        case kFieldTypeSocialSecurity:
        case kFieldTypeTitle:
        case kFieldTypeEmail:
            return Answer(out, kFieldText);
        case kFieldTypePersonName:
            return Answer(out, kFieldName);
        case kFieldTypeDate:
            return Answer(out, kFieldDate);
        case kFieldTypeNumber:
            return Answer(out, kFieldNumber);
        case kFieldTypeMoney:
        case kFieldTypePercentage:
            // Percentages share the money list, so they carry kPropMoneyFormat and not the
            // kPropAmountFormat of numbers.
            return Answer(out, kFieldMoney);
        case kFieldTypePicture:
            return Answer(out, kFieldPicture);
        default:
            return None(out);
    }
}

int GetDrawingPropIds(const int32_t** out, int drawingKind)
{
    switch (drawingKind) {
        case kSelectorOwner:
            // The owner selector gives the auxiliary line list here, the same array that
            // GetOtherPropIds returns for EStyleListOwner::kAuxLine.
            return Answer(out, kAuxLine);
        case kDrawingKindLine:
            return Answer(out, kDrawingLine);
        case kDrawingKindShape:
            return Answer(out, kDrawingShape);
        case kDrawingKindText3:
        case kDrawingKindText4:
        case kDrawingKindText7:
        case kDrawingKindText8:
            return Answer(out, kDrawingText);
        case kDrawingKindDate:
            return Answer(out, kDrawingDate);
        case kDrawingKindPicture:
            return Answer(out, kDrawingPicture);
        default:
            return None(out);
    }
}

int GetFieldValPropIds(const int32_t** out, int valueKind)
{
    // Everything but a picture counts as text, unknown kinds included, so the result is never 0.
    return valueKind == static_cast<int>(kValueKindPicture) ? Answer(out, kFieldValPicture)
                                                            : Answer(out, kFieldValText);
}

int GetSubChartPropIds(const int32_t** out, int titleIndex)
{
    // -1 asks for the sub-chart itself and 0 to 6 for one of its titles; other values, such as -2
    // or 7, get no list.
    if (titleIndex == kSelectorOwner) {
        return Answer(out, kSubChart);
    }
    if (titleIndex >= kFirstTitle && titleIndex <= kLastTitle) {
        return Answer(out, kSubTitle);
    }
    return None(out);
}

int GetProfilePropIds(const int32_t** out, int itemKind)
{
    // Must come before the picture test, as the second return takes every other value for text,
    // and -1 would then get the item list.
    if (itemKind == kSelectorOwner) {
        return Answer(out, kProfile);
    }
    return itemKind == static_cast<int>(kValueKindPicture) ? Answer(out, kProfileItemPicture)
                                                           : Answer(out, kProfileItemText);
}

int GetIndexItemPropIds(const int32_t** out, int valueKind)
{
    // There is no owner selector here: -1 would get the text list. The list for the index itself
    // comes from GetOtherPropIds.
    return valueKind == static_cast<int>(kValueKindPicture) ? Answer(out, kIndexItemPicture)
                                                            : Answer(out, kIndexItemText);
}

int GetPositionPropIds(const int32_t** out, int linkKind)
{
    // Link kinds 3 and 10 both get the full nine kinds, 6 gets the four of a group, and 0, 7, 8
    // and 9 fall through to no list.
    if ((linkKind >= kLinkFirstBox && linkKind <= kLinkLastBox) || linkKind == kLinkAnyPosition) {
        return Answer(out, kPosition);
    }
    if (linkKind == kLinkGroup) {
        return Answer(out, kGroupPosition);
    }
    return None(out);
}

int GetTablePropIds(const int32_t** out, int itemKind)
{
    if (itemKind == kSelectorOwner) {
        return Answer(out, kTable);
    }
    // Item kind 1 gets four kinds with the amount format; any other value except -1 gets the three
    // of a plain cell.
    return itemKind == kTableItemAmount ? Answer(out, kTableAmountCell) : Answer(out, kTableCell);
}

int GetOtherPropIds(const int32_t** out, EStyleListOwner owner)
{
    // There is no default case, so a compiler that checks enum switches can warn when an owner is
    // added without a list.
    switch (owner) {
        case EStyleListOwner::kProject:
            return Answer(out, kProject);
        case EStyleListOwner::kAuxLine:
            return Answer(out, kAuxLine);
        case EStyleListOwner::kDrawingLegendItem:
            return Answer(out, kLegendItem);
        case EStyleListOwner::kRefGroup:
            return Answer(out, kRefGroup);
        case EStyleListOwner::kProfile:
            // The same arrays that GetProfilePropIds and GetSubChartPropIds return for -1 are used
            // in this switch, so both ways of asking agree.
            return Answer(out, kProfile);
        case EStyleListOwner::kIndex:
            return Answer(out, kIndex);
        case EStyleListOwner::kFieldVal:
            return Answer(out, kFieldVal);
        case EStyleListOwner::kChartRules:
            return Answer(out, kChartRules);
        case EStyleListOwner::kConnector:
            return Answer(out, kConnector);
        case EStyleListOwner::kChart:
            return Answer(out, kChart);
        case EStyleListOwner::kSubChart:
            return Answer(out, kSubChart);
        case EStyleListOwner::kBoxLayout:
            return Answer(out, kBoxLayout);
        case EStyleListOwner::kItemLabel:
            return Answer(out, kItemLabel);
        case EStyleListOwner::kItemField:
            return Answer(out, kItemField);
        case EStyleListOwner::kSeparator:
            return Answer(out, kSeparator);
        case EStyleListOwner::kRepSummary:
            return Answer(out, kRepSummary);
        case EStyleListOwner::kRepGroupItem:
            return Answer(out, kRepGroupItem);
        case EStyleListOwner::kReport:
            return Answer(out, kReport);
        case EStyleListOwner::kSummaryItem:
            return Answer(out, kSummaryItem);
        // These two owners are named to show that they have no list on purpose; they leave the
        // switch and get null and 0.
        case EStyleListOwner::kDrawingLegend:
        case EStyleListOwner::kRepSortItem:
            break;
    }
    return None(out);
}

int GetFieldTypeSelectors(const int32_t** out)
{
    // The values are meant for the fieldType parameter of GetFieldDefPropIds and are not property
    // kinds, though both travel as int32_t lists.
    return Answer(out, kFieldTypeSelectors);
}

int GetDrawingKindSelectors(const int32_t** out)
{
    // The values go to the drawingKind parameter of GetDrawingPropIds, one call for each entry.
    return Answer(out, kDrawingKindSelectors);
}

}  // namespace ywx
