// Design-item kinds 18 (position layout) and 51 (the box content layouts of a position), with
// the conversion to and from the legacy box layout of files older than box content layouts.

#include "definitions/DesignItemLayoutKinds.h"

#include <cstring>

#include "core/CDataCacher.h"
#include "core/CDataFactory.h"
#include "definitions/CDesignItem.h"
#include "definitions/DesignItemKinds.h"
#include "styles/CL5PosStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/IBoxLayoutService.h"
#include "styles/IL6BoxLayout.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// Property ids under which the two kinds write and take their values: the first four belong to
// kind 18, the last two to kind 51. The writing and setting functions must agree on them, and
// since they go into written output, changing a number would cut off what was written before.
enum ELayoutKindProperty : int32_t {
    kPropLayoutFlags = 260,
    kPropBoxSize = 281,
    kPropBoxExtra = 680,
    kPropLegacyLayout = 298,
    kPropFirstLayout = 474,
    kPropSecondLayout = 490,
};

// Versions are compared as plain integers, so 0x000600F2 counts as older than 0x000710F2. A target
// from the first up to just below the second gets box content layouts but no box extra value.
constexpr int32_t kCurrentVersion = 0x000B00F2;
// Files older than this carry legacy box layouts instead of box content layouts.
constexpr int32_t kBoxContentLayoutVersion = 0x000600F2;
constexpr int32_t kBoxExtraVersion = 0x000710F2;

// The six layout flags of kind 18 and the field-mask bit each belongs to.
struct SFlagField {
    uint32_t maskBit;
    uint32_t flag;
};
constexpr SFlagField kFlagFields[] = {
    {CPosLayout::kMaskFlag200, 0x200},         {CPosLayout::kMaskFlag400, 0x400},
    {CPosLayout::kMaskFlag800, 0x800},         {CPosLayout::kMaskFlag1000, 0x1000},
    {CPosLayout::kMaskFlag1000000, 0x1000000}, {CPosLayout::kMaskFlag2000000, 0x2000000},
};
// Union of the six flags above: 0x200 + 0x400 + 0x800 + 0x1000 is 0x1E00, and the two high ones
// add 0x3000000. A flag added to the table must be added here too, or writing and setting would
// strip it.
constexpr uint32_t kLayoutFlagBits = 0x3001E00;
constexpr uint32_t kLayoutFlagMaskBits = 0x300F0;
// Kind 18 writes its field mask with this bit for legacy readers.
constexpr uint32_t kLegacyMaskBit = 0x800;
// Easy designs carry their kind in the high half of their id.
constexpr int32_t kEasyDesignKindShift = 16;
constexpr int32_t kEasyDesignLowMask = 0xFFFF;

// An action that names no version is treated as current, so it never takes the legacy paths.
int32_t VersionOf(XAction& action)
{
    const int32_t* version = action.GetFormatVersion();
    return version ? *version : kCurrentVersion;
}

CDataUnknown* DataOf(XObj* object)
{
    return object ? object->AsDataObject() : nullptr;
}

// An empty layout gives -1, which then goes out as the property value when the mask bit is set but
// the slot holds nothing.
int32_t LayoutId(ywxl6::ILSBoxLayout* layout)
{
    CDataUnknown* data = DataOf(layout);
    return data ? data->GetId() : -1;
}

// Keeps the number in the low half and puts kind 51 in the high half. An item id of 0x120003 (kind
// 18, number 3) gives 0x330003.
int32_t CompanionEasyDesignId(CDesignItem& item)
{
    return (kPropL6PositionStyle << kEasyDesignKindShift) | (item.GetId() & kEasyDesignLowMask);
}

// The kind-51 item that goes with a kind-18 item: the same design list's, or the project's
// easy design of the same number. Null when there is none.
XPtr<CDesignItem> FindCompanion(CDesignItem& item)
{
    CDataUnknown* owner = item.GetOwner();
    if (!owner) {
        return {};
    }
    XPtr<CDataUnknown> found;
    // An easy design sits directly under the project and is found by its composed id. In a box
    // design's list the items are found by kind, so the kind number itself serves as the id.
    if (owner->GetTypeCode() == kTypeProject) {
        owner->FindObject(kTypeEasyDesign, CompanionEasyDesignId(item), &found);
    } else if (CDataUnknown* design = owner->GetOwner();
               design && design->GetTypeCode() == kTypeBoxDesign) {
        owner->FindObject(kTypeDesignItem, kPropL6PositionStyle, &found);
    }
    return XPtr<CDesignItem>::Cast(found.Root());
}

XPtr<CDesignItem> FindOrCreateCompanion(CDesignItem& item)
{
    if (XPtr<CDesignItem> companion = FindCompanion(item)) {
        return companion;
    }
    CDataUnknown* owner = item.GetOwner();
    CDataFactory* factory = item.GetDataFactory();
    if (!owner || !factory) {
        return {};
    }
    if (owner->GetTypeCode() == kTypeProject) {
        // Only an id with kind 18 in its high half may create a counterpart. The shift binds
        // tighter than the comparison, so it is the shifted id that is compared.
        if (item.GetId() >> kEasyDesignKindShift != kPropPositionLayout) {
            return {};
        }
        CDataUnknown* made =
            factory->CreateObject(owner, kTypeEasyDesign, CompanionEasyDesignId(item), nullptr);
        if (made) {
            XPtr<CDesignItem> companion = XPtr<CDesignItem>::Cast(made);
            if (companion && companion->Kind() == CDesignItem::kNoKind) {
                const int32_t kind = kPropL6PositionStyle;
                companion->SetProperty(kItemPropKind, &kind, 0);
            }
        }
    } else if (CDataUnknown* design = owner->GetOwner();
               design && design->GetTypeCode() == kTypeBoxDesign &&
               design->GetOwner() == factory->GetRootObject()) {
        // The kind is set before Attach, so the item already has it by the time it joins its
        // owner. This happens only for a design directly under the factory's root object.
        XPtr<CDesignItem> companion = CDesignItem::Make(owner, kPropL6PositionStyle);
        const int32_t kind = kPropL6PositionStyle;
        companion->SetProperty(kItemPropKind, &kind, 0);
        companion->Attach();
    }
    // Returns what the owner now holds instead of a local pointer, so a failed creation comes out
    // as null.
    return FindCompanion(item);
}

CL6PosStyle* PosStyleOf(CDesignItem* item)
{
    return item && item->Kind() == kPropL6PositionStyle ? RecordOf<CL6PosStyle>(item->Held())
                                                        : nullptr;
}

// ---- kind 18 ----

void ApplyPositionLayout(CDesignItem& item, XProperty& style)
{
    const CPosLayout* given = RecordOf<CPosLayout>(&style);
    const CPosLayout* held = RecordOf<CPosLayout>(item.Held());
    if (!given || !held) {
        return;
    }
    const uint32_t mask = style.GetMask();
    if (mask & kLayoutFlagMaskBits) {
        // Starts from the held flags and replaces just those the style's mask names. With held
        // 0x600, given 0x800 and only kMaskFlag200 set, the result is 0x400: 0x200 is cleared
        // because the style lacks it, and 0x800 is ignored because its mask bit is missing.
        auto flags = static_cast<int32_t>(held->layoutFlags);
        for (const SFlagField& field : kFlagFields) {
            if (mask & field.maskBit) {
                flags = static_cast<int32_t>((static_cast<uint32_t>(flags) & ~field.flag) |
                                             (given->layoutFlags & field.flag));
            }
        }
        item.SetProperty(kPropLayoutFlags, &flags, 0);
    }
    if (mask & CPosLayout::kMaskBoxSize) {
        const double pair[2] = {given->boxSize.first, given->boxSize.second};
        item.SetProperty(kPropBoxSize, pair, 2);
        item.SetProperty(kPropBoxExtra, &given->boxExtra, 0);
    }
}

void WritePositionLayout(CDesignItem& item, XAction& action)
{
    const CPosLayout* held = RecordOf<CPosLayout>(item.Held());
    if (!held) {
        return;
    }
    const int32_t version = VersionOf(action);
    const uint32_t mask = item.Held()->GetMask();
    if (mask & kLayoutFlagMaskBits) {
        const auto flags = static_cast<int32_t>(held->layoutFlags & kLayoutFlagBits);
        action.OnProperty(kPropLayoutFlags, &flags, 0);
    }
    if (mask & CPosLayout::kMaskBoxSize) {
        const double pair[2] = {held->boxSize.first, held->boxSize.second};
        action.OnProperty(kPropBoxSize, pair, 2);
        if (version >= kBoxExtraVersion) {
            action.OnProperty(kPropBoxExtra, &held->boxExtra, 0);
        }
    }
    // From here on only older targets are served. The layout belongs to the companion item of kind
    // 51, but the legacy form keeps it with the position, so it is fetched from there and written
    // under this item.
    if (version >= kBoxContentLayoutVersion) {
        return;
    }
    XPtr<CDesignItem> companion = FindCompanion(item);
    const CL6PosStyle* positions = PosStyleOf(companion.Get());
    if (!positions) {
        return;
    }
    if (companion->Held()->GetMask() & CL6PosStyle::kMaskBoxLayout) {
        const auto legacyMask = static_cast<int32_t>(mask | kLegacyMaskBit);
        action.OnProperty(kItemPropFieldMask, &legacyMask, 0);
    }
    if (positions->boxLayout) {
        int32_t legacyId = 0;
        // The id was noted by WriteLegacyBoxLayout when the objects were written ahead, so
        // references have to be written before properties in the same action. If nothing was
        // noted, 0 goes out, and ReadLegacyLayout takes 0 as no layout.
        if (!action.FindLegacyLayout(LayoutId(positions->boxLayout.Get()), legacyId)) {
            legacyId = 0;
        }
        action.OnProperty(kPropLegacyLayout, &legacyId, 0);
    }
}

int32_t ReadLegacyLayout(CDesignItem& item, int32_t legacyId)
{
    CDataFactory* factory = item.GetDataFactory();
    // Legacy ids are accepted only while the factory's recording is suspended; otherwise the
    // property is ignored and 0 is returned. Past this check the result is kItemChanged whether or
    // not a layout could be converted.
    if (!factory || !factory->IsRecordingSuspended() || legacyId == 0) {
        return 0;
    }
    auto* cacher = static_cast<CDataCacher*>(factory);
    CDataCached* legacy = cacher->FindCachedRecord(kTypeBoxLayout, legacyId);
    ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot();
    if (!legacy || !service) {
        return kItemChanged;
    }
    XPtr<ywxl6::ILSBoxLayout> converted;
    if (!service->ConvertLegacyLayout(legacy, &converted) || !converted) {
        return kItemChanged;
    }
    XPtr<CDesignItem> companion = FindOrCreateCompanion(item);
    XPtr<XProperty> style;
    if (!PosStyleOf(companion.Get()) || !CreateProperty(&style, kPropL6PositionStyle)) {
        return kItemChanged;
    }
    // The legacy layout says the position has a layout: the companion's style carries one.
    const uint32_t heldMask = companion->Held()->GetMask();
    if ((heldMask & CL6PosStyle::kMaskBoxLayout) == 0) {
        const auto mask = static_cast<int32_t>(heldMask | CL6PosStyle::kMaskBoxLayout);
        companion->SetProperty(kItemPropFieldMask, &mask, 0);
    }
    CL6PosStyle* record = RecordOf<CL6PosStyle>(style.Get());
    // A style with this single bit names the first layout only; ApplyPositionLayouts skips a slot
    // whose bit is absent, so a second layout is not touched by it.
    record->mask = CL6PosStyle::kMaskBoxLayout;
    record->boxLayout = converted;
    companion->SetStyle(*style);
    return kItemChanged;
}

int32_t SetPositionLayout(CDesignItem& item, int32_t id, const void* value, int32_t extra)
{
    CPosLayout* held = RecordOf<CPosLayout>(item.Held());
    // Without a held record nothing can be taken, so PrepareKind has to run before the first
    // property arrives. For the three stored values below, memcpy is used because the untyped
    // pointer promises no alignment, an equal value returns 0, and the change is recorded before
    // the field is overwritten, while the old value can still be read.
    if (!held || !value) {
        return 0;
    }
    CDataFactory* factory = item.GetDataFactory();
    switch (id) {
        case kPropLayoutFlags: {
            uint32_t given = 0;
            std::memcpy(&given, value, sizeof given);
            // Bits outside the six flags are dropped before comparing, so 0x201 is taken as 0x200
            // and counts as unchanged when that is already held.
            const uint32_t flags = given & kLayoutFlagBits;
            if (flags == held->layoutFlags) {
                return 0;
            }
            if (factory) {
                factory->RecordValueChange(&item, id, &held->layoutFlags, &flags, 0, 0);
            }
            held->layoutFlags = flags;
            return kItemChanged;
        }
        case kPropBoxSize: {
            // For this property extra is the number of doubles behind value; any other count is
            // refused before two of them are read.
            if (extra != 2) {
                return 0;
            }
            double pair[2];
            std::memcpy(pair, value, sizeof pair);
            if (pair[0] == held->boxSize.first && pair[1] == held->boxSize.second) {
                return 0;
            }
            const double old[2] = {held->boxSize.first, held->boxSize.second};
            if (factory) {
                factory->RecordValueChange(&item, id, old, pair, 2, 2);
            }
            held->boxSize = {pair[0], pair[1]};
            return kItemChanged;
        }
        case kPropBoxExtra: {
            double extraValue = 0;
            std::memcpy(&extraValue, value, sizeof extraValue);
            if (extraValue == held->boxExtra) {
                return 0;
            }
            if (factory) {
                factory->RecordValueChange(&item, id, &held->boxExtra, &extraValue, 0, 0);
            }
            held->boxExtra = extraValue;
            return kItemChanged;
        }
        case kPropLegacyLayout: {
            int32_t legacyId = 0;
            std::memcpy(&legacyId, value, sizeof legacyId);
            return ReadLegacyLayout(item, legacyId);
        }
        default:
            return 0;
    }
}

// ---- kind 51 ----

void ApplyPositionLayouts(CDesignItem& item, XProperty& style)
{
    const CL6PosStyle* given = RecordOf<CL6PosStyle>(&style);
    if (!given || !PosStyleOf(&item)) {
        return;
    }
    const uint32_t mask = style.GetMask();
    for (uint32_t bit : {CL6PosStyle::kMaskBoxLayout, CL6PosStyle::kMaskOwnBoxLayout}) {
        if ((mask & bit) == 0) {
            continue;
        }
        const bool first = bit == CL6PosStyle::kMaskBoxLayout;
        const int32_t propertyId = first ? kPropFirstLayout : kPropSecondLayout;
        ywxl6::ILSBoxLayout* layout = first ? given->boxLayout.Get() : given->ownBoxLayout.Get();
        // Stays -1 when there is no layout, copying fails or no property can be made.
        // SetPositionLayouts then keeps the first layout as it is, but empties the second one.
        int32_t id = -1;
        XPtr<ywxl6::ILSBoxLayout> copy;
        XPtr<XProperty> temporary;
        // The first layout is cloned, the second derived from the given one. Working on a copy
        // keeps the removal of empty rows and columns below from changing the style that was
        // passed in.
        const bool copied =
            layout && (first ? layout->Clone(&copy) : layout->CreateDerivedLayout(&copy, false));
        if (copied && copy && CreateProperty(&temporary, kPropL6PositionStyle)) {
            copy->RemoveEmptyRowsAndColumns();
            CL6PosStyle* record = RecordOf<CL6PosStyle>(temporary.Get());
            // InternValue takes a whole property, so the copy is wrapped in a temporary style with
            // just its own bit. The returned id is what SetPositionLayouts looks up under
            // kTypeL6Root.
            record->mask = bit;
            (first ? record->boxLayout : record->ownBoxLayout) = copy;
            id = item.InternValue(temporary.Get(), kTypeL6Root);
        }
        item.SetProperty(propertyId, &id, 0);
    }
}

void WritePositionLayouts(CDesignItem& item, XAction& action)
{
    const CL6PosStyle* held = PosStyleOf(&item);
    if (!held) {
        return;
    }
    const uint32_t mask = item.Held()->GetMask();
    if (mask & CL6PosStyle::kMaskBoxLayout) {
        const int32_t id = LayoutId(held->boxLayout.Get());
        action.OnProperty(kPropFirstLayout, &id, 0);
    }
    if (mask & CL6PosStyle::kMaskOwnBoxLayout) {
        const int32_t id = LayoutId(held->ownBoxLayout.Get());
        action.OnProperty(kPropSecondLayout, &id, 0);
    }
}

int32_t SetPositionLayouts(CDesignItem& item, int32_t id, const void* value, int32_t /*extra*/)
{
    CL6PosStyle* held = PosStyleOf(&item);
    if (!held || !value || (id != kPropFirstLayout && id != kPropSecondLayout)) {
        return 0;
    }
    int32_t layoutId = -1;
    std::memcpy(&layoutId, value, sizeof layoutId);
    CDataFactory* factory = item.GetDataFactory();
    auto* cacher = static_cast<CDataCacher*>(factory);
    // Without a factory no record can be found, so the first layout is refused and the second one
    // is emptied without a recorded change.
    CDataCached* record = cacher ? cacher->FindCachedRecord(kTypeL6Root, layoutId) : nullptr;
    auto layout = XPtr<ywxl6::ILSBoxLayout>::Cast(record);
    XPtr<ywxl6::ILSBoxLayout>& slot = id == kPropFirstLayout ? held->boxLayout : held->ownBoxLayout;
    // The first layout is never emptied by id; the second one is.
    if (!layout && id == kPropFirstLayout) {
        return 0;
    }
    if (layout == slot) {
        return 0;
    }
    if (factory) {
        factory->RecordReferenceChange(&item, id, DataOf(slot.Get()), DataOf(layout.Get()));
    }
    slot = layout;
    return kItemChanged;
}

// ---- objects written ahead ----

void WriteLegacyBoxLayout(CDesignItem& item, XAction& action)
{
    // A kind 51 item writes nothing here: its layout goes out through the kind 18 item that it
    // accompanies.
    if (item.Kind() != kPropPositionLayout) {
        return;
    }
    XPtr<CDesignItem> companion = FindCompanion(item);
    const CL6PosStyle* positions = PosStyleOf(companion.Get());
    if (!positions || !positions->boxLayout) {
        return;
    }
    auto* cacher = static_cast<CDataCacher*>(item.GetDataFactory());
    if (!cacher) {
        return;
    }
    const int32_t layoutId = LayoutId(positions->boxLayout.Get());
    int32_t legacyId = 0;
    // A layout already converted in this action is not converted again, so items sharing one
    // layout refer to one legacy record.
    if (action.FindLegacyLayout(layoutId, legacyId)) {
        if (CDataCached* legacy = cacher->FindCachedRecord(kTypeBoxLayout, legacyId)) {
            action.OnReference(legacy);
        }
        return;
    }
    ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot();
    XPtr<ywxls::ILSBoxLayout> legacyLayout;
    XPtr<XProperty> temporary;
    if (!service || !service->ConvertToLegacyLayout(positions->boxLayout.Get(), &legacyLayout) ||
        !legacyLayout || !CreateProperty(&temporary, kPropL5PositionStyle)) {
        return;
    }
    CL5PosStyle* record = RecordOf<CL5PosStyle>(temporary.Get());
    record->mask = CL5PosStyle::kMaskBoxLayout;
    record->boxLayout = legacyLayout;
    XPtr<CDataCached> legacy;
    legacyId = item.InternValue(temporary.Get(), kTypeBoxLayout, &legacy);
    if (!legacy || legacyId < 0) {
        return;
    }
    // Noted under the layout's id so that WritePositionLayout can find the legacy id when it
    // writes this item's properties.
    action.AddLegacyLayout(layoutId, legacyId);
    action.OnReference(legacy.Get());
}

void WriteBoxLayouts(CDesignItem& item, XAction& action)
{
    const CL6PosStyle* held = PosStyleOf(&item);
    if (!held) {
        return;
    }
    for (const XPtr<ywxl6::ILSBoxLayout>* slot : {&held->boxLayout, &held->ownBoxLayout}) {
        if (CDataUnknown* data = DataOf(slot->Get())) {
            action.OnReference(data);
        }
    }
}

}  // namespace

void WriteBoxLayoutKindReferences(CDesignItem& item, XAction& action)
{
    // The two forms exclude each other: an older target gets converted legacy records by way of
    // kind 18, a newer one the layouts of kind 51. A kind 18 item with a newer target writes
    // nothing, since WriteBoxLayouts finds no layouts record on it.
    if (VersionOf(action) < kBoxContentLayoutVersion) {
        WriteLegacyBoxLayout(item, action);
    } else {
        WriteBoxLayouts(item, action);
    }
}

void RegisterBoxLayoutKinds()
{
    // EnsureHeldStyle serves as PrepareKind directly, so these items keep the mask that comes with
    // the defaults; nothing clears it as for some of the style-only kinds.
    DesignItemKindHandlers positionLayout;
    positionLayout.PrepareKind = &EnsureHeldStyle;
    positionLayout.ApplyStyle = &ApplyPositionLayout;
    positionLayout.WriteKindProperties = &WritePositionLayout;
    positionLayout.SetKindProperty = &SetPositionLayout;
    SetDesignItemKindHandlers(kPropPositionLayout, positionLayout);

    DesignItemKindHandlers positionLayouts;
    positionLayouts.PrepareKind = &EnsureHeldStyle;
    positionLayouts.ApplyStyle = &ApplyPositionLayouts;
    positionLayouts.WriteKindProperties = &WritePositionLayouts;
    positionLayouts.SetKindProperty = &SetPositionLayouts;
    SetDesignItemKindHandlers(kPropL6PositionStyle, positionLayouts);
}

}  // namespace ywx
