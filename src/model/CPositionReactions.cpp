/*
 * Keeps a box's field values and formats in step with the field definitions, and tidies the group
 * numbers and order of its children. A hierarchy box answers a notice about a definition by making
 * or dropping its own value or format through the data factory, or by passing the notice to the
 * ones it holds. A move to the formula kind is served before the change, a move away from it
 * after. The tidy-up works on a copy of the child list and writes its results through SetProperty.
 */
#include <algorithm>
#include <vector>

#include "core/CFullCopy.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldVal.h"
#include "entities/XChFieldVal.h"
#include "entities/XChScenario.h"
#include "model/CPosition.h"
#include "model/ModelSupport.h"
#include "model/PositionGroups.h"
#include "model/XChPerson.h"
#include "model/XChRecord.h"
#include "model/XChart.h"

namespace ywx {

namespace {

// Largest group size the tidy-up of a grouped arrangement makes.
constexpr int32_t kMaxGroupSize = 16;
bool IsFormulaField(XChFieldDef* fieldDef)
{
    return fieldDef && fieldDef->GetKind() == kFieldDefKindFormula;
}

XChFieldDef* FieldDefOf(CDataUnknown* object)
{
    return object && object->GetTypeCode() == kTypeFieldDef ? object->AsFieldDef() : nullptr;
}

// Copies the whole source value into the target value.
void CopyValue(CDataUnknown* target, CDataUnknown* source)
{
    if (!target || !source || target == source) {
        return;
    }
    CFullCopy copy(target, 0);
    copy.Execute(source);
}

}  // namespace

// ---- Dependants per field ----

CDataUnknown* CPosition::FieldValueOf(int32_t fieldId) const
{
    auto it = m_fieldValues.find(fieldId);
    return it == m_fieldValues.end() ? nullptr : it->second;
}

CDataUnknown* CPosition::FieldFormatOf(int32_t fieldId) const
{
    auto it = m_fieldFormats.find(fieldId);
    return it == m_fieldFormats.end() ? nullptr : it->second;
}

// Any type code other than kTypeFieldVal is looked up in the format map, so callers must pass one
// of the two kinds. Creating and adding are separate steps, and an object that the registry does
// not make is never added.
void CPosition::MakeFieldDependant(int32_t typeCode, int32_t fieldId)
{
    const auto& map = typeCode == kTypeFieldVal ? m_fieldValues : m_fieldFormats;
    CDataFactory* factory = GetDataFactory();
    // A box keeps one value and one format per field: an existing one stays.
    if (!factory || map.count(fieldId) != 0) {
        return;
    }
    XPtr<CDataUnknown> object;
    factory->CreateFromRegistry(this, typeCode, fieldId, object);
    if (object) {
        factory->AddObject(object.Get());
    }
}

void CPosition::DropFieldDependant(int32_t typeCode, int32_t fieldId)
{
    CDataUnknown* object =
        typeCode == kTypeFieldVal ? FieldValueOf(fieldId) : FieldFormatOf(fieldId);
    CDataFactory* factory = GetDataFactory();
    if (!object || !factory) {
        return;
    }
    // The reference keeps the object alive until the factory has finished removing it, since the
    // field map gives only a raw pointer here.
    XPtr<CDataUnknown> hold(object);
    factory->RemoveObject(object);
}

// Walks from the record to its person to the person's value of the field; a missing link anywhere
// gives null. The raw pointer returned is kept alive by hold, so the caller must keep hold for as
// long as it uses the pointer.
CDataUnknown* CPosition::PersonValueOf(int32_t fieldId, XPtr<CDataUnknown>& hold)
{
    hold.ResetObjectPtr();
    XPtr<XChRecord> record;
    XPtr<XChPerson> person;
    XPtr<XChFieldVal> value;
    if (!GetRecord(&record) || !record || !record->GetPerson(person) || !person ||
        !person->FindFieldValue(fieldId, value) || !value) {
        return nullptr;
    }
    hold = XPtr<CDataUnknown>(value->AsDataObject());
    return hold.Get();
}

// The primary chart is the first one the scenario's iterator yields. Charts are compared by the
// identity of their data objects, and a position without a chart object or scenario counts as not
// on it.
bool CPosition::IsOnPrimaryChart()
{
    XPtr<XChScenario> scenario;
    if (!m_chartObject || !GetScenario(&scenario) || !scenario) {
        return false;
    }
    XPtr<XIterator> charts;
    scenario->GetCharts(charts);
    XPtr<XObj> first;
    if (!charts || !charts->Next(first) || !first) {
        return false;
    }
    return first->AsDataObject() == m_chartObject;
}

// ---- Creations and deletions ----

void CPosition::OnObjectCreated(CDataUnknown* object)
{
    XChFieldDef* fieldDef = FieldDefOf(object);
    if (!IsHierarchyBox() || !fieldDef) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    if (IsFormulaField(fieldDef)) {
        MakeFieldDependant(kTypeFieldVal, object->GetId());
    }
    MakeFieldDependant(kTypeFieldFmt, object->GetId());
}

void CPosition::OnObjectDeleted(CDataUnknown* object)
{
    if (!IsHierarchyBox() || !object) {
        return;
    }
    const int32_t type = object->GetTypeCode();
    if (type != kTypeFieldDef && type != kTypeProfile && type != kTypeCriteria) {
        return;
    }
    // The reference keeps the definition usable for its id after the membership has been ended,
    // when the dependants are dropped.
    XPtr<CDataUnknown> hold(object);
    constexpr int32_t kLeaves = 1;
    SetProperty(kPosPropMembership, object, kLeaves);
    if (type == kTypeFieldDef) {
        // Only formula fields have values on boxes; one left from a damaged file goes too.
        DropFieldDependant(kTypeFieldVal, object->GetId());
        DropFieldDependant(kTypeFieldFmt, object->GetId());
    }
}

// ---- Field notices ----

template <class OnValue, class OnFormat>
void CPosition::PassFieldNotice(XChFieldDef* fieldDef, OnValue onValue, OnFormat onFormat)
{
    if (!IsHierarchyBox() || !fieldDef) {
        return;
    }
    const int32_t id = fieldDef->GetId();
    // The kind is read at the moment of the notice, so a value that a box still holds for a field
    // that is not a formula field hears nothing. The format hears the notice whatever the kind.
    if (IsFormulaField(fieldDef)) {
        if (auto* value = dynamic_cast<CFieldVal*>(FieldValueOf(id))) {
            // The callback may lead to the value being removed from the box; the local reference
            // keeps it alive until the callback returns.
            XPtr<CDataUnknown> hold(value);
            onValue(value);
        }
    }
    if (CDataUnknown* format = FieldFormatOf(id)) {
        XPtr<CDataUnknown> hold(format);
        onFormat(format);
    }
}

void CPosition::OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord)
{
    PassFieldNotice(
        fieldDef, [&](CFieldVal* value) { value->BeginFieldTypeChange(fieldDef, newWord); },
        [&](CDataUnknown* format) { format->OnFieldWordChanging(fieldDef, newWord); });
}

void CPosition::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    PassFieldNotice(
        fieldDef, [&](CFieldVal* value) { value->EndFieldTypeChange(fieldDef, oldWord); },
        [&](CDataUnknown* format) { format->OnFieldWordChanged(fieldDef, oldWord); });
}

void CPosition::OnFieldFlagChanging(XChFieldDef* fieldDef)
{
    PassFieldNotice(
        fieldDef, [&](CFieldVal* value) { value->BeginLinkChange(fieldDef); },
        [&](CDataUnknown* format) { format->OnFieldFlagChanging(fieldDef); });
}

void CPosition::OnFieldFlagChanged(XChFieldDef* fieldDef)
{
    PassFieldNotice(
        fieldDef, [&](CFieldVal* value) { value->EndLinkChange(fieldDef); },
        [&](CDataUnknown* format) { format->OnFieldFlagChanged(fieldDef); });
}

// The field's value source moves between the persons (1; 2, read from old files, counts as
// 1) and the boxes (3, formulas).
void CPosition::OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newType)
{
    if (!IsHierarchyBox() || !fieldDef || newType != kFieldDefKindFormula) {
        return;
    }
    const int32_t id = fieldDef->GetId();
    // This must be read before MakeFieldDependant, after which a value is normally there either
    // way. Only a value made just now is filled from the person; one that the box had already
    // keeps its content.
    const bool hadValue = FieldValueOf(id) != nullptr;
    MakeFieldDependant(kTypeFieldVal, id);
    if (hadValue || IsFormulaField(fieldDef)) {
        return;
    }
    // The box starts from what the person held.
    XPtr<CDataUnknown> hold;
    // CopyValue does nothing when either side is null, so a person without a value leaves the new
    // box value as the factory made it.
    CopyValue(FieldValueOf(id), PersonValueOf(id, hold));
}

// Runs when the definition already has its new kind. Going from 3 to 1, a box on the first chart
// copies its value to the person and then drops it, while a box on another chart drops its value
// without copying.
void CPosition::OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t /*oldType*/)
{
    if (!IsHierarchyBox() || !fieldDef || IsFormulaField(fieldDef)) {
        // A field that became a formula keeps the values its boxes were given.
        return;
    }
    const int32_t id = fieldDef->GetId();
    CDataUnknown* own = FieldValueOf(id);
    if (!own) {
        return;
    }
    XPtr<CDataUnknown> holdOwn(own);
    if (IsOnPrimaryChart()) {
        // The boxes of the first chart hand their values to the persons.
        XPtr<CDataUnknown> hold;
        CopyValue(PersonValueOf(id, hold), own);
    }
    DropFieldDependant(kTypeFieldVal, id);
}

// ---- Tidy-up of grouped children at commit ----

void CPosition::NormalizeGroupedArrangement()
{
    // A box that has left its chart (a project being closed) keeps nothing to tidy.
    if (IsDetached() || m_children.empty() || IsReplaying() ||
        !IsGroupedCode(m_branchArrangement)) {
        return;
    }
    // Children before OrdinaryStart take no part in the numbering. The rest are copied out and
    // referenced, because the SetProperty calls below may touch the live list.
    const size_t start = OrdinaryStart();
    std::vector<CPosition*> children(m_children.begin(), m_children.end());
    children.erase(children.begin(), children.begin() + static_cast<ptrdiff_t>(start));
    if (children.empty()) {
        return;
    }
    std::vector<XPtr<CPosition>> hold(children.begin(), children.end());
    const int32_t size = GroupSizeOf(m_branchArrangement);
    int32_t n = size;
    int32_t group = children.front()->m_groupIndex == -1 ? 0 : children.front()->m_groupIndex;
    int32_t count = 0;
    size_t at = 0;
    // Measures the longest run of equal group numbers. The first child with -1 ends the measuring,
    // and every child from there on gets a number in the next loop, even one that has a number
    // already.
    for (; at < children.size(); ++at) {
        const int32_t index = children[at]->m_groupIndex;
        if (index == -1) {
            break;
        }
        if (index != group) {
            group = index;
            count = 0;
        }
        ++count;
        // A group that has outgrown the size raises it to the next even number: with size 4, a
        // fifth child in one group gives 5 + 1 = 6.
        if (count > n) {
            n = count + (count & 1);
        }
    }
    n = std::min(n, kMaxGroupSize);
    // A full last group leaves count at 0 while group stays as it is. With size 4 and indexes 0,
    // 0, 0, 0, -1 the new child first gets 0 too, and RenumberGroups then moves it to group 1.
    count %= n;
    // Children added since the last tidy-up continue the last group.
    for (; at < children.size(); ++at) {
        children[at]->SetProperty(kPosPropGroupIndex, &group, 0);
        if (++count == n) {
            count = 0;
            ++group;
        }
    }
    // A changed size is written into the arrangement code, with its variant and side flags kept,
    // and the method leaves without renumbering.
    if (n != size) {
        const int32_t code = m_branchArrangement;
        const int32_t resized =
            ((n & ~1) << kColumnShift) | CompoundVariant(code) | ArrangementSideFlags(code);
        SetProperty(kPosPropBranchArrangement, &resized, 0);
        return;
    }
    RenumberGroups(children, n);
}

// Closes gaps in the numbers and splits groups longer than groupSize. Old indexes 0, 0, 2, 2, 2
// with size 2 become 0, 0, 1, 1, 2. The test for count above zero stops a group that has just
// filled up from advancing the number twice.
void CPosition::RenumberGroups(const std::vector<CPosition*>& children, int32_t groupSize)
{
    int32_t number = 0;
    int32_t count = 0;
    int32_t last = 0;
    bool seen = false;
    for (CPosition* child : children) {
        if (seen && child->m_groupIndex != last && count > 0) {
            ++number;
            count = 0;
        }
        seen = true;
        // The old index must be saved before SetProperty replaces it, as the next child is
        // compared with the old numbering.
        last = child->m_groupIndex;
        child->SetProperty(kPosPropGroupIndex, &number, 0);
        if (++count == groupSize) {
            ++number;
            count = 0;
        }
    }
}

void CPosition::SortGroupChildren()
{
    if (IsDetached() || (GetState(false) & kStateHasGroups) == 0 || IsReplaying()) {
        return;
    }
    const size_t start = OrdinaryStart();
    if (m_children.size() <= start) {
        return;
    }
    std::vector<CPosition*> children(m_children.begin(), m_children.end());
    children.erase(children.begin(), children.begin() + static_cast<ptrdiff_t>(start));
    auto less = [](CPosition* a, CPosition* b) { return PeerLess(a, b); };
    // Children already in order cause no property writes at all.
    if (std::is_sorted(children.begin(), children.end(), less)) {
        return;
    }
    std::vector<XPtr<CPosition>> hold(children.begin(), children.end());
    SortPeers(children);
    CDataUnknown* previous = nullptr;
    for (CPosition* child : children) {
        // Each child is placed after the one before it, front to back, so the named predecessor
        // already stands in its place. Sorted children A, B, C give the pairs (A, null), (B, A),
        // (C, B).
        CDataUnknown* pair[2] = {child, previous};
        SetProperty(kPosPropPlaceAfter, pair, kTypePosition);
        previous = child;
    }
}

}  // namespace ywx
