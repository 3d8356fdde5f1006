/*
 * Keeps lists of watchers for each factory and keeps scenarios and their hierarchies on those
 * lists. AddWatcher files a watcher under a fresh ticket and answers a registration whose
 * destruction takes it off again, while ForRegisteredWatchers calls a snapshot of one list.
 * CScenarioWatches turns notes of attaching and leaving objects into such registrations,
 * rebuilding a scenario's whole set through Renew.
 */
#include "core/WatcherRegistry.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/CDataUnknown.h"
#include "core/DataCreators.h"

namespace ywx {

// The watchers that registered themselves with one factory, by (event, watched type, watcher
// type), each list in registration order.
class CWatcherIndex {
public:
    std::unordered_map<uint64_t, std::map<uint64_t, CDataUnknown*>> lists;
    uint64_t lastTicket = 0;
};

namespace {

std::set<int32_t>& RegisteringWatchers()
{
    static std::set<int32_t> types;
    return types;
}

// The index of each factory that has registered watchers; the factory's destructor drops it.
std::unordered_map<const CDataFactory*, std::shared_ptr<CWatcherIndex>>& Indexes()
{
    static std::unordered_map<const CDataFactory*, std::shared_ptr<CWatcherIndex>> indexes;
    return indexes;
}

// Packs the three parts into one number: bit 63 marks deletion, bits 32 to 62 take the watched
// type without its sign bit, and the low half takes the watcher type. Watched type -48 is
// 0xFFFFFFD0 and is masked to 0x7FFFFFD0, so the key's upper half is 0xFFFFFFD0 for deletion and
// 0x7FFFFFD0 otherwise.
uint64_t WatcherKey(CDataFactory::EWatchRegistry registry, int32_t watchedType, int32_t watcherType)
{
    return (static_cast<uint64_t>(registry == CDataFactory::kWatchDeletion) << 63) |
           (static_cast<uint64_t>(static_cast<uint32_t>(watchedType) & 0x7FFFFFFF) << 32) |
           static_cast<uint32_t>(watcherType);
}

}  // namespace

CWatchRegistration::~CWatchRegistration()
{
    if (std::shared_ptr<CWatcherIndex> index = m_index.lock()) {
        auto list = index->lists.find(m_key);
        if (list != index->lists.end()) {
            list->second.erase(m_ticket);
            // An emptied list goes too, so the lists that remain have at least one watcher.
            if (list->second.empty()) {
                index->lists.erase(list);
            }
        }
    }
}

void DeclareRegisteringWatcher(int32_t watcherType)
{
    RegisteringWatchers().insert(watcherType);
}

bool IsRegisteringWatcher(int32_t watcherType)
{
    return RegisteringWatchers().count(watcherType) != 0;
}

std::unique_ptr<CWatchRegistration> AddWatcher(CDataFactory& factory,
                                               CDataFactory::EWatchRegistry registry,
                                               int32_t watchedType, int32_t watcherType,
                                               CDataUnknown* watcher)
{
    if (!watcher) {
        return nullptr;
    }
    std::shared_ptr<CWatcherIndex>& index = Indexes()[&factory];
    if (!index) {
        index = std::make_shared<CWatcherIndex>();
    }
    const uint64_t key = WatcherKey(registry, watchedType, watcherType);
    // Tickets rise from 1 and are not reused within an index, so the ordered map yields
    // registration order. The watcher is stored without a reference, so its registration must be
    // dropped before it dies.
    const uint64_t ticket = ++index->lastTicket;
    index->lists[key].emplace(ticket, watcher);
    return std::make_unique<CWatchRegistration>(index, key, ticket);
}

void ForRegisteredWatchers(CDataFactory& factory, CDataFactory::EWatchRegistry registry,
                           int32_t watchedType, int32_t watcherType,
                           const std::function<void(CDataUnknown*)>& visit)
{
    const auto index = Indexes().find(&factory);
    if (index == Indexes().end()) {
        return;
    }
    const auto list = index->second->lists.find(WatcherKey(registry, watchedType, watcherType));
    if (list == index->second->lists.end()) {
        return;
    }
    // A watcher told may register or drop others; those listed now are told.
    std::vector<XPtr<CDataUnknown>> listed;
    listed.reserve(list->second.size());
    for (const auto& [ticket, watcher] : list->second) {
        listed.emplace_back(watcher);
    }
    for (const XPtr<CDataUnknown>& watcher : listed) {
        visit(watcher.Get());
    }
}

void DropWatcherIndex(CDataFactory& factory)
{
    // Destroying the index expires the registrations' weak pointers. Left in place, it would pass
    // to a later factory created at the same address.
    Indexes().erase(&factory);
}

CScenarioWatches::~CScenarioWatches()
{
    // The map is emptied before the first Release, so a Note reached from a scenario's end finds
    // no entry and changes nothing. Registrations go before the reference that keeps their watcher
    // alive.
    std::unordered_map<CDataUnknown*, SWatch> watches;
    watches.swap(m_watches);
    for (auto& [scenario, watch] : watches) {
        watch.registrations.clear();
        scenario->Release();
    }
    m_emptied.clear();
}

// Persons are only counted, while hierarchies are listed by pointer so that Renew can register
// them. The scenario is found through GetOwner, so a leaving object must be noted while its owner
// is still set.
void CScenarioWatches::Note(CDataUnknown* object, int step)
{
    const int32_t type = object->GetTypeCode();
    if (type == kTypeScenario) {
        // The step is not looked at here: Renew reads from the scenario itself whether it still
        // belongs to the factory.
        auto it = m_watches.find(object);
        if (it != m_watches.end()) {
            Renew(object, it->second);
        }
        return;
    }
    if (type != kTypeHierarchy && type != kTypePerson) {
        return;
    }
    CDataUnknown* scenario = object->GetOwner();
    if (!scenario || scenario->GetTypeCode() != kTypeScenario) {
        return;
    }
    auto it = m_watches.find(scenario);
    if (step > 0) {
        if (it == m_watches.end()) {
            it = m_watches.emplace(scenario, SWatch()).first;
            scenario->AddRef();
        }
        SWatch& watch = it->second;
        if (type == kTypePerson) {
            // Only the first person changes what the scenario hears.
            if (++watch.persons > 1) {
                return;
            }
        } else if (std::find(watch.hierarchies.begin(), watch.hierarchies.end(), object) ==
                   watch.hierarchies.end()) {
            watch.hierarchies.push_back(object);
        } else {
            return;
        }
        Renew(scenario, watch);
        return;
    }
    if (it == m_watches.end()) {
        return;
    }
    SWatch& watch = it->second;
    if (type == kTypePerson) {
        // The zero test keeps the unsigned count from wrapping. Going from 2 persons to 1 ends
        // here; going from 1 to 0 continues below.
        if (watch.persons == 0 || --watch.persons > 0) {
            return;
        }
    } else {
        auto held = std::find(watch.hierarchies.begin(), watch.hierarchies.end(), object);
        if (held == watch.hierarchies.end()) {
            return;
        }
        watch.hierarchies.erase(held);
    }
    if (watch.persons == 0 && watch.hierarchies.empty()) {
        // Erasing the entry destroys its registrations and leaves the watch reference dangling, so
        // it must not be used after this.
        m_watches.erase(it);
        // The entry's reference moves to the list.
        m_emptied.emplace_back(scenario);
        scenario->Release();
        return;
    }
    Renew(scenario, watch);
}

// Rebuilds the set from nothing, so repeated calls leave no duplicates. The new registrations get
// new tickets, which puts a renewed scenario behind the watchers already listed for the same key.
void CScenarioWatches::Renew(CDataUnknown* scenario, SWatch& watch)
{
    watch.registrations.clear();
    // A scenario that left the factory hears nothing, nor do its hierarchies; undo may bring it
    // back with them.
    if (scenario->IsNotAttached() || scenario->IsDetached() ||
        scenario->GetOwner() != static_cast<CDataUnknown*>(&m_factory)) {
        return;
    }
    for (const SWatchedEvent& event : ScenarioWatchedEvents()) {
        watch.registrations.push_back(
            AddWatcher(m_factory, event.registry, event.typeCode, kTypeScenario, scenario));
    }
    for (CDataUnknown* hierarchy : watch.hierarchies) {
        for (const SWatchedEvent& event : HierarchyWatchedEvents()) {
            watch.registrations.push_back(
                AddWatcher(m_factory, event.registry, event.typeCode, kTypeHierarchy, hierarchy));
        }
    }
}

}  // namespace ywx
