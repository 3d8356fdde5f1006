/*
 * Narrows a property's mask while a record fills it, then merges the outcome with the fields held
 * before.
 */
#include "styles/PropertyFields.h"

#include "core/CDataUnknown.h"
#include "core/XVariant.h"
#include "styles/XProperty.h"

namespace ywx {

void ExportRecordFields(CDataUnknown* record, XProperty& property, uint32_t fields)
{
    if (!record || fields == 0) {
        return;
    }
    const uint32_t kept = property.GetMask();
    property.SetMask(fields);
    XVariant target = XVariant::InitObject(&property);
    record->GetName(target);
    // With kept 0b0011, fields 0b0110 and only 0b0100 left set by the call, the mask ends as
    // 0b0111.
    property.SetMask(kept | (property.GetMask() & fields));
}

void SetDefinedFields(XProperty& property, uint32_t fields)
{
    property.ClearFieldMask(~0U);
    property.OrFieldMask(fields);
}

}  // namespace ywx
