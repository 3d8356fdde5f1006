// The benchmarks' main: the program's start-up runs once before any benchmark, so that the
// projects they make attach with every default record.
#include <benchmark/benchmark.h>

#include "BenchArguments.h"
#include "boxes/ChartStartup.h"

int main(int argc, char** argv)
{
    qvbench::TakeChartArgument(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ywx::StartChartLayer();
    qvbench::RegisterChartFileBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
