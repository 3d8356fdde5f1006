#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/CDataFactory.h"

namespace ywx {

class CWatcherIndex;

// A watcher's own registration for the creation or deletion of objects of one type. Dropping it
// takes the watcher off its factory's list (nothing happens once the factory is gone).
class CWatchRegistration {
public:
    CWatchRegistration(std::weak_ptr<CWatcherIndex> index, uint64_t key, uint64_t ticket)
        : m_index(std::move(index)), m_key(key), m_ticket(ticket)
    {
    }
    ~CWatchRegistration();
    CWatchRegistration(const CWatchRegistration&) = delete;
    CWatchRegistration& operator=(const CWatchRegistration&) = delete;

private:
    std::weak_ptr<CWatcherIndex> m_index;
    uint64_t m_key;
    uint64_t m_ticket;
};

// Objects of the watcher type register themselves (AddWatcher) for exactly the events they
// handle, instead of being reached by walking every watch path that ends at their type: an
// event then costs the watchers that handle it, not every object of the type. A type that
// declares nothing stays on the paths.
void DeclareRegisteringWatcher(int32_t watcherType);
bool IsRegisteringWatcher(int32_t watcherType);

// Registers the watcher, an object of the watcher type, for the factory's events of the watched
// type; watchers are told in registration order, at the place of their type's paths.
std::unique_ptr<CWatchRegistration> AddWatcher(CDataFactory& factory,
                                               CDataFactory::EWatchRegistry registry,
                                               int32_t watchedType, int32_t watcherType,
                                               CDataUnknown* watcher);

// Calls back each watcher registered with the factory for the event, holding each meanwhile.
void ForRegisteredWatchers(CDataFactory& factory, CDataFactory::EWatchRegistry registry,
                           int32_t watchedType, int32_t watcherType,
                           const std::function<void(CDataUnknown*)>& visit);

// The factory goes: its registrations no longer refer to it.
void DropWatcherIndex(CDataFactory& factory);

// The scenarios of one factory that hold hierarchies or persons, each held by one reference,
// with what they hold. While a scenario belongs to the factory, it and its hierarchies are
// registered for the events their classes hear; scenarios that hold nothing are never visited.
class CScenarioWatches {
public:
    explicit CScenarioWatches(CDataFactory& factory) : m_factory(factory) {}
    ~CScenarioWatches();
    CScenarioWatches(const CScenarioWatches&) = delete;
    CScenarioWatches& operator=(const CScenarioWatches&) = delete;

    // A hierarchy or person attached to (step 1) or left (-1) its scenario, or a scenario
    // attached or left; other objects change nothing.
    void Note(CDataUnknown* object, int step);
    void DropEmptied() { m_emptied.clear(); }

private:
    struct SWatch {
        size_t persons = 0;
        std::vector<CDataUnknown*> hierarchies;
        std::vector<std::unique_ptr<CWatchRegistration>> registrations;
    };
    void Renew(CDataUnknown* scenario, SWatch& watch);

    CDataFactory& m_factory;
    std::unordered_map<CDataUnknown*, SWatch> m_watches;
    // Scenarios that came to hold nothing: the detach that emptied one must not end it while
    // that detach still runs.
    std::vector<XPtr<CDataUnknown>> m_emptied;
};

}  // namespace ywx
