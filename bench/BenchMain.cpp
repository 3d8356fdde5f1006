// The benchmarks' main: the program's start-up runs once before any benchmark, so that the
// projects they make attach with every default record.
#include <benchmark/benchmark.h>

#include "boxes/ChartStartup.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ywx::StartChartLayer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
