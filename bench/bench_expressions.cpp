#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "expressions/CExpression.h"
#include "expressions/CParser.h"
#include "expressions/ExprEvaluation.h"

// LIKE with many "%" against a long text that almost matches: time grows with text times pattern.
static void BM_LikeManyWildcards(benchmark::State& state)
{
    const QString text(static_cast<qsizetype>(state.range(0)), QLatin1Char('a'));
    const QString pattern = QStringLiteral("%a%a%a%a%a%a%a%a%b");
    for (auto _ : state) {
        benchmark::DoNotOptimize(expression::LikeMatch(text, pattern, true));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LikeManyWildcards)->Range(64, 64 << 10)->Complexity();

// Parsing a criterion of many terms, as report definitions carry them.
static void BM_ParseLongCriterion(benchmark::State& state)
{
    QStringList terms;
    for (int64_t i = 0; i < state.range(0); ++i) {
        terms << QStringLiteral("(ABSLEVEL = %1 AND 'x%1' LIKE 'x%')").arg(i);
    }
    const QString text = terms.join(QStringLiteral(" OR "));
    for (auto _ : state) {
        expression::CParser parser(false, nullptr, false, true);
        benchmark::DoNotOptimize(parser.Parse(text, nullptr));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseLongCriterion)->Range(8, 512)->Complexity();
