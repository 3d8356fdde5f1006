/*
 * Answers an expression's questions about one bound box or person: which fields are shown or
 * empty, what values they hold, and how deep the box sits. SetPosition or SetPerson must run
 * first; each clears the other's pointer and the per-object caches, so at most one kind of object
 * is bound. Field questions pass through FindValueObject, which turns a field definition into the
 * value object of the bound object, and the helpers then read text or raw values from it. Levels
 * and record depths are computed by walking upwards and remembered in maps that outlive the single
 * binding.
 */
#include "expressions/CPosCountContext.h"

#include "core/XDataUnknown.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "core/XVariant.h"
#include "definitions/CFieldDef.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChFieldVal.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "styles/CFieldValStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/FieldTypeWord.h"
#include "styles/IL6BoxLayout.h"
#include "styles/XPropT.h"
#include "util/XLocaleInfo.h"

#include "model/PositionLevel.h"

namespace ywxutils {

using namespace ywx;

namespace {

// Bit of a position layout's flags word: the box is left out of counts.
constexpr uint32_t kLayoutFlagCountExcluded = 0x2000;

const QString& InvalidName()
{
    static const QString name = QStringLiteral("--invalid name--");
    return name;
}

// Yields null both for a null object and for one that is no field definition, so callers need a
// single check.
XChFieldDef* AsField(XObj* field)
{
    return field ? field->AsFieldDef() : nullptr;
}

}  // namespace

CPosCountContext::CPosCountContext(XChProject* project, bool noFormulas)
    : m_project(project), m_noFormulas(noFormulas)
{
}

// Rebinding resets the cached level and depth, but the shown fields are rebuilt only when the
// effective layout differs from the last one. Boxes that share a layout therefore share the list.
CPosCountContext& CPosCountContext::SetPosition(XChPosition* position, ywxl6::ILSBoxLayout* layout)
{
    m_person = nullptr;
    m_position = position;
    m_knownLevel = kUnknown;
    m_knownDepth = kUnknown;
    XPtr<ywxl6::ILSBoxLayout> chosen(layout);
    if (!chosen && position) {
        // The mask asks for the box layout alone, and the mask read back afterwards tells whether
        // the style really supplied one. Otherwise no layout is chosen and no field counts as
        // shown.
        CL6PosStyle style(CL6PosStyle::kMaskBoxLayout);
        if (position->GetL6PositionStyle(style, false) &&
            (style.mask & CL6PosStyle::kMaskBoxLayout)) {
            chosen = style.boxLayout;
        }
    }
    // After a person was bound the lists hold the project's fields, so they are rebuilt even if
    // both layout pointers are null and compare equal.
    if (chosen.Get() != m_layout.Get() || m_shownFromProject) {
        m_layout = chosen;
        m_shownFromProject = false;
        m_shownFields.clear();
        m_shownSet.clear();
        XPtr<XIterator> fields;
        if (m_layout && m_layout->GetFieldDefinitions(&fields) && fields) {
            XPtr<XObj> next;
            while (fields->Next(next)) {
                // The set's insert result filters duplicates, so a field the layout names twice
                // enters the list once, at its first place.
                if (next && m_shownSet.insert(next.Get()).second) {
                    m_shownFields.push_back(next.Get());
                }
                next.ResetObjectPtr();
            }
        }
    }
    return *this;
}

CPosCountContext& CPosCountContext::SetPerson(XChPerson* person)
{
    m_position = nullptr;
    m_person = person;
    m_knownLevel = kUnknown;
    m_knownDepth = kUnknown;
    m_layout.ResetObjectPtr();
    // The project's list is filled once for a run of persons; SetPosition lowers the flag when it
    // replaces the list.
    if (!m_shownFromProject) {
        FillShownFromProject();
    }
    return *this;
}

void CPosCountContext::FillShownFromProject()
{
    m_shownFromProject = true;
    m_shownFields.clear();
    m_shownSet.clear();
    XPtr<XIterator> fields;
    if (m_project) {
        m_project->GetFieldDefs(fields);
    }
    XPtr<XObj> next;
    while (fields && fields->Next(next)) {
        if (next && m_shownSet.insert(next.Get()).second) {
            m_shownFields.push_back(next.Get());
        }
        next.ResetObjectPtr();
    }
}

// Returns null when the project is null, is no XProject, or has no application services.
XLocaleInfo* CPosCountContext::GetTextConverter()
{
    auto* project = dynamic_cast<XProject*>(m_project);
    XIFHolder* host = project ? project->GetApplicationServices() : nullptr;
    return host ? host->GetLocaleInfoIf() : nullptr;
}

// Draws on all the project's field definitions, hidden ones included, and drops those with the
// restriction bit and, under m_noFormulas, the formula fields. The result is true even when the
// list is empty, as it is without a project.
bool CPosCountContext::GetAnyFieldFields(XPtr<XIterator>& out)
{
    out.ResetObjectPtr();
    XPtr<XIterator> fields;
    if (m_project) {
        m_project->GetFieldDefs(fields);
    }
    XPtr<CStdListIterator> list(new CStdListIterator);
    XPtr<XObj> next;
    while (fields && fields->Next(next)) {
        XChFieldDef* field = AsField(next.Get());
        if (field && (field->GetTypeWord() & kTypeWordRestrictionBit) == 0 &&
            !(m_noFormulas && field->GetKind() == kFieldDefKindFormula)) {
            list->Add(next.Get());
        }
        next.ResetObjectPtr();
    }
    out = XPtr<XIterator>(list.Get());
    return true;
}

// Compares by object identity, so a different definition object with the same id counts as hidden,
// and so does null.
bool CPosCountContext::IsFieldHidden(XObj* field)
{
    return m_shownSet.count(field) == 0;
}

// A bound person is never excluded, nor is a box whose layout cannot be read.
bool CPosCountContext::IsCountExcluded()
{
    if (!m_position) {
        return false;
    }
    CPosLayout layout(CPosLayout::kAllFieldsMask);
    return m_position->GetPositionLayout(layout, false) &&
           (layout.layoutFlags & kLayoutFlagCountExcluded) != 0;
}

XPtr<XObj> CPosCountContext::FindValueObject(XObj* field)
{
    XChFieldDef* fieldDef = AsField(field);
    if (!fieldDef) {
        return {};
    }
    const int32_t id = fieldDef->GetId();
    XChPerson* person = m_person;
    // Declared outside the branch because person is a raw pointer into it and is still used for
    // the lookup below.
    XPtr<XChPerson> boxPerson;
    if (m_position) {
        // A box holds its own values (formula fields and the like); a person field's value is
        // the person's, whom the box shows through its record.
        XPtr<XObj> value;
        if (m_position->FindValue(id, value) && value) {
            return value;
        }
        XPtr<XChRecord> record;
        if (!m_position->GetRecord(&record) || !record || !record->GetPerson(boxPerson)) {
            return {};
        }
        person = boxPerson.Get();
    }
    if (person) {
        XPtr<XChFieldVal> value;
        person->FindFieldValue(id, value);
        return XPtr<XObj>(value.Get());
    }
    return {};
}

// Reads the flag from the style of the value object, not of the field definition. Each missing
// link, from the value to the style property, means not excluded.
bool CPosCountContext::IsCalculateExcluded(XObj* field)
{
    if (!m_position) {
        return false;
    }
    XPtr<XObj> value = FindValueObject(field);
    CDataUnknown* data = value ? value->AsDataObject() : nullptr;
    if (!data) {
        return false;
    }
    XPtr<XProperty> property;
    auto* typed = CreateProperty(&property, kPropFieldValStyle)
                      ? dynamic_cast<XPropT<CFieldValStyle>*>(property.Get())
                      : nullptr;
    if (!typed) {
        return false;
    }
    typed->SetMask(CFieldValStyle::kMaskFlag);
    return data->GetStyle(*property, 0) && (typed->GetMask() & CFieldValStyle::kMaskFlag) &&
           typed->GetRecord().flag != 0;
}

int32_t CPosCountContext::ValueTypeOf(XObj* valueObject)
{
    auto value = XPtr<XChFieldVal>::Cast(valueObject);
    return value ? value->GetBaseType() : 0;
}

// Clears out first, so an object without a readable interface leaves an empty variant. Callers
// here ignore the result and judge by the variant's kind.
bool CPosCountContext::GetRawValue(XObj* valueObject, XVariant& out)
{
    out.Clear();
    auto object = XPtr<XObject>::Cast(valueObject);
    return object && object->GetValue(out);
}

// Tries the picture's display name, then the value object's own name if it has one, and last the
// fixed placeholder.
void CPosCountContext::GetPictureText(XObj* valueObject, XVariant& out)
{
    XVariant value;
    GetRawValue(valueObject, value);
    QString text;
    if (value.Kind() == kVarObject && value.GetObject()) {
        if (auto picture = XPtr<XObject>::Cast(value.GetObject())) {
            picture->GetDisplayName(text);
        }
    }
    if (text.isEmpty()) {
        auto object = XPtr<XObject>::Cast(valueObject);
        if (object && object->HasName()) {
            object->GetDisplayName(text);
        } else {
            text = InvalidName();
        }
    }
    out.SetString(text);
}

// A field without a value object is empty, and so is text of length zero. A number 0 or a text of
// one blank is not.
bool CPosCountContext::IsFieldEmpty(XObj* field)
{
    XPtr<XObj> valueObject = FindValueObject(field);
    if (!valueObject) {
        return true;
    }
    XVariant value;
    GetRawValue(valueObject.Get(), value);
    if (ValueTypeOf(valueObject.Get()) == kValueKindPicture) {
        // A picture value without a picture behind it shows nothing.
        return value.Kind() != kVarObject || !value.GetObject();
    }
    return value.Kind() == kVarEmpty || (value.Kind() == kVarText && value.Text().isEmpty());
}

// False means that the bound object has no value object for the field; a value object holding
// nothing still gives true with an empty variant. Pictures come back as text.
bool CPosCountContext::GetFieldValue(XObj* field, XVariant& out, int32_t /*flag*/)
{
    out.Clear();
    XPtr<XObj> valueObject = FindValueObject(field);
    if (!valueObject) {
        return false;
    }
    if (ValueTypeOf(valueObject.Get()) == kValueKindPicture) {
        GetPictureText(valueObject.Get(), out);
        return true;
    }
    GetRawValue(valueObject.Get(), out);
    return true;
}

bool CPosCountContext::GetCheckedFieldValue(XObj* field, XVariant& out, int32_t flag)
{
    // The value objects keep their values in the form the field definition accepts, so the
    // checked value is the stored one.
    return GetFieldValue(field, out, flag);
}

// Gives 0 when no position is bound. Boxes of a kind that is no level link are left to
// GetPositionLevel, and their result stays out of the shared map.
int32_t CPosCountContext::GetLevel()
{
    if (!m_position) {
        return 0;
    }
    if (m_knownLevel != kUnknown) {
        return m_knownLevel;
    }
    // The level counted from the top is kept for every box passed on the way up, so a batch
    // over a chart steps up from each box only to the nearest box already counted.
    if (!IsLevelLinkKind(m_position->GetKind())) {
        m_knownLevel = GetPositionLevel(m_position);
        return m_knownLevel;
    }
    struct SStep {
        XChPosition* position;
        bool counts;  // the step up to this box's parent passes a counted box
    };
    std::vector<SStep> path;
    // Keeps the parents referenced during the walk, since path and current hold only raw pointers.
    std::vector<XPtr<XChPosition>> held;
    std::unordered_set<XChPosition*> onPath;
    XChPosition* current = m_position;
    int32_t base = 0;
    bool stoppedAtKnown = false;
    while (current) {
        auto known = m_countedLevels.find(current);
        if (known != m_countedLevels.end()) {
            base = known->second;
            stoppedAtKnown = true;
            break;
        }
        // A box met twice means the parents form a loop; the walk stops, and the last box added is
        // treated as the top.
        if (!onPath.insert(current).second) {
            break;
        }
        XPtr<XChPosition> parent;
        const int32_t parentKind = PositionLevelStep(current, parent);
        path.push_back({current, parent && IsLevelLinkKind(parentKind)});
        held.push_back(parent);
        current = parent.Get();
    }
    // The highest box of the path builds on the box where the walk stopped, or is the top.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const bool highest = it == path.rbegin();
        // With A above B above C and both steps counted, A gets 1, B 2 and C 3. A later box D
        // under C stops at C's known 3 and gets 4, or stays at 3 if its step does not count.
        base = highest && !stoppedAtKnown ? 1 : base + (it->counts ? 1 : 0);
        m_countedLevels[it->position] = base;
    }
    m_knownLevel = m_countedLevels[m_position];
    return m_knownLevel;
}

// Counts records from the top, which has depth 1. Without a record nothing is cached and out is
// left untouched.
bool CPosCountContext::GetRecordDepth(int32_t& out)
{
    if (m_knownDepth != kUnknown) {
        out = m_knownDepth;
        return out > 0;
    }
    XPtr<XChRecord> record;
    if (!m_position || !m_position->GetRecord(&record) || !record) {
        return false;
    }
    // Up to the first record whose depth is known (or the top), then down again filling in;
    // a chain that comes back to itself is cut where it closes.
    std::vector<XPtr<XChRecord>> path;
    std::unordered_set<XObj*> onPath;
    XPtr<XChRecord> current = record;
    int32_t base = 0;
    while (current) {
        auto known = m_recordDepths.find(current.Get());
        if (known != m_recordDepths.end()) {
            base = known->second;
            break;
        }
        if (!onPath.insert(current.Get()).second) {
            break;
        }
        path.push_back(current);
        XPtr<XChBackBone> up;
        current->GetUp(up);
        // A parent that is no record ends the walk, so the record below it is the top.
        current = XPtr<XChRecord>::Cast(up.Get());
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        // For a new record under one of known depth 2, base starts at 2 and the new record is
        // stored as 3. If the bound record itself is known, path is empty and base is already the
        // answer.
        m_recordDepths[it->Get()] = ++base;
    }
    m_knownDepth = base;
    out = m_knownDepth;
    return out > 0;
}

// Names match in any letter case. ABSLEVEL fails without a record, while RELLEVEL succeeds even
// for a person, with 0; an unknown name leaves out unchanged.
bool CPosCountContext::GetVariable(const QString& name, XVariant& out)
{
    if (name.compare(QStringLiteral("ABSLEVEL"), Qt::CaseInsensitive) == 0) {
        int32_t depth = 0;
        if (!GetRecordDepth(depth)) {
            return false;
        }
        out.SetTypedDouble(depth, kVarNumber);
        return true;
    }
    if (name.compare(QStringLiteral("RELLEVEL"), Qt::CaseInsensitive) == 0) {
        out.SetTypedDouble(GetLevel(), kVarNumber);
        return true;
    }
    return false;
}

}  // namespace ywxutils
