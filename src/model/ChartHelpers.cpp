/*
 * Supplies the containers and small routines that the chart model's classes share. CIdIndexedList
 * keeps an ordered list and an id index in step and owns one reference per entry, CPositionRings
 * keeps circular orders of positions, each ring with an optional head, and CSubChartList allows
 * repeated entries and counts them. The free functions read flags and styles, reorder plain lists,
 * cast objects and walk up the owners. The scope classes at the end set a mode and put the former
 * one back when they are destroyed, so they have to be nested.
 */
#include "model/ChartHelpers.h"

#include <algorithm>

#include "core/CDataCached.h"
#include "core/CProject.h"
#include "core/XProjectMode.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChExpGroup.h"
#include "entities/CChartCache.h"
#include "entities/CScenario.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "model/CHierarchy.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/IBoxLayoutService.h"
#include "styles/IL6BoxLayout.h"
#include "styles/XPropT.h"

namespace ywx {

// ---- CIdIndexedList ----

bool CIdIndexedList::Insert(CDataUnknown* child)
{
    // The index decides: a second child with an id already present is refused before a reference
    // is taken or the order changes.
    if (!child || !m_byId.emplace(child->GetId(), child).second) {
        return false;
    }
    child->AddRef();
    m_items.PushBack(child);
    return true;
}

bool CIdIndexedList::Remove(CDataUnknown* child)
{
    // The look-up goes by id, and the steps below work on the entry that is held under it.
    CDataUnknown* held = child ? FindById(child->GetId()) : nullptr;
    if (!held) {
        return false;
    }
    m_items.Erase(held);
    m_byId.erase(held->GetId());
    // Detach and Release come last, after both containers have dropped the entry, because Release
    // may destroy the object and its id is still needed above.
    held->Detach();
    held->Release();
    return true;
}

// The list's reference moves along with the child, so there is no AddRef, Release or Detach. A
// transfer to the same list is refused, as the id is already there.
bool CIdIndexedList::TransferTo(CIdIndexedList& other, CDataUnknown* child)
{
    if (!Contains(child) || other.ContainsId(child->GetId())) {
        return false;
    }
    m_items.Erase(child);
    m_byId.erase(child->GetId());
    other.m_byId.emplace(child->GetId(), child);
    other.m_items.PushBack(child);
    return true;
}

// Moves the child in front of place, where a place that is not listed means the end. In A, B, C,
// moving A before C gives B, A, C and oldNext becomes B. Moving B before C changes nothing and
// returns false.
bool CIdIndexedList::MoveBefore(CDataUnknown* child, CDataUnknown* place,
                                XPtr<CDataUnknown>* oldNext)
{
    // Cleared first, so that oldNext is null whenever the answer is false.
    if (oldNext) {
        oldNext->ResetObjectPtr();
    }
    if (!Contains(child) || child == place) {
        return false;
    }
    CDataUnknown* next = m_items.Next(child);
    if (m_items.Contains(place) ? next == place : next == nullptr) {
        return false;
    }
    if (oldNext) {
        *oldNext = XPtr<CDataUnknown>(next);
    }
    m_items.Erase(child);
    m_items.InsertBefore(child, place);
    return true;
}

// The mirror of MoveBefore: a place that is not listed means the front. In A, B, C, moving C after
// A gives A, C, B and oldPrev becomes B.
bool CIdIndexedList::MoveAfter(CDataUnknown* child, CDataUnknown* place,
                               XPtr<CDataUnknown>* oldPrev)
{
    if (oldPrev) {
        oldPrev->ResetObjectPtr();
    }
    if (!Contains(child) || child == place) {
        return false;
    }
    CDataUnknown* prev = m_items.Prev(child);
    // A child that already stands at its goal counts as no move, so callers get true only for a
    // real change.
    if (m_items.Contains(place) ? prev == place : prev == nullptr) {
        return false;
    }
    if (oldPrev) {
        *oldPrev = XPtr<CDataUnknown>(prev);
    }
    m_items.Erase(child);
    m_items.InsertAfter(child, place);
    return true;
}

CDataUnknown* CIdIndexedList::FindById(int32_t id) const
{
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

// Compares the object as well as the id, so another object with the same id is not taken for a
// member.
bool CIdIndexedList::Contains(CDataUnknown* child) const
{
    return child && FindById(child->GetId()) == child;
}

void CIdIndexedList::ReleaseAll()
{
    // Works on a copy and empties both containers first, so that code run by a Release finds the
    // list empty. The references are given up from last to first.
    std::vector<CDataUnknown*> items = m_items.View();
    m_items.Clear();
    m_byId.clear();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        (*it)->Release();
    }
}

// ---- CPositionRings ----

XChPosition* CPositionRings::Next(XChPosition* position) const
{
    auto it = m_next.find(position);
    return it == m_next.end() ? nullptr : it->second.next;
}

// The same item may be listed several times; m_counts holds how often, and the erasing methods
// must keep it equal to the entries in m_items.
void CSubChartList::PushBack(CDataUnknown* item)
{
    m_items.push_back(item);
    ++m_counts[item];
}

bool CSubChartList::EraseLast(CDataUnknown* item)
{
    auto count = m_counts.find(item);
    if (count == m_counts.end()) {
        return false;
    }
    // Sub-charts mostly leave from the back of the list.
    auto at = std::find(m_items.rbegin(), m_items.rend(), item);
    if (at != m_items.rend()) {
        // A reverse iterator's base lies one element further on, hence the step with next. From A,
        // B, A this removes the last A, which leaves A, B and a count of 1.
        m_items.erase(std::next(at).base());
    }
    if (--count->second == 0) {
        m_counts.erase(count);
    }
    return true;
}

void CSubChartList::EraseAll(CDataUnknown* item)
{
    // The counts tell at once whether the item is present, so the list is scanned only when there
    // is something to remove.
    if (!item || m_counts.erase(item) == 0) {
        return;
    }
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
}

void CSubChartList::Clear()
{
    m_items.clear();
    m_counts.clear();
}

XChPosition* CPositionRings::Prev(XChPosition* position) const
{
    auto it = m_next.find(position);
    return it == m_next.end() ? nullptr : it->second.prev;
}

// Sets the successor of a position and enters the position first if it is new. To put X between A
// and B, call SetNext(X, B) and then SetNext(A, X): X joins the ring of B, B gets X as its
// predecessor, and X gets A.
void CPositionRings::SetNext(XChPosition* position, XChPosition* next)
{
    auto it = m_next.find(position);
    if (it != m_next.end()) {
        it->second.next = next;
    } else {
        auto joined = m_next.find(next);
        // A new position takes the ring number of its successor if that one is listed, else a
        // fresh number. A position that starts a ring by pointing to itself is not listed yet and
        // so gets a fresh one.
        const uint64_t ring =
            next != position && joined != m_next.end() ? joined->second.ring : ++m_lastRing;
        // The order list comes first, because the entry stores the iterator to its place there,
        // which Erase uses later.
        m_order.push_back(position);
        m_next.emplace(position, SEntry{next, std::prev(m_order.end()), nullptr, ring});
        m_byId.emplace(PositionId(position), position);
    }
    // Predecessors are kept so that leaving a ring does not walk it.
    auto after = m_next.find(next);
    // The predecessor can be noted only if the successor has an entry. For a position that points
    // to itself the entry was just made, so it becomes its own predecessor.
    if (after != m_next.end()) {
        after->second.prev = position;
    }
}

// Takes the position out of the ring's books but leaves the links of its neighbours alone. The
// caller has to read Next and Prev before this call and join them with SetNext.
void CPositionRings::Erase(XChPosition* position)
{
    auto it = m_next.find(position);
    if (it == m_next.end()) {
        return;
    }
    auto head = m_heads.find(it->second.ring);
    // When the head leaves, its ring has no head until SetHead names another one, and HeadOf
    // answers null meanwhile.
    if (head != m_heads.end() && head->second == position) {
        m_heads.erase(head);
    }
    m_order.erase(it->second.at);
    m_next.erase(it);
    // Several positions can share an id, so the pointer picks the right entry. The position must
    // still have the id it was entered with, or its entry is not found.
    auto [first, last] = m_byId.equal_range(PositionId(position));
    for (auto at = first; at != last; ++at) {
        if (at->second == position) {
            m_byId.erase(at);
            break;
        }
    }
}

// The head belongs to the ring number, not to the position, so it counts for all members with that
// number. A position that is not listed is ignored.
void CPositionRings::SetHead(XChPosition* position)
{
    auto it = m_next.find(position);
    if (it != m_next.end()) {
        m_heads[it->second.ring] = position;
    }
}

XChPosition* CPositionRings::HeadOf(XChPosition* position) const
{
    auto it = m_next.find(position);
    if (it == m_next.end()) {
        return nullptr;
    }
    auto head = m_heads.find(it->second.ring);
    return head == m_heads.end() ? nullptr : head->second;
}

XChPosition* CPositionRings::FindMember(int32_t id) const
{
    auto at = m_byId.find(id);
    return at == m_byId.end() ? nullptr : at->second;
}

// The ring counter is not reset, so rings made later get new numbers.
void CPositionRings::Clear()
{
    m_next.clear();
    m_order.clear();
    m_byId.clear();
    m_heads.clear();
}

// ---- General routines ----

uint32_t PositionState(XChPosition* position)
{
    // Null reads as no state bits at all, so the flag tests built on this answer false for it.
    return position ? position->GetState(false) : 0;
}

bool IsBranchOnSubChart(XChPosition* position)
{
    return (PositionState(position) & kPosStateBranchOnSubChart) != 0;
}

bool IsCoManagedSubordinate(XChPosition* position)
{
    return position && position->GetKindCode() == kLinkKindCoManaged;
}

// Null, or a position without a data object, gives kTypeNone instead of an id.
int32_t PositionId(XChPosition* position)
{
    CDataUnknown* data = position ? position->AsDataObject() : nullptr;
    return data ? data->GetId() : kTypeNone;
}

uint32_t GroupStateBits(XChPosition* position)
{
    return PositionState(position) & kPosStateGroupBits;
}

bool IsExcludedFromCharts(CDataUnknown* profile)
{
    if (!profile) {
        return false;
    }
    XPropAuto<CPropT<CProfileStyle, kPropProfileStyle>> style(CProfileStyle::kMaskOption2);
    // The option counts only if the style was read and its mask says that the field is set;
    // otherwise the profile is treated as not hidden.
    return profile->GetStyle(style, 0) && (style.mask & CProfileStyle::kMaskOption2) != 0 &&
           (style.profileOptions & CProfileStyle::kOptionHidden) != 0;
}

bool IsProfileKind3(CDataUnknown* profile)
{
    if (!profile) {
        return false;
    }
    XPropAuto<CPropT<CProfileStyle, kPropProfileStyle>> style(CProfileStyle::kMaskProfileKind);
    return profile->GetStyle(style, 0) && (style.mask & CProfileStyle::kMaskProfileKind) != 0 &&
           style.profileKind == CProfileStyle::kProfileComposite;
}

void EnumerateEntityMapToVisitor(const CObjectMap<CDataUnknown>& map, XAction& visitor)
{
    EnumerateObjectMapToVisitor(map, visitor);
}

void DoNothing() {}

// ---- Ordered lists ----

bool MoveBeforeInList(std::vector<CDataUnknown*>& list, CDataUnknown* element, CDataUnknown* place,
                      XPtr<CDataUnknown>* previous)
{
    if (previous) {
        previous->ResetObjectPtr();
    }
    if (!element || element == place) {
        return false;
    }
    auto at = std::find(list.begin(), list.end(), element);
    if (at == list.end()) {
        return false;
    }
    // A null or unlisted place means the end of the list. In A, B, C, moving B before null gives
    // A, C, B, with A in previous.
    const bool placeListed = place && std::find(list.begin(), list.end(), place) != list.end();
    auto after = std::next(at);
    if (placeListed ? (after != list.end() && *after == place) : after == list.end()) {
        return false;
    }
    // This is the left neighbour from before the move, and it stays null if the element was first.
    // CIdIndexedList::MoveBefore hands back the right neighbour instead.
    if (previous && at != list.begin()) {
        *previous = XPtr<CDataUnknown>(*std::prev(at));
    }
    list.erase(at);
    // Erasing invalidates the iterators from the removed element on, so the place is looked up
    // again.
    auto target = placeListed ? std::find(list.begin(), list.end(), place) : list.end();
    list.insert(target, element);
    return true;
}

bool MoveAfterInList(std::vector<CDataUnknown*>& list, CDataUnknown* element, CDataUnknown* place,
                     XPtr<CDataUnknown>* previous)
{
    if (previous) {
        previous->ResetObjectPtr();
    }
    if (!element || element == place) {
        return false;
    }
    auto at = std::find(list.begin(), list.end(), element);
    if (at == list.end()) {
        return false;
    }
    const bool placeListed = place && std::find(list.begin(), list.end(), place) != list.end();
    // Taken before the erase, both for the test whether the element is already in place and for
    // the caller's previous.
    CDataUnknown* before = at == list.begin() ? nullptr : *std::prev(at);
    if (placeListed ? before == place : before == nullptr) {
        return false;
    }
    if (previous) {
        *previous = XPtr<CDataUnknown>(before);
    }
    list.erase(at);
    // Without a listed place the element goes to the front. In A, B, C, moving C after null gives
    // C, A, B, with B in previous.
    auto target =
        placeListed ? std::next(std::find(list.begin(), list.end(), place)) : list.begin();
    list.insert(target, element);
    return true;
}

bool MakeLevelDesignIterator(XObj* owner, const CObjectMap<CDataUnknown>& designs,
                             XPtr<XIterator>& out)
{
    return MapGetObjects(designs, owner, out);
}

bool MakeDrawingIterator(XObj* /*owner*/, const std::vector<CDataUnknown*>& drawings,
                         XPtr<XIterator>& out)
{
    // The iterator holds what it lists: the chart's lists are indexed and their ordered view
    // is renewed after changes, so an iterator over the view could outlive its entries.
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (CDataUnknown* drawing : drawings) {
        list->Add(drawing);
    }
    list->Reset();
    out = XPtr<XIterator>::Cast(list.Root());
    return true;
}

bool MakeAuxLineIterator(XObj* owner, const std::vector<CDataUnknown*>& lines, XPtr<XIterator>& out)
{
    return MakeDrawingIterator(owner, lines, out);
}

// ---- Typed look-ups ----

namespace {

template <class I>
int32_t IdAs(CDataUnknown* object, XPtr<I>& out)
{
    out = XPtr<I>::Cast(static_cast<XObj*>(object));
    // The id is read only after the cast has succeeded; an object without the interface gives
    // kTypeNone and an empty pointer.
    return out ? object->GetId() : kTypeNone;
}

}  // namespace

int32_t GetIdAsHierarchy(CDataUnknown* object, XPtr<XChHierarchy>& out)
{
    return IdAs(object, out);
}

int32_t GetIdAsClamping(CDataUnknown* object, XPtr<XChClamping>& out)
{
    return IdAs(object, out);
}

int32_t GroupIdIfExpGroup(CDataUnknown* object, XPtr<XChExpGroup>& out)
{
    return IdAs(object, out);
}

int32_t GetIdAsDrawing(CDataUnknown* object, XPtr<XChDrawing>& out)
{
    return IdAs(object, out);
}

bool FindSubChartTyped(CDataUnknown* object, int32_t typeCode, int32_t id, XPtr<XChSubChart>& out)
{
    out.ResetObjectPtr();
    // The qualified call runs the CDataUnknown version even if the object's class overrides the
    // method. The pointer is emptied beforehand, so a null object leaves nothing old in it.
    return object && object->CDataUnknown::FindObjectTyped(typeCode, id, out);
}

bool FindBoxDesignTyped(CDataUnknown* object, int32_t typeCode, int32_t id, XPtr<XChBoxDesign>& out)
{
    out.ResetObjectPtr();
    return object && object->CDataUnknown::FindObjectTyped(typeCode, id, out);
}

// Opens no doing scope of its own; it only empties the result and passes the request on to the
// object.
int32_t CreateChildInDoing(CDataUnknown* object, int32_t typeCode, XPtr<CDataUnknown>& out,
                           int32_t id)
{
    out.ResetObjectPtr();
    return object ? object->CreateObjectTyped(typeCode, out, id) : kTypeNone;
}

// ---- Shared chart routines ----

CHierarchy* FindOwningHierarchy(CDataUnknown* object)
{
    // The walk starts at the object itself, so a hierarchy is its own answer. It ends at the first
    // object with the type code, even if the cast then gives null.
    for (CDataUnknown* p = object; p; p = p->GetOwner()) {
        if (p->GetTypeCode() == kTypeHierarchy) {
            return dynamic_cast<CHierarchy*>(p);
        }
    }
    return nullptr;
}

CProject* GetOwningProject(CDataUnknown* object)
{
    return object ? dynamic_cast<CProject*>(object->GetDataFactory()) : nullptr;
}

bool IsSpanSubCharts(XChart* chart)
{
    return chart && (chart->GetChartFlags() & XChart::kFlagDesignGuard) != 0;
}

// A missing group, a style that cannot be read and a field that is not set all give 0, so callers
// cannot tell them from a stored 0.
int32_t ReadExpGroupSplitMode(CDataUnknown* group)
{
    if (!group) {
        return 0;
    }
    XPropAuto<CPropT<CExpGroupStyle, kPropExpGroupStyle>> style(CExpGroupStyle::kMaskGroupOptions);
    if (!group->GetStyle(style, 0) || (style.mask & CExpGroupStyle::kMaskGroupOptions) == 0) {
        return 0;
    }
    return style.groupOptions;
}

int32_t DrawingSpecialKind(XChDrawing* drawing)
{
    constexpr int32_t kSpecialA = 1;
    constexpr int32_t kSpecialB = 2;
    if (!drawing) {
        return 0;
    }
    // Content A is asked first, so a drawing that has both kinds reports 1 and never 2.
    if (drawing->HasSpecialContentA()) {
        return kSpecialA;
    }
    return drawing->HasSpecialContentB() ? kSpecialB : 0;
}

bool IsOldDrawingType(XChDrawing* drawing)
{
    return drawing && drawing->GetDrawingType() < kDrawingTypeComment;
}

bool IsOlderDrawing(XChDrawing* drawing)
{
    return IsOldDrawingType(drawing) && DrawingSpecialKind(drawing) == 0;
}

// An object that is no CScenario, null included, is passed over without an error.
void AddChartToScenario(CDataUnknown* scenario, CDataUnknown* chart)
{
    if (auto* typed = dynamic_cast<CScenario*>(scenario)) {
        typed->ChartCache().AddChart(chart);
    }
}

void RemoveChartFromScenario(CDataUnknown* scenario, CDataUnknown* chart)
{
    if (auto* typed = dynamic_cast<CScenario*>(scenario)) {
        typed->ChartCache().RemoveChart(chart);
    }
}

// Works like FindOwningHierarchy, with the object itself as the first candidate.
CScenario* FindOwningScenario(CDataUnknown* object)
{
    for (CDataUnknown* p = object; p; p = p->GetOwner()) {
        if (p->GetTypeCode() == kTypeScenario) {
            return dynamic_cast<CScenario*>(p);
        }
    }
    return nullptr;
}

void NotifyDesignList(XObj* designList, int32_t code, void* data)
{
    XPtr<XChDesignList> list = XPtr<XChDesignList>::Cast(designList);
    if (!list) {
        return;
    }
    XPtr<XIterator> items;
    list->GetItems(items);
    XPtr<XObj> next;
    while (items && items->Next(next)) {
        if (XPtr<XChDesignItem> item = XPtr<XChDesignItem>::Cast(next.Get())) {
            item->Notify(code, data);
        }
        // The pointer is emptied before it is handed to Next again. Entries that are no design
        // items are skipped, and the walk goes on.
        next.ResetObjectPtr();
    }
}

// Gives the position its own copy of a box layout, taken from source or from the project's default
// if source is null. Returns false, with nothing written, if the factory, the service or the copy
// is missing.
bool ResetBoxLayout(CDataUnknown* position, XObj* source, bool direct, const BoxLayoutStore& store)
{
    CDataFactory* factory = position ? position->GetDataFactory() : nullptr;
    ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot();
    if (!factory || !service) {
        return false;
    }
    XPtr<CDataCached> defaultLayout;
    if (!source) {
        if (auto* project = dynamic_cast<XProject*>(factory->GetOwnerInterface())) {
            project->GetDefaultBoxLayout(&defaultLayout);
        }
        // The defaultLayout pointer was declared outside this block so that it keeps the default
        // layout alive until the copy is made.
        source = defaultLayout.Root();
    }
    XPtr<ywxl6::ILSBoxLayout> layout = service->MakeLayoutCopy(*factory, source);
    if (!layout) {
        return false;
    }
    XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> style(CL6PosStyle::kMaskBoxLayout);
    // Marks the box layout as the only field, so that no other field of the style is written along
    // with it.
    style.ClearFieldMask(style.GetMarkedMask());
    style.OrFieldMask(CL6PosStyle::kMaskBoxLayout);
    style.boxLayout = layout;
    // The direct way interns the value and hands the record to store, leaving it to the caller to
    // keep it. The other way sets it as a property of the position.
    if (direct) {
        XPtr<CDataCached> record;
        position->InternValue(&style, kTypeL6Root, &record);
        if (store) {
            store(record.Get());
        }
    } else {
        position->SetInternedProperty(&style, nullptr, kPositionPropBoxLayout, kTypeL6Root,
                                      CL6PosStyle::kMaskBoxLayout);
    }
    style.boxLayout.ResetObjectPtr();
    return true;
}

// Finds the project through the object's data factory. If there is none, m_project stays empty and
// the destructor changes nothing.
ProjectModeScope::ProjectModeScope(CDataUnknown* object, int32_t mode)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    XPtr<XProjectMode> project =
        XPtr<XProjectMode>::Cast(factory ? factory->GetOwnerInterface() : nullptr);
    if (project) {
        // Keeps the mode that was in force. With nested scopes, say mode 1 and then mode 2 inside,
        // the inner one restores 1 and the outer one the mode from before.
        m_former = project->SetProjectMode(mode);
        m_project = XPtr<XObj>(project.Get());
    }
}

ProjectModeScope::ProjectModeScope(XProjectMode* project, int32_t mode)
{
    if (project != nullptr) {
        m_former = project->SetProjectMode(mode);
        m_project = XPtr<XObj>(project);
    }
}

ProjectModeScope::~ProjectModeScope()
{
    if (XPtr<XProjectMode> project = XPtr<XProjectMode>::Cast(m_project.Get())) {
        project->SetProjectMode(m_former);
    }
}

ChartSpanScope::ChartSpanScope(XChart* chart, bool on) : m_chart(chart)
{
    if (m_chart) {
        // SetSpanSubCharts answers the former setting, which the destructor puts back, so a scope
        // that changes nothing also restores correctly.
        m_former = m_chart->SetSpanSubCharts(on);
    }
}

ChartSpanScope::~ChartSpanScope()
{
    if (m_chart) {
        m_chart->SetSpanSubCharts(m_former);
    }
}

}  // namespace ywx
