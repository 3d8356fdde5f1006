// Design-item kinds whose values live in shared format records: the item's properties 58, 74
// and 90 carry the ids of the records, and equal formats share one record.

#include <cmath>
#include <iterator>

#include "core/CDataFactory.h"
#include "definitions/CDesignItem.h"
#include "definitions/DesignItemKinds.h"
#include "styles/CLineStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// The plain fields of the line style and the branch spacing.
constexpr int32_t kIdLineMode = 212;
constexpr int32_t kIdGroupDistance = 328;

// The line style's fields by the record that carries them.
constexpr uint32_t kLineOwnFields = 0x0F;
constexpr uint32_t kLineAllFields = CLineStyle::kAllFieldsMask;

// The record types a kind refers to, by reference (58, 74, 90); 0 for none.
struct SSharedKind {
    int32_t kind;
    int32_t types[CDesignItem::kRecordCount];
};

// The column of a type is its record index, which RecordId turns into the property id. A type may
// stand twice in one row, as the two arrows of the line style do, so code must go by the column
// and not by the type.
constexpr SSharedKind kSharedKinds[] = {
    {kPropBoxStyle, {kTypeBckFmt, kTypeBoxFmt, 0}},
    {kPropBoxShadow, {kTypeShadow, 0, 0}},
    {kPropLineStyle, {kTypeArrowFmt, kTypeArrowFmt, kTypeLineFmt}},
    {kPropLineShadow, {kTypeShadow, 0, 0}},
    {kPropTextStyle, {kTypeLogFont, kTypeTextFmt, 0}},
    {kPropTextShadow, {kTypeShadow, 0, 0}},
    {kPropImageStyle, {kTypePictureFmt, kTypeBckFmt, kTypeBoxFmt}},
    {kPropSubChartStyle, {kTypeSubChartFmt, 0, 0}},
    {kPropAmountFormat, {kTypeAmountFmt, 0, 0}},
    {kPropMoneyFormat, {kTypeMoneyFmt, 0, 0}},
    {kPropBranchSpacing, {kTypeSpacingFmt, 0, 0}},
    {kPropTextStyle2, {kTypeLogFont, kTypeTextFmt, 0}},
    {kPropReportTextStyle1, {kTypeLogFont, kTypeTextFmt, 0}},
    {kPropReportTextStyle2, {kTypeLogFont, kTypeTextFmt, 0}},
    {kPropReportTextStyle3, {kTypeLogFont, kTypeTextFmt, 0}},
    {kPropReportTextStyle4, {kTypeLogFont, kTypeTextFmt, 0}},
    {kPropPictureStyle, {kTypePictureFmt, 0, 0}},
    {kPropPictureShadow, {kTypeShadow, 0, 0}},
    {kPropTextShadow2, {kTypeShadow, 0, 0}},
};

const SSharedKind* SharedKindOf(int32_t kind)
{
    for (const SSharedKind& entry : kSharedKinds) {
        if (entry.kind == kind) {
            return &entry;
        }
    }
    return nullptr;
}

int32_t RecordId(int index)
{
    // Indexes 0, 1 and 2 give the properties 58, 74 and 90.
    return kItemPropFirstRecord + 16 * index;
}

// The line style interns each of its records from its own fields only.
uint32_t InternMask(int32_t kind, int index, uint32_t whole)
{
    if (kind != kPropLineStyle) {
        return whole;
    }
    // Follows the columns of the line style's row in kSharedKinds. Reordering one without the
    // other would intern a record from the wrong fields.
    constexpr uint32_t kByIndex[] = {CLineStyle::kMaskStartArrow, CLineStyle::kMaskEndArrow,
                                     kLineOwnFields};
    return kByIndex[index];
}

// The mask under which a record writes its values into the held style.
uint32_t LoadMask(int32_t kind, int index, uint32_t held)
{
    // Both arrow records have the same type, so the index decides which end a record may write;
    // without this limit a new start arrow could overwrite the end arrow too. The line record,
    // index 2, gets the whole held mask.
    if (kind == kPropLineStyle && index < 2) {
        return held & InternMask(kind, index, held);
    }
    return held;
}

// Lets the record write its fields of the mask into the held style; the style keeps its own
// field mask and flag word.
void LoadFromRecord(CDataCached* record, XProperty& held, uint32_t fields)
{
    // The mask is narrowed just for the record's write, since target wraps the held style itself.
    // Afterwards the flag word is cleared before the saved flags are added, because OrFieldMask
    // alone could not remove a flag set in between.
    const uint32_t mask = held.GetMask();
    const uint32_t flags = held.GetMarkedMask();
    held.SetMask(fields);
    XVariant target = XVariant::InitObject(&held);
    record->GetName(target);
    held.SetMask(mask);
    held.ClearFieldMask(~0U);
    held.OrFieldMask(flags);
}

// Gives the item its held style and then one interned record for each used column, so that style
// and records agree from the start. Without a held style or a row for the kind, the records stay
// as they are.
void PrepareShared(CDesignItem& item, int32_t kind)
{
    EnsureHeldStyle(item, kind);
    XProperty* held = item.Held();
    const SSharedKind* shared = SharedKindOf(kind);
    if (!held || !shared) {
        return;
    }
    const uint32_t mask = held->GetMask();
    for (int i = 0; i < CDesignItem::kRecordCount; ++i) {
        if (shared->types[i] == 0) {
            continue;
        }
        held->SetMask(InternMask(kind, i, mask));
        XPtr<CDataCached> record;
        item.InternValue(held, shared->types[i], &record);
        item.Record(i) = record;
        held->SetMask(mask);
    }
    if (kind == kPropLineStyle) {
        held->SetMask(kLineAllFields);
    }
}

// Old money styles name their layout by one code; the current record keeps it as a code and
// the place of the symbol.
void ConvertLegacyMoneyCode(CMoneyStyle& money)
{
    struct SCode {
        int16_t code;
        int16_t symbol;
    };
    constexpr SCode kFallback{5, 1};
    constexpr SCode kByCode[] = {{4, 1},  {5, 1},  {5, 1},  kFallback, {6, 1},  kFallback,
                                 {6, 1},  {7, 1},  {8, 3},  {8, 3},    {10, 3}, {10, 3},
                                 {13, 3}, {13, 3}, {15, 3}, {15, 3}};
    // Code 9 becomes order 8 with symbol place 3; code -1 or 16 falls outside the table and
    // becomes 5 and 1. A second run would change the result, as 0 gives 4 and 4 gives 6, so
    // ApplyMoney must convert a style just once.
    const int code = money.negativeOrder;
    const SCode converted =
        code >= 0 && code < static_cast<int>(std::size(kByCode)) ? kByCode[code] : kFallback;
    money.negativeOrder = converted.code;
    money.positiveOrder = converted.symbol;
}

// Interns a copy, so the caller's money style keeps its old code and mask. The flag word of the
// held style tells whether the values are converted already: with the converted bit set, the copy
// goes in as it stands.
void ApplyMoney(CDesignItem& item, XProperty& style)
{
    XProperty* held = item.Held();
    XPtr<XProperty> copy;
    if (!held || !style.Clone(&copy) || !copy) {
        return;
    }
    constexpr uint32_t kConvertedBit = CMoneyStyle::kMaskPositiveOrder;
    if ((held->GetMarkedMask() & kConvertedBit) == 0) {
        CMoneyStyle* money = RecordOf<CMoneyStyle>(copy.Get());
        if (money && (copy->GetMask() & CMoneyStyle::kMaskNegativeOrder)) {
            ConvertLegacyMoneyCode(*money);
            copy->SetMask(copy->GetMask() | kConvertedBit);
        } else {
            // Without an order code there is nothing to derive the symbol place from, so the copy
            // gives that field up.
            copy->SetMask(copy->GetMask() & ~kConvertedBit);
        }
    }
    // The held style carries the converted bit while the record is interned and set, then gets
    // back exactly the flags it had.
    const uint32_t flags = held->GetMarkedMask();
    held->OrFieldMask(kConvertedBit);
    const int32_t id = item.InternValue(copy.Get(), kTypeMoneyFmt);
    item.SetProperty(kItemPropFirstRecord, &id, 0);
    if (XProperty* after = item.Held()) {
        after->ClearFieldMask(~0U);
        after->OrFieldMask(flags);
    }
}

void ApplyShared(CDesignItem& item, XProperty& style)
{
    const int32_t kind = item.Kind();
    const SSharedKind* shared = SharedKindOf(kind);
    if (!shared) {
        return;
    }
    if (kind == kPropMoneyFormat) {
        ApplyMoney(item, style);
        return;
    }
    // The group distance travels as a property of its own beside the record, and just when the
    // style's mask has it.
    if (kind == kPropBranchSpacing && (style.GetMask() & CSpacingStyle::kMaskGrpDistance)) {
        if (CSpacingStyle* spacing = RecordOf<CSpacingStyle>(&style)) {
            const double distance = spacing->grpDistance;
            item.SetProperty(kIdGroupDistance, &distance, 0);
        }
    }
    const uint32_t mask = style.GetMask();
    for (int i = 0; i < CDesignItem::kRecordCount; ++i) {
        if (shared->types[i] == 0) {
            continue;
        }
        style.SetMask(InternMask(kind, i, mask));
        const int32_t id = item.InternValue(&style, shared->types[i]);
        style.SetMask(mask);
        item.SetProperty(RecordId(i), &id, 0);
    }
    // The line mode is sent whatever mask the caller gave, and the caller's style is left with all
    // fields in its mask.
    if (kind == kPropLineStyle) {
        style.SetMask(kLineAllFields);
        if (CLineStyle* line = RecordOf<CLineStyle>(&style)) {
            const int32_t mode = line->lineMode;
            item.SetProperty(kIdLineMode, &mode, 0);
        }
    }
}

void WriteShared(CDesignItem& item, XAction& action)
{
    const int32_t kind = item.Kind();
    if (kind == kPropBranchSpacing) {
        if (CSpacingStyle* spacing = RecordOf<CSpacingStyle>(item.Held())) {
            const double distance = spacing->grpDistance;
            action.OnProperty(kIdGroupDistance, &distance, 0);
        }
    }
    for (int i = 0; i < CDesignItem::kRecordCount; ++i) {
        // An empty record writes no property at all, rather than an id of 0.
        if (const XPtr<CDataCached>& record = item.Record(i)) {
            const int32_t id = record->GetId();
            action.OnProperty(RecordId(i), &id, 0);
        }
    }
    if (kind == kPropLineStyle) {
        if (CLineStyle* line = RecordOf<CLineStyle>(item.Held())) {
            const int32_t mode = line->lineMode;
            action.OnProperty(kIdLineMode, &mode, 0);
        }
    }
}

// Swaps one record for the one with the given id and brings the held style in line with it. An id
// that finds nothing, or that of the record already held, answers 0 and leaves no undo entry.
int32_t SetRecordProperty(CDesignItem& item, int index, int32_t typeCode, int32_t id)
{
    XProperty* held = item.Held();
    XPtr<CDataCached> found;
    if (!held || !item.FindObjectTyped(typeCode, id, found) || !found ||
        found.Get() == item.Record(index).Get()) {
        return 0;
    }
    if (CDataFactory* factory = item.GetDataFactory()) {
        factory->RecordReferenceChange(&item, RecordId(index), item.Record(index).Get(),
                                       found.Get());
    }
    item.Record(index) = found;
    LoadFromRecord(found.Get(), *held, LoadMask(item.Kind(), index, held->GetMask()));
    return kItemChanged;
}

// The id decides how value is read: a double for the group distance, an int32 for the line mode
// and the record ids. The answer is 0 when nothing changed, and the undo entry is made before the
// old value is overwritten.
int32_t SetShared(CDesignItem& item, int32_t id, const void* value, int32_t /*extra*/)
{
    const int32_t kind = item.Kind();
    const SSharedKind* shared = SharedKindOf(kind);
    if (!shared || !value) {
        return 0;
    }
    CDataFactory* factory = item.GetDataFactory();
    if (kind == kPropLineStyle && id == kIdLineMode) {
        CLineStyle* line = RecordOf<CLineStyle>(item.Held());
        const int32_t mode = *static_cast<const int32_t*>(value);
        if (!line || line->lineMode == mode) {
            return 0;
        }
        if (factory) {
            factory->RecordValueChange(&item, id, &line->lineMode, &mode, 0, 0);
        }
        line->lineMode = mode;
        return kItemChanged;
    }
    if (kind == kPropBranchSpacing && id == kIdGroupDistance) {
        CSpacingStyle* spacing = RecordOf<CSpacingStyle>(item.Held());
        const double distance = *static_cast<const double*>(value);
        // NaN differs from itself, so without the second test setting NaN over NaN would be
        // recorded as a change each time.
        if (!spacing || spacing->grpDistance == distance ||
            (std::isnan(distance) && std::isnan(spacing->grpDistance))) {
            return 0;
        }
        if (factory) {
            factory->RecordValueChange(&item, id, &spacing->grpDistance, &distance, 0, 0);
        }
        spacing->grpDistance = distance;
        return kItemChanged;
    }
    for (int i = 0; i < CDesignItem::kRecordCount; ++i) {
        // A property of an unused column is refused: 90 on a text style names column 2, whose type
        // is 0.
        if (id == RecordId(i) && shared->types[i] != 0) {
            return SetRecordProperty(item, i, shared->types[i],
                                     *static_cast<const int32_t*>(value));
        }
    }
    return 0;
}

}  // namespace

void RegisterSharedFormatKinds()
{
    const DesignItemKindHandlers handlers{&PrepareShared, &ApplyShared, &WriteShared, &SetShared};
    for (const SSharedKind& entry : kSharedKinds) {
        SetDesignItemKindHandlers(entry.kind, handlers);
    }
}

}  // namespace ywx
