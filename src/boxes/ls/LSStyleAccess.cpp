/*
 * Moves line styles between property objects and the cached line format records that nodes hold.
 * Reading clears the fields a record does not supply and fills the rest from it; writing and
 * making defaults both end in an interned record. The property's mask steers each transfer, so it
 * is narrowed and widened again around the calls that fill or intern.
 */
#include "boxes/ls/LSStyleAccess.h"

#include "core/CDataCacher.h"
#include "core/CDataFactory.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "styles/CLineStyle.h"

namespace ywx {

namespace {

// The pen fields a line style hands to a line format: pen style, colour and width.
constexpr uint32_t kPenFields =
    CLineStyle::kMaskStyle | CLineStyle::kMaskColor | CLineStyle::kMaskWidth;
constexpr uint32_t kLineFormatFields = 0xF;

}  // namespace

XStyleDefaultsSource* DefaultsSourceOf(CDataUnknown& node)
{
    CDataFactory* factory = node.GetDataFactory();
    return factory ? dynamic_cast<XStyleDefaultsSource*>(factory->GetOwnerInterface()) : nullptr;
}

CDataCached* FindCachedRecordOf(CDataUnknown& node, int32_t typeCode, int32_t id)
{
    CDataFactory* factory = node.GetDataFactory();
    if (!factory) {
        return nullptr;
    }
    // A holder given the id of a record just interned finds it without the lookup.
    if (CDataCached* offered = factory->InternedRecord(typeCode, id)) {
        return offered;
    }
    return factory->FindCachedRecord(typeCode, id);
}

bool GetHeldLineStyle(XProperty& property, CDataUnknown* lineFormat)
{
    CLineStyle* line = RecordOf<CLineStyle>(property);
    // An empty mask asks for every field. It has to be read first, because the next statements
    // clear the mask, and a property without a line style is returned in that cleared state.
    const uint32_t wanted = property.GetMask() ? property.GetMask() : CLineStyle::kAllFieldsMask;
    property.SetMask(0);
    property.ClearFieldMask(property.GetMarkedMask());
    if (!line) {
        return false;
    }
    if (wanted & CLineStyle::kMaskStartArrow) {
        ClearArrowFormat(line->startArrow);
    }
    if (wanted & CLineStyle::kMaskEndArrow) {
        ClearArrowFormat(line->endArrow);
    }
    if (wanted & CLineStyle::kMaskLineMode) {
        line->lineMode = 0;
    }
    if ((wanted & kLineFormatFields) && lineFormat) {
        // The mask is narrowed so that the record is asked only for fields a line format holds.
        // Afterwards it is widened to the whole request, which takes in the arrows and line mode
        // cleared above.
        property.SetMask(wanted & kLineFormatFields);
        FillFromRecord(lineFormat, property);
    }
    property.SetMask(wanted & CLineStyle::kAllFieldsMask);
    property.OrFieldMask(kPenFields);
    return true;
}

void SetHeldLineStyle(CDataUnknown& node, XProperty& property, CDataUnknown* lineFormat,
                      int32_t propertyId)
{
    const uint32_t saved = property.GetMask();
    // Only pen fields reach the interning call; arrows in the caller's mask are left out. The mask
    // is put back afterwards, so the caller gets its property with the same mask.
    property.SetMask(saved & kPenFields);
    node.SetInternedProperty(&property, lineFormat, propertyId, kTypeLineFmt, kLineFormatFields);
    property.SetMask(saved);
}

XPtr<CDataCached> InternDefaultLine(CDataUnknown& node, int32_t kind, const SLineDefaults& changes)
{
    XPtr<XProperty> property;
    CLineStyle* line =
        CreateProperty(&property, kind) ? RecordOf<CLineStyle>(property.Get()) : nullptr;
    if (!line) {
        return {};
    }
    // Defaults go in first so that the changes can overwrite them. A separator passes a solid pen
    // and kNoColor but no direction, so those two are replaced and the direction stays as the
    // defaults left it.
    ApplyStyleDefaults(property.Get(), DefaultsSourceOf(node));
    if (changes.pen) {
        line->style = *changes.pen;
        line->mask |= CLineStyle::kMaskStyle;
    }
    if (changes.colour) {
        line->color = *changes.colour;
        line->mask |= CLineStyle::kMaskColor;
    }
    if (changes.direction) {
        line->direction = *changes.direction;
        line->mask |= CLineStyle::kMaskDirection;
    }
    ClearArrowFormat(line->startArrow);
    ClearArrowFormat(line->endArrow);
    // The mask bits make the emptied arrows count as set values instead of missing ones.
    line->mask |= CLineStyle::kMaskStartArrow | CLineStyle::kMaskEndArrow;
    XPtr<CDataCached> record;
    node.InternValue(property.Get(), kTypeLineFmt, &record);
    return record;
}

}  // namespace ywx
