#include <benchmark/benchmark.h>

#include "styles/CBoxStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"

using namespace ywx;

// Drawing asks a style of every box: an automatic property filled and compared, no heap.
static void BM_AutoTextPropertyFillAndCompare(benchmark::State& state)
{
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> reference(0);
    reference.SetFaceName(u"Verdana");
    reference.mask = CTextStyle::kAllFieldsMask;
    for (auto _ : state) {
        XPropAuto<CPropT<CTextStyle, kPropTextStyle>> prop(0);
        prop.FillFrom(reference);
        benchmark::DoNotOptimize(prop.IsEqual(&reference));
    }
}
BENCHMARK(BM_AutoTextPropertyFillAndCompare);

// Intersecting the box styles of a multiple selection.
static void BM_BoxStyleIntersect(benchmark::State& state)
{
    CBoxStyle a(CBoxStyle::kAllFieldsMask);
    a.background.kind = CBackgroundValue::kSimpleColor;
    const CBoxStyle b = a;
    for (auto _ : state) {
        CBoxStyle meet = a;
        meet.IntersectWith(b);
        benchmark::DoNotOptimize(meet.mask);
    }
}
BENCHMARK(BM_BoxStyleIntersect);
