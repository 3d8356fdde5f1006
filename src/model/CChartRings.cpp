/*
 * Keeps the rings of a chart, which are closed chains of positions linked by successor with a mark
 * on one head. Property writes arrive in SetRingProperty, which either changes a ring at once
 * through SetRingHead and LinkRing or collects ids in m_rings.Pending(). BuildPendingRings later
 * turns those lists into links and must run when the positions exist, since an id that finds none
 * is skipped. Link and head changes are recorded with the data factory, if there is one, as values
 * of the same properties that SetRingProperty accepts.
 */
#include <cstring>

#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/ExternActions.h"
#include "model/ModelSupport.h"
#include "model/XChPosition.h"

namespace ywx {

namespace {

// Change flag a position reports when it joins or leaves a ring.
constexpr uint32_t kPositionChangedRing = 4096;
constexpr int kHighHalfShift = 32;
// Most ids a ring read from a file may list; a longer one is damage.
constexpr size_t kMaxPendingRingIds = 1 << 20;

void SetRingBits(XChPosition* position, uint32_t bits, bool on)
{
    if (!position) {
        return;
    }
    XPtr<XChPosition> twin(position->GetTwinLink());
    position->SetStoredStateBits(bits, on);
    if (twin) {
        twin->SetStoredStateBits(bits, on);
    }
}

void NotifyPosition(XChPosition* position)
{
    NotifyChanged(position ? position->AsDataObject() : nullptr, kPositionChangedRing);
}

}  // namespace

XChPosition* CChart::FindPositionById(int32_t id)
{
    auto* hierarchy = dynamic_cast<XChHierarchy*>(GetOwner());
    XPtr<XIterator> positions;
    if (!hierarchy || !hierarchy->GetRecordPositions(id, positions)) {
        return nullptr;
    }
    // The first position of the id stands for its record; the ring takes the box that shows
    // that record in this chart, never its continuation on a sub-chart.
    XPtr<XObj> next;
    while (positions && positions->Next(next)) {
        auto* position = dynamic_cast<XChPosition*>(next.Get());
        next.ResetObjectPtr();
        if (position) {
            XChPosition* shown = position->GetTwinInChart(this);
            // A position of another chart with no twin here yields null; one that belongs to this
            // chart and has no twin here is its own answer.
            return shown || position->GetChartObject() != this ? shown : position;
        }
    }
    return nullptr;
}

XChPosition* CChart::FindRingSuccessor(XChPosition* position)
{
    return position && m_rings.Contains(position) ? m_rings.Next(position) : nullptr;
}

int32_t CChart::SetRingProperty(int32_t propertyId, const void* value)
{
    switch (propertyId) {
        case kChartPropRingHead: {
            int32_t id = 0;
            if (value) {
                std::memcpy(&id, value, sizeof(id));
                SetRingHead(id);
            }
            return 0;
        }
        case kChartPropRingLink: {
            int64_t link = 0;
            if (value) {
                std::memcpy(&link, value, sizeof(link));
                // The high half names the member before, the low half the one that follows:
                // 0x0000000500000007 asks for 7 after 5. Equal halves take the position out of its
                // ring.
                LinkRing(static_cast<int32_t>(link >> kHighHalfShift), static_cast<int32_t>(link));
            }
            return 0;
        }
        case kChartPropRingStart: {
            int32_t id = 0;
            if (value) {
                std::memcpy(&id, value, sizeof(id));
                auto& pending = m_rings.Pending();
                // Keys count up from 0. Only the last entry is erased at a ring's end, so the size
                // is a free key and the newest ring stays last in the map.
                pending[static_cast<int32_t>(pending.size())].push_back(id);
            }
            return 0;
        }
        case kChartPropRingMember: {
            auto& pending = m_rings.Pending();
            int32_t id = 0;
            if (value && !pending.empty()) {
                std::memcpy(&id, value, sizeof(id));
                std::vector<int32_t>& ring = std::prev(pending.end())->second;
                if (ring.size() < kMaxPendingRingIds) {
                    ring.push_back(id);
                }
            }
            return 0;
        }
        case kChartPropRingEnd: {
            auto& pending = m_rings.Pending();
            if (!pending.empty() && std::prev(pending.end())->second.size() < 2) {
                pending.erase(std::prev(pending.end()));
            }
            return 0;
        }
        default:
            return 0;
    }
}

void CChart::SetRingHead(int32_t id)
{
    XChPosition* position = FindPositionById(id);
    if (!position || !m_rings.Contains(position) ||
        (PositionState(position) & kPosStateRingHead) != 0) {
        return;
    }
    // The head noted for the ring, when it still carries the mark; else the ring is walked.
    XChPosition* head = m_rings.HeadOf(position);
    // With ring 1, 2, 3 and no valid noted head, a call for 2 tries 3, then 1. Coming back to 2
    // means that no other member is marked, and 2 takes the mark itself; a null successor means a
    // broken ring, which is left alone.
    if (!head || head == position || (PositionState(head) & kPosStateRingHead) == 0) {
        head = m_rings.Next(position);
        while (head && head != position && (PositionState(head) & kPosStateRingHead) == 0) {
            head = m_rings.Next(head);
        }
    }
    if (!head) {
        return;
    }
    PassRingHead(head, position);
}

void CChart::PassRingHead(XChPosition* head, XChPosition* position)
{
    // Cleared before it is set, because head and position are the same box when SetRingHead found
    // no marked member.
    SetRingBits(head, kPosStateRingHead, false);
    SetRingBits(position, kPosStateRingHead, true);
    m_rings.SetHead(position);
    if (CDataFactory* factory = GetDataFactory()) {
        const int32_t old = PositionId(head);
        const int32_t id = PositionId(position);
        factory->RecordValueChange(this, kChartPropRingHead, &old, &id, 0, 0);
    }
}

void CChart::UnlinkFromRing(XChPosition* a)
{
    if (!m_rings.Contains(a)) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    const int32_t first = PositionId(a);
    XChPosition* successor = m_rings.Next(a);
    if (!successor || !m_rings.Contains(successor)) {
        successor = a;  // a broken ring ends at this member
    }
    if ((PositionState(a) & kPosStateRingHead) != 0 && successor != a) {
        // Recorded before the link change: a replay in reverse order then has the member back in
        // the ring before SetRingHead, which ignores positions outside a ring, is asked to return
        // the mark.
        PassRingHead(a, successor);
    }
    XChPosition* before = m_rings.Prev(a);
    if (!before || m_rings.Next(before) != a) {
        // The ring is finite; a broken one ends the search at its size.
        before = successor;
        for (size_t steps = m_rings.Members().size(); before && m_rings.Next(before) != a && steps;
             --steps) {
            before = m_rings.Next(before);
        }
    }
    if (factory) {
        const int64_t old = MakeRingLink(PositionId(before), first);
        const int64_t next = MakeRingLink(first, first);
        factory->RecordValueChange(this, kChartPropRingLink, &old, &next, 0, 0);
    }
    if (before && before != a && m_rings.Next(before) == a) {
        // Removing 2 from 1, 2, 3 links 1 to 3. In the pair 1, 2 the successor and predecessor are
        // both 1, and since a ring of one is not kept, 1 leaves as well.
        if (successor == before || successor == a) {
            m_rings.Erase(before);
            SetRingBits(before, kPosStateInRing | kPosStateRingHead, false);
            NotifyPosition(before);
        } else {
            m_rings.SetNext(before, successor);
        }
    }
    SetRingBits(a, kPosStateInRing | kPosStateRingHead, false);
    m_rings.Erase(a);
    NotifyPosition(a);
}

void CChart::LinkRing(int32_t first, int32_t second)
{
    XChPosition* a = FindPositionById(first);
    if (!a) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    if (first == second) {
        // The box the id leads to now may not be the one that joined under it.
        UnlinkFromRing(m_rings.Contains(a) ? a : m_rings.FindMember(first));
        return;
    }
    XChPosition* b = FindPositionById(second);
    if (!b || b == a || m_rings.Next(a) == b) {
        return;
    }
    if (m_rings.Contains(b)) {
        const int64_t alone = MakeRingLink(second, second);
        SetPropertyById(kChartPropRingLink, &alone, 0);
    }
    if (!m_rings.Contains(a)) {
        SetRingBits(a, kPosStateInRing | kPosStateRingHead, true);
        // A new ring starts as a alone, pointing to itself, so the insertion below closes it
        // without a special case: b takes a as successor and a takes b.
        m_rings.SetNext(a, a);
        m_rings.SetHead(a);
        NotifyPosition(a);
    }
    SetRingBits(b, kPosStateInRing, true);
    // b takes over a's successor before a is pointed at b; the other order would make b its own
    // successor. Linking 3 after 1 in 1, 2 gives 1, 3, 2.
    m_rings.SetNext(b, m_rings.Next(a));
    m_rings.SetNext(a, b);
    if (factory) {
        const int64_t old = MakeRingLink(second, second);
        const int64_t next = MakeRingLink(first, second);
        factory->RecordValueChange(this, kChartPropRingLink, &old, &next, 0, 0);
    }
    NotifyPosition(b);
}

void CChart::BuildPendingRings()
{
    std::map<int32_t, std::vector<int32_t>> pending;
    // Emptied before any link is made, so a second call finds nothing to repeat.
    pending.swap(m_rings.Pending());
    for (const auto& [key, ids] : pending) {
        bool found = false;
        int32_t current = 0;
        for (int32_t id : ids) {
            // An id without a position here is skipped and its neighbours are joined: 5, 7, 9 with
            // 7 missing gives the one link from 5 to 9.
            if (!FindPositionById(id)) {
                continue;
            }
            if (found) {
                LinkRing(current, id);
            }
            current = id;
            found = true;
        }
    }
}

}  // namespace ywx
