/*
 * Helpers for objects that hold shared, cached style records in pointer slots. An id is resolved
 * to a record through the holder's data factory or its root object, and slot changes are reported
 * to that factory before they take effect. Other helpers write slots to an action, turn properties
 * into interned records and back, and fill properties with project or built-in defaults. Most
 * accept a null holder and then do without the factory.
 */
#include "definitions/HeldRecords.h"

#include "core/CDataFactory.h"
#include "core/ExactCast.h"
#include "core/XStyleDefaultsSource.h"
#include "core/XVariant.h"
#include "definitions/CFieldDef.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "styles/CBoxStyle.h"
#include "styles/PropertyFields.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

constexpr int32_t kCurrentVersion = 0x000B00F2;
constexpr int32_t kNoRecordId = -1;

CDataUnknown* ProjectObjectOf(CDataUnknown* holder)
{
    CDataFactory* factory = holder ? holder->GetDataFactory() : nullptr;
    return factory ? factory->GetRootObject() : nullptr;
}

// Gives an empty pointer unless the variant holds an object whose data object is a CDataCached.
XPtr<CDataCached> AsRecord(const XVariant& value)
{
    XObj* object = value.Kind() == kVarObject ? value.GetObject() : nullptr;
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return XPtr<CDataCached>(dynamic_cast<CDataCached*>(data));
}

}  // namespace

int32_t WriteVersionOf(XAction& action)
{
    // An action that names no format version is treated as writing kCurrentVersion.
    const int32_t* version = action.GetFormatVersion();
    return version ? *version : kCurrentVersion;
}

XPtr<CDataCached> FindRecordFor(CDataUnknown* holder, int32_t typeCode, int32_t id)
{
    if (!holder || id == kNoRecordId) {
        return {};
    }
    CDataFactory* factory = holder->GetDataFactory();
    // The factory's interned records are asked first; the root object is searched only when they
    // have no match.
    if (CDataCached* interned = factory ? factory->InternedRecord(typeCode, id) : nullptr) {
        return XPtr<CDataCached>(interned);
    }
    CDataUnknown* project = ProjectObjectOf(holder);
    XPtr<CDataUnknown> found;
    if (!project || !project->FindObject(typeCode, id, &found) || !found) {
        return {};
    }
    // A found object of another class fails the cast and comes back as an empty pointer, just like
    // an id that was not found.
    return XPtr<CDataCached>(dynamic_cast<CDataCached*>(found.Get()));
}

// Answers whether the slot changed. An id that resolves to nothing empties the slot: with a record
// held, id -1 clears it and answers true, and a second such call answers false.
bool SetRecordSlot(CDataUnknown* holder, XPtr<CDataCached>& slot, int32_t propertyId,
                   int32_t typeCode, int32_t id)
{
    XPtr<CDataCached> record = FindRecordFor(holder, typeCode, id);
    if (record.Get() == slot.Get()) {
        return false;
    }
    if (CDataFactory* factory = holder ? holder->GetDataFactory() : nullptr) {
        // Must come before the move below: afterwards the slot no longer holds the old record and
        // the local pointer has given up the new one.
        factory->RecordReferenceChange(holder, propertyId, slot.Get(), record.Get());
    }
    slot = std::move(record);
    return true;
}

bool ClearRecordSlot(CDataUnknown* holder, XPtr<CDataCached>& slot, int32_t propertyId)
{
    if (!slot) {
        return false;
    }
    if (CDataFactory* factory = holder ? holder->GetDataFactory() : nullptr) {
        // Reported while the slot still holds the old record, with null as its successor.
        factory->RecordReferenceChange(holder, propertyId, slot.Get(), nullptr);
    }
    slot.ResetObjectPtr();
    return true;
}

void WriteRecordSlot(XAction& action, int32_t propertyId, const XPtr<CDataCached>& slot)
{
    // An empty slot writes no property at all, rather than an id of -1.
    if (!slot) {
        return;
    }
    const int32_t id = slot->GetId();
    // The action receives the address of a local, valid only during this call.
    action.OnProperty(propertyId, &id, 0);
}

void ReferRecordSlot(XAction& action, const XPtr<CDataCached>& slot)
{
    if (slot) {
        action.OnReference(slot.Get());
    }
}

void FillFromRecord(const XPtr<CDataCached>& record, XProperty& property, uint32_t fields)
{
    if (record) {
        ExportRecordFields(record.Get(), property, fields);
    }
}

XPtr<CDataCached> InternRecord(CDataUnknown* holder, XProperty& property, int32_t typeCode)
{
    XPtr<CDataCached> record;
    if (holder) {
        holder->InternValue(&property, typeCode, &record);
    }
    return record;
}

XPtr<CDataCached> InternBackground(CDataUnknown* holder, XProperty& boxStyle)
{
    // Without the background bit in the mask nothing is interned and the result is empty.
    if ((boxStyle.GetMask() & CBoxStyle::kMaskBackground) == 0) {
        return {};
    }
    return InternRecord(holder, boxStyle, kTypeBckFmt);
}

// Tries the project's style first, then the style defaults. Success needs a non-zero mask as well
// as a true answer, so a call that supplies no fields counts as a failure.
bool ReadProjectDefault(CDataUnknown* holder, XProperty& property)
{
    const uint32_t asked = property.GetMask();
    if (CDataUnknown* project = ProjectObjectOf(holder)) {
        if (project->GetStyle(property, 0) && property.GetMask() != 0) {
            return true;
        }
    }
    // The project lookup may have changed the mask, so the fields originally asked for are
    // restored before the fallback reads it.
    property.SetMask(asked);
    CDataFactory* factory = holder ? holder->GetDataFactory() : nullptr;
    auto* source = factory ? dynamic_cast<XStyleDefaultsSource*>(factory) : nullptr;
    return ApplyStyleDefaults(&property, source) && property.GetMask() != 0;
}

SFieldRecords FieldRecordsOf(XChFieldDef* fieldDef)
{
    SFieldRecords records;
    auto* field = fieldDef ? ExactCast<CFieldDef>(fieldDef->AsFieldDef()) : nullptr;
    if (!field) {
        return records;
    }
    // The value format is read as a record only for picture fields; for other types the picture
    // entry stays empty.
    if (IsPictureKind(field->GetTypeWord())) {
        records.picture = AsRecord(field->GetValueFormat());
    }
    records.first = XPtr<CDataCached>(field->GetPrimaryFormat());
    records.second = XPtr<CDataCached>(field->GetSecondaryFormat());
    records.shadow = XPtr<CDataCached>(field->GetShadowFormat());
    return records;
}

CFieldDefaultsInfo FieldDefaultsOf(CDataUnknown* holder, XChFieldDef* fieldDef)
{
    CFieldDefaultsInfo info;
    if (fieldDef) {
        info.typeWord = fieldDef->GetTypeWord();
        info.isLinkField = fieldDef->IsLinkField();
    }
    CDataFactory* factory = holder ? holder->GetDataFactory() : nullptr;
    // The cast finds out whether this factory also supplies style defaults; if not, defaultPicture
    // keeps its initial value.
    if (auto* source = factory ? dynamic_cast<XStyleDefaultsSource*>(factory) : nullptr) {
        info.defaultPicture = source->GetDefaultPicture();
    }
    return info;
}

void ApplyDefaultKinds(CDataUnknown& holder, const int32_t* kinds, int32_t count,
                       XChFieldDef* fieldDef)
{
    if (!kinds) {
        return;
    }
    const CFieldDefaultsInfo info = FieldDefaultsOf(&holder, fieldDef);
    // Runs from last to first, so with three kinds the order is kinds[2], kinds[1], kinds[0], and
    // the first listed is set last. A count of zero or less does nothing.
    for (int32_t i = count - 1; i >= 0; --i) {
        XPtr<XProperty> property;
        // A kind that cannot be created or has no defaults is skipped, and the remaining ones are
        // still applied.
        if (CreateProperty(&property, kinds[i]) &&
            SetDefaultPropertyValues(property.Get(), kinds[i], &info)) {
            holder.SetStyle(property.Get());
        }
    }
}

}  // namespace ywx
