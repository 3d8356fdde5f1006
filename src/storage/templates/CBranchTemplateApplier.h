#pragma once

#include <cstdint>
#include <vector>

#include "core/CProject.h"
#include "core/XPtr.h"

namespace ywx {

class XChPosition;
class XChSubChart;
class XChart;
class XObj;

// Makes a branch template visible: the first chart of a project made from it (its level styles,
// the chart style kept in its options and a small sample tree of boxes), and the preview picture
// of that chart.
class CBranchTemplateApplier {
public:
    // template: any object of the template project.
    explicit CBranchTemplateApplier(XObj* templateProject);

    // Builds the chart in the (new) project; out receives the project's sub-chart, or is
    // cleared when the project has none.
    void BuildChart(CProject& project, XPtr<XChSubChart>& out);
    // Gives each level design of the chart the template's style of the kind for that level
    // (levels the template lacks take its shallowest); the top level also reaches the root box.
    void ApplyLevelStyles(XChart* chart, int32_t propertyKind, XChPosition* root);
    // Gives the box the sample looks of its level and, unless it is a leaf, the boxes below it.
    void FillSampleBox(XChPosition* box, int32_t level, bool leaf);
    // Renders the template's chart as an 8-bit bitmap file and answers the picture's kind (0:
    // none). Sizes that are not positive become 176. With allocate the buffer is made as large
    // as the picture; otherwise an empty buffer is made large enough for a picture of the size
    // (at least 0x7FFF bytes) and a given one is used as it is. byteCount receives the
    // picture's bytes. Nothing changes when no picture can be made.
    int RenderPreview(std::vector<uint8_t>& buffer, int32_t& byteCount, int32_t& width,
                      int32_t& height, bool allocate);

private:
    XPtr<CProject> m_template;
};

// The chart build of a project made from a branch template, as the new-project code calls it;
// answers 0 when the chart was made.
int32_t BuildBranchTemplateChart(CProject& project, CProject& templateProject,
                                 XPtr<XChSubChart>& out);

}  // namespace ywx
