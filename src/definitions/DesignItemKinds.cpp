/*
 * Looks up and runs what is particular to each kind of design item through a table from kind
 * number to a set of function pointers. RegisterDesignItemKinds fills the table and has to run
 * before the lookups, since a kind that is not found gets only the fallback of a default style.
 * Preparing an item gives it a held style, which the writing and remapping functions later read by
 * casting it to the style type that goes with the item's kind. Those two work outside the table
 * and choose by kind directly.
 */
#include "definitions/DesignItemKinds.h"

#include "core/XRefMapper.h"
#include "definitions/CDesignItem.h"
#include "definitions/DesignItemLayoutKinds.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "styles/CFieldValStyle.h"
#include "styles/CProfileItemStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// Kinds whose values live in the style alone: preparing them is the common step, and those
// that never take a style from outside end with an empty flag word.
constexpr int32_t kStyleOnlyKinds[] = {
    kPropDrawingStyle,  kPropFieldDefStyle,  kPropFormulaStyle,
    kPropFormula6,      kPropIncrementStyle, kPropDesignItemStyle,
    kPropExpGroupStyle, kPropRepGroupStyle,  kPropSummaryStyle,
};

bool ClearsFlagWord(int32_t kind)
{
    return kind == kPropDesignItemStyle || kind == kPropExpGroupStyle ||
           kind == kPropRepGroupStyle || kind == kPropSummaryStyle;
}

void PrepareStyleOnly(CDesignItem& item, int32_t kind)
{
    EnsureHeldStyle(item, kind);
    // The held style is tested again because EnsureHeldStyle leaves the item empty when no
    // property can be created for the kind. Clearing comes after the defaults were applied, and it
    // also affects a style the item already held.
    if (ClearsFlagWord(kind) && item.Held()) {
        item.Held()->ClearFieldMask(~0U);
    }
}

// The object a field value holds as its value; null for a text or nothing.
XObj* FieldValueObject(CDesignItem& item)
{
    // The cast gives null both for an empty item and for a style of another type.
    auto* style = dynamic_cast<XPropT<CFieldValStyle>*>(item.Held());
    return style ? style->GetRecord().sourceValue.GetObject() : nullptr;
}

}  // namespace

DesignItemKindRegistry& DesignItemKindRegistry::Instance()
{
    static DesignItemKindRegistry registry;
    return registry;
}

const DesignItemKindHandlers* DesignItemKindRegistry::Find(int32_t kind) const
{
    auto it = m_entries.find(kind);
    return it == m_entries.end() ? nullptr : &it->second;
}

void SetDesignItemKindHandlers(int32_t kind, const DesignItemKindHandlers& handlers)
{
    DesignItemKindRegistry::Instance().Set(kind, handlers);
}

const DesignItemKindHandlers* FindDesignItemKindHandlers(int32_t kind)
{
    return DesignItemKindRegistry::Instance().Find(kind);
}

void RegisterDesignItemKinds()
{
    DesignItemKindHandlers styleOnly;
    styleOnly.PrepareKind = &PrepareStyleOnly;
    // Only PrepareKind is set here, so code that fetches these handlers must test the other three
    // pointers before calling them. Since storing replaces, a family registered below would win
    // over this entry for the same kind.
    for (int32_t kind : kStyleOnlyKinds) {
        SetDesignItemKindHandlers(kind, styleOnly);
    }
    RegisterSharedFormatKinds();
    RegisterPlainFieldKinds();
    RegisterFieldValueKind();
    RegisterBoxLayoutKinds();
}

void EnsureHeldStyle(CDesignItem& item, int32_t kind)
{
    // An existing style is kept untouched, so preparing an item twice does not put the defaults
    // back over its values.
    if (item.Held()) {
        return;
    }
    XPtr<XProperty> property;
    if (!CreateProperty(&property, kind)) {
        return;
    }
    ApplyStyleDefaults(property.Get(), item.DefaultsSource());
    item.SetHeld(std::move(property));
}

void PrepareDesignItemKind(CDesignItem& item, int32_t kind)
{
    const DesignItemKindHandlers* handlers = FindDesignItemKindHandlers(kind);
    if (handlers && handlers->PrepareKind) {
        handlers->PrepareKind(item, kind);
        return;
    }
    // A kind whose handlers come later still holds its style with the defaults.
    EnsureHeldStyle(item, kind);
}

void WriteDesignItemKindReferences(CDesignItem& item, XAction& action)
{
    auto writePicture = [&action](XObj* object) {
        CDataUnknown* data = object ? object->AsDataObject() : nullptr;
        if (data && data->GetTypeCode() == kTypePictureUrl) {
            action.OnReference(data);
        }
    };
    if (item.Kind() == kPropFieldValStyle) {
        writePicture(FieldValueObject(item));
    } else if (item.Kind() == kPropPositionLayout || item.Kind() == kPropL6PositionStyle) {
        WriteBoxLayoutKindReferences(item, action);
    } else if (item.Kind() == kPropProfileItemStyle) {
        if (auto* style = dynamic_cast<XPropT<CProfileItemStyle>*>(item.Held())) {
            writePicture(style->GetRecord().firstPicture.Get());
            writePicture(style->GetRecord().secondPicture.Get());
        }
    }
}

void RemapDesignItemKindReferences(CDesignItem& item, XRefMapper& mapper)
{
    // Maps one object and hands the result to store, which puts it back where it came from. A slot
    // that is empty or holds no data object is left alone.
    auto remap = [&mapper](XObj* object, bool picturesOnly, auto&& store) {
        CDataUnknown* data = object ? object->AsDataObject() : nullptr;
        if (!data || (picturesOnly && data->GetTypeCode() != kTypePictureUrl)) {
            return;
        }
        XPtr<CDataUnknown> mapped = mapper.MapObject(data);
        store(mapped.Root());
    };
    if (item.Kind() == kPropFieldValStyle) {
        auto* style = dynamic_cast<XPropT<CFieldValStyle>*>(item.Held());
        if (style) {
            XVariant& value = style->GetRecord().sourceValue;
            // A field value may refer to data objects other than pictures, so the type filter is
            // off here; the profile item slots below are remapped only when they hold a picture.
            remap(value.GetObject(), false, [&value](XObj* mapped) { value.SetObject(mapped); });
        }
    } else if (item.Kind() == kPropProfileItemStyle) {
        if (auto* style = dynamic_cast<XPropT<CProfileItemStyle>*>(item.Held())) {
            for (XPtr<XObj>* slot :
                 {&style->GetRecord().firstPicture, &style->GetRecord().secondPicture}) {
                remap(slot->Get(), true, [slot](XObj* mapped) { *slot = XPtr<XObj>(mapped); });
            }
        }
    }
}

}  // namespace ywx
