/*
 * Implements one box of a chart: its children, its parent and manager, its state, and the matching
 * box on other charts of the hierarchy. The child list holds the ordinary boxes and, when there is
 * one, the assistant group at its front; a co-box may be listed too or be held only by its own
 * pointer. The walking methods give different answers depending on whether the chart counts all
 * boxes or hides those excluded by the reference group, and the Unsplit variants force the first
 * mode for a single call. Where a box has a twin, walks are redirected to it, so that a branch
 * continued on a sub-chart is reached from either side. Peer groups and the split listing are
 * cached per box and must be dropped through ChildrenChanged when children or their state bits
 * change.
 */
#include "model/CPosition.h"

#include <algorithm>
#include <limits>

#include "core/ChartUpkeepNotes.h"
#include "core/ExactCast.h"
#include "core/XProject.h"
#include "entities/COnnector.h"
#include "entities/CFieldFmt.h"
#include "entities/XChConnector.h"
#include "entities/XChField.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CRecord.h"
#include "model/ModelSupport.h"
#include "model/PositionLevel.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"
#include "model/XChart.h"
#include "styles/CPosLayout.h"
#include "styles/PictureRefresh.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// The state bits that the chart's reference-group passes set.
constexpr uint32_t kStateRefGroupMarks =
    kStateRefGroupExcluded | kStateRefGroupMark2 | kStateRefGroupMark3;

// Walks a box's dependants of one kind in id order.
using CDependantIterator = CMapIterator<CDataUnknown, CChildIdMap<CDataUnknown>>;
using CConnectorIterator = CMapIterator<CDataUnknown, CConnectorSlots>;

// The child kept under the id, as the interface asked for (through the class C that makes
// such children); false when there is none.
template <class C, class T>
bool FindMapped(const CChildIdMap<CDataUnknown>& map, int32_t id, XPtr<T>* out)
{
    auto it = map.find(id);
    XPtr<T> found(it == map.end() ? nullptr : CastVia<C, T>(it->second));
    // The answer is taken before the pointer is moved out below, since a moved-from pointer would
    // test as null.
    const bool ok = !found.IsNull();
    if (out) {
        *out = std::move(found);
    }
    return ok;
}

// Bits of the chart's flag word a position reads.
constexpr uint32_t kChartFlagSpan = 0x2;
constexpr uint32_t kChartFlagCollapseDeep = 0x4000;
// From this level on a chart that collapses deep levels reports its boxes collapsed.
constexpr int32_t kCollapsedLevel = 4;
// Walks up a chart end after this many steps: twins may lead sideways, and a damaged file
// could make such a walk circle.
constexpr int32_t kMaxWalkSteps = 1 << 24;

// GetPropIds hands out the address of these tables together with their length, so they need static
// storage and their order is what callers see.
const int32_t kGroupKinds[] = {16, 17, 2, 3};
const int32_t kBoxKinds[] = {16, 17, 2, 3, 18, 51, 0, 1, 60};

// Shared ending of many getters: the output may be null when the caller only wants the yes or no,
// and it is overwritten with null when nothing was found.
template <class T>
bool Answer(T* found, XPtr<T>* out)
{
    if (out) {
        *out = XPtr<T>(found);
    }
    return found != nullptr;
}

// The cast names the adaptor base, so the interface pointer handed out is reached by the same path
// each time.
bool AnswerPosition(CPosition* found, XPtr<XChPosition>* out)
{
    if (out) {
        *out = found ? XPtr<XChPosition>(static_cast<detail::CPositionChAdaptor*>(found))
                     : XPtr<XChPosition>();
    }
    return found != nullptr;
}

// The pointers are copied into a list of its own, so later changes to the children do not disturb
// a walk in progress. Reset puts the reader at the first entry.
void HandOutList(const std::vector<CPosition*>& list, XPtr<XIterator>& out)
{
    XPtr<CStdListIterator> iterator(new CStdListIterator);
    for (CPosition* position : list) {
        iterator->Add(position);
    }
    iterator->Reset();
    out = XPtr<XIterator>(iterator);
}

// The two link kinds that GetState treats alike: they are exempt from the deep collapse and report
// the side bits.
bool IsUnnumberedOrGroup(int32_t kind)
{
    return kind == kLinkUnnumbered || kind == kLinkGroup;
}

}  // namespace

bool CPosition::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CPosition(owner, id));
    return true;
}

CPosition::CPosition(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id)
{
    // The chart and the sub-chart come from the owner position when there is one, so that a
    // deep branch is not walked again for every box.
    if (owner && owner->GetTypeCode() == kTypePosition) {
        // The type code test above is what makes this static cast valid.
        auto* parent = static_cast<CPosition*>(owner);
        m_chartObject = parent->m_chartObject;
        m_chart = parent->m_chart;
        m_owningSubChart = parent->m_owningSubChart;
    } else {
        if (owner && owner->GetTypeCode() == kTypeSubChart) {
            m_owningSubChart = owner;
        }
        // The climb starts at the owner and passes whatever lies between it and the chart, such as
        // a sub-chart. If there is no chart above, neither member is set here, and later methods
        // test both for null.
        for (CDataUnknown* up = owner; up; up = up->GetOwner()) {
            if (up->GetTypeCode() == kTypeChart) {
                // The same chart is kept in two forms, as a data object for owner and identity
                // tests and as an interface for its flags and walks.
                m_chartObject = up;
                m_chart = CastVia<CChart, XChart>(up);
                break;
            }
        }
    }
    // A new box shows a copy of the project's default box content layout.
    CopyDefaultLayout(&m_boxLayout);
}

namespace {

// Children that wait for their release while a position is destroyed. Only the outermost
// destructor releases them, so a deep branch never nests destructors.
thread_local std::vector<CPosition*>* t_pendingRelease = nullptr;

}  // namespace

// One constant set shared by all callers; it is built on the first call.
const CPosition::SOffsets& CPosition::NoOffsets()
{
    static const SOffsets kNone;
    return kNone;
}

// Allocates on first use, so callers always get an object they may write to.
CPosition::SOffsets& CPosition::OwnOffsets()
{
    if (!m_offsets) {
        m_offsets = std::make_unique<SOffsets>();
    }
    return *m_offsets;
}

CPosition::SSeldom& CPosition::Seldom()
{
    if (!m_seldom) {
        m_seldom = std::make_unique<SSeldom>();
    }
    return *m_seldom;
}

// Clearing the home of a box that never had seldom-used data returns without allocating that data
// just to store a null.
void CPosition::SetSplitHome(CHierarchy* home)
{
    if (home || m_seldom) {
        Seldom().splitHome = home;
    }
}

CPosition::~CPosition()
{
    // The hierarchy holds a mark for this box, so it is told before the box goes.
    if (CHierarchy* home = SplitHome()) {
        home->NoteSplitMark(this, false);
        SetSplitHome(nullptr);
    }
    std::vector<CPosition*> local;
    // Whether the thread's list is set tells an outer destructor from a nested one. For a branch
    // A, B, C, A releases B, whose destructor merely adds C to A's list and returns; A then
    // releases C, so the call depth stays the same however deep the branch is.
    const bool outermost = t_pendingRelease == nullptr;
    if (outermost) {
        t_pendingRelease = &local;
    }
    for (CPosition* child : m_children) {
        // The co-box may also stand in the child list. It is left out here and queued once below,
        // so it is not released twice.
        if (child != m_coBox.Get()) {
            t_pendingRelease->push_back(child);
        }
    }
    m_children.clear();
    if (m_coBox) {
        // Detach gives up the reference that the smart pointer held, and the loop below releases
        // it like that of any other child.
        t_pendingRelease->push_back(m_coBox.Detach());
    }
    for (auto* map : {&m_fieldFormats, &m_fieldValues}) {
        for (const auto& entry : *map) {
            entry.second->Release();
        }
        map->clear();
    }
    for (const auto& entry : m_connectors) {
        entry.second->Release();
    }
    m_connectors.clear();
    if (outermost) {
        while (!local.empty()) {
            CPosition* next = local.back();
            // The entry is taken off before its release, because that release may push further
            // children onto the same vector.
            local.pop_back();
            next->Release();
        }
        // The thread's pointer refers to a local vector and must be cleared before this function
        // returns. It stays set until the list is empty, so nested destructors still find it.
        t_pendingRelease = nullptr;
    }
}

// Brings the hierarchy's list of combined boxes in line with this box. The stored home doubles as
// the sign that the box is registered, so a call that changes nothing ends early.
void CPosition::SyncSplitMark()
{
    // Every change of the stored state word ends here: a box that takes reference-group marks
    // tells its project, whose charts then walk for them again at the end of an edit.
    if ((m_stateBits & kStateRefGroupMarks) != 0) {
        NotePositionMarks(GetDataFactory());
    }
    const bool marked = (m_stateBits & kStateCombined) != 0 && !IsNotAttached() && !IsDetached();
    if (marked == (SplitHome() != nullptr)) {
        return;
    }
    if (!marked) {
        // The hierarchy must be told before the home is cleared, since the home is the only way to
        // reach it from here.
        SplitHome()->NoteSplitMark(this, false);
        SetSplitHome(nullptr);
        return;
    }
    CDataUnknown* owner = m_chartObject ? m_chartObject->GetOwner() : nullptr;
    CHierarchy* home = nullptr;
    if (owner && owner->GetTypeCode() == kTypeHierarchy) {
        home = ExactCast<CHierarchy>(owner);
    }
    SetSplitHome(home);
    // If no hierarchy is found the home stays null, the box counts as unregistered, and the next
    // call tries again.
    if (home) {
        home->NoteSplitMark(this, true);
    }
}

bool CPosition::ListsCoBox() const
{
    const CPosition* coBox = m_coBox.Get();
    // A listed co-box sits either first or just after the assistant group, so two places are
    // enough to look at.
    return coBox && ((!m_children.empty() && m_children[0] == coBox) ||
                     (m_children.size() > 1 && m_children[1] == coBox));
}

// Returns the whole branch below this box with children before their parents, without the box
// itself. With children a and b, where a holds c, the order is c, a, b. An explicit stack replaces
// recursion, so deep branches do not use up the call stack, and the counted pointers keep the
// boxes alive while the caller takes the branch apart.
std::vector<XPtr<CPosition>> CPosition::BranchPostOrder()
{
    struct SFrame {
        CPosition* node;
        size_t next;
        bool coBoxDone;
    };
    std::vector<XPtr<CPosition>> order;
    std::vector<SFrame> stack{{this, 0, false}};
    while (!stack.empty()) {
        SFrame& frame = stack.back();
        CPosition* node = frame.node;
        if (frame.next < node->m_children.size()) {
            // The index is advanced before the push, because the push may move the frames and
            // leave the reference to this one dangling.
            CPosition* child = node->m_children[frame.next++];
            stack.push_back({child, 0, false});
            continue;
        }
        if (!frame.coBoxDone) {
            frame.coBoxDone = true;
            // A co-box that is held but not listed would be missed by the child walk, so it is
            // visited here, after the children. The flag is set first so that this happens once
            // per box.
            if (node->m_coBox && !node->ListsCoBox()) {
                stack.push_back({node->m_coBox.Get(), 0, false});
                continue;
            }
        }
        if (node != this) {
            order.emplace_back(node);
        }
        stack.pop_back();
    }
    return order;
}

bool CPosition::IsReplaying() const
{
    return IsReplayingUndo(this);
}

bool CPosition::IsReplayingAny() const
{
    return ywx::IsReplayingAny(this);
}

CDataUnknown* CPosition::GetRecordObject()
{
    return m_record.Get();
}

CPosition* CPosition::GetOwnerPosition() const
{
    CDataUnknown* owner = GetOwner();
    return owner && owner->GetTypeCode() == kTypePosition ? static_cast<CPosition*>(owner)
                                                          : nullptr;
}

CPosition* CPosition::GetCoBoxOwner() const
{
    CPosition* owner = GetOwnerPosition();
    // A box in a group belongs to the box that owns the group, so the search goes one step
    // further. Only one group level is passed.
    if (owner && owner->IsGroup()) {
        return owner->GetOwnerPosition();
    }
    return owner;
}

CPosition* CPosition::GetEffectivePosition()
{
    // The twin bit is reported for every link kind: the stored bit answers without the rest
    // of the state word, whose deep-collapse test walks up the chart.
    return (m_stateBits & kStateTwin) && m_twin ? m_twin : this;
}

// True when boxes excluded by the reference group are to be counted as well, which also holds for
// a box without a chart.
bool CPosition::ChartCountsAllBoxes() const
{
    return !m_chart || m_chart->IsUnsplitOrSuspended();
}

bool CPosition::IsListed(const CPosition* child) const
{
    return ChartCountsAllBoxes() || (child->m_stateBits & kStateRefGroupExcluded) == 0;
}

int32_t CPosition::Level()
{
    return CountedAncestorLevel(this, std::numeric_limits<int32_t>::max());
}

// Builds the reported state from the stored bits, the level and the kind of box; the stored word
// is not handed out as it is. Bits that do not apply to the box's kind are left out even if they
// are stored.
uint32_t CPosition::GetState(bool effective)
{
    uint32_t state = m_stateBits & kStateCommonBits;
    // With the chart's flag set, a box at level 3 keeps its stored answer, while one at level 4 or
    // deeper is reported collapsed. Unnumbered boxes and groups are exempt.
    if (m_chart && (m_chart->GetChartFlags() & kChartFlagCollapseDeep) &&
        !IsUnnumberedOrGroup(m_linkKind) &&
        CountedAncestorLevel(this, kCollapsedLevel) >= kCollapsedLevel) {
        state |= kStateCollapsed;
    }
    if (IsHierarchyBox()) {
        state |= m_stateBits & kStateHierarchyBits;
    } else if (IsCoBox()) {
        // A co-box has no hidden state of its own: it is hidden when all ordinary children of its
        // owner are. One visible child shows it, and an owner without ordinary children leaves it
        // hidden.
        bool allHidden = true;
        if (CPosition* owner = GetOwnerPosition()) {
            for (size_t i = owner->OrdinaryStart(); i < owner->m_children.size(); ++i) {
                if ((owner->m_children[i]->m_stateBits & kStateHidden) == 0) {
                    allHidden = false;
                    break;
                }
            }
        }
        if (allHidden) {
            state |= kStateHidden;
        }
        state |= m_stateBits & kStateCollapsed;
    } else if (IsUnnumberedOrGroup(m_linkKind)) {
        state |= m_stateBits & kStateSideBits;
    }
    // The effective state takes its layout bits from the style lookup. If any step of that fails,
    // the stored bits stay.
    if (effective) {
        XPtr<XProperty> property;
        if (CreateProperty(&property, kPropPositionLayout)) {
            constexpr uint32_t kEffectiveFields = 0x300F0;
            property->SetMask(kEffectiveFields);
            if (GetStyle(*property, 1)) {
                if (auto* layout = dynamic_cast<XPropT<CPosLayout>*>(property.Get())) {
                    state = (state & ~kStateLayoutBits) | (layout->layoutFlags & kStateLayoutBits);
                }
            }
        }
    }
    return state;
}

// Finds the first child that is neither the assistant group nor the co-box: 0 with neither, 1 with
// one of them and 2 with both. It relies on the group standing before the co-box.
size_t CPosition::OrdinaryStart() const
{
    size_t start = 0;
    if (start < m_children.size() && m_children[start] == m_assistantGroup) {
        ++start;
    }
    if (start < m_children.size() && m_coBox && m_children[start] == m_coBox.Get()) {
        ++start;
    }
    return start;
}

bool CPosition::ListingSuppressed()
{
    // Only the box whose branch continues on a sub-chart lists nothing: the box that stands for
    // it at the top of that sub-chart lists the branch, as its layout children do.
    return m_chart && (m_chart->GetChartFlags() & kChartFlagSpan) &&
           (m_stateBits & kStateBranchOnSubChart);
}

void CPosition::ListedChildren(std::vector<CPosition*>& out)
{
    out.clear();
    // The suppression is tested on this box and not on its twin, so it must come before the switch
    // to the effective position.
    if (ListingSuppressed()) {
        return;
    }
    CPosition* p = GetEffectivePosition();
    out.reserve(p->m_children.size());
    for (CPosition* child : p->m_children) {
        if (child != p->m_assistantGroup && p->IsListed(child)) {
            out.push_back(child);
        }
    }
}

// Returns the number of listed children and reports the assistants separately; the group itself
// counts in neither. A child list of the group and two boxes, with three boxes in the group, gives
// 2 and 3 assistants.
int32_t CPosition::GetChildCount(int32_t& assistants)
{
    assistants = 0;
    if (ListingSuppressed()) {
        return 0;
    }
    CPosition* p = GetEffectivePosition();
    CPosition* group = p->m_assistantGroup;
    if (ChartCountsAllBoxes()) {
        if (group) {
            assistants = static_cast<int32_t>(group->m_children.size());
        }
        return static_cast<int32_t>(p->m_children.size() - (group ? 1 : 0));
    }
    // A group that is itself excluded reports no assistants, whatever the state of its members.
    if (group && (group->m_stateBits & kStateRefGroupExcluded) == 0) {
        assistants = static_cast<int32_t>(group->SplitListing().size());
    }
    return static_cast<int32_t>(p->SplitListing().size());
}

int32_t CPosition::GetChild(int32_t index, XPtr<XChPosition>* out)
{
    CPosition* found = nullptr;
    if (index >= 0 && !ListingSuppressed()) {
        CPosition* p = GetEffectivePosition();
        if (ChartCountsAllBoxes()) {
            // The assistant group occupies the first slot, so index 0 means the second entry when
            // there is a group and the first when there is none.
            const size_t at = static_cast<size_t>(index) + (p->m_assistantGroup ? 1 : 0);
            if (at < p->m_children.size()) {
                found = p->m_children[at];
            }
        } else {
            // The split listing already leaves the group out, so the index needs no shift here.
            const std::vector<CPosition*>& listed = p->SplitListing();
            if (static_cast<size_t>(index) < listed.size()) {
                found = listed[static_cast<size_t>(index)];
            }
        }
    }
    AnswerPosition(found, out);
    // The result is the child's link kind, with -1 for an index out of range; callers may use it
    // without asking for the child.
    return found ? found->m_linkKind : -1;
}

XChPosition* CPosition::GetChildKind(int32_t index, int32_t& kind)
{
    XPtr<XChPosition> child;
    kind = GetChild(index, &child);
    // The local counted pointer ends with this call, so the caller gets a plain pointer without a
    // reference of its own.
    return child.Get();
}

bool CPosition::GetAssistantGroup(XPtr<XChPosition>* out)
{
    CPosition* group = ListingSuppressed() ? nullptr : GetEffectivePosition()->m_assistantGroup;
    if (group && !IsListed(group)) {
        group = nullptr;
    }
    return AnswerPosition(group, out);
}

int32_t CPosition::GetAssistant(int32_t index, XPtr<XChPosition>* out)
{
    XPtr<XChPosition> group;
    if (!GetAssistantGroup(&group)) {
        AnswerPosition(nullptr, out);
        return -1;
    }
    // The group is asked as an ordinary parent, so the chart's current mode applies to its members
    // as well.
    return group->GetChild(index, out);
}

XChPosition* CPosition::GetGroupMember(int32_t index)
{
    XPtr<XChPosition> member;
    GetAssistant(index, &member);
    return member.Get();
}

// The parent as a walk sees it, which can differ from the stored owner. An unnumbered box ends the
// walk even if it has an owner position.
CPosition* CPosition::WalkParent() const
{
    CPosition* owner = m_linkKind == kLinkUnnumbered ? nullptr : GetOwnerPosition();
    if (owner && m_chart && (m_chart->GetChartFlags() & kChartFlagSpan) &&
        (owner->m_stateBits & kStateBranchOnSubChart) && owner->m_twin) {
        // The owner whose branch continues on a sub-chart lists no children, so its twin, which
        // does list them, is given as the parent. Walking down and back up therefore ends at the
        // same box.
        owner = owner->m_twin;
    }
    return owner;
}

int32_t CPosition::GetParent(XPtr<XChPosition>* out)
{
    CPosition* owner = WalkParent();
    AnswerPosition(owner, out);
    // The kind returned is the parent's, not this box's; -1 means the walk has reached the top.
    return owner ? owner->m_linkKind : -1;
}

void CPosition::GetChildren(XPtr<XIterator>& out)
{
    std::vector<CPosition*> listed;
    ListedChildren(listed);
    HandOutList(listed, out);
}

int32_t CPosition::GetManager(XPtr<XChPosition>* out)
{
    // Passes through groups and unnumbered positions; each step goes one owner up.
    CPosition* current = this;
    for (int32_t steps = 0; current && steps < kMaxWalkSteps; ++steps) {
        XPtr<XChPosition> parent;
        const int32_t kind = current->GetParent(&parent);
        if (kind < 0) {
            break;
        }
        // This range test depends on the numeric order of the link kinds: everything from co-box
        // to subordinate counts as a manager.
        if (kind >= kLinkCoBox && kind <= kLinkSubordinate) {
            if (out) {
                *out = parent;
            }
            return kind;
        }
        current = dynamic_cast<CPosition*>(parent.Get());
    }
    AnswerPosition(nullptr, out);
    return -1;
}

XChPosition* CPosition::GetBackboneAncestor(int32_t& kind)
{
    XPtr<XChPosition> manager;
    kind = GetManager(&manager);
    return manager.Get();
}

bool CPosition::GetOwnerCoBox(XPtr<XChPosition>* out)
{
    CPosition* owner = m_linkKind == kLinkCoManaged ? GetOwnerPosition() : nullptr;
    return AnswerPosition(owner ? owner->m_coBox.Get() : nullptr, out);
}

// The override object is alive while the return value is computed and ends with the call, so the
// chart is in its former mode again when the caller continues. The other Unsplit methods work the
// same way.
int32_t CPosition::GetChildCountUnsplit(int32_t& assistants)
{
    CChartVisibilityOverride unsplit(m_chart);
    return GetChildCount(assistants);
}

int32_t CPosition::GetChildUnsplit(int32_t index, XPtr<XChPosition>* out)
{
    CChartVisibilityOverride unsplit(m_chart);
    return GetChild(index, out);
}

bool CPosition::GetAssistantGroupUnsplit(XPtr<XChPosition>* out)
{
    CChartVisibilityOverride unsplit(m_chart);
    return GetAssistantGroup(out);
}

int32_t CPosition::GetAssistantUnsplit(int32_t index, XPtr<XChPosition>* out)
{
    CChartVisibilityOverride unsplit(m_chart);
    return GetAssistant(index, out);
}

int32_t CPosition::GetParentUnsplit(XPtr<XChPosition>* out)
{
    CChartVisibilityOverride unsplit(m_chart);
    return GetParent(out);
}

void CPosition::GetChildrenUnsplit(XPtr<XIterator>& out)
{
    CChartVisibilityOverride unsplit(m_chart);
    GetChildren(out);
}

int32_t CPosition::GetManagerUnsplit(XPtr<XChPosition>* out)
{
    CChartVisibilityOverride unsplit(m_chart);
    return GetManager(out);
}

bool CPosition::GetOwnerCoBoxUnsplit(XPtr<XChPosition>* out)
{
    CChartVisibilityOverride unsplit(m_chart);
    return GetOwnerCoBox(out);
}

bool CPosition::GetCurrentRecord(XPtr<XObj>* out)
{
    return Answer<XObj>(m_record ? m_record.Root() : nullptr, out);
}

int32_t CPosition::GetCombineNumber()
{
    // The stored number means something only while the combined bit is set, so -1 is given
    // otherwise.
    return (GetState(false) & kStateCombined) ? m_combineNumber : -1;
}

// Finds the box that stands for a set of combined siblings: the first in the parent's main list
// with the same number. Among siblings numbered 3, 3 and 5, both boxes with 3 get the first one.
CPosition* CPosition::CombineMaster()
{
    if ((m_stateBits & kStateCombined) == 0) {
        return nullptr;
    }
    XPtr<XChPosition> parentInterface;
    GetParentUnsplit(&parentInterface);
    auto* parent = dynamic_cast<CPosition*>(parentInterface.Get());
    if (!parent) {
        return nullptr;
    }
    // The grouping has to include excluded boxes too, or the answer would change with the chart's
    // mode. This can rebuild the parent's cached grouping.
    CChartVisibilityOverride unsplit(m_chart);
    for (CPosition* entry : parent->Grouping().m_main) {
        if (entry->GetCombineNumber() == m_combineNumber) {
            return entry;
        }
    }
    return nullptr;
}

bool CPosition::IsCombineMaster()
{
    return (GetState(false) & kStateCombined) && CombineMaster() == this;
}

// Builds the peer groups on demand and keeps them for one mode at a time. The reference returned
// is valid only until the grouping is dropped or asked for in the other mode.
const CPeerGroups& CPosition::Grouping()
{
    const bool withHidden = ChartCountsAllBoxes();
    if (!m_grouping || m_groupingWithHidden != withHidden) {
        m_grouping = BuildPeerGroups(this);
        m_groupingWithHidden = withHidden;
    }
    return *m_grouping;
}

void CPosition::DropGrouping()
{
    m_grouping.reset();
    // The valid flag is cleared along with the list, because an empty listing is also a proper
    // result and cannot mean stale by itself.
    m_splitListingValid = false;
    if (m_seldom) {
        m_seldom->splitListing.clear();
    }
}

// The children left when the assistant group and the excluded boxes are taken out, cached because
// GetChild asks for it by index again and again. It reads the children's state bits, so a change
// of the excluded bit must drop it.
const std::vector<CPosition*>& CPosition::SplitListing()
{
    std::vector<CPosition*>& listing = Seldom().splitListing;
    if (!m_splitListingValid) {
        listing.clear();
        for (CPosition* child : m_children) {
            if (child != m_assistantGroup && (child->m_stateBits & kStateRefGroupExcluded) == 0) {
                listing.push_back(child);
            }
        }
        m_splitListingValid = true;
    }
    return listing;
}

void CPosition::ChildrenChanged()
{
    DropGrouping();
    // The owner's caches depend on this box's state bits, so they go as well. Owners further up
    // are not touched.
    if (CPosition* owner = GetOwnerPosition()) {
        owner->DropGrouping();
    }
}

// Gives the children to draw below this box, which may belong to another box: co-managed and
// combined boxes share theirs.
void CPosition::GetLayoutChildren(XPtr<XIterator>& out)
{
    // Starting with an empty list means that the early returns below hand out something that can
    // be walked and not null.
    out = XPtr<XIterator>(new CStdListIterator);
    if (m_chart && (m_chart->GetChartFlags() & kChartFlagSpan) &&
        (m_stateBits & kStateBranchOnSubChart)) {
        return;
    }
    CPosition* p = GetEffectivePosition();
    // A co-managed box takes the children of its owner's co-box. If the co-box already appears in
    // the owner's main list, it shows them itself and this box gets none.
    if (p->m_linkKind == kLinkCoManaged) {
        CPosition* owner = GetOwnerPosition();
        if (owner && (owner->m_stateBits & kStateBranchOnSubChart) && owner->m_twin) {
            owner = owner->m_twin;
        }
        if (!owner) {
            return;
        }
        const std::vector<CPosition*>& main = owner->Grouping().m_main;
        size_t at = 0;
        if (at < main.size() && main[at] == owner->m_assistantGroup) {
            ++at;
        }
        if ((at < main.size() && main[at]->IsCoBox()) || !owner->m_coBox) {
            return;
        }
        owner->m_coBox->GetLayoutChildren(out);
        return;
    }
    CPosition* owner = p->GetOwnerPosition();
    if ((p->m_stateBits & kStateCombined) && owner) {
        CollectGroupPeersOf(owner->Grouping(), p, &out);
        // The collecting step can leave the output null, so an empty list is put in its place; the
        // same is done further down.
        if (!out) {
            out = XPtr<XIterator>(new CStdListIterator);
        }
        return;
    }
    // The assistant groups of combined boxes are drawn as one. The group that comes first in the
    // merged list gets the collected children, and the other groups go on to their own list below.
    if (owner && p == owner->m_assistantGroup && (owner->m_stateBits & kStateCombined)) {
        CPosition* ownerOwner = owner->GetOwnerPosition();
        XPtr<XIterator> merged;
        if (ownerOwner && CollectGroupPeersOf(ownerOwner->Grouping(), owner, &merged)) {
            XPtr<XObj> first;
            merged->Reset();
            if (merged->Next(first) && first.Root() == static_cast<XObj*>(p)) {
                CollectGroupPositionChildrenOf(ownerOwner->Grouping(), owner, &out);
                if (!out) {
                    out = XPtr<XIterator>(new CStdListIterator);
                }
                return;
            }
        }
    }
    HandOutList(p->Grouping().m_main, out);
}

// Returns the size of the combined set and optionally its members. Without a combine number, an
// owner or an entry in the grouping, the answer is 0 and the output is null.
int32_t CPosition::GetCombinedPartners(XPtr<XIterator>* out)
{
    CPosition* owner = GetOwnerPosition();
    if (GetCombineNumber() < 0 || !owner) {
        if (out) {
            out->ResetObjectPtr();
        }
        return 0;
    }
    const CPeerGroups& groups = owner->Grouping();
    auto it = groups.m_members.find(this);
    if (it == groups.m_members.end()) {
        if (out) {
            out->ResetObjectPtr();
        }
        return 0;
    }
    if (out) {
        GetGroupMembers(groups, this, out);
    }
    return static_cast<int32_t>(it->second.size());
}

CDataUnknown* CPosition::FindOwningSubChart()
{
    return m_owningSubChart;
}

bool CPosition::GetHierarchy(XPtr<XChHierarchy>* out)
{
    CDataUnknown* owner = m_chartObject ? m_chartObject->GetOwner() : nullptr;
    XPtr<XChHierarchy> hierarchy(CastVia<CHierarchy, XChHierarchy>(owner));
    if (out) {
        *out = hierarchy;
    }
    return !hierarchy.IsNull();
}

bool CPosition::GetSubChart(XPtr<XObj>* out)
{
    CDataUnknown* subChart = FindOwningSubChart();
    return Answer<XObj>(subChart, out);
}

// The scenario lies two owners above the chart: first the hierarchy, then the scenario. The
// chart's record is used, so no walk through the boxes is needed.
bool CPosition::GetScenario(XPtr<XChScenario>* out)
{
    CDataUnknown* hierarchy = m_chartObject ? m_chartObject->GetOwner() : nullptr;
    CDataUnknown* scenario = hierarchy ? hierarchy->GetOwner() : nullptr;
    XPtr<XChScenario> found = XPtr<XChScenario>::Cast(scenario);
    if (out) {
        *out = found;
    }
    return !found.IsNull();
}

bool CPosition::GetChart(XPtr<XChart>* out)
{
    return Answer(m_chart, out);
}

bool CPosition::GetTwin(XPtr<XChPosition>* out)
{
    return AnswerPosition((m_stateBits & kStateTwin) ? m_twin : nullptr, out);
}

bool CPosition::GetBranchSubChart(XPtr<XObj>* subChart, XPtr<XChPosition>* root)
{
    bool continued = (m_stateBits & kStateBranchOnSubChart) != 0;
    // In a combined set the bit may be stored on the master alone, so the other members take its
    // answer.
    if (!continued && (m_stateBits & kStateCombined)) {
        CPosition* master = CombineMaster();
        continued = master && master != this && (master->m_stateBits & kStateBranchOnSubChart);
    }
    XPtr<XChSubChart> shown;
    if (continued && m_chart) {
        m_chart->FindShownSubChart(GetId(), shown);
    }
    // Success depends on the sub-chart being found; the root position can still be null when the
    // result is true.
    const XPtr<XObj> found(shown);
    if (!found) {
        Answer<XObj>(nullptr, subChart);
        return AnswerPosition(nullptr, root);
    }
    CPosition* rootPosition = RootOfSubChart(found.Get());
    if (subChart) {
        *subChart = found;
    }
    AnswerPosition(rootPosition, root);
    return true;
}

bool CPosition::IsBranchOnSubChart()
{
    return GetBranchSubChart(nullptr, nullptr);
}

// Tests whether the branch below this box may move to a sub-chart of its own. The quick form
// checks only the modes and marks, while the full form also counts the boxes concerned.
bool CPosition::CanBreakIntoSubChart(bool quick)
{
    if (!ChartCountsAllBoxes() || !m_record) {
        return false;
    }
    if (m_stateBits & kStateCombined) {
        CPosition* master = CombineMaster();
        // Combined boxes share one branch, so only their master may be broken out.
        if (master && master != this) {
            return false;
        }
    }
    CPosition* q = GetEffectivePosition();
    // The children of a co-managed box hang from the co-box, so the remaining tests look at that.
    if (q->m_linkKind == kLinkCoManaged) {
        CPosition* owner = q->GetOwnerPosition();
        q = owner ? owner->m_coBox.Get() : nullptr;
    }
    if (!q || (q->m_stateBits & kStateBranchOnSubChart)) {
        return false;
    }
    if (quick) {
        return true;
    }
    // A box without children still qualifies if another member of its combined set has some.
    if (q->m_children.empty()) {
        bool memberHasChildren = false;
        if ((q->m_stateBits & kStateCombined) && q->GetOwnerPosition()) {
            const CPeerGroups& groups = q->GetOwnerPosition()->Grouping();
            auto it = groups.m_members.find(q);
            if (it != groups.m_members.end()) {
                for (CPosition* member : it->second) {
                    memberHasChildren = memberHasChildren || !member->m_children.empty();
                }
            }
        }
        if (!memberHasChildren) {
            return false;
        }
    }
    CPosition* r = q->GetOwnerPosition();
    if (r && r->IsGroup()) {
        r = r->GetOwnerPosition();
    }
    if (!r) {
        return false;
    }
    // Counts the boxes directly below the owner, with the assistants in place of their group. A
    // list of the group and three boxes, with two assistants, gives 4 + 2 - 1 = 5. Under an
    // unnumbered owner one is taken off, so a single box there gives 0 and the answer is no.
    int32_t n = static_cast<int32_t>(r->m_children.size());
    if (r->m_assistantGroup) {
        n += static_cast<int32_t>(r->m_assistantGroup->m_children.size()) - 1;
    }
    if (r->m_linkKind == kLinkUnnumbered) {
        --n;
    }
    return n > 0;
}

bool CPosition::FindValue(int32_t fieldId, XPtr<XObj>& out)
{
    auto it = m_fieldValues.find(fieldId);
    out = it == m_fieldValues.end() ? XPtr<XObj>() : XPtr<XObj>(static_cast<XObj*>(it->second));
    return !out.IsNull();
}

bool CPosition::GetRingNext(XPtr<XChPosition>* next, XPtr<XChPosition>* twin)
{
    CPosition* successor = nullptr;
    if ((GetState(false) & kStateInRing) && m_chart) {
        // The ring is searched from the effective position, so a box and its twin get the same
        // successor.
        XChPosition* self = static_cast<detail::CPositionChAdaptor*>(GetEffectivePosition());
        successor = dynamic_cast<CPosition*>(m_chart->FindRingSuccessor(self));
    }
    AnswerPosition(successor ? successor->m_twin : nullptr, twin);
    return AnswerPosition(successor, next);
}

bool CPosition::GetRecord(XPtr<XChRecord>* out)
{
    XPtr<XChRecord> record(CastVia<CRecord, XChRecord>(m_record.Get()));
    if (out) {
        *out = record;
    }
    return !record.IsNull();
}

void CPosition::GetConnectors(XPtr<XIterator>& out)
{
    // The iterator works on the member itself, so connectors must not be added or removed
    // carelessly during a walk.
    out = XPtr<XIterator>(new CConnectorIterator(static_cast<XDataUnknown*>(this), &m_connectors));
}

bool CPosition::FindConnector(int32_t id, XPtr<XChConnector>* out)
{
    CDataUnknown* connector = m_connectors.Find(id);
    XPtr<XChConnector> found(connector ? CastVia<COnnector, XChConnector>(connector) : nullptr);
    if (out) {
        *out = std::move(found);
        // The local pointer is empty after the move, so the test has to look at the output.
        return !out->IsNull();
    }
    return !found.IsNull();
}

void CPosition::GetFieldFormats(XPtr<XIterator>& out)
{
    out =
        XPtr<XIterator>(new CDependantIterator(static_cast<XDataUnknown*>(this), &m_fieldFormats));
}

bool CPosition::FindFieldFormat(int32_t id, XPtr<XChField>* out)
{
    return FindMapped<CFieldFmt>(m_fieldFormats, id, out);
}

// One stored number serves two purposes: for a hierarchy box it is the group index, and for a
// group it is the slot that GetGroupSlot returns. Each getter gives -1 for the other kind.
int32_t CPosition::GetGroupIndex()
{
    return IsHierarchyBox() ? m_groupIndex : -1;
}

int32_t CPosition::GetGroupSlot()
{
    return IsGroup() ? m_groupIndex : -1;
}

bool CPosition::CanEditStructure()
{
    return ChartCountsAllBoxes() && IsHierarchyBox() && (m_stateBits & kStateTwin) == 0;
}

// Tells whether a new box of the given kind may be added relative to this one; kinds above 4 are
// refused. It is never allowed while the chart hides excluded boxes, nor beside a co-box or a
// group.
bool CPosition::CanCreateRelative(uint32_t kind)
{
    constexpr uint32_t kLastRelativeKind = 4;
    constexpr uint32_t kRelativeAssistant = 2;
    constexpr uint32_t kRelativeSubordinate = 3;
    if (!ChartCountsAllBoxes() || m_linkKind == kLinkCoBox || m_linkKind == kLinkGroup) {
        return false;
    }
    // Of the unnumbered boxes, only the chart's root may get relatives.
    if (m_linkKind == kLinkUnnumbered &&
        (!m_chart || m_chart->GetRootPosition() != static_cast<XChPosition*>(this))) {
        return false;
    }
    if (kind > kLastRelativeKind) {
        return false;
    }
    const uint32_t state = GetState(false);
    // Assistants and subordinates would be added below this box, which is impossible where its
    // branch continues on a sub-chart. The other kinds need a box that is not marked as a twin.
    if (kind == kRelativeAssistant || kind == kRelativeSubordinate) {
        return (state & kStateBranchOnSubChart) == 0;
    }
    return (state & kStateTwin) == 0;
}

void CPosition::DeleteWithBranch()
{
    DeletePosition(0);
}

// Gives the stored child list as it is, with the assistant group included and without any
// redirection to a twin, unlike ListedChildren.
void CPosition::GetSubordinates(std::vector<XPtr<CDataUnknown>>& out)
{
    out.clear();
    out.reserve(m_children.size());
    for (CPosition* child : m_children) {
        out.emplace_back(static_cast<CDataUnknown*>(child));
    }
}

CDataUnknown* CPosition::GetSpecialSubordinate(int32_t which)
{
    constexpr int32_t kAssistantGroupSlot = 0;
    // Slot 0 is the assistant group, and any other number means the co-box; either may be null.
    return which == kAssistantGroupSlot ? m_assistantGroup : m_coBox.Get();
}

void CPosition::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    XDataUnknown* self = this;
    switch (typeCode) {
        case kTypeFieldVal:
            out = XPtr<XIterator>(new CDependantIterator(self, &m_fieldValues));
            return;
        case kTypePosition: {
            XPtr<CStdListIterator> list(new CStdListIterator);
            for (CPosition* child : m_children) {
                list->Add(static_cast<XDataUnknown*>(child));
            }
            // The co-box is added only if the child list lacks it, so it appears once in either
            // case.
            if (m_coBox && m_children.find(m_coBox.Get()) == m_children.end()) {
                list->Add(static_cast<XDataUnknown*>(m_coBox.Get()));
            }
            list->Reset();
            out = XPtr<XIterator>(list);
            return;
        }
        case kTypeConnector:
            out = XPtr<XIterator>(new CConnectorIterator(self, &m_connectors));
            return;
        case kTypeFieldFmt:
            out = XPtr<XIterator>(new CDependantIterator(self, &m_fieldFormats));
            return;
        default:
            out.ResetObjectPtr();
            return;
    }
}

bool CPosition::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    CDataUnknown* found = nullptr;
    auto inMap = [&](const CChildIdMap<CDataUnknown>& map) {
        auto it = map.find(id);
        return it == map.end() ? nullptr : it->second;
    };
    switch (typeCode) {
        case kTypeFieldVal:
            found = inMap(m_fieldValues);
            break;
        case kTypeConnector:
            found = m_connectors.Find(id);
            break;
        case kTypeFieldFmt:
            found = inMap(m_fieldFormats);
            break;
        case kTypePosition:
            // The co-box is asked first because it need not be among the children that ChildWithId
            // searches.
            if (m_coBox && m_coBox->GetId() == id) {
                found = m_coBox.Get();
            } else {
                found = ChildWithId(id);
            }
            break;
        default:
            break;
    }
    out = XPtr<CDataUnknown>(found);
    return found != nullptr;
}

int32_t CPosition::GetPropIds(const int32_t** kinds)
{
    const bool group = IsGroup();
    if (kinds) {
        *kinds = group ? kGroupKinds : kBoxKinds;
    }
    return group ? static_cast<int32_t>(std::size(kGroupKinds))
                 : static_cast<int32_t>(std::size(kBoxKinds));
}

bool CPosition::HasName()
{
    return m_record && m_record->HasName();
}

void CPosition::GetDisplayName(QString& out)
{
    if (!m_record) {
        out.clear();
        return;
    }
    m_record->GetDisplayName(out);
}

// Finds the box on the given chart that corresponds to this one, following the twin where there is
// one. Boxes with a record are matched through it, roots by being roots, and groups by their path
// of ids.
CPosition* CPosition::FindPositionInChart(CDataUnknown* chart)
{
    if (!chart) {
        return GetEffectivePosition();
    }
    // A chart of another hierarchy has no counterpart for this box.
    if (!m_chartObject || chart->GetOwner() != m_chartObject->GetOwner()) {
        return nullptr;
    }
    // A box without a record of its own chart (a root, or the parking box that holds boxes
    // while a structure is rebuilt) stands for itself there, so that what it holds is found.
    if (m_linkKind == kLinkUnnumbered && chart == m_chartObject) {
        return this;
    }
    if (m_linkKind == kLinkUnnumbered) {
        auto* mine = m_chart ? dynamic_cast<CPosition*>(m_chart->GetRootPosition()) : nullptr;
        auto* other = dynamic_cast<XChart*>(chart);
        // Only the root of this chart maps to the other chart's root; any other unnumbered box has
        // no counterpart there.
        return mine == this && other ? dynamic_cast<CPosition*>(other->GetRootPosition()) : nullptr;
    }
    if (m_linkKind == kLinkGroup) {
        // Groups nest; the ids are followed down again from the first box that is no group.
        std::vector<int32_t> path;
        CPosition* top = this;
        // The ids are gathered from the inside out and followed in reverse. For group 5 inside
        // group 3 of a box, the path is 5, 3; on the other chart the search goes from the matching
        // box to child 3 and then to child 5.
        while (top && top->m_linkKind == kLinkGroup) {
            path.push_back(top->GetId());
            top = top->GetOwnerPosition();
        }
        CPosition* counterpart = top ? top->FindPositionInChart(chart) : nullptr;
        for (auto id = path.rbegin(); counterpart && id != path.rend(); ++id) {
            counterpart = counterpart->ChildWithId(*id);
        }
        return counterpart;
    }
    auto* record = ExactCast<CRecord>(m_record.Get());
    if (!record) {
        return nullptr;
    }
    for (XChPosition* shown : record->Positions()) {
        auto* position = ExactCast<CPosition>(shown);
        // The positions of a record may lie on several charts, and the first one on the chart
        // asked for decides.
        if (position && position->m_chartObject == chart) {
            return (position->m_stateBits & kStateTwin) && position->m_twin ? position->m_twin
                                                                            : position;
        }
    }
    return nullptr;
}

// Like FindPositionInChart, but it moves to the twin only if the branch continues on a sub-chart,
// so the result is the box that holds the children.
CPosition* CPosition::FindContinuationInChart(CDataUnknown* chart)
{
    auto continued = [](CPosition* position) {
        return position && (position->m_stateBits & kStateBranchOnSubChart) && position->m_twin
                   ? position->m_twin
                   : position;
    };
    if (!chart) {
        return continued(this);
    }
    // On its own chart an unnumbered box answers for itself and is not redirected, so this test
    // comes before the redirecting branch for roots and groups.
    if (m_linkKind == kLinkUnnumbered && chart == m_chartObject) {
        return this;
    }
    if (!m_chartObject || chart->GetOwner() != m_chartObject->GetOwner()) {
        return nullptr;
    }
    // A root maps onto the other chart's root: handing out this chart's own root there would
    // make every chart's edit land in this one.
    if (m_linkKind == kLinkUnnumbered || m_linkKind == kLinkGroup) {
        return continued(FindPositionInChart(chart));
    }
    auto* record = ExactCast<CRecord>(m_record.Get());
    if (!record) {
        return nullptr;
    }
    for (XChPosition* shown : record->Positions()) {
        auto* position = ExactCast<CPosition>(shown);
        if (position && position->m_chartObject == chart) {
            return continued(position);
        }
    }
    return nullptr;
}

XChPosition* CPosition::GetTwinInChart(CDataUnknown* chart)
{
    return FindPositionInChart(chart);
}

void CPosition::InvalidateLayoutCache()
{
    // Most charts have no format with caches: then there is nothing to make stale.
    if (CFieldFmt::AnyKeepsCaches()) {
        for (const auto& [id, format] : m_fieldFormats) {
            if (auto* field = CastVia<CFieldFmt, XChField>(format)) {
                field->ResetCachedLayouts();
            }
        }
    }
    // The derived layout, style and shadow marks are cleared together with the cached groupings,
    // so nothing computed from the old layout is left.
    m_effectiveLayout.ResetObjectPtr();
    m_effectiveLayoutSource = -1;
    m_boxStyleValid = false;
    m_boxShadowValid = false;
    ChildrenChanged();
}

// Goes from box to record to person. The output is cleared first, so a break at any step leaves it
// null and returns false.
bool CPosition::PersonOf(CDataUnknown* position, XPtr<CDataUnknown>& out)
{
    out.ResetObjectPtr();
    auto* box = dynamic_cast<CPosition*>(position);
    XPtr<XChRecord> record;
    if (!box || !box->GetRecord(&record) || !record) {
        return false;
    }
    XPtr<XChPerson> person;
    if (!record->GetPerson(person) || !person) {
        return false;
    }
    out = XPtr<CDataUnknown>(person->AsDataObject());
    return !out.IsNull();
}

void CPosition::InstallServices()
{
    // Setting an empty set returns the services installed so far. The callback is added to them
    // and the set is put back, so entries from other places survive; between the two calls no
    // service is installed.
    SPictureRefreshServices services = SetPictureRefreshServices({});
    services.getPositionPerson = &CPosition::PersonOf;
    SetPictureRefreshServices(services);
}

}  // namespace ywx
