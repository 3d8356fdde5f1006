#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "core/XPtr.h"
#include "styles/StyleDefaults.h"

namespace ywx {

class CDataUnknown;
class CDesignItem;
class XAction;
class XChFieldDef;
class XProperty;

// What the entities that keep their looks as shared format records (profiles, index items,
// summary items, indexes) have in common: looking records up by id, storing them with an undo
// record, writing them, and the defaults new objects take from the project.

// The version word a write targets: the action's, or the current format's.
int32_t WriteVersionOf(XAction& action);

// The cached record of (type, id) that a holder is given: the one just interned when it is that
// record, else the project's; null for -1 and for an id that names no record of the type.
XPtr<CDataCached> FindRecordFor(CDataUnknown* holder, int32_t typeCode, int32_t id);

// Gives the slot the record of (type, id) when it holds another one, recording the change
// under the property id. Answers whether the slot changed.
bool SetRecordSlot(CDataUnknown* holder, XPtr<CDataCached>& slot, int32_t propertyId,
                   int32_t typeCode, int32_t id);

// Empties a slot, recording the change under the property id; false when it was empty.
bool ClearRecordSlot(CDataUnknown* holder, XPtr<CDataCached>& slot, int32_t propertyId);

// The slot's record id under the property; an empty slot is left out of the writing.
void WriteRecordSlot(XAction& action, int32_t propertyId, const XPtr<CDataCached>& slot);
// The slot's record as a reference of the writing, when there is one.
void ReferRecordSlot(XAction& action, const XPtr<CDataCached>& slot);

// The record's values of the fields into the property, the property's other fields kept.
void FillFromRecord(const XPtr<CDataCached>& record, XProperty& property, uint32_t fields);

// Interns the property's values into a shared record of the type (no undo record: for the
// defaults of an object that is still attaching); null when the cache gives none.
XPtr<CDataCached> InternRecord(CDataUnknown* holder, XProperty& property, int32_t typeCode);

// A background value interned as a background record: the property's background field (of the
// box style kind) carries it.
XPtr<CDataCached> InternBackground(CDataUnknown* holder, XProperty& boxStyle);

// The project's default style of the property's kind into the property: the project's own style
// of that kind (its default design, key -1) when it keeps one, else the kind's built-in
// defaults. False when neither gives anything.
bool ReadProjectDefault(CDataUnknown* holder, XProperty& property);

// The records a field definition gives the values of its field: the picture format of a
// picture field, and the three value records (font or background, text format or box format,
// shadow).
struct SFieldRecords {
    XPtr<CDataCached> picture;
    XPtr<CDataCached> first;
    XPtr<CDataCached> second;
    XPtr<CDataCached> shadow;
};
SFieldRecords FieldRecordsOf(XChFieldDef* fieldDef);

// What the defaults of a new property need of a field definition (none: a general text field)
// in the holder's project.
CFieldDefaultsInfo FieldDefaultsOf(CDataUnknown* holder, XChFieldDef* fieldDef);

// Fills each kind, from the last to the first, with its defaults for the field definition and
// applies those that give something to the holder (its SetStyle).
void ApplyDefaultKinds(CDataUnknown& holder, const int32_t* kinds, int32_t count,
                       XChFieldDef* fieldDef);

}  // namespace ywx
