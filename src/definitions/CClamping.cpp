#include "definitions/CClamping.h"

#include <algorithm>
#include <vector>

#include "core/CDataUnknownTyped.h"
#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ExactCast.h"
#include "core/RecordedMoves.h"
#include "core/StructureValues.h"
#include "core/XProject.h"
#include "definitions/CClampingItem.h"
#include "definitions/CCriteria.h"
#include "definitions/CDesignList.h"
#include "definitions/CDesignMap.h"
#include "definitions/HeldRecords.h"
#include "definitions/XChCriteria.h"
#include "model/ModelSupport.h"
#include "undo/DependentItems.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// Formats before this one count a set's items.
constexpr int32_t kVersionItemsAsChildren = 0x000700F2;

template <class T>
std::vector<XPtr<T>> Snapshot(const CIdList<T>& list)
{
    return std::vector<XPtr<T>>(list.Items().begin(), list.Items().end());
}

}  // namespace

bool CClamping::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    const bool underProject = owner && owner->GetTypeCode() == kTypeProject;
    out = XPtr<CDataUnknown>(new CClamping(owner, id, underProject));
    return true;
}

void CClamping::BindCreators()
{
    BindCreateFunction(kTypeClamping, &CClamping::Create);
    BindCreateFunction(kTypeClampingItem, &CClampingItem::Create);
}

CClamping::CClamping(CDataUnknown* owner, int32_t id, bool appliesToProject)
    : CDataTNamed(owner, id), m_appliesToProject(appliesToProject)
{
}

CClamping::~CClamping()
{
    for (CClampingItem* item : m_items.TakeAll()) {
        item->Release();
    }
}

// ---- XChClamping ----

void CClamping::GetItems(XPtr<XIterator>& out)
{
    MakeOwedRules();
    GetChildList(kTypeClampingItem, out);
}

const CIdList<CClampingItem>& CClamping::Items() const
{
    // The owed rules are already part of what the set answers; making them changes nothing
    // that can be seen.
    const_cast<CClamping*>(this)->MakeOwedRules();
    return m_items;
}

bool CClamping::IsEmptyClamping()
{
    // Asked for every box a chart draws: once the rules are made, the answer is the list's.
    MakeOwedRules();
    if (!m_items.Empty()) {
        return false;
    }
    if (m_rulesCheckedAt == CCriteria::ComingsAndGoings()) {
        return true;
    }
    XPtr<XIterator> criteria;
    if (XProject* project = ProjectOf(this)) {
        project->GetCriteria(&criteria);
    }
    for (const XPtr<XObj>& next : ItemsOf(criteria.Get())) {
        CDataUnknown* data = next->AsDataObject();
        if (data && data->GetId() != kAllBoxesCriteriaId) {
            return false;
        }
    }
    return true;
}

bool CClamping::OwesRule(int32_t criteriaId)
{
    if (criteriaId == kAllBoxesCriteriaId || m_items.FindById(criteriaId)) {
        return false;
    }
    XProject* project = ProjectOf(this);
    return project && project->FindCriteria(criteriaId, nullptr);
}

bool CClamping::InProjectTree()
{
    CDataFactory* factory = GetDataFactory();
    CDataUnknown* root = factory ? factory->GetRootObject() : nullptr;
    constexpr int kMaxOwnerSteps = 1 << 16;
    CDataUnknown* object = this;
    for (int steps = 0; object && steps < kMaxOwnerSteps; ++steps) {
        if (object == root) {
            return true;
        }
        if (object->IsDetached()) {
            return false;
        }
        object = object->GetOwner();
    }
    return false;
}

std::pair<int, int64_t> CClamping::RuleOrder(CDataUnknown* criteria) const
{
    const auto* typed = ExactCast<CCriteria>(criteria);
    const uint64_t arrival = typed ? typed->ArrivalStamp() : 0;
    // The criteria the set met on attaching come in id order (the project's order), those that
    // came later as they came.
    if (arrival > m_attachArrival) {
        return {1, static_cast<int64_t>(arrival)};
    }
    return {0, criteria->GetId()};
}

void CClamping::MakeOwedRules()
{
    const uint64_t criteriaMoves = CCriteria::ComingsAndGoings();
    if (m_rulesCheckedAt == criteriaMoves) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    XProject* project = ProjectOf(this);
    // Undo and redo restore rules from their records; a set outside the project's tree (its
    // owner undone, or not yet attached) waits until it is back; a closing project's last walk
    // over its objects needs none.
    auto* owning = dynamic_cast<CProject*>(factory);
    if (!factory || !project || (owning && owning->IsClosing()) || IsReplayingAny(this) ||
        !InProjectTree()) {
        return;
    }
    m_rulesCheckedAt = criteriaMoves;
    XPtr<CDataUnknown> pin(this);
    struct SOwed {
        std::pair<int, int64_t> order;
        int32_t id;
    };
    std::vector<SOwed> owed;
    XPtr<XIterator> criteria;
    project->GetCriteria(&criteria);
    for (const XPtr<XObj>& next : ItemsOf(criteria.Get())) {
        CDataUnknown* data = next->AsDataObject();
        if (data && data->GetId() != kAllBoxesCriteriaId && !m_items.FindById(data->GetId())) {
            owed.push_back({RuleOrder(data), data->GetId()});
        }
    }
    if (owed.empty()) {
        return;
    }
    std::sort(owed.begin(), owed.end(),
              [](const SOwed& a, const SOwed& b) { return a.order < b.order; });
    // Each goes before the first rule the set holds that it would have made later (a rule whose
    // criteria came back by undo thus takes its old place), or at the end.
    std::vector<std::pair<std::pair<int, int64_t>, CClampingItem*>> held;
    for (CClampingItem* item : m_items.Items()) {
        XPtr<XChCriteria> found;
        if (project->FindCriteria(item->GetId(), &found) && found && found->AsDataObject()) {
            held.emplace_back(RuleOrder(found->AsDataObject()), item);
        }
    }
    // Unrecorded wherever the look comes from: undo must not take away rules that the set had
    // all along. Their lists stay out of the storage-key register for the same reason.
    CDataFactory::CQuietScope quiet(*factory);
    for (const SOwed& rule : owed) {
        AddItemFor(rule.id);
        CClampingItem* made = m_items.FindById(rule.id);
        if (!made) {
            continue;
        }
        for (const auto& [order, item] : held) {
            if (rule.order < order) {
                SObjectPair pair{made, item};
                SetProperty(kStructureBefore, &pair, kTypeClampingItem);
                break;
            }
        }
        if (auto* design = dynamic_cast<CDesignMap*>(made->Design())) {
            for (const auto& [listId, list] : design->Lists()) {
                KeepOutOfKeyRegister(list);
            }
        }
    }
}

void CClamping::UpdateDependentItems(XProperty& property, XChPosition* position, int32_t index)
{
    Utils::UpdateDependentItems(property, position, this, index);
}

bool CClamping::FindItem(int32_t id, XPtr<XChClampingItem>& out)
{
    MakeOwedRules();
    out = XPtr<XChClampingItem>(m_items.FindById(id));
    return !out.IsNull();
}

bool CClamping::AddItem(XPtr<XChClampingItem>* out, XChClampingItem* next)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CDataFactory* factory = GetDataFactory();
    XProject* project = ProjectOf(this);
    if (!factory || !project) {
        return false;
    }
    MakeOwedRules();
    CDoingScope doing(factory);
    XPtr<CDataUnknown> pin(this);
    XPtr<XChCriteria> criteria;
    const int32_t id = project->CreateCriteria(&criteria, kNextFreeId);
    // The new criteria reached this set as it was made; a set the project does not tell makes
    // the item itself.
    if (id != kNextFreeId && !m_items.FindById(id)) {
        AddItemFor(id);
    }
    CClampingItem* item = id == kNextFreeId ? nullptr : m_items.FindById(id);
    if (!item) {
        return false;
    }
    SObjectPair pair{item, next ? ExactCast<CClampingItem>(next->AsDataObject()) : nullptr};
    SetProperty(kStructureBefore, &pair, kTypeClampingItem);
    if (out) {
        *out = XPtr<XChClampingItem>(item);
    }
    return true;
}

// ---- Data object ----

void CClamping::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    if (typeCode != kTypeClampingItem) {
        out.ResetObjectPtr();
        return;
    }
    MakeOwedRules();
    MakeListIterator(static_cast<XChClamping*>(this), m_items, out);
}

bool CClamping::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    if (typeCode == kTypeClampingItem) {
        MakeOwedRules();
    }
    CClampingItem* found = typeCode == kTypeClampingItem ? m_items.FindById(id) : nullptr;
    out = XPtr<CDataUnknown>(found);
    return found != nullptr;
}

void CClamping::TellOwner()
{
    CDataUnknown* owner = GetOwner();
    const int32_t type = owner ? owner->GetTypeCode() : kTypeNone;
    if (type == kTypeProject || type == kTypeChart) {
        ywx::NotifyChanged(owner, kChartRestrictionsChanged);
        ywx::NotifyChanged(owner, kChartLookChanged);
    }
}

int32_t CClamping::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kStructureBefore:
        case kStructureAfter: {
            const auto* pair = static_cast<const SObjectPair*>(value);
            if (extra != kTypeClampingItem || !pair ||
                !MoveInListRecorded(m_items, GetDataFactory(), propertyId, pair->object,
                                    pair->reference)) {
                return 0;
            }
            CDataUnknown* owner = GetOwner();
            if (owner && owner->GetTypeCode() == kTypeChart) {
                TellOwner();
            }
            return 0;
        }
        case kClampingPropItemCount:
            return 0;
        default: {
            const int32_t answer = CDataTNamed::SetPropertyById(propertyId, value, extra);
            if (answer != 0) {
                ywx::NotifyChanged(this, static_cast<uint32_t>(answer));
            }
            return 0;
        }
    }
}

void CClamping::AddItemFor(int32_t criteriaId)
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    XPtr<CDataUnknown> made;
    factory->CreateFromRegistry(this, kTypeClampingItem, criteriaId, made);
    if (made) {
        factory->AddObject(made.Get());
    }
}

bool CClamping::Attach()
{
    if (!CDataTNamed::Attach()) {
        return false;
    }
    // The rules for the project's criteria come when the set is looked at.
    if (!IsReplayingAny(this) && !m_attachedOnce) {
        m_attachedOnce = true;
        m_attachArrival = CCriteria::LastArrivalStamp();
    }
    return true;
}

void CClamping::unComplete()
{
    CDataFactory* factory = GetDataFactory();
    if (factory && !IsReplayingAny(this)) {
        XPtr<CDataUnknown> pin(this);
        while (CClampingItem* first = m_items.Front()) {
            const size_t before = m_items.Size();
            factory->RemoveObject(first);
            if (m_items.Size() == before) {
                break;  // an item that will not go would otherwise hold the loop
            }
        }
    }
    CDataTNamed::unComplete();
}

bool CClamping::AttachChild(CDataUnknown* child)
{
    auto* item = ExactCast<CClampingItem>(child);
    if (!item) {
        return false;
    }
    TellOwner();
    return AttachToList(m_items, item);
}

void CClamping::DetachChild(CDataUnknown* child)
{
    auto* item = ExactCast<CClampingItem>(child);
    if (!item) {
        return;
    }
    TellOwner();
    DetachFromList(m_items, item);
}

// ---- Notices ----

void CClamping::OnObjectCreated(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    // A new criteria's rule is made with the others when the set is next looked at.
    // The rules follow only the fields and profile items that their designs show; telling them
    // of every person and box would cost every rule for every object a file makes.
    const int32_t type = object->GetTypeCode();
    if (type != kTypeFieldDef && type != kTypeProfileItem) {
        return;
    }
    for (const XPtr<CClampingItem>& item : Snapshot(m_items)) {
        item->OnObjectCreated(object);
    }
}

void CClamping::OnObjectDeleted(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    if (object->GetTypeCode() == kTypeCriteria && object->GetId() != kAllBoxesCriteriaId &&
        !IsReplayingAny(this)) {
        CDataFactory* factory = GetDataFactory();
        if (CClampingItem* item = m_items.FindById(object->GetId()); item && factory) {
            factory->RemoveObject(item);
        }
    }
    for (const XPtr<CClampingItem>& item : Snapshot(m_items)) {
        item->OnObjectDeleted(object);
    }
}

void CClamping::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    for (const XPtr<CClampingItem>& item : Snapshot(m_items)) {
        item->OnFieldWordChanged(fieldDef, oldWord);
    }
}

// ---- Writing ----

void CClamping::WriteProperties(XAction& action)
{
    MakeOwedRules();
    if (WriteVersionOf(action) < kVersionItemsAsChildren) {
        const auto count = static_cast<int32_t>(m_items.Size());
        action.OnProperty(kClampingPropItemCount, &count, 0);
    }
    CDataTNamed::WriteProperties(action);
}

void CClamping::WriteChildren(XAction& action)
{
    MakeOwedRules();
    ForEachInListIf(m_items, action, nullptr, nullptr);
    CDataTNamed::WriteChildren(action);
}

}  // namespace ywx
