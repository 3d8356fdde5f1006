#pragma once

#include "../tests/model/HeldSubChart.h"
#include "BenchProject.h"
#include "core/DataCreators.h"
#include "core/ModelStartup.h"
#include "model/CChart.h"
#include "model/CPosition.h"

namespace qvbench {

// The model started for one benchmark, with a plain sub-chart bound as the chart's page so that
// charts of real positions can be built; the former creator is put back at the end.
class CBenchChartModel {
public:
    CBenchChartModel()
    {
        ywx::StartModel();
        m_oldSubChart = ywx::BindCreateFunction(ywx::kTypeSubChart, &MakeSubChart);
    }
    ~CBenchChartModel() { ywx::BindCreateFunction(ywx::kTypeSubChart, m_oldSubChart); }
    CBenchChartModel(const CBenchChartModel&) = delete;
    CBenchChartModel& operator=(const CBenchChartModel&) = delete;

    CBenchProjects& Projects() { return m_projects; }

private:
    using CSubChart = qvtest::THeldSubChart<qvtest::CPlainSubChart>;

    static bool MakeSubChart(ywx::CDataUnknown* owner, int32_t id,
                             ywx::XPtr<ywx::CDataUnknown>& out)
    {
        out = ywx::XPtr<ywx::CDataUnknown>(new CSubChart(owner, id, ywx::kTypeSubChart));
        return true;
    }

    ywx::CreateFunction m_oldSubChart = nullptr;
    CBenchProjects m_projects;
};

// A scenario, a hierarchy and a real chart whose main sub-chart holds a root box, made inside
// the project's open edit; members are null where a step failed.
struct SBenchChartFrame {
    ywx::CDataUnknown* hierarchy = nullptr;
    ywx::CChart* chart = nullptr;
    ywx::CPosition* root = nullptr;
};

inline SBenchChartFrame MakeBenchChartFrame(ywx::CProject& project)
{
    constexpr int32_t kScenarioId = 1;
    constexpr int32_t kHierarchyId = 2;
    constexpr int32_t kChartId = 3;
    SBenchChartFrame frame;
    ywx::CDataUnknown* scenario =
        project.CreateObject(&project, ywx::kTypeScenario, kScenarioId, nullptr);
    frame.hierarchy =
        scenario ? project.CreateObject(scenario, ywx::kTypeHierarchy, kHierarchyId, nullptr)
                 : nullptr;
    frame.chart = frame.hierarchy ? dynamic_cast<ywx::CChart*>(project.CreateObject(
                                        frame.hierarchy, ywx::kTypeChart, kChartId, nullptr))
                                  : nullptr;
    ywx::XPtr<ywx::CDataUnknown> main;
    if (frame.chart && frame.chart->FindObject(ywx::kTypeSubChart, kChartId, main)) {
        frame.root = dynamic_cast<ywx::CPosition*>(
            project.CreateObject(main.Get(), ywx::kTypePosition, ywx::kNextFreeId, nullptr));
    }
    return frame;
}

// A record of the frame's hierarchy and its box under owner, both of the given id.
inline ywx::CPosition* AddBenchBox(ywx::CProject& project, const SBenchChartFrame& frame,
                                   ywx::CDataUnknown* owner, int32_t id)
{
    if (!frame.hierarchy || !owner) {
        return nullptr;
    }
    project.CreateObject(frame.hierarchy, ywx::kTypeRecord, id, nullptr);
    return dynamic_cast<ywx::CPosition*>(
        project.CreateObject(owner, ywx::kTypePosition, id, nullptr));
}

}  // namespace qvbench
