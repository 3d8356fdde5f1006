#pragma once

#include <cstdint>
#include <span>

#include "core/CDataFactory.h"
#include "core/CDataHolder.h"

namespace ywx {

// Makes one object of a class under the owner with the id; on success out holds the only
// reference.
using CreateFunction = bool (*)(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

// Which of a creator's functions is meant: reference groups made under a project are
// expression groups.
enum ECreateVariant { kCreateDefault, kCreateUnderProject };

// Links the creators of every stored class into the creator registry, in the order of the
// type-code table, and files their watch paths. The program and the tests call it once at
// start-up, before anything is created by type code; later calls do nothing.
void RegisterDataCreators();

// The events that a scenario hears, and those that a hierarchy hears, of the objects of the
// project; the project registers each of them for these while it can hear.
struct SWatchedEvent {
    CDataFactory::EWatchRegistry registry;
    int32_t typeCode;
};
std::span<const SWatchedEvent> ScenarioWatchedEvents();
std::span<const SWatchedEvent> HierarchyWatchedEvents();

// Tells a registered creator how to make its class; answers the function bound before. Each
// class binds its function at start-up. A creator without a function makes nothing.
CreateFunction BindCreateFunction(int32_t typeCode, CreateFunction function,
                                  ECreateVariant variant = kCreateDefault);

// Whether the registry makes every object of the type, whatever its owner, with the function:
// while it does, a caller that makes many of one class may make them itself.
bool CreatesWith(int32_t typeCode, CreateFunction function);

}  // namespace ywx
