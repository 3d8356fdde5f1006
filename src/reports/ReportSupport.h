#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/CDataFactory.h"
#include "core/XPtr.h"

namespace ywx {

class CDataHolded;
class CDataUnknown;
class CExpression;
class XAction;
class XChFieldDef;
class XProperty;
class XRefMapper;

// The fields of a text style that its font record and its text-format record carry.
constexpr uint32_t kTextFontFields = 0x41;
constexpr uint32_t kTextFormatFields = 0x3BE;

// A text style as report objects keep it: two shared records of the project's value cache.
struct CTextRecords {
    XPtr<CDataUnknown> font;
    XPtr<CDataUnknown> format;
};

// Fills a text-style property with the fields it asks for (all when it names none) that the
// records hold; false when the property holds no text style.
bool FillTextStyle(const CTextRecords& records, XProperty& property);

// Applies the font part and the text-format part that a text-style property carries through the
// holder's two property ids; fields the property leaves out keep their values.
void ApplyTextStyle(CDataUnknown& holder, const CTextRecords& records, XProperty& property,
                    int32_t fontProperty, int32_t formatProperty);

// Makes the records those of the defaults of a text kind for objects of the owner type code,
// interned in the project's value cache; nothing is recorded.
void SetDefaultTextRecords(CDataUnknown& holder, CTextRecords& records, int kind,
                           int32_t ownerTypeCode);

// Points the member at the shared record of the type whose id the value gives (an id that
// names none empties it), recording the change; false when it stood there already.
bool SetRecordReference(CDataHolded& holder, int32_t propertyId, int32_t typeCode,
                        XPtr<CDataUnknown>& member, const void* value);

// Writes the id of a referenced record. An empty reference (a file that named a record that
// does not exist) is left out, so that a reader keeps its default rather than meet a bad id.
void WriteRecordId(XAction& action, int32_t propertyId, const XPtr<CDataUnknown>& record);
void WriteTextRecords(XAction& action, const CTextRecords& records, int32_t fontProperty,
                      int32_t formatProperty);
// Hands the records to the action as references, empty ones left out.
void ReferTextRecords(XAction& action, const CTextRecords& records);

// Replaces both records by the ones the mapper gives for them.
void RemapTextRecords(XRefMapper& mapper, CTextRecords& records);

// The project's field definition of the id, none for a negative id; answers the id.
int32_t FindFieldOfId(CDataUnknown& object, int32_t id, XPtr<XChFieldDef>& out);

// Asks the item's report to move it to the end of its list, recorded, so that undoing the
// item's deletion (which adds it back at the end) is followed by the move back to its place.
void PlaceItemLast(CDataUnknown& item);

// The display name of a grouping level or column: the given name, else that of the field of
// its id.
QString ItemDisplayName(CDataUnknown& item, const QString& ownName);

// The stored form of an expression; empty for none, for an empty expression and for one that
// cannot be stored.
std::vector<uint8_t> ExpressionBytes(const CExpression* expression);

// An item of a report refers to the field definition its id names, when the project has it.
void ReferItemField(CDataUnknown& item, XAction& action);

// Stores a one-value property (a byte or a 32-bit number) when the value differs, recording
// the change first; false when there was nothing to change.
template <class T>
bool StoreNumber(CDataUnknown& object, int32_t propertyId, T& member, const void* value)
{
    if (!value) {
        return false;
    }
    const T next = *static_cast<const T*>(value);
    if (next == member) {
        return false;
    }
    if (CDataFactory* factory = object.GetDataFactory()) {
        factory->RecordValueChange(&object, propertyId, &member, &next, 0, 0);
    }
    member = next;
    return true;
}

}  // namespace ywx
