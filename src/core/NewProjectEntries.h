#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CProject;
class XChSubChart;
class XIterator;

// The steps of making a new project that other parts of the model provide: copying a template's
// content into a project, building the chart of a chart-format template, and applying the box
// designs to a selection. Their owners install them once at start-up. A step that is not
// installed is not done: the template fillings fail with kNewProjectContentMissing and the
// designs are not applied.
struct SNewProjectEntries {
    // Fills the project from a template of kind 0 or 1; answers a status (0 to 9: success).
    int32_t (*initProjectFromTemplate)(CProject& project, CProject& templateProject) = nullptr;
    // Makes the project's scenario, chart and main sub-chart from a chart-format template (kind
    // 2), carrying the template's chart formats over; answers a status and the new sub-chart.
    int32_t (*buildBranchTemplateChart)(CProject& project, CProject& templateProject,
                                        XPtr<XChSubChart>& out) = nullptr;
    // Applies the box designs that cover the source (and second object) to the items, or to
    // what they cover when no list is given; false when it failed.
    bool (*applyDesignToSelection)(XObj* source, XObj* second, XIterator* items,
                                   int32_t mode) = nullptr;
};

// The installed entries.
SNewProjectEntries& NewProjectEntries();
// Installs entries and answers those installed before.
SNewProjectEntries SetNewProjectEntries(const SNewProjectEntries& entries);

}  // namespace ywx
