#pragma once

#include <cstdint>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "styles/IXPropSelector.h"

namespace ywx {

class CProject;
class XChDesignList;
class XChPosition;
class XChSubChart;
class XChart;
class XPropFilter;
class XPropVisitor;
class XProperty;

// Maps the field definitions of a source project onto those of a target project; -1 leaves a
// field out. The plain assigner answers every id unchanged.
class IXFieldAssigner {
public:
    virtual int32_t AssignField(int32_t id) { return id; }

protected:
    ~IXFieldAssigner() = default;
};

// Hands the style properties of an object, or of every object an iterator yields (up to the
// first one without properties), to the visitor through the selector.
void EnumPropertiesOf(XObj* object, XPropVisitor* visitor, IXPropSelector* selector,
                      XPropFilter* filter);

// Calls the callback for every box of the sub-chart, top down, with the box's level (as
// GetPositionLevel counts it); false, and no call, when the sub-chart's chart no longer lists
// the sub-chart.
using SubChartBoxVisitor = void (*)(XChPosition* box, int32_t level, void* context);
bool WalkSubChartBoxes(XChSubChart* subChart, SubChartBoxVisitor visitor, void* context);

// Rebuilds the level designs of a chart from the boxes of a sub-chart: for every level the first
// box met gives the lines, the box look, the box content layouts and the field designs.
class CSetDesignSelector final : public CObj, public IXPropSelector {
public:
    // The target chart may be missing: the source sub-chart's own chart is used. Mode 1 lets the
    // user stop the run.
    CSetDesignSelector(XObj* source, XObj* targetChart, int32_t mode);
    ~CSetDesignSelector() override;
    CSetDesignSelector(const CSetDesignSelector&) = delete;
    CSetDesignSelector& operator=(const CSetDesignSelector&) = delete;

    // Throws the stop code when the user stops the run.
    void Apply(IXFieldAssigner* map);

    // IXPropSelector: every kind is offered, none passes to a visitor.
    int GetPropIds(const int32_t** out) const override;
    bool Accept(XProperty* property) override { return Select(property); }
    bool HasPropId(int kind) const override;
    bool Select(XProperty* property);

private:
    struct SLevel {
        XChPosition* line = nullptr;
        XChPosition* box = nullptr;
        XChPosition* layoutA = nullptr;
        XChPosition* layoutB = nullptr;
    };

    static void CollectBox(XChPosition* box, int32_t level, void* selector);
    void Collect(XChPosition* box, int32_t level);
    void ApplyLevel(int32_t level, const SLevel& representatives);
    void CopyProperties(XObj* object);
    void ApplyLayout(XChPosition* box, uint32_t field, XChDesignList* list);
    void CheckStop();
    void Send(XProperty* property, XObj* target);

    XPtr<XChSubChart> m_source;
    std::vector<SLevel> m_levels;
    // The levels of the assistants' line, layout A and layout B representatives.
    int32_t m_assistantLevels[3] = {};
    CProject* m_project = nullptr;
    XPtr<XChart> m_chart;
    bool m_sameProject = false;
    IXFieldAssigner* m_map = nullptr;
    XPtr<XChDesignList> m_list;
    bool m_firstPass = false;
    int32_t m_mode = 0;
};

// Applies the level designs of the source sub-chart to the target chart (its own chart when
// none is given); false when the run was stopped or failed. What was written before stays.
bool ApplyDesignToSelection(XObj* source, XObj* targetChart, IXFieldAssigner* map, int32_t mode);

// Installs the design applier in the hooks of the new project, the saves and the chart reader.
void InstallDesignApplier();

}  // namespace ywx
