/*
 * Reads through a box or a field value to what it shows: the person behind a box's record, or a
 * field value's text. For the text, GetValidatedValueText takes the raw value from
 * GetValueOfInterface and lets the field's definition format it when there is one.
 */
#include "model/RecordLinks.h"

#include "core/CDataUnknown.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChFieldVal.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"

namespace ywx {

bool GetRecordLinkedObject(XChPosition* element, XPtr<XChPerson>& out)
{
    out.ResetObjectPtr();
    XPtr<XChRecord> record;
    if (!element || !element->GetRecord(&record) || !record) {
        return false;
    }
    if (!record->GetPerson(out) || !out) {
        out.ResetObjectPtr();
        return false;
    }
    return true;
}

bool GetValueOfInterface(XObj* object, XVariant& out)
{
    out.Clear();
    if (CDataUnknown* data = object ? object->AsDataObject() : nullptr) {
        data->GetName(out);
    }
    return true;
}

void GetValidatedValueText(XObj* fieldValue, QString& out)
{
    out.clear();
    XVariant value;
    GetValueOfInterface(fieldValue, value);
    const XPtr<XChFieldVal> typed = XPtr<XChFieldVal>::Cast(fieldValue);
    XPtr<XChFieldDef> definition;
    if (typed && typed->GetFieldDef(definition) && definition && value.Kind() != kVarEmpty) {
        // Formatting works on a copy: if it fails or gives something other than text, the raw
        // value stays and is still handed out when it is text itself.
        XVariant shown = value;
        if (definition->FormatValue(shown) && shown.Kind() == kVarText) {
            value = std::move(shown);
        }
    }
    if (value.Kind() == kVarText) {
        out = value.Text();
    }
}

}  // namespace ywx
