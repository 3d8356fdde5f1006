/*
 * Decides which design lists a box design holds, keeps them in step with fields and profile items,
 * and links objects into the content layouts of its box list. Attaching makes the lists that the
 * owner calls for, and ListOnDemand later supplies the field lists that were left out. Creation,
 * deletion and field type notices then add or remove lists and items. Link requests arrive as the
 * kStructureLink property; both design classes read the layouts into a temporary style, let
 * PlaceInBoxLayouts change it, and store it only when something changed.
 */
#include "definitions/CBoxDesign.h"

#include <algorithm>
#include <vector>

#include "core/DataCreators.h"
#include "core/XProject.h"
#include "definitions/CClampingItem.h"
#include "definitions/CDesignList.h"
#include "definitions/CDrawingDefaults.h"
#include "definitions/CPositionDesign.h"
#include "definitions/XChFieldDef.h"
#include "styles/CL6PosStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/IBoxLayoutService.h"
#include "styles/StylePropLists.h"

namespace ywx {

namespace {

// Travels in the extra argument of kStructureLink; any other value there means link.
constexpr int32_t kUnlink = 1;
// Compare for equality, not for a negative value: the row sits in the high 16 bits, so a cell with
// a negative row is itself negative, as row -2, column 0 gives 0xFFFE0000.
constexpr int32_t kNoCell = -1;
constexpr int32_t kNoField = -1;
// The fields of a kind-51 style that hold box content layouts.
constexpr uint32_t kLayoutFields = CL6PosStyle::kMaskBoxLayout | CL6PosStyle::kMaskOwnBoxLayout;
// The look a text keeps when it passes between a link field and a plain one.
constexpr uint32_t kLinkLookFields =
    CTextStyle::kMaskColor | CTextStyle::kMaskUnderline | CTextStyle::kMaskItalic;

using CPosStyleProp = CPropT<CL6PosStyle, kPropL6PositionStyle>;

// The lists of a restriction of the whole project: four levels, then pictures.
constexpr int32_t kProjectRestrictionLists[] = {1, 2, 3, 4, -2};

// Whether an object's kind takes part in the box content layout.
bool LinkableType(int32_t typeCode)
{
    return typeCode == kTypeFieldDef || typeCode == kTypeProfile || typeCode == kTypeCriteria;
}

// Null when the object is null, has no factory, or its factory's owner interface is not an
// XProject, so callers must test the answer.
XProject* ProjectOf(CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return factory ? dynamic_cast<XProject*>(factory->GetOwnerInterface()) : nullptr;
}

// A missing project or an unknown id counts as a plain field, so two unknown fields compare as
// alike in PassTextLook.
bool IsLinkField(XProject* project, int32_t id)
{
    XPtr<XChFieldDef> field;
    return project && project->FindFieldDef(id, &field) && field && field->IsLinkField();
}

// The base type of a type word as the field-value kinds take it.
int ValueKindOf(uint32_t word)
{
    // Only the low byte counts: 0x0105 and 0x0205 both give 5, so a change in the higher bits
    // alone makes no difference to the kinds.
    return static_cast<int>(word & 0xFF);
}

}  // namespace

bool IsLayoutLinkable(CDataUnknown* object)
{
    return object && LinkableType(object->GetTypeCode());
}

bool PlaceInBoxLayouts(XProperty& positionStyle, CDataUnknown* object, bool place, int32_t& cell,
                       ywxl6::ILSBoxLayout** cellLayout)
{
    cell = kNoCell;
    if (cellLayout) {
        *cellLayout = nullptr;
    }
    // The outputs are already cleared here, so a property of another record type, or an absent
    // service, answers false with no cell and no layout.
    auto* style = dynamic_cast<XPropT<CL6PosStyle>*>(&positionStyle);
    ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot();
    if (!style || !service) {
        return false;
    }
    CL6PosStyle& record = style->GetRecord();
    // The service replaces each layout it changes by a changed copy and answers their bits.
    int32_t first = kNoCell;
    int32_t second = kNoCell;
    const int32_t changed =
        service->FindLayoutItemPosition(&record, object, place, &first, &second);
    // A cell counts only when its layout's change bit is set as well. If both layouts report one,
    // the first wins and the second cell is dropped.
    if ((changed & CL6PosStyle::kMaskBoxLayout) && first != kNoCell) {
        cell = first;
        // This is a borrowed pointer to a layout the record holds; the caller must finish with it
        // before it resets the record's layouts.
        if (cellLayout) {
            *cellLayout = record.boxLayout.Get();
        }
    } else if ((changed & CL6PosStyle::kMaskOwnBoxLayout) && second != kNoCell) {
        cell = second;
        if (cellLayout) {
            *cellLayout = record.ownBoxLayout.Get();
        }
    }
    // The answer tells of a change, not of a cell: it can be true while cell is still -1, and the
    // caller must store the style in that case too.
    return changed != 0;
}

// ---- Box design ----

bool CBoxDesign::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    if (owner && owner->GetTypeCode() == kTypeChart) {
        out = XPtr<CDataUnknown>(static_cast<CDataUnknown*>(new CPositionDesign(owner, id)));
    } else {
        out = XPtr<CDataUnknown>(static_cast<CDataUnknown*>(new CBoxDesign(owner, id)));
    }
    return true;
}

CBoxDesign::CBoxDesign(CDataUnknown* owner, int32_t id) : CDesignMap(owner, id) {}

void CBoxDesign::BindCreators()
{
    BindCreateFunction(kTypeBoxDesign, &CBoxDesign::Create);
    BindCreateFunction(kTypeEasyDesign, &CEasyDesign::Create);
    SetDesignDefaultsMaker(&MakeDesignDefaultsMap);
    SetSubChartDesignMaker(&CSubChartDesign::Make);
}

int32_t CBoxDesign::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId == kStructureLink) {
        // The value is the object pointer itself, not a pointer to a value.
        LinkObject(static_cast<CDataUnknown*>(const_cast<void*>(value)), extra == kUnlink);
        return 0;
    }
    return CDataTNamed::SetPropertyById(propertyId, value, extra);
}

bool CBoxDesign::Attach()
{
    if (!CDesignMap::Attach()) {
        return false;
    }
    if (!IsReplayingSteps()) {
        MakeLists();
    }
    return true;
}

void CBoxDesign::MakeLists()
{
    // The first matching case decides: profile items, then the fixed project lists, then no field
    // lists yet, and last a list for each field of the project.
    if (CDataUnknown* profile = FindOwningProfile(this)) {
        XPtr<XIterator> items;
        profile->GetObjects(kTypeProfileItem, &items);
        XPtr<XObj> next;
        while (items && items->Next(next)) {
            if (CDataUnknown* item = next->AsDataObject()) {
                AddList(item->GetId());
            }
            next.ResetObjectPtr();
        }
    } else if (CDataUnknown* rule = FindOwningClampingItem(this); rule && AppliesToProject(rule)) {
        // A restriction of the whole project styles four levels and pictures, not fields.
        for (int32_t id : kProjectRestrictionLists) {
            AddList(id);
        }
    } else if (FieldListsOnDemand()) {
        // The field lists come when they are asked for.
    } else if (XProject* project = ProjectOf(this)) {
        XPtr<XIterator> fields;
        project->GetFieldDefs(&fields);
        XPtr<XObj> next;
        // The ids are gathered first, so that no list is added while the field iterator is being
        // walked.
        std::vector<int32_t> ids;
        while (fields && fields->Next(next)) {
            if (CDataUnknown* field = next->AsDataObject()) {
                ids.push_back(field->GetId());
            }
            next.ResetObjectPtr();
        }
        for (int32_t id : ids) {
            AddList(id);
        }
    }
    // Added in every case, even when field lists wait or there is no project: LinkObject finds the
    // layouts through this list.
    AddList(kBoxListId);
}

// MakeLists, OnObjectCreated and ListOnDemand all rely on this one answer, so a field's list is
// either made early or made on request. For a chart's rules, 10 charts with 5 criteria and 40
// fields would otherwise mean 2000 lists.
bool CBoxDesign::FieldListsOnDemand()
{
    CDataUnknown* owner = GetOwner();
    if (!owner) {
        return false;
    }
    if (owner->GetTypeCode() == kTypeProject) {
        return true;
    }
    // A chart's restriction rule has a list for every field too: a project of many charts,
    // criteria and fields would otherwise hold charts x criteria x fields lists that say nothing.
    // A profile's rules list its items, and a project-wide rule has fixed lists.
    return owner->GetTypeCode() == kTypeClampingItem && !FindOwningProfile(this) &&
           !AppliesToProject(owner);
}

CDesignList* CBoxDesign::ListOnDemand(int32_t id)
{
    CDataFactory* factory = GetDataFactory();
    XProject* project = ProjectOf(this);
    XPtr<XChFieldDef> field;
    // Nothing is made during a replay, for a detached design, or for an id that names no field
    // definition; the caller then gets null.
    if (!factory || !project || factory->IsReplaying() || IsDetached() || !FieldListsOnDemand() ||
        !project->FindFieldDef(id, &field) || !field) {
        return nullptr;
    }
    // Inside an edit the new list is part of it; outside one it is made quietly, as an empty
    // list stands for what the design already said, and stays out of the storage-key register
    // (undo would not take it out when it undoes the design).
    const auto make = [&]() {
        CDesignList* list = AddList(id);
        // A rule's list comes with the items its rule allows for the field.
        auto* rule = dynamic_cast<CClampingItem*>(GetOwner());
        // Applies only when the owner is a rule; a design owned by the project skips it.
        if (list && rule && rule->Matter()) {
            rule->Matter()->OnFieldListMade(list, field.Get());
        }
        return list;
    };
    if (project->GetDoingDepth() > 0) {
        return make();
    }
    // Must be in force before the list is made, and lasts until the function returns.
    CDataFactory::CQuietScope quiet(*factory);
    CDesignList* list = make();
    KeepOutOfKeyRegister(list);
    return list;
}

void CBoxDesign::OnObjectCreated(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    const int32_t type = object->GetTypeCode();
    if (type == kTypeProfileItem || (type == kTypeFieldDef && !FieldListsOnDemand())) {
        AddList(object->GetId());
    }
}

void CBoxDesign::OnObjectDeleted(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    // A field definition goes through both steps below, a profile item only loses its list, and a
    // profile or criteria is only taken out of the layouts.
    const int32_t type = object->GetTypeCode();
    if (type == kTypeProfileItem || type == kTypeFieldDef) {
        if (CDesignList* list = List(object->GetId())) {
            if (CDataFactory* factory = GetDataFactory()) {
                factory->RemoveObject(list);
            }
        }
    }
    if (LinkableType(type)) {
        SetProperty(kStructureLink, object, kUnlink);
    }
}

// The field already carries its new word, so only the old one is passed in. If the old type has
// kinds A, B and C and the new one only B, the items for C and then A are removed; B keeps its
// style. Items for newly gained kinds are not made here.
void CBoxDesign::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    CDataUnknown* field = fieldDef ? fieldDef->AsDataObject() : nullptr;
    CDesignList* list = field ? List(field->GetId()) : nullptr;
    CDataFactory* factory = GetDataFactory();
    if (!list || !factory) {
        return;
    }
    const int32_t* newKinds = nullptr;
    const int newCount = GetFieldValPropIds(&newKinds, ValueKindOf(fieldDef->GetFlags()));
    const int32_t* oldKinds = nullptr;
    const int oldCount = GetFieldValPropIds(&oldKinds, ValueKindOf(oldWord));
    for (int i = oldCount - 1; i >= 0; --i) {
        const int32_t kind = oldKinds[i];
        if (std::find(newKinds, newKinds + newCount, kind) != newKinds + newCount) {
            continue;
        }
        if (CDesignItem* item = list->Item(kind)) {
            factory->RemoveObject(item);
        }
    }
}

void CBoxDesign::LinkObject(CDataUnknown* object, bool unlink)
{
    if (!IsLayoutLinkable(object)) {
        return;
    }
    CDesignList* box = List(kBoxListId);
    CDesignItem* item = box ? box->Item(kPropL6PositionStyle) : nullptr;
    if (!item) {
        return;
    }
    // Holds a reference to the design until the function ends, whatever the calls below release.
    XPtr<CDataUnknown> pin(this);
    // The mask asks for the two layout fields alone, so the other position fields are not part of
    // what is read and stored back.
    XPropAuto<CPosStyleProp> style(kLayoutFields);
    if (!item->GetObjectStyle(0, style)) {
        return;
    }
    int32_t cell = kNoCell;
    ywxl6::ILSBoxLayout* cellLayout = nullptr;
    if (PlaceInBoxLayouts(style, object, !unlink, cell, &cellLayout)) {
        if (cell != kNoCell && cellLayout) {
            // The service slot needs no test here, as PlaceInBoxLayouts answers true only when
            // there is a service.
            const int32_t above = ywxl6::BoxLayoutServiceSlot()->GetFieldIdAt(cellLayout, cell);
            // A cell with no field above it, or one that answers the object itself, passes no
            // look.
            if (above != kNoField && above != object->GetId()) {
                PassTextLook(object->GetId(), above);
            }
        }
        item->CDataUnknown::SetStyle(&style);
    }
    // The cellLayout pointer may refer to one of these layouts, so it must not be used from here
    // on.
    style.boxLayout.ResetObjectPtr();
    style.ownBoxLayout.ResetObjectPtr();
}

void CBoxDesign::PassTextLook(int32_t fieldId, int32_t aboveId)
{
    CDesignList* target = List(fieldId);
    CDesignList* source = List(aboveId);
    if (!target || !source) {
        return;
    }
    XProject* project = ProjectOf(this);
    // Suppose a link field is above a plain one: colour, underline and italic are left out, the
    // rest of the text style passes, and the shadow passes as none. Between two link fields or two
    // plain ones everything passes.
    const bool differ = IsLinkField(project, fieldId) != IsLinkField(project, aboveId);
    for (int32_t kind :
         {static_cast<int32_t>(kPropTextStyle), static_cast<int32_t>(kPropTextShadow)}) {
        CDesignItem* to = target->Item(kind);
        CDesignItem* from = source->Item(kind);
        // A kind for which the source holds nothing is skipped, so the target keeps what it has.
        if (!to || !from || !from->Held()) {
            continue;
        }
        // The source keeps its own look: a copy carries what passes.
        XPtr<XProperty> look;
        if (!from->Held()->Clone(&look) || !look) {
            continue;
        }
        // Taking the bits out of the mask leaves those fields out of the copy, rather than passing
        // a default for them.
        if (differ && kind == kPropTextStyle) {
            look->SetMask(look->GetMask() & ~kLinkLookFields);
        }
        if (differ && kind == kPropTextShadow) {
            if (auto* shadow = dynamic_cast<XPropT<CShadowStyle>*>(look.Get())) {
                shadow->GetRecord().style = CShadowStyle::kShadowNone;
            }
        }
        to->CDataUnknown::SetStyle(look.Get());
    }
}

// ---- Easy design ----

bool CEasyDesign::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(static_cast<CDataUnknown*>(new CEasyDesign(owner, id)));
    return true;
}

int64_t CEasyDesign::GetStorageKey()
{
    constexpr int kKeyTypeShift = 32;
    // The type fills the high 32 bits and the id the low 32: type -16 with id 5 gives
    // 0xFFFFFFF000000005. Without the unsigned cast a negative id would be sign-extended and
    // overwrite the type.
    return (static_cast<int64_t>(kTypeEasyDesign) << kKeyTypeShift) |
           static_cast<uint32_t>(CDataUnknown::GetId());
}

int32_t CEasyDesign::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId != kStructureLink) {
        const int32_t flags = CDesignItem::SetPropertyById(propertyId, value, extra);
        // The base class's nonzero answer serves as the change flags for the factory; the caller
        // itself gets 0.
        if (flags != 0) {
            if (CDataFactory* factory = GetDataFactory()) {
                factory->NotifyChanged(this, static_cast<uint32_t>(flags));
            }
        }
        return 0;
    }
    auto* object = static_cast<CDataUnknown*>(const_cast<void*>(value));
    // Only the position style item holds layouts, so an item of any other kind ignores the link
    // request.
    if (Kind() != kPropL6PositionStyle || !IsLayoutLinkable(object)) {
        return 0;
    }
    XPtr<CDataUnknown> pin(this);
    XPropAuto<CPosStyleProp> style(kLayoutFields);
    if (GetObjectStyle(0, style)) {
        int32_t cell = kNoCell;
        // No layout is asked for, since this path passes no text look; the cell is not used
        // either.
        if (PlaceInBoxLayouts(style, object, extra != kUnlink, cell, nullptr)) {
            CDataUnknown::SetStyle(&style);
        }
    }
    style.boxLayout.ResetObjectPtr();
    style.ownBoxLayout.ResetObjectPtr();
    return 0;
}

void CEasyDesign::OnObjectDeleted(CDataUnknown* object)
{
    if (object && LinkableType(object->GetTypeCode())) {
        // Sent whatever this item's kind is; the kind test in SetPropertyById drops it where there
        // is no layout to change.
        SetProperty(kStructureLink, object, kUnlink);
    }
}

}  // namespace ywx
