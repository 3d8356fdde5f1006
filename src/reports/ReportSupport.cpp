/*
 * Helpers that let report objects share one way of keeping text styles, references and item
 * fields. A text style lives as two records, font and format: filling exports from both, applying
 * interns each part under its own property id, and writing, referring and remapping go record by
 * record. A reference changes through one routine that reports the old and new target to the data
 * factory before it switches. Item names and item references both rest on the same lookup of a
 * field definition by id.
 */
#include "reports/ReportSupport.h"

#include "core/CDataCached.h"
#include "core/StructureValues.h"
#include "core/XProject.h"
#include "core/XRefMapper.h"
#include "definitions/CCriteria.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CExpression.h"
#include "model/ModelSupport.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/PropertyFields.h"
#include "styles/StyleDefaults.h"
#include "styles/XPropT.h"
#include "undo/CDataHolded.h"
#include "undo/XAction.h"

namespace ywx {

bool FillTextStyle(const CTextRecords& records, XProperty& property)
{
    // Read before the mask is cleared: afterwards it would be 0, and each request would look like
    // a request for all fields. A property without a text style also leaves here with its mask at
    // 0.
    const uint32_t wanted = property.GetMask() != 0 ? property.GetMask() : ~0u;
    property.SetMask(0);
    property.ClearFieldMask(~0u);
    if (!RecordOf<CTextStyle>(property)) {
        return false;
    }
    // The font part 0x41 and the format part 0x3BE share no bit and together make 0x3FF, so no
    // field is asked of both records.
    const uint32_t fields = wanted & CTextStyle::kAllFieldsMask;
    ExportRecordFields(records.font.Get(), property, fields);
    ExportRecordFields(records.format.Get(), property, fields);
    return true;
}

void ApplyTextStyle(CDataUnknown& holder, const CTextRecords& records, XProperty& property,
                    int32_t fontProperty, int32_t formatProperty)
{
    if (!RecordOf<CTextStyle>(property)) {
        return;
    }
    // The references may change under the first call; the second part completes itself from
    // the record held when it runs.
    const XPtr<CDataUnknown> format = records.format;
    holder.SetInternedProperty(&property, records.font.Get(), fontProperty, kTypeLogFont,
                               kTextFontFields);
    holder.SetInternedProperty(&property, format.Get(), formatProperty, kTypeTextFmt,
                               kTextFormatFields);
}

void SetDefaultTextRecords(CDataUnknown& holder, CTextRecords& records, int kind,
                           int32_t ownerTypeCode)
{
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> style(CTextStyle::kAllFieldsMask);
    SetDefaultTextStyle(style, kind, ownerTypeCode);
    // Set again after the defaults are in, so that both records are interned from all fields
    // whatever mask the call before left.
    style.mask = CTextStyle::kAllFieldsMask;
    XPtr<CDataCached> font;
    XPtr<CDataCached> format;
    holder.InternValue(&style, kTypeLogFont, &font);
    holder.InternValue(&style, kTypeTextFmt, &format);
    records.font = XPtr<CDataUnknown>(font.Get());
    records.format = XPtr<CDataUnknown>(format.Get());
}

// A null value skips the lookup, so the new reference stays empty and the member is cleared. The
// comparison is by object, not by content; clearing an empty member counts as no change and gives
// false.
bool SetRecordReference(CDataHolded& holder, int32_t propertyId, int32_t typeCode,
                        XPtr<CDataUnknown>& member, const void* value)
{
    XPtr<CDataUnknown> record;
    if (value) {
        holder.FindObjectTyped(typeCode, *static_cast<const int32_t*>(value), record);
    }
    if (record.Get() == member.Get()) {
        return false;
    }
    // This must come before the move below, which empties the local reference and drops the old
    // one from the member. Without a factory the member still changes, but nothing is recorded.
    if (CDataFactory* factory = holder.GetDataFactory()) {
        factory->RecordReferenceChange(&holder, propertyId, member.Get(), record.Get());
    }
    member = std::move(record);
    return true;
}

void WriteRecordId(XAction& action, int32_t propertyId, const XPtr<CDataUnknown>& record)
{
    if (!record) {
        return;
    }
    const int32_t id = record->GetId();
    action.OnProperty(propertyId, &id, 0);
}

void WriteTextRecords(XAction& action, const CTextRecords& records, int32_t fontProperty,
                      int32_t formatProperty)
{
    WriteRecordId(action, fontProperty, records.font);
    WriteRecordId(action, formatProperty, records.format);
}

void ReferTextRecords(XAction& action, const CTextRecords& records)
{
    for (const XPtr<CDataUnknown>* record : {&records.font, &records.format}) {
        if (*record) {
            action.OnReference(record->Get());
        }
    }
}

void RemapTextRecords(XRefMapper& mapper, CTextRecords& records)
{
    // Goes through pointers so that the assignment reaches the caller's members. An empty
    // reference stays empty and is not handed to the mapper.
    for (XPtr<CDataUnknown>* record : {&records.font, &records.format}) {
        if (*record) {
            *record = mapper.MapObject(record->Get());
        }
    }
}

int32_t FindFieldOfId(CDataUnknown& object, int32_t id, XPtr<XChFieldDef>& out)
{
    // Cleared first, so a negative id or an object without a project cannot leave an earlier
    // definition behind. The id comes back even when nothing was found; callers must test the out
    // pointer.
    out.ResetObjectPtr();
    if (id < 0) {
        return id;
    }
    if (XProject* project = ProjectOf(&object)) {
        project->FindFieldDef(id, &out);
    }
    return id;
}

void PlaceItemLast(CDataUnknown& item)
{
    if (CDataUnknown* report = item.GetOwner()) {
        // The null second member means there is no item to go before, which puts this one at the
        // end. An item without an owner is left where it is.
        SObjectPair last{&item, nullptr};
        report->SetPropertyById(kStructureBefore, &last, item.GetTypeCode());
    }
}

QString ItemDisplayName(CDataUnknown& item, const QString& ownName)
{
    if (!ownName.isEmpty()) {
        return ownName;
    }
    XPtr<XChFieldDef> field;
    FindFieldOfId(item, item.GetId(), field);
    // Stays empty when the id leads to no field definition.
    QString name;
    if (field) {
        field->GetDisplayName(name);
    }
    return name;
}

std::vector<uint8_t> ExpressionBytes(const CExpression* expression)
{
    // An empty expression stores nothing here, where a criteria object keeps its empty form.
    if (!expression || expression->IsEmpty()) {
        return {};
    }
    return CCriteria::StoredForm(expression);
}

void ReferItemField(CDataUnknown& item, XAction& action)
{
    XPtr<XChFieldDef> field;
    FindFieldOfId(item, item.GetId(), field);
    if (CDataUnknown* data = field ? field->AsDataObject() : nullptr) {
        action.OnReference(data);
    }
}

}  // namespace ywx
