#pragma once

#include <cstdint>

namespace ywx {

class CDataUnknown;
class XProperty;

// Lets a format record fill the given fields of a property, keeping the fields the property
// already held; the fields the record could not give stay unset.
void ExportRecordFields(CDataUnknown* record, XProperty& property, uint32_t fields);

// Marks exactly the given fields of a property as the ones it defines.
void SetDefinedFields(XProperty& property, uint32_t fields);

}  // namespace ywx
