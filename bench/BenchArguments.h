#pragma once

#include <QString>

namespace qvbench {

// The chart file named on the command line with --chart FILE (or --chart=FILE); empty when none.
inline QString& ChartFileArgument()
{
    static QString path;
    return path;
}

// Whether --no-paint was given: the end-to-end benchmark then stops after the layout stage, so the
// earlier stages can be timed on their own.
inline bool& NoPaintArgument()
{
    static bool noPaint = false;
    return noPaint;
}

// Takes --chart FILE and --no-paint out of the arguments before the benchmark library reads them.
inline void TakeChartArgument(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--chart") && i + 1 < argc) {
            ChartFileArgument() = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (argument == QLatin1String("--no-paint")) {
            NoPaintArgument() = true;
            continue;
        }
        if (argument.startsWith(QLatin1String("--chart="))) {
            ChartFileArgument() = argument.mid(8);
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
}

// Registers the benchmarks that run on the chart file of the command line; defined by the
// end-to-end benchmark.
void RegisterChartFileBenchmarks();
// Registers the parse of that file on its own; defined by the XML reader's benchmarks.
void RegisterChartParseBenchmark(const QString& path);

}  // namespace qvbench
