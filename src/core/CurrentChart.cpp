/*
 * Goes from project to main sub-chart to chart, testing each call's answer and its pointer; out
 * may be null when only the answer is wanted.
 */
#include "core/CurrentChart.h"

#include "core/XProject.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"

namespace ywx {

bool GetCurrentChart(XProject& project, XPtr<XChart>* out)
{
    XPtr<XChSubChart> subChart;
    XPtr<XChart> chart;
    if (!project.GetMainSubChart(&subChart) || !subChart || !subChart->GetChart(&chart) || !chart) {
        return false;
    }
    if (out) {
        *out = std::move(chart);
    }
    return true;
}

}  // namespace ywx
