#pragma once

#include <cstdint>

namespace ywx {

class CProject;

// Results of a save that has no project to find or to write.
constexpr int32_t kResultNoSaveProject = -2;
constexpr int32_t kResultNothingToWrite = -5;
// The object to save belongs to no project.
constexpr int32_t kResultNoProjectOfObject = -3;

// For the oldest formats: charts with more than one sub-chart lose their marked sub-charts.
void RemoveMarkedSubCharts(CProject& project);

}  // namespace ywx
