/*
 * Times two basic operations of the variant type: copying one that holds text, and comparing two
 * equal number arrays of growing length.
 */
#include <benchmark/benchmark.h>

#include "core/XVariant.h"

using namespace ywx;

// Copying variants is on every property read and write path.
static void BM_VariantCopyText(benchmark::State& state)
{
    const XVariant source = XVariant::InitString(QStringLiteral("A person's name"));
    for (auto _ : state) {
        XVariant copy(source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_VariantCopyText);

static void BM_VariantEqualNumberArray(benchmark::State& state)
{
    std::vector<double> values(static_cast<size_t>(state.range(0)), 1.25);
    XVariant a;
    a.SetDoubleArray(static_cast<int32_t>(values.size()), values.data());
    // Equal to a, so no differing element can end the comparison early.
    XVariant b(a);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.IsEqual(b));
    }
    // Gives Complexity() the array length to fit against.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_VariantEqualNumberArray)->Range(8, 8 << 10)->Complexity();
