// Dates are formatted per shown value (a date field in every box) and typed numbers parsed per
// value: both must grow linearly with the number of values, building no table and switching no
// locale per call.

#include <benchmark/benchmark.h>

#include <QLocale>
#include <QString>
#include <vector>

#include "text/DateTimeFormatTable.h"
#include "util/NumberParsers.h"

using namespace ywx;

namespace {

// Mixes two shapes so that the parser meets brackets and group separators as well as plain
// decimals. Every third text is bracketed: i = 3 gives (3,003.25), with the last three digits
// padded by zeros, while i = 1 gives 7.5.
std::vector<QString> AmountTexts(int64_t count)
{
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        texts.push_back(i % 3 == 0
                            ? QStringLiteral("(%1,%2.25)").arg(i).arg(i % 1000, 3, 10, QChar('0'))
                            : QStringLiteral("%1.5").arg(i * 7));
    }
    return texts;
}

void BM_FormatDates(benchmark::State& state)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const CDateTimeFormatTable& table = GetDateTimeFormatTable();
    // The table and the pattern are fetched once before the loop, so the timing holds the
    // formatting alone. The word comes to 16384 + 512 + 13 = 16909.
    const QString pattern = table.GetPatternOfFormatWord(0x4000 | (4 << 7) | 13);
    const int64_t count = state.range(0);
    for (auto _ : state) {
        int64_t length = 0;
        for (int64_t i = 0; i < count; ++i) {
            // The whole part runs from 38000 to 57999 and then repeats, so the two smaller runs
            // see no date twice and the run of 100,000 sees each one five times. The fraction
            // keeps the value from being a whole day.
            const double date = 38000.0 + static_cast<double>(i % 20000) + 0.37;
            length += FormatDateTime(date, pattern, locale).size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FormatDates)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ParseAmounts(benchmark::State& state)
{
    CQVAmountParser parser;
    parser.InitFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::vector<QString> texts = AmountTexts(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (const QString& text : texts) {
            // Starts at zero for each text, so a value from the previous text can't be added
            // twice. The parser's result isn't checked, as only the time matters.
            double value = 0;
            parser.ParseLenient(text, value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseAmounts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same measurement for currency amounts, summed as 64-bit integers instead of doubles.
void BM_ParseMoney(benchmark::State& state)
{
    CQVMoneyParser parser;
    parser.SetDecimalSeparator(".");
    parser.SetGroupSeparator(",");
    parser.SetMoneyForms("-", "$", 0, 0);
    std::vector<QString> texts;
    for (int64_t i = 0; i < state.range(0); ++i) {
        // Built before the timed loop. The part after the point is padded to two digits: i = 5
        // gives $5.05 and i = 1234 gives $1234.34, without a group separator.
        texts.push_back(QStringLiteral("$%1.%2").arg(i).arg(i % 100, 2, 10, QChar('0')));
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (const QString& text : texts) {
            int64_t count = 0;
            parser.ParseLenientToCurrency(text, count);
            sum += count;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseMoney)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
