/*
 * Builds the starting styles of a project's drawings and field type groups as two design maps, and
 * answers lookups in them. On joining the project, a map fills itself through MakeDefaultLists,
 * which adds one list per selector and hands an adjuster function to the items it adds. The
 * adjuster overwrites the record fields that differ for the drawing kind or group and marks them
 * in the record's mask, since a field counts as given through its mask bit. When recorded steps
 * are being replayed, this filling is left out. Lookups go from list to item to record and answer
 * false when a link of that chain is absent.
 */
#include "definitions/CDrawingDefaults.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "definitions/StyleDefaultsRegistry.h"
#include "styles/CAmountStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CLineLabelStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/FieldTypeWord.h"
#include "styles/StyleDefaults.h"
#include "styles/StylePropLists.h"

namespace ywx {

namespace {

// Drawing kinds with their own looks.
constexpr int32_t kAuxLineKind = -1;
constexpr int32_t kLineKind = 1;
constexpr int32_t kTextKind4 = 4;
constexpr int32_t kPictureKind = 6;
constexpr int32_t kCalloutKind = 7;
constexpr int32_t kPlainTextKind = 8;

constexpr int32_t kCalloutShape = 100;
constexpr COLORREF kCalloutFrameColor = 0x848484;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kShadowGrey = 0xC0C0C0;
// Lengths in this file are in inches, so 1/36 is two points and 1/72 one point.
constexpr double kShadowOffset = 1.0 / 36;
constexpr double kHairWidth = 1.0 / 72;
constexpr int32_t kCalloutHeight = -8;
constexpr uint8_t kAlignCentred = 30;
constexpr int32_t kAuxLineMode = 2;

// Format versions that know more drawing kinds.
constexpr int32_t kVersionKind7 = 0x000700F2;
// The version thresholds must stay in ascending order, because WriteChildren picks its limit with
// nested comparisons that rely on it.
constexpr int32_t kVersionKind8 = 0x000820F2;
constexpr int32_t kVersionAllKinds = 0x000900F2;
constexpr int32_t kCurrentVersion = 0x000B00F2;

// Field-category defaults.
constexpr int32_t kTitleGroup = 6;
constexpr int32_t kPercentageGroup = 11;
constexpr int32_t kTitleFieldClass = 2;
constexpr int32_t kPlainFieldClass = 1;
constexpr uint32_t kFieldDefFlagWord = 0xFFFB;
constexpr int16_t kSymbolAfterNegative = 5;
// Money fields taken over from the amount defaults, bit for bit.
constexpr uint32_t kNumberFields = 0x3F;
// Flag-word bits of a percentage format that say the symbol comes from the system.
constexpr uint32_t kSystemSymbolFlags = 0x80 | 0x100;

// Indexed by group minus one. The second lowest byte of each code is the group number itself:
// 0x702 is group 7 and 0x20B03 is group 11 (0x0B). The entries must therefore stay in group order.
constexpr uint32_t kFieldFormatCodes[] = {0x101, 0x201, 0x301, 0x401,   0x501, 0x601, 0x702,
                                          0x806, 0x904, 0xA03, 0x20B03, 0xC05, 0xD01};

bool IsOneOf(int32_t value, std::initializer_list<int32_t> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Marks all box fields as given, the "none" values too, so that the plain look counts as stated
// and not as left open.
void SetPlainBox(CBoxStyle& box)
{
    box.shape = CBoxStyle::kShapeRect;
    InitBackground(box.background, CBackgroundValue::kNone);
    box.frameStyle = CBoxStyle::kFrameNone;
    box.lineColor = 0;
    box.lineStyle = kPenSolid;
    box.pixelFrame = 0;
    box.mask |= CBoxStyle::kAllFieldsMask;
}

void SetCalloutBox(CBoxStyle& box)
{
    box.shape = kCalloutShape;
    InitBackground(box.background, CBackgroundValue::kSimpleColor);
    box.background.color = kWhite;
    box.frameStyle = CBoxStyle::kFrameHair;
    box.lineColor = kCalloutFrameColor;
    box.lineStyle = kPenSolid;
    box.pixelFrame = 0;
    box.mask |= CBoxStyle::kAllFieldsMask;
}

// The auxiliary flag changes two things, the pen (dotted instead of solid) and the line mode;
// width, colour and the empty arrows are the same for both.
void SetDefaultLine(CLineStyle& line, bool auxiliary)
{
    line.style = auxiliary ? kPenDotted : kPenSolid;
    line.direction = 0;
    line.color = 0;
    line.width = kHairWidth;
    line.startArrow = CArrowFormat{};
    line.endArrow = CArrowFormat{};
    line.lineMode = auxiliary ? kAuxLineMode : 0;
    line.mask |= CLineStyle::kAllFieldsMask;
}

// Changes just the styles for which this drawing kind has a look of its own and leaves the others
// as they came. RecordOf gives null when the property holds another record type, so the first test
// also serves as a test of the style kind.
void AdjustDrawingItem(XProperty& property, int32_t drawingKind, XStyleDefaultsSource* /*project*/)
{
    const int32_t kind = property.GetPropId();
    if (auto* drawing = RecordOf<CDrawingStyle>(property)) {
        drawing->drawingKind = drawingKind;
        // Written for every kind, as 1 for kind 4 and 0 otherwise, because the mask bit set below
        // declares the field given in both cases.
        drawing->flag11 = drawingKind == kTextKind4 ? 1 : 0;
        drawing->mask |= CDrawingStyle::kMaskDrawingKind | CDrawingStyle::kMaskFlag11;
        return;
    }
    if (kind == kPropBoxStyle) {
        if (auto* box = RecordOf<CBoxStyle>(property)) {
            if (drawingKind == kCalloutKind) {
                SetCalloutBox(*box);
            } else if (IsOneOf(drawingKind, {3, 4, 5, 6, 8})) {
                // Kinds -1, 1 and 2 pass neither test and keep the box they came with.
                SetPlainBox(*box);
            }
        }
        return;
    }
    if (kind == kPropTextStyle) {
        auto* text = RecordOf<CTextStyle>(property);
        if (!text) {
            return;
        }
        if (drawingKind == kCalloutKind) {
            text->SetFaceName(u"Verdana");
            // In a LOGFONT a negative height means the character height without the internal
            // leading, a positive one the cell height.
            text->logFont.lfHeight = kCalloutHeight;
            text->align = 0;
            text->wordWrap = 1;
            // Face name and height are set for callouts alone, so their bits are added here; the
            // bits for alignment and word wrap follow below for the three branches that set those.
            text->mask |= CTextStyle::kMaskFaceName | CTextStyle::kMaskHeight;
        } else if (drawingKind == kPlainTextKind) {
            text->align = 0;
            text->wordWrap = 0;
        } else if (IsOneOf(drawingKind, {3, 4, 5})) {
            text->align = kAlignCentred;
            text->wordWrap = 1;
        } else {
            // Kinds -1, 1, 2 and 6 end here, before the mask is touched, so no unset field is
            // declared as given.
            return;
        }
        text->mask |= CTextStyle::kMaskAlign | CTextStyle::kMaskWordWrap;
        return;
    }
    if (kind == kPropLineStyle && IsOneOf(drawingKind, {kAuxLineKind, kLineKind})) {
        if (auto* line = RecordOf<CLineStyle>(property)) {
            SetDefaultLine(*line, drawingKind == kAuxLineKind);
        }
        return;
    }
    if (kind == kPropImageStyle && drawingKind == kPictureKind) {
        if (auto* image = RecordOf<CQvImageStyle>(property)) {
            image->sizeMode = 0;
            // 5/18 equals 20/72, so in points the last two values are 20 and 25.
            image->frame = CQuadD{0, 0, 5.0 / 18, 25.0 / 72};
            image->mask |= CQvImageStyle::kMaskPlacement;
        }
        return;
    }
    if (kind == kPropBoxShadow && drawingKind == kCalloutKind) {
        if (auto* shadow = RecordOf<CShadowStyle>(property)) {
            SetStandardDropShadow(*shadow);
        }
        return;
    }
    if (kind == kPropLineLabelStyle && IsOneOf(drawingKind, {kAuxLineKind, kLineKind})) {
        if (auto* label = RecordOf<CLineLabelStyle>(property)) {
            label->hasLabel = 0;
            label->labelText.clear();
            label->mask |= CLineLabelStyle::kAllFieldsMask;
        }
    }
}

// Makes a percentage format out of a number format: digits, grouping and separators come from the
// project's amount defaults, then the symbol and its place are set to a trailing percent sign. If
// the amount property cannot be made, the money record keeps its own number fields and still gets
// the percent sign.
void SetPercentFormat(CMoneyStyle& money, XStyleDefaultsSource* project)
{
    XPtr<XProperty> amountProperty;
    if (CreateProperty(&amountProperty, kPropAmountFormat)) {
        // Starts with no field given, so that the mask read below shows what the defaults
        // supplied.
        amountProperty->SetMask(0);
        ApplyStyleDefaults(amountProperty.Get(), project);
        // A field the amount defaults do not give keeps the money default.
        if (const auto* amount = RecordOf<CAmountStyle>(*amountProperty)) {
            const uint32_t given = amount->mask & kNumberFields;
            if (given & CAmountStyle::kMaskGrouping) {
                money.grouping = amount->grouping;
            }
            if (given & CAmountStyle::kMaskThousandSep) {
                // The byte count is that of the money record's array, so the amount record's array
                // must be at least as long. The same holds for the decimal separator.
                std::memcpy(money.thousandSep, amount->thousandSep, sizeof(money.thousandSep));
            }
            if (given & CAmountStyle::kMaskNumDigits) {
                money.numDigits = amount->numDigits;
            }
            if (given & CAmountStyle::kMaskDecimalSep) {
                std::memcpy(money.decimalSep, amount->decimalSep, sizeof(money.decimalSep));
            }
            if (given & CAmountStyle::kMaskLeadingZero) {
                money.leadingZero = amount->leadingZero;
            }
            if (given & CAmountStyle::kMaskTrailingZeros) {
                money.trailingZeros = amount->trailingZeros;
            }
            // Adding the amount mask to the money mask works only while both styles use the same
            // bit for each of these six fields.
            money.mask |= given;
        }
    }
    money.negativeOrder = kSymbolAfterNegative;
    money.positiveOrder = CMoneyStyle::kSymbolAfter;
    // The whole array is emptied first, or a longer symbol would show through: "USD" would turn
    // into "%SD".
    std::fill(std::begin(money.currency), std::end(money.currency), u'\0');
    money.currency[0] = u'%';
    money.mask |= CMoneyStyle::kMaskNegativeOrder | CMoneyStyle::kMaskPositiveOrder |
                  CMoneyStyle::kMaskCurrency;
}

// An action that names no version counts as the current one, so nothing is held back from it.
int32_t VersionOf(XAction& action)
{
    const int32_t* version = action.GetFormatVersion();
    return version ? *version : kCurrentVersion;
}

// Makes every list of the selectors, last first, with an item per style kind, last first.
void MakeDefaultLists(CDesignMap& map, int (*selectors)(const int32_t**),
                      int (*kindsOf)(const int32_t**, int), DesignItemAdjuster adjust)
{
    // Keeps the map referenced while lists and items are added, so that a reference taken and
    // given back on the way cannot be the last one.
    XPtr<CDataUnknown> pin(&map);
    const int32_t* ids = nullptr;
    const int count = selectors(&ids);
    for (int i = count - 1; i >= 0; --i) {
        CDesignList* list = map.AddList(ids[i]);
        // A list that cannot be made is skipped; the remaining selectors still get theirs, and
        // Attach does not report it.
        if (!list) {
            continue;
        }
        const int32_t* kinds = nullptr;
        const int kindCount = kindsOf(&kinds, ids[i]);
        for (int k = kindCount - 1; k >= 0; --k) {
            map.AddDefaultItem(*list, kinds[k], adjust);
        }
    }
}

// Group -1 fails the test for a positive group, so its items stay as they came. Group 6 gets type
// 0x601 and class 2, while group 11 gets type 0x20B03 and class 1.
void AdjustCategoryItem(XProperty& property, int32_t group, XStyleDefaultsSource* project)
{
    if (auto* fieldDef = RecordOf<CFieldDefStyle>(property); fieldDef && group > 0) {
        fieldDef->type = static_cast<int32_t>(GetFieldFormatCode(group));
        fieldDef->fieldClass = group == kTitleGroup ? kTitleFieldClass : kPlainFieldClass;
        fieldDef->mask |= CFieldDefStyle::kMaskType | CFieldDefStyle::kMaskFieldClass;
        // OrFieldMask can only add bits, so the flag word is emptied first to make it exactly
        // 0xFFFB.
        property.ClearFieldMask(~0U);
        property.OrFieldMask(kFieldDefFlagWord);
        return;
    }
    if (property.GetPropId() == kPropMoneyFormat && group == kPercentageGroup) {
        if (auto* money = RecordOf<CMoneyStyle>(property)) {
            SetPercentFormat(*money, project);
            // The percent sign is now written into the record; with these bits left on, the format
            // would still say that its symbol comes from the system.
            property.ClearFieldMask(kSystemSymbolFlags);
        }
    }
}

}  // namespace

// Groups count from 1 and the table from 0: group 11 reads index 10 and gives 0x20B03, while 0, 14
// and negative values give 0.
uint32_t GetFieldFormatCode(int32_t group)
{
    if (group < 1 || group > static_cast<int32_t>(std::size(kFieldFormatCodes))) {
        return 0;
    }
    return kFieldFormatCodes[group - 1];
}

void SetStandardDropShadow(CShadowStyle& shadow)
{
    shadow.style = CShadowStyle::kShadowDrop;
    shadow.offsetX = kShadowOffset;
    shadow.offsetY = kShadowOffset;
    shadow.direction = CShadowStyle::kDirectionBothPositive;
    shadow.shadowColor = kShadowGrey;
    shadow.hiliteColor = kWhite;
    shadow.mask |= CShadowStyle::kAllFieldsMask;
}

// The output is emptied first, so an unknown id leaves it null and gives false. A new map has no
// lists yet; they are made when it is attached.
bool MakeDesignDefaultsMap(CDataUnknown* project, int32_t id, XPtr<CDataUnknown>& out)
{
    out.ResetObjectPtr();
    if (id == kDrawingDefaultsId) {
        out = XPtr<CDataUnknown>(static_cast<CDataUnknown*>(new CDrawingDefaults(project)));
    } else if (id == kFieldCtgDefaultsId) {
        out = XPtr<CDataUnknown>(static_cast<CDataUnknown*>(new CFieldCtgDefaults(project)));
    }
    return !out.IsNull();
}

// ---- Drawing defaults ----

bool CDrawingDefaults::Attach()
{
    if (!CDesignMap::Attach()) {
        return false;
    }
    // The lists are added after the base class has joined the map to the project. Replayed steps
    // bring their own lists, so the defaults must not be made a second time.
    if (!IsReplayingSteps()) {
        MakeDefaultLists(*this, &GetDrawingKindSelectors, &GetDrawingPropIds, &AdjustDrawingItem);
    }
    return true;
}

// Leaves out the drawing kinds that the written version does not know. Version 0x000600F2 gives
// limit 7 and writes kinds -1 to 6, 0x000800F2 gives limit 8, and 0x000820F2 gives limit 9, which
// lets all kinds up to 8 through.
void CDrawingDefaults::WriteChildren(XAction& action)
{
    const int32_t version = VersionOf(action);
    if (version >= kVersionAllKinds) {
        CDesignMap::WriteChildren(action);
        return;
    }
    const int32_t limit =
        version < kVersionKind7 ? kCalloutKind : (version < kVersionKind8 ? kPlainTextKind : 9);
    // References are gathered before the action sees a list, so that the walk over Lists() has
    // ended when its callbacks run.
    std::vector<XPtr<CDataUnknown>> lists;
    for (const auto& [id, list] : Lists()) {
        if (id < limit) {
            lists.emplace_back(static_cast<CDataUnknown*>(list));
        }
    }
    for (const XPtr<CDataUnknown>& list : lists) {
        action.OnChild(list.Get());
    }
}

bool CDrawingDefaults::GetDesignList(int32_t drawingKind, XPtr<XObj>& out)
{
    CDesignList* list = List(drawingKind);
    out = XPtr<XObj>(list ? static_cast<XChDesignList*>(list) : nullptr);
    return list != nullptr;
}

bool CDrawingDefaults::GetDesignItem(int32_t drawingKind, XPtr<XObj>& out)
{
    return GetDesignList(drawingKind, out);
}

bool CDrawingDefaults::GetDefaultItem(int32_t drawingKind, int32_t styleKind,
                                      XPtr<XChDesignItem>& out)
{
    CDesignList* list = List(drawingKind);
    CDesignItem* item = list ? list->Item(styleKind) : nullptr;
    out = XPtr<XChDesignItem>(item);
    return item != nullptr;
}

// The index is checked before Record is called, and a valid index can still lead to an absent
// record. On each path that returns false the output is null.
bool CDrawingDefaults::GetDefaultRecord(int32_t drawingKind, int32_t styleKind, int index,
                                        XPtr<CDataCached>& out)
{
    out.ResetObjectPtr();
    CDesignList* list = List(drawingKind);
    CDesignItem* item = list ? list->Item(styleKind) : nullptr;
    if (!item || index < 0 || index >= CDesignItem::kRecordCount) {
        return false;
    }
    out = item->Record(index);
    return !out.IsNull();
}

// ---- Field-category defaults ----

bool CFieldCtgDefaults::Attach()
{
    if (!CDesignMap::Attach()) {
        return false;
    }
    if (!IsReplayingSteps()) {
        MakeDefaultLists(*this, &GetFieldTypeSelectors, &GetFieldDefPropIds, &AdjustCategoryItem);
    }
    return true;
}

bool CFieldCtgDefaults::GetDefaultFieldValue(int32_t categoryKey, XVariant& out)
{
    CDesignList* list = List(categoryKey);
    CDesignItem* item = list ? list->Item(kPropFieldValStyle) : nullptr;
    if (!item) {
        return false;
    }
    // Every new field value asks for the same item's value: the last answer is kept under the
    // item and its style stamp, unless it holds an object (which the kept copy would pin).
    struct SKept {
        const CDesignItem* item = nullptr;
        uint64_t stamp = 0;
        bool given = false;
        XVariant value;
    };
    // One remembered answer per thread. A "no value given" answer is remembered as well, so an
    // item without a value is not asked again until its stamp changes.
    thread_local SKept kept;
    // The exact type is compared because a derived item could answer differently without a new
    // style stamp.
    const bool keepable = typeid(*item) == typeid(CDesignItem);
    if (keepable && kept.item == item && kept.stamp == item->StyleStamp()) {
        if (kept.given) {
            out = kept.value;
        }
        return kept.given;
    }
    XPropAuto<CPropT<CFieldValStyle, kPropFieldValStyle>> style(CFieldValStyle::kMaskValue);
    const bool given = item->GetStyle(style, 0) && (style.mask & CFieldValStyle::kMaskValue);
    if (keepable) {
        // The old entry is dropped before the new answer is judged. If the answer holds an object,
        // the entry stays empty, and a null item matches no later request.
        kept.item = nullptr;
        kept.value.Clear();
        if (!given || (style.value.Kind() != kVarObject && style.value.Kind() != kVarObjectWord)) {
            kept.item = item;
            kept.stamp = item->StyleStamp();
            kept.given = given;
            if (given) {
                kept.value = style.value;
            }
        }
    }
    if (!given) {
        return false;
    }
    out = style.value;
    return true;
}

// Hands out the property that the item itself holds, with no clone made here, so callers must only
// read it.
bool CFieldCtgDefaults::GetCategoryStyle(int32_t group, int32_t kind, XPtr<XProperty>& out)
{
    CDesignList* list = List(group);
    CDesignItem* item = list ? list->Item(kind) : nullptr;
    out = XPtr<XProperty>(item ? item->Held() : nullptr);
    return !out.IsNull();
}

}  // namespace ywx
