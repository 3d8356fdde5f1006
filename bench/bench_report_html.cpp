// Copying a large report: the HTML table with its plain text for N rows of eight columns whose
// cells share five text styles; and reading predefined report definitions of 27 and 1,000
// fields.
#include <benchmark/benchmark.h>

#include "BenchGui.h"

#include <QApplication>
#include <QByteArray>
#include <QString>

#include "BenchScales.h"
#include "panels/info/CGridHtmlWriter.h"
#include "panels/info/CPreReport.h"
#include "ui/grid/CQVGridWnd.h"

namespace {

constexpr int kHtmlBenchColumns = 8;
constexpr int kHtmlBenchStyles = 5;

bool EnsureHtmlBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    return true;
}

// Five styles over the cells, every row with a background.
class CBenchStyleHolder final : public Report::IGridTextStyleHolder {
public:
    // Each style differs from the others in height and colour, so no two of the five are equal.
    CBenchStyleHolder()
    {
        for (int index = 0; index < kHtmlBenchStyles; ++index) {
            ywx::CTextStyle& style = m_styles[index];
            style.mask = ywx::CTextStyle::kMaskFaceName | ywx::CTextStyle::kMaskHeight |
                         ywx::CTextStyle::kMaskWeight | ywx::CTextStyle::kMaskColor |
                         ywx::CTextStyle::kMaskAlign;
            style.SetFaceName(QStringLiteral("Verdana"));
            // Heights run from -8 to -12.
            style.logFont.lfHeight = -8 - index;
            style.logFont.lfWeight = index % 2 ? 700 : 400;
            // Multiplying by up to 4 never carries from one byte into the next: the last colour is
            // 0x4080C0.
            style.color = static_cast<ywx::COLORREF>(0x102030 * index);
            style.align = static_cast<uint8_t>(index * 2);
        }
    }
    // Neighbouring cells get different styles along a row and down a column: row 2 uses style 3 in
    // column 1 and style 4 in column 2. The pointer leads into this object, so the holder must
    // outlive any use of it.
    const ywx::CTextStyle* GetCellTextStyle(int row, int column) override
    {
        return &m_styles[(row + column) % kHtmlBenchStyles];
    }
    bool IsTextColumn(int /*row*/, int column, bool force) override { return force && column == 1; }
    // Even rows are white and odd rows grey, so the first data row, row 2, is white.
    bool GetRowBackground(int row, int /*column*/, ywx::COLORREF& colour) override
    {
        colour = row % 2 ? 0x00EEEEEE : 0x00FFFFFF;
        return true;
    }
    // Nothing to release, as the styles are members and not made per call.
    void ReleaseTextStyle(const ywx::CTextStyle* /*style*/) override {}

private:
    // The list has one entry per style and must be kept in step with kHtmlBenchStyles.
    ywx::CTextStyle m_styles[kHtmlBenchStyles] = {ywx::CTextStyle(0), ywx::CTextStyle(0),
                                                  ywx::CTextStyle(0), ywx::CTextStyle(0),
                                                  ywx::CTextStyle(0)};
};

void BM_ReportHtmlWithPlainText(benchmark::State& state)
{
    if (!EnsureHtmlBenchApp(state)) {
        return;
    }
    const auto rows = static_cast<int>(state.range(0));
    // Row 1 holds the headers, the data rows follow; column 0 is not written.
    ywx::CQVGridWnd grid;
    {
        // The inner block ends the lock's life once the grid is filled, before the timed loop
        // begins.
        ywx::CQVGridWnd::CRedrawLock lock(&grid);
        for (int column = 1; column <= kHtmlBenchColumns; ++column) {
            grid.SetColumnHeaderText(column, QStringLiteral("Column %1").arg(column));
        }
        // Data starts at row 2, so 1,000 rows occupy rows 2 to 1,001.
        for (int row = 2; row < rows + 2; ++row) {
            for (int column = 1; column <= kHtmlBenchColumns; ++column) {
                // The column comes before the row here, the reverse of GetCellTextStyle.
                grid.SetCellText(column, row, QStringLiteral("Cell %1 %2").arg(row).arg(column));
            }
        }
    }
    CBenchStyleHolder holder;
    QByteArray document;
    for (auto _ : state) {
        // A new writer per iteration starts without the text of the previous one. The plain text
        // is read from the same writer after BuildHtml, so one pass accounts for both forms.
        Report::CGridHtmlWriter writer(&grid, &holder);
        writer.BuildHtml(document, true, true);
        benchmark::DoNotOptimize(document.size());
        benchmark::DoNotOptimize(writer.GetPlainText().size());
    }
    qvbench::ReportChartBoxes(state);
}

// A definition of n fields, each a column, with two grouping levels and a sort key.
QString ReportDefinitionOf(int fields)
{
    // Ids run from 0 to fields - 1. The sort key uses field 0, a group uses field 1 and the
    // summaries use field 2, so at least three fields are needed for these references to resolve.
    QString text = QStringLiteral("<report><name>Bench</name><fielddefs>");
    for (int index = 0; index < fields; ++index) {
        text += QStringLiteral(
                    "<fielddef><id>%1</id><name>Field %1</name><textstyle><family>"
                    "Verdana</family><height>8</height></textstyle></fielddef>")
                    .arg(index);
    }
    text += QStringLiteral("</fielddefs><selected>");
    for (int index = 0; index < fields; ++index) {
        text += QStringLiteral("<field id=\"%1\"/>").arg(index);
    }
    text += QStringLiteral("</selected><groups>");
    // Only the first id names a declared field; -1 lies outside the declared range.
    for (const QString& id : {QStringLiteral("1"), QStringLiteral("-1")}) {
        text += QStringLiteral(
                    "<group id=\"%1\"><textstyle/><style><type>1</type></style>"
                    "<summaries>")
                    .arg(id);
        // Four kinds in each of two groups make eight summaries, whatever the number of fields.
        for (int kind = 0; kind < 4; ++kind) {
            text += QStringLiteral(
                        "<summary><type>%1</type><textstyle/><fields>"
                        "<field id=\"2\"/></fields></summary>")
                        .arg(kind);
        }
        text += QStringLiteral("</summaries></group>");
    }
    text += QStringLiteral(
        "</groups><sort><sortitem id=\"0\"><descend>0</descend></sortitem>"
        "</sort><style><expand>1</expand><showgrid>1</showgrid></style>"
        "<header/><column/><count/><totalcount/></report>");
    return text;
}

// The text is built before the loop, so its cost is not part of the timing.
void BM_ReportDefinitionRead(benchmark::State& state)
{
    const QString text = ReportDefinitionOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Report::CPreReport report(nullptr, nullptr, text);
        benchmark::DoNotOptimize(report.ShowsDetailRows());
    }
    // Counts fields instead of reports, which makes the rates for 27 and 1,000 fields directly
    // comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ReportHtmlWithPlainText)->Apply(qvbench::ChartScales);
BENCHMARK(BM_ReportDefinitionRead)->Arg(27)->Arg(1000)->Unit(benchmark::kMicrosecond);
