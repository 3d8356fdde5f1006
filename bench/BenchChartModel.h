#pragma once

#include "../tests/model/HeldSubChart.h"
#include "BenchProject.h"
#include "core/DataCreators.h"
#include "core/ModelStartup.h"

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

}  // namespace qvbench
