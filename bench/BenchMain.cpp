// The benchmarks' main: the program's start-up runs once before any benchmark, so that the
// projects they make attach with every default record.
#include <benchmark/benchmark.h>

#include "BenchArguments.h"
#include "boxes/ChartStartup.h"
#include "platform/HeapPages.h"

int main(int argc, char** argv)
{
    // The heap as the program has it (a benchmark of the road from a file to a picture).
    qvplatform::UseHugeHeapPages(argv);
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
