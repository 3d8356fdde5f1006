#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "entities/XChSubChart.h"
#include "storage/copy/CCopySelection.h"

namespace ywx {

class CProject;
class XChPosition;

// Builds a design template: a copy of the sub-chart that holds a root box, with every box of it
// that stands for a person, the project's constants, criteria, reference groups, profiles,
// reports and indexes and the sub-chart's drawings, but without persons; the copied chart's
// level designs are then taken from the copied boxes.
//
// Use: construct over the root box, Build once, destroy (the template project stays inside an
// edit until then).
class CDesignTemplateBuilder final : public CCopySelection {
public:
    explicit CDesignTemplateBuilder(XChPosition* rootBox);
    ~CDesignTemplateBuilder() override;

    // -3 without out; otherwise the copy's result, and on success the template in out.
    int32_t Build(XPtr<CProject>* out);
    // The copy: the template in out and the copied sub-chart kept; on success its persons are
    // deleted and its chart becomes the target of reference group 0.
    int32_t Run(XPtr<CProject>* out);
    // Adds the box and every box below it that stands for a person.
    void AddBranch(XChPosition* box);

    // The template's copy of the source sub-chart; null before a successful run.
    XChSubChart* GetCopiedSubChart() const { return m_copiedSubChart.Get(); }

private:
    void AddShared(CProject& source);

    XPtr<XChSubChart> m_sourceSubChart;
    XPtr<XChSubChart> m_copiedSubChart;
    int32_t m_templateKind = 0;
};

}  // namespace ywx
