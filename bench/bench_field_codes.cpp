#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "BenchGui.h"
#include "BenchScales.h"
#include "core/XIterator.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "styles/CChartStyle.h"
#include "text/FieldCodes.h"
#include "text/HFTargets.h"
#include "text/RichTextStartup.h"

using namespace ywx;

namespace {

class CBenchSubChart;

// A chart of n sub-charts in a tree of ten children per parent, listed parents first.
class CBenchChart final : public CObj, public XChart {
public:
    // Each call makes a new list in stored order, parents before children, and hands it to the
    // caller. An empty chart gives an empty list and still true.
    bool GetSubCharts(XPtr<XIterator>& out) override
    {
        auto* list = new CStdListIterator;
        out = XPtr<XIterator>(list);
        for (const XPtr<XChSubChart>& subChart : subCharts) {
            list->Add(subChart.Get());
        }
        return true;
    }
    bool GetChartStyle(CChartStyle& record) override
    {
        record.count1 = 1;
        record.count2 = 1;
        return true;
    }

    std::vector<XPtr<XChSubChart>> subCharts;
};

class CBenchSubChart final : public CObj, public XChSubChart {
public:
    // Both pointers are plain because the chart owns its sub-charts; a counted pointer back would
    // form a cycle that keeps them all alive. The chart must therefore outlive its sub-charts'
    // use.
    CBenchSubChart(CBenchChart* chart, XChSubChart* parent) : m_chart(chart), m_parent(parent) {}
    bool GetChart(XPtr<XChart>* out) override
    {
        *out = XPtr<XChart>(m_chart);
        return true;
    }
    bool GetParentSubChart(XPtr<XChSubChart>& parent, XPtr<XObj>* second) override
    {
        if (second) {
            second->ResetObjectPtr();
        }
        // The top sub-chart sets parent to null and returns false.
        parent = XPtr<XChSubChart>(m_parent);
        return m_parent != nullptr;
    }
    // As a chart answers it: one walk over its list.
    bool GetChildSubCharts(XPtr<XIterator>& out) override
    {
        auto* list = new CStdListIterator;
        out = XPtr<XIterator>(list);
        // Each call walks the whole list, so asking every one of 1,000 sub-charts for its children
        // takes 1,000,000 comparisons. The cast holds because MakeChart adds only CBenchSubChart
        // objects.
        for (const XPtr<XChSubChart>& subChart : m_chart->subCharts) {
            if (static_cast<CBenchSubChart*>(subChart.Get())->m_parent == this) {
                list->Add(subChart.Get());
            }
        }
        return true;
    }

private:
    CBenchChart* m_chart;
    XChSubChart* m_parent;
};

constexpr int64_t kChildrenPerParent = 10;

XPtr<CBenchChart> MakeChart(int64_t n)
{
    XPtr<CBenchChart> chart(new CBenchChart);
    chart->subCharts.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        // Sub-charts 1 to 10 get parent 0, and sub-chart 11 gets (11 - 1) / 10 = 1. The parent's
        // index is always lower, so it already exists.
        XChSubChart* parent =
            i == 0 ? nullptr
                   : chart->subCharts[static_cast<size_t>((i - 1) / kChildrenPerParent)].Get();
        chart->subCharts.emplace_back(new CBenchSubChart(chart.Get(), parent));
    }
    return chart;
}

// A footer of the kind printed on every page.
QString FooterText(const CHFTargetList& list)
{
    QString page;
    QString pages;
    QString number;
    list.GetCode(kHFPageNumber, page);
    list.GetCode(kHFPages, pages);
    list.GetCode(kHFSubchartNum, number);
    return QStringLiteral("Page ") + page + QStringLiteral(" of ") + pages +
           QStringLiteral(", sub-chart ") + number;
}

// Printing every sub-chart of a chart: its page and sub-chart number codes in a plain text.
void BM_ExpandPageCodesPerSubChart(benchmark::State& state)
{
    const XPtr<CBenchChart> chart = MakeChart(state.range(0));
    CHFTargetList list;
    const QString footer = FooterText(list);
    for (auto _ : state) {
        CFieldCodeIndexScope scope;
        for (const XPtr<XChSubChart>& subChart : chart->subCharts) {
            // ReplaceAll changes the text in place, so each sub-chart needs its own copy;
            // otherwise the second would find the codes already replaced.
            QString text = footer;
            list.ReplaceAll(text, subChart.Get());
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExpandPageCodesPerSubChart)->Apply(qvbench::ChartScales);

// The same footer as rich text, each value in its code's format.
void BM_ExpandPageCodesInRichText(benchmark::State& state)
{
    qvbench::EnsureGuiApplication();
    // Another benchmark in the same process may have started rich text already.
    if (!IsRichTextStarted()) {
        RichTextStartup(true);
    }
    const XPtr<CBenchChart> chart = MakeChart(state.range(0));
    CHFTargetList list;
    // Plain text loads as unformatted rich text.
    const QString footer = FooterText(list);
    for (auto _ : state) {
        CFieldCodeIndexScope scope;
        for (const XPtr<XChSubChart>& subChart : chart->subCharts) {
            QString text = footer;
            benchmark::DoNotOptimize(ExpandFieldCodesInRtf(text, subChart.Get(), &list));
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExpandPageCodesInRichText)->Apply(qvbench::ChartScales);

}  // namespace
