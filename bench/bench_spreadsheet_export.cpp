// The spreadsheet export and field identification. The export writes a table of 20 columns
// (a text column, a number, a date and texts) as an .xlsx workbook row by row, keeping only the
// current row and the column widths in memory, so time should grow linearly with the rows and
// the peak memory stay near flat. Identification walks the field definitions a fixed number of
// times, so it should grow linearly with them.
#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "BenchMemory.h"
#include "BenchScales.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/CExcelApp.h"
#include "print/export/FieldIdentification.h"
#include "styles/FieldTypeWord.h"

namespace {

constexpr int kSheetColumns = 20;

// A header row and the rows, with the cell records the table text builder makes.
void MakeSheetTable(int rows, QString& text, std::vector<TableCellInfo>& cells)
{
    text.clear();
    cells.clear();
    for (int c = 0; c < kSheetColumns; ++c) {
        text += QStringLiteral("Column %1").arg(c + 1);
        text += c + 1 < kSheetColumns ? QLatin1Char('\t') : QLatin1Char('\r');
        cells.push_back(TableCellInfo{TableCellInfo::kHeaderRow, c, TableCellInfo::kText, {}});
    }
    text += QLatin1Char('\n');
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kSheetColumns; ++c) {
            TableCellInfo info{TableCellInfo::kDataRow, c, TableCellInfo::kText, {}};
            if (c == 1) {
                info.valueType = TableCellInfo::kNumber;
                info.value = ywx::XVariant::InitTypedDouble(r * 13 % 100000, ywx::kVarNumber);
                text += QString::number(r * 13 % 100000);
            } else if (c == 2) {
                info.valueType = TableCellInfo::kDate;
                info.value = ywx::XVariant::InitTypedDouble(40000 + r % 3000, ywx::kVarDate);
                text += QStringLiteral("1/1/2010");
            } else {
                text += QStringLiteral("Person %1 value %2").arg(r).arg(c);
            }
            text += c + 1 < kSheetColumns ? QLatin1Char('\t') : QLatin1Char('\r');
            cells.push_back(std::move(info));
        }
        text += QLatin1Char('\n');
    }
}

void BM_ExportToExcel(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    QString text;
    std::vector<TableCellInfo> cells;
    MakeSheetTable(rows, text, cells);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    double peak = 0;
    for (auto _ : state) {
        const long before = qvbench::StatusBytes("VmRSS:");
        qvbench::ResetPeak();
        const bool written = nmExport::ExportToExcel(nullptr, true, path, &cells, false, text);
        peak = std::max(peak, qvbench::PeakMegabytesSince(before));
        if (!written) {
            state.SkipWithError("the workbook was not written");
            break;
        }
    }
    state.counters["peak_MiB"] = peak;
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ExportToExcel)->Apply(qvbench::ChartScales);

void BM_IdentifyFields(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    nmIdentify::CIdentifySource source;
    source.fields.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint32_t type = i % 5 == 0 ? ywx::kTypeWordNumber : ywx::kTypeWordGeneral;
        source.fields.push_back({i + 1, type, QStringLiteral("User Field_%1").arg(i)});
    }
    // A few fields that the name passes find, late in the list.
    source.fields.push_back({count + 1, ywx::kTypeWordGeneral, QStringLiteral("E-Mail")});
    source.fields.push_back({count + 2, ywx::kTypeWordGeneral, QStringLiteral("Department")});
    for (auto _ : state) {
        nmIdentify::CIdentification result;
        nmIdentify::IdentifyFieldsFrom(source, result);
        benchmark::DoNotOptimize(result);
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IdentifyFields)->Arg(50)->Arg(500)->Arg(5000)->Complexity();

}  // namespace
