// Locale formatting runs per shown field of every box, and names are sorted by their sort form:
// each benchmark formats as many values as a chart has people.
#include <benchmark/benchmark.h>

#include <QStringList>
#include <algorithm>
#include <vector>

#include "BenchScales.h"
#include "app/LocaleServices.h"
#include "core/XPtr.h"
#include "styles/CAmountStyle.h"

namespace {

// One shared instance, built on the first call. The locale is fixed, so the results do not depend
// on the settings of the machine.
ywx::CLocaleServices& Services()
{
    static ywx::XPtr<ywx::CLocaleServices> services(
        new ywx::CLocaleServices(QLocale(QLocale::English, QLocale::UnitedStates)));
    return *services;
}

// Makes names in mixed case, with particles and hyphens, the same on each run. The number at the
// end keeps them distinct: i = 7 gives "MARY H van der Rohe7".
std::vector<QString> Names(int64_t count)
{
    static const char* const kFirst[] = {"john", "MARY", "Anne-Marie", "li", "Pedro", "olga"};
    static const char* const kLast[] = {"smith",    "van der Rohe", "O'BRIEN",
                                        "McDonald", "de la Cruz",   "Nguyen"};
    std::vector<QString> names;
    names.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        // The arguments are filled in one after another, so a name added to the tables must not
        // contain a percent sign followed by a digit.
        names.push_back(QStringLiteral("%1 %2 %3")
                            .arg(QString::fromLatin1(kFirst[i % 6]))
                            .arg(QChar(u'A' + static_cast<char16_t>(i % 26)))
                            .arg(QString::fromLatin1(kLast[(i / 6) % 6]) + QString::number(i)));
    }
    return names;
}

void BM_FormatPersonName(benchmark::State& state)
{
    const std::vector<QString> names = Names(state.range(0));
    QString out;
    for (auto _ : state) {
        for (const QString& name : names) {
            Services().FormatPersonName(out, name, 15);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FormatPersonName)->Apply(qvbench::ChartScales);

void BM_FormatAmount(benchmark::State& state)
{
    // The mask names the three properties that are set below; keep the two in step.
    ywx::CAmountStyle style(ywx::CAmountStyle::kMaskNumDigits |
                            ywx::CAmountStyle::kMaskTrailingZeros |
                            ywx::CAmountStyle::kMaskDecimalSep);
    style.numDigits = 2;
    style.decimalSep[0] = u'.';
    style.decimalSep[1] = 0;
    style.trailingZeros = 1;
    QString out;
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i) {
            // Amounts start at -5000 and turn positive at i = 409, which gives 10.25, so both
            // signs are formatted. The fraction cycles through .00, .25, .50 and .75.
            Services().FormatAmount(out, static_cast<double>(i) * 12.25 - 5000, &style);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FormatAmount)->Apply(qvbench::ChartScales);

void BM_FormatDate(benchmark::State& state)
{
    // The line break in the pattern makes the result two lines, the date above the time.
    const QString pattern = QStringLiteral("d MMMM yyyy\nHH:mm");
    QString out;
    for (auto _ : state) {
        for (int64_t i = 0; i < state.range(0); ++i) {
            // Values run from 20000.5 to 49999.5 and start over at i = 30000.
            Services().FormatDate(out, 20000.0 + static_cast<double>(i % 30000) + 0.5, pattern);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FormatDate)->Apply(qvbench::ChartScales);

// A sort of names: one key per name, formatted once, then compared.
void BM_SortPersonNames(benchmark::State& state)
{
    std::vector<QString> names = Names(state.range(0));
    // Reversed, so that the names do not arrive in the order in which they were generated.
    std::reverse(names.begin(), names.end());
    for (auto _ : state) {
        // Keys are made anew in each iteration and the names stay untouched, so each sort starts
        // from the same order.
        std::vector<std::pair<QCollatorSortKey, size_t>> keys;
        keys.reserve(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            // The index travels with its key, so a sorted entry still leads back to its name.
            keys.emplace_back(Services().PersonNameSortKey(names[i]), i);
        }
        // Only the keys are compared; names with equal keys may end up in either order.
        std::sort(keys.begin(), keys.end(),
                  [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        benchmark::DoNotOptimize(keys.data());
    }
    // Passes the number of names as the n against which growth in time can be fitted.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortPersonNames)->Apply(qvbench::ChartScales);

}  // namespace
