// The index and contents pages of a book of 1,000 to 100,000 entries: laying the page out (the
// index measures every entry once) and drawing its last page, which must cost only the entries
// of that page.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "BenchGui.h"
#include "BenchScales.h"
#include "layout/IPublishingData.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVContent.h"
#include "scene/CQVIndex.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartPrintJob.h"
#include "styles/CTextStyle.h"

using namespace ywx;

namespace {

void EnsureApp()
{
    // Qt needs a GUI application before fonts can be measured or text painted, so RunBookPage
    // calls this first.
    qvbench::EnsureGuiApplication();
}

// One style serves the header, the index and the contents, so differences between the two
// benchmarks do not come from fonts.
CTextStyle EntryStyle()
{
    CTextStyle s(CTextStyle::kAllFieldsMask);
    // The font record is zeroed before the face, height and weight are set; clearing it later
    // would wipe them. A negative lfHeight asks for a character height rather than a cell height.
    s.logFont = LOGFONTW{};
    s.SetFaceName(u"Liberation Sans");
    s.logFont.lfHeight = -10;
    s.logFont.lfWeight = 400;
    return s;
}

// A book of n names, each on one or two of 100 charts, and n contents entries.
class CBookSource final : public IPublishingData {
public:
    explicit CBookSource(int n) : m_count(n) {}
    bool GetHeaderFooterTextStyle(CTextStyle& style) override
    {
        style = EntryStyle();
        return true;
    }
    bool GetIndexEntryStyle(CTextStyle& style) override
    {
        style = EntryStyle();
        return true;
    }
    QString GetIndexHeading() override { return QStringLiteral("Index"); }
    int GetIndexMaxColumns() override { return 3; }
    int GetIndexEntryCount() override { return m_count; }
    // Chart keys are appended to the caller's list, and a nameOnly call leaves the list untouched.
    // Entry 4 gives chart 4 alone, while entry 99 is divisible by 3 and gives 99 and, wrapping
    // round, 0.
    bool GetIndexEntry(int entry, QString& name, std::vector<int64_t>& charts,
                       bool nameOnly) override
    {
        name = QStringLiteral("Person %1").arg(entry);
        if (!nameOnly) {
            charts.push_back(entry % 100);
            if (entry % 3 == 0) charts.push_back((entry + 1) % 100);
        }
        return true;
    }
    bool GetContentsEntryStyle(CTextStyle& style) override
    {
        style = EntryStyle();
        return true;
    }
    bool GetContentsSubEntryStyle(CTextStyle& style) override
    {
        style = EntryStyle();
        return true;
    }
    QString GetContentsHeading() override { return QStringLiteral("Contents"); }
    int GetContentsEntryCount() override { return m_count; }
    int GetContentsEntryKind(int /*entry*/) override { return kEntrySubChart; }
    QString GetContentsEntryText(int entry) override
    {
        return QStringLiteral("Part %1").arg(entry);
    }
    // Levels cycle through 0 to 3, so the contents page meets nested entries at any book size.
    int GetContentsEntryLevel(int entry) override { return entry % 4; }
    std::vector<int64_t> GetContentsEntryCharts(int entry) override { return {entry % 100}; }

private:
    int m_count;
};

// A job printing the element's last page, after 100 charts of one page each.
class CLastPageJob final : public ChartPrintJob {
public:
    explicit CLastPageJob(int pages) : m_pages(pages) {}
    // Page indexes count from 0 and the charts take 0 to 99. An element of 5 pages is therefore on
    // index 104 of 105, at page 4 within itself.
    int GetCurrentPageIndex() const override { return 100 + m_pages - 1; }
    int GetTotalPageCount() const override { return 100 + m_pages; }
    int GetElementCount() const override { return 101; }
    int GetPageInElement() const override { return m_pages - 1; }
    // Start pages count from 1, unlike the indexes above: key 0 starts on page 1 and key 99 on
    // page 100, which leaves 101 as the first page after the charts.
    int GetChartStartPage(int64_t key, bool /*flag*/) const override
    {
        return static_cast<int>(key) + 1;
    }
    int GetFirstPageOfKind(int /*kind*/, bool /*flag*/) const override { return 101; }

private:
    int m_pages;
};

template <typename TPage>
void RunBookPage(benchmark::State& state)
{
    EnsureApp();
    auto source = std::make_shared<CBookSource>(static_cast<int>(state.range(0)));
    PublishingDataHolder holder;
    holder.data = source;
    const CDRect page(0.5, 0.5, 8, 10.5);
    // At the 100 units per inch given to CGraphics, this is a sheet of 8.5 by 11 inches.
    QImage image(850, 1100, QImage::Format_RGB32);
    for (auto _ : state) {
        // A new element in each round keeps the layout inside the measurement; a reused one could
        // keep its earlier result.
        TPage element(holder, &page);
        // The page count has to be known before drawing, as the job derives the page to draw from
        // it.
        CLastPageJob job(element.GetPageCount(false));
        QPainter painter(&image);
        qvplatform::CGraphics g(painter, 100, 100);
        g.SetPageUnit(qvplatform::kUnitInch);
        ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        // The context keeps only a pointer, so the job must live until Draw returns.
        context.printJob = &job;
        element.Draw(g, &context);
        benchmark::DoNotOptimize(element.GetPageCount(false));
    }
    qvbench::ReportChartBoxes(state);
}

void BM_IndexPage(benchmark::State& state)
{
    RunBookPage<CQVIndex>(state);
}
void BM_ContentsPage(benchmark::State& state)
{
    RunBookPage<CQVContent>(state);
}

}  // namespace

// The scale becomes state.range(0), which is the number of entries in the book.
BENCHMARK(BM_IndexPage)->Apply(qvbench::ChartScales);
BENCHMARK(BM_ContentsPage)->Apply(qvbench::ChartScales);
