/*
 * Keeps an ordered list of a scenario's charts and the links that lead from one person to another.
 * Links are held twice, forwards by linked person and backwards by target, and both directions
 * change together through SetLink and EraseLinkEntry. WriteProperties emits the chart order and
 * the links as single properties, and SetPropertyById takes the same properties back one at a
 * time. Charts must be in the list and persons in the owning scenario before their properties
 * arrive, as entries that match nothing are ignored.
 */
#include "entities/CChartCache.h"

#include <algorithm>
#include <cstring>

#include "entities/CScenario.h"
#include "model/XChart.h"

namespace ywx {

namespace {

constexpr int kIdShift = 32;
constexpr uint64_t kLowMask = 0xFFFFFFFF;

auto FindChart(std::vector<XPtr<CDataUnknown>>& charts, CDataUnknown* chart)
{
    return std::find_if(charts.begin(), charts.end(),
                        [chart](const XPtr<CDataUnknown>& held) { return held.Get() == chart; });
}

int32_t StorageNumberOf(CDataUnknown* chart)
{
    auto* typed = chart ? dynamic_cast<XChart*>(chart) : nullptr;
    return typed ? typed->GetStorageNumber() : kTypeNone;
}

}  // namespace

void CChartCache::AddChart(CDataUnknown* chart)
{
    if (chart && FindChart(m_charts, chart) == m_charts.end()) {
        m_charts.emplace_back(chart);
    }
}

void CChartCache::RemoveChart(CDataUnknown* chart)
{
    auto it = FindChart(m_charts, chart);
    if (it != m_charts.end()) {
        m_charts.erase(it);
    }
}

CDataUnknown* CChartCache::MoveChart(CDataUnknown* chart, CDataUnknown* next)
{
    // Holds a reference of its own, so that the chart outlives the erase even when the list had
    // the last one.
    XPtr<CDataUnknown> hold(chart);
    CDataUnknown* preceding = nullptr;
    auto it = FindChart(m_charts, chart);
    if (it != m_charts.end()) {
        preceding = it == m_charts.begin() ? nullptr : (it - 1)->Get();
        m_charts.erase(it);
    }
    // Looked up only after the erase, which shifts the positions behind it. A next chart that is
    // not in the list puts the chart at the end.
    auto at = next ? FindChart(m_charts, next) : m_charts.end();
    m_charts.insert(at, hold);
    return preceding;
}

int32_t CChartCache::GetLinkTarget(int32_t personId) const
{
    auto it = m_links.find(personId);
    return it == m_links.end() ? kTypeNone : it->second;
}

std::vector<int32_t> CChartCache::GetLinkedPersons(int32_t personId) const
{
    auto it = m_sources.find(personId);
    if (it == m_sources.end()) {
        return {};
    }
    // A copy, so a caller can change links while going through the result.
    return {it->second.begin(), it->second.end()};
}

void CChartCache::EraseLinkEntry(int32_t linked)
{
    auto it = m_links.find(linked);
    if (it == m_links.end()) {
        return;
    }
    auto sources = m_sources.find(it->second);
    if (sources != m_sources.end()) {
        sources->second.erase(linked);
        // A target keeps an entry only while at least one person links to it.
        if (sources->second.empty()) {
            m_sources.erase(sources);
        }
    }
    m_links.erase(it);
}

void CChartCache::EraseLink(int32_t personId)
{
    EraseLinkEntry(personId);
}

void CChartCache::SetLink(int32_t linked, int32_t target)
{
    // A person has at most one target; without this step the old target's set would still name the
    // person.
    EraseLinkEntry(linked);
    m_links[linked] = target;
    m_sources[target].insert(linked);
}

int32_t CChartCache::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (!value) {
        return CDataHolded::SetPropertyById(propertyId, value, extra);
    }
    if (propertyId == kChartCacheOrder) {
        int32_t number = 0;
        std::memcpy(&number, value, sizeof number);
        // Each number moves its chart to the end, so replaying the whole sequence yields the
        // stored order: with charts 10, 20, 30, the numbers 30, 10, 20 give 20, 30, 10 after the
        // second and 30, 10, 20 after the third.
        for (auto it = m_charts.rbegin(); it != m_charts.rend(); ++it) {
            if (StorageNumberOf(it->Get()) == number) {
                XPtr<CDataUnknown> chart = *it;
                m_charts.erase(std::next(it).base());
                m_charts.push_back(chart);
                break;
            }
        }
        return 0;
    }
    if (propertyId != kChartCacheLink) {
        return CDataHolded::SetPropertyById(propertyId, value, extra);
    }
    uint64_t pair = 0;
    std::memcpy(&pair, value, sizeof pair);
    const auto linked = static_cast<int32_t>(static_cast<uint32_t>(pair >> kIdShift));
    const auto target = static_cast<int32_t>(static_cast<uint32_t>(pair & kLowMask));
    auto* scenario = dynamic_cast<CScenario*>(GetOwner());
    XPtr<XChPerson> linkedPerson;
    XPtr<XChPerson> targetPerson;
    if (linked == target || !scenario || !scenario->FindPerson(linked, linkedPerson) ||
        !scenario->FindPerson(target, targetPerson)) {
        return 0;
    }
    // Follow the chain from the target; a step that leads back to the linked person would
    // close a circle and is redirected to the linked person's own target, or dropped. Each
    // step visits a new entry, so the walk ends after at most one pass over the links.
    const int32_t ownTarget = GetLinkTarget(linked);
    int32_t current = target;
    for (size_t steps = 0; steps <= m_links.size(); ++steps) {
        auto it = m_links.find(current);
        if (it == m_links.end()) {
            break;
        }
        if (it->second == linked) {
            // With links 2 to 3, 3 to 1 and 1 to 4, a new link 1 to 2 finds 3 leading back to 1.
            // So 3 is redirected to 4, and the chain becomes 1, 2, 3, 4.
            if (ownTarget != kTypeNone && ownTarget != current) {
                SetLink(current, ownTarget);
            } else {
                EraseLinkEntry(current);
                break;
            }
        }
        // Read afresh by key, because SetLink erased the entry the iterator stood on.
        current = m_links.count(current) ? m_links[current] : kTypeNone;
        if (current == kTypeNone || current == target) {
            break;
        }
    }
    SetLink(linked, target);
    return 0;
}

void CChartCache::WriteProperties(XAction& action)
{
    for (const XPtr<CDataUnknown>& chart : m_charts) {
        const int32_t number = StorageNumberOf(chart.Get());
        action.OnProperty(kChartCacheOrder, &number, 0);
    }
    for (const auto& [linked, target] : m_links) {
        // The linked id fills the high half and the target the low half: 2 and 5 give 8589934597.
        // The unsigned casts keep a negative target from spreading its sign into the high half.
        const int64_t pair = static_cast<int64_t>(
            (static_cast<uint64_t>(static_cast<uint32_t>(linked)) << kIdShift) |
            static_cast<uint32_t>(target));
        action.OnProperty(kChartCacheLink, &pair, 0);
    }
    CDataHolded::WriteProperties(action);
}

}  // namespace ywx
