/*
 * Implements a row item that stands for a field definition: its text is the definition's display
 * name, and its caption is that name followed by a colon and a space. Weight, lines, picture, pair
 * and flags come with the base item, and the pointer to the definition is what this class adds.
 * SetName, SetPropertyById and AcceptAction first ask for the parent row and do nothing without
 * one, so a field has to be attached before its properties are set or written. SetFieldDefDirectly
 * skips that check and sends no change notice.
 */
#include "boxes/ls/CItemField.h"

#include <iterator>

#include "boxes/ls/CBoxLayout.h"
#include "boxes/ls/CItemsRow.h"
#include "boxes/ls/LSStyleAccess.h"
#include "core/CDataFactory.h"
#include "definitions/XChFieldDef.h"
#include "styles/EXProperty.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// The style kinds a field carries, in the order it lists them.
constexpr int32_t kFieldKinds[] = {kPropLSItemStyle, kPropItemLineStyle1, kPropItemLineStyle2};

int32_t IdOf(const XPtr<CDataCached>& record)
{
    return record ? record->GetId() : -1;
}

// The address passed on is that of the parameter, so it is good only until OnProperty returns.
void WriteInt(XAction& action, int32_t id, int32_t value)
{
    action.OnProperty(id, &value, 0);
}

}  // namespace

// Both a null object and an object that is no field definition give -1.
int32_t FieldDefIdOf(XObj* fieldDef)
{
    XChFieldDef* field = fieldDef ? fieldDef->AsFieldDef() : nullptr;
    return field ? field->GetId() : -1;
}

CItemField::CItemField(CDataUnknown* owner, int32_t id) : CLSItem(owner, id, false) {}

XPtr<CItemField> CItemField::Make(CDataUnknown* owner, int32_t id)
{
    XPtr<CItemField> field(new CItemField(owner, id));
    // Defaults are taken on the finished object: during the base constructor a virtual call would
    // not yet reach the overrides of this class.
    field->TakeDefaults();
    return field;
}

bool CItemField::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(Make(owner, id).Get());
    return static_cast<bool>(out);
}

// A field has no style records beyond those of the base item, so there is nothing to fill, and
// m_fieldDef stays empty.
void CItemField::TakeOwnDefaults(CDataUnknown& /*factoryObject*/) {}

// An object that is not a field definition clears the field just as null does. The frozen check
// and the change notice are left to the callers.
void CItemField::SetFieldDefDirectly(XObj* fieldDef)
{
    m_fieldDef = XPtr<XChFieldDef>(fieldDef ? fieldDef->AsFieldDef() : nullptr);
}

// ---- interface ----------------------------------------------------------------------------

bool CItemField::IsEqual(ywxls::ILSInfo* other)
{
    auto* field = dynamic_cast<CItemField*>(other);
    return field && SameItem(*field);
}

bool CItemField::AssignFrom(ywxls::ILSInfo* other)
{
    auto* field = dynamic_cast<CItemField*>(other);
    return field && CopyItem(*field);
}

bool CItemField::SameItem(CLSItem& other)
{
    // The type code is checked first because the static_cast below relies on it.
    if (other.GetTypeCode() != kTypeItemField) {
        return false;
    }
    auto& field = static_cast<CItemField&>(other);
    return &field == this || (SameCommon(field) && m_fieldDef == field.m_fieldDef);
}

bool CItemField::CopyItem(CLSItem& other)
{
    if (other.GetTypeCode() != kTypeItemField) {
        return false;
    }
    auto& field = static_cast<CItemField&>(other);
    // Copying a field onto itself succeeds without a change notice.
    if (&field != this) {
        CopyCommon(field);
        m_fieldDef = field.m_fieldDef;
        NoteLayoutContentChanged(this);
    }
    return true;
}

// Without a definition the result is still set to a string, the empty one.
void CItemField::GetText(XVariant& out)
{
    out.Clear();
    QString name;
    if (m_fieldDef) {
        m_fieldDef->GetDisplayName(name);
    }
    out.SetString(name);
}

int32_t CItemField::GetFieldDef(XPtr<XChFieldDef>* out)
{
    if (out) {
        *out = m_fieldDef;
    }
    return m_fieldDef ? m_fieldDef->GetId() : -1;
}

// The caption needs a definition, the caption flag and a name that is not empty; if one is
// missing, the result stays cleared and the call returns false. A field named Price gives "Price:
// ".
bool CItemField::GetCaption(XVariant& out)
{
    out.Clear();
    if (!m_fieldDef || (m_flags & kFlagShowCaption) == 0) {
        return false;
    }
    XVariant name;
    GetText(name);
    if (name.Text().isEmpty()) {
        return false;
    }
    out.SetString(name.Text() + QStringLiteral(": "));
    return true;
}

int32_t CItemField::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kFieldKinds;
    }
    return static_cast<int32_t>(std::size(kFieldKinds));
}

// ---- data object --------------------------------------------------------------------------

bool CItemField::GetName(XVariant& out)
{
    out.Clear();
    // The name of a field is the definition object and not its text; SetName takes an object back
    // in the same way.
    out.SetObject(m_fieldDef.Root());
    return true;
}

void CItemField::SetName(const XVariant& value)
{
    if (!ParentItemsRow() || IsFrozen()) {
        return;
    }
    SetFieldDefDirectly(value.GetObject());
    NoteLayoutContentChanged(this);
}

// A negative id skips the search, so the -1 that AcceptAction writes for a missing definition
// clears the field. An id that is not found, or a missing factory or root object, clears it too.
void CItemField::SetFieldDefById(int32_t id)
{
    XPtr<CDataUnknown> found;
    CDataFactory* factory = GetDataFactory();
    CDataUnknown* project = factory ? factory->GetRootObject() : nullptr;
    if (project && id >= 0) {
        project->FindObject(kTypeFieldDef, id, &found);
    }
    SetFieldDefDirectly(found ? found.Root() : nullptr);
}

int32_t CItemField::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Without a row nothing is stored, yet the result is 0, the same as after a stored property.
    if (!ParentItemsRow()) {
        return 0;
    }
    if (!value) {
        return CDataUnknown::SetPropertyById(propertyId, value, extra);
    }
    // Reads the integer only when a case calls for it, since value may point to something else: a
    // single byte for the weight or the numbers of the pair.
    const auto number = [value] { return LoadPropertyValue<int32_t>(value); };
    switch (propertyId) {
        case kLSItemPropWeight:
            SetWeight(LoadPropertyValue<int8_t>(value));
            break;
        case kLSItemPropLine1:
            SetCachedRecord(m_line1, kTypeLineFmt, number());
            break;
        case kLSItemPropLine2:
            SetCachedRecord(m_line2, kTypeLineFmt, number());
            break;
        case kLSFieldPropFieldDef:
            SetFieldDefById(number());
            break;
        case kLSFieldPropFlags:
            m_flags = static_cast<uint32_t>(number());
            break;
        case kLSFieldPropPictureObject:
            SetPictureObject(number());
            break;
        case kLSFieldPropPictureInt:
            SetPictureInt(number());
            break;
        case kLSFieldPropPair:
            SetPair(value);
            break;
        default:
            return CDataUnknown::SetPropertyById(propertyId, value, extra);
    }
    NoteLayoutContentChanged(this);
    return 0;
}

void CItemField::AcceptAction(XAction& action)
{
    if (!ParentItemsRow()) {
        return;
    }
    // Objects this field refers to are reported before the properties that carry their ids; empty
    // ones are left out.
    if (CDataUnknown* fieldDef = m_fieldDef ? m_fieldDef.Root()->AsDataObject() : nullptr) {
        action.OnReference(fieldDef);
    }
    for (CDataCached* record : {m_line1.Get(), m_line2.Get()}) {
        if (record) {
            action.OnReference(record);
        }
    }
    XObj* picture = m_picture.GetObject();
    if (CDataUnknown* object = picture ? picture->AsDataObject() : nullptr) {
        action.OnReference(object);
    }
    // A field without a definition is written with none, which a reader takes back as none.
    WriteInt(action, kLSFieldPropFieldDef, m_fieldDef ? m_fieldDef->GetId() : -1);
    WriteInt(action, kLSItemPropLine1, IdOf(m_line1));
    WriteInt(action, kLSItemPropLine2, IdOf(m_line2));
    WriteWeight(action);
    // The two numbers go out as one property, with 2 as the element count.
    const double pair[2] = {m_pair.first, m_pair.second};
    action.OnProperty(kLSFieldPropPair, pair, 2);
    // A picture is written in one form at most: by object id if it has one, otherwise as an
    // integer if it holds one. With neither, no picture property is written.
    if (PictureObjectId() >= 0) {
        WriteInt(action, kLSFieldPropPictureObject, PictureObjectId());
    } else if (m_picture.Kind() == kVarInt) {
        WriteInt(action, kLSFieldPropPictureInt, m_picture.GetInt());
    }
    WriteInt(action, kLSFieldPropFlags, static_cast<int32_t>(m_flags));
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
}

void CItemField::OnFinalRelease()
{
    m_fieldDef.ResetObjectPtr();
    CLSItem::OnFinalRelease();
}

}  // namespace ywx
