/*
 * Divides the children of a position into peer groups, answers queries on them, and orders and
 * moves siblings. BuildPeerGroups takes a snapshot in which children combined under one number
 * stand behind a single representative. The query functions look a group up there, by number or by
 * representative, and some walk on into the live tree. A snapshot must therefore be built anew
 * once the children or their state bits change.
 */
#include "model/PositionGroups.h"

#include <algorithm>

#include "core/XIterator.h"
#include "model/CPosition.h"
#include "model/XChart.h"

namespace ywx {

namespace {

bool IsShown(const CPosition* position, bool includeHidden)
{
    return includeHidden || (position->StoredState() & kStateRefGroupExcluded) == 0;
}

// The number that joins a child to a combined box; -1 for a child that is in none.
int32_t GroupNumberOf(const CPosition* position)
{
    return (position->StoredState() & kStateCombined) ? position->StoredCombineNumber() : -1;
}

// The slot number that orders a group among the groups of its side.
int32_t GroupingOrderOf(CPosition* position)
{
    return position->GetGroupSlot();
}

bool HandOut(const std::vector<CPosition*>& list, XPtr<XIterator>* out)
{
    XPtr<CStdListIterator> iterator(new CStdListIterator);
    for (CPosition* position : list) {
        iterator->Add(position);
    }
    iterator->Reset();
    if (out) {
        *out = XPtr<XIterator>(iterator);
    }
    return true;
}

bool Refuse(XPtr<XIterator>* out)
{
    if (out) {
        out->ResetObjectPtr();
    }
    return false;
}

// A representative without partners yields an empty list; null means that the position represents
// no group, which the iterator functions answer with Refuse.
const std::vector<CPosition*>* MembersOf(const CPeerGroups& groups, CPosition* representative)
{
    if (!representative) {
        return nullptr;
    }
    auto it = groups.m_members.find(representative);
    return it == groups.m_members.end() ? nullptr : &it->second;
}

CPosition* RepresentativeOf(const CPeerGroups& groups, int32_t number)
{
    auto it = groups.m_byNumber.find(number);
    return it == groups.m_byNumber.end() ? nullptr : it->second;
}

}  // namespace

// The first shown child of a combine number represents it in m_main, and later ones go to its
// member list. With a co-box, a plain child A, and B and C both combined under 5, m_main becomes
// co-box, A, B and the members of B are C. Without A only B would count, and the co-box would stay
// out.
std::unique_ptr<CPeerGroups> BuildPeerGroups(CPosition* parent)
{
    auto groups = std::make_unique<CPeerGroups>();
    if (!parent) {
        return groups;
    }
    const bool includeHidden = parent->ChartCountsAllBoxes();
    const PositionList& children = parent->Children();
    size_t start = 0;
    CPosition* groupPosition = nullptr;
    CPosition* groupRecordPosition = nullptr;
    // The assistants arrangement and the co-box are recognised only at the head of the child list,
    // in this order.
    if (start < children.size() && children[start] == parent->AssistantGroupChild()) {
        groupPosition = children[start++];
    }
    if (start < children.size() && children[start] == parent->CoBoxChild()) {
        groupRecordPosition = children[start++];
    }
    for (size_t i = start; i < children.size(); ++i) {
        CPosition* child = children[i];
        // Skipped before the grouping, so that a child that does not count neither represents a
        // group nor joins one.
        if (!IsShown(child, includeHidden)) {
            continue;
        }
        if (child->StoredState() & kStateCombined) {
            const int32_t number = GroupNumberOf(child);
            if (CPosition* representative = RepresentativeOf(*groups, number)) {
                groups->m_members[representative].push_back(child);
                continue;
            }
            // The empty list marks the child as a representative even when no partner follows;
            // MembersOf would not find it otherwise.
            groups->m_members.emplace(child, std::vector<CPosition*>());
            groups->m_byNumber.emplace(number, child);
        }
        groups->m_main.push_back(child);
    }
    // The size is tested before the arrangement goes in, so the arrangement cannot bring in the
    // co-box. Inserted last, it ends up in front.
    if (groups->m_main.size() > 1 && groupRecordPosition &&
        IsShown(groupRecordPosition, includeHidden)) {
        groups->m_main.insert(groups->m_main.begin(), groupRecordPosition);
    }
    if (groupPosition && IsShown(groupPosition, includeHidden)) {
        groups->m_main.insert(groups->m_main.begin(), groupPosition);
    }
    return groups;
}

void DestroyPeerGroups(std::unique_ptr<CPeerGroups>& groups)
{
    groups.reset();
}

// The answer points into the groups object and must not outlive it; the representative itself is
// not in the list.
const std::vector<CPosition*>* FindPeerGroup(const CPeerGroups& groups, int32_t number)
{
    return MembersOf(groups, RepresentativeOf(groups, number));
}

bool GetGroupMembers(const CPeerGroups& groups, CPosition* representative, XPtr<XIterator>* out)
{
    const std::vector<CPosition*>* members = MembersOf(groups, representative);
    return members ? HandOut(*members, out) : Refuse(out);
}

// Gathers the children of the representative and its members as if they hung from one box, in side
// order. Only the first shown assistants arrangement is handed out, at the front.
bool CollectGroupPeersOf(const CPeerGroups& groups, CPosition* representative, XPtr<XIterator>* out)
{
    const std::vector<CPosition*>* members = MembersOf(groups, representative);
    if (!members) {
        return Refuse(out);
    }
    const bool includeHidden = representative->ChartCountsAllBoxes();
    std::vector<CPosition*> result;
    CPosition* noted = nullptr;
    auto visit = [&](CPosition* member) {
        CPosition* group = member->AssistantGroupChild();
        if (!noted && group && IsShown(group, includeHidden)) {
            noted = group;
        }
        const PositionList& children = member->Children();
        // Relies on an arrangement being the first child; index 0 is passed over even when the
        // arrangement is hidden.
        for (size_t i = group ? 1 : 0; i < children.size(); ++i) {
            if (IsShown(children[i], includeHidden)) {
                result.push_back(children[i]);
            }
        }
    };
    visit(representative);
    for (CPosition* member : *members) {
        visit(member);
    }
    SortPeers(result);
    if (noted) {
        result.insert(result.begin(), noted);
    }
    return HandOut(result, out);
}

bool CollectGroupPeers(const CPeerGroups& groups, int32_t number, XPtr<XIterator>* out)
{
    CPosition* representative = RepresentativeOf(groups, number);
    return representative ? CollectGroupPeersOf(groups, representative, out) : Refuse(out);
}

// Takes in every member's shown arrangement, but hands out the arrangements' children in their
// place, member by member and unsorted. Combined children appear only through their
// representative.
bool CollectGroupPositionChildrenOf(const CPeerGroups& groups, CPosition* representative,
                                    XPtr<XIterator>* out)
{
    const std::vector<CPosition*>* members = MembersOf(groups, representative);
    if (!members) {
        return Refuse(out);
    }
    const bool includeHidden = representative->ChartCountsAllBoxes();
    std::vector<CPosition*> result;
    auto visit = [&](CPosition* member) {
        CPosition* group = member->AssistantGroupChild();
        if (group && IsShown(group, includeHidden)) {
            std::unique_ptr<CPeerGroups> inner = BuildPeerGroups(group);
            result.insert(result.end(), inner->m_main.begin(), inner->m_main.end());
        }
    };
    visit(representative);
    for (CPosition* member : *members) {
        visit(member);
    }
    return HandOut(result, out);
}

bool CollectGroupPositionChildren(const CPeerGroups& groups, int32_t number, XPtr<XIterator>* out)
{
    CPosition* representative = RepresentativeOf(groups, number);
    return representative ? CollectGroupPositionChildrenOf(groups, representative, out)
                          : Refuse(out);
}

int32_t SideRank(uint32_t sideClass)
{
    switch (sideClass) {
        case kSideLeftSlot:
            return 0;
        case kSideLeft:
            return 1;
        case kSideMiddle:
            return 2;
        case kSideRight:
            return 3;
        case kSideRightSlot:
            return 4;
        default:
            return 5;
    }
}

// Slots count outwards from the middle: left slots 1 and 3 with right slots 1 and 2 sort as left
// 3, left 1, left, middle, right, right 1, right 2.
bool PeerLess(CPosition* a, CPosition* b)
{
    if (!a || !b) {
        return false;
    }
    const uint32_t sideA = a->StoredState() & kStateSideBits;
    const uint32_t sideB = b->StoredState() & kStateSideBits;
    const int32_t rankA = SideRank(sideA);
    const int32_t rankB = SideRank(sideB);
    if (rankA != rankB) {
        return rankA < rankB;
    }
    if (sideA != sideB) {
        return false;  // unknown classes share the last rank and keep their order
    }
    if (sideA == kSideLeftSlot) {
        return GroupingOrderOf(a) > GroupingOrderOf(b);
    }
    if (sideA == kSideRightSlot) {
        return GroupingOrderOf(a) < GroupingOrderOf(b);
    }
    return false;
}

bool PeerLess(XChPosition* a, XChPosition* b)
{
    return PeerLess(dynamic_cast<CPosition*>(a), dynamic_cast<CPosition*>(b));
}

// The sort must be stable, because PeerLess ranks peers of one side without slots as equal and
// their given order has to survive.
void SortPeers(std::vector<CPosition*>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](CPosition* a, CPosition* b) { return PeerLess(a, b); });
}

// A ref that is null or not in the list means the end. In A B C, moving C before A sets previous
// to B and leaves C A B. False means that nothing moved; a null previous can also mean that the
// child was first.
bool MoveChildBefore(PositionList& list, CPosition* child, CPosition* ref, CPosition** previous)
{
    if (previous) {
        *previous = nullptr;
    }
    if (!child || child == ref) {
        return false;
    }
    auto at = list.find(child);
    if (at == list.end()) {
        return false;
    }
    auto next = std::next(at);
    if ((next == list.end() && !ref) || (next != list.end() && *next == ref)) {
        return false;
    }
    if (previous) {
        *previous = at == list.begin() ? nullptr : *std::prev(at);
    }
    list.erase(at);
    // Looked up after the erase, so that the position fits the shortened list.
    auto target = ref ? list.find(ref) : list.end();
    list.insert(target, child);
    return true;
}

// The mirror of MoveChildBefore: a ref that is null or not in the list means the front.
bool MoveChildAfter(PositionList& list, CPosition* child, CPosition* ref, CPosition** previous)
{
    if (previous) {
        *previous = nullptr;
    }
    if (!child || child == ref) {
        return false;
    }
    auto at = list.find(child);
    if (at == list.end()) {
        return false;
    }
    CPosition* before = at == list.begin() ? nullptr : *std::prev(at);
    // Also catches a first child with a null ref, since both are null then.
    if (before == ref) {
        return false;
    }
    if (previous) {
        *previous = before;
    }
    list.erase(at);
    auto target = ref ? list.find(ref) : list.end();
    if (target == list.end()) {
        list.push_front(child);
    } else {
        list.insert(std::next(target), child);
    }
    return true;
}

// Holds the chart in mode 0 until the destructor puts the saved mode back. Overlapping overrides
// of one chart must end in reverse order, or the first one's saved mode is overwritten with 0.
CChartVisibilityOverride::CChartVisibilityOverride(XChart* chart) : m_chart(chart)
{
    if (m_chart) {
        m_saved = m_chart->GetVisibilityMode();
        m_chart->SetVisibilityMode(0);
    }
}

CChartVisibilityOverride::~CChartVisibilityOverride()
{
    if (m_chart) {
        m_chart->SetVisibilityMode(m_saved);
    }
}

}  // namespace ywx
