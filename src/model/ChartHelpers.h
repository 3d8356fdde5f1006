#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XPtr.h"
#include "model/CIndexedOrder.h"
#include "model/ObjectMap.h"

namespace ywx {

class CDataCached;
class CHierarchy;
class CProject;
class CScenario;
class XChBoxDesign;
class XChClamping;
class XChExpGroup;
class XChHierarchy;
class XChPosition;
class XChSubChart;
class XProjectMode;
class XChart;
class XChDrawing;

// State bits of a position that the chart code reads.
enum EChartPositionState : uint32_t {
    kPosStateBranchOnSubChart = 0x1,
    kPosStateRefGroupExcluded = 0x10,
    kPosStateGroupBits = 0x70,
    kPosStateInRing = 0x80,
    kPosStateRingHead = 0x800000,
};

// Link kind of a co-managed subordinate.
constexpr int32_t kLinkKindCoManaged = 2;
// Drawing type of a comment; older file versions know only the types below it.
constexpr int32_t kDrawingTypeComment = 7;

// Children of one kind kept in their order, with an index of their ids so that a second child
// with a taken id is refused without a walk, and an index of their places so that moving or
// taking out a child walks nothing. The list holds one reference on every child.
class CIdIndexedList {
public:
    CIdIndexedList() = default;
    CIdIndexedList(const CIdIndexedList&) = delete;
    CIdIndexedList& operator=(const CIdIndexedList&) = delete;
    ~CIdIndexedList() { ReleaseAll(); }

    // Appends the child; false, changing nothing, when a child with its id is listed.
    bool Insert(CDataUnknown* child);
    // When a child with the child's id is listed: takes it out, detaches it and drops the
    // list's reference. Answers whether one was.
    bool Remove(CDataUnknown* child);
    // Hands a listed child, with the list's reference, to the end of the other list; false when
    // it is not listed here or its id is taken there.
    bool TransferTo(CIdIndexedList& other, CDataUnknown* child);
    // Moves a listed child right before place (to the end when place is not listed); false,
    // changing nothing, when it is not listed or already stands there. oldNext receives the
    // child's former successor.
    bool MoveBefore(CDataUnknown* child, CDataUnknown* place, XPtr<CDataUnknown>* oldNext);
    // Moves a listed child right after place (to the front when place is not listed); false
    // when it is not listed or already stands there. oldPrev receives its former predecessor.
    bool MoveAfter(CDataUnknown* child, CDataUnknown* place, XPtr<CDataUnknown>* oldPrev);
    bool ContainsId(int32_t id) const { return m_byId.count(id) != 0; }
    CDataUnknown* FindById(int32_t id) const;
    bool Contains(CDataUnknown* child) const;
    void ReleaseAll();

    const std::vector<CDataUnknown*>& Items() const { return m_items.View(); }
    CDataUnknown* Back() const { return m_items.Back(); }
    bool empty() const { return m_items.Empty(); }
    size_t size() const { return m_items.Size(); }

private:
    CIndexedOrder<CDataUnknown> m_items;
    std::unordered_map<int32_t, CDataUnknown*> m_byId;
};

// Sub-charts of a chart in their order, with a count of each, so that asking whether one is
// listed does not walk the list.
class CSubChartList {
public:
    const std::vector<CDataUnknown*>& Items() const { return m_items; }
    bool Empty() const { return m_items.empty(); }
    size_t Size() const { return m_items.size(); }
    CDataUnknown* Back() const { return m_items.empty() ? nullptr : m_items.back(); }
    bool Contains(CDataUnknown* item) const { return m_counts.count(item) != 0; }
    void PushBack(CDataUnknown* item);
    // Takes out the last occurrence of the item; false when it is not listed.
    bool EraseLast(CDataUnknown* item);
    // Takes out every occurrence of the item.
    void EraseAll(CDataUnknown* item);
    void Clear();

private:
    std::vector<CDataUnknown*> m_items;
    std::unordered_map<CDataUnknown*, size_t> m_counts;
};

// The rings of grouped positions of a chart: each position's successor, and the rings read from
// a file that wait for the end of the copy. Members keep the order in which they joined, so that
// the rings are written in a stable order.
class CPositionRings {
public:
    bool Contains(XChPosition* position) const { return m_next.count(position) != 0; }
    XChPosition* Next(XChPosition* position) const;
    // The member whose successor was last set to this one; null when none is known. Callers
    // check it against Next, which stays the truth.
    XChPosition* Prev(XChPosition* position) const;
    // A member with the id; null when none is in a ring.
    XChPosition* FindMember(int32_t id) const;
    void SetNext(XChPosition* position, XChPosition* next);
    // Notes the member as its ring's head, so that passing the head on does not walk the ring.
    void SetHead(XChPosition* position);
    // The head noted for the member's ring; null when none is noted. Callers check its head
    // bit, which stays the truth.
    XChPosition* HeadOf(XChPosition* position) const;
    void Erase(XChPosition* position);
    void Clear();
    bool Empty() const { return m_next.empty(); }
    // The first member that joined and is still in a ring; null when none is.
    XChPosition* First() const { return m_order.empty() ? nullptr : m_order.front(); }
    const std::list<XChPosition*>& Members() const { return m_order; }

    // Rings read from a file, by their running number.
    std::map<int32_t, std::vector<int32_t>>& Pending() { return m_pending; }

private:
    struct SEntry {
        XChPosition* next;
        std::list<XChPosition*>::iterator at;
        XChPosition* prev = nullptr;
        // The ring the member joined: the one of the member it was put before, or a new one.
        uint64_t ring = 0;
    };
    std::unordered_map<XChPosition*, SEntry> m_next;
    std::list<XChPosition*> m_order;
    // Members by the id they had when they joined, so that a box whose id leads elsewhere
    // still finds its way out.
    std::unordered_multimap<int32_t, XChPosition*> m_byId;
    std::unordered_map<uint64_t, XChPosition*> m_heads;
    uint64_t m_lastRing = 0;
    std::map<int32_t, std::vector<int32_t>> m_pending;
};

// ---- General routines ----

// Stores the pointer with a reference when out is given; answers whether it is set.
template <class T>
bool AssignOut(T* pointer, XPtr<T>* out)
{
    if (out) {
        *out = XPtr<T>(pointer);
    }
    return pointer != nullptr;
}

uint32_t PositionState(XChPosition* position);
bool IsBranchOnSubChart(XChPosition* position);
bool IsCoManagedSubordinate(XChPosition* position);
// The position's data-object id; -1 for none.
int32_t PositionId(XChPosition* position);
// The position's state bits 0x70.
uint32_t GroupStateBits(XChPosition* position);
// Whether the profile is kept from being a chart's profile.
bool IsExcludedFromCharts(CDataUnknown* profile);
// Whether the profile is of profile kind 3.
bool IsProfileKind3(CDataUnknown* profile);
// Hands every object of the map to the action's OnChild, in key order.
void EnumerateEntityMapToVisitor(const CObjectMap<CDataUnknown>& map, XAction& visitor);
void DoNothing();

// ---- Ordered lists of children ----

// Moves element directly before place (to the back when place is null or not listed). Fails,
// with previous emptied, when nothing would move; else previous receives the element's former
// predecessor (null when it was first).
bool MoveBeforeInList(std::vector<CDataUnknown*>& list, CDataUnknown* element, CDataUnknown* place,
                      XPtr<CDataUnknown>* previous);
// The mirror: directly after place (to the front when place is null or not listed).
bool MoveAfterInList(std::vector<CDataUnknown*>& list, CDataUnknown* element, CDataUnknown* place,
                     XPtr<CDataUnknown>* previous);

bool MakeLevelDesignIterator(XObj* owner, const CObjectMap<CDataUnknown>& designs,
                             XPtr<XIterator>& out);
bool MakeDrawingIterator(XObj* owner, const std::vector<CDataUnknown*>& drawings,
                         XPtr<XIterator>& out);
bool MakeAuxLineIterator(XObj* owner, const std::vector<CDataUnknown*>& lines,
                         XPtr<XIterator>& out);

// ---- Typed look-ups and casts: -1 or false with an empty out on failure ----

int32_t GetIdAsHierarchy(CDataUnknown* object, XPtr<XChHierarchy>& out);
int32_t GetIdAsClamping(CDataUnknown* object, XPtr<XChClamping>& out);
int32_t GroupIdIfExpGroup(CDataUnknown* object, XPtr<XChExpGroup>& out);
int32_t GetIdAsDrawing(CDataUnknown* object, XPtr<XChDrawing>& out);
bool FindSubChartTyped(CDataUnknown* object, int32_t typeCode, int32_t id, XPtr<XChSubChart>& out);
bool FindBoxDesignTyped(CDataUnknown* object, int32_t typeCode, int32_t id,
                        XPtr<XChBoxDesign>& out);
// Creates a child of the type under the object inside one undoable doing; -1 takes the type's
// next free id. Answers the new id, or -1 when nothing was made.
int32_t CreateChildInDoing(CDataUnknown* object, int32_t typeCode, XPtr<CDataUnknown>& out,
                           int32_t id);

// ---- Routines shared by the chart code ----

// The first object of the owner chain (the object itself first) that is a hierarchy.
CHierarchy* FindOwningHierarchy(CDataUnknown* object);
CProject* GetOwningProject(CDataUnknown* object);
bool IsSpanSubCharts(XChart* chart);
// The split or display mode of an expression group: field 0x2 of its group style, 0 when
// unset.
int32_t ReadExpGroupSplitMode(CDataUnknown* group);
// 1 or 2 for the drawing's two kinds of special content, else 0.
int32_t DrawingSpecialKind(XChDrawing* drawing);
bool IsOldDrawingType(XChDrawing* drawing);
bool IsOlderDrawing(XChDrawing* drawing);
void AddChartToScenario(CDataUnknown* scenario, CDataUnknown* chart);
void RemoveChartFromScenario(CDataUnknown* scenario, CDataUnknown* chart);
// The scenario of the owner chain; null when there is none.
CScenario* FindOwningScenario(CDataUnknown* object);
// Hands (code, data) to every design item of a design list.
void NotifyDesignList(XObj* designList, int32_t code, void* data);

// The position property that holds the position's box content layout.
constexpr int32_t kPositionPropBoxLayout = 298;
// Stores a shared layout record as a position's box layout without recording anything.
using BoxLayoutStore = std::function<void(CDataCached* record)>;
// Gives the position a fresh copy of the source box content layout (the project's default
// layout when there is none): directly through the store, or as a recorded change of property
// 298. False when no copy could be made.
bool ResetBoxLayout(CDataUnknown* position, XObj* source, bool direct, const BoxLayoutStore& store);

// Sets the project-wide mode for its lifetime and puts the former mode back.
class ProjectModeScope {
public:
    ProjectModeScope(CDataUnknown* object, int32_t mode);
    // For callers that hold the project itself rather than one of its objects; nothing when it
    // is null.
    ProjectModeScope(XProjectMode* project, int32_t mode);
    ~ProjectModeScope();
    ProjectModeScope(const ProjectModeScope&) = delete;
    ProjectModeScope& operator=(const ProjectModeScope&) = delete;

private:
    XPtr<XObj> m_project;
    int32_t m_former = 0;
};

// Sets the chart's span flag for its lifetime and puts the former value back; nothing is
// recorded.
class ChartSpanScope {
public:
    ChartSpanScope(XChart* chart, bool on);
    ~ChartSpanScope();
    ChartSpanScope(const ChartSpanScope&) = delete;
    ChartSpanScope& operator=(const ChartSpanScope&) = delete;

private:
    XPtr<XChart> m_chart;
    bool m_former = false;
};

// The guard that the measuring and formula code names: the same span scope.
using CChartFlagGuard = ChartSpanScope;

}  // namespace ywx
