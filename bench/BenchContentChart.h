#pragma once

// The content chart of mixed arrangements that several benchmarks open, written once per size.

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchGui.h"

namespace qvbench {

// The mixed-arrangement content chart of that many persons (seed 42) as a file for the run.
inline const QString& MixedContentChartFile(int persons)
{
    return TextFileOnce(QStringLiteral("content_%1.qvml").arg(persons), [persons] {
        qvtest::CContentChartBuilder builder(42);
        builder.SetMixedArrangements(true);
        return builder.Generate(persons);
    });
}

}  // namespace qvbench
