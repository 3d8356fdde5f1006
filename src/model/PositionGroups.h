#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/XPtr.h"
#include "model/ChildSequence.h"

namespace ywx {

class CPosition;
class XChart;
class XChPosition;
class XIterator;

// Arrangement codes: the low five bits name the arrangement, kind 22 carries a variant in the
// bits up to 15, bits 5 and 6 are side flags and bits 16 and up hold half the column count.
enum EArrangementKind : int32_t {
    kArrangementCoManagers = 20,
    kArrangementAssistants = 21,
    kArrangementCompound = 22,
    kArrangementOneColumnRightest = 23,
    kArrangementOneColumnLeftest = 24,
};
constexpr int32_t kArrangementKindMask = 0x1F;
constexpr int32_t kCompoundVariantMask = 0xFF16;
constexpr int32_t kArrangementSideMask = 0x60;
constexpr int32_t kCompoundGrouped1 = 0x216;
constexpr int32_t kCompoundGrouped2 = 0x316;
constexpr int kColumnShift = 15;
// The smallest group a grouped arrangement makes; a stored code that reads below it is damage.
constexpr int32_t kMinGroupSize = 2;

constexpr int32_t ArrangementKind(int32_t code)
{
    return code & kArrangementKindMask;
}
constexpr int32_t CompoundVariant(int32_t code)
{
    return code & kCompoundVariantMask;
}
constexpr int32_t ArrangementSideFlags(int32_t code)
{
    return code & kArrangementSideMask;
}
constexpr int32_t ColumnCount(int32_t code)
{
    return (code >> kColumnShift) & ~1;
}
constexpr int32_t MakeArrangementCode(int32_t code, int32_t columns)
{
    return static_cast<int32_t>(static_cast<uint32_t>(code) |
                                (static_cast<uint32_t>(columns & ~1) << kColumnShift));
}
constexpr bool IsNotKind20Or21(int32_t code)
{
    return ArrangementKind(code) != kArrangementCoManagers &&
           ArrangementKind(code) != kArrangementAssistants;
}
constexpr bool IsAssistantsCode(int32_t code)
{
    return ArrangementKind(code) == kArrangementAssistants;
}
constexpr bool IsCoManagersCode(int32_t code)
{
    return ArrangementKind(code) == kArrangementCoManagers;
}
constexpr bool IsGroupedCode(int32_t code)
{
    return CompoundVariant(code) == kCompoundGrouped1 || CompoundVariant(code) == kCompoundGrouped2;
}
// The group size of a grouped arrangement, never below two so that no group count divides by
// zero.
constexpr int32_t GroupSizeOf(int32_t code)
{
    const int32_t size = ColumnCount(code);
    return size < kMinGroupSize ? kMinGroupSize : size;
}

// The ordered child list of a position. Entries are counted references that the owning
// position holds (the co-box's entry excepted); found, indexed, inserted and erased in
// O(log n).
using PositionList = CChildSequence<CPosition*>;

// The children of a parent in peer groups: the main list (the parent's assistant group and
// co-box first when they count, then ungrouped children and one representative per combined
// box), and for each representative the other members of its combined box.
class CPeerGroups {
public:
    std::vector<CPosition*> m_main;
    // Representative -> the other members, in child-list order.
    std::unordered_map<CPosition*, std::vector<CPosition*>> m_members;
    // Combine number -> its representative.
    std::unordered_map<int32_t, CPosition*> m_byNumber;
};

std::unique_ptr<CPeerGroups> BuildPeerGroups(CPosition* parent);
void DestroyPeerGroups(std::unique_ptr<CPeerGroups>& groups);
// The members of the group whose representative has the number; null for none.
const std::vector<CPosition*>* FindPeerGroup(const CPeerGroups& groups, int32_t number);
bool GetGroupMembers(const CPeerGroups& groups, CPosition* representative, XPtr<XIterator>* out);
bool CollectGroupPeers(const CPeerGroups& groups, int32_t number, XPtr<XIterator>* out);
bool CollectGroupPeersOf(const CPeerGroups& groups, CPosition* representative,
                         XPtr<XIterator>* out);
bool CollectGroupPositionChildren(const CPeerGroups& groups, int32_t number, XPtr<XIterator>* out);
bool CollectGroupPositionChildrenOf(const CPeerGroups& groups, CPosition* representative,
                                    XPtr<XIterator>* out);

// Rank of a side class among peers: left slots, left, middle, right, right slots; any other
// class ranks last.
int32_t SideRank(uint32_t sideClass);
// The order of peers: by side rank, then within the slot classes by slot number (descending on
// the left, ascending on the right). A strict weak ordering.
bool PeerLess(CPosition* a, CPosition* b);
bool PeerLess(XChPosition* a, XChPosition* b);
// Sorts stably by PeerLess.
void SortPeers(std::vector<CPosition*>& list);

// Moves the child right before ref (to the end when ref is null or not listed). False when it
// already stands there or is not listed; previous receives the element before the child's old
// place (null at the front) when it moves.
bool MoveChildBefore(PositionList& list, CPosition* child, CPosition* ref, CPosition** previous);
// Moves the child right after ref (to the front when ref is null or not listed).
bool MoveChildAfter(PositionList& list, CPosition* child, CPosition* ref, CPosition** previous);

// Shows every box of a chart for its lifetime: the chart's visibility mode is 0 meanwhile.
class CChartVisibilityOverride {
public:
    explicit CChartVisibilityOverride(XChart* chart);
    ~CChartVisibilityOverride();
    CChartVisibilityOverride(const CChartVisibilityOverride&) = delete;
    CChartVisibilityOverride& operator=(const CChartVisibilityOverride&) = delete;

private:
    XChart* m_chart;
    int32_t m_saved = 0;
};

}  // namespace ywx
