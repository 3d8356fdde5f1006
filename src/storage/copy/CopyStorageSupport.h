#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class CProject;
class XChPosition;
class XChSubChart;

// Shared steps of the copy storages.
namespace copysupport {

// Property of a scenario's chart cache that a copy never carries.
constexpr int32_t kPropChartCacheDropped = 38;

// Whether the object is a scenario's chart cache.
bool IsScenarioChartCache(CDataUnknown* object);
// Links every field definition of the project to it in one command.
void LinkAllFieldDefs(CProject& project);
// A new box below the root box of the sub-chart; null when none could be made.
XPtr<XChPosition> AddBoxBelowRoot(XChSubChart& subChart);
// The object's scenario chart cache; null without one.
CDataUnknown* ChartCacheOf(CDataUnknown* scenario);
// The nearest owner of the type, the object itself included.
CDataUnknown* OwnerOfType(CDataUnknown* object, int32_t typeCode);

}  // namespace copysupport
}  // namespace ywx
