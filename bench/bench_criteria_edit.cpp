// The contents box of a condition row at 1,000 to 100,000 distinct values of a field: taking
// the value set (SetValues, which also shows it) and rebuilding the list (ShowValues), for text
// and for number values.

#include <benchmark/benchmark.h>

#include <QString>

#include "BenchGui.h"
#include "BenchScales.h"
#include "expressions/ui/CCriteriaEdit.h"

using namespace ywx;

namespace {

constexpr uint32_t kBenchTextWord = 0x0101;
constexpr uint32_t kBenchNumberWord = 0x0904;

// count distinct values, not in order: names of mixed case, or numbers.
CriteriaValueSet CriteriaBenchValues(int count, bool texts)
{
    CriteriaValueSet values;
    for (int i = 0; i < count; ++i) {
        // A step prime to the count scatters the insertion order.
        const int n = static_cast<int>((static_cast<int64_t>(i) * 7919) % count);
        if (texts) {
            const QString text = (n % 2 ? QStringLiteral("Person ") : QStringLiteral("person ")) +
                                 QString::number(n);
            values.insert({XVariant::InitString(text), text, kBenchTextWord, {}});
        } else {
            const double number = n * 1.5;
            values.insert({XVariant::InitTypedDouble(number, kVarNumber),
                           QString::number(number),
                           kBenchNumberWord,
                           {}});
        }
    }
    return values;
}

void CriteriaEditRun(benchmark::State& state, bool texts, bool showOnly)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const CriteriaValueSet values = CriteriaBenchValues(count, texts);
    CCriteriaEdit box;
    box.resize(200, 24);
    box.setEditText(QStringLiteral("typed"));
    box.SetValues(values);
    for (auto _ : state) {
        if (showOnly) {
            box.ShowValues();
        } else {
            box.SetValues(values);
        }
        benchmark::DoNotOptimize(box.count());
    }
    state.counters["values"] = static_cast<double>(box.count());
    qvbench::ReportChartBoxes(state);
}

void BM_CriteriaEdit_SetTextValues(benchmark::State& state)
{
    CriteriaEditRun(state, true, false);
}
void BM_CriteriaEdit_SetNumberValues(benchmark::State& state)
{
    CriteriaEditRun(state, false, false);
}
void BM_CriteriaEdit_ShowTextValues(benchmark::State& state)
{
    CriteriaEditRun(state, true, true);
}
void BM_CriteriaEdit_ShowNumberValues(benchmark::State& state)
{
    CriteriaEditRun(state, false, true);
}

}  // namespace

BENCHMARK(BM_CriteriaEdit_SetTextValues)->Apply(qvbench::ChartScales);
BENCHMARK(BM_CriteriaEdit_SetNumberValues)->Apply(qvbench::ChartScales);
BENCHMARK(BM_CriteriaEdit_ShowTextValues)->Apply(qvbench::ChartScales);
BENCHMARK(BM_CriteriaEdit_ShowNumberValues)->Apply(qvbench::ChartScales);
