#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/XIterator.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "model/RecordLinks.h"

namespace ywxpu {
class IPUPicture;
}

namespace ywx {

class XChartApp;
class XChart;
class XChField;
class XChFieldDef;
class XChPerson;
class XChPosition;
class XChSubChart;
class XChDrawing;
class XIFHolder;
class XProject;
class XUpdator;

// ---- Field values ----

// The value a field shows, as its definition lets it be shown: with format, a text value is
// formatted by the field's definition. False, with an empty value, when the field has none.
bool GetValidatedValue(XChField* element, XVariant& out, bool format);
// The same as text; a value that is no text gives the empty text and false.
bool GetValidatedValueText(XChField* element, QString& out, bool format);
// The element's linked value; without one the value becomes the empty text and the answer false.
bool GetLinkedValue(XChField* element, XVariant& out, bool format);
// The linked value when it is a text; no value or any other value gives the empty text and
// false.
bool GetLinkedValueText(XChField* element, QString& out, bool format);
// The picture of a picture field (base type 5) whose value is a picture object; false and null
// for an empty picture field and for any other field, also one that holds an object.
bool ValueObjectPicture(XChField* fieldValue, XPtr<ywxpu::IPUPicture>& out);
bool GetLinkedPicture(XChField* element, XPtr<ywxpu::IPUPicture>& out);
// Makes the value a copy of the text.
XVariant& AssignValueText(XVariant& value, const QString& text);

// Whether the field type that a field definition or field value reports is a picture field.
bool IsTypeCode5(XChFieldDef* definition);
bool IsTypeCode5(XChField* field);
// Whether the definition's field holds links (flag 0x8 of its field-definition style).
bool IsLinkFieldDef(XChFieldDef* definition);

// ---- Positions ----

// Link kinds of positions that do not count as a level: unnumbered positions and groups.
bool IsKindCode5Or6(XChPosition* position);
bool IsKindCode3(XChPosition* position);
// Bits of the stored state word: 4 a linked box, 0x400 keeps picture fields out of exports.
bool HasFlag4(XChPosition* position);
bool HasFlag0x400(XChPosition* position);
// The level of the box, 1 at the top; -1 for a position of link kind 5 or 6. Owners of kind 5
// or 6 are not counted, but the walk goes on above them.
int32_t CountBranchMembers(XChPosition* position);

// The person with the storage key in the project; false and null when there is none.
bool FindPersonByStorageKey(XProject* project, int64_t key, XPtr<XChPerson>& out);

// Walks the boxes of the sub-chart when its chart still lists it under its id: each position
// before its children, in shown order; the Ex form visits only the boxes of link kinds 2 to 4.
// False, visiting nothing, when the sub-chart is no longer its chart's.
using MemberVisitor = void (*)(XChPosition* position, void* context);
bool VisitIfMember(XChSubChart* subChart, MemberVisitor visitor, void* context);
bool VisitIfMemberEx(XChSubChart* subChart, MemberVisitor visitor, void* context);

// The box of link kind 2 to 4 at the smallest level of the chart; on a tie a kept assistant
// (kind 3) gives way to a box that is none. Null for a chart without such a box.
XPtr<XChPosition> PickProfileElementOfChart(XChart* chart);
// The same for the chart of the application's active view (null without one). Throws
// std::invalid_argument("pApp is null") without an application.
XPtr<XChPosition> PickProfileElement(XChartApp* app);

// ---- Styles of model objects ----

// Whether the object's profile style names an HTML profile (kind 1).
bool IsHtmlProfileObject(XObj* object);
// Whether the drawing is a comment (drawing type 7).
bool IsDrawingType7(XChDrawing* drawing);
// The drawing's text without formatting; false and the empty text for a drawing whose kind has
// no text.
bool GetDrawingPlainText(XChDrawing* drawing, QString& out);

// ---- The application ----

// The kind of the services the application backs its projects with: 3 for this reader, 0 for
// an application with editing services; -1 when the holder names no kind.
int32_t GetBackingKind(XIFHolder* holder);

// ---- Updates ----

// Whether the update changed any person.
bool HasPersonChanges(XUpdator& update);
// Whether the update concerns the object; with null, whether it changed any sub-chart.
bool ConcernsObject(XUpdator& update, XObj* object);
// The changed drawings whose change flags share a bit with the mask; false and null when no
// drawing was changed.
bool GetChangedDrawings(XUpdator& update, uint32_t mask, XPtr<XIterator>& out);
// The change flags the update gathered for all field definitions, for all indexes, and for the
// object or, with null, for all positions; 0 when it changed none.
uint32_t GetFieldDefChangeFlags(XUpdator& update);
uint32_t GetIndexChangeFlags(XUpdator& update);
uint32_t GetPositionChangeFlags(XUpdator& update, XObj* object);
// The field definitions the update deleted, and the charts it deleted and created. The
// iterator is always handed out, empty when there were none; false only without one.
bool GetDeletedFieldDefs(XUpdator& update, XPtr<XIterator>& out);
bool GetDeletedCharts(XUpdator& update, XPtr<XIterator>& out);
bool GetCreatedCharts(XUpdator& update, XPtr<XIterator>& out);

// ---- The field values of one position, field by field ----

// Walks the values that a position holds for a list of fields, in the order of the list. The
// ids are read once, when the walker is made.
class CFieldValueWalker {
public:
    // fields: field definitions (or any objects with an id); position: the box whose values are
    // read. Either may be null.
    CFieldValueWalker(XIterator* fields, XChPosition* position);

    // The next field's id and the position's value for it in out (null when the position has
    // none). After the last id: -1, out null, and the next call starts again at the first id.
    int32_t Next(XPtr<XChField>& out);
    size_t GetCount() const { return m_ids.size(); }

private:
    size_t m_index = 0;
    XChPosition* m_position;
    std::vector<int32_t> m_ids;
};

}  // namespace ywx
