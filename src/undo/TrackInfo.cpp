/*
 * Turns the member changes recorded for one tracked step into roles (the objects concerned) and
 * values (what a field or comment held), and answers questions from them. CreateTrackInfo picks a
 * class by kind of change; the CTrackInfo constructor passes each entry to CSelector, which keeps
 * what matters for that kind. Roles and values are lists searched from the front, so where several
 * share a code, the first one added answers. Old values are decoded from stored bytes, while new
 * ones are read from the field value as it is when asked. Human infos are cached by info type and
 * compared with the current person and position before reuse.
 */
#include "undo/TrackInfo.h"

#include <cstring>

#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/StructureValues.h"
#include "core/TypeCodes.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldVal.h"
#include "entities/XChDrawing.h"
#include "entities/XChFieldVal.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "model/PositionCodes.h"
#include "model/RecordLinks.h"
#include "model/XChPerson.h"
#include "undo/CRecordHandles.h"
#include "undo/CTracking.h"
#include "undo/ChangeRecordFormat.h"
#include "undo/HumanInfo.h"
#include "undo/TrackCodes.h"

namespace nmTrack {

using namespace ywx;

namespace {

// Keeps bits 8 to 15 of a record kind, so kinds that differ only in the low byte compare equal:
// 0x0312 becomes 0x0300.
constexpr uint32_t kRecordKindMask = 0xFF00;
constexpr int32_t kPropRecordPerson = XChRecord::kPropPersonId;
constexpr int32_t kDateBaseType = kBaseTypeDate;

// Reaches XChPosition through the adaptor base; a null position gives null, so callers can pass
// the result of a failed lookup.
XChPosition* Face(CPosition* position)
{
    return position ? static_cast<detail::CPositionChAdaptor*>(position) : nullptr;
}

// Null unless the object's data side has the position type code and really is a CPosition, which
// lets callers chain it on a role or handle of unknown type.
CPosition* AsPosition(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data && data->GetTypeCode() == kTypePosition ? dynamic_cast<CPosition*>(data) : nullptr;
}

// Object-valued changes hold a 32-bit handle, not a pointer. A missing buffer or one under four
// bytes gives null, and bytes after the fourth are ignored; copying avoids reading through a
// possibly misaligned pointer.
CDataUnknown* ResolveHandle(const CUndoBuf* bytes)
{
    if (!bytes || bytes->GetSize() < sizeof(uint32_t)) {
        return nullptr;
    }
    uint32_t handle = 0;
    std::memcpy(&handle, bytes->GetBytes(), sizeof(handle));
    return CRecordHandles::Instance().Resolve(handle);
}

CTracking* TrackingOfProject(CProject* project)
{
    XChTracking* tracking = project ? project->GetTrackingObject() : nullptr;
    return tracking ? dynamic_cast<CTracking*>(tracking) : nullptr;
}

}  // namespace

// ---- building ----

class CTrackInfo::CSelector {
public:
    CSelector(CTrackInfo& info, int32_t flags) : m_info(info), m_flags(flags) {}

    // Called once per changed member, so one object can arrive several times under different
    // property ids. Entries that don't fit the step's kind of change leave no trace.
    void operator()(const CPduAidData& key, const SMemberChanges& change)
    {
        CDataUnknown* object = key.object;
        if (!object) {
            return;
        }
        const int32_t type = object->GetTypeCode();
        const auto recordKind = static_cast<int32_t>(key.recordKind & kRecordKindMask);
        // True for the "before" entry of a structure record, which is how a deletion recognises
        // that the object itself was removed and not merely altered.
        const bool removedHere = key.propertyId == kStructureBefore &&
                                 recordKind == static_cast<int32_t>(kRecordStructure);
        switch (ChangeKindOf(m_flags)) {
            case kChangeEdit:
                if (type == kTypeFieldVal) {
                    Edit(object, key.propertyId, change);
                }
                break;
            case kChangeAdd:
                // Only the "after" entry of a structure record counts as an addition. A box with a
                // non-hierarchy link adds no role, since the person branch tests the type code.
                if (key.propertyId == kStructureAfter &&
                    recordKind == static_cast<int32_t>(kRecordStructure)) {
                    if (CPosition* box = AsPosition(object);
                        box && IsHierarchyLinkKind(box->GetLinkKind())) {
                        m_info.AddRole(kRoleSubject, object);
                    } else if (type == kTypePerson) {
                        m_info.AddRole(kRolePerson, object);
                    }
                }
                break;
            case kChangeMove:
                // The old value of the owner property is the handle of the previous owner. The
                // subject is recorded even if that handle no longer resolves; then there is simply
                // no former parent.
                if (type == kTypePosition && key.propertyId == kStructureOwner) {
                    m_info.AddRole(kRoleSubject, object);
                    if (CPosition* former = AsPosition(ResolveHandle(change.oldValue.get()))) {
                        m_info.AddRole(kRoleFormerParent, GetRepresentativeBox(former));
                    }
                }
                break;
            case kChangeDelete:
                Delete(object, type, key.propertyId, removedHere, change);
                break;
            case kChangeAssign:
                if (type == kTypeRecord && key.propertyId == kPropRecordPerson) {
                    Assign(object, change);
                }
                break;
            default:
                break;
        }
    }

private:
    // Several properties of one field value may change in a step, so its roles are added once.
    // Comparing with the first role is only a shortcut: for changes on A, B, B the third call sees
    // A first, and the scan then finds B.
    void Edit(CDataUnknown* fieldValue, int32_t propertyId, const SMemberChanges& change)
    {
        if (m_info.RoleObject(kRoleFieldValue) != fieldValue) {
            bool seen = false;
            for (const auto& [role, object] : m_info.m_roles) {
                seen = seen || (role == kRoleFieldValue && object.Get() == fieldValue);
            }
            if (!seen) {
                m_info.AddRole(kRoleFieldValue, fieldValue);
                m_info.AddRole(kRolePerson, fieldValue->GetOwner());
            }
        }
        // A clear entry still names the field value and its owner, but it contributes no old
        // value.
        if (propertyId == kFieldValClear) {
            return;
        }
        // Link text is kept under its own kind so that GetOldText and GetOldValue can't pick up
        // each other's entry.
        m_info.AddValue(propertyId == kFieldValLinkText ? kValueOldLinkText : kValueOld,
                        DecodeValue(propertyId, change.oldValue.get()));
    }

    // The deleted person is found in two ways: through the old handle of a record's person link,
    // or as a person object that left the structure. The former parent and the comment text are
    // read from the objects when the info is built, not from the change bytes.
    void Delete(CDataUnknown* object, int32_t type, int32_t propertyId, bool removedHere,
                const SMemberChanges& change)
    {
        if (type == kTypeRecord && propertyId == kPropRecordPerson) {
            m_info.AddRole(kRolePerson, ResolveHandle(change.oldValue.get()));
        } else if (type == kTypePosition && removedHere) {
            m_info.AddRole(kRoleSubject, object);
            XPtr<XChPosition> manager;
            if (auto* box = dynamic_cast<CPosition*>(object); box && box->GetManager(&manager)) {
                m_info.AddRole(kRoleFormerParent, GetRepresentativeBox(AsPosition(manager.Get())));
            }
        } else if (type == kTypeDrawing) {
            const XPtr<XChDrawing> drawing = XPtr<XChDrawing>::Cast(object);
            if (drawing && drawing->GetDrawingType() == kDrawingComment) {
                XVariant value;
                GetValueOfInterface(object, value);
                m_info.AddValue(kValueComment, value);
            }
        } else if (type == kTypePerson && removedHere) {
            m_info.AddRole(kRolePerson, object);
        }
    }

    // A new handle that resolves means someone was assigned; otherwise the step counts as leaving,
    // and the person comes from the old handle.
    void Assign(CDataUnknown* record, const SMemberChanges& change)
    {
        CDataUnknown* assigned = ResolveHandle(change.newValue.get());
        CDataUnknown* person = assigned ? assigned : ResolveHandle(change.oldValue.get());
        m_info.AddRole(kRolePerson, person);
        CTracking* tracking = TrackingOfProject(m_info.m_project);
        // The tracking's own record-to-position lookup goes first; the first of the record's
        // positions is the fallback. The box can still be null, which AddRole drops.
        CPosition* box = tracking ? tracking->FindHashedPosition(record->GetId()) : nullptr;
        if (!box) {
            if (auto* typed = dynamic_cast<CRecord*>(record);
                typed && !typed->Positions().empty()) {
                box = dynamic_cast<CPosition*>(*typed->Positions().begin());
            }
        }
        // An assignment makes the box both subject and assigned box. Leaving records no subject,
        // only the left box and its co-box owner as former parent, so the parent role has nothing
        // to start from.
        if (assigned) {
            m_info.AddRole(kRoleSubject, box);
            m_info.AddRole(kRoleAssignedBox, box);
        } else {
            m_info.AddRole(kRoleFormerParent, box ? box->GetCoBoxOwner() : nullptr);
            m_info.AddRole(kRoleLeftBox, box);
        }
    }

    CTrackInfo& m_info;
    int32_t m_flags;
};

CTrackInfo::CTrackInfo(CProject* project, int32_t flags, const MemberChangeMap& changes)
    : m_project(project)
{
    // The iteration order of the map fixes the order of roles and values, and with it which entry
    // later lookups return.
    CSelector select(*this, flags);
    for (const auto& [key, change] : changes) {
        select(key, change);
    }
}

bool CreateTrackInfo(XPtr<CTrackInfo>& out, CProject* project, int32_t flags,
                     const MemberChangeMap& changes)
{
    // Edits and moves need no special class and take the default branch.
    switch (ChangeKindOf(flags)) {
        case kChangeAdd:
            out = XPtr<CTrackInfo>(new CAddTrackInfo(project, flags, changes));
            break;
        case kChangeDelete:
            out = XPtr<CTrackInfo>(new CDelTrackInfo(project, flags, changes));
            break;
        case kChangeAssign:
            out = XPtr<CTrackInfo>(new CAssignTrackInfo(project, flags, changes));
            break;
        default:
            out = XPtr<CTrackInfo>(new CTrackInfo(project, flags, changes));
            break;
    }
    return !out.IsNull();
}

// Null is ignored here so that the selector can pass on failed lookups unchecked. Duplicates are
// kept; a caller that wants none must check first, as Edit does.
void CTrackInfo::AddRole(int32_t role, XObj* object)
{
    if (object) {
        m_roles.emplace_back(role, XPtr<XObj>(object));
    }
}

void CTrackInfo::AddValue(int32_t kind, XVariant value)
{
    m_values.emplace_back(kind, std::move(value));
}

// Each type checks its own minimum size, and an unknown property or too few bytes gives an empty
// variant. The exception is text, where no bytes decode to an empty string, still of text kind.
XVariant CTrackInfo::DecodeValue(int32_t propertyId, const CUndoBuf* bytes)
{
    XVariant value;
    const size_t size = bytes ? bytes->GetSize() : 0;
    const uint8_t* data = size ? bytes->GetBytes() : nullptr;
    switch (propertyId) {
        case kPropRecordPerson:
            if (CDataUnknown* object = ResolveHandle(bytes)) {
                value.SetObject(object);
            }
            break;
        case kFieldValText:
        case kFieldValLinkText: {
            // Text of the stored length: whole 16-bit units only.
            std::u16string text(size / sizeof(char16_t), u'\0');
            // Five bytes make two units and the odd byte is dropped; with zero or one byte nothing
            // is copied, so a null data pointer is never read.
            if (!text.empty()) {
                std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
            }
            // Passing the length keeps a zero unit inside the text from ending it early.
            value.SetString(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
            break;
        }
        case kFieldValMoney:
            if (size >= 2 * sizeof(uint32_t)) {
                uint32_t words[2] = {0, 0};
                std::memcpy(words, data, sizeof(words));
                // The low word is stored first: words 5 and 1 give 1 * 4294967296 + 5 =
                // 4294967301. Joining them as unsigned keeps the shift well defined before the
                // sign is applied.
                value = XVariant::InitAmount(static_cast<int64_t>(
                    (static_cast<uint64_t>(words[1]) << 32) | static_cast<uint64_t>(words[0])));
            }
            break;
        case kFieldValNumber:
            if (size >= sizeof(double)) {
                double number = 0;
                std::memcpy(&number, data, sizeof(number));
                // Dates get the number kind here too, as the bytes don't tell them apart;
                // ValueText changes the kind once it knows the field definition.
                value.SetTypedDouble(number, kVarNumber);
            }
            break;
        default:
            break;
    }
    return value;
}

// Finds the box to show for a position in two steps: a group gives way to its manager, or a
// twin-state position to its twin, and then a co-box gives way to one of its managers. If a step
// finds nothing, the box reached so far stands.
CPosition* CTrackInfo::GetRepresentativeBox(CPosition* position)
{
    if (!position) {
        return nullptr;
    }
    CPosition* result = position;
    // Positions with id -1 or an unnumbered link skip the group and twin step but still go through
    // the co-box step.
    if (position->GetId() != -1 && position->GetLinkKind() != kLinkUnnumbered) {
        if (position->IsGroup()) {
            XPtr<XChPosition> manager;
            position->GetManager(&manager);
            if (CPosition* box = AsPosition(manager.Get())) {
                result = box;
            }
        } else if ((position->StoredState() & kStateTwin) != 0 && position->Twin()) {
            result = position->Twin();
        }
    }
    // Tests the result of the first step, not the argument, so a group whose manager is a co-box
    // is carried on to a co-manager.
    if (result->IsCoBox()) {
        XPtr<XChPosition> manager;
        result->GetManager(&manager);
        if (CPosition* owner = AsPosition(manager.Get())) {
            // The first co-managed child not excluded from the reference group represents the
            // co-box, so child order decides between several.
            for (CPosition* child : owner->Children()) {
                if (child->GetLinkKind() == kLinkCoManaged &&
                    (child->StoredState() & kStateRefGroupExcluded) == 0) {
                    return child;
                }
            }
        }
    }
    return result;
}

// ---- roles and human infos ----

XObj* CTrackInfo::RoleObject(int32_t role)
{
    // The parent role is never stored. It is worked out from the subject's owner at the time of
    // the call, so it follows later moves of the subject.
    const int32_t wanted = role == kRoleParent ? kRoleSubject : role;
    for (const auto& [each, object] : m_roles) {
        if (each != wanted) {
            continue;
        }
        if (role != kRoleParent) {
            return object.Get();
        }
        // The first subject settles the answer: if it is not a position or has no owner box, the
        // result is null and later subjects aren't tried.
        CPosition* box = AsPosition(object.Get());
        return box ? GetRepresentativeBox(box->GetOwnerPosition()) : nullptr;
    }
    return nullptr;
}

// Both outputs are cleared first, and the result is true when at least one was filled. The person
// is only a fallback for a subject without a box.
bool CTrackInfo::GetRoleObjects(int32_t infoType, XPtr<XChPerson>* person,
                                XPtr<XChPosition>* position)
{
    if (!person || !position) {
        return false;
    }
    person->ResetObjectPtr();
    position->ResetObjectPtr();
    auto box = [&](int32_t role) {
        *position = XPtr<XChPosition>(Face(AsPosition(RoleObject(role))));
    };
    switch (infoType) {
        case kInfoSubject:
            box(kRoleSubject);
            if (!*position) {
                *person = XPtr<XChPerson>::Cast(RoleObject(kRolePerson));
            }
            break;
        case kInfoFormerParent:
            box(kRoleFormerParent);
            break;
        case kInfoAssignedBox:
            box(kRoleAssignedBox);
            break;
        case kInfoLeftBox:
            box(kRoleLeftBox);
            break;
        default:
            break;
    }
    return !person->IsNull() || !position->IsNull();
}

// For an assignment the subject is person and box together, whereas the base version drops the
// person once a box is found. After leaving, the position stays null and the person alone answers.
bool CAssignTrackInfo::GetRoleObjects(int32_t infoType, XPtr<XChPerson>* person,
                                      XPtr<XChPosition>* position)
{
    if (infoType != kInfoSubject) {
        return CTrackInfo::GetRoleObjects(infoType, person, position);
    }
    if (!person || !position) {
        return false;
    }
    *person = XPtr<XChPerson>::Cast(RoleObject(kRolePerson));
    *position = XPtr<XChPosition>(Face(AsPosition(RoleObject(kRoleSubject))));
    return !person->IsNull() || !position->IsNull();
}

bool CTrackInfo::CreateHumanInfo(XPtr<IHumanInfo>& out, int32_t infoType, XChPerson* person,
                                 XChPosition* position)
{
    return MakeHumanInfo(out, person, position, WantsPerson(infoType));
}

// Changes nothing in the cached info; it only tells whether it still fits. When a person is wanted
// but none was given, the one linked to the position now is looked up, so an info made for a
// previous occupant is rejected.
bool CTrackInfo::RefreshHumanInfo(IHumanInfo* cached, int32_t infoType, XChPerson* person,
                                  XChPosition* position)
{
    if (!cached) {
        return false;
    }
    XPtr<XChPerson> shown(person);
    if (WantsPerson(infoType) && !person) {
        GetRecordLinkedObject(position, shown);
    }
    return cached->IsFor(position, shown.Get());
}

// The roles are resolved before the cache is consulted, so a cached info isn't returned once its
// objects can't be found. A replaced entry is overwritten only after the new info was made; on
// failure out stays null.
bool CTrackInfo::HumanInfo(int32_t infoType, XPtr<IHumanInfo>& out)
{
    out.ResetObjectPtr();
    XPtr<XChPerson> person;
    XPtr<XChPosition> position;
    if (!GetRoleObjects(infoType, &person, &position)) {
        return false;
    }
    auto cached = m_infoCache.find(infoType);
    if (cached != m_infoCache.end() &&
        RefreshHumanInfo(cached->second.Get(), infoType, person.Get(), position.Get())) {
        out = cached->second;
        return true;
    }
    XPtr<IHumanInfo> made;
    if (!CreateHumanInfo(made, infoType, person.Get(), position.Get()) || !made) {
        return false;
    }
    m_infoCache[infoType] = made;
    out = made;
    return true;
}

bool CTrackInfo::GetParentInfo(XPtr<IHumanInfo>& out)
{
    out.ResetObjectPtr();
    CPosition* parent = AsPosition(RoleObject(kRoleParent));
    if (!parent) {
        return false;
    }
    // Made anew on each call and kept out of the cache, since the parent can change between calls.
    out = XPtr<IHumanInfo>(new CHumInfo(Face(parent), nullptr, true));
    return true;
}

bool CTrackInfo::GetFormerParentInfo(XPtr<IHumanInfo>& out)
{
    return HumanInfo(kInfoFormerParent, out);
}

bool CTrackInfo::GetSubjectInfo(XPtr<IHumanInfo>& out)
{
    return HumanInfo(kInfoSubject, out);
}

// Returns 2 for an assigned box, 1 for a left one and 0 for neither. If a step has both, the
// assigned box wins, because it is tried first.
int32_t CTrackInfo::GetAssignmentInfo(XPtr<IHumanInfo>& out)
{
    constexpr int32_t kBoxAssigned = 2;
    constexpr int32_t kBoxLeft = 1;
    if (HumanInfo(kInfoAssignedBox, out)) {
        return kBoxAssigned;
    }
    if (HumanInfo(kInfoLeftBox, out)) {
        return kBoxLeft;
    }
    return 0;
}

bool CTrackInfo::GetFieldValue(XPtr<XChFieldVal>& out)
{
    out = XPtr<XChFieldVal>::Cast(RoleObject(kRoleFieldValue));
    return !out.IsNull();
}

// ---- values ----

bool CTrackInfo::FirstValue(int32_t kind, XVariant& out) const
{
    // With old values 3 and then 5 stored under one kind, 3 is returned. Without a match, out is
    // cleared so no earlier content is left in it.
    for (const auto& [each, value] : m_values) {
        if (each == kind) {
            out = value;
            return true;
        }
    }
    out.Clear();
    return false;
}

bool CTrackInfo::HasTextChange()
{
    XVariant value;
    // Only the presence of an entry counts: a link text that used to be empty is still a change.
    return FirstValue(kValueOldLinkText, value);
}

bool CTrackInfo::GetOldText(QString& out)
{
    XVariant value;
    if (!FirstValue(kValueOldLinkText, value) || value.Kind() != kVarText) {
        return false;
    }
    out = value.Text();
    return true;
}

bool CTrackInfo::GetCurrentText(QString& out)
{
    auto* fieldValue = dynamic_cast<CFieldVal*>(RoleObject(kRoleFieldValue));
    if (!fieldValue) {
        return false;
    }
    out = fieldValue->LinkText();
    return true;
}

bool CTrackInfo::GetOldValue(XVariant& out)
{
    return FirstValue(kValueOld, out);
}

bool CTrackInfo::GetNewValue(XVariant& out)
{
    out.Clear();
    XObj* fieldValue = RoleObject(kRoleFieldValue);
    if (!fieldValue) {
        return false;
    }
    // Read from the live field value, so it includes edits made after the step this info
    // describes.
    return GetValueOfInterface(fieldValue, out);
}

bool CTrackInfo::ValueText(const XVariant& given, QString& out)
{
    const XPtr<XChFieldVal> fieldValue = XPtr<XChFieldVal>::Cast(RoleObject(kRoleFieldValue));
    XPtr<XChFieldDef> definition;
    if (!fieldValue || !fieldValue->GetFieldDef(definition) || !definition) {
        return true;
    }
    // Works on a copy because both the date conversion and the formatting change the value in
    // place.
    XVariant value = given;
    if (value.Kind() == kVarNumber && definition->GetBaseType() == kDateBaseType) {
        value.SetTypedDouble(value.GetDouble(), kVarDate);
    }
    // Text skips the formatting. Any other kind must come back from the definition as text, which
    // the next check confirms before Text() is used.
    if (value.Kind() != kVarText && !definition->FormatValueAsText(value)) {
        return false;
    }
    if (value.Kind() != kVarText) {
        return false;
    }
    out = value.Text();
    return true;
}

bool CTrackInfo::GetOldValueText(QString& out)
{
    XVariant value;
    // Fails when no old value was recorded, for example when the step only held a clear entry.
    if (!GetOldValue(value)) {
        return false;
    }
    return ValueText(value, out);
}

bool CTrackInfo::GetNewValueText(QString& out)
{
    XVariant value;
    if (!GetNewValue(value)) {
        return false;
    }
    return ValueText(value, out);
}

}  // namespace nmTrack
